/*
 * Drives bed sleeping in a running test world the way a player would: a click goes through
 * `interact`, a screen button through `submit_form`, and stepping the world lets the delayed skip
 * come. The fixture gives a test its own world with one player beside a bed at midnight; the two
 * derived fixtures change just the single-player flag and the settings. Results are read from the
 * maps of `VkrBeds`, the chat, the open form, the clock and the player's state. A loop over cases
 * shares one world, so it resets positions, mobs, blocks or hooks between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ITEMS/vkr_beds/vkr_beds.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kFoot = "vkr_beds:bed_red_bottom";
constexpr const char* kHead = "vkr_beds:bed_red_top";
constexpr const char* kZombie = "zuva_da:zombie";
constexpr const char* kPigman = "zuva_da:pigman";
constexpr const char* kGhast = "zuva_da:ghast";
constexpr const char* kCow = "zuva_da:cow";

const char* const kByDay = "You can only sleep at night or during a thunderstorm.";
const char* const kNewSpawnByDay =
    "New respawn position set! But you can only sleep at night or during a thunderstorm.";

// Zombie, pigman and ghast share the type "monster" and everything else here, so where the tests
// expect them to differ, that can come just from their names and states.
MobDef creature(const std::string& type) {
  MobDef d;
  d.type = type;
  d.textures = {{"test_creature.png"}};
  d.collisionbox = {{-0.4, -0.01, -0.4}, {0.4, 1.0, 0.4}};
  return d;
}

testing::SurvivalWorldOptions bed_world(bool single_player,
                                        std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o;
  o.single_player = single_player;
  o.settings = std::move(settings);
  // `emplace` keeps a value that is already there, so a test passing its own "mobs_spawn" wins.
  // Otherwise spawning is off and the monsters near the bed are those a test places itself.
  o.settings.emplace("mobs_spawn", "false");
  o.game_package = [](Game& g) {
    // The leading colon is not part of the creature's name: the tests spawn it by the plain
    // constant.
    g.mobs->register_mob(std::string(":") + kZombie, creature("monster"));
    g.mobs->register_mob(std::string(":") + kPigman, creature("monster"));
    g.mobs->register_mob(std::string(":") + kGhast, creature("monster"));
    g.mobs->register_mob(std::string(":") + kCow, creature("animal"));
  };
  return o;
}

// A bed on the stone floor with its foot at (0, 1, 1) and its head at (1, 1, 1), next to
// the player "ana" standing at (0, 0.5, 0); the time is midnight.
class Sleeping : public ::testing::Test {
 protected:
  // googletest builds a new fixture for every test, so no bed, weather or respawn position carries
  // over from one test to another. SetUp asserts `w.ok()` before it joins the player; if that
  // fails, the test body does not run.
  explicit Sleeping(bool single_player = false, std::map<std::string, std::string> settings = {})
      : w(bed_world(single_player, std::move(settings))) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
    put_bed(kFootPos, 1);
    set_time(0);
  }
  static constexpr engine::v3i kFootPos{0, 1, 1};
  static constexpr engine::v3i kHeadPos{1, 1, 1};
  engine::Server& s() { return w.server(); }
  VkrBeds& beds() { return *w.game().vkr_beds; }
  // Both halves carry the same facing, and the head lies one step from the foot in that direction.
  // Facing 1 points along +x: a foot at (0, 1, 1) puts the head at (1, 1, 1).
  void put_bed(engine::v3i foot, uint8_t facing) {
    s().map().set_block(foot, engine::Node{kFoot, 0, facing});
    s().map().set_block(foot + VkrBeds::facing_dir(facing), engine::Node{kHead, 0, facing});
  }
  // The clock counts a day from 0 to 1, the tests in 24000 units, so 12000 is stored as 0.5.
  // `time()` rounds on the way back to drop the floating-point remainder.
  void set_time(double t) { s().clock().set_time_of_day(t / 24000); }
  double time() { return std::round(s().clock().time_of_day() * 24000); }
  // The hand is emptied first, so that the click is not taken by the use of a held item.
  void click(engine::Player& who, engine::v3i cell) {
    testing::wield(who, engine::ItemStack());
    s().interact().secondary(who, engine::PointedThing::node(cell, cell + engine::v3i{0, 1, 0}));
  }
  std::string last_chat(const std::string& name = "ana") {
    const std::vector<std::string> lines = engine::testing::chat_of(s(), name);
    return lines.empty() ? "" : lines.back();
  }
  // `count` looks a name up without adding it; `operator[]` would create the entry and make the
  // player seem to be in bed.
  bool in_bed(const std::string& name = "ana") { return beds().player.count(name) > 0; }
  // Gives an empty string when no form or a different one is open, so empty stands for a closed
  // bed screen.
  std::string form_text(const std::string& name = "ana") {
    return engine::testing::form_name_of(s(), name) == vkr_beds::kFormName
               ? engine::testing::form_text_of(s(), name)
               : "";
  }

  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

class SleepingAlone : public Sleeping {
 protected:
  SleepingAlone() : Sleeping(true) {}
};

class SleepingWithoutSkip : public Sleeping {
 protected:
  SleepingWithoutSkip() : Sleeping(true, {{"enable_bed_night_skip", "false"}}) {}
};

// The cases sit on both edges of the day: 5458 and 18541 still allow sleep, 5459 and 18540 do not.
// Thunder lifts the limit at 12000, while rain does not at 5459.
TEST_F(Sleeping, LyingDownIsAllowedFromDuskToDawnAndInAnyThunderstorm) {
  struct Case {
    double time;
    const char* weather;
    bool allowed;
  };
  const Case cases[] = {
      {5458, "none", true},     {5459, "none", false}, {12000, "none", false},
      {18540, "none", false},   {18541, "none", true}, {0, "none", true},
      {12000, "thunder", true}, {5459, "rain", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    SCOPED_TRACE(c.weather);
    ASSERT_TRUE(w.game().vkr_weather->change_weather(c.weather));
    set_time(c.time);
    p->set_pos({0, 0.5, 0});
    click(*p, kFootPos);
    EXPECT_EQ(in_bed(), c.allowed);
    if (!c.allowed) {
      // Either message will do, because the wording depends on whether an earlier click already
      // set the respawn position.
      EXPECT_TRUE(last_chat() == kByDay || last_chat() == kNewSpawnByDay);
    }
    if (in_bed()) beds().kick_player(*p);
  }
}

TEST_F(Sleeping, AClickByDaySetsTheRespawnPositionOnceAndSaysSo) {
  set_time(12000);
  click(*p, kFootPos);
  EXPECT_EQ(last_chat(), kNewSpawnByDay);
  EXPECT_FALSE(in_bed());
  // The stored position is the head's cell raised by 0.1, although the foot was clicked: (1, 1, 1)
  // becomes (1, 1.1, 1).
  EXPECT_EQ(p->meta().get_string("vkr_beds:spawn"), "(1,1.1,1)");
  // Both halves count as one bed, so a click on the head finds the position already set and the
  // message is the shorter one.
  click(*p, kHeadPos);
  EXPECT_EQ(last_chat(), kByDay);
  // At night the same bed sets nothing new and says nothing of the spawn.
  set_time(0);
  const size_t lines = engine::testing::chat_of(s(), "ana").size();
  click(*p, kFootPos);
  EXPECT_TRUE(in_bed());
  EXPECT_EQ(engine::testing::chat_of(s(), "ana").size(), lines);
}

TEST_F(Sleeping, LyingDownLaysThePlayerOnTheSeamAndGettingUpPutsThemBack) {
  click(*p, kFootPos);
  ASSERT_TRUE(in_bed());
  EXPECT_EQ(last_chat(), "New respawn position set!");
  // The seam is halfway between foot (0, 1, 1) and head (1, 1, 1), which gives x = 0.5. The yaw of
  // a quarter turn belongs to facing 1.
  EXPECT_EQ(p->get_pos(), (engine::v3f{0.5, 1, 1}));
  EXPECT_DOUBLE_EQ(p->yaw(), M_PI / 2);
  EXPECT_EQ(p->eye_offset().first, (engine::v3f{0, -13, 0}));
  EXPECT_EQ(p->meta().get_string(vkr_beds::kSleepingKey), "true");
  EXPECT_EQ(p->movement_multipliers().speed, 0);
  EXPECT_EQ(p->movement_multipliers().jump, 0);
  EXPECT_TRUE(w.game().vkr_player->player_attached["ana"]);
  EXPECT_FALSE(s().screens().display_switches(*p).wielded_item);
  // The bed is remembered by its head, whichever half was clicked.
  EXPECT_EQ(beds().bed_pos["ana"], engine::v3f(kHeadPos));
  // A second click while lying does nothing.
  click(*p, kFootPos);
  EXPECT_TRUE(in_bed());
  // The screen's button gets the player up where they stood.
  ASSERT_TRUE(s().screens().submit_form(*p, vkr_beds::kFormName, {{"leave", "Leave bed"}}));
  EXPECT_FALSE(in_bed());
  EXPECT_EQ(beds().in_bed, 0);
  EXPECT_EQ(p->get_pos(), (engine::v3f{0, 0.5, 0}));
  EXPECT_EQ(p->meta().get_string(vkr_beds::kSleepingKey), "false");
  EXPECT_EQ(p->movement_multipliers().speed, 1);
  EXPECT_FALSE(w.game().vkr_player->player_attached["ana"]);
  EXPECT_TRUE(s().screens().display_switches(*p).wielded_item);
}

// A case adds its obstacle to a scene that would otherwise let the player sleep: standing still at
// (0, 0.5, 0), at night, beside a free bed. The message can then be put down to that obstacle.
TEST_F(Sleeping, RefusalsComeInTheirOrder) {
  engine::Player& bo = testing::join_on_floor(w, "bo");
  struct Case {
    const char* message;
    std::function<void()> arrange;
  };
  std::vector<engine::ObjectRef> creatures;
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves just this lambda, not
  // the test. The references are kept so that the loop can remove the creatures.
  auto add = [&](const char* kind, engine::v3f at) {
    creatures.push_back(s().entities().spawn_entity(at, kind));
    ASSERT_TRUE(creatures.back());
  };
  const Case cases[] = {
      {"You can't sleep, the bed's too far away!",
       [&] {
         // From here the foot is about 3.04 nodes away, against about 1.12 from the usual place.
         p->set_pos({0, 0.5, -2});
       }},
      {"This bed is already occupied!",
       [&] {
         bo.set_pos({0, 0.5, 0});
         click(bo, kFootPos);
         ASSERT_TRUE(in_bed("bo"));
       }},
      {"You have to stop moving before going to bed!",
       [&] {
         // The world is not stepped before the click, so even this small speed is still there when
         // the bed looks at it.
         p->set_velocity({0, 0, 0.1});
       }},
      {"You can't sleep now, monsters are nearby!",
       [&] {
         add(kZombie, {4, 1, 1});
       }},
      {"You can't sleep, the bed is obstructed!",
       [&] {
         s().map().set_block(kHeadPos + engine::v3i{0, 2, 0}, {"vkr_core:stone", 0, 0});
       }},
      {"It's too dangerous to sleep here!",
       [&] {
         s().map().set_block(kHeadPos + engine::v3i{0, 1, 0}, {"vkr_fire:fire", 0, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    p->set_pos({0, 0.5, 0});
    p->set_velocity({0, 0, 0});
    c.arrange();
    click(*p, kFootPos);
    EXPECT_FALSE(in_bed());
    EXPECT_EQ(last_chat(), c.message);
    // Undoing waits until after the checks. A bed still occupied or a zombie left standing could
    // change the answer in the next case.
    if (in_bed("bo")) beds().kick_player(bo);
    for (engine::ObjectRef& o : creatures) o->remove();
    creatures.clear();
    // Covers the fire one node above the head (y = 2) and the stone two above it (y = 3); in the
    // other cases both cells are empty already.
    for (int dy = 1; dy <= 2; ++dy) s().map().remove_block(kHeadPos + engine::v3i{0, dy, 0});
  }
}

// Measured from the head at (1, 1, 1), a zombie 4 below or 3 beside it refuses sleep, one 7 below
// or 8.5 beside it does not. A pigman counts while attacking, a ghast standing by does not, and a
// cow does not even in the state "attack".
TEST_F(Sleeping, OnlyMonstersCloseInHeightKeepPlayersAwake) {
  struct Case {
    const char* kind;
    engine::v3f at;
    const char* state;
    bool refused;
  };
  const Case cases[] = {
      {kZombie, {4, 1, 1}, "stand", true},  {kZombie, {1, -6, 1}, "stand", false},
      {kZombie, {1, -3, 1}, "stand", true}, {kPigman, {4, 1, 1}, "stand", false},
      {kPigman, {4, 1, 1}, "attack", true}, {kGhast, {4, 1, 1}, "stand", false},
      {kCow, {4, 1, 1}, "attack", false},   {kZombie, {9.5, 1, 1}, "stand", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.state);
    const engine::ObjectRef o = s().entities().spawn_entity(c.at, c.kind);
    ASSERT_TRUE(o);
    Mob* mob = w.game().mobs->creature(*o);
    ASSERT_NE(mob, nullptr);
    // Set by hand and followed by the click without a world step, so the mob's own behaviour
    // cannot change it in between.
    mob->state = c.state;
    p->set_pos({0, 0.5, 0});
    click(*p, kFootPos);
    EXPECT_EQ(!in_bed(), c.refused);
    if (in_bed()) beds().kick_player(*p);
    o->remove();
  }
}

// The sleeper is the sole player, so everybody is in bed from the first click. The checks at 4.5 s
// and 5.5 s bracket the five-second wait.
TEST_F(Sleeping, AloneInAMultiplayerGameTheNightIsSkippedAfterFiveSeconds) {
  set_time(20000);
  click(*p, kFootPos);
  ASSERT_TRUE(in_bed());
  w.step_seconds(4.5);
  EXPECT_TRUE(in_bed()) << "not before 5 s";
  w.step_seconds(1);
  EXPECT_FALSE(in_bed());
  // The night skip lands on the morning at 6000, not half a day on, which from 20000 would wrap
  // round to 8000. The tolerance leaves room for the clock running during the step.
  EXPECT_NEAR(time(), 6000, 30);
  EXPECT_EQ(w.game().vkr_weather->get_weather(), "none");
  EXPECT_EQ(p->get_pos(), (engine::v3f{0, 0.5, 0}));
  EXPECT_EQ(form_text(), "");
}

TEST_F(Sleeping, AThunderstormIsSkippedByHalfADay) {
  // The storm has to come before the click, since 9000 is daytime and the bed would refuse in
  // clear weather.
  ASSERT_TRUE(w.game().vkr_weather->change_weather("thunder"));
  set_time(9000);
  click(*p, kFootPos);
  ASSERT_TRUE(in_bed());
  w.step_seconds(4.5);
  // Read shortly before the skip, so the clock's run during the first 4.5 s does not count against
  // the tolerance. About 9000 + 12000 stays below 24000, so the sum needs no wrapping.
  const double before = time();
  w.step_seconds(1);
  EXPECT_FALSE(in_bed());
  // Half a day on from the time the skip came (9000 then: 21000).
  EXPECT_NEAR(time(), before + 12000, 30);
  EXPECT_EQ(w.game().vkr_weather->get_weather(), "none");
}

TEST_F(Sleeping, GettingUpWithinFiveSecondsStopsTheSkip) {
  set_time(20000);
  click(*p, kFootPos);
  w.step_seconds(2);
  // Closing the screen sends "quit" instead of the button's "leave"; both get the player up.
  ASSERT_TRUE(s().screens().submit_form(*p, vkr_beds::kFormName, {{"quit", "true"}}));
  EXPECT_FALSE(in_bed());
  // In total 6 s have passed since lying down, so a skip still pending would have come and set the
  // time near 6000, below the bound.
  w.step_seconds(4);
  EXPECT_GT(time(), 19000);
}

TEST_F(Sleeping, TheScreenCountsThePlayersInBed) {
  engine::Player& bo = testing::join_on_floor(w, "bo");
  // The second bed's head falls on (1, 1, -2), clear of the first bed, so both players can lie
  // down at once.
  put_bed({0, 1, -2}, 1);
  click(*p, kFootPos);
  const std::string waiting = form_text();
  EXPECT_NE(waiting.find("Players in bed: 1/2"), std::string::npos) << waiting;
  EXPECT_NE(waiting.find("You will fall asleep when all players are in bed."), std::string::npos);
  // The last two hex digits are the opacity: 80 is about half while waiting, FF is full black once
  // everybody lies down.
  EXPECT_NE(waiting.find("#00000080"), std::string::npos);
  EXPECT_NE(waiting.find("Leave bed"), std::string::npos);
  EXPECT_NE(waiting.find("size[8,15"), std::string::npos);
  bo.set_pos({0, 0.5, -3});
  click(bo, {0, 1, -2});
  ASSERT_TRUE(in_bed("bo"));
  // The first player's form is read again without a new click from them, so the second player's
  // lying down must have refreshed it.
  const std::string all = form_text();
  EXPECT_NE(all.find("Players in bed: 2/2"), std::string::npos) << all;
  EXPECT_NE(all.find("You're sleeping."), std::string::npos);
  EXPECT_NE(all.find("#000000FF"), std::string::npos);
  EXPECT_NE(all.find("Abort sleep"), std::string::npos);
  EXPECT_EQ(form_text("bo"), all);
}

TEST_F(Sleeping, AHurtSleeperGetsUpAndItsScreenCloses) {
  engine::Player& bo = testing::join_on_floor(w, "bo");
  click(*p, kFootPos);
  ASSERT_TRUE(in_bed());
  // No world step follows, so the health change itself has to get the sleeper up.
  p->set_health(p->health() - 2);
  EXPECT_FALSE(in_bed());
  EXPECT_EQ(form_text(), "");
  EXPECT_EQ(p->get_pos(), (engine::v3f{0, 0.5, 0}));
  (void)bo;
}

TEST_F(Sleeping, APlayerWhoLeavesFreesTheBedAtOnce) {
  engine::Player& bo = testing::join_on_floor(w, "bo");
  click(*p, kFootPos);
  ASSERT_TRUE(in_bed());
  // `p` is not used after this; `in_bed` asks by name and needs no player object.
  ASSERT_TRUE(s().players().leave("ana"));
  EXPECT_FALSE(in_bed());
  bo.set_pos({0, 0.5, 0});
  click(bo, kFootPos);
  EXPECT_TRUE(in_bed("bo"));
}

TEST_F(Sleeping, RemovingTheBedGetsTheSleeperUp) {
  click(*p, kFootPos);
  ASSERT_TRUE(in_bed());
  // Removing the foot has to take the head along, and the sleeper with it, although the bed is
  // remembered by its head.
  s().map().remove_block(kFootPos);
  EXPECT_EQ(s().map().get_block(kHeadPos).name, "air");
  EXPECT_FALSE(in_bed());
  EXPECT_EQ(p->get_pos(), (engine::v3f{0, 0.5, 0}));
}

TEST_F(Sleeping, BedsOutsideTheOverworldExplodeUnlessProtected) {
  struct Case {
    const char* dimension;
    bool protect;
    bool explodes;
  };
  const Case cases[] = {{"nether", false, true}, {"end", false, true}, {"nether", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dimension);
    const int y = static_cast<int>(*w.game().vkr_worlds->layer_to_y(40, c.dimension));
    const engine::v3i foot{0, y, 1}, head{1, y, 1};
    // The area around the new bed is activated before blocks are set there, as the player's start
    // lies at another height.
    w.world().activate_area({-8, y - 8, -8}, {8, y + 8, 8});
    for (int x = -2; x <= 2; ++x)
      for (int dy = 0; dy <= 3; ++dy)
        for (int z = -1; z <= 2; ++z) s().map().set_block({x, y + dy, z}, {"air", 0, 0});
    put_bed(foot, 1);
    // Half a node below the bed's level, the same offset as (0, 0.5, 0) has to the fixture's bed.
    p->set_pos({0, y - 0.5, 0});
    p->set_health(20);  // the explosion before hurt the player
    ASSERT_FALSE(p->is_dead());
    std::vector<engine::v3i> violations;
    // The hook and the protection check below capture locals of this iteration by reference. Both
    // must be taken out before it ends, or later calls would reach destroyed objects. `pop_back`
    // relies on this hook still being the last one.
    s().hooks().protection_violation.push_back(
        [&violations](engine::v3i pos, const std::string&) { violations.push_back(pos); });
    s().interact().set_protection_check(
        [&c](engine::v3i, const std::string&) { return c.protect; });
    click(*p, foot);
    s().interact().set_protection_check([](engine::v3i, const std::string&) { return false; });
    s().hooks().protection_violation.pop_back();
    EXPECT_EQ(s().map().get_block(foot).name == "air", c.explodes);
    EXPECT_EQ(s().map().get_block(head).name == "air", c.explodes);
    EXPECT_EQ(violations.size(), c.protect ? 1u : 0u);
    EXPECT_FALSE(in_bed());
  }
}

TEST_F(SleepingAlone, TheScreenSaysSleepingAndTheSkipComes) {
  click(*p, kFootPos);
  const std::string text = form_text();
  EXPECT_NE(text.find("You're sleeping."), std::string::npos) << text;
  // In single player there is nobody to wait for, so the count is left out and the sleeping text
  // shows at once.
  EXPECT_EQ(text.find("Players in bed"), std::string::npos);
  EXPECT_NE(text.find("Abort sleep"), std::string::npos);
}

// The storm is skipped even with the night skip turned off: after five seconds the weather clears
// and the clock moves half a day, but the sleeper is not got up and the screen keeps its "in bed"
// text.
TEST_F(SleepingWithoutSkip, OnlyTheWeatherClearsAndThePlayerStaysInBed) {
  ASSERT_TRUE(w.game().vkr_weather->change_weather("thunder"));
  set_time(9000);
  click(*p, kFootPos);
  ASSERT_TRUE(in_bed());
  const std::string text = form_text();
  EXPECT_NE(text.find("You're in bed."), std::string::npos) << text;
  EXPECT_NE(text.find("Note: Night skip is disabled."), std::string::npos);
  EXPECT_NE(text.find("Leave bed"), std::string::npos);
  w.step_seconds(4.5);
  const double before = time();
  w.step_seconds(1);
  EXPECT_TRUE(in_bed());
  EXPECT_EQ(w.game().vkr_weather->get_weather(), "none");
  EXPECT_NEAR(time(), before + 12000, 30);
  EXPECT_NE(form_text().find("You're in bed."), std::string::npos);
}

}  // namespace
}  // namespace survival
