// The End package's interface object `vkr_end`: the chorus plant's growth, detachment and
// fruit teleport, and the eye of ender's throw with the stronghold list it flies towards.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "survival/ITEMS/vkr_end/vkr_end_fields.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures_fields.h"

namespace engine {
class Entity;
}  // namespace engine

namespace survival {

class Game;

class VkrEnd {
 public:
  explicit VkrEnd(Game& game);

  // ---- Chorus plant.
  // Grows a whole chorus plant from the flower at pos (set there at age 0 when the block is
  // no live flower), one growth step per bud until no step sets a new flower. Without node
  // the block at pos is read.
  void grow_chorus_plant(engine::v3i pos, std::optional<engine::Node> node = {});
  // One growth step of the live flower at pos, whose state byte is its age; the positions
  // of the live flowers it set, in order.
  std::vector<engine::v3i> grow_chorus_plant_step(engine::v3i pos, const engine::Node& node);
  // Digs every chorus body beside the start position that touches no end stone.
  void detach_chorus_plant(engine::v3i start);
  // The after-dig handler of the chorus blocks and end stone.
  void check_detach_chorus_plant(engine::v3i pos) { detach_chorus_plant(pos); }
  // Moves the object to a random free spot on top of a block within 8 of it; false when 16
  // tries found none.
  bool random_teleport(const engine::ObjectRef& object);
  // The chorus fruit's place and secondary-use handler.
  engine::ItemStack eat_chorus_fruit(engine::ItemStack stack, const engine::ObjectRef& user,
                                     const engine::PointedThing& pointed);

  // ---- Eye of ender.
  // The stronghold list, which the structure registry hands over when it loads (it loads
  // after this package); null: a world without strongholds.
  std::function<std::vector<vkr_structures::StructureEntry>()> strongholds;
  // The eye's use handler: throws a flying eye towards the nearest stronghold.
  engine::ItemStack throw_eye(engine::ItemStack stack, const engine::ObjectRef& user);
  // The flying eye's handlers.
  void eye_activate(engine::Entity& self, const std::string& saved_data);
  void eye_step(engine::Entity& self, double dtime);
  std::string eye_saved_data(engine::Entity& self) const;

 private:
  // The chorus body reached from start when it touches no end stone, in the order found.
  std::optional<std::vector<engine::v3i>> detached_body(engine::v3i start);
  void detach_around(engine::v3i start);
  bool creative() const;

  Game& game_;
  // The detachment walks bodies one after another: starts that come up while a body is
  // dug wait here, and the parts being dug are not searched from again.
  bool detaching_ = false;
  std::deque<engine::v3i> pending_starts_;
  std::unordered_set<uint64_t> digging_;
};

// Creates `game.vkr_end`, then registers the chorus plant, the building blocks and the eye
// of ender with their recipes and rules.
void load_vkr_end(Game& game);

}  // namespace survival
