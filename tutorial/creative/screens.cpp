// The creative screen (a page of the creative list, the search and page controls, the
// trash and the player's lists under the tab header), the crafting screen, and reading the
// screen's state back from its form text.
#include <cmath>
#include <string>

#include "engine/core/text.h"
#include "engine/forms/form.h"
#include "engine/forms/form_builder.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "tutorial/creative/creative.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

// Both screens use this size and these two row positions, so the player's lists stay in the same
// place when the tab changes.
constexpr double kWidth = 8, kHeight = 8.6;
constexpr double kHotbarY = 4.7, kMainY = 5.85;
constexpr const char* kTrashIcon = "creative_trash_icon.png";

// The creative list and the trash are both addressed in a form by this prefix. read_back compares
// against the same text, so the forms and the reader have to go on using this one function.
std::string standalone(const std::string& name) { return "standalone:" + name; }

// The background pieces, the player's hotbar row on its pictures and the three main rows.
void add_frame(engine::FormBuilder& f, const Default& d) {
  f.size(kWidth, kHeight);
  f.append(d.gui_bg + d.gui_bg_img + d.gui_slots);
}

// The last argument of each list is its first slot: the hotbar shows slots 0 to 7 of main, and the
// three rows of 8 start at slot 8 and show 8 to 31.
void add_player_lists(engine::FormBuilder& f) {
  f.list("current_player", "main", 0, kHotbarY, 8, 1, 0);
  f.append(Default::get_hotbar_bg(0, kHotbarY));
  f.list("current_player", "main", 0, kMainY, 8, 3, 8);
}

void add_tabs(engine::FormBuilder& f, const engine::Translator& S, int current) {
  f.tabs(0, 0, "creative_tabs", {S("Crafting"), S("All"), S("Nodes"), S("Tools"), S("Items")},
         current);
}

// Accepts ASCII letters and digits, underscore and colon, which is enough for an item name such as
// default:stone_with_coal. A space or a non-ASCII byte is refused.
bool is_filter_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':';
}

}  // namespace

// Builds one page from the player's record and sets it as the inventory form. It does not refill
// the list: the size is the one update_creative_inventory stored last, so after a change of filter
// or tab that call has to come first, or the page count describes the old list.
void Creative::set_creative_formspec(engine::Player& player, int start_i, double pagenum,
                                     std::optional<int> tab_id) {
  engine::Server& s = game_.server();
  const engine::Translator S = s.translator("creative");
  const CreativeRecord* rec = record(player.name());
  const int size = rec ? rec->size : 0;
  const std::string list = standalone(inventory_name(player.name()));
  const std::string trash = standalone(kTrash);

  engine::FormBuilder f;
  add_frame(f, *game_.default_);
  // Three rows of 8 show 24 slots from start_i on, so start_i 24 is the second page. The form text
  // carries start_i here, and read_back takes it from this element.
  f.list(list, "main", 0, 0, 8, 3, start_i);
  f.field(0.3, 3.5, 2.2, 1, "creative_filter", "", rec ? rec->filter.value_or("") : "");
  f.button(2.25, 3.25, 0.75, 0.75, "creative_search", "?");
  f.tooltip("creative_search", S("Search"));
  f.button(3, 3.25, 0.75, 0.75, "creative_clear", "X");
  f.tooltip("creative_clear", S("Reset"));
  f.image(3.9, 3.25, 1, 1, kTrashIcon);
  f.list(trash, "main", 3.9, 3.25, 1, 1, 0);
  f.button(5, 3.25, 0.75, 0.75, "creative_prev", "<");
  f.tableopts({"background=#00000000", "highlight=#00000000", "border=false"});
  f.tablecols({"color", "text", "color", "text"});
  // floor drops a fraction, so a pagenum of 2.5 shows as 2. A list of 50 items gives "/ 3", and an
  // empty one "/ 0".
  f.table(5.8, 3.4, 1.4, 0.5, "pagenum",
          {"#FFFF00", std::to_string(static_cast<int>(std::floor(pagenum))), "#FFFFFF",
           "/ " + std::to_string(page_count(size))});
  f.button(7.25, 3.25, 0.75, 0.75, "creative_next", ">");
  add_player_lists(f);
  add_tabs(f, S, tab_id.value_or(kTabAll));
  f.ring("current_player", "main");
  f.ring(list, "main");
  s.screens().set_inventory_form(player, f.text());
}

// The text has no creative_filter field and no creative list, so read_back finds only the tab in
// it and leaves the filter and start_i at their defaults.
void Creative::set_crafting_formspec(engine::Player& player) {
  engine::Server& s = game_.server();
  const engine::Translator S = s.translator("creative");
  engine::FormBuilder f;
  add_frame(f, *game_.default_);
  f.image(0, 1.5, 1, 1, kTrashIcon);
  f.list(standalone(kTrash), "main", 0, 1.5, 1, 1, 0);
  f.list("current_player", "craft", 2, 0.5, 3, 3, 0);
  f.image(5, 1.5, 1, 1, "gui_furnace_arrow_bg.png^[transformR270");
  f.list("current_player", "craftpreview", 6, 1.5, 1, 1, 0);
  add_player_lists(f);
  add_tabs(f, S, kTabCrafting);
  f.ring("current_player", "main");
  f.ring("current_player", "craft");
  s.screens().set_inventory_form(player, f.text());
}

// Picks three elements out of the parsed form and ignores the others; what is not found keeps its
// default. The player's name is needed because it is part of the list's name.
CreativeScreenState Creative::read_back(const std::string& form_text, const std::string& player) {
  CreativeScreenState state;
  const std::string list = standalone(inventory_name(player));
  for (const engine::FormElement& e : engine::parse_form(form_text)) {
    if (e.kind == "field" && e.arg(2) == "creative_filter") {
      const std::string text = e.arg(4);
      // Only the leading run of accepted characters counts: "stone block" gives "stone", and a
      // text that begins with a space gives an empty filter.
      size_t n = 0;
      while (n < text.size() && is_filter_char(text[n])) ++n;
      state.filter = text.substr(0, n);
    } else if (e.kind == "list" && e.arg(0) == list && e.arg(1) == "main") {
      // A start that does not read as a number counts as 0, the first page, while an unreadable
      // tab below leaves the default in place.
      state.start_i = static_cast<int>(e.integer(4).value_or(0));
    } else if (e.kind == "tabs" && e.arg(1) == "creative_tabs") {
      if (std::optional<int64_t> tab = e.integer(3)) state.tab = static_cast<int>(*tab);
    }
  }
  return state;
}

}  // namespace tutorial
