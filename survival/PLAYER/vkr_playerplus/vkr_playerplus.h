// Player effects of the surroundings: jump and swim exhaustion, soul sand slowing,
// suffocation, cactus pricks, air bubbles and the barrier markers.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/text.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;
struct PlayerInfo;

class VkrPlayerplus {
 public:
  static constexpr double kPassInterval = 0.5;
  static constexpr double kJumpCooldown = 0.45;
  static constexpr const char* kSurfaceFactor = "vkr_playerplus:surface";

  explicit VkrPlayerplus(Game& game);

  // Per player from join to leave.
  struct Effects {
    std::optional<engine::v3f> last_pos;
    double swim_distance = 0;
    double jump_cooldown = -1;
  };
  std::map<std::string, Effects> effects;

  // Whether the named player sprints. No sprint package exists yet: the stand-in counts
  // holding aux1 while walking forward; a sprint package replaces it.
  std::function<bool(const std::string& name)> is_sprinting;

  // The per-step callback: the jump test every step, the effects pass every 0.5 s.
  void step(double dtime);

 private:
  void jump_check(engine::Player& p, Effects& e, const PlayerInfo& info, double dtime);
  void pass(engine::Player& p, Effects& e, const PlayerInfo& info);
  void soul_sand(engine::Player& p, const PlayerInfo& info);
  void suffocation(engine::Player& p, const PlayerInfo& info);
  void cactus(engine::Player& p);
  void swimming(engine::Player& p, Effects& e, const PlayerInfo& info);
  void bubbles(engine::Player& p, const PlayerInfo& info);
  void barrier_markers(engine::Player& p);
  void hurt(engine::Player& p, const char* message);

  Game& game_;
  engine::Translator tr_;
  double time_sum_ = 0;
};

void load_vkr_playerplus(Game& game);

}  // namespace survival
