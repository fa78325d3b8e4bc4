#include <gtest/gtest.h>

#include "engine/forms/form.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::FormElement;

std::vector<FormElement> of_kind(const std::string& text, const std::string& kind) {
  std::vector<FormElement> out;
  for (const FormElement& e : engine::parse_form(text))
    if (e.kind == kind) out.push_back(e);
  return out;
}

// The buttons of a form text: field name -> label.
std::map<std::string, std::string> buttons(const std::string& text) {
  std::map<std::string, std::string> out;
  for (const FormElement& e : engine::parse_form(text))
    if (e.kind == "button" || e.kind == "exitbutton") out[e.arg(2)] = e.arg(3);
  return out;
}

TEST(DefaultForms, HotbarPicturesLieUnderARowOfEight) {
  const std::vector<FormElement> pics = of_kind(Default::get_hotbar_bg(0, 4.25), "image");
  ASSERT_EQ(pics.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pics[i].number(0, 0), double(i));
    EXPECT_EQ(pics[i].number(0, 1), 4.25);
    EXPECT_EQ(pics[i].arg(1), "1,1");
    EXPECT_EQ(pics[i].arg(2), "gui_hb_bg.png");
  }
}

TEST(DefaultForms, TheInventoryScreenCarriesTeleportAndExit) {
  // The game without the music package.
  testing::TutorialWorld w(testing::up_to("tutorial"));
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join("ana");
  const Default& d = *w.game().default_;
  EXPECT_EQ(w.server().screens().inventory_form(p), d.gui_suvival_form);
  const std::string& f = d.gui_suvival_form;
  const std::vector<FormElement> size = of_kind(f, "size");
  ASSERT_EQ(size.size(), 1u);
  EXPECT_EQ(size[0].arg(0), "8,10");
  // Without the music package there is no Toggle music button.
  EXPECT_EQ(buttons(f),
            (std::map<std::string, std::string>{{"teleport", "Teleport"}, {"exit", "Exit"}}));
  EXPECT_EQ(of_kind(f, "exitbutton").at(0).arg(2), "exit");
  // The craft grid, its result and the main list as a hotbar row and three rows of 8.
  std::vector<std::string> lists;
  for (const FormElement& e : of_kind(f, "list")) lists.push_back(e.arg(1) + " " + e.arg(3));
  EXPECT_EQ(lists,
            (std::vector<std::string>{"craft 3,3", "craftpreview 1,1", "main 8,1", "main 8,3"}));
  EXPECT_EQ(of_kind(f, "image").size(), 9u);  // the arrow and eight hotbar pictures
  EXPECT_NE(f.find(d.gui_bg + d.gui_bg_img + d.gui_slots), std::string::npos);
  EXPECT_NE(f.find("Take/drop stack"), std::string::npos);
  // Exit only closes the screen.
  EXPECT_TRUE(w.server().screens().submit_form(p, "", {{"exit", "Exit"}, {"quit", "true"}}));
}

TEST(DefaultForms, TheMusicPackageAddsToggleMusicAndCreativeModeLeavesTheScreen) {
  {
    // A stand-in music package in place of the game's.
    testing::TutorialWorldOptions o = testing::up_to("tutorial");
    o.extra = {engine::testing::test_package("qmu", [](engine::Server&) {})};
    testing::TutorialWorld w(o);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(buttons(w.game().default_->gui_suvival_form),
              (std::map<std::string, std::string>{
                  {"teleport", "Teleport"}, {"togglemusic", "Toggle music"}, {"exit", "Exit"}}));
  }
  {
    testing::TutorialWorldOptions o;
    o.settings = {{"creative_mode", "true"}};
    // The base package alone: the creative package sets its own screen.
    o.stop_after = "default";
    testing::TutorialWorld w(o);
    ASSERT_TRUE(w.ok());
    engine::Player& p = w.join("ana");
    EXPECT_EQ(w.server().screens().inventory_form(p), "");
  }
}

}  // namespace
}  // namespace tutorial
