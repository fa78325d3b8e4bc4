/*
 * Craft recipes are checked and stored while the registry window is open, then matched against a
 * grid of item stacks. register_craft turns a recipe into a Stored entry whose trimmed cells and
 * group flag the matchers rely on. craft_result scans priority classes for normal crafting and
 * uses an input index for cooking and fuel; both work on a copy of the grid and return it beside
 * the result, so the caller's items stay unchanged. The recipe queries share that index, which
 * lookups() rebuilds when the recipe count or the alias counter has moved.
 */
#include "engine/players/crafting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/core/defs.h"
#include "engine/core/registry.h"
#include "engine/players/stack_text.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr std::string_view kGroupPrefix = "group:";

// compare clips the substring to the pattern's length, so a text shorter than the prefix, even an
// empty one, compares unequal instead of throwing.
bool is_group(const std::string& pattern) {
  return pattern.compare(0, kGroupPrefix.size(), kGroupPrefix) == 0;
}

// Empty pieces are dropped: "a,,b" gives a and b, and "" gives an empty list, which matches()
// treats as a group pattern that fits nothing.
std::vector<std::string> split_commas(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  // With a trailing comma start can equal the size once: for "a," it runs 0, 2, 3, and the pass at
  // 2 adds nothing.
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string_view::npos) end = s.size();
    if (end > start) out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// register_craft has already returned when the window is closed, so its `return fail(...)` lines
// leave by exception and the recipe is not stored.
void fail(Registry& reg, const std::string& what) {
  if (reg.window_open()) throw RegistrationError("register_craft: " + what);
}

// Priority classes of "normal" recipes, matched in this order.
enum Priority { kShapedPlain, kShapedGroups, kShapelessPlain, kShapelessGroups, kRepair, kNone };

}  // namespace

// The factories fill in the fields of their kind and check nothing; a malformed recipe is noticed
// by register_craft.
CraftRecipe CraftRecipe::shaped(std::string output, std::vector<std::vector<std::string>> rows,
                                Replacements replacements) {
  CraftRecipe r;
  r.kind = Kind::Shaped;
  r.output = std::move(output);
  r.rows = std::move(rows);
  r.replacements = std::move(replacements);
  return r;
}

CraftRecipe CraftRecipe::shapeless(std::string output, std::vector<std::string> items,
                                   Replacements replacements) {
  CraftRecipe r;
  r.kind = Kind::Shapeless;
  r.output = std::move(output);
  r.items = std::move(items);
  r.replacements = std::move(replacements);
  return r;
}

// The time is set here in every case, so the default inside register_craft serves recipes whose
// fields were filled in by hand.
CraftRecipe CraftRecipe::cooking(std::string output, std::string input, double time) {
  CraftRecipe r;
  r.kind = Kind::Cooking;
  r.output = std::move(output);
  r.input = std::move(input);
  r.time = time;
  return r;
}

CraftRecipe CraftRecipe::fuel(std::string input, double burn_time, Replacements replacements) {
  CraftRecipe r;
  r.kind = Kind::Fuel;
  r.input = std::move(input);
  r.time = burn_time;
  r.replacements = std::move(replacements);
  return r;
}

// A negative value repairs: -0.05 gives back 5% of the 65535 wear range on top of what the two
// tools have left.
CraftRecipe CraftRecipe::tool_repair(double additional_wear) {
  CraftRecipe r;
  r.kind = Kind::ToolRepair;
  r.additional_wear = additional_wear;
  return r;
}

Crafting::Crafting(Server& server) : server_(server) {}

// ---- Registration.

