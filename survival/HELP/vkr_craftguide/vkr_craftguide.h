// The recipe book: the index of every craftable or burnable item with its recipes and
// usages, the search over it with its filter terms, the registries through which other
// packages add recipe types, recipes, filters and screen elements, each player's screen
// and, in progressive mode, the history of the items a player has held.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide_fields.h"

namespace engine {
class FormBuilder;
class Player;
class Server;
}  // namespace engine

namespace survival {

class Game;

namespace vkr_craftguide {

// A search reads only this many characters of a query, and the result cache keeps at most
// this many query texts (the least recently used goes first).
inline constexpr size_t kMaxQueryChars = 64;
inline constexpr size_t kMaxCachedSearches = 256;

// The screen's form name.
inline constexpr const char* kFormName = "vkr_craftguide";
// Window sizes: item columns (the grid has columns - 5 rows).
inline constexpr int kMinSize = 10;
inline constexpr int kMaxSize = 12;
inline constexpr int kDefaultSize = 10;
// Recipes wider or higher than this are not drawn.
inline constexpr int kGridLimit = 5;
// Progressive mode: the poll interval, the player metadata key of the history and the
// name of the recipe filter.
inline constexpr double kPollFreq = 0.25;
inline constexpr const char* kHistoryKey = "inv_items";
inline constexpr const char* kProgressiveFilter = "Default progressive filter";
inline constexpr const char* kProgressiveSetting = "vkr_craftguide_progressive_mode";

// The first `n` characters of a UTF-8 text, never cutting one in two.
std::string first_chars(const std::string& text, size_t n);

}  // namespace vkr_craftguide

// A recipe as the book lists it: `type` "normal", "shapeless", "cooking", "fuel" or a custom
// type; `width` the columns (0 shapeless, the cooking time for "cooking"); `items` the cells
// from 0, row by row, each an item name or "group:a,b"; `output` an item string ("" for fuel).
using BookRecipe = engine::RecipeInfo;
using BookRecipes = std::vector<BookRecipe>;

// A recipe of a custom type as another package gives it; every field is required.
struct CustomCraft {
  std::optional<std::string> type{};
  std::optional<double> width{};
  std::optional<std::map<int, std::string>> items{};
  std::optional<std::string> output{};
};

// A custom recipe type: the tooltip text and the picture of its mark on the screen.
struct CraftTypeDef {
  std::optional<std::string> description{};
  std::optional<std::string> icon{};
};

// One player's view of the book.
struct BookRecord {
  std::string filter;                  // current query, lower-case
  int pagenum = 1;                     // current page, from 1
  int iX = 10;                         // window size: item columns, 10 to 12
  std::vector<std::string> items;      // the list on the pages (after the search)
  std::vector<std::string> items_raw;  // the list before the search
  std::optional<int> pagemax;          // pages at the last drawing
  std::string query_item;              // item whose recipes or usages the panel shows
  bool show_usages = false;
  BookRecipes recipes;                      // the list in the panel
  int rnum = 0;                             // shown entry of `recipes`, from 1
  std::vector<std::string> inv_items;       // progressive mode: held items, newest first
  std::unordered_set<std::string> inv_set;  // the names of `inv_items`, for lookups
};

// An extra element of the screen: `type` one of "box", "label", "image", "button",
// "tooltip", "item_image", "image_button", "item_image_button"; `element` gives its
// arguments (for the button kinds without the name, which the screen inserts before the
// last one), or nothing to leave it out this time; `action` answers a field of its name.
struct FormspecElementDef {
  std::optional<std::string> type{};
  std::function<std::optional<std::vector<std::string>>(const BookRecord&)> element{};
  std::function<void(engine::Player&, BookRecord&)> action{};
};

class VkrCraftguide {
 public:
  // Keeps the recipes a player may see; the game registers one at most.
  using RecipeFilter = std::function<BookRecipes(const BookRecipes&, const std::string& player)>;
  // Accepts an item for the values of its filter term ("+name=v1,v2").
  using SearchFilter =
      std::function<bool(const std::string& item, const std::vector<std::string>& values)>;

  explicit VkrCraftguide(engine::Server& server);

  // ---- Registries, filled while packages load. A missing field stops the start.
  void register_craft_type(const std::string& name, const CraftTypeDef& def);
  void register_craft(const CustomCraft& recipe);
  void add_recipe_filter(const std::string& name, RecipeFilter filter);
  void set_recipe_filter(const std::string& name, RecipeFilter filter);
  void remove_recipe_filter(const std::string& name) { recipe_filters_.erase(name); }
  std::map<std::string, RecipeFilter>& get_recipe_filters() { return recipe_filters_; }
  void add_search_filter(const std::string& name, SearchFilter filter);
  void remove_search_filter(const std::string& name) { search_filters_.erase(name); }
  std::map<std::string, SearchFilter>& get_search_filters() { return search_filters_; }
  const CraftTypeDef* craft_type(const std::string& name) const;

  // ---- The index, built once when every package has loaded.
  void get_init_items();
  // Every indexed item, sorted by name.
  const std::vector<std::string>& init_items() const { return init_items_; }
  bool indexed(const std::string& item) const { return usages_cache_.count(item) > 0; }
  // The recipes that make an indexed item (empty when none), and those that use it.
  const BookRecipes& recipes_of(const std::string& item) const;
  const BookRecipes& usages_of(const std::string& item) const;
  // The burning time of any registered item that burns.
  std::optional<double> burning_time(const std::string& item) const;

