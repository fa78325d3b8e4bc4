// The sixteen dyes as players find them: their colour groups and the palette lookup, the
// recipes that make and mix them, and the coloured blocks, cookies and cocoa pods of other
// packages that now craft with and drop the real dyes.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_dye/vkr_dye.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// Runs the real game in a fresh world for each test and checks the dyes from the player's side.
// SetUp starts the world and joins one player, whom the crafting helper and the digging test then
// use. Expected values are written out by hand instead of being read from the loader's tables, so
// a changed row there shows up as a failure here. The tests go from the definitions and lookup,
// through the recipes, to other packages that consume or drop dyes.
class Dyes : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here leaves p null, but the test framework then skips the test body, so no
    // test uses it.
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  // Crafts in a grid three cells wide and returns the result as an item string, empty when no
  // recipe matches. Trailing empty cells may be left out of the list.
  std::string craft(const std::vector<std::string>& cells) {
    return colour_test::craft(s(), *p, 3, cells);
  }
  testing::SurvivalWorld w;  // the game alone: no stand-in dyes
  // Points at a player held by the world and is not owned here.
  engine::Player* p = nullptr;
};

TEST_F(Dyes, SixteenDyesCarryTheirColourGroupsAndThePaletteLookupFindsThem) {
  struct Row {
    const char* name;
    const char* description;
    const char* image;
    const char* basecolor;
    const char* excolor;
    const char* unicolor;
  } rows[] = {
      {"white", "Bone Meal", "vkr_dye_white", "white", "white", "white"},
      {"grey", "Light Grey Dye", "dye_grey", "grey", "grey", "grey"},
      {"dark_grey", "Grey Dye", "dye_dark_grey", "grey", "darkgrey", "darkgrey"},
      {"black", "Ink Sac", "vkr_dye_black", "black", "black", "black"},
      {"violet", "Purple Dye", "dye_violet", "magenta", "violet", "violet"},
      {"blue", "Lapis Lazuli", "vkr_dye_blue", "blue", "blue", "blue"},
      {"lightblue", "Light Blue Dye", "vkr_dye_light_blue", "blue", "blue", "light_blue"},
      {"cyan", "Cyan Dye", "dye_cyan", "cyan", "cyan", "cyan"},
      {"dark_green", "Cactus Green", "dye_dark_green", "green", "green", "dark_green"},
      {"green", "Lime Dye", "vkr_dye_lime", "green", "green", "green"},
      {"yellow", "Dandelion Yellow", "dye_yellow", "yellow", "yellow", "yellow"},
      {"brown", "Cocoa Beans", "vkr_dye_brown", "brown", "orange", "dark_orange"},
      {"orange", "Orange Dye", "dye_orange", "orange", "orange", "orange"},
      {"red", "Rose Red", "dye_red", "red", "red", "red"},
      {"magenta", "Magenta Dye", "dye_magenta", "magenta", "red_violet", "red_violet"},
      {"pink", "Pink Dye", "dye_pink", "red", "red", "light_red"},
  };
  const VkrDye& dyes = *w.game().vkr_dye;
  int registered = 0;
  // Counts by name prefix, since rfind with position 0 matches only at the start. This catches a
  // seventeenth dye, which the loop over the expected rows would not notice.
  for (const engine::ItemDef* def : s().registry().registered_items())
    if (def->name.rfind("vkr_dye:", 0) == 0) ++registered;
  EXPECT_EQ(registered, 16);
  for (const Row& r : rows) {
    const std::string name = std::string("vkr_dye:") + r.name;
    SCOPED_TRACE(name);
    const engine::ItemDef* def = s().registry().item(name);
    // Fatal on purpose: the checks below dereference the definition.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->origin_package, "vkr_dye");
    EXPECT_EQ(def->description, r.description);
    EXPECT_EQ(def->inventory_image, std::string(r.image) + ".png");
    EXPECT_EQ(s().registry().stack_max(engine::ItemStack(name)), 64);
    // Compares the whole group set, so a surplus group fails just as a missing one does.
    EXPECT_EQ(def->groups, (engine::Groups{{"dye", 1},
                                           {"craftitem", 1},
                                           {std::string("basecolor_") + r.basecolor, 1},
                                           {std::string("excolor_") + r.excolor, 1},
                                           {std::string("unicolor_") + r.unicolor, 1}}));
    // Checks the way back from group to item. If two dyes shared a unicolor, the later
    // registration would take the key and the earlier dye's row would fail here.
    EXPECT_EQ(dyes.unicolor_to_dye(std::string("unicolor_") + r.unicolor), name);
  }
  // Near misses that must find nothing: a colour from the excolor palette that no dye has as its
  // unicolor, groups of the other two kinds, a bare colour, an item name, the prefix alone and an
  // empty string.
  for (const char* other : {"unicolor_sky_blue", "basecolor_white", "excolor_blue", "white",
                            "vkr_dye:white", "unicolor_", ""})
    EXPECT_EQ(dyes.unicolor_to_dye(other), std::nullopt) << other;

  // Vector equality makes the order of both palettes part of the check, not just their contents.
  EXPECT_EQ(dyes.basecolors, (std::vector<std::string>{"white", "grey", "black", "red", "yellow",
                                                       "green", "cyan", "blue", "magenta"}));
  EXPECT_EQ(dyes.excolors,
            (std::vector<std::string>{"white", "lightgrey", "grey", "darkgrey", "black", "red",
                                      "orange", "yellow", "lime", "green", "aqua", "cyan",
                                      "sky_blue", "blue", "violet", "magenta", "red_violet"}));
}

