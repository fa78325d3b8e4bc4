// The creative tab lists: which listed item joins which tab, sorted by item name, and
// the search over item names and descriptions.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "survival/PLAYER/vkr_inventory/creative.h"

namespace survival {

namespace {

// Any rating but 0 counts as being in the group.
bool in(const engine::ItemDef& def, const char* group) { return def.group(group) != 0; }

bool any_of_groups(const engine::ItemDef& def, std::initializer_list<const char*> groups) {
  return std::any_of(groups.begin(), groups.end(), [&def](const char* g) { return in(def, g); });
}

// False for an item without a tool profile. A profile with an empty damage table passes, as none
// of its entries is above 0.
bool tool_without_hit_damage(const engine::ItemDef& def) {
  if (!def.tool) return false;
  return std::none_of(def.tool->damage.begin(), def.tool->damage.end(),
                      [](const auto& d) { return d.second > 0; });
}

bool blocks(const engine::ItemDef& d) { return in(d, "building_block"); }
bool deco(const engine::ItemDef& d) { return in(d, "deco_block"); }
bool redstone(const engine::ItemDef& d) {
  return d.custom.has("ohmlinks") || any_of_groups(d, {"ohmlink", "ohmlink_conductor_craftable"});
}
bool rail(const engine::ItemDef& d) { return in(d, "transport"); }
// The brewitem group only cancels "food": a brewing item that is also in "eatable" still belongs
// here.
bool food(const engine::ItemDef& d) {
  return (in(d, "food") && !in(d, "brewitem")) || in(d, "eatable");
}
bool tools(const engine::ItemDef& d) { return in(d, "tool") || tool_without_hit_damage(d); }
// The weapon groups are checked first, so non_combat_armor cannot take a weapon out; it only holds
// back armor, and only with a rating of exactly 1.
bool combat(const engine::ItemDef& d) {
  if (any_of_groups(d, {"weapon", "weapon_ranged", "ammo", "combat_item"})) return true;
  return any_of_groups(d,
                       {"armor_head", "armor_torso", "armor_legs", "armor_feet", "horse_armor"}) &&
         d.group("non_combat_armor") != 1;
}
// Only a rating of exactly 1 counts, so an egg rated 2 is left to the other tests.
bool mobs(const engine::ItemDef& d) { return d.group("spawn_egg") == 1; }
bool matr(const engine::ItemDef& d) { return in(d, "craftitem"); }

// The id is the key in lists_ under which a passing item is stored and which list() looks up.
struct ListTest {
  const char* id;
  bool (*test)(const engine::ItemDef&);
};

// Every list but "misc" (the items that pass none of these) and "all".
constexpr ListTest kListTests[] = {
    {"blocks", blocks}, {"deco", deco},     {"redstone", redstone}, {"rail", rail}, {"food", food},
    {"tools", tools},   {"combat", combat}, {"mobs", mobs},         {"matr", matr},
};

// Changes ASCII letters only; other bytes, such as those of UTF-8 text, stay as they are.
std::string lowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// Both build_lists and search ask this, so a search finds nothing that the "all" list would leave
// out.
bool CreativeInventory::listed(const engine::ItemDef& def) {
  // The platform's reserved definitions (air, ignore, the unknown block, the hand) carry
  // no package part and are no items to hand out.
  if (def.name.find(':') == std::string::npos) return false;
  return def.group("not_in_creative_inventory") == 0 && !def.description.empty();
}

// An item can pass several tests and join several lists. "misc" is added only when it passes none,
// so the result is never empty.
std::vector<std::string> CreativeInventory::lists_of(const engine::ItemDef& def) {
  std::vector<std::string> out;
  for (const ListTest& t : kListTests)
    if (t.test(def)) out.push_back(t.id);
  if (out.empty()) out.push_back("misc");
  return out;
}

// Starts from empty lists, so a second call does not enter items twice. References handed out by
// list() before the call are no longer valid after it.
void CreativeInventory::build_lists(const engine::Registry& reg) {
  lists_.clear();
  // The bare lookup creates an empty list for each tab, including tabs that get no items.
  for (const CreativeTab& tab : kCreativeTabs) lists_[tab.id];
  for (const engine::ItemDef* def : reg.registered_items()) {
    if (!def || !listed(*def)) continue;
    lists_["all"].push_back(def->name);
    for (const std::string& id : lists_of(*def)) lists_[id].push_back(def->name);
  }
  for (auto& [id, names] : lists_) std::sort(names.begin(), names.end());
}

// An unknown id yields a shared empty list, which is static so that the returned reference stays
// valid.
const std::vector<std::string>& CreativeInventory::list(const std::string& id) const {
  static const std::vector<std::string> kNone;
  auto it = lists_.find(id);
  return it == lists_.end() ? kNone : it->second;
}

// Descriptions are matched as shown, without their colour escapes.
std::vector<std::string> CreativeInventory::search(const engine::Registry& reg,
                                                   const std::string& text) const {
  // Matched as plain text, so "(" or "." has no special meaning. An empty text is found in every
  // name and so returns all listed items.
  const std::string wanted = lowercase(text);
  std::vector<std::string> out;
  for (const engine::ItemDef* def : reg.registered_items()) {
    if (!def || !listed(*def)) continue;
    if (lowercase(def->name).find(wanted) != std::string::npos ||
        lowercase(engine::strip_colors(def->description)).find(wanted) != std::string::npos)
      out.push_back(def->name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace survival
