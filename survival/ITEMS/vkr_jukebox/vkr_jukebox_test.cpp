/*
 * Exercises the jukebox with two joined players: clicks put discs in and throw them out, and the
 * checks read back the sound log, the HUD elements, the dropped entities and the block's own
 * inventory. Every test starts with two empty jukeboxes on the map, so it can tell what belongs to
 * a block from what belongs to a player. Clicks go through the engine's interact layer instead of
 * calling the mod, and the five-second limit of the text line is tested by stepping the world by
 * hand. The last test reads the registry and the crafting results instead.
 */
#include "survival/ITEMS/vkr_jukebox/vkr_jukebox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using vkr_jukebox::kJukebox;
using vkr_jukebox::record_item;

// gtest builds a new fixture for each test, so the world, its sound log and its entities start
// over and no test sees another's discs. The two player pointers are borrowed from the world and
// are null until SetUp has run.
class Jukebox : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so a world that did not start never
    // leads to use of the null player pointers.
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    ana = &testing::join_on_floor(w, "ana");
    bob = &w.join("bob", {0, 0.5, 2});
    for (engine::v3i pos : {kFirst, kSecond})
      s().map().set_block(pos, engine::Node{kJukebox, 0, 0});
  }
  engine::Server& s() { return w.server(); }
  VkrJukebox& box() { return *w.game().vkr_jukebox; }
  // Right-clicks the jukebox holding the stack; gives back what the player then holds.
  engine::ItemStack click(engine::Player& p, engine::v3i pos, const engine::ItemStack& stack) {
    // Wielding first replaces whatever the hand held, so the returned stack shows the effect of
    // this click alone: empty when the disc went in, unchanged when it was refused.
    testing::wield(p, stack);
    s().interact().secondary(p, engine::PointedThing::node(pos, pos + engine::v3i{0, 1, 0}));
    return p.wielded();
  }
  engine::ItemStack held_by(engine::v3i pos) {
    return s().map().meta(pos)->inventory().get_stack("main", 0);
  }
  // The tracks a player hears now.
  std::vector<std::string> playing(const std::string& name) {
    // A track counts as playing from its Play event until a Stop event with the same handle turns
    // up in the log. Elapsed time plays no part, and sounds without the track prefix are left out.
    std::vector<std::string> out;
    for (const engine::SoundEvent& e : s().screens().sounds_heard(name)) {
      if (e.kind != engine::SoundEvent::Kind::Play) continue;
      bool stopped = false;
      for (const engine::SoundEvent& f : s().screens().sound_log().items())
        if (f.kind == engine::SoundEvent::Kind::Stop && f.handle == e.handle) stopped = true;
      if (!stopped && e.spec.name.rfind("vkr_jukebox_track_", 0) == 0) out.push_back(e.spec.name);
    }
    return out;
  }
  std::vector<std::pair<int, engine::HudElement>> lines(engine::Player& p) {
    // The HUD id is kept beside each element so that a test can tell a line that was rewritten in
    // place from one that was removed and added again.
    std::vector<std::pair<int, engine::HudElement>> out;
    for (const auto& [id, e] : engine::testing::hud_of(s(), p))
      if (e.text.rfind("Now playing", 0) == 0) out.push_back({id, e});
    return out;
  }
  std::string line_for(int n) {
    // Discs count from 1 and the table from 0, so disc 3 reads row 2.
    const RecordRow& row = VkrJukebox::recorddata()[static_cast<size_t>(n - 1)];
    return std::string("Now playing: ") + row.author + "—" + row.title;
  }
  std::vector<engine::ObjectRef> dropped(const std::string& item) {
    std::vector<engine::ObjectRef> out;
    // Validity and the entity pointer are tested before the field is read, as the list may hold
    // objects that have no entity. The item string must match exactly.
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (o->is_valid() && o->entity() && o->entity()->field("itemstring").as_string() == item)
        out.push_back(o);
    return out;
  }

  static constexpr engine::v3i kFirst{2, 1, 0};
  static constexpr engine::v3i kSecond{-2, 1, 0};
  testing::SurvivalWorld w{testing::with_standins()};
  engine::Player* ana = nullptr;
  engine::Player* bob = nullptr;
};

