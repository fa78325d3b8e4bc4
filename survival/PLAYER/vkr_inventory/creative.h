// The creative inventory: every listed item sorted into tabs and handed out without
// limit from a per-player creative list, a search page, a survival page with the armor
// slots, a shared trash slot, and the creative rules for placing and for dug blocks.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace engine {
class Player;
class Registry;
struct DigOutcome;
}  // namespace engine

namespace survival {

class Game;

// A tab of the creative screen, in screen order.
struct CreativeTab {
  const char* id;
  const char* title;  // the tooltip and the page caption
  const char* icon;   // item name
  bool upper;         // upper row, else lower row
  int column;         // place in its row, 0 to 5 (5: the right end)
};

inline constexpr CreativeTab kCreativeTabs[] = {
    {"blocks", "Building Blocks", "vkr_core:brick_block", true, 0},
    {"deco", "Decoration Blocks", "vkr_flowers:peony", true, 1},
    {"redstone", "Redstone", "ohmlinks:redstone", true, 2},
    {"rail", "Transportation", "vkr_minecarts:golden_rail", true, 3},
    {"misc", "Miscellaneous", "vkr_buckets:bucket_lava", true, 4},
    {"nix", "Search Items", "vkr_compass:compass", true, 5},
    {"food", "Foodstuffs", "vkr_core:apple", false, 0},
    {"tools", "Tools", "vkr_core:axe_iron", false, 1},
    {"combat", "Combat", "vkr_core:sword_gold", false, 2},
    {"mobs", "Mobs", "zuva_da:cow", false, 3},
    {"matr", "Materials", "vkr_core:stick", false, 4},
    {"inv", "Survival Inventory", "vkr_chests:chest", false, 5},
};

// What the creative inventory remembers of a player until the server stops.
struct CreativeRecord {
  std::string page = "nix";  // the current tab id
  std::string filter;        // the last non-empty search text
  int start_i = 0;           // index of the first item shown
};

class CreativeInventory {
 public:
  static constexpr int kPageSlots = 45;  // 9 columns by 5 rows
  static constexpr const char* kTrash = "trash";

  explicit CreativeInventory(Game& game) : game_(game) {}

  // ---- Tab lists.
  // A registered item with a description and without `not_in_creative_inventory`.
  static bool listed(const engine::ItemDef& def);
  // The ids of the lists an item joins ("misc" when none of the tests passes), "all"
  // excluded.
  static std::vector<std::string> lists_of(const engine::ItemDef& def);
  // Sorts every listed item into the lists, each in ascending byte order of the names.
  void build_lists(const engine::Registry& reg);
  // A tab's list, or "all"; empty for any other id.
  const std::vector<std::string>& list(const std::string& id) const;
  // The listed items whose name or shown description (without colour escapes) contains
  // the text literally, both lowercased (ASCII letters only, the same in every locale),
  // sorted by name.
  std::vector<std::string> search(const engine::Registry& reg, const std::string& text) const;

  // ---- Players.
  static std::string creative_list_name(const std::string& player);
  // The player's record (absent before the player's first join of this run).
  CreativeRecord* record(const std::string& player);
  // Makes the player's record (reset to the first page) and creative list; shows the
  // search page with all items.
  void on_join(engine::Player& player);
  // Fills the player's creative list with these items, one per slot.
  void fill(engine::Player& player, const std::vector<std::string>& items);
  int creative_list_size(const engine::Player& player) const;

  // ---- The screen.
  void set_creative_formspec(engine::Player& player, int start_i, int pagenum,
                             std::optional<int> inv_size, const std::optional<std::string>& page,
                             const std::optional<std::string>& filter);
  // The screen on the recorded page and offset with the recorded filter.
  void update_inventory_formspec(engine::Player& player);
  // A submission of any form; only the inventory screen's count.
  void on_fields(engine::Player& player, const std::string& form, const engine::Fields& fields);

  // ---- Creative rules.
  // Placing keeps the stack except for shulker boxes.
  bool keeps_placed_stack(const engine::ItemStack& stack) const;
  // A player's dig adds each drop to the main list unless it holds as many already.
  void drop_handling(const engine::DigOutcome& dig);

 private:
  // The number of items a page shows in its list (0 on the survival page).
  int items_on_page(const engine::Player& player, const std::string& page) const;

  Game& game_;
  std::map<std::string, std::vector<std::string>> lists_;
  std::map<std::string, CreativeRecord> records_;
};

// Creates the creative inventory of `game.vkr_inventory`: the trash, the place hook, the
// drop handling, the join and form hooks, and the tab lists once every package has loaded.
void load_creative_inventory(Game& game);

}  // namespace survival
