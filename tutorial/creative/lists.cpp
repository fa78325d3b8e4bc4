// Building a player's creative list: the items of a tab that are shown in the creative
// inventory and match the filter, sorted by name, one of each in the standalone list.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/inventories.h"
#include "engine/server/server.h"
#include "tutorial/creative/creative.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool listed(const engine::ItemDef& def, std::string_view filter) {
  // The platform's own blocks (air, ignore, unknown) and items no player may hold are no
  // entries: the list could not hold them.
  if (engine::is_reserved_item_name(def.name) || def.group(engine::kGroupNotObtainable) != 0)
    return false;
  if (def.group("not_in_creative_inventory") == 1 || def.description.empty()) return false;
  if (filter.empty()) return true;
  return def.name.find(filter) != std::string::npos ||
         lower_ascii(def.description).find(filter) != std::string::npos;
}

template <class Defs>
void collect(const Defs& defs, std::string_view filter, std::vector<std::string>& out) {
  for (const auto* def : defs)
    if (listed(*def, filter)) out.push_back(def->name);
}

}  // namespace

std::string Creative::inventory_name(const std::string& player) { return "creative_" + player; }

std::vector<std::string> Creative::tab_items(const engine::Registry& reg, int tab_id,
                                             std::string_view filter) {
  std::vector<std::string> out;
  switch (tab_id) {
    case kTabNodes: collect(reg.registered_blocks(), filter, out); break;
    case kTabTools: collect(reg.registered_tools(), filter, out); break;
    case kTabItems: collect(reg.registered_craft_items(), filter, out); break;
    default:
      collect(reg.registered_blocks(), filter, out);
      collect(reg.registered_tools(), filter, out);
      collect(reg.registered_craft_items(), filter, out);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Creative::update_creative_inventory(const std::string& player_name, std::string_view filter,
                                         std::optional<int> tab_id) {
  engine::Server& s = game_.server();
  engine::Inventory* inv = s.inventories().standalone_inventory(inventory_name(player_name));
  auto rec = records_.find(player_name);
  if (!inv || rec == records_.end()) return;
  const std::vector<std::string> names = tab_items(s.registry(), tab_id.value_or(kTabAll), filter);
  std::vector<engine::ItemStack> stacks;
  stacks.reserve(names.size());
  for (const std::string& name : names) stacks.emplace_back(name);
  inv->set_size("main", static_cast<int>(stacks.size()));
  inv->set_list("main", stacks);
  rec->second.size = static_cast<int>(stacks.size());
}

int Creative::page_count(int size) { return size <= 0 ? 0 : (size - 1) / kPageSize + 1; }

int Creative::turn_page(int start_i, int size, bool forward) {
  if (forward) {
    start_i += kPageSize;
    return start_i >= size ? 0 : start_i;
  }
  start_i -= kPageSize;
  if (start_i >= 0) return start_i;
  // From the first page back to the last one; a size that is a multiple of 24 (or 0)
  // would land past the end, so it goes one page further back.
  const int last = size - size % kPageSize;
  return last == size ? std::max(0, size - kPageSize) : last;
}

}  // namespace tutorial
