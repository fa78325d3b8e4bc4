// The index of the recipe book: burning times, the recipes of every indexed item and the
// recipes that use it, built once when every package has loaded; and the lookups on it.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"

namespace survival {

namespace {

// Lookups hand this out by reference for a name that is not in the cache, so it must outlive the
// caller's use; a local empty list would leave the reference dangling.
const BookRecipes kNoRecipes;

// Hidden from the book only with the rating 1; other ratings do not hide.
bool hidden(const engine::ItemDef& def) {
  return def.group("not_in_craft_guide") == 1 || def.group("not_in_creative_inventory") == 1;
}

// Cuts an output string at its first blank: "a:b 4" gives "a:b". Without a blank, find returns
// npos and substr keeps the whole text.
std::string output_item(const std::string& output) { return output.substr(0, output.find(' ')); }

}  // namespace

// The steps depend on each other: burning times come first because they decide both what is
// indexed and which items get a fuel usage, then recipes, then usages, which are derived from the
// finished recipe cache. The caches are emptied first, so a second call rebuilds them instead of
// adding to them.
void VkrCraftguide::get_init_items() {
  engine::Registry& reg = server_.registry();
  engine::Crafting& crafting = server_.crafting();
  init_items_.clear();
  recipes_cache_.clear();
  usages_cache_.clear();
  fuel_cache_.clear();
  for (const engine::ItemDef* def : reg.registered_items()) {
    // Every item that burns has its time, hidden or not: a recipe cell may show it.
    if (!def->name.empty()) {
      const double t =
          crafting.craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(def->name, 1)})
              .first.time;
      if (t > 0) fuel_cache_[def->name] = t;
    }
    // From here on an item needs a description and must not be hidden; skipped items keep their
    // burning time but get no recipes, no usages and no place in the index.
    if (hidden(*def) || def->description.empty()) continue;
    BookRecipes recipes = cache_recipes(def->name);
    const bool burns = fuel_cache_.count(def->name) > 0;
    if (!recipes.empty()) recipes_cache_[def->name] = std::move(recipes);
    // An item that burns but cannot be made is indexed as well; it has no entry in the recipe
    // cache and appears through its fuel usage.
    if (recipes_cache_.count(def->name) || burns) init_items_.push_back(def->name);
  }
  std::sort(init_items_.begin(), init_items_.end());
  // Usages are found first and stored after, so that each search sees only recipes.
  std::vector<PreparedRecipe> prepared;
  // Outputs in index order, so that the usage lists are the same in every run.
  for (const std::string& output : init_items_) {
    auto it = recipes_cache_.find(output);
    if (it == recipes_cache_.end()) continue;
    for (const BookRecipe& recipe : it->second) {
      // The prepared entry points into recipes_cache_, so that cache must not change until the
      // usages are built.
      PreparedRecipe p{&recipe, {}};
      // The groups are stored in the iteration order of the cells; the loops below pair the two by
      // a running counter, not by the cell number.
      for (const auto& cell : recipe.items) p.cell_groups.push_back(ingredient_groups(cell.second));
      prepared.push_back(std::move(p));
    }
  }
  // Each item is looked for only in the recipes that name it and in those with a group cell.
  std::unordered_map<std::string, std::vector<size_t>> naming;
  std::vector<size_t> with_groups;
  for (size_t i = 0; i < prepared.size(); ++i) {
    bool groups = false;
    size_t cell = 0;
    for (const auto& entry : prepared[i].recipe->items) {
      if (prepared[i].cell_groups[cell++].empty()) {
        std::vector<size_t>& list = naming[entry.second];
        // Indices arrive in ascending order, so looking at the last one is enough to add a recipe
        // once: if recipe 3 names a stick in two cells, the second finds 3 at the back. The list
        // stays sorted, as the union below requires.
        if (list.empty() || list.back() != i) list.push_back(i);
      } else {
        groups = true;
      }
    }
    if (groups) with_groups.push_back(i);
  }
  std::vector<BookRecipes> usages;
  usages.reserve(init_items_.size());
  std::vector<size_t> candidates;
  for (const std::string& item : init_items_) {
    candidates.clear();
    auto named = naming.find(item);
    if (named == naming.end()) {
      candidates = with_groups;
    } else {
      // Both lists are ascending and free of duplicates, so the union is too: {1, 4} and {4, 6}
      // give {1, 4, 6}, and recipe 4 is examined once.
      std::set_union(named->second.begin(), named->second.end(), with_groups.begin(),
                     with_groups.end(), std::back_inserter(candidates));
    }
    usages.push_back(get_item_usages(item, prepared, candidates));
  }
  // Items without usages also get an entry, an empty one, because indexed() tests for the presence
  // of the key.
  for (size_t i = 0; i < init_items_.size(); ++i)
    usages_cache_[init_items_[i]] = std::move(usages[i]);
  searched_strings_.clear();
  for (const std::string& item : init_items_) {
    std::string desc = reg.item(item)->description;
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // non-ASCII text can be where char is signed.
    std::transform(desc.begin(), desc.end(), desc.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    searched_strings_[item] = item + desc;
  }
}