TEST_F(Jukebox, InsertingDiscThreePlaysItToThatPlayerWithTheLineForFiveSeconds) {
  EXPECT_TRUE(click(*ana, kFirst, engine::ItemStack(record_item(3))).is_empty());
  EXPECT_EQ(held_by(kFirst), engine::ItemStack(record_item(3)));
  EXPECT_EQ(playing("ana"), std::vector<std::string>{"vkr_jukebox_track_3"});
  EXPECT_TRUE(playing("bob").empty());
  // The click's last logged event must be the track itself for this to pick the right entry.
  const engine::SoundEvent& track = s().screens().sound_log().items().back();
  EXPECT_EQ(track.spec.gain, 1);
  EXPECT_EQ(track.to, "ana");
  ASSERT_EQ(lines(*ana).size(), 1u);
  // Copied and not bound by reference, because lines() returns a temporary vector that is gone
  // after this statement.
  const engine::HudElement line = lines(*ana).front().second;
  EXPECT_EQ(line.text, line_for(3));
  EXPECT_EQ(line.position, (engine::HudVec{0.5, 0.8}));
  EXPECT_EQ(line.offset, (engine::HudVec{0, 0}));
  EXPECT_EQ(line.size, (engine::HudVec{100, 100}));
  EXPECT_EQ(line.number, 0x55FFFF);
  EXPECT_TRUE(lines(*bob).empty());
  // The line is checked on both sides of its limit: still there at 4.9 s, gone at 5.1 s. The track
  // goes on after the line has vanished.
  w.step_seconds(4.9);
  EXPECT_EQ(lines(*ana).size(), 1u);
  w.step_seconds(0.2);
  EXPECT_TRUE(lines(*ana).empty());
  EXPECT_EQ(playing("ana"), std::vector<std::string>{"vkr_jukebox_track_3"});
}

// Disc 3 goes in at 0 s and disc 5 at 3 s, so their timers end at 5 s and 8 s. The line must
// survive the check at 7 s and be gone at 8.2 s. An equal id before and after shows that the
// existing element was changed.
TEST_F(Jukebox, ASecondDiscWithinFiveSecondsTakesOverTheTrackAndTheSameLine) {
  click(*ana, kFirst, engine::ItemStack(record_item(3)));
  const int id = lines(*ana).front().first;
  w.step_seconds(3);
  click(*ana, kSecond, engine::ItemStack(record_item(5)));
  EXPECT_EQ(playing("ana"), std::vector<std::string>{"vkr_jukebox_track_5"});
  ASSERT_EQ(lines(*ana).size(), 1u);
  EXPECT_EQ(lines(*ana).front().first, id);
  EXPECT_EQ(lines(*ana).front().second.text, line_for(5));
  // The first timer runs out 5 s after the first disc and leaves the newer line alone.
  w.step_seconds(4);
  EXPECT_EQ(lines(*ana).size(), 1u);
  w.step_seconds(1.2);
  EXPECT_TRUE(lines(*ana).empty());
}

TEST_F(Jukebox, AFullJukeboxThrowsItsDiscOutAndKeepsTheNewOneOut) {
  click(*ana, kFirst, engine::ItemStack(record_item(3)));
  // A click on a full jukebox only ejects, it does not swap: disc 3 comes out, disc 6 stays in the
  // hand and the block ends up empty.
  EXPECT_EQ(click(*ana, kFirst, engine::ItemStack(record_item(6))),
            engine::ItemStack(record_item(6)));
  EXPECT_TRUE(held_by(kFirst).is_empty());
  const std::vector<engine::ObjectRef> thrown = dropped(record_item(3));
  ASSERT_EQ(thrown.size(), 1u);
  // The disc appears in the cell above the block, at (2, 2, 0). Exact comparison works because the
  // test does not step the world between the click and this check.
  EXPECT_EQ(thrown.front()->get_pos(), engine::v3f(kFirst + engine::v3i{0, 1, 0}));
  EXPECT_EQ(thrown.front()->yaw(), std::numbers::pi / 2);
  EXPECT_TRUE(playing("ana").empty());
  EXPECT_TRUE(lines(*ana).empty());
  // Anything but a disc does nothing to an empty jukebox.
  EXPECT_EQ(click(*ana, kFirst, engine::ItemStack("vkr_core:dirt", 3)),
            engine::ItemStack("vkr_core:dirt", 3));
  EXPECT_TRUE(held_by(kFirst).is_empty());
}

TEST_F(Jukebox, AnotherPlayerTakingTheDiscOutStopsOnlyTheirOwnMusic) {
  click(*ana, kFirst, engine::ItemStack(record_item(2)));
  click(*bob, kSecond, engine::ItemStack(record_item(7)));
  // Bob's track came from the second jukebox, yet emptying the first one silences him, while ana
  // goes on hearing disc 2 although it has left the block. Music follows the player who clicks,
  // not the block.
  click(*bob, kFirst, engine::ItemStack());
  EXPECT_EQ(dropped(record_item(2)).size(), 1u);
  EXPECT_TRUE(playing("bob").empty());
  EXPECT_TRUE(lines(*bob).empty());
  EXPECT_EQ(playing("ana"), std::vector<std::string>{"vkr_jukebox_track_2"});
  EXPECT_EQ(lines(*ana).size(), 1u);
}

