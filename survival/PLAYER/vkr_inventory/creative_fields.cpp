// Submissions of the creative screen: the tabs, the search field and the scroll buttons
// choose the page, the list and the offset, and the screen is built anew.
#include <string>

#include "engine/core/registry.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_inventory/creative.h"
#include "survival/game.h"

namespace survival {

namespace {

bool has(const engine::Fields& fields, const char* name) { return fields.count(name) > 0; }

}  // namespace

void CreativeInventory::on_fields(engine::Player& player, const std::string& form,
                                  const engine::Fields& fields) {
  engine::Server& s = game_.server();
  if (!form.empty() || !s.creative_mode()) return;
  if (auto quit = fields.find("quit"); quit != fields.end() && quit->second == "true") return;
  CreativeRecord& rec = records_[player.name()];
  const bool prev = has(fields, "creative_prev"), next = has(fields, "creative_next");
  const auto search_field = fields.find("suche");

  // 1. The first tab button present decides; the current tab again changes nothing,
  //    except the search tab, which always starts over with every item.
  std::optional<std::string> chosen;
  for (const CreativeTab& tab : kCreativeTabs) {
    if (!has(fields, tab.id)) continue;
    const std::string id = tab.id;
    if (id == "inv") {
      if (rec.page == id) return;
    } else if (id == "nix") {
      fill(player, list("all"));
    } else {
      if (rec.page == id) return;
      fill(player, list(id));
    }
    chosen = id;
    break;
  }
  // 2. A search, when no tab and no scroll button was pressed.
  if (!chosen && search_field != fields.end() && !prev && !next) {
    if (search_field->second.empty()) {
      fill(player, list("all"));
    } else {
      fill(player, search(s.registry(), search_field->second));
    }
    chosen = "nix";
  }
  // 3. The page in force.
  if (chosen) rec.page = *chosen;
  const std::string page = rec.page;

  // 4. The offset: one page up or down from the recorded one, the first item otherwise;
  //    scrolling off either end keeps the page.
  int offset = prev ? rec.start_i - kPageSlots : next ? rec.start_i + kPageSlots : 0;
  if (offset < 0) offset += kPageSlots;
  const int n = items_on_page(player, page);
  if (offset >= n) offset -= kPageSlots;
  if (offset < 0 || offset >= n) offset = 0;
  rec.start_i = offset;

  // 5. The filter shown: the search text, unless the search tab was pressed.
  std::string filter;
  if (search_field != fields.end() && !search_field->second.empty() && !has(fields, "nix")) {
    filter = search_field->second;
    rec.filter = filter;
  }
  set_creative_formspec(player, offset, offset / kPageSlots + 1, n, page, filter);
}

}  // namespace survival
