/*
 * Checks how settings become slots, and slots become screen places. `expect_places` compares a
 * table of expected places with the bars of a world, registering those that do not exist yet, so
 * the order of a table is also the order of registration. The remaining tests cover invalid
 * choices, which are logged and replaced by defaults, and the typed reads of `load_setting`.
 */
#include <gtest/gtest.h>

#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using Settings = std::map<std::string, std::string>;

// The vertical position is not listed, since it is expected to be 1 for every bar.
struct Place {
  const char* identifier;
  double slot;
  double pos_x, offset_x, offset_y;
};

// Rows are handled in order, and registering a bar takes a slot, so moving a row of an unnamed bar
// can change the slots of those after it.
void expect_places(Zq& zq, const std::vector<Place>& places, const std::string& what) {
  for (const Place& p : places) {
    if (!zq.get_hudtable(p.identifier)) {
      // The index is asked for before registering; afterwards an unnamed bar's own slot would
      // count as taken and the answer would be a later one. Bars registered at load skip this
      // check.
      EXPECT_EQ(zq.get_hudbar_position_index(p.identifier), p.slot) << what << " " << p.identifier;
      zq.register_hudbar(p.identifier, 0xFFFFFF, p.identifier, {}, 0, 10, false);
    }
    const Hudbar* bar = zq.get_hudtable(p.identifier);
    ASSERT_TRUE(bar) << p.identifier;
    EXPECT_TRUE(zq.registered_slots.count(static_cast<int64_t>(p.slot)))
        << what << " " << p.identifier;
    EXPECT_EQ(bar->position, (engine::HudVec{p.pos_x, 1})) << what << " " << p.identifier;
    EXPECT_EQ(bar->offset, (engine::HudVec{p.offset_x, p.offset_y})) << what << " " << p.identifier;
  }
}

// In the zigzag pattern even slots stand left and odd slots right, with two slots to a row. Slot 6
// is in the fourth row, three margins of 28 up: -90 - 3 x 28 = -174.
TEST(HudBarPlaces, DefaultSlotsStandInTwoColumnsAboveTheHotbar) {
  SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  Zq& zq = *w.game().zq;
  // Bars the table does not name come after the six named slots, in registration order.
  expect_places(zq,
                {{"health", 0, 0.5, -265, -90},
                 {"hunger", 1, 0.5, 25, -90},
                 {"armor", 2, 0.5, -265, -118},
                 {"breath", 3, 0.5, 25, -118},
                 {"testone", 6, 0.5, -265, -174},
                 {"testtwo", 7, 0.5, 25, -174}},
                "default");
  EXPECT_TRUE(w.world().logged("zq.register_hudbar: testone", engine::LogLevel::Action));

  // A joined player's health bar is drawn at its place: background row and bar row.
  engine::Player& p = w.join("ana");
  const HudbarIds& ids = zq.get_hudtable("health")->hudids.at("ana");
  ASSERT_TRUE(ids.bg && ids.bar);
  // The default statbar type consists of a background row and a bar row only, so the other two ids
  // stay absent.
  EXPECT_FALSE(ids.icon || ids.text);
  for (int id : {*ids.bg, *ids.bar}) {
    std::optional<engine::HudElement> e = w.server().screens().hud_read(p, id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, "iconrow");
    EXPECT_EQ(e->offset, (engine::HudVec{-265, -90}));
    EXPECT_EQ(e->size, (engine::HudVec{24, 24}));
  }
  EXPECT_EQ(w.server().screens().hud_read(p, *ids.bg)->text, "pellusk_bgicon_health.png");
  EXPECT_EQ(w.server().screens().hud_read(p, *ids.bar)->text, "pellusk_icon_health.png");
}

