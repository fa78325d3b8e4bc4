/*
 * Checks the info signs, the crafting examples and the template of texts in a running world. The
 * fixture tests place a block, then read the form and hover text from its metadata, since that is
 * where the signs and pictures keep what they show. To test the timed rules they spoil that
 * metadata and let the world run just past the rule's interval. The template test builds its own
 * worlds on a copied package folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/registry.h"
#include "engine/forms/form.h"
#include "engine/map/map.h"
#include "engine/server/storage.h"
#include "tutorial/game.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

using engine::v3i;

// The rows of the dialog's table in a stored form.
std::vector<std::string> rows(const std::string& form) {
  // Gives the rows of the first table, already split by the form parser; a form without a table
  // gives no rows.
  for (const engine::FormElement& e : engine::parse_form(form))
    if (e.kind == "table") return e.items(3);
  return {};
}

// The active area surrounds the position at, so that the timed rules reach the block placed there.
class Signs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    w.world().activate_area({-16, -16, -16}, {15, 15, 15});
  }
  Tutorial& t() { return *w.game().tutorial; }
  // Dereferences without a test, so a block must have been placed at the position first.
  engine::BlockMeta& meta(v3i pos) { return *w.server().map().meta(pos); }
  testing::TutorialWorld w;
  const v3i at{1, 2, 1};
};

TEST_F(Signs, FiftyTwoSignsWithTheirHoverTextsAndTexts) {
  std::vector<std::string> ids;
  for (const engine::NodeDef* def : w.server().registry().registered_blocks())
    if (def->name.rfind("tutorial:sign_", 0) == 0) {
      // Cuts off "tutorial:sign_", which is 14 characters long, and leaves the bare id that
      // captions and texts use as their key.
      ids.push_back(def->name.substr(14));
      EXPECT_EQ(def->group("tutorial_sign"), 1);
      EXPECT_EQ(def->group("creative_breakable"), 1);
    }
  EXPECT_EQ(ids.size(), 52u);
  EXPECT_EQ(t().captions.size(), 52u);
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    // Must be an ASSERT, since the call of at() below would throw for an id without a text.
    ASSERT_TRUE(t().texts.count(id));
    EXPECT_FALSE(t().texts.at(id).empty());
  }
  // The dialogs' texts are shipped too.
  for (const char* id : {"intro", "creative", "notsingleplayer", "fallout", "first_gold",
                         "last_gold", "first_diamond", "last_diamond"})
    EXPECT_TRUE(t().texts.count(id)) << id;
  EXPECT_NE(t().texts.at("terrivox").find("Tessaral"), std::string::npos);

  ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:sign_smelt", 0, 2}));
  EXPECT_EQ(meta(at).get_string("infotext"),
            "Furnace Operation Instructions (Right-click to read)");
  EXPECT_EQ(meta(at).get_string("id"), "smelt");
  EXPECT_EQ(meta(at).get_string("caption"), "Furnace Operation Instructions");
  // The dialog's first row comes from the text, whose spelling differs from the caption used for
  // the hover text, so the two cannot be mixed up unnoticed.
  EXPECT_EQ(rows(meta(at).get_string("formspec")).front(), "Furnace operation instructions:");
  EXPECT_EQ(w.server().registry().block("tutorial:sign_smelt")->description,
            "tutorial sign 'Furnace Operation Instructions'");
}

// Goes through three cases on one placed sign: a changed text, a text that is gone, and an id that
// has no caption. The stale form and empty hover text set by hand show that the rule rewrites
// both.
TEST_F(Signs, TheRefreshRuleShowsTheCurrentTextWithinASecond) {
  ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:sign_cam", 0, 2}));
  meta(at).set_string("formspec", "size[1,1]label[0,0;an old text]");
  meta(at).set_string("infotext", "");
  // The comma must stay inside its row. Rows in the table are separated by commas, so one that was
  // not escaped would give three rows here instead of two.
  t().texts["cam"] = "First, with a comma\nSecond line";
  w.step_seconds(1.05);
  EXPECT_EQ(rows(meta(at).get_string("formspec")),
            (std::vector<std::string>{"First, with a comma", "Second line"}));
  EXPECT_EQ(meta(at).get_string("infotext"), "Player Camera (Right-click to read)");
  // An id without a text.
  t().texts.erase("cam");
  w.step_seconds(1.05);
  EXPECT_EQ(rows(meta(at).get_string("formspec")),
            (std::vector<std::string>{"ERROR: No string found!"}));
  // A sign whose id has no caption is left as it is.
  meta(at).set_string("id", "nothing");
  meta(at).set_string("formspec", "kept");
  w.step_seconds(1.05);
  EXPECT_EQ(meta(at).get_string("formspec"), "kept");
  // A value that is not a string, be it a number or nil, gives the error text. In a string each
  // line break becomes a comma, and one at the end leaves an empty last row.
  EXPECT_EQ(Tutorial::convert_newlines(engine::Value(5)), "ERROR: No string found!");
  EXPECT_EQ(Tutorial::convert_newlines(engine::Value()), "ERROR: No string found!");
  EXPECT_EQ(Tutorial::convert_newlines(engine::Value("a\nb\n")), "a,b,");
}

TEST_F(Signs, CraftingExamplesAnimateAndKeepTheirHoverText) {
  const engine::NodeDef* def = w.server().registry().block("tutorial:craftguide_paper_color");
  ASSERT_TRUE(def);
  EXPECT_EQ(def->description, "crafting example: colored paper");
  EXPECT_EQ(def->inventory_image, "tutorial_craftguide_paper_color.png");
  EXPECT_EQ(def->tiles, (std::vector<std::string>{"tutorial_craftguide_paper_color_anim.png"}));
  const engine::Value& anim = def->custom.get("tile_animation");
  EXPECT_EQ(anim.get("frames").as_number(), 4);
  // Four frames at 4 s each make a cycle of 16 s.
  EXPECT_EQ(anim.get("length").as_number(), 16);
  const engine::NodeDef* paper = w.server().registry().block("tutorial:craftguide_paper");
  ASSERT_TRUE(paper);
  // A picture registered without an animated image must not carry the animation entry at all.
  EXPECT_TRUE(paper->custom.get("tile_animation").is_nil());

  ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:craftguide_paper_color", 0, 2}));
  EXPECT_EQ(meta(at).get_string("infotext"), "This is a crafting example.");
  // Emptying the text proves that the timed rule, and not the placing, restores it once its 5 s
  // have passed.
  meta(at).set_string("infotext", "");
  w.step_seconds(5.05);
  EXPECT_EQ(meta(at).get_string("infotext"), "This is a crafting example.");
}

// Runs the same export twice on a copy of the package, first without and then with the package
// listed as trusted. Working on a copy keeps the real package folder unchanged.
TEST(SignTexts, TheTemplateIsWrittenIntoThePackageFolderWithTheGrant) {
  engine::testing::TempFolder root;
  std::filesystem::create_directories(root.path() / "default");
  std::filesystem::copy(Game::default_root() / "tutorial", root.path() / "tutorial",
                        std::filesystem::copy_options::recursive);
  const std::filesystem::path file = root.path() / "tutorial" / "locale" / "template_texts.txt";
  {
    // The packages whose folders the root holds.
    testing::TutorialWorldOptions o = testing::up_to("tutorial");
    o.root = root.path();
    testing::TutorialWorld w(o);
    ASSERT_TRUE(w.ok());
    w.game().tutorial->extract_texts();
    EXPECT_TRUE(
        w.world().logged("[tutorial] An attempt to write into " + file.string() + " failed.",
                         engine::LogLevel::Error));
    // The refused attempt must leave no file, or the read further down could find the wrong one.
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  testing::TutorialWorldOptions o = testing::up_to("tutorial");
  o.root = root.path();
  o.settings = {{"trusted_packages", "tutorial"}};
  testing::TutorialWorld w(o);
  ASSERT_TRUE(w.ok());
  // Two short texts replace the shipped ones, so the whole file can be compared. One has a comma,
  // which stays as it is, and a line break, which is written as a backslash and an n.
  w.game().tutorial->texts = {{"a", "one, two\nthree"}, {"b", "single"}};
  w.game().tutorial->extract_texts();
  const std::optional<std::string> text = w.server().storage().read_file(file);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "# Tutorial text: a\none, two\\nthree\n\n"
            "# Tutorial text: b\nsingle\n\n");
}

}  // namespace
}  // namespace tutorial
