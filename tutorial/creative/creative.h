// The tutorial's creative inventory `creative`: the per-player creative lists in tabs, the
// shared trash, the creative and crafting screens, and in creative mode the creative hand,
// the place hook that keeps stacks and the drop handling into the main list.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"

namespace engine {
class Player;
class Registry;
}  // namespace engine

namespace tutorial {

class Game;

// The tabs of the screen's tab header, in tab order.
enum CreativeTab : int {
  kTabCrafting = 1,
  kTabAll = 2,
  kTabNodes = 3,
  kTabTools = 4,
  kTabItems = 5
};

// What the package keeps of a player, from the join on.
struct CreativeRecord {
  int size = 0;                       // entries of the creative list
  std::optional<std::string> filter;  // the search last applied, lower case; none before one
};

// What a submission reads back from the player's inventory screen.
struct CreativeScreenState {
  std::string filter;      // the search field's leading run of [A-Za-z0-9_:]
  int start_i = 0;         // the creative list's first shown index
  std::optional<int> tab;  // the selected tab (absent: no tab header)
  bool operator==(const CreativeScreenState&) const = default;
};

class Creative {
 public:
  static constexpr int kPageSize = 24;  // 3 rows of 8
  static constexpr const char* kTrash = "creative_trash";

  explicit Creative(Game& game) : game_(game) {}

  // The name of the player's standalone inventory: "creative_" and the player's name.
  static std::string inventory_name(const std::string& player);
  // The items a tab lists with a filter ("" keeps everything), sorted by name. Tab 1 and
  // any number outside 1 to 5 list the entries of "All".
  static std::vector<std::string> tab_items(const engine::Registry& reg, int tab_id,
                                            std::string_view filter);
  // Reads the filter, the start index and the tab back from an inventory screen's text.
  static CreativeScreenState read_back(const std::string& form_text, const std::string& player);
  // The page count of a list: its size divided by 24 rounded up (0 for an empty list).
  static int page_count(int size);
  // The start index after "<" (back) or ">" (forward) from `start_i` in a list of `size`.
  static int turn_page(int start_i, int size, bool forward);

  // ---- The four screen operations.
  // A new record (size 0, no filter) and standalone inventory, then the list of tab 2.
  void init_creative_inventory(engine::Player& player);
  // Rebuilds the player's creative list for the tab and the filter.
  void update_creative_inventory(const std::string& player_name, std::string_view filter,
                                 std::optional<int> tab_id);
  // Makes the creative screen the player's inventory screen: 24 entries from start_i, the
  // page number pagenum (rounded down) and tab_id (2 when absent) selected.
  void set_creative_formspec(engine::Player& player, int start_i, double pagenum,
                             std::optional<int> tab_id = std::nullopt);
  // Makes the crafting screen the player's inventory screen.
  void set_crafting_formspec(engine::Player& player);

  // ---- Hooks.
  void on_join(engine::Player& player);
  void on_form_submit(engine::Player& player, const std::string& form_name,
                      const engine::Fields& fields);

  // The player's record; null before a join in creative mode.
  const CreativeRecord* record(const std::string& player) const;

  Game& game() const { return game_; }

 private:
  Game& game_;
  std::map<std::string, CreativeRecord> records_;
};

// Creates `game.creative`, the trash, the hooks, and in creative mode the hand, the place
// hook and the drop handling.
void load_creative(Game& game);

}  // namespace tutorial