void Crafting::register_craft(const CraftRecipe& recipe) {
  Registry& reg = server_.registry();
  if (!reg.window_open()) {
    server_.engine_log(LogLevel::Error, "register_craft after loading: ignored");
    return;
  }
  // The checks work on a local copy that is appended at the very end, so a rejected recipe leaves
  // recipes_ as it was.
  Stored s;
  s.def = recipe;
  // This parses the text without asking the registry, so the output may name an item that is
  // registered later.
  auto needs_output = [&] {
    if (recipe.output.empty() || ItemStack::from_string(recipe.output).is_empty()) {
      fail(reg, "missing or malformed output \"" + recipe.output + "\"");
      return false;
    }
    return true;
  };
  switch (recipe.kind) {
    case CraftRecipe::Kind::Shaped: {
      if (!needs_output()) return;
      if (recipe.rows.empty() || recipe.rows.size() > 3)
        return fail(reg, "shaped recipe needs 1-3 rows");
      int w = 0;
      for (const auto& row : recipe.rows) {
        if (row.empty() || row.size() > 3) return fail(reg, "shaped recipe rows need 1-3 cells");
        w = std::max(w, static_cast<int>(row.size()));
      }
      const int h = static_cast<int>(recipe.rows.size());
      // Rows may differ in length; a short row reads as padded with empty cells up to the widest
      // one.
      auto cell = [&](int r, int c) -> std::string {
        const auto& row = recipe.rows[r];
        return c < static_cast<int>(row.size()) ? row[c] : std::string();
      };
      // Finds the bounding box of the filled cells, so blank borders in the definition do not tie
      // the recipe to a grid position. {{"", "a"}, {"", "b"}} gives columns 1-1 and rows 0-1,
      // stored as width 1 and height 2. With no ingredient c1 stays -1.
      int c0 = w, c1 = -1, r0 = h, r1 = -1;
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
          if (!cell(r, c).empty()) {
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
          }
      if (c1 < 0) return fail(reg, "shaped recipe without ingredients");
      s.width = c1 - c0 + 1;
      s.height = r1 - r0 + 1;
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          // Blanks inside the box are kept, because match_shaped indexes cells as y * width + x
          // and needs those grid cells to be empty. One group cell is enough to put the whole
          // recipe in the later priority class.
          s.cells.push_back(cell(r, c));
          if (is_group(s.cells.back())) s.groups = true;
        }
      break;
    }
    case CraftRecipe::Kind::Shapeless:
      if (!needs_output()) return;
      if (recipe.items.empty() || recipe.items.size() > 9)
        return fail(reg, "shapeless recipe needs 1-9 ingredients");
      for (const std::string& i : recipe.items) {
        if (i.empty()) return fail(reg, "shapeless recipe with an empty ingredient");
        if (is_group(i)) s.groups = true;
      }
      break;
    case CraftRecipe::Kind::Cooking:
      if (!needs_output()) return;
      if (recipe.input.empty()) return fail(reg, "cooking recipe without input");
      // The default goes into the stored copy, where single_input_result and recipes_for read it.
      if (!s.def.time) s.def.time = 3;
      // The negated comparison also turns down NaN, which a plain `<= 0` would let through.
      if (!(*s.def.time > 0) || !std::isfinite(*s.def.time))
        return fail(reg, "cooking time must be positive");
      s.groups = is_group(recipe.input);
      break;
    case CraftRecipe::Kind::Fuel:
      if (recipe.input.empty()) return fail(reg, "fuel recipe without input");
      if (!recipe.time || !(*recipe.time > 0) || !std::isfinite(*recipe.time))
        return fail(reg, "fuel recipe needs a positive burn time");
      s.groups = is_group(recipe.input);
      break;
    case CraftRecipe::Kind::ToolRepair:
      if (!std::isfinite(recipe.additional_wear))
        return fail(reg, "tool repair wear must be finite");
      break;
  }
  recipes_.push_back(std::move(s));
}

// ---- Matching.

bool Crafting::matches(const std::string& pattern, const ItemStack& item) const {
  // A blank pattern demands an empty cell; it is not a wildcard.
  if (pattern.empty()) return item.is_empty();
  if (item.is_empty()) return false;
  const Registry& reg = server_.registry();
  // Both the item and the pattern are resolved at the moment of comparison, so an alias added
  // after the recipe still counts.
  const std::string name = reg.resolve_alias(item.get_name());
  if (is_group(pattern)) {
    std::vector<std::string> groups =
        split_commas(std::string_view(pattern).substr(kGroupPrefix.size()));
    if (groups.empty()) return false;
    // An item must be in all the listed groups, and a rating of 0 or below counts as not being in
    // one.
    for (const std::string& g : groups)
      if (reg.group_rating(name, g) <= 0) return false;
    return true;
  }
  return reg.resolve_alias(pattern) == name;
}

