/*
 * Drives the tutorial's forms the way a client does: a form is opened, button fields are submitted
 * under its name, and the outcome is read from the player's position, the open form or the list of
 * kicks. The order matters, since the engine drops fields for a form that is not open. The fixture
 * builds a new world for each test, so a test may rewrite the location list or have the player
 * kicked without touching the others.
 */
#include <gtest/gtest.h>

#include "engine/forms/form.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

// SetUp must find the world usable before anyone joins it; the helpers then act on that one
// player, "singleplayer".
class TutorialMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &engine::testing::join(w.world(), "singleplayer");
    // Joining can itself open a dialog through on_join. Closing it lets each test start with no
    // form open.
    w.server().screens().close_form("singleplayer");
  }
  Tutorial& t() { return *w.game().tutorial; }
  std::string form() { return engine::testing::form_name_of(w.server(), "singleplayer"); }
  bool submit(const std::string& name, engine::Fields fields) {
    return w.server().screens().submit_form(*p, name, fields);
  }
  testing::TutorialWorld w;
  // Set in SetUp and not owned here. After a kick the player must be looked up by name again, as
  // the leave test does.
  engine::Player* p = nullptr;
};

TEST_F(TutorialMenu, ShippedLocationsHoldTheStartAndTheEndAndFitTheMenu) {
  ASSERT_TRUE(t().locations.count("intro"));
  ASSERT_TRUE(t().locations.count("goodbye"));
  // The menu has two columns of nine rows, so 18 buttons are the most that fit.
  EXPECT_LE(t().locations_order.size(), 18u);
  // Together with the lookups below, equal sizes catch a location that was added without a place
  // in the menu order.
  EXPECT_EQ(t().locations_order.size(), t().locations.size());
  for (const std::string& id : t().locations_order)
    if (id != "goodbye") {
      EXPECT_TRUE(t().captions.count(id)) << id;
    }
}

TEST_F(TutorialMenu, TheTeleportButtonOpensTheMenuAndItsButtonsTeleport) {
  // The inventory screen's Teleport button.
  ASSERT_TRUE(submit("", {{"teleport", "Teleport"}}));
  EXPECT_EQ(form(), "tutorial_teleport");
  const std::string text = engine::testing::form_text_of(w.server(), "singleplayer");
  const std::vector<engine::FormElement> e = engine::parse_form(text);
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0].arg(0), "10,10");
  // Only the field's name selects the target, so its value can be anything.
  ASSERT_TRUE(submit("tutorial_teleport", {{"teleport_smelt", "x"}, {"quit", "true"}}));
  const Location& smelt = t().locations.at("smelt");
  EXPECT_EQ(p->get_pos(), smelt.pos);
  EXPECT_EQ(p->yaw(), smelt.yaw);
  EXPECT_EQ(p->pitch(), 0);
  // The Good-Bye room from the finish dialog's button, whatever the form.
  w.server().screens().show_form(
      "singleplayer", "tutorial_last_gold",
      t().text_dialog("x", "last_gold", "creative_text", {{"gotoend", "Go", 8.5}}));
  // The button works from this dialog because on_form looks for gotoend before it checks the
  // form's name.
  ASSERT_TRUE(submit("tutorial_last_gold", {{"gotoend", "Go"}}));
  EXPECT_EQ(p->get_pos(), t().locations.at("goodbye").pos);
}

TEST_F(TutorialMenu, TenLocationsFillTheLeftColumnAndStartTheRight) {
  // Ten entries are one more than a column holds, so "goodbye" must land at 5,1, the top of the
  // right column.
  t().locations_order = {"intro",  "cam",   "sneak", "swim",   "dive",
                         "health", "items", "tools", "craft1", "goodbye"};
  // Each button becomes one string, name@position/size=label, so a single comparison covers order,
  // layout and captions. The plain exit button is left out.
  std::vector<std::string> at;
  for (const engine::FormElement& e : engine::parse_form(t().teleport_menu()))
    if (e.kind == "exitbutton" && e.arg(2) != "exit")
      at.push_back(e.arg(2) + "@" + e.arg(0) + "/" + e.arg(1) + "=" + e.arg(3));
  EXPECT_EQ(at, (std::vector<std::string>{
                    "teleport_intro@0,1/5,1=Introduction", "teleport_cam@0,2/5,1=Player Camera",
                    "teleport_sneak@0,3/5,1=Sneaking", "teleport_swim@0,4/5,1=Swimming",
                    "teleport_dive@0,5/5,1=Diving", "teleport_health@0,6/5,1=Health and Damage",
                    "teleport_items@0,7/5,1=Items", "teleport_tools@0,8/5,1=Tools",
                    "teleport_craft1@0,9/5,1=Crafting Basics",
                    "teleport_goodbye@5,1/5,1=Good-Bye room"}));
}

TEST_F(TutorialMenu, FieldsOfAFormThatIsNotOpenAreDropped) {
  const engine::v3f start = p->get_pos();
  w.server().screens().show_form(
      "singleplayer", "intro",
      t().text_dialog("Introduction", "intro", "intro_text", {{"close", "Close", 4.5}}));
  // The teleport menu is not open: the engine drops the whole submission.
  EXPECT_FALSE(submit("tutorial_teleport", {{"teleport_goodbye", "x"}}));
  // The open form has no gotoend button: the field is dropped before the hooks see it.
  submit("intro", {{"gotoend", "x"}});
  // Neither submission may have moved the player, whichever stage dropped it.
  EXPECT_EQ(p->get_pos(), start);
}

TEST_F(TutorialMenu, LeaveDisconnectsThePlayer) {
  w.server().screens().show_form(
      "singleplayer", "intro",
      t().text_dialog("Warning", "creative", "creative_text", {{"leave", "Leave tutorial", 6.5}}));
  ASSERT_TRUE(submit("intro", {{"leave", "Leave tutorial"}}));
  // An assertion rather than an expectation, because back() on an empty list is undefined.
  ASSERT_FALSE(w.server().players().kicks().empty());
  EXPECT_EQ(w.server().players().kicks().back().name, "singleplayer");
  EXPECT_EQ(w.server().players().kicks().back().reason,
            "You have voluntarily exited the tutorial.");
  EXPECT_EQ(w.server().players().player("singleplayer"), nullptr);
}

}  // namespace
}  // namespace tutorial
