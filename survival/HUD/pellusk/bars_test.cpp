/*
 * Exercises registering, creating, changing, hiding and showing a bar, and compares the elements
 * the player really has with the stored state. Each test calls open() with a bar type first, as
 * the world, the bar and the player exist only after that. The helpers then read elements back
 * through the ids stored for "ana", so the checks see what was sent and not just what was
 * remembered.
 */
#include <gtest/gtest.h>

#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

// A world with one test bar "test" (label "Test", 10 of 20) created for a joined player.
class Bars : public ::testing::Test {
 protected:
  // The bar type is passed as a setting when the world is made, so that it holds before the bar is
  // created; the elements created depend on it.
  void open(const std::string& bar_type) {
    w = std::make_unique<SurvivalWorld>(
        std::map<std::string, std::string>{{"pellusk_bar_type", bar_type}});
    ASSERT_TRUE(w->ok());
    zq().register_hudbar("test", 0x00FF00, "Test",
                         {"test_bar.png", "test_icon.png", "test_bgicon.png"}, 10, 20, false);
    p = &w->join("ana");
    ASSERT_TRUE(zq().init_hudbar(p, "test"));
  }
  Zq& zq() { return *w->game().zq; }
  // at() throws if the bar was never created for the player, so this must follow a successful
  // init_hudbar.
  const HudbarIds& ids() { return zq().get_hudtable("test")->hudids.at("ana"); }
  // Reads an element back as the player has it. A missing id is recorded as a failure but yields a
  // default element, so the test can go on without dereferencing an empty optional.
  engine::HudElement element(std::optional<int> id) {
    EXPECT_TRUE(id);
    return id ? w->server().screens().hud_read(*p, *id).value_or(engine::HudElement{})
              : engine::HudElement{};
  }
  int64_t drawn_length() { return element(ids().bar).number; }