// Reduces the grid to the bounding box of its filled cells and compares that box with the
// recipe's, so the pattern fits wherever it is laid but is not rotated or mirrored. The width must
// be positive, which normal_result ensures.
bool Crafting::match_shaped(const Stored& r, int width, const std::vector<ItemStack>& items) const {
  const int n = static_cast<int>(items.size());
  int c0 = width, c1 = -1, r0 = n, r1 = -1;
  for (int i = 0; i < n; ++i) {
    if (items[i].is_empty()) continue;
    c0 = std::min(c0, i % width);
    c1 = std::max(c1, i % width);
    r0 = std::min(r0, i / width);
    r1 = std::max(r1, i / width);
  }
  // Comparing sizes first also rejects stray items, since they stretch the box; an empty grid
  // leaves c1 at -1.
  if (c1 < 0 || c1 - c0 + 1 != r.width || r1 - r0 + 1 != r.height) return false;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      // In a grid 3 wide with the box starting at column 1, row 0, recipe cell x = 1, y = 1 is
      // grid index (0 + 1) * 3 + (1 + 1) = 5.
      const int i = (r0 + y) * width + (c0 + x);
      // Stands in for cells past the end when the list stops partway through a row.
      const ItemStack empty;
      if (!matches(r.cells[y * r.width + x], i < n ? items[i] : empty)) return false;
    }
  return true;
}

bool Crafting::match_shapeless(const Stored& r, const std::vector<ItemStack>& items) const {
  std::vector<const ItemStack*> present;
  for (const ItemStack& s : items)
    if (!s.is_empty()) present.push_back(&s);
  const std::vector<std::string>& want = r.def.items;
  // The counts must agree, so with the one-to-one assignment below no grid item is left over.
  if (present.size() != want.size()) return false;
  // Exhaustive assignment of ingredients to grid items (at most 9 of each).
  std::vector<bool> used(present.size(), false);
  // Backtracking is needed because an early choice can block a later one. For group:wood and
  // t:wood against t:wood and t:wood2, the group takes t:wood first, t:wood2 then fails the second
  // ingredient, and clearing used[j] lets the group try t:wood2 instead.
  std::function<bool(size_t)> assign = [&](size_t k) {
    if (k == want.size()) return true;
    for (size_t j = 0; j < present.size(); ++j) {
      if (used[j] || !matches(want[k], *present[j])) continue;
      used[j] = true;
      if (assign(k + 1)) return true;
      used[j] = false;
    }
    return false;
  };
  return assign(0);
}

std::optional<ItemStack> Crafting::match_repair(const Stored& r,
                                                const std::vector<ItemStack>& items) const {
  std::vector<const ItemStack*> present;
  for (const ItemStack& s : items)
    if (!s.is_empty()) present.push_back(&s);
  // Repair takes exactly two filled cells, wherever they lie.
  if (present.size() != 2) return std::nullopt;
  const Registry& reg = server_.registry();
  const std::string name = reg.resolve_alias(present[0]->get_name());
  if (name != reg.resolve_alias(present[1]->get_name())) return std::nullopt;
  // An unregistered name has no "tool" type to compare equal, so it is turned down here as well.
  if (reg.item_type(name) != std::optional<std::string>("tool")) return std::nullopt;
  if (reg.group_rating(name, "disable_repair") != 0) return std::nullopt;
  // Adding 0.5 before floor rounds to the nearest unit: -0.05 gives 3276.75, hence a bonus of
  // 3277.
  const int64_t bonus = static_cast<int64_t>(std::floor(-r.def.additional_wear * 65535 + 0.5));
  // Adds up the remaining life of both tools. Wears 30000 and 40000 leave 35535 + 25535 + 3277 =
  // 64347, so the result has wear 1188.
  const int64_t left = (65535 - present[0]->get_wear()) + (65535 - present[1]->get_wear()) + bonus;
  // Surplus life is cut at a full tool (wear 0), and a penalty that exceeds the life left is held
  // at 65535, so the cast to uint16_t cannot wrap.
  const int64_t wear = std::clamp<int64_t>(65535 - std::min<int64_t>(65535, left), 0, 65535);
  // A new stack is built from name and wear, so metadata on the inputs is not carried over.
  return ItemStack(name, 1, static_cast<uint16_t>(wear));
}

