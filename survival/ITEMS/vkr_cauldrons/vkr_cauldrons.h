// Cauldrons: seven blocks that hold no water or one to three levels of water or river
// water, one block per level, and the level steps that bottles and other items make.
#pragma once

#include <optional>
#include <string>

#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons_fields.h"

namespace survival {

class Game;

namespace vkr_cauldrons {

enum class Water { Plain, River };

// The cauldron of that level (0 to 3) and water kind; the empty one for level 0.
std::string cauldron_name(int level, Water water);
// The level (0 to 3) and water kind of a cauldron block; absent for any other block.
struct CauldronLevel {
  int level = 0;
  Water water = Water::Plain;
};
std::optional<CauldronLevel> level_of(const std::string& block);

// Water poured in: one level more, the kind already in the cauldron kept (only the empty
// one takes the poured kind). Absent for a full cauldron or a block that is no cauldron.
std::optional<std::string> poured_into(const std::string& block, Water poured);
// One level taken out: the lowered cauldron and the kind of water taken. Absent for the
// empty cauldron and any other block.
struct Taken {
  std::string lowered;
  Water water = Water::Plain;
};
std::optional<Taken> taken_from(const std::string& block);

}  // namespace vkr_cauldrons

// Registers the seven cauldron blocks, their help aliases and the recipe.
void load_vkr_cauldrons(Game& game);

}  // namespace survival
