// The small facilities: movement factors, key events, achievements, the wielded-item
// name, walk-over and lightning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/players/movement_factors.h"
#include "engine/players/players_test_support.h"

namespace engine::testing {
namespace {

TEST(MovementFactors, ProductPerAttributeKeptInMetadata) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  Player& p = join(w, "ana");
  // Each call stores a factor under an attribute and a name, and setting the same name again
  // overwrites it.
  EXPECT_TRUE(screens.movement_factor_set(p, "speed", "boots", 2));
  EXPECT_TRUE(screens.movement_factor_set(p, "speed", "mud", 0.25));
  EXPECT_TRUE(screens.movement_factor_set(p, "jump", "potion", 3));
  EXPECT_TRUE(screens.movement_factor_set(p, "speed", "boots", 4));  // replaces
  // An unknown attribute and a factor that is not a number are both refused, and the products
  // checked below are unaffected.
  EXPECT_FALSE(screens.movement_factor_set(p, "fly", "x", 2));
  EXPECT_FALSE(screens.movement_factor_set(p, "speed", "x", NAN));
  // Boots went from 2 to 4, so speed is 4 × 0.25 = 1; had both boots values been kept it would be
  // 2. Gravity has no factors and stays at 1.
  EXPECT_DOUBLE_EQ(p.movement_multipliers().speed, 1);
  EXPECT_DOUBLE_EQ(p.movement_multipliers().jump, 3);
  EXPECT_DOUBLE_EQ(p.movement_multipliers().gravity, 1);
  // The result tells whether there was a factor to remove, so the second call gives false. Without
  // mud only boots is left, and speed is 4.
  EXPECT_TRUE(screens.movement_factor_remove(p, "speed", "mud"));
  EXPECT_FALSE(screens.movement_factor_remove(p, "speed", "mud"));
  EXPECT_DOUBLE_EQ(p.movement_multipliers().speed, 4);
  // The factors have to outlast the session: the rejoined player starts with the same products
  // without setting anything again.
  w->players().leave("ana");
  Player& again = join(w, "ana");
  EXPECT_DOUBLE_EQ(again.movement_multipliers().speed, 4);
  EXPECT_DOUBLE_EQ(again.movement_multipliers().jump, 3);
}

TEST(MovementFactors, TextRoundTripAndBadInput) {
  Logger log;
  MovementFactors f{{"speed", {{"a", 0.5}, {"b", 3}}}, {"gravity", {{"moon", 0.165}}}};
  // The comparison is exact, so the text must carry enough digits to bring back 0.165, which has
  // no exact binary form.
  EXPECT_EQ(read_movement_factors(write_movement_factors(f), &log), f);
  // Empty text and a table cut off in the middle both read as no factors instead of failing.
  EXPECT_TRUE(read_movement_factors("", &log).empty());
  EXPECT_TRUE(read_movement_factors("return {speed = ", &log).empty());
  // Bad parts are dropped one by one: b is not a number, fly is not a known attribute and jump is
  // not a table. Only a = 2 under speed survives.
  MovementFactors mixed =
      read_movement_factors("return {speed = {a = 2, b = \"x\"}, fly = {c = 9}, jump = 4}", &log);
  EXPECT_EQ(mixed, (MovementFactors{{"speed", {{"a", 2}}}}));
  EXPECT_TRUE(log.contains("movement factors", LogLevel::Warning));
}

// Press on the first step a key is down, hold on each later step, release on the first
// step it is up, with the seconds it was held.
TEST(KeyEvents, PressHoldRelease) {
  TestWorld w({players_package()});
  std::vector<std::string> events;
  // Seconds become whole hundredths, so rounding errors from adding up step times cannot break the
  // comparison: 0.15 gives "15".
  auto held = [](double s) { return std::to_string(static_cast<int>(std::lround(s * 100))); };
  Screens& screens = w->screens();
  ASSERT_TRUE(
      screens.on_key_press("jump", [&](Player& p) { events.push_back(p.name() + " press"); }));
  ASSERT_TRUE(
      screens.on_key_hold("jump", [&](Player&, double s) { events.push_back("hold " + held(s)); }));
  ASSERT_TRUE(screens.on_key_release(
      "jump", [&](Player&, double s) { events.push_back("release " + held(s)); }));
  ASSERT_TRUE(screens.on_key_press("LMB", [&](Player&) { events.push_back("LMB"); }));
  // Registering for a name that is not a known key fails, and the callback is not kept for later.
  EXPECT_FALSE(screens.on_key_press("space", [](Player&) {}));
  Player& p = join(w, "ana");
  Controls c;
  c.jump = true;
  w->players().set_controls(p, c);
  // Steps last 0.05 s. The first step gives the press and the next two give holds of 0.05 and 0.10
  // s.
  w.step(3);
  c.jump = false;
  c.dig = true;
  w->players().set_controls(p, c);
  // The dig control is reported as the key LMB. The first of these steps gives both the LMB press
  // and the release of jump after 0.15 s; the second adds nothing, as LMB has only a press
  // callback.
  w.step(2);
  EXPECT_EQ(events,
            (std::vector<std::string>{"ana press", "hold 5", "hold 10", "LMB", "release 15"}));
}

// A world with two achievements: wood unlocks once three t:stick have been crafted, while explore
// has no trigger and needs an explicit unlock.
struct AchievementWorld {
  TestWorld w{{players_package([](Server& s) {
    s.screens().register_achievement("wood", {"Woodworker", "Craft three sticks", "stick.png",
                                              AchievementTrigger{"t:stick", 3}});
    s.screens().register_achievement("explore", {"Explorer", "Go far", "", std::nullopt});
  })}};
  // Runs the craft hooks directly with a finished stack and an empty grid, so no recipe is needed.
  void craft(Player& p, ItemStack result) {
    Inventory grid;
    for (auto& hook : w->hooks().craft) hook(result, p, {}, grid);
  }
};

TEST(Achievements, UnlockOnceAndByCraftTriggers) {
  AchievementWorld a;
  Screens& screens = a.w->screens();
  Player& p = join(a.w, "ana");
  std::vector<std::string> unlocked;
  screens.on_achievement_unlocked(
      [&](Player& pl, const std::string& id) { unlocked.push_back(pl.name() + " " + id); });
  // Only the first unlock gives true. A repeat, an unknown achievement and an unknown player give
  // false and do not reach the callback, which is why "ana explore" appears once below.
  EXPECT_TRUE(screens.unlock_achievement("ana", "explore"));
  EXPECT_FALSE(screens.unlock_achievement("ana", "explore"));
  EXPECT_FALSE(screens.unlock_achievement("ana", "unknown"));
  EXPECT_FALSE(screens.unlock_achievement("nobody", "explore"));
  EXPECT_TRUE(screens.has_achievement("ana", "explore"));
  // Progress adds up stack counts, not crafts: 2 sticks are too few, the 9 stones count for
  // nothing, and 1 more stick makes 3.
  a.craft(p, ItemStack("t:stick", 2));
  EXPECT_FALSE(screens.has_achievement("ana", "wood"));
  a.craft(p, ItemStack("t:stone", 9));
  a.craft(p, ItemStack("t:stick", 1));
  EXPECT_TRUE(screens.has_achievement("ana", "wood"));
  EXPECT_EQ(unlocked, (std::vector<std::string>{"ana explore", "ana wood"}));

  // The progress lives in the player's metadata.
  AchievementProgress progress =
      read_achievement_progress(p.meta().get_string(kAchievementsMetaKey), nullptr);
  EXPECT_EQ(progress.unlocked, (std::set<std::string>{"explore", "wood"}));
  // Stone is missing here because no trigger asks for it.
  EXPECT_EQ(progress.crafted, (std::map<std::string, int>{{"t:stick", 3}}));
  a.w->players().leave("ana");
  join(a.w, "ana");
  EXPECT_TRUE(screens.has_achievement("ana", "wood"));
}

TEST(Achievements, ShownAsAForm) {
  AchievementWorld a;
  Screens& screens = a.w->screens();
  Player& p = join(a.w, "ana");
  join(a.w, "bob");
  a.craft(p, ItemStack("t:stick", 1));
  screens.unlock_achievement("ana", "explore");
  // The first name is the viewer and the second the player whose progress is shown, so the form
  // opens for bob.
  ASSERT_TRUE(screens.show_achievements("bob", "ana"));
  EXPECT_EQ(form_name_of(a.w.server(), "bob"), "engine:achievements");
  // The elements are copied so that the search and `list` work on one vector that does not depend
  // on the form staying open.
  std::vector<FormElement> form = screens.open_form("bob")->elements;
  auto list = std::find_if(form.begin(), form.end(),
                           [](const FormElement& e) { return e.kind == "textlist"; });
  ASSERT_NE(list, form.end());
  // Entries stand in the order of registration. A locked one with a trigger shows its count, here
  // 1 of 3 sticks.
  EXPECT_EQ(list->items(3), (std::vector<std::string>{"[ ] Woodworker: Craft three sticks (1/3)",
                                                      "[x] Explorer: Go far"}));
  EXPECT_EQ(list->arg(4), "0") << "nothing preselected";
  EXPECT_FALSE(screens.show_achievements("bob", "nobody"));
}

TEST(Achievements, ProgressTextIsSafe) {
  Logger log;
  AchievementProgress p{{"a", "b"}, {{"t:x", 4}}};
  EXPECT_EQ(read_achievement_progress(write_achievement_progress(p), &log), p);
  EXPECT_EQ(read_achievement_progress("not table text", &log), AchievementProgress{});
  // The negative count, the count given as a string and the list that is no table are each
  // dropped, which leaves empty progress.
  EXPECT_EQ(read_achievement_progress("return {crafted = {x = -3, y = \"9\"}, unlocked = 5}", &log),
            AchievementProgress{});
}

// The description's first line, without colour, for 2 s at the bottom of the screen.
TEST(WieldName, ShownForTwoSecondsWhenTheNameChanges) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  Player& p = join(w, "ana");
  // Two slots hold the same item with different counts, so that a later switch between them
  // changes the slot but not the name.
  p.inventory().set_stack("main", 1, ItemStack("t:stick", 4));
  p.inventory().set_stack("main", 2, ItemStack("t:stick", 9));
  w.step();
  EXPECT_EQ(screens.wield_name_hud(p), std::nullopt) << "nothing changed yet";
  w->players().select_slot(p, 1);
  w.step();
  ASSERT_TRUE(screens.wield_name_hud(p));
  // The same element serves the whole test: when the time is up its text is emptied, and the next
  // name is written into it under the same id.
  const int id = *screens.wield_name_hud(p);
  HudElement e = *screens.hud_read(p, id);
  EXPECT_EQ(e.kind, "text");
  EXPECT_EQ(e.text, "Stick");
  EXPECT_EQ(e.position, (HudVec{0.5, 1}));
  EXPECT_EQ(e.offset, (HudVec{0, -80}));
  w.step_seconds(1.9);
  EXPECT_EQ(screens.hud_read(p, id)->text, "Stick");
  // The same name in another slot is no change.
  w->players().select_slot(p, 2);
  // By now 2.1 s have passed since the name appeared. Had the move to slot 2 counted as a change,
  // the 2 s would have started again and the text would still be there.
  w.step_seconds(0.2);
  EXPECT_EQ(screens.hud_read(p, id)->text, "");
  // The function gives a distance up from the bottom edge, so 120 becomes an offset of -120.
  screens.set_wield_name_offset([](Player&) { return 120.0; });
  w->players().select_slot(p, 0);
  p.inventory().set_stack("main", 0, ItemStack("t:pick"));
  w.step();
  EXPECT_EQ(screens.hud_read(p, id)->text, "Pick");
  EXPECT_EQ(screens.hud_read(p, id)->offset, (HudVec{0, -120}));
}

