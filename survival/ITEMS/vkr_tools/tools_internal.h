// The tools package's shared tables (the tool kinds, over the digging package's
// materials) and the register functions of its files.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"

namespace survival {

class Game;

// The materials are the digging package's (kToolMaterials); the kinds' per-material
// columns follow its order.
inline constexpr int kMaterialCount = kToolMaterialCount;

struct ToolGroup {
  const char* name;
  int value;
};

struct ToolKind {
  const char* name;              // item names "vkr_tools:<name>_<material>"
  const char* picture;           // picture names "default_tool_<material picture><picture>.png"
  const char* dig_group;         // the one ability "<dig_group>_dig_<material>", or nullptr
  const char* own_abilities[2];  // without a dig group: these, with the material's uses
  const char* descriptions[kMaterialCount];
  double full_punch_time[kMaterialCount];
  int damage[kMaterialCount];  // fleshy
  ToolGroup groups[2];
  const char* longdesc;
  const char* usagehelp;  // or nullptr
  // Shaped recipes, rows top to bottom: 'M' the material, 'S' a stick, ' ' an empty cell.
  const char* recipes[2][3];
};

// In registration order: pickaxes, shovels, axes, swords.
extern const ToolKind kToolKinds[4];

std::string tool_name(const ToolKind& kind, const ToolMaterial& material);

// A dig ability over one shared time list of `lists` (rating n digs in the list's n-th
// time; no list: no times), with maximum level 0.
engine::DigAbility dig_ability(const std::map<std::string, std::vector<double>>& lists,
                               const std::string& group, int uses);

// The wear that one use adds: ceil(65535 / (uses * 3^max_level)), 0 for no uses.
int wear_of(const engine::DigAbility& ability);

void register_hand(Game& game);
void register_tools(Game& game);
void register_tool_recipes(Game& game);
void register_tool_aliases(Game& game);

// A tool's use on a block, as a place handler of the tool does it.
struct BlockUse {
  // The block the pointed block (pointed.under) becomes; absent where the tool does nothing.
  std::function<std::optional<engine::Node>(const engine::PointedThing& pointed)> result;
  // The dig ability of the used item whose uses wear it.
  std::function<std::string(const std::string& item)> ability;
  // What else the use does once the block is swapped (may be empty).
  std::function<void(const engine::PointedThing& pointed)> after;
};

// The shovels' and the shears' place handlers: a player who does not sneak uses the pointed
// block's right-click handler instead (its result, the stack itself when it gives none).
// Otherwise, on a block that `use` gives a result for and outside protection (a protected
// cell records the violation), the tool wears as one dig of its ability (not in creative
// mode), the footstep sound plays above the block and the block is swapped for the result.
// Gives the stack the placer keeps.
engine::ItemStack use_tool_on_block(Game& game, engine::ItemStack stack,
                                    const engine::ObjectRef& placer,
                                    const engine::PointedThing& pointed, const BlockUse& use);

// Place handlers: a shovel makes a grass path, shears carve a pumpkin.
engine::OnPlace grass_path_handler(Game& game);
engine::OnPlace pumpkin_carving_handler(Game& game);

}  // namespace survival
