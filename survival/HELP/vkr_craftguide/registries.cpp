// The registries other packages fill while they load: custom recipe types and recipes,
// recipe filters and search filters. A missing field stops the start.
#include <string>
#include <utility>

#include "engine/core/defs.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"

namespace survival {

namespace {

// Because this does not return, the callers can read their optional fields right after the checks.
// The text comes out as "vkr_craftguide.register_craft(): 'type' field missing".
[[noreturn]] void fail(const char* function, const std::string& message) {
  throw engine::RegistrationError(std::string("vkr_craftguide.") + function + "(): " + message);
}

}  // namespace

// The checks run before the map is touched. They also let the recipe panel read the icon and
// description without testing them. A second call with the same name replaces the type.
void VkrCraftguide::register_craft_type(const std::string& name, const CraftTypeDef& def) {
  if (name.empty()) fail("register_craft_type", "'name' field missing");
  if (!def.description) fail("register_craft_type", "'description' field missing");
  if (!def.icon) fail("register_craft_type", "'icon' field missing");
  craft_types_[name] = def;
}

const CraftTypeDef* VkrCraftguide::craft_type(const std::string& name) const {
  auto it = craft_types_.find(name);
  return it == craft_types_.end() ? nullptr : &it->second;
}

// Only the presence of the fields is checked, not whether the type is registered. A width of 0
// passes and is laid out as a shapeless recipe.
void VkrCraftguide::register_craft(const CustomCraft& recipe) {
  if (!recipe.type) fail("register_craft", "'type' field missing");
  if (!recipe.width) fail("register_craft", "'width' field missing");
  if (!recipe.output) fail("register_craft", "'output' field missing");
  if (!recipe.items) fail("register_craft", "'items' field missing");
  custom_crafts_.push_back({*recipe.type, *recipe.width, *recipe.items, *recipe.output});
}

// Filters are kept by name, so adding one under a used name replaces it.
void VkrCraftguide::add_recipe_filter(const std::string& name, RecipeFilter filter) {
  if (name.empty()) fail("add_recipe_filter", "filter name missing");
  if (!filter) fail("add_recipe_filter", "filter function missing");
  recipe_filters_[name] = std::move(filter);
}

void VkrCraftguide::set_recipe_filter(const std::string& name, RecipeFilter filter) {
  if (name.empty()) fail("set_recipe_filter", "filter name missing");
  if (!filter) fail("set_recipe_filter", "filter function missing");
  // Clearing comes after the checks, so a rejected call keeps the old filters. It also removes the
  // progressive filter that the loader added.
  recipe_filters_.clear();
  recipe_filters_[name] = std::move(filter);
}

void VkrCraftguide::add_search_filter(const std::string& name, SearchFilter filter) {
  if (name.empty()) fail("add_search_filter", "filter name missing");
  if (!filter) fail("add_search_filter", "filter function missing");
  search_filters_[name] = std::move(filter);
}

}  // namespace survival