std::pair<CraftResult, std::vector<ItemStack>> Crafting::normal_result(
    int width, const std::vector<ItemStack>& items) {
  // The grid starts as a copy of the input, which is what the caller gets back when nothing
  // matches.
  std::pair<CraftResult, std::vector<ItemStack>> out{CraftResult{}, items};
  // Without this guard match_shaped would divide by zero when it splits an index into row and
  // column.
  if (width <= 0) return out;
  const Registry& reg = server_.registry();
  auto priority = [](const Stored& s) {
    switch (s.def.kind) {
      case CraftRecipe::Kind::Shaped: return s.groups ? kShapedGroups : kShapedPlain;
      case CraftRecipe::Kind::Shapeless: return s.groups ? kShapelessGroups : kShapelessPlain;
      case CraftRecipe::Kind::ToolRepair: return kRepair;
      default: return kNone;
    }
  };
  // The class is the outer loop, so a better class wins over an earlier registration, and
  // registration order decides within a class. Stopping at kRepair leaves out cooking and fuel,
  // whose priority is kNone.
  for (int klass = kShapedPlain; klass <= kRepair; ++klass) {
    for (const Stored& r : recipes_) {
      if (priority(r) != klass) continue;
      std::optional<ItemStack> made;
      if (klass == kRepair)
        made = match_repair(r, items);
      else if ((klass <= kShapedGroups) ? match_shaped(r, width, items) : match_shapeless(r, items))
        made = stack_from_text(reg, r.def.output);
      // A recipe whose output gives no item is passed over and the search goes on, with nothing
      // taken from the grid yet.
      if (!made || made->is_empty()) continue;
      CraftResult& result = out.first;
      std::vector<ItemStack>& grid = out.second;
      result.item = *made;
      // A replacement is handed out once per craft, even when several cells hold its ingredient.
      std::vector<bool> used(r.def.replacements.size(), false);
      for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i].is_empty()) continue;
        // The copy is kept because take(1) may empty the cell, and the ingredient has to be
        // matched against what was there.
        const ItemStack original = grid[i];
        grid[i].take(1);
        for (size_t k = 0; k < r.def.replacements.size(); ++k) {
          if (used[k] || !matches(r.def.replacements[k].first, original)) continue;
          used[k] = true;
          ItemStack rep = stack_from_text(reg, r.def.replacements[k].second);
          if (rep.is_empty()) break;
          // The replacement may go into the cell only if the last item was taken; otherwise it
          // would overwrite the rest of the stack.
          if (grid[i].is_empty())
            grid[i] = rep;
          else
            result.replacements.push_back(rep);
          break;
        }
      }
      return out;
    }
  }
  return out;
}

std::pair<CraftResult, std::vector<ItemStack>> Crafting::single_input_result(
    CraftMethod method, const std::vector<ItemStack>& items) {
  std::pair<CraftResult, std::vector<ItemStack>> out{CraftResult{}, items};
  int index = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].is_empty()) {
      // A second filled cell means no match, even if both hold the same item.
      if (index >= 0) return out;  // one input only
      index = static_cast<int>(i);
    }
  if (index < 0) return out;
  const ItemStack input = items[index];
  const CraftRecipe::Kind kind =
      method == CraftMethod::Cooking ? CraftRecipe::Kind::Cooking : CraftRecipe::Kind::Fuel;
  const Registry& reg = server_.registry();
  // Recipes naming the item itself come before those naming a group.
  const Index& idx = lookups();
  const int k = kind == CraftRecipe::Kind::Cooking ? 0 : 1;
  // Applies the recipe when it takes the input; true when it did.
  auto apply = [&](const Stored& r) {
    if (!matches(r.def.input, input)) return false;
    CraftResult& result = out.first;
    ItemStack& cell = out.second[index];
    // Fuel reports its burn time here and leaves result.item empty, so callers tell a match by the
    // time being above 0.
    result.time = r.def.time.value_or(0);
    cell.take(1);
    if (kind == CraftRecipe::Kind::Cooking) {
      result.item = stack_from_text(reg, r.def.output);
      return true;
    }
    // The first replacement that names the input ends the loop, since one item was used up.
    for (const auto& [ingredient, replacement] : r.def.replacements) {
      if (!matches(ingredient, input)) continue;
      ItemStack rep = stack_from_text(reg, replacement);
      if (rep.is_empty()) break;
      if (cell.is_empty())
        cell = rep;
      else
        result.replacements.push_back(rep);
      break;
    }
    return true;
  };
  // by_input holds one recipe per resolved name, so this lookup avoids a scan. Group recipes
  // cannot be keyed by name and are tried in turn below.
  auto named = idx.by_input[k].find(reg.resolve_alias(input.get_name()));
  if (named != idx.by_input[k].end() && apply(recipes_[named->second])) return out;
  for (size_t i : idx.group_inputs[k])
    if (apply(recipes_[i])) return out;
  return out;
}

std::pair<CraftResult, std::vector<ItemStack>> Crafting::craft_result(
    CraftMethod method, int width, const std::vector<ItemStack>& items) {
  if (method == CraftMethod::Normal) return normal_result(width, items);
  return single_input_result(method, items);
}

