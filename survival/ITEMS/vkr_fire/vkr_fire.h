// Fire: the ordinary and the eternal fire blocks, the rules that spread, burn and put out
// fire, lava that lights the air above it, the flame ambience around players, and the
// ignition hook that blocks offer to the fire starters.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_fire/vkr_fire_fields.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

class VkrFire {
 public:
  explicit VkrFire(Game& game);

  // Read once at start: fire consumes flammable blocks (`enable_fire`, else the opposite of
  // `disable_fire`), and the flame ambience plays (`flame_sound`).
  bool fire_enabled = true;
  bool flame_sound = true;

  // Lights ordinary fire in the air cell in front of the pointed face, unless that cell is
  // protected against the player (then the violation is recorded).
  void set_fire(const engine::PointedThing& pointed, const engine::ObjectRef& player);

  // Searches the air cells of the box (p1, p2) in random order for one next to a block of
  // `flammable` (or, for lava, of `flammable_lava`) and lights fire there; true when it did.
  bool spread_in_box(engine::v3i p1, engine::v3i p2, bool lava);
  // The spreading search of a fire at pos: its 3 x 6 x 3 box reaching 4 above.
  bool spread(engine::v3i pos);
  // The ignition of air above a lava source: the 3 x 3 layer above, else the 5 x 5 layer
  // two above.
  bool lava_ignite(engine::v3i pos);

  // The flame ambience of one player: the fires within 8 decide a looped sound, heard by
  // that player alone.
  void update_player_sound(engine::Player& player);
  void stop_player_sound(const std::string& name);
  // The gain of the ambience for n flames.
  static double ambience_gain(int flames);
  // The step callback of the ambience: every 3 s every connected player's sound.
  void ambience_step(double dtime);

 private:
  Game& game_;
  std::map<std::string, int> sound_handles_;
  double sound_timer_ = 0;
};

// Creates `game.vkr_fire`, registers the fire blocks, their rules and the lava source's
// timer.
void load_vkr_fire(Game& game);

}  // namespace survival