BookRecipes VkrCraftguide::cache_recipes(const std::string& item) const {
  BookRecipes out = server_.crafting().recipes_for(item);
  for (const BookRecipe& r : custom_crafts_)
    if (output_item(r.output) == item) out.push_back(r);
  return out;
}

// A recipe that names the item is copied unchanged; one that takes it only through a group is
// copied with the item put in. The fuel entry comes last.
BookRecipes VkrCraftguide::get_item_usages(const std::string& item,
                                           const std::vector<PreparedRecipe>& recipes,
                                           const std::vector<size_t>& candidates) const {
  BookRecipes out;
  const engine::ItemDef* def = server_.registry().item(item);
  auto admits = [def](const std::vector<std::string>& groups) {
    // A cell without groups holds a plain item name. Without this check the loop would have
    // nothing to refuse and such a cell would admit every item.
    if (!def || groups.empty()) return false;
    for (const std::string& g : groups)
      if (def->group(g) == 0) return false;
    return true;
  };
  for (size_t index : candidates) {
    const PreparedRecipe& p = recipes[index];
    bool holds = false;
    const std::string* group_cell = nullptr;
    size_t i = 0;
    for (const auto& [cell, ingredient] : p.recipe->items) {
      // A cell naming the item outweighs a group cell found earlier, so the scan can stop here and
      // the recipe stays as it is.
      if (ingredient == item) {
        holds = true;
        break;
      }
      if (!group_cell && admits(p.cell_groups[i])) group_cell = &ingredient;
      ++i;
    }
    if (holds) {
      out.push_back(*p.recipe);
    } else if (group_cell) {
      // Only the cells of the first admitting group ingredient show the item.
      BookRecipe copy = *p.recipe;
      // Cells are compared by their ingredient text: with "group:wood" in two cells and
      // "group:stick" in a third, a wood item fills the first two and the third keeps its group.
      // The pointer refers to the prepared recipe, not to the copy, so overwriting cells does not
      // change what is compared.
      for (auto& [cell, ingredient] : copy.items)
        if (ingredient == *group_cell) ingredient = item;
      out.push_back(std::move(copy));
    }
  }
  if (fuel_cache_.count(item)) out.push_back({"fuel", 1, {{0, item}}, ""});
  return out;
}

const BookRecipes& VkrCraftguide::recipes_of(const std::string& item) const {
  auto it = recipes_cache_.find(item);
  return it == recipes_cache_.end() ? kNoRecipes : it->second;
}

const BookRecipes& VkrCraftguide::usages_of(const std::string& item) const {
  auto it = usages_cache_.find(item);
  return it == usages_cache_.end() ? kNoRecipes : it->second;
}

std::optional<double> VkrCraftguide::burning_time(const std::string& item) const {
  auto it = fuel_cache_.find(item);
  if (it == fuel_cache_.end()) return std::nullopt;
  return it->second;
}

BookRecipes VkrCraftguide::apply_recipe_filters(BookRecipes recipes,
                                                const std::string& player) const {
  // Filters run in the order of their names, each on what the one before left; with none
  // registered the list comes back unchanged.
  for (const auto& [name, filter] : recipe_filters_) recipes = filter(recipes, player);
  return recipes;
}

std::optional<BookRecipes> VkrCraftguide::get_recipes(const std::string& item, BookRecord& record,
                                                      const std::string& player) const {
  BookRecipes recipes = apply_recipe_filters(recipes_of(item), player);
  if (recipes.empty()) {
    // An indexed item with no visible recipe falls through to its usages, so clicking something
    // that only burns shows its fuel entry.
    if (!indexed(item)) return std::nullopt;
    record.show_usages = true;
  }
  if (record.show_usages) {
    BookRecipes usages = apply_recipe_filters(usages_of(item), player);
    if (usages.empty()) return std::nullopt;
    return usages;
  }
  return recipes;
}

std::vector<std::string> VkrCraftguide::get_filtered_items(const std::string& player) const {
  std::vector<std::string> out;
  for (const std::string& item : init_items_) {
    // Usages are filtered only when no recipe is left. The result keeps the sorted order of the
    // index.
    if (!apply_recipe_filters(recipes_of(item), player).empty() ||
        !apply_recipe_filters(usages_of(item), player).empty())
      out.push_back(item);
  }
  return out;
}

}  // namespace survival