// Unknown names are logged and hand the grid back untouched instead of throwing.
std::pair<CraftResult, std::vector<ItemStack>> Crafting::craft_result(
    const std::string& method, int width, const std::vector<ItemStack>& items) {
  if (method == "normal") return craft_result(CraftMethod::Normal, width, items);
  if (method == "cooking") return craft_result(CraftMethod::Cooking, width, items);
  if (method == "fuel") return craft_result(CraftMethod::Fuel, width, items);
  server_.engine_log(LogLevel::Warning, "craft_result: unknown method " + method);
  return {CraftResult{}, items};
}

// ---- Queries.

std::string Crafting::output_name(const std::string& output) const {
  // Parsing strips the count, so "t:stick 4" and "t:stick" lead to the same key.
  return server_.registry().resolve_alias(ItemStack::from_string(output).get_name());
}

const Crafting::Index& Crafting::lookups() {
  const Registry& reg = server_.registry();
  const uint64_t aliases = reg.alias_changes();
  // Recipes are only appended, so their count shows whether the index is stale. Aliases need their
  // own counter because the keys are resolved names.
  if (index_.built && index_.recipes == recipes_.size() && index_.aliases == aliases) return index_;
  // Starting from an empty Index matters: adding to the old one would list recipes twice and keep
  // keys from before an alias.
  index_ = Index{};
  for (size_t i = 0; i < recipes_.size(); ++i) {
    const Stored& r = recipes_[i];
    const auto kind = r.def.kind;
    if (kind == CraftRecipe::Kind::Cooking || kind == CraftRecipe::Kind::Fuel) {
      const int k = kind == CraftRecipe::Kind::Cooking ? 0 : 1;
      if (r.groups)
        index_.group_inputs[k].push_back(i);
      else
        index_.by_input[k].emplace(reg.resolve_alias(r.def.input), i);  // the first one stays
    }
    // Only recipes with an output reach by_output; recipes_for relies on this to treat whatever is
    // neither shaped nor shapeless as cooking.
    if (kind == CraftRecipe::Kind::Fuel || kind == CraftRecipe::Kind::ToolRepair) continue;
    std::string out = output_name(r.def.output);
    if (!out.empty()) index_.by_output[std::move(out)].push_back(i);
  }
  index_.recipes = recipes_.size();
  index_.aliases = aliases;
  index_.built = true;
  return index_;
}

// Lists recipes as they were written, from def.rows and not from the trimmed cells, so blank
// borders still count in the width and the indices.
std::vector<RecipeInfo> Crafting::recipes_for(const std::string& output) {
  std::vector<RecipeInfo> out;
  const std::string wanted = output_name(output);
  if (wanted.empty()) return out;
  const Index& idx = lookups();
  auto found = idx.by_output.find(wanted);
  if (found == idx.by_output.end()) return out;
  for (size_t i : found->second) {
    const Stored& r = recipes_[i];
    const auto kind = r.def.kind;
    RecipeInfo info;
    info.output = r.def.output;
    if (kind == CraftRecipe::Kind::Shaped) {
      info.type = "normal";
      int w = 0;
      // The widest row sets the stride, so {{"a"}, {"b", "c"}} gives width 2 with a at 0, b at 2
      // and c at 3.
      for (const auto& row : r.def.rows) w = std::max(w, static_cast<int>(row.size()));
      info.width = w;
      for (size_t y = 0; y < r.def.rows.size(); ++y)
        for (size_t x = 0; x < r.def.rows[y].size(); ++x)
          if (!r.def.rows[y][x].empty()) info.items[static_cast<int>(y * w + x)] = r.def.rows[y][x];
    } else if (kind == CraftRecipe::Kind::Shapeless) {
      info.type = "shapeless";
      for (size_t i = 0; i < r.def.items.size(); ++i)
        info.items[static_cast<int>(i)] = r.def.items[i];
    } else {
      info.type = "cooking";
      info.width = r.def.time.value_or(3);
      info.items[0] = r.def.input;
    }
    out.push_back(std::move(info));
  }
  return out;
}

// Gives the first registered recipe for the output, whatever its kind.
std::optional<RecipeInfo> Crafting::recipe_for(const std::string& output) {
  std::vector<RecipeInfo> all = recipes_for(output);
  if (all.empty()) return std::nullopt;
  return all.front();
}

}  // namespace engine
