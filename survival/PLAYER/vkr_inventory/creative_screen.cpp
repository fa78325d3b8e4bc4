// The creative screen: the two rows of tabs, the hotbar and trash, and either a page of
// the creative list with its scroll bar (and the search field on the search page) or the
// survival page with the armor slots, the player picture and the inventory buttons.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/PLAYER/vkr_inventory/creative.h"
#include "survival/PLAYER/vkr_inventory/inventory_parts.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kWidth = 10, kHeight = 9.3;
// Both rows stick out of the form: the upper one starts 0.25 above its top edge, and the lower one
// ends at 8.12 + 1.3 = 9.42, past the height of 9.3.
constexpr double kUpperRow = -0.25, kLowerRow = 8.12;
constexpr double kFirstTabColumn = -0.24, kTabStep = 1.25, kLastTabColumn = 8.94;
// The tab picture and the icon button lying on it.
constexpr double kTabW = 1.25, kTabH = 1.3, kIconInset = 0.125, kIconSize = 1;
// Top and length of the track the scroll thumb moves on, and the share of its own height it moves
// per page.
constexpr double kThumbTop = 2.23, kThumbSpan = 4.5, kThumbStep = 0.8713125;

// The armor slots 2 to 5 of the survival page: head, torso, legs, feet.
struct Cell {
  double x, y;
};
// The order is tied to the armor slots: entry i goes with slot kFirstArmorSlot + i and with
// kEmptyArmorSlots[i].
constexpr Cell kArmorCells[] = {{2.5, 1.3}, {2.5, 2.75}, {5.5, 1.3}, {5.5, 2.75}};

// Gives null for an id without a tab, in which case the caller draws no title.
const CreativeTab* tab_of(const std::string& id) {
  for (const CreativeTab& tab : kCreativeTabs)
    if (id == tab.id) return &tab;
  return nullptr;
}

// Each button's field name is the tab id, so a click submits that id as a field. Columns 0 to 4
// are evenly spaced, column 2 at -0.24 + 2 * 1.25 = 2.26; any higher column goes to the right
// edge.
void add_tabs(engine::FormBuilder& f, const engine::Translator& tr, const std::string& page) {
  for (const CreativeTab& tab : kCreativeTabs) {
    const double x = tab.column < 5 ? kFirstTabColumn + tab.column * kTabStep : kLastTabColumn;
    const double y = tab.upper ? kUpperRow : kLowerRow;
    std::string picture =
        page == tab.id ? "crafting_creative_active.png" : "crafting_creative_inactive.png";
    // Flips the picture top to bottom, so one picture serves both rows.
    if (!tab.upper) picture += "^[transformFY";
    f.image(x, y, kTabW, kTabH, picture);
    f.itembutton(x + kIconInset, y + kIconInset, kIconSize, kIconSize, tab.icon, tab.id, "");
    f.image(x + kIconInset, y + kIconInset, kIconSize, kIconSize, "crafting_creative_marker.png");
    f.tooltip(tab.id, tr(tab.title));
  }
}

// Needs pages to be at least 1, as the thumb height is divided by it; set_creative_formspec sees
// to that.
void add_item_page(engine::FormBuilder& f, const std::string& creative_list, int start_i, int pages,
                   int pagenum) {
  f.list(creative_list, "main", 0, 1.75, 9, 5, std::max(start_i, 0));
  const double thumb_height = kThumbSpan / pages;
  // The first page puts the thumb at 2.23. On page 3 of 3 its height is 4.5 / 3 = 1.5 and its top
  // is 1.5 * 2 * 0.8713125 + 2.23, about 4.84.
  const double thumb_top = thumb_height * (pagenum - 1) * kThumbStep + kThumbTop;
  f.image(9.033, kThumbTop, 0.78, 4.525, "vkr_inventory_slider_bg.png");
  f.image(9.033, thumb_top, 0.78, thumb_height, "vkr_inventory_slider.png");
  f.imagebutton(9.015, 1.77, 0.85, 0.6, "crafting_creative_up.png", "creative_prev", "");
  f.imagebutton(9.015, 6.15, 0.85, 0.6, "crafting_creative_down.png", "creative_next", "");
}