  // Held by pointer because it is built in open(), where the bar type is known.
  std::unique_ptr<SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// The same cases run at full lengths of 20 and 160: 19 of 20 gives 19 and 152, 1 of 40 gives 0.5,
// rounded up to 1, and 4. A maximum of 0 gives 0 instead of dividing.
TEST_F(Bars, LengthIsTheShareOfTheFullBarRoundedHalfAwayFromZero) {
  open("statbar_modern");
  struct Case {
    double value, max;
    int64_t statbar, progress;
  };
  const Case cases[] = {{19, 20, 19, 152}, {1, 3, 7, 53},     {1, 40, 1, 4},
                        {5, 0, 0, 0},      {20, 20, 20, 160}, {0, 7, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(zq().value_to_barlength(c.value, c.max), c.statbar) << c.value << "/" << c.max;
  // The length is chosen from the settings on each call, so changing the type here takes effect
  // without a new bar.
  zq().settings.bar_type = "progress_bar";
  for (const Case& c : cases)
    EXPECT_EQ(zq().value_to_barlength(c.value, c.max), c.progress) << c.value << "/" << c.max;
}

TEST_F(Bars, ChangesAreDrawnAndAHiddenBarShowsItsNewValueWhenShown) {
  open("statbar_modern");
  EXPECT_EQ(drawn_length(), 10);
  EXPECT_EQ(element(ids().bg).number, 20);
  ASSERT_TRUE(zq().change_hudbar(p, "test", 19));
  EXPECT_EQ(drawn_length(), 19);

  ASSERT_TRUE(zq().hide_hudbar(p, "test"));
  EXPECT_EQ(drawn_length(), 0);
  EXPECT_EQ(element(ids().bg).number, 0);
  ASSERT_TRUE(zq().change_hudbar(p, "test", 5));
  EXPECT_EQ(drawn_length(), 0);  // stored, not drawn
  // Showing must also renew the remembered length from 19 to 5; otherwise the change back to 19
  // below would be taken for no change.
  ASSERT_TRUE(zq().unhide_hudbar(p, "test"));
  EXPECT_EQ(drawn_length(), 5);
  EXPECT_EQ(element(ids().bg).number, 20);
  // Back to the value from before hiding: drawn as well.
  ASSERT_TRUE(zq().change_hudbar(p, "test", 19));
  EXPECT_EQ(drawn_length(), 19);

  std::optional<HudbarState> s = zq().get_hudbar_state(p, "test");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->hidden);
  EXPECT_EQ(s->value, 19);
  EXPECT_EQ(s->max, 20);
  EXPECT_EQ(s->barlength, 19);
  EXPECT_EQ(s->text, "Test: 10/20");  // statbars keep the text made at creation
}

TEST_F(Bars, ProgressBarTextIconAndBackgroundFollowValueMaximumAndHiding) {
  open("progress_bar");
  EXPECT_EQ(element(ids().text).text, "Test: 10/20");
  EXPECT_EQ(element(ids().text).number, 0x00FF00);
  EXPECT_EQ(element(ids().bar).text, "test_bar.png");
  // 10 of 20 is half of the full length of 160.
  EXPECT_EQ(drawn_length(), 80);
  EXPECT_EQ(element(ids().bg).scale, (engine::HudVec{1, 1}));

  // Only the maximum changes and the value stays 10. Length, background and text must all follow
  // from that one argument.
  ASSERT_TRUE(zq().change_hudbar(p, "test", std::nullopt, 0));
  EXPECT_EQ(drawn_length(), 0);
  EXPECT_EQ(element(ids().bg).scale, (engine::HudVec{0, 0}));  // no background at maximum 0
  EXPECT_EQ(element(ids().text).text, "Test: 10/0");
  ASSERT_TRUE(zq().change_hudbar(p, "test", std::nullopt, 40));
  EXPECT_EQ(element(ids().bg).scale, (engine::HudVec{1, 1}));
  // 10 of 40 is a quarter of 160.
  EXPECT_EQ(drawn_length(), 40);

  ASSERT_TRUE(zq().hide_hudbar(p, "test"));
  EXPECT_EQ(element(ids().text).text, "");
  EXPECT_EQ(element(ids().icon).scale, (engine::HudVec{0, 0}));
  EXPECT_EQ(element(ids().bg).scale, (engine::HudVec{0, 0}));
  HudbarLooks label;
  label.label = "Renamed";
  // Changes the value and the label at once while the bar is hidden; both have to appear together
  // when it is shown.
  ASSERT_TRUE(zq().change_hudbar(p, "test", 30, std::nullopt, label));
  EXPECT_EQ(element(ids().text).text, "");  // a hidden bar stays empty
  ASSERT_TRUE(zq().unhide_hudbar(p, "test"));
  EXPECT_EQ(element(ids().text).text, "Renamed: 30/40");
  EXPECT_EQ(element(ids().icon).scale, (engine::HudVec{1, 1}));
  // 30 of 40 is three quarters of 160.
  EXPECT_EQ(drawn_length(), 120);
}

// Sets all looks but the text colour. On a statbar only the icon and the background icon may act;
// the label of the bar must stay as registered.
TEST_F(Bars, LooksChangeTheImagesTheBarTypeDraws) {
  open("statbar_modern");
  HudbarLooks looks;
  looks.icon = "new_icon.png";
  looks.bgicon = "new_bgicon.png";
  looks.bar = "ignored_bar.png";
  looks.label = "Ignored";
  ASSERT_TRUE(zq().change_hudbar(p, "test", std::nullopt, std::nullopt, looks));
  EXPECT_EQ(element(ids().bar).text, "new_icon.png");
  EXPECT_EQ(element(ids().bg).text, "new_bgicon.png");
  EXPECT_EQ(zq().get_hudtable("test")->label, "Test");
}

TEST_F(Bars, ClassicStatbarsHaveNoBackgroundRow) {
  open("statbar_classic");
  // Nothing is created for the background although the bar was registered with a texture for it.
  // Hiding has to cope with the missing id.
  EXPECT_FALSE(ids().bg);
  EXPECT_EQ(drawn_length(), 10);
  ASSERT_TRUE(zq().hide_hudbar(p, "test"));
  EXPECT_EQ(drawn_length(), 0);
}

TEST_F(Bars, BadCallsFailWithoutDrawingAndBadValuesAreLogged) {
  open("statbar_modern");
  EXPECT_FALSE(zq().init_hudbar(nullptr, "test"));
  EXPECT_TRUE(zq().change_hudbar(nullptr, "test"));  // nothing to change
  EXPECT_FALSE(zq().change_hudbar(nullptr, "test", 3));
  EXPECT_FALSE(zq().hide_hudbar(nullptr, "test"));
  EXPECT_FALSE(zq().unhide_hudbar(p, "nosuchbar"));
  EXPECT_FALSE(zq().get_hudbar_state(nullptr, "test"));
  EXPECT_FALSE(zq().change_hudbar(p, "nosuchbar", 3));

  // Empties the log so that the messages looked for below can only come from the calls that
  // follow.
  w->world().clear_log();
  ASSERT_TRUE(zq().init_hudbar(p, "test", 30, -1));
  EXPECT_TRUE(w->world().logged(
      "[pellusk] Bad initial values of HUD bar identifier \xE2\x80\x9Ctest\xE2\x80\x9D for "
      "player ana. start_max (-1) is smaller than start_value (30)!",
      engine::LogLevel::Error));
  // The second message of the same call: each broken rule gets its own line.
  EXPECT_TRUE(w->world().logged("start_max (-1) is smaller than 0!", engine::LogLevel::Error));
  // Both values are given, and the check runs on the stored state after they are applied. -2 is
  // below the maximum of 5, so only the rule about negative values is broken.
  ASSERT_TRUE(zq().change_hudbar(p, "test", -2, 5));
  EXPECT_TRUE(w->world().logged(
      "[pellusk] Bad call to zq.change_hudbar, identifier: \xE2\x80\x9Ctest\xE2\x80\x9D, "
      "player name: \xE2\x80\x9C"
      "ana\xE2\x80\x9D. new_value (-2) is smaller than 0!",
      engine::LogLevel::Error));
  EXPECT_EQ(zq().get_hudbar_state(p, "test")->value, -2);  // applied all the same
}

}  // namespace
}  // namespace survival