// Stacked patterns keep all bars in the left column and move one margin per slot. Upwards with a
// margin of 30, slot 3 lies at -90 - 3 x 30 = -180; downwards with the default 28, slot 1 lies at
// -90 + 28 = -62.
TEST(HudBarPlaces, SortingSettingAndAlignmentPatternsMoveTheBars) {
  struct Case {
    std::map<std::string, std::string> settings;
    std::vector<Place> places;
  };
  const Case cases[] = {
      // "hunger" takes slot 0; "health", registered first, the lowest free slot not named.
      {{{"pellusk_sorting", "hunger=0"}},
       {{"hunger", 0, 0.5, -265, -90}, {"health", 1, 0.5, 25, -90}}},
      // Words with an underscore cannot be named; a second word that is no number is skipped.
      // "my_bar=1" names "bar", so slot 1 is kept free as well.
      {{{"pellusk_sorting", "breath=0, health=x my_bar=1"}},
       {{"breath", 0, 0.5, -265, -90}, {"health", 2, 0.5, -265, -118}}},
      {{{"pellusk_alignment_pattern", "stack_up"}, {"pellusk_vmargin", "30"}},
       {{"health", 0, 0.5, -265, -90}, {"breath", 3, 0.5, -265, -180}}},
      {{{"pellusk_alignment_pattern", "stack_down"}, {"pellusk_pos_left_x", "0.25"}},
       {{"health", 0, 0.25, -265, -90}, {"hunger", 1, 0.25, -265, -62}}},
      {{{"pellusk_bar_type", "progress_bar"}},
       {{"health", 0, 0.5, -175, -86}, {"hunger", 1, 0.5, 15, -86}}},
  };
  for (const Case& c : cases) {
    // Settings are read at load, so a case needs its own world. The failure label is the value of
    // the alphabetically first setting, as the map is sorted by key: "stack_up" for the third
    // case.
    SurvivalWorld w(c.settings);
    ASSERT_TRUE(w.ok());
    expect_places(*w.game().zq, c.places, c.settings.begin()->second);
  }
}

// The unreadable tick falls back to 0.1 as well, but an error is expected in the log only for the
// two choice settings.
TEST(HudBarPlaces, InvalidChoiceSettingsAreLoggedAndTakeTheirDefaults) {
  SurvivalWorld w(Settings{{"pellusk_bar_type", "fancy"},
                           {"pellusk_alignment_pattern", "spiral"},
                           {"pellusk_tick", "soon"}});
  ASSERT_TRUE(w.ok());
  const ZqSettings& s = w.game().zq->settings;
  EXPECT_EQ(s.bar_type, "statbar_modern");
  EXPECT_EQ(s.alignment_pattern, "zigzag");
  EXPECT_EQ(s.tick, 0.1);
  EXPECT_TRUE(w.world().logged(
      "[pellusk] Invalid value for pellusk_bar_type! Using default value (statbar_modern).",
      engine::LogLevel::Error));
  EXPECT_TRUE(w.world().logged(
      "[pellusk] Invalid value for pellusk_alignment_pattern! Using default value (zigzag).",
      engine::LogLevel::Error));
}

// Spaces around a number are accepted, while a word such as "two" gives the default. The same text
// "abc" is returned as it is without a list of valid values and replaced by the default with one.
TEST(HudBarPlaces, LoadSettingReadsEachType) {
  SurvivalWorld w(
      Settings{{"t_num", " 2.5 "}, {"t_bad", "two"}, {"t_flag", "off"}, {"t_text", "abc"}});
  ASSERT_TRUE(w.ok());
  Zq& zq = *w.game().zq;
  EXPECT_EQ(zq.load_setting("t_num", "number", 1).as_number(), 2.5);
  EXPECT_EQ(zq.load_setting("t_bad", "number", 1).as_number(), 1);
  EXPECT_EQ(zq.load_setting("t_none", "number", 7).as_number(), 7);
  EXPECT_FALSE(zq.load_setting("t_flag", "bool", true).as_bool(true));
  EXPECT_EQ(zq.load_setting("t_text", "string", "x").as_string(), "abc");
  EXPECT_EQ(zq.load_setting("t_text", "string", "x", {"x", "y"}).as_string(), "x");
}

}  // namespace
}  // namespace survival
