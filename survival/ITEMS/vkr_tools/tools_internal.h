// The tools package's shared tables (the tool kinds, over the digging package's
// materials) and the register functions of its files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"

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

// The first step of the shovels' and the shears' place handlers: a player who does not
// sneak uses the pointed block's right-click handler instead; its result (the stack
// itself when it gives none). Absent when the handler is not used.
std::optional<engine::ItemStack> right_click_first(Game& game, const engine::ItemStack& stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed);
// The player's name for the protection check ("" for no player).
std::string placer_name(const engine::ObjectRef& placer);

// Place handlers: a shovel makes a grass path, shears carve a pumpkin.
engine::OnPlace grass_path_handler(Game& game);
engine::OnPlace pumpkin_carving_handler(Game& game);

}  // namespace survival
