/*
 * Crafts banners in a player's grid and checks the resulting item's layers, name and description.
 * Grid cells and results travel as item strings, with "" for an empty cell or a refused craft, and
 * `ItemStack::from_string` turns a result back into a stack for inspection. The tests go from
 * every single arrangement through the limits on layers and dyes to named banners and copying,
 * where the contents left in the grid matter as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_banners/vkr_banners.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using vkr_banners::Layer;
namespace vb = vkr_banners;

const std::string kRed = "vkr_banners:banner_item_red";
const std::string kBlue = "vkr_banners:banner_item_blue";
const std::string kRedDye = "vkr_dye:red";
const std::string kGrey = "#8F8F8F";

// Gives a string and not a stack, ready to be put in a grid cell. The name is stored as in a
// renamed item: plain in "name" and coloured in "description".
std::string with_layers(const std::string& item, const std::vector<Layer>& layers,
                        const std::string& name = "") {
  ItemStack stack(item);
  stack.meta().set_string("layers", vb::write_layers(layers));
  if (!name.empty()) {
    stack.meta().set_string("name", name);
    stack.meta().set_string("description", engine::colorize("#FFFF4C", name));
  }
  return stack.to_string();
}

std::vector<Layer> layers(size_t n, const std::string& pattern = "stripe_top") {
  return std::vector<Layer>(n, Layer{pattern, "unicolor_blue"});
}

// The player needs no floor or position here, since everything happens in the crafting grid.
class BannerPatterns : public ::testing::Test {
 protected:
  BannerPatterns() : w(testing::with_standins()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &w.join("ana");
  }
  engine::Server& s() { return w.server(); }
  // `width` is the side of the grid, 2 or 3, and the cells are in reading order. The result is ""
  // when nothing can be made.
  std::string craft(int width, const std::vector<std::string>& cells) {
    return colour_test::craft(s(), *p, width, cells);
  }
  // What the craft left in the grid, one string for each slot, so that used-up and kept items can
  // be compared in place.
  std::vector<std::string> grid() {
    std::vector<std::string> out;
    for (const ItemStack& st : p->inventory().get_list("craft")) out.push_back(st.to_string());
    return out;
  }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

// The expected table is written out here on its own instead of being read from the code under
// test, so a changed arrangement there shows up as a failure.
struct PatternCase {
  const char* id;
  const char* cells;    // nine cells of a shaped pattern: D dye, '.' empty; "" for a special
  const char* special;  // the special item of a shapeless pattern
  // The pattern's name in the item description, after the colour word: a red "stripe_top" reads
  // "Red Chief".
  const char* words;
};

// Every pattern, as a player lays it out with a red dye on a clean red banner.
const PatternCase kPatterns[] = {
    {"border", "DDDD.DDDD", "", "Bordure"},
    {"bricks", "", "vkr_core:brick_block", "Bricks"},
    {"circle", "....D....", "", "Roundel"},
    {"creeper", "", "vkr_heads:creeper", "Creeper Charge"},
    {"cross", "D.D.D.D.D", "", "Saltire"},
    {"curly_border", "", "vkr_core:vine", "Bordure Indented"},
    {"diagonal_left", "DD.D.....", "", "Per Bend Sinister"},
    {"diagonal_right", ".DD..D...", "", "Per Bend"},
    {"diagonal_up_left", "...D..DD.", "", "Per Bend Inverted"},
    {"diagonal_up_right", ".....D.DD", "", "Per Bend Sinister Inverted"},
    {"flower", "", "vkr_flowers:oxeye_daisy", "Flower Charge"},
    {"gradient", "D.D.D..D.", "", "Gradient"},
    {"gradient_up", ".D..D.D.D", "", "Base Gradient"},
    {"half_horizontal", "DDDDDD...", "", "Per Fess"},
    {"half_horizontal_bottom", "...DDDDDD", "", "Per Fess Inverted"},
    {"half_vertical", "DD.DD.DD.", "", "Per Pale"},
    {"half_vertical_right", ".DD.DD.DD", "", "Per Pale Inverted"},
    {"rhombus", ".D.D.D.D.", "", "Lozenge"},
    {"skull", "", "vkr_heads:wither_skeleton", "Skull Charge"},
    {"small_stripes", "D.DD.D...", "", "Paly"},
    {"square_bottom_left", "......D..", "", "Base Dexter Canton"},
    {"square_bottom_right", "........D", "", "Base Sinister Canton"},
    {"square_top_left", "D........", "", "Chief Dexter Canton"},
    {"square_top_right", "..D......", "", "Chief Sinister Canton"},
    {"straight_cross", ".D.DDD.D.", "", "Cross"},
    {"stripe_bottom", "......DDD", "", "Base"},
    {"stripe_center", ".D..D..D.", "", "Pale"},
    {"stripe_downleft", "..D.D.D..", "", "Bend Sinister"},
    {"stripe_downright", "D...D...D", "", "Bend"},
    {"stripe_left", "D..D..D..", "", "Pale Dexter"},
    {"stripe_middle", "...DDD...", "", "Fess"},
    {"stripe_right", "..D..D..D", "", "Pale Sinister"},
    {"stripe_top", "DDD......", "", "Chief"},
    {"thing", "", "vkr_core:apple_gold", "Thing Charge"},
    {"triangle_bottom", "....D.D.D", "", "Chevron"},
    {"triangle_top", "D.D.D....", "", "Chevron Inverted"},
    {"triangles_bottom", "...D.D.D.", "", "Base Indented"},
    {"triangles_top", ".D.D.D...", "", "Chief Indented"},
};

// The grid of a pattern: dyes on D cells and the banner in the first empty cell; a
// shapeless pattern lays the banner, the special item and the dye in a row.
std::vector<std::string> layout(const PatternCase& c, const std::string& banner,
                                const std::string& dye) {
  std::vector<std::string> cells(9);
  // An empty `cells` marks a shapeless pattern, which needs just three cells: banner, special item
  // and dye in the top row.
  if (*c.cells == '\0') return {banner, c.special, dye};
  bool placed = false;
  // The banner must take the first free cell, as in the registered recipe; in any other the
  // platform would not offer a result. For "D.D.D.D.D" that is cell 1.
  for (int i = 0; i < 9; ++i) {
    if (c.cells[i] == 'D')
      cells[i] = dye;
    else if (!placed)
      cells[i] = banner, placed = true;
  }
  return cells;
}

// Runs all patterns with one dye and expects exactly one layer, with the pattern's own id, and a
// description of the banner's name and one grey line. The result also has to stay unnamed.
TEST_F(BannerPatterns, EachArrangementAddsItsLayerInTheDyesColour) {
  for (const PatternCase& c : kPatterns) {
    SCOPED_TRACE(c.id);
    const ItemStack made = ItemStack::from_string(craft(3, layout(c, kRed, kRedDye)));
    ASSERT_EQ(made.get_name(), kRed);
    EXPECT_EQ(vb::layers_of(made), (std::vector<Layer>{{c.id, "unicolor_red"}}));
    EXPECT_EQ(made.meta().get_string("description"),
              "Red Banner\n" + engine::colorize(kGrey, std::string("Red ") + c.words));
    EXPECT_EQ(made.meta().get_string("name"), "");
  }
  // The dye's colour, not the banner's: a lime dye on a blue banner.
  const ItemStack lime = ItemStack::from_string(
      craft(3, {kBlue, "", "", "vkr_dye:green", "vkr_dye:green", "vkr_dye:green", "", "", ""}));
  // The layer's colour comes from the dye's entry in the colour table and not from the item name:
  // "vkr_dye:green" gives "unicolor_lime".
  EXPECT_EQ(vb::layers_of(lime), (std::vector<Layer>{{"stripe_middle", "unicolor_lime"}}));
  // Every colour has a recipe for each pattern and for copying.
  for (const vb::BannerColour& colour : vb::colors)
    EXPECT_EQ(s().crafting().recipes_for(std::string(vb::kItemPrefix) + colour.suffix).size(),
              std::size(kPatterns) + 2)
        << colour.id;  // and the wool recipe
}

TEST_F(BannerPatterns, LayerLimitsAndMixedDyesGiveNoResult) {
  // Dyes across the middle row, the "stripe_middle" arrangement. It is no gradient, so a refusal
  // comes from the layers already on the banner.
  const std::vector<std::string> fess = {"", "", "", kRedDye, kRedDye, kRedDye, "", "", ""};
  auto on = [&](const std::string& banner) {
    // Works on a copy, so every call starts from the same arrangement with only the banner in cell
    // 0 exchanged.
    std::vector<std::string> cells = fess;
    cells[0] = banner;
    return craft(3, cells);
  };
  struct Case {
    const char* what;
    std::vector<Layer> before;
    bool made;
  };
  // Two plain layers and a gradient put in front make 3. The next list has its gradient, of the
  // other kind, at the end, so neither the place nor the kind may matter.
  std::vector<Layer> with_gradient = layers(2);
  with_gradient.insert(with_gradient.begin(), Layer{"gradient", "unicolor_blue"});
  std::vector<Layer> with_gradient_up = layers(3);
  with_gradient_up[2].pattern = "gradient_up";
  // One layer short of the gradient limit: the craft must work and give 3 layers.
  std::vector<Layer> two_with_gradient = {{"gradient", "unicolor_blue"}};
  two_with_gradient.push_back({"stripe_top", "unicolor_blue"});
  const Case cases[] = {
      {"11 layers", layers(11), true},
      {"12 layers", layers(12), false},
      {"3 layers, a gradient first", with_gradient, false},
      {"3 layers, a base gradient last", with_gradient_up, false},
      {"2 layers with a gradient", two_with_gradient, true},
      {"3 layers without a gradient", layers(3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string made = on(with_layers(kRed, c.before));
    EXPECT_EQ(!made.empty(), c.made);
    if (c.made) {
      // The new layer is added to the old ones and replaces none: 11 become 12.
      EXPECT_EQ(vb::layers_of(ItemStack::from_string(made)).size(), c.before.size() + 1);
    }
  }
  // A gradient as the fourth layer, and then nothing more.
  const std::string fourth =
      craft(3, {kRedDye, with_layers(kRed, layers(3)), kRedDye, "", kRedDye, "", "", kRedDye, ""});
  // Stops here on a refusal, because the checks below read the last layer of this banner.
  ASSERT_FALSE(fourth.empty());
  EXPECT_EQ(vb::layers_of(ItemStack::from_string(fourth)).back().pattern, "gradient");
  // The banner now has 4 layers with a gradient among them, so the middle-row dyes that worked on
  // 3 plain layers give nothing.
  EXPECT_EQ(on(fourth), "");
  // Dyes of two colours in one arrangement.
  EXPECT_EQ(craft(3, {kRed, "", "", kRedDye, "vkr_dye:blue", kRedDye, "", "", ""}), "");
  EXPECT_EQ(craft(3, {kRed, "vkr_core:vine", "vkr_dye:blue", kRedDye, "", "", "", "", ""}), "");
}

// The second layer is added, yet the description stays the coloured name with no layer lines.
TEST_F(BannerPatterns, ANamedBannerKeepsItsNameAndShownDescription) {
  const std::string named = with_layers(kRed, layers(1), "Flag");
  const ItemStack made =
      ItemStack::from_string(craft(3, {named, "", "", kRedDye, kRedDye, kRedDye, "", "", ""}));
  EXPECT_EQ(vb::layers_of(made).size(), 2u);
  EXPECT_EQ(made.meta().get_string("name"), "Flag");
  EXPECT_EQ(made.meta().get_string("description"), engine::colorize("#FFFF4C", "Flag"));
}

TEST_F(BannerPatterns, CopyingLeavesTheSourceAndWorksInBothGrids) {
  ItemStack two = ItemStack::from_string(with_layers(kRed, layers(2), "Flag"));
  // A count of 2 shows that the source keeps its whole stack and does not lose one item to the
  // craft.
  two.set_count(2);
  const std::string source = two.to_string();
  // The source is named "Flag", but the copy is expected to have no name and to list its two
  // layers.
  const std::string expected_description = "Red Banner\n" + engine::colorize(kGrey, "Blue Chief") +
                                           "\n" + engine::colorize(kGrey, "Blue Chief");
  for (const int width : {2, 3}) {
    SCOPED_TRACE(width);
    // The clean banner lies in the first cell and the source in the last: cells 0 and 3 of the
    // small grid, 0 and 8 of the large one. The clean one comes first, so the code has to find the
    // source by its layers.
    std::vector<std::string> cells(width * width);
    cells[0] = kRed;
    cells[width * width - 1] = source;
    const ItemStack copy = ItemStack::from_string(craft(width, cells));
    ASSERT_EQ(copy.get_name(), kRed);
    EXPECT_EQ(vb::layers_of(copy).size(), 2u);
    EXPECT_EQ(copy.meta().get_string("name"), "");
    EXPECT_EQ(copy.meta().get_string("description"), expected_description);
    // The source stays in its slot with its count; the clean banner is used up.
    std::vector<std::string> after(width * width);
    after[width * width - 1] = source;
    // Compares the whole grid, so a source that was moved, reduced or left with the clean banner
    // beside it fails.
    EXPECT_EQ(grid(), after);

    // A shapeless pattern in the same grid.
    std::vector<std::string> shapeless(width * width);
    // In the small grid the three items fill cells 1, 2 and 3. In the large one they are spread
    // over 2, 3 and 8, which shows that their places do not matter.
    shapeless[width - 1] = kRed;
    shapeless[width] = "vkr_core:brick_block";
    shapeless[width * width - 1] = kRedDye;
    const ItemStack bricks = ItemStack::from_string(craft(width, shapeless));
    EXPECT_EQ(vb::layers_of(bricks), (std::vector<Layer>{{"bricks", "unicolor_red"}}));
  }
  // Two clean banners or two emblazoned ones give nothing, nor do banners of two colours.
  EXPECT_EQ(craft(3, {kRed, kRed}), "");
  // Different layer counts make no difference: neither banner is clean, so there is nothing to
  // copy onto.
  EXPECT_EQ(craft(3, {with_layers(kRed, layers(2)), with_layers(kRed, layers(1))}), "");
  // Copying is registered for two banners of one colour, so this grid fits no recipe.
  EXPECT_EQ(craft(3, {kBlue, with_layers(kRed, layers(2))}), "");
  // The plain banner recipe passes unchanged.
  const std::string wool = "vkr_wool:blue";
  // There is no banner among the ingredients, so the craft hook lets the recipe's own result
  // through, without any layer metadata.
  EXPECT_EQ(craft(3, {wool, wool, wool, wool, wool, wool, "", "vkr_core:stick", ""}), kBlue);
}

}  // namespace
}  // namespace survival