TEST_F(Dyes, PlantsBonesAndCactusGiveDyesAndDyesMix) {
  const auto d = [](const char* colour) { return std::string("vkr_dye:") + colour; };
  // Single-item cases use different cells, such as the sunflower in the ninth, to show that
  // position is free. The mixtures are reordered and spread out: blue, white and two red sit in
  // cells 1, 2, 4 and 6. An empty result means no recipe may match, as with two bones, or with
  // yellow, red and a second red, where the extra dye must spoil the orange recipe.
  struct Case {
    const char* what;
    std::vector<std::string> cells;  // a 3 by 3 grid, row by row
    std::string result;
  } cases[] = {
      {"dandelion", {"vkr_flowers:dandelion"}, "vkr_dye:yellow"},
      {"sunflower in the last cell",
       {"", "", "", "", "", "", "", "", "vkr_flowers:sunflower"},
       "vkr_dye:yellow 2"},
      {"blue orchid", {"", "vkr_flowers:blue_orchid"}, "vkr_dye:lightblue"},
      {"azure bluet", {"vkr_flowers:azure_bluet"}, "vkr_dye:grey"},
      {"oxeye daisy", {"vkr_flowers:oxeye_daisy"}, "vkr_dye:grey"},
      {"white tulip", {"vkr_flowers:tulip_white"}, "vkr_dye:grey"},
      {"allium", {"vkr_flowers:allium"}, "vkr_dye:magenta"},
      {"lilac", {"vkr_flowers:lilac"}, "vkr_dye:magenta 2"},
      {"orange tulip", {"vkr_flowers:tulip_orange"}, "vkr_dye:orange"},
      {"pink tulip", {"vkr_flowers:tulip_pink"}, "vkr_dye:pink"},
      {"peony", {"vkr_flowers:peony"}, "vkr_dye:pink 2"},
      {"beetroot", {"", "", "", "", "vkr_farming:beetroot_item"}, "vkr_dye:red"},
      {"poppy", {"vkr_flowers:poppy"}, "vkr_dye:red"},
      {"red tulip", {"vkr_flowers:tulip_red"}, "vkr_dye:red"},
      {"rose bush", {"vkr_flowers:rose_bush"}, "vkr_dye:red 2"},
      {"bone", {"vkr_mobitems:bone"}, "vkr_dye:white 3"},
      {"two bones are no recipe", {"vkr_mobitems:bone", "vkr_mobitems:bone"}, ""},
      {"black and white", {d("white"), "", d("black")}, "vkr_dye:dark_grey 2"},
      {"blue and white", {d("blue"), d("white")}, "vkr_dye:lightblue 2"},
      {"black and two white", {d("white"), d("black"), d("white")}, "vkr_dye:grey 3"},
      {"grey and white", {d("dark_grey"), d("white")}, "vkr_dye:grey 2"},
      {"cactus green and white", {d("dark_green"), d("white")}, "vkr_dye:green 2"},
      {"blue, white and two red",
       {d("red"), d("blue"), "", d("red"), "", d("white")},
       "vkr_dye:magenta 4"},
      {"pink, red and blue", {d("blue"), d("pink"), d("red")}, "vkr_dye:magenta 3"},
      {"purple and pink", {d("pink"), d("violet")}, "vkr_dye:magenta 2"},
      {"red and white", {d("red"), d("white")}, "vkr_dye:pink 2"},
      {"blue and cactus green", {d("dark_green"), d("blue")}, "vkr_dye:cyan 2"},
      {"blue and red", {d("red"), "", "", "", d("blue")}, "vkr_dye:violet 2"},
      {"yellow and red", {d("yellow"), d("red")}, "vkr_dye:orange 2"},
      {"yellow, red and one more", {d("yellow"), d("red"), d("red")}, ""},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message; the check is not fatal, so the remaining cases still
    // run.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(craft(c.cells), c.result);
  }
  // Cactus goes through the cooking helper, which returns the output together with the time, and
  // both are compared.
  const auto [output, time] = colour_test::cook(s(), "vkr_core:cactus");
  EXPECT_EQ(output, "vkr_dye:dark_green");
  EXPECT_EQ(time, 10);
}

