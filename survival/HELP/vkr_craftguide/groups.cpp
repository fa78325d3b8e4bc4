// Group ingredients on the screen: the example item that stands for a group and the
// group's readable name.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"

namespace survival {

namespace {

// The views point at the string literals of the table below, so a row owns no text.
struct GroupRow {
  std::string_view group;
  std::string_view example;  // "" : found by the rules
  std::string_view name;     // "" : the generic text
};

// An example and a name can be missing independently: "stone" has an example but no name, "tree" a
// name but no example. Groups must be unique here, since the search stops at the first match.
constexpr GroupRow kGroups[] = {
    {"wood", "vkr_core:wood", "Any wood planks"},
    {"tree", "", "Any wood"},
    {"stone", "vkr_core:stone", ""},
    {"stonebrick", "", "Any stone bricks"},
    {"stick", "", "Any stick"},
    {"sand", "vkr_core:sand", "Any sand"},
    {"normal_sandstone", "vkr_core:sandstone", "Any normal sandstone"},
    {"red_sandstone", "vkr_core:redsandstone", "Any red sandstone"},
    {"wool", "vkr_wool:white", "Any wool"},
    {"carpet", "vkr_wool:white_carpet", "Any carpet"},
    {"dye", "vkr_dye:red", "Any dye"},
    {"water_bucket", "vkr_buckets:bucket_water", "Any water bucket"},
    {"flower", "vkr_flowers:dandelion", "Any flower"},
    {"mushroom", "vkr_mushrooms:mushroom_brown", "Any mushroom"},
    {"wood_slab", "vkr_stairs:slab_wood", "Any wooden slab"},
    {"wood_stairs", "vkr_stairs:stair_wood", "Any wooden stairs"},
    {"coal", "vkr_core:coal_lump", "Any coal"},
    {"shulker_box", "vkr_chests:violet_shulker_box", "Any shulker box"},
    {"quartz_block", "vkr_nether:quartz_block", "Any kind of quartz block"},
    {"purpur_block", "vkr_end:purpur_block", "Any kind of purpur block"},
    {"banner", "vkr_banners:banner_item_white", ""},
    {"ohmlink_conductor_craftable", "ohmlinks:wire_00000000_off", ""},
};

// Gives null for a group without a row; both callers test for that.
const GroupRow* group_row(std::string_view group) {
  for (const GroupRow& row : kGroups)
    if (row.group == group) return &row;
  return nullptr;
}

}  // namespace

// Splits "group:wood,tree" into "wood" and "tree". An ingredient without the prefix is a plain
// item and gives an empty list; empty parts, as in "group:a,,b", are skipped.
std::vector<std::string> VkrCraftguide::ingredient_groups(const std::string& ingredient) {
  std::vector<std::string> out;
  constexpr std::string_view kPrefix = "group:";
  if (ingredient.compare(0, kPrefix.size(), kPrefix) != 0) return out;
  size_t start = kPrefix.size();
  while (start <= ingredient.size()) {
    size_t comma = ingredient.find(',', start);
    if (comma == std::string::npos) comma = ingredient.size();
    if (comma > start) out.push_back(ingredient.substr(start, comma - start));
    // After the last part this passes the end of the string, which ends the loop.
    start = comma + 1;
  }
  return out;
}

// The item must have a rating other than 0 in every group. An empty list matches no item instead
// of all of them, and an unknown item never matches.
bool VkrCraftguide::has_groups(const std::string& item,
                               const std::vector<std::string>& groups) const {
  const engine::ItemDef* def = server_.registry().item(item);
  if (!def || groups.empty()) return false;
  for (const std::string& g : groups)
    if (def->group(g) == 0) return false;
  return true;
}

// For a single group the order is: registered stereotype, table example, the core item of the same
// name, then a search. Several groups go straight to the search.
std::string VkrCraftguide::groups_to_item(const std::vector<std::string>& groups) const {
  const engine::Registry& reg = server_.registry();
  if (groups.size() == 1) {
    const std::string& group = groups.front();
    // A table example counts only when it is registered; otherwise the rules below.
    std::string example;
    // A stereotype replaces the table row even if its item is not registered; in that case the
    // core name is tried next, not the row's example.
    if (auto it = stereotypes_.find(group); it != stereotypes_.end())
      example = it->second;
    else if (const GroupRow* row = group_row(group))
      example = row->example;
    if (!example.empty() && reg.item(example)) return example;
    // This is how "tree", which has no example in the table, can become "vkr_core:tree".
    const std::string core = "vkr_core:" + group;
    if (reg.item(core)) return core;
  }
  // The first match in registry order wins; "" means that no item has all the groups.
  for (const engine::ItemDef* def : reg.registered_items())
    if (has_groups(def->name, groups)) return def->name;
  return "";
}

// An empty result tells the caller that the group has no name of its own.
std::string VkrCraftguide::group_name(const std::string& group) const {
  const GroupRow* row = group_row(group);
  if (!row || row->name.empty()) return "";
  return tr_(row->name);
}

}  // namespace survival
