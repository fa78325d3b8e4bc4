// Craft recipes (shaped, shapeless, cooking, fuel, tool repair), matching and the craft grid.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/item_stack.h"

namespace engine {

class Server;
class Player;

using Replacements = std::vector<std::pair<std::string, std::string>>;  // (ingredient, replacement)

// A recipe as registered. Ingredient texts are item names, "group:a,b" or "" (an empty
// cell of a shaped recipe); names need not be registered and resolve aliases when matched.
struct CraftRecipe {
  enum class Kind { Shaped, Shapeless, Cooking, Fuel, ToolRepair };
  Kind kind = Kind::Shaped;
  std::string output;                          // item string (shaped, shapeless, cooking)
  std::vector<std::vector<std::string>> rows;  // shaped: 1-3 rows of 1-3 cells
  std::vector<std::string> items;              // shapeless: 1-9 ingredients
  std::string input;                           // cooking, fuel
  std::optional<double> time;                  // cooking: cook time (default 3); fuel: burn time
  Replacements replacements;                   // shaped, shapeless, fuel
  double additional_wear = 0;                  // tool repair, e.g. -0.05

  static CraftRecipe shaped(std::string output, std::vector<std::vector<std::string>> rows,
                            Replacements replacements = {});
  static CraftRecipe shapeless(std::string output, std::vector<std::string> items,
                               Replacements replacements = {});
  static CraftRecipe cooking(std::string output, std::string input, double time = 3);
  static CraftRecipe fuel(std::string input, double burn_time, Replacements replacements = {});
  static CraftRecipe tool_repair(double additional_wear);
};

enum class CraftMethod { Normal, Cooking, Fuel };

struct CraftResult {
  ItemStack item;   // empty when nothing matches (and for fuel)
  double time = 0;  // cooking: cook time; fuel: burn time; 0 = none
  // Replacements that found no emptied cell to go into.
  std::vector<ItemStack> replacements;
};

// A recipe as recipes_for lists it.
struct RecipeInfo {
  std::string type;                  // "normal" (shaped), "shapeless" or "cooking"
  double width = 0;                  // shaped width, 0 for shapeless, the cook time for cooking
  std::map<int, std::string> items;  // cell index -> name or group text (empty cells left out)
  std::string output;                // item string
};

class Crafting {
 public:
  explicit Crafting(Server& server);

  // Accepted only while packages load; an incomplete recipe is a RegistrationError.
  void register_craft(const CraftRecipe& recipe);
  size_t recipe_count() const { return recipes_.size(); }

  // The result for a grid (width 2 or 3 for "normal"; one input cell for cooking and
  // fuel) and the grid after taking it. No match: an empty item, time 0, the grid as given.
  std::pair<CraftResult, std::vector<ItemStack>> craft_result(CraftMethod method, int width,
                                                              const std::vector<ItemStack>& items);
  // The method by name: "normal", "cooking" or "fuel" (anything else matches nothing).
  std::pair<CraftResult, std::vector<ItemStack>> craft_result(const std::string& method, int width,
                                                              const std::vector<ItemStack>& items);

  // Every recipe with that output (aliases resolved), in registration order; fuel and
  // tool repair recipes have no output and are not listed.
  std::vector<RecipeInfo> recipes_for(const std::string& output);
  std::optional<RecipeInfo> recipe_for(const std::string& output);

  // ---- The player's craft grid (`craft`, its width) and result (`craftpreview`).
  // What the grid makes now (before the craft hooks).
  ItemStack player_craft_result(Player& player);
  // Crafts once: the grid loses one item per cell, replacements go into their emptied
  // cell, else into `main`, else are dropped at the player; the craft hooks may replace
  // the result; the preview is recomputed. Empty when the grid makes nothing.
  ItemStack craft(Player& player);
  // Recomputes `craftpreview` through the preview hooks (the grid is never changed).
  void update_preview(Player& player);

 private:
  struct Stored {
    CraftRecipe def;
    int width = 0, height = 0;       // shaped: the bounding box of the non-empty cells
    std::vector<std::string> cells;  // shaped: that box, row by row
    bool groups = false;
  };
  bool matches(const std::string& pattern, const ItemStack& item) const;
  bool match_shaped(const Stored& r, int width, const std::vector<ItemStack>& items) const;
  bool match_shapeless(const Stored& r, const std::vector<ItemStack>& items) const;
  std::optional<ItemStack> match_repair(const Stored& r, const std::vector<ItemStack>& items) const;
  std::pair<CraftResult, std::vector<ItemStack>> normal_result(int width,
                                                               const std::vector<ItemStack>& items);
  std::pair<CraftResult, std::vector<ItemStack>> single_input_result(
      CraftMethod method, const std::vector<ItemStack>& items);
  std::string output_name(const std::string& output) const;
  // Lookups over the recipes, built when first needed and again after a recipe or an
  // alias is added (names with aliases resolved, indices in registration order).
  struct Index {
    std::unordered_map<std::string, std::vector<size_t>> by_output;
    // Cooking [0] and fuel [1]: the first recipe naming each input, and those naming groups.
    std::unordered_map<std::string, size_t> by_input[2];
    std::vector<size_t> group_inputs[2];
    size_t recipes = 0;
    uint64_t aliases = 0;
    bool built = false;
  };
  const Index& lookups();

  Server& server_;
  std::vector<Stored> recipes_;  // registration order
  Index index_;
  bool updating_preview_ = false;
};

}  // namespace engine