TEST_F(Dyes, OtherPackagesCraftWithTheRealDyesAndPodsDropRealBeans) {
  const std::string wheat = "vkr_farming:wheat_item", glass = "vkr_core:glass",
                    sand = "vkr_core:sand", gravel = "vkr_core:gravel";
  // Each recipe belongs to another package and takes one dye among its ingredients. The product's
  // colour name can differ from the dye's: "lightblue" gives "glass_light_blue" and "violet" gives
  // purple wool.
  struct Case {
    const char* what;
    std::vector<std::string> cells;
    const char* result;
  } cases[] = {
      {"cookies", {wheat, "vkr_dye:brown", wheat}, "vkr_farming:cookie 8"},
      {"stained glass",
       {glass, glass, glass, glass, "vkr_dye:lightblue", glass, glass, glass, glass},
       "vkr_core:glass_light_blue 8"},
      {"dyed wool", {"vkr_wool:white", "vkr_dye:violet"}, "vkr_wool:purple"},
      {"concrete powder",
       {sand, gravel, sand, gravel, "vkr_dye:pink", sand, gravel, sand, gravel},
       "vkr_colorblocks:concrete_powder_pink 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(craft(c.cells), c.result);
  }

  // A mature pod on a jungle trunk, dug by hand.
  const engine::v3i pod{2, 1, 2};
  // The trunk is placed at (3, 1, 2), next to the pod's cell at (2, 1, 2), before the pod itself,
  // so the pod has its support from the start. Both placements are fatal checks because the dig
  // means nothing without them.
  ASSERT_TRUE(s().map().set_block(pod + engine::v3i{1, 0, 0}, {"vkr_core:jungletree", 0, 0}));
  ASSERT_TRUE(s().map().set_block(pod, {"vkr_cocoas:cocoa_3", 0, 1}));
  // An empty stack means a bare hand, so no tool can influence the drops.
  testing::wield(*p, engine::ItemStack());
  ASSERT_TRUE(testing::dig_as_player(w, *p, pod).dug);
  int beans = 0;
  // Looks only within 0.8 of the pod's position. Counts are summed over the stacks, so three beans
  // pass whether they lie as one stack of 3 or as three single items.
  for (const std::string& item : testing::dropped_items(w, pod, 0.8)) {
    const engine::ItemStack stack = engine::ItemStack::from_string(item);
    EXPECT_EQ(stack.get_name(), "vkr_dye:brown");
    beans += stack.get_count();
  }
  // Also guards the loop above: with no drops its name check would never run, and the total would
  // be 0.
  EXPECT_EQ(beans, 3);
  // Confirms that the item behind the dropped name was registered by the dye package itself.
  EXPECT_EQ(s().registry().item("vkr_dye:brown")->origin_package, "vkr_dye");
}

}  // namespace
}  // namespace survival
