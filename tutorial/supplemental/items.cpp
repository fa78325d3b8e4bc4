// The crafting materials of the lessons (rock, wheat, flour, sheets of paper) and the two
// recipes of the castle's crafting examples.
#include "tutorial/supplemental/items.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

// Registers the lesson materials from a constant table and adds the two recipes that use them. The
// link between the two steps is by name and group: the flour recipe asks for wheat by item name,
// while the book recipe accepts whatever is in the group paper, which the rows with the paper flag
// receive.
struct MaterialRow {
  const char* name;
  const char* description;
  const char* picture;
  bool paper = false;
};

// Rows that leave out the last value get paper = false and so no group.
constexpr MaterialRow kMaterials[] = {
    {"supplemental:rock", "piece of rock", "supplemental_rock.png"},
    {"supplemental:wheat", "wheat", "supplemental_wheat.png"},
    {"supplemental:flour", "flour", "supplemental_flour.png"},
    {"supplemental:paper_white", "white sheet of paper", "default_paper.png", true},
    {"supplemental:paper_orange", "orange sheet of paper", "supplemental_paper_orange.png", true},
    {"supplemental:paper_purple", "purple sheet of paper", "supplemental_paper_purple.png", true},
    {"supplemental:paper_green", "green sheet of paper", "supplemental_paper_green.png", true},
};

}  // namespace

void register_craft_materials(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("supplemental");
  for (const MaterialRow& row : kMaterials) {
    engine::ItemDef def;
    def.name = row.name;
    def.description = S(row.description);
    def.inventory_image = row.picture;
    // This group is what lets sheets of different colours be mixed in one book.
    if (row.paper) def.groups = {{"paper", 1}};
    s.registry().register_craft_item(std::move(def));
  }
}

void register_lesson_recipes(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  // Shapeless, so the four wheat may lie in any cells, but all four are needed: three give
  // nothing.
  crafting.register_craft(engine::CraftRecipe::shapeless(
      "supplemental:flour",
      {"supplemental:wheat", "supplemental:wheat", "supplemental:wheat", "supplemental:wheat"}));
  // Each inner list is one row of the grid, so three rows of one cell form a column. It may stand
  // in any column of the grid; three sheets side by side do not match.
  crafting.register_craft(engine::CraftRecipe::shaped(
      "default:book", {{"group:paper"}, {"group:paper"}, {"group:paper"}}));
}

}  // namespace tutorial
