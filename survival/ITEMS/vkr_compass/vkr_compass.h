// The compass: 32 needle items, one per picture, the needle frame towards the world spawn,
// the wandering frame shown where compasses do not work, and the swap of the needles in
// every player's main list.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/core/random.h"
#include "survival/ITEMS/vkr_compass/vkr_compass_fields.h"

namespace survival {

class Game;

namespace vkr_compass {

// The one compass of the creative inventory, which owns the help entry.
inline constexpr const char* kCreative = "vkr_compass:17";
inline constexpr int kFrames = 32;
// The item of a needle frame: "vkr_compass:" and the frame.
std::string frame_item(int frame);

}  // namespace vkr_compass

class VkrCompass {
 public:
  // The wandering frame moves by -1, 0 or +1 every half second.
  static constexpr double kRandomInterval = 0.5;

  explicit VkrCompass(Game& game);

  // `stereotype`: the item that stands for the whole family.
  const std::string stereotype = vkr_compass::kStereotype;

  // The needle frame for a player at pos with the look yaw (radians, 0 towards +Z, growing
  // towards -X) and a target: 16 looking at it, 0 with it behind, 24 with it to the right.
  static int needle_frame(engine::v3f pos, double yaw, engine::v3f target);
  // The target: `static_spawnpoint` when it reads as a position, else the origin.
  engine::v3f target() const;

  // The wandering frame, shared by all players; drawn at start.
  int random_frame = 0;

  // The per-step callback: moves the wandering frame and turns every needle.
  void step(double dtime);

 private:
  Game& game_;
  // The wandering frame's own generator, seeded from the server's at start: its draws every
  // second leave the server's sequence (which the map generator draws from) untouched.
  engine::Pcg32 random_;
  double random_timer_ = 0;
};

// Creates `game.vkr_compass` and registers the compass items, their recipe, the old name and
// the per-step swap.
void load_vkr_compass(Game& game);

}  // namespace survival
