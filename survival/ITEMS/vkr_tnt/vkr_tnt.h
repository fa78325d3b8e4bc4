// Explosions and TNT: the explosion service, the TNT block and the primed TNT entity.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt_fields.h"

namespace survival {

class Game;

class Tnt {
 public:
  static constexpr const char* kTnt = vkr_tnt::kTnt;  // the block and the primed entity

  explicit Tnt(Game& game);

  // An explosion at pos (rounded to the nearest cell).
  void boom(engine::v3f pos, const ExplosionInfo& info = {});
  // Removes the block at pos, primes a TNT there and runs the support check.
  void ignite(engine::v3i pos);
  // Plays the ignite sound and adds a primed TNT at pos (null when none could be added).
  engine::ObjectRef prime(engine::v3f pos);
  // The cells of a sphere of radius r, as offsets, in the explosion's order (x outermost,
  // then y, then z): x² + y² + z² ≤ r² + r.
  static std::vector<engine::v3i> sphere(int r);
  // The dispenser hook of the TNT block: sets and primes TNT in a replaceable, unprotected
  // drop cell and uses it up; otherwise the stack comes back unchanged.
  std::optional<engine::ItemStack> on_dispense(const engine::ItemStack& stack,
                                               const std::string& placer, engine::v3i drop_pos);

 private:
  void effect(engine::v3f centre, int r);
  // The stacks of a block inventory are thrown as dropped items before the block goes.
  void spill_inventory(engine::v3i pos, const std::string& name);

  Game& game_;
};

// Creates `game.tnt` and registers the TNT block, its recipe and the primed TNT entity.
void load_vkr_tnt(Game& game);

}  // namespace survival
