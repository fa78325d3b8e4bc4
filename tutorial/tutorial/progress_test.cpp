/*
 * Checks how the tutorial follows a player's progress, from the dialogs at a join, through the
 * timed check, to the saved record. The join tests compare the form, position, state flags and
 * file after a first or later join. The tests on the TutorialCheck fixture start from a joined
 * player with the greeting closed, change the inventory or position, run one check, and read back
 * the open form, the flags, the cup blocks and the number of saves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/forms/form.h"
#include "engine/map/map.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/storage.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

using engine::ItemStack;

// The buttons of a form text: field name -> label.
std::map<std::string, std::string> buttons(const std::string& text) {
  // Sorted by field name, so a comparison with an expected map does not depend on the order of the
  // buttons in the form. If two buttons shared a field name, the later label would win.
  std::map<std::string, std::string> out;
  for (const engine::FormElement& e : engine::parse_form(text))
    if (e.kind == "button" || e.kind == "exitbutton") out[e.arg(2)] = e.arg(3);
  return out;
}

// Returns the text of the first label in the form, which these dialogs use as their heading, or an
// empty string if there is no label.
std::string caption(const std::string& text) {
  for (const engine::FormElement& e : engine::parse_form(text))
    if (e.kind == "label") return e.arg(1);
  return "";
}

// Reads the whole record file, not just its first line, so that the join test can prove it holds
// no line break. A missing file reads as an empty string.
std::string saved_line(testing::TutorialWorld& w) {
  return w.server().storage().read_file(w.server().world_path() / "tutorialdata.tvx").value_or("");
}

// Counts successful saves by their log message. A failed save logs an error instead and is not
// counted, and tests compare the count before and after a step.
size_t saves(testing::TutorialWorld& w) {
  return w.world().log_count("[tutorial] Tutorial state has been written into ",
                             engine::LogLevel::Action);
}

TEST(TutorialJoin, TheFirstJoinGreetsAndMovesThePlayerToTheStart) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::Player& p = engine::testing::join(w.world(), "singleplayer");
  const Tutorial& t = *w.game().tutorial;
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "singleplayer"), "intro");
  const std::string form = engine::testing::form_text_of(w.server(), "singleplayer");
  EXPECT_EQ(caption(form), "Introduction");
  EXPECT_EQ(buttons(form), (std::map<std::string, std::string>{{"close", "Close"}}));
  EXPECT_NE(form.find("Tessaral"), std::string::npos);
  EXPECT_EQ(p.get_pos(), (engine::v3f{42, 0.5, 28}));
  EXPECT_NEAR(p.yaw(), std::numbers::pi / 2, 1e-9);
  EXPECT_FALSE(t.state.first_join);
  EXPECT_TRUE(t.state.intro_text);
  const std::string path = (w.server().world_path() / "tutorialdata.tvx").string();
  EXPECT_TRUE(w.world().logged("[tutorial] Tutorial state has been written into " + path + ".",
                               engine::LogLevel::Action));
  const std::string line = saved_line(w);
  // The file must hold exactly what write_state gives for the state in memory, which shows that
  // the save came after the flags were changed.
  EXPECT_EQ(line, write_state(t.state));
  EXPECT_EQ(line.find('\n'), std::string::npos);

  // A later join shows nothing and moves nobody, and saves all the same.
  ASSERT_TRUE(w.server().players().leave("singleplayer"));
  w.step();
  // Taken after the leave, so that the difference below counts the second join alone.
  const size_t before = saves(w);
  engine::Player& again = engine::testing::join_at(w.world(), "singleplayer", {3, 0.5, 3});
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "singleplayer"), "");
  EXPECT_EQ(again.get_pos(), (engine::v3f{3, 0.5, 3}));
  EXPECT_EQ(saves(w), before + 1);
}

// A join outside plain singleplayer gets a warning with a way to leave in place of the
// introduction, yet the player is still moved to the start and the state is still saved once.
TEST(TutorialJoin, MultiplayerAndCreativeJoinsWarnInstead) {
  struct Case {
    const char* what;
    bool single_player;
    bool creative;
    const char* caption;
  };
  // The last row fixes the order of the two conditions: with multiplayer and creative mode
  // together, the multiplayer warning is the one shown.
  const Case cases[] = {
      {"multiplayer", false, false, "Warning: You're not playing in singleplayer mode"},
      {"creative", true, true, "Warning: Creative mode is active"},
      {"both", false, true, "Warning: You're not playing in singleplayer mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TutorialWorldOptions o;
    o.single_player = c.single_player;
    o.settings = {{"creative_mode", c.creative ? "true" : "false"}};
    testing::TutorialWorld w(o);
    ASSERT_TRUE(w.ok());
    engine::Player& p = engine::testing::join(w.world(), "ana");
    EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "intro");
    const std::string form = engine::testing::form_text_of(w.server(), "ana");
    EXPECT_EQ(caption(form), c.caption);
    EXPECT_EQ(buttons(form), (std::map<std::string, std::string>{{"close", "Continue anyways"},
                                                                 {"leave", "Leave tutorial"}}));
    const Tutorial& t = *w.game().tutorial;
    // The warning uses up the first join but leaves intro_text unset, so the record still tells
    // that the introduction itself was not shown.
    EXPECT_FALSE(t.state.intro_text);
    EXPECT_FALSE(t.state.first_join);
    EXPECT_EQ(p.get_pos(), Tutorial::first_spawn_pos);
    EXPECT_EQ(saves(w), 1u);
    EXPECT_EQ(saved_line(w), write_state(t.state));
  }
}

// Shares one singleplayer world with a joined player. Creative mode is off by default here,
// because a fallen player is not brought back in creative mode.
class TutorialCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    // The area takes in both cup positions, {19, 2, 72} and {19, 2, 74}, and the depths the fall
    // test uses.
    w.world().activate_area({0, -16, 0}, {47, 15, 95});
    p = &engine::testing::join(w.world(), "singleplayer");
    // The join opened the introduction. Closing it makes an empty form name mean that no check has
    // shown anything yet.
    w.server().screens().close_form("singleplayer");
  }
  // Runs the next check at once: the timer is just short of its 2 s.
  void check() {
    t().steptimer = 1.99;
    w.step(1);
  }
  Tutorial& t() { return *w.game().tutorial; }
  std::string form() { return engine::testing::form_name_of(w.server(), "singleplayer"); }
  static testing::TutorialWorldOptions options(bool creative = false) {
    testing::TutorialWorldOptions o;
    o.extra = {testing::standin_package()};
    o.settings = {{"creative_mode", creative ? "true" : "false"}};
    return o;
  }
  testing::TutorialWorld w{options()};
  engine::Player* p = nullptr;
};

// Eight steps of 0.25 s bring the timer to exactly 2.0, which does not yet run the check; the
// ninth, at 2.25, does. Quarters add up without rounding in binary, so the boundary is exact. The
// timer then restarts at 0 and does not carry the extra 0.25 over.
TEST_F(TutorialCheck, RunsEveryTwoSeconds) {
  // A single ingot is enough for the check to open a dialog, which makes the moment it runs
  // visible.
  p->inventory().set_stack("main", 0, ItemStack("default:gold_ingot"));
  t().steptimer = 0;
  w.step_seconds(2.0, 0.25);
  EXPECT_EQ(form(), "");
  w.step_seconds(0.25, 0.25);
  EXPECT_EQ(form(), "tutorial_dialog");
  EXPECT_EQ(t().steptimer, 0);
}

// The limit itself is still allowed: at y = -12 nothing happens, while at -12.01 the dialog opens
// and the player is moved to the intro location.
TEST_F(TutorialCheck, AFallenPlayerIsPutBackAtTheStart) {
  p->set_pos({10, -12, 10});
  check();
  EXPECT_EQ(form(), "");
  p->set_pos({10, -12.01, 10});
  check();
  EXPECT_EQ(form(), "tutorial_dialog");
  EXPECT_EQ(caption(engine::testing::form_text_of(w.server(), "singleplayer")),
            "You fell from the castle!");
  const Location& intro = t().locations.at("intro");
  EXPECT_NEAR(p->get_pos().x, intro.pos.x, 1e-9);
  EXPECT_NEAR(p->get_pos().z, intro.pos.z, 1e-9);
  EXPECT_NEAR(p->get_pos().y, intro.pos.y, 0.1);
}

TEST(TutorialCheckCreative, AFallenPlayerInCreativeModeStaysWhereTheyAre) {
  testing::TutorialWorldOptions o;
  o.settings = {{"creative_mode", "true"}};
  testing::TutorialWorld w(o);
  ASSERT_TRUE(w.ok());
  engine::Player& p = engine::testing::join(w.world(), "ana");
  w.server().screens().close_form("ana");
  p.set_pos({10, -20, 10});
  w.game().tutorial->steptimer = 1.99;
  w.step(1);
  // The start of the test put the player at y = -20, so a height still below -19.9 means that the
  // check did not teleport them.
  EXPECT_LT(p.get_pos().y, -19.9);
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "");
}

// The goal is the sum over the main list, not one full stack: 5 + 5 + 3 = 13 ingots in slots 2, 9
// and 30.
TEST_F(TutorialCheck, ThirteenIngotsOverThreeStacksFinishTheTutorial) {
  // In the craft grid they do not count.
  p->inventory().set_stack("craft", 0, ItemStack("default:gold_ingot", 13));
  check();
  EXPECT_EQ(form(), "");
  EXPECT_FALSE(t().state.first_gold);
  p->inventory().set_stack("craft", 0, ItemStack());
  p->inventory().set_stack("main", 2, ItemStack("default:gold_ingot", 5));
  p->inventory().set_stack("main", 9, ItemStack("default:gold_ingot", 5));
  p->inventory().set_stack("main", 30, ItemStack("default:gold_ingot", 3));
  // The earlier check with the craft grid earned nothing, so the count from here must grow by one,
  // although the next check sets two flags.
  const size_t before = saves(w);
  check();
  // Both messages in one check: the finish dialog replaced the first one.
  EXPECT_TRUE(t().state.first_gold);
  EXPECT_TRUE(t().state.last_gold);
  EXPECT_EQ(form(), "tutorial_last_gold");
  const std::string text = engine::testing::form_text_of(w.server(), "singleplayer");
  EXPECT_EQ(caption(text), "You've finished the tutorial!");
  EXPECT_EQ(
      buttons(text),
      (std::map<std::string, std::string>{
          {"close", "Continue"}, {"leave", "Leave tutorial"}, {"gotoend", "Go to Good-Bye room"}}));
  EXPECT_EQ(w.server().map().get_block({19, 2, 72}).name, "tutorial:cup_gold");
  EXPECT_EQ(saves(w), before + 1);
  // Dropping the ingots does not bring a message back.
  p->inventory().set_stack("main", 2, ItemStack());
  w.server().screens().close_form("singleplayer");
  check();
  EXPECT_EQ(form(), "");
  EXPECT_EQ(saves(w), before + 1);
}

// One diamond earns the first message, and 1 + 11 = 12 earn the last one and the cup. Unlike the
// ingot test, the goals are reached in two separate checks, so both dialogs can be seen.
TEST_F(TutorialCheck, DiamondsEarnTheirMessagesAndTheCup) {
  p->inventory().set_stack("main", 4, ItemStack("default:diamond", 1));
  check();
  EXPECT_EQ(caption(engine::testing::form_text_of(w.server(), "singleplayer")),
            "You found a hidden diamond!");
  EXPECT_TRUE(t().state.first_diamond);
  EXPECT_FALSE(t().state.last_diamond);
  p->inventory().set_stack("main", 5, ItemStack("default:diamond", 11));
  check();
  EXPECT_EQ(form(), "tutorial_last_diamond");
  EXPECT_EQ(caption(engine::testing::form_text_of(w.server(), "singleplayer")),
            "You have collected all hidden diamonds!");
  EXPECT_EQ(w.server().map().get_block({19, 2, 74}).name, "tutorial:cup_diamond");
  EXPECT_TRUE(t().state.last_diamond);
  // Reading the file back covers the loaded table as well as the flags, since the comparison of
  // states includes both.
  EXPECT_EQ(read_state(saved_line(w)), t().state);
}

}  // namespace
}  // namespace tutorial