void add_survival_page(engine::FormBuilder& f, Game& game, const engine::Translator& tr,
                       const engine::Player& player) {
  // Starts at slot 9, since the caller draws slots 0 to 8 as the hotbar.
  f.list("current_player", "main", 0, 3.75, 9, 3, 9);
  const std::string mirror = armor_mirror_location(player);
  for (int i = 0; i < 4; ++i) {
    const int slot = kFirstArmorSlot + i;
    const Cell c = kArmorCells[i];
    f.list(mirror, "armor", c.x, c.y, 1, 1, slot);
    if (armor_slot_empty(player, slot)) f.image(c.x, c.y, 1, 1, kEmptyArmorSlots[i]);
  }
  f.image(3.9, 1.4, 1.2333, 2.4666, player_picture(game, player));
  for (size_t i = 0; i < std::size(kInventoryButtons); ++i) {
    const InventoryButton& b = kInventoryButtons[i];
    f.imagebutton(9, 1 + static_cast<double>(i), 1, 1, b.image, b.field, "");
    f.tooltip(b.field, tr(b.tooltip));
  }
}

}  // namespace

// The search page counts the slots of the player's own list, which fill sizes to the items it was
// given; the other tabs count their fixed lists. The survival page has none.
int CreativeInventory::items_on_page(const engine::Player& player, const std::string& page) const {
  if (page == "nix") return creative_list_size(player);
  if (page == "inv") return 0;
  return static_cast<int>(list(page).size());
}

// Builds the whole screen and sets it as the player's inventory form. It does not fill the
// creative list, so without inv_size a caller has to call fill first for the search page's count
// to be right. A call without a page draws the search page but leaves the recorded page alone.
void CreativeInventory::set_creative_formspec(engine::Player& player, int start_i, int pagenum,
                                              std::optional<int> inv_size,
                                              const std::optional<std::string>& page,
                                              const std::optional<std::string>& filter) {
  engine::Server& s = game_.server();
  const engine::Translator tr = s.translator("vkr_inventory");
  const std::string shown = page.value_or("nix");
  const int n = inv_size.value_or(items_on_page(player, shown));
  // A list that exactly fills one page gives floor((n - 1) / n) + 1 = 1, and one item more gives
  // 2. An empty list gives -1 + 1 = 0, which max raises to 1.
  const int pages =
      std::max(1, static_cast<int>(std::floor((n - 1) / static_cast<double>(kPageSlots))) + 1);
  // Only the page is recorded here; start_i and the filter are drawn but not stored.
  if (page)
    if (CreativeRecord* rec = record(player.name())) rec->page = *page;

  const std::string creative_list = "standalone:" + creative_list_name(player.name());
  const std::string trash = std::string("standalone:") + kTrash;
  engine::FormBuilder f;
  f.size(kWidth, kHeight);
  f.append(game_.vkr_vars ? game_.vkr_vars->inventory_header : "");
  f.bgimage(0, 0, kWidth, kHeight,
            shown == "inv" ? "crafting_inventory_creative_survival.png"
                           : "crafting_inventory_creative.png");
  add_tabs(f, tr, shown);
  if (shown != "inv")
    if (const CreativeTab* tab = tab_of(shown))
      f.label(0, 1.2, engine::colorize(kLabelColour, tr(tab->title)));
  f.list("current_player", "main", 0, 7, 9, 1, 0);
  f.list(trash, "main", 9, 7, 1, 1, 0);
  f.image(9, 7, 1, 1, "crafting_creative_trash.png");
  if (shown == "inv") {
    add_survival_page(f, game_, tr, player);
  } else {
    add_item_page(f, creative_list, start_i, pages, pagenum);
  }
  if (shown == "nix") {
    f.field(5.3, 1.34, 4, 0.75, "suche", "", filter.value_or(""));
    // Enter in the search field submits the text and leaves the form open.
    f.enterclose("suche", false);
  }
  // The order decides where a shift-click sends a stack: from the creative list to the main list,
  // and from the main list to the trash.
  f.ring(creative_list, "main");
  f.ring("current_player", "main");
  f.ring(trash, "main");
  if (shown == "inv") {
    f.ring(armor_mirror_location(player), "armor");
    f.ring("current_player", "main");
  }
  s.screens().set_inventory_form(player, f.text());
}

void CreativeInventory::update_inventory_formspec(engine::Player& player) {
  // A player without a record gets the default one, the same state on_join starts from.
  const CreativeRecord rec = record(player.name()) ? *record(player.name()) : CreativeRecord{};
  // The page number follows from the first slot shown: start_i equal to kPageSlots is page 2.
  set_creative_formspec(player, rec.start_i, rec.start_i / kPageSlots + 1, std::nullopt, rec.page,
                        rec.filter);
}

}  // namespace survival