TEST(WalkOver, TheBlockUnderfootEveryThreeTenths) {
  std::vector<std::string> walks;
  TestWorld w({players_package([&](Server& s) {
    NodeDef plate = test_block("t:plate");
    plate.on_walk_over = [&](v3i pos, const Node& node, const ObjectRef& who) {
      walks.push_back(node.name + " " + std::to_string(pos.y) + " " + who->player_name());
    };
    s.registry().register_block(plate);
  })});
  load_origin(w);
  w->map().set_block({0, 0, 0}, Node{"t:plate", 0, 0});
  join_at(w, "ana", {0, 0.5, 0});
  // Steps of 0.05 s against an interval of 0.3 s: none after 0.25 s, one after 0.35 s, two after
  // 0.65 s. Ana does not move, so the callback repeats for a player standing still.
  w.step(5);  // 0.25 s
  EXPECT_TRUE(walks.empty());
  w.step(2);  // 0.35 s
  EXPECT_EQ(walks.size(), 1u);
  w.step(6);  // 0.65 s
  EXPECT_EQ(walks, (std::vector<std::string>{"t:plate 0 ana", "t:plate 0 ana"}));
}

TEST(Lightning, StrikesAreRecordedHeardAndReported) {
  TestWorld w({players_package()});
  Lightning* lightning = w->screens().lightning();
  ASSERT_NE(lightning, nullptr);
  std::vector<v3f> reported;
  lightning->on_strike([&](v3f pos) { reported.push_back(pos); });
  // Without a player there is no place to choose, and nothing is recorded or reported; an explicit
  // position needs no player.
  EXPECT_EQ(lightning->strike(), std::nullopt) << "nobody to strike near";
  EXPECT_EQ(lightning->strike(v3f{1, 2, 3}), v3f(1, 2, 3));
  join_at(w, "ana", {0, 0.5, 0});
  w.step();
  // With a player online the place is chosen within 30 blocks of her along x and z, at the height
  // of the surface.
  std::optional<v3f> near = lightning->strike();
  ASSERT_TRUE(near);
  EXPECT_EQ(near->y, -1) << "the default generator's surface";
  EXPECT_LE(std::abs(near->x), 30);
  EXPECT_LE(std::abs(near->z), 30);
  EXPECT_EQ(reported, (std::vector<v3f>{{1, 2, 3}, *near}));
  EXPECT_EQ(lightning->strikes().size(), 2u);
  const SoundEvent& sound = w->screens().sound_log().items().back();
  EXPECT_EQ(sound.spec, (SoundSpec{"engine_lightning", 10, 1}));
  EXPECT_EQ(sound.distance, 500);
  EXPECT_EQ(sound.pos, near);

  lightning->set_auto_strikes(true);
  ASSERT_TRUE(lightning->next_strike_in());
  EXPECT_GE(*lightning->next_strike_in(), 5);
  EXPECT_LE(*lightning->next_strike_in(), 20);
  // The longest wait is 20 s, so 20.5 s must bring at least one strike beyond the two made by
  // hand. More may fit in, hence the lower bound.
  w.step_seconds(20.5, 0.5);
  EXPECT_GE(lightning->strikes().size(), 3u);

  // The setting works on a running world: lightning() turns null, so callers have to check the
  // pointer each time they ask for it.
  w->settings().set("lightning_facility", "false");
  EXPECT_EQ(w->screens().lightning(), nullptr);
}

}  // namespace
}  // namespace engine::testing