TEST_F(Jukebox, DiggingAJukeboxWithADiscThrowsItNearbyAndStopsTheDiggersTrack) {
  click(*ana, kFirst, engine::ItemStack(record_item(4)));
  testing::wield(*ana, engine::ItemStack());
  ASSERT_TRUE(testing::dig_as_player(w, *ana, kFirst).dug);
  const std::vector<engine::ObjectRef> thrown = dropped(record_item(4));
  ASSERT_EQ(thrown.size(), 1u);
  const engine::v3f at = thrown.front()->get_pos();
  EXPECT_EQ(at.y, kFirst.y);
  // The disc may land up to half a block off centre on x and z, in tenths. An offset of 0.3 gives
  // 3 and passes; 0.25 gives 2.5, which is 0.5 away from the rounded value, and fails. The small
  // tolerance absorbs floating-point error.
  for (double offset : {at.x - kFirst.x, at.z - kFirst.z}) {
    EXPECT_LE(std::abs(offset), 0.5 + 1e-9);
    EXPECT_NEAR(offset * 10, std::round(offset * 10), 1e-9);  // steps of 0.1
  }
  EXPECT_TRUE(playing("ana").empty());
  EXPECT_TRUE(lines(*ana).empty());
}

TEST_F(Jukebox, AProtectedJukeboxRefusesClicksAndInventoryActions) {
  // A true result means the player is refused, so this bars ana from the first jukebox and nobody
  // from anything else.
  s().interact().set_protection_check(
      [](engine::v3i pos, const std::string& name) { return pos == kFirst && name == "ana"; });
  // Violations are counted against this starting value: the refused click adds one and the refused
  // inventory move a second.
  const size_t violations = s().interact().protection_violations().size();
  EXPECT_EQ(click(*ana, kFirst, engine::ItemStack(record_item(1))),
            engine::ItemStack(record_item(1)));
  EXPECT_TRUE(held_by(kFirst).is_empty());
  EXPECT_TRUE(playing("ana").empty());
  EXPECT_EQ(s().interact().protection_violations().size(), violations + 1);
  // Moving a disc in from the player's list is refused by the put guard.
  ana->inventory().set_stack("main", 5, engine::ItemStack(record_item(1)));
  EXPECT_FALSE(s().inventories().inventory_move(*ana, "current_player", "main", 5,
                                                "block:" + engine::text_of(kFirst), "main", 0, 0));
  EXPECT_EQ(s().interact().protection_violations().size(), violations + 2);
  EXPECT_TRUE(held_by(kFirst).is_empty());
  // Bob is not refused.
  EXPECT_TRUE(click(*bob, kFirst, engine::ItemStack(record_item(1))).is_empty());
}

TEST_F(Jukebox, ALeavingPlayerIsForgotten) {
  click(*bob, kFirst, engine::ItemStack(record_item(8)));
  // Checked before leaving, so that the zero counts afterwards show a removal and not an entry
  // that was never made.
  EXPECT_EQ(box().active_tracks.count("bob"), 1u);
  s().players().leave("bob");
  EXPECT_EQ(box().active_tracks.count("bob"), 0u);
  EXPECT_EQ(box().active_huds.count("bob"), 0u);
  EXPECT_EQ(box().hud_sequence_numbers.count("bob"), 0u);
  // Six seconds carry the world past the five-second timer that the click started, so it fires
  // after its player has gone.
  w.step_seconds(6);  // the pending timer finds nobody
}

TEST_F(Jukebox, DiscsAndTheJukeboxAreRegisteredWithTheirRecipes) {
  const engine::Registry& reg = s().registry();
  for (int n = 1; n <= 8; ++n) {
    const engine::ItemDef* def = reg.item(record_item(n));
    // Fatal, because the lines below dereference the definition; the streamed number tells which
    // disc is missing.
    ASSERT_NE(def, nullptr) << n;
    EXPECT_EQ(def->group("music_record"), n);
    EXPECT_EQ(def->stack_max, 1);
    const RecordRow& row = VkrJukebox::recorddata()[static_cast<size_t>(n - 1)];
    // The registered description carries colour codes, so they are stripped before comparing with
    // the plain table text.
    EXPECT_EQ(engine::strip_colors(def->description),
              std::string("Music Disc\n") + row.author + "—" + row.title);
    EXPECT_EQ(def->inventory_image, std::string("vkr_jukebox_record_") + row.id + ".png");
  }
  const engine::ItemStack wood("vkr_core:wood"), diamond("vkr_core:diamond");
  // The nine stacks fill a grid of width 3 row by row, which puts the diamond in the centre with
  // wood all round.
  const auto [result, rest] = s().crafting().craft_result(
      engine::CraftMethod::Normal, 3, {wood, wood, wood, wood, diamond, wood, wood, wood, wood});
  EXPECT_EQ(result.item, engine::ItemStack(kJukebox));
  const auto [fuel, left] =
      s().crafting().craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(kJukebox)});
  EXPECT_EQ(fuel.time, 15);
  EXPECT_EQ(reg.group_rating(kJukebox, "container"), 7);
}

}  // namespace
}  // namespace survival
