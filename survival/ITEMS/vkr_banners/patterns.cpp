// Pattern layers by crafting: the recipes that let the platform offer a banner, and the
// craft and craft-preview hooks that decide the real result from the grid.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_banners/banners_internal.h"
#include "survival/ITEMS/vkr_banners/vkr_banners.h"
#include "survival/game.h"

namespace survival::vkr_banners {

namespace {

// A shaped pattern: D cells hold a dye, '.' cells are empty; rows top to bottom.
struct ShapedPattern {
  // Stored as the `pattern` of the layer that the arrangement adds.
  const char* id;
  // Character i stands for row i / 3 and column i % 3, so i = 5 is the right cell of the middle
  // row.
  const char* cells;  // nine characters in reading order
};

constexpr ShapedPattern kShaped[] = {
    {"border", "DDDD.DDDD"},
    {"circle", "....D...."},
    {"cross", "D.D.D.D.D"},
    {"diagonal_left", "DD.D....."},
    {"diagonal_right", ".DD..D..."},
    {"diagonal_up_left", "...D..DD."},
    {"diagonal_up_right", ".....D.DD"},
    {"gradient", "D.D.D..D."},
    {"gradient_up", ".D..D.D.D"},
    {"half_horizontal", "DDDDDD..."},
    {"half_horizontal_bottom", "...DDDDDD"},
    {"half_vertical", "DD.DD.DD."},
    {"half_vertical_right", ".DD.DD.DD"},
    {"rhombus", ".D.D.D.D."},
    {"small_stripes", "D.DD.D..."},
    {"square_bottom_left", "......D.."},
    {"square_bottom_right", "........D"},
    {"square_top_left", "D........"},
    {"square_top_right", "..D......"},
    {"straight_cross", ".D.DDD.D."},
    {"stripe_bottom", "......DDD"},
    {"stripe_center", ".D..D..D."},
    {"stripe_downleft", "..D.D.D.."},
    {"stripe_downright", "D...D...D"},
    {"stripe_left", "D..D..D.."},
    {"stripe_middle", "...DDD..."},
    {"stripe_right", "..D..D..D"},
    {"stripe_top", "DDD......"},
    {"triangle_bottom", "....D.D.D"},
    {"triangle_top", "D.D.D...."},
    {"triangles_bottom", "...D.D.D."},
    {"triangles_top", ".D.D.D..."},
};

// A shapeless pattern: one special item with the banner and a dye.
struct SpecialPattern {
  // Tried only after the shaped patterns, wherever the item lies in the grid.
  const char* id;
  const char* item;
};

constexpr SpecialPattern kSpecial[] = {
    {"bricks", "vkr_core:brick_block"},     {"creeper", "vkr_heads:creeper"},
    {"curly_border", "vkr_core:vine"},      {"flower", "vkr_flowers:oxeye_daisy"},
    {"skull", "vkr_heads:wither_skeleton"}, {"thing", "vkr_core:apple_gold"},
};

// A banner with 11 layers can still get its twelfth; one with 12 gets no more.
constexpr size_t kMaxLayers = 12;
// From this many layers on, a banner with a gradient among them takes no further layer.
constexpr size_t kGradientLimit = 3;

// The platform offers a result only for a grid that fits a recipe, so every colour needs one
// recipe for each pattern and one for copying. All of them yield a plain banner of the same
// colour; the hooks below put the layers on it.
void register_recipes(engine::Server& s) {
  for (const BannerColour& c : colors) {
    const std::string banner = std::string(kItemPrefix) + c.suffix;
    for (const ShapedPattern& p : kShaped) {
      // The banner goes into the first cell without a dye and the other free cells stay empty. For
      // "....D...." that is the top left cell, with the dye in the middle; for "DDDD.DDDD" it is
      // the middle one.
      std::vector<std::vector<std::string>> rows(3, std::vector<std::string>(3));
      bool banner_placed = false;
      for (int i = 0; i < 9; ++i) {
        std::string& cell = rows[i / 3][i % 3];
        if (p.cells[i] == 'D') {
          cell = "group:dye";
        } else if (!banner_placed) {
          cell = banner;
          banner_placed = true;
        }
      }
      s.crafting().register_craft(engine::CraftRecipe::shaped(banner, rows));
    }
    for (const SpecialPattern& p : kSpecial)
      s.crafting().register_craft(
          engine::CraftRecipe::shapeless(banner, {banner, p.item, "group:dye"}));
    // Both inputs have the same colour, so a banner cannot be copied onto one of another colour.
    s.crafting().register_craft(engine::CraftRecipe::shapeless(banner, {banner, banner}));
  }
}

const std::string& registered_description(engine::Server& s, const std::string& item) {
  // Static because the function returns a reference, which must stay valid for an item that is not
  // registered.
  static const std::string none;
  const engine::ItemDef* def = s.registry().item(item);
  return def ? def->description : none;
}

// An empty stack and an unregistered item belong to no group.
bool in_group(engine::Server& s, const engine::ItemStack& stack, const char* group) {
  if (stack.is_empty()) return false;
  const engine::ItemDef* def = s.registry().item(stack.get_name());
  return def && def->group(group) != 0;
}

// The pattern that the grid shows, or none.
const char* matched_pattern(engine::Server& s, const std::vector<engine::ItemStack>& grid,
                            int banner_slot) {
  // The match is exact both ways: a dye on every D cell and nothing on the others but the banner.
  // With the banner in cell 0 and dyes in 3, 4 and 5, "circle" fails at cell 3 and "stripe_middle"
  // fits. A special item fails the comparison at its own cell.
  for (const ShapedPattern& p : kShaped) {
    bool match = true;
    for (size_t i = 0; i < grid.size() && i < 9 && match; ++i) {
      if (p.cells[i] == 'D')
        match = in_group(s, grid[i], "dye");
      else
        match = grid[i].is_empty() || static_cast<int>(i) == banner_slot;
    }
    if (match) return p.id;
  }
  // The special patterns look for their item alone, so the dye is checked here once for all of
  // them.
  bool has_dye = false;
  for (const engine::ItemStack& st : grid) has_dye = has_dye || in_group(s, st, "dye");
  if (!has_dye) return nullptr;
  for (const SpecialPattern& p : kSpecial)
    for (const engine::ItemStack& st : grid)
      if (!st.is_empty() && st.get_name() == p.item) return p.id;
  return nullptr;
}

// The return value has three meanings: nullopt leaves the platform's result as it is, an empty
// stack refuses the craft, and any other stack replaces the result. Two banners in the grid mean
// copying, one means a new layer.
std::optional<engine::ItemStack> craft_banner(engine::Server& s, const engine::ItemStack& result,
                                              const std::vector<engine::ItemStack>& grid,
                                              engine::Inventory& craft_inv, bool preview) {
  const engine::ItemDef* result_def = s.registry().item(result.get_name());
  if (!result_def || result_def->group("banner") != 1) return std::nullopt;
  int banner = -1, second = -1;
  std::string dye;
  for (size_t i = 0; i < grid.size(); ++i) {
    const engine::ItemStack& st = grid[i];
    if (in_group(s, st, "banner")) {
      if (banner < 0)
        banner = static_cast<int>(i);
      else if (second < 0)
        second = static_cast<int>(i);
      else
        return std::nullopt;
    } else if (in_group(s, st, "dye")) {
      // The recipes accept any item of the dye group in each cell, so mixed colours get this far
      // and are refused here.
      if (dye.empty())
        dye = st.get_name();
      else if (dye != st.get_name())
        return engine::ItemStack();
    }
  }
  // A banner made from wool has no banner in its grid and passes unchanged.
  if (banner < 0) return std::nullopt;

  engine::ItemStack out(result.get_name(), result.get_count());
  if (second >= 0) {
    const std::vector<Layer> a = layers_of(grid[banner]), b = layers_of(grid[second]);
    // Copying needs exactly one banner with layers. Two clean ones have nothing to copy, and with
    // two emblazoned ones there is no clean one to take the layers.
    if (a.empty() == b.empty()) return engine::ItemStack();
    const int source = a.empty() ? second : banner;
    const std::vector<Layer>& layers = a.empty() ? b : a;
    // The layer text is copied as it stands. The name is not, so the description is built from the
    // layers even when the source has a custom name.
    out.meta().set_string("layers", grid[source].meta().get_string("layers"));
    out.meta().set_string("description",
                          make_advanced_banner_description(
                              s, registered_description(s, grid[source].get_name()), layers));
    // Puts the source back as it was before the craft, so a stack of 2 keeps its 2 and only the
    // clean banner is spent. A preview must leave the grid alone.
    if (!preview) craft_inv.set_stack("craft", source, grid[source]);
    return out;
  }

  std::vector<Layer> layers = layers_of(grid[banner]);
  if (layers.size() >= kMaxLayers) return engine::ItemStack();
  // A gradient with one more layer makes 2, so a third may follow; at 3 with a gradient anywhere
  // the craft is refused. A gradient can itself be added to 3 layers and then closes the banner.
  if (layers.size() >= kGradientLimit)
    for (const Layer& l : layers)
      if (l.pattern == "gradient" || l.pattern == "gradient_up") return engine::ItemStack();
  const char* pattern = matched_pattern(s, grid, banner);
  const BannerColour* colour = colour_of_dye(dye);
  if (!pattern || !colour) return engine::ItemStack();
  // New layers go to the end, so the last entry is the topmost.
  layers.push_back(Layer{pattern, colour->id});
  out.meta().set_string("layers", write_layers(layers));
  const engine::ItemStack& source = grid[banner];
  // A custom name hides the layer lines: the shown description is carried over together with the
  // name, and only the layers change.
  if (source.meta().get_string("name").empty()) {
    out.meta().set_string("description", make_advanced_banner_description(
                                             s, registered_description(s, out.get_name()), layers));
  } else {
    out.meta().set_string("description", source.meta().get_string("description"));
    out.meta().set_string("name", source.meta().get_string("name"));
  }
  return out;
}

}  // namespace

// Preview and craft run the same function, so the player gets what the preview showed; only the
// real craft writes to the grid. The lambdas keep a reference to the server that holds them.
void register_patterns(Game& game) {
  engine::Server& s = game.server();
  register_recipes(s);
  s.hooks().craft_preview.push_back(
      [&s](const engine::ItemStack& result, engine::Player&,
           const std::vector<engine::ItemStack>& grid,
           engine::Inventory& inv) { return craft_banner(s, result, grid, inv, true); });
  s.hooks().craft.push_back(
      [&s](const engine::ItemStack& result, engine::Player&,
           const std::vector<engine::ItemStack>& grid,
           engine::Inventory& inv) { return craft_banner(s, result, grid, inv, false); });
}

}  // namespace survival::vkr_banners
