// Opening the recipe book and answering its submissions: paging, zooming, searching,
// resetting and clicking items, group cells and the recipe switch.
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"

namespace survival {

namespace {

bool has(const engine::Fields& fields, const char* name) { return fields.count(name) > 0; }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The pointer leads into the map's own node, so it stays valid while other players come and go,
// until this player's record is dropped.
BookRecord* VkrCraftguide::record(const std::string& player) {
  auto it = player_data_.find(player);
  return it == player_data_.end() ? nullptr : &it->second;
}

void VkrCraftguide::send(const std::string& player) {
  server_.screens().show_form(player, vkr_craftguide::kFormName, make_formspec(player));
}

void VkrCraftguide::show(const std::string& player) {
  BookRecord* r = record(player);
  if (!r) {
    server_.log().warning("[vkr_craftguide] no recipe book for player " + player);
    return;
  }
  // The visible items follow the player's history only here, when the book opens.
  if (!recipe_filters_.empty()) {
    // search() reads `items_raw`, so the list must be renewed first. Without recipe filters both
    // lists stay as they are.
    r->items_raw = get_filtered_items(player);
    search(*r);
  }
  send(player);
}

// The first branch that matches answers the submission and returns. Extra elements come first and
// so take precedence over a built-in field of the same name; their action has to resend the screen
// itself if it should change.
void VkrCraftguide::on_receive_fields(engine::Player& player, const engine::Fields& fields) {
  BookRecord* found = record(player.name());
  if (!found) return;
  BookRecord& r = *found;

  for (auto& [name, def] : formspec_elements_)
    if (def.action && has(fields, name.c_str())) {
      def.action(player, r);
      return;
    }

  if (has(fields, "clear")) {
    r.filter.clear();
    r.pagenum = 1;
    r.rnum = 1;
    r.query_item.clear();
    r.show_usages = false;
    r.recipes.clear();
    // An empty query matches every item, so the raw list is copied without a search. The window
    // size is kept.
    r.items = r.items_raw;
    send(player.name());
    return;
  }
  if (has(fields, "alternate")) {
    if (r.recipes.size() < 2) return;
    // Wraps round: with three recipes the shown entry goes 1, 2, 3, 1.
    r.rnum = r.rnum >= static_cast<int>(r.recipes.size()) ? 1 : r.rnum + 1;
    send(player.name());
    return;
  }
  const bool enter = fields.count("key_enter_field") && fields.at("key_enter_field") == "filter";
  if ((enter || has(fields, "search")) && fields.count("filter") && !fields.at("filter").empty()) {
    const std::string query =
        vkr_craftguide::first_chars(lower(fields.at("filter")), vkr_craftguide::kMaxQueryChars);
    // Compared after lower-casing and cutting, so resubmitting the same text in other capitals
    // does not reset the page.
    if (query == r.filter) return;
    r.filter = query;
    r.pagenum = 1;
    search(r);
    send(player.name());
    return;
  }
  if (has(fields, "prev") || has(fields, "next")) {
    // `pagemax` has no value until the screen has been drawn once.
    if (!r.pagemax || *r.pagemax <= 1) return;
    if (has(fields, "prev"))
      r.pagenum = r.pagenum <= 1 ? *r.pagemax : r.pagenum - 1;
    else
      r.pagenum = r.pagenum >= *r.pagemax ? 1 : r.pagenum + 1;
    send(player.name());
    return;
  }
  const bool grow = has(fields, "size_inc") && r.iX < vkr_craftguide::kMaxSize;
  const bool shrink = has(fields, "size_dec") && r.iX > vkr_craftguide::kMinSize;
  if (grow || shrink) {
    // A new size changes how many items fit on a page (10 by 5 cells become 11 by 6), so the old
    // page number no longer fits.
    r.pagenum = 1;
    r.iX += grow ? 1 : -1;
    send(player.name());
    return;
  }

  // Item names and group cells contain a colon, while the control fields handled above do not.
  auto clicked = std::find_if(fields.begin(), fields.end(), [](const auto& field) {
    return field.first.find(':') != std::string::npos;
  });
  if (clicked == fields.end()) return;
  std::string item = clicked->first;
  constexpr std::string_view kInv = "_inv";
  if (item.size() > kInv.size() && item.compare(item.size() - kInv.size(), kInv.size(), kInv) == 0)
    item.resize(item.size() - kInv.size());
  const bool before = r.show_usages;
  // Clicking the item already shown switches between recipes and usages; another item starts with
  // recipes. This must run before `query_item` is overwritten, and before get_recipes(), which
  // receives the record and may change the flag.
  r.show_usages = item == r.query_item ? !r.show_usages : false;
  std::optional<BookRecipes> recipes = get_recipes(item, r, player.name());
  if (!recipes) {
    // Nothing to show: the flag is put back, so the record still matches the panel on screen.
    r.show_usages = before;
    return;
  }
  r.query_item = item;
  r.recipes = std::move(*recipes);
  r.rnum = 1;
  send(player.name());
}

}  // namespace survival
