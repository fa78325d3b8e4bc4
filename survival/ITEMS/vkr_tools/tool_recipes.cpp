// The tools' crafting, fuel and smelting recipes, and the aliases of their older names.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kBurnTime = 10;
constexpr double kCookTime = 10;
constexpr const char* kStick = "vkr_core:stick";
constexpr const char* kIronIngot = "vkr_core:iron_ingot";

// A shape of text rows: 'M' is the material, 'S' a stick, any other letter `letter_item`,
// a blank an empty cell.
std::vector<std::vector<std::string>> expand(const char* const* rows, int count,
                                             const std::string& material,
                                             const std::string& letter_item = "") {
  std::vector<std::vector<std::string>> out;
  // Stops at `count` or at the first null row, whichever comes first, so shapes with fewer rows
  // can leave the rest of their array null.
  for (int r = 0; r < count && rows[r]; ++r) {
    std::vector<std::string> cells;
    for (const char* c = rows[r]; *c; ++c) {
      // 'M' and 'S' are tested first, so neither can stand for `letter_item`. Blanks become empty
      // cells, which keeps the rows of a shape equally wide: "S " gives a stick and an empty cell.
      if (*c == 'M')
        cells.push_back(material);
      else if (*c == 'S')
        cells.push_back(kStick);
      else if (*c == ' ')
        cells.push_back("");
      else
        cells.push_back(letter_item);
    }
    out.push_back(std::move(cells));
  }
  return out;
}

}  // namespace

// Reads kToolKinds and kToolMaterials, so a new row in either table gets its recipes here without
// further code.
void register_tool_recipes(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  for (const ToolKind& kind : kToolKinds)
    for (int m = 0; m < kMaterialCount; ++m) {
      const ToolMaterial& material = kToolMaterials[m];
      const std::string tool = tool_name(kind, material);
      // Each kind has room for two shapes; a null first row marks an unused one. Only the axe
      // fills both, with its mirror image.
      for (const auto& shape : kind.recipes)
        if (shape[0])
          crafting.register_craft(
              engine::CraftRecipe::shaped(tool, expand(shape, 3, material.material)));
      // Fuel and smelting depend on the material alone, so all kinds of one material share them.
      if (material.burns) crafting.register_craft(engine::CraftRecipe::fuel(tool, kBurnTime));
      if (material.smelts_to)
        crafting.register_craft(engine::CraftRecipe::cooking(material.smelts_to, tool, kCookTime));
    }
  // Both diagonals are registered, since each is the mirror image of the other. 'I' falls through
  // to `letter_item`, and the row count is 2 because these arrays have no third entry to read.
  const char* shears[2][2] = {{"I ", " I"}, {" I", "I "}};
  for (const auto& shape : shears)
    crafting.register_craft(
        engine::CraftRecipe::shaped("vkr_tools:shears", expand(shape, 2, "", kIronIngot)));
}

// Maps names such as "vkr_core:axe_gold" to "vkr_tools:axe_gold". The suffix is shared, so only
// the prefix differs.
void register_tool_aliases(Game& game) {
  engine::Registry& reg = game.server().registry();
  for (const ToolKind& kind : kToolKinds)
    for (const ToolMaterial& material : kToolMaterials) {
      const std::string suffix = std::string(kind.name) + "_" + material.name;
      reg.register_alias("vkr_core:" + suffix, "vkr_tools:" + suffix);
    }
  reg.register_alias("vkr_core:shears", "vkr_tools:shears");
}

}  // namespace survival