  // ---- Lookups of the screen.
  BookRecipes apply_recipe_filters(BookRecipes recipes, const std::string& player) const;
  // The list to show for a clicked item, or nothing; may set the record's `show_usages`.
  std::optional<BookRecipes> get_recipes(const std::string& item, BookRecord& record,
                                         const std::string& player) const;
  // The indexed items with a recipe or usage left after the recipe filters.
  std::vector<std::string> get_filtered_items(const std::string& player) const;
  // Filters the record's `items_raw` by its `filter` into its `items`.
  void search(BookRecord& record);

  // The example item of a group ingredient ("" when no item has the groups).
  std::string groups_to_item(const std::vector<std::string>& groups) const;
  // The readable name of a group ("" when the group has none).
  std::string group_name(const std::string& group) const;
  // The groups of an ingredient ("group:a,b" gives a, b; an item name gives nothing).
  static std::vector<std::string> ingredient_groups(const std::string& ingredient);

  // ---- The screen.
  void add_formspec_element(const std::string& name, FormspecElementDef def);
  void remove_formspec_element(const std::string& name) { formspec_elements_.erase(name); }
  std::map<std::string, FormspecElementDef>& get_formspec_elements() { return formspec_elements_; }
  // Opens the book for a connected player (in progressive mode with the items the history
  // reveals now); query, page, size and the shown recipe stay as the player left them.
  void show(const std::string& player);
  // The screen text for the player's record (which exists).
  std::string make_formspec(const std::string& player);
  // Answers a submission of the book's screen.
  void on_receive_fields(engine::Player& player, const engine::Fields& fields);
  // The player's record, absent when the player is not connected.
  BookRecord* record(const std::string& player);

  // ---- Players and progressive mode.
  bool progressive_mode() const { return progressive_; }
  // A fresh record; in progressive mode with the history read from player metadata.
  void init_data(engine::Player& player);
  // Writes the history to player metadata (progressive mode).
  void save_meta(engine::Player& player);
  void drop_record(const std::string& player) { player_data_.erase(player); }
  // Puts the items newly held by connected players in front of their histories.
  void poll_new_items();
  // Whether the history covers an ingredient, or every cell of a recipe.
  bool item_in_inv(const std::string& ingredient, const BookRecord& record) const;
  bool recipe_in_inv(const BookRecipe& recipe, const BookRecord& record) const;
  BookRecipes progressive_filter(const BookRecipes& recipes, const std::string& player) const;

  // Where a query text stands in the result cache (for tests and diagnostics).
  enum class CacheState { Absent, Seen, Stored };
  CacheState search_cache_state(const std::string& query) const;

 private:
  struct CachedSearch {
    std::optional<std::vector<std::string>> result;  // absent: seen once
    std::list<std::string>::iterator age;
  };
  BookRecipes cache_recipes(const std::string& item) const;
  // A cached recipe with the groups of each cell, parsed once for the usage build.
  struct PreparedRecipe {
    const BookRecipe* recipe;
    std::vector<std::vector<std::string>> cell_groups;  // in cell order; empty: no group
  };
  // The usages of an item among the prepared recipes at `candidates` (ascending indices:
  // every recipe naming the item in a cell or having a group cell).
  BookRecipes get_item_usages(const std::string& item, const std::vector<PreparedRecipe>& recipes,
                              const std::vector<size_t>& candidates) const;
  bool has_groups(const std::string& item, const std::vector<std::string>& groups) const;
  std::string searched_string(const std::string& item) const;
  void remember_search(const std::string& query, const std::vector<std::string>& result);
  void get_recipe_fs(engine::FormBuilder& f, const BookRecord& record) const;
  std::string get_tooltip(const std::string& item, const std::vector<std::string>& groups,
                          std::optional<double> cooking_time) const;
  void send(const std::string& player);
  void schedule_poll();
  friend void load_vkr_craftguide(Game& game);

  engine::Server& server_;
  engine::Translator tr_;
  std::map<std::string, CraftTypeDef> craft_types_;
  std::vector<BookRecipe> custom_crafts_;
  std::map<std::string, RecipeFilter> recipe_filters_;
  std::map<std::string, SearchFilter> search_filters_;
  // Examples of the groups whose canonical item comes from another package.
  std::map<std::string, std::string> stereotypes_;

  std::vector<std::string> init_items_;
  std::unordered_map<std::string, BookRecipes> recipes_cache_;
  std::unordered_map<std::string, BookRecipes> usages_cache_;
  std::unordered_map<std::string, double> fuel_cache_;
  std::unordered_map<std::string, std::string> searched_strings_;
  // The search result cache, with its texts from the most to the least recently used.
  std::unordered_map<std::string, CachedSearch> searches_;
  std::list<std::string> search_ages_;

  std::map<std::string, FormspecElementDef> formspec_elements_;
  std::map<std::string, BookRecord> player_data_;
  bool progressive_ = false;
};

// Creates `vkr_craftguide`, registers the `groups` search filter (and in progressive mode
// the progressive filter and the poll), builds the index in the all-loaded hook and
// answers the book's screen and the recipe-book button of any form.
void load_vkr_craftguide(Game& game);

}  // namespace survival
