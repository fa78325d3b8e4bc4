// The coloured blocks' recipes crafted in a player's grid and smelted, and recipes that
// name dye items before the dye package is part of the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"

namespace survival {
namespace {

constexpr const char* kSand = "vkr_core:sand";
constexpr const char* kGravel = "vkr_core:gravel";
constexpr const char* kClay = "vkr_colorblocks:hardened_clay";

// Lists a 3x3 grid row by row, where index 4 is the middle cell: eight of `ring` around one
// `centre`.
std::vector<std::string> around(const std::string& ring, const std::string& centre) {
  std::vector<std::string> cells(9, ring);
  cells[4] = centre;
  return cells;
}

TEST(ColourBlockRecipes, GridRecipes) {
  testing::SurvivalWorld w(colour_test::colour_world());
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  engine::Player& p = testing::join_on_floor(w, "ana");
  // Dye names and block colours do not always agree: grey dye gives silver, dark grey gives grey
  // and violet gives purple. The mixed order row shows that powder ignores the layout, while the
  // row with five sand and three gravel shows that the four and four count matters.
  struct Case {
    const char* what;
    std::vector<std::string> cells;
    const char* result;
  } cases[] = {
      {"powder",
       {kSand, kSand, kSand, kSand, kGravel, kGravel, kGravel, kGravel, "vkr_dye:grey"},
       "vkr_colorblocks:concrete_powder_silver 8"},
      {"powder, mixed order",
       {kGravel, kSand, "vkr_dye:lightblue", kSand, kGravel, kSand, kGravel, kSand, kGravel},
       "vkr_colorblocks:concrete_powder_light_blue 8"},
      {"powder from bone meal",
       {kSand, kGravel, kSand, kGravel, "vkr_dye:white", kSand, kGravel, kSand, kGravel},
       "vkr_colorblocks:concrete_powder_white 8"},
      {"powder short of gravel",
       {kSand, kSand, kSand, kSand, kGravel, kGravel, kGravel, kSand, "vkr_dye:red"},
       ""},
      {"terracotta around bone meal", around(kClay, "vkr_dye:white"),
       "vkr_colorblocks:hardened_clay_white 8"},
      {"terracotta around violet dye", around(kClay, "vkr_dye:violet"),
       "vkr_colorblocks:hardened_clay_purple 8"},
      {"terracotta around dark grey dye", around(kClay, "vkr_dye:dark_grey"),
       "vkr_colorblocks:hardened_clay_grey 8"},
      {"stained terracotta is not dyed again",
       around("vkr_colorblocks:hardened_clay_red", "vkr_dye:blue"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty result means that the grid offered no preview or that the result could not be
    // taken.
    EXPECT_EQ(colour_test::craft(w.server(), p, 3, c.cells), c.result);
  }
}

TEST(ColourBlockRecipes, SmeltingAndWhatHasNoRecipe) {
  testing::SurvivalWorld w(colour_test::colour_world());
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  // Only stained terracotta smelts into glazed terracotta; the uncoloured block, itself smelted
  // from clay, goes no further.
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"vkr_core:clay", kClay},
      {"vkr_colorblocks:hardened_clay_lime", "vkr_colorblocks:glazed_terracotta_lime"},
      {"vkr_colorblocks:hardened_clay_white", "vkr_colorblocks:glazed_terracotta_white"},
      {kClay, ""},
      {"vkr_colorblocks:concrete_powder_red", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto [output, time] = colour_test::cook(w.server(), c.input);
    EXPECT_EQ(output, c.output);
    // Tests the first character of the expected output: a row that expects nothing also expects a
    // cook time of 0, the others 10.
    EXPECT_EQ(time, *c.output ? 10 : 0);
  }
  // Concrete comes only from powder in water.
  for (const BlockColour& c : kBlockColours)
    EXPECT_TRUE(
        w.server().crafting().recipes_for(std::string("vkr_colorblocks:concrete_") + c.id).empty())
        << c.id;
}

// The dye package loads after these packages: their recipes name dye items that are not
// registered yet, and the platform keeps them.
TEST(ColourBlockRecipes, RecipesNameDyesThatAreNotRegisteredYet) {
  testing::SurvivalWorld w(testing::up_to("vkr_wool"));
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  engine::Server& s = w.server();
  // These two checks secure the premise: if either item were already registered here, the cases
  // below would prove nothing about unknown names.
  ASSERT_EQ(s.registry().item("vkr_dye:red"), nullptr);
  ASSERT_EQ(s.registry().item("vkr_mobitems:string"), nullptr);
  struct Case {
    const char* output;
    const char* ingredient;
  } cases[] = {
      {"vkr_colorblocks:concrete_powder_red", "vkr_dye:red"},
      {"vkr_colorblocks:hardened_clay_red", "vkr_dye:red"},
      {"vkr_wool:red", "vkr_dye:red"},
      {"vkr_wool:white", "vkr_mobitems:string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::vector<engine::RecipeInfo> recipes = s.crafting().recipes_for(c.output);
    // Exactly one recipe is required, since only the first is inspected below.
    ASSERT_EQ(recipes.size(), 1u);
    bool named = false;
    // Looks through all the cells, because the test asks whether the name was kept and not where
    // it lies.
    for (const auto& [cell, item] : recipes[0].items) named = named || item == c.ingredient;
    EXPECT_TRUE(named);
  }
}

}  // namespace
}  // namespace survival
