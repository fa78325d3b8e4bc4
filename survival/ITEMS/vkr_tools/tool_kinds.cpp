// The four kinds of mining tools and weapons: names, pictures, dig abilities, speeds,
// damage, groups, help texts and recipes (materials in the order wood, stone, iron, gold,
// diamond).
#include <cmath>

#include "survival/ITEMS/vkr_tools/tools_internal.h"

namespace survival {

// clang-format off
const ToolKind kToolKinds[4] = {
    {"pick", "pick", "pickaxey", {},
     {"Wooden Pickaxe", "Stone Pickaxe", "Iron Pickaxe", "Golden Pickaxe", "Diamond Pickaxe"},
     {0.83333333, 0.83333333, 0.83333333, 0.83333333, 0.83333333}, {2, 3, 4, 2, 5},
     {{"tool", 1}, {"pickaxe", 1}},
     "Pickaxes are mining tools to mine hard blocks, such as stone. A pickaxe can also be used as weapon, but it is rather inefficient.",
     nullptr,
     {{"MMM", " S ", " S "}, {}}},
    {"shovel", "shovel", "shovely", {},
     {"Wooden Shovel", "Stone Shovel", "Iron Shovel", "Golden Shovel", "Diamond Shovel"},
     {1, 1, 1, 1, 1}, {2, 3, 4, 2, 5},
     {{"tool", 1}, {"shovel", 1}},
     "Shovels are tools for digging coarse blocks, such as dirt, sand and gravel. They can also be used to turn grass blocks to grass paths. Shovels can be used as weapons, but they are very weak.",
     "To turn a grass block into a grass path, hold the shovel in your hand, then use (rightclick) the top or side of a grass block. This only works when there's air above the grass block.",
     {{"M", "S", "S"}, {}}},
    {"axe", "axe", "axey", {},
     {"Wooden Axe", "Stone Axe", "Iron Axe", "Golden Axe", "Diamond Axe"},
     {1.25, 1.25, 1.11111111, 1.0, 1.0}, {7, 9, 9, 7, 9},
     {{"tool", 1}, {"axe", 1}},
     "An axe is your tool of choice to cut down trees, wood-based blocks and other blocks. Axes deal a lot of damage as well, but they are rather slow.",
     nullptr,
     {{"MM", "MS", " S"}, {"MM", "SM", "S "}}},
    {"sword", "sword", nullptr, {"swordy_dig", "swordy_cobweb_dig"},
     {"Wooden Sword", "Stone Sword", "Iron Sword", "Golden Sword", "Diamond Sword"},
     {0.625, 0.625, 0.625, 0.625, 0.625}, {4, 5, 6, 4, 7},
     {{"weapon", 1}, {}},
     "Swords are great in melee combat, as they are fast, deal high damage and can endure countless battles. Swords can also be used to cut down a few particular blocks, such as cobwebs.",
     nullptr,
     {{"M", "M", "S"}, {}}},
};
// clang-format on

std::string tool_name(const ToolKind& kind, const ToolMaterial& material) {
  // Gives names such as "vkr_tools:pick_iron". The recipes use this form as their output, while
  // shovel_ability and register_tool_aliases build the same pattern themselves, so a change here
  // must be made there too.
  return std::string("vkr_tools:") + kind.name + "_" + material.name;
}

// Turns a group's list of digging times into an ability: the list {0.5, 0.25} becomes times[1] =
// 0.5 and times[2] = 0.25. The keys are ratings, which start at 1.
engine::DigAbility dig_ability(const std::map<std::string, std::vector<double>>& lists,
                               const std::string& group, int uses) {
  engine::DigAbility a;
  a.uses = uses;
  // Level 0 keeps the factor in wear_of at 3^0 = 1, so `uses` alone decides the wear.
  a.max_level = 0;
  // A group without a list leaves the times empty instead of failing; find also avoids adding an
  // entry, which the const map would not allow.
  if (auto it = lists.find(group); it != lists.end())
    for (size_t i = 0; i < it->second.size(); ++i) a.times[static_cast<int>(i + 1)] = it->second[i];
  return a;
}

// Wear per dig on a scale where 65535 is a full tool life. Each max_level step triples the uses:
// 60 uses cost 1093 at level 0 and 365 at level 1.
int wear_of(const engine::DigAbility& ability) {
  // Zero uses means the tool does not wear, as with the bare hand; returning here also avoids a
  // division by zero.
  if (ability.uses <= 0) return 0;
  // Rounding up makes the tool wear out within its stated uses: 60 times 1093 is 65580, just past
  // 65535, while 60 times 1092 would fall short.
  return static_cast<int>(std::ceil(65535.0 / (ability.uses * std::pow(3.0, ability.max_level))));
}

}  // namespace survival
