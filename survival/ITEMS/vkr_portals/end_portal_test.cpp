/*
 * Plays the End portal through a real survival world: a player places frames and eyes, and
 * travellers are put into a portal block while the teleport rule is fired by hand. The first
 * fixture covers the ring, from placing the eyes to removing a frame, and the second builds on it
 * for travel in both directions. Many tests loop over a table of cases and open a new world for
 * each, so no case sees the blocks, sounds or jobs of the one before. Platform results are
 * compared as lists of differing cells, which makes a failure name the cell and its block.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

namespace vp = vkr_portals;
using engine::v3f;
using engine::v3i;

// Must carry the name of the package registered below as its prefix.
constexpr const char* kBeast = "test_end:beast";
constexpr v3i kUp{0, 1, 0};

// A creature stand-in.
engine::PackageSpec beast_package() {
  return engine::testing::test_package("test_end", [](engine::Server& s) {
    engine::EntityKind beast;
    beast.initial_properties.max_health = 10;
    s.entities().register_entity(kBeast, beast);
  });
}

// The twelve frame cells around the 3 by 3 area from (0, 1, 0) to (2, 1, 2), side by side
// (south, north, west, east), with the spot outside each from which a player places it.
struct FrameCell {
  v3i cell;
  v3f outside;
};
// Placing from outside makes each frame face inward. The order matters to callers: index 1 is the
// middle of the south side.
std::vector<FrameCell> ring() {
  std::vector<FrameCell> out;
  for (int i = 0; i <= 2; ++i) out.push_back({{i, 1, -1}, {double(i), 0.5, -4}});
  for (int i = 0; i <= 2; ++i) out.push_back({{i, 1, 3}, {double(i), 0.5, 6}});
  for (int i = 0; i <= 2; ++i) out.push_back({{-1, 1, i}, {-4, 0.5, double(i)}});
  for (int i = 0; i <= 2; ++i) out.push_back({{3, 1, i}, {6, 0.5, double(i)}});
  return out;
}

class EndPortal : public ::testing::Test {
 protected:
  // Replaces the world of an earlier call, so references and pointers into the old one, p
  // included, are dead until p is set again below. A failed assertion here leaves this helper but
  // not the calling test.
  void open(std::map<std::string, std::string> settings = {}) {
    testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
    o.inserted.push_back(beast_package());
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  // Writes straight to the map, with no player, protection or facing involved; state is the facing
  // for a frame.
  void set(v3i pos, const char* name, uint8_t state = 0) {
    s().map().set_block(pos, engine::Node{name, 0, state});
  }
  // The player places a frame on the floor, standing at `from`.
  void place_frame(v3i cell, v3f from) {
    p->set_pos(from);
    testing::wield(*p, engine::ItemStack(vp::kEndFrame));
    // The player clicks the floor block under the cell, with the cell itself as the place for the
    // new block.
    ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(cell - kUp, cell)));
    ASSERT_EQ(at(cell), vp::kEndFrame);
  }
  // The player puts an eye from the wielded stack into the frame, standing in the middle.
  void put_eye(v3i frame) {
    // From the middle all twelve frames are at a similar distance. The click's result is not
    // asserted, because some tests expect the eye to be refused.
    p->set_pos({1, 0.5, 1});
    s().interact().secondary(*p, engine::PointedThing::node(frame, frame + kUp));
  }
  // Nine means a full portal, zero none; a number in between would show a partly filled area.
  int portal_blocks() {
    int n = 0;
    for (int x = 0; x <= 2; ++x)
      for (int z = 0; z <= 2; ++z) n += at({x, 1, z}) == vp::kPortalEnd;
    return n;
  }
  // Asks about the joined player, whose name is "ana".
  bool revealed(const char* entry) { return w->game().doc->entry_revealed("ana", "nodes", entry); }
  std::unique_ptr<testing::SurvivalWorld> w;
  // Owned by the world in w and replaced together with it.
  engine::Player* p = nullptr;
};

// The last eye decides, because the check starts from the frame just filled and reads the facing
// of that side. The side that faces outward in the second case must therefore be the one that
// receives the last eye.
TEST_F(EndPortal, TheTwelfthEyeOfAnInwardRingOpensThePortal) {
  struct Case {
    const char* what;
    bool last_side_outward;  // the south side, which gets the last eye, placed from inside
    bool opens;
  };
  const Case cases[] = {
      {"every frame placed from outside", false, true},
      {"the last eye's side faces outward", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    const std::vector<FrameCell> frames = ring();
    for (const FrameCell& f : frames) {
      const bool south = f.cell.z == -1;
      // Standing at z 1, inside the ring, turns the south frames towards -z. The check then looks
      // for the sides from z -2 onwards, away from the area, finds no frame at (-1, 1, -2) and
      // reports no ring.
      place_frame(f.cell, south && c.last_side_outward ? v3f{f.outside.x, 0.5, 1} : f.outside);
    }
    testing::wield(*p, engine::ItemStack::from_string(std::string(vkr_end::kEnderEye) + " 12"));
    // A middle frame, so the closing run has one frame before and one after the place of the last
    // eye.
    const v3i last = frames[1].cell;
    for (const FrameCell& f : frames)
      if (f.cell != last) put_eye(f.cell);
    // With eleven eyes no portal may exist yet. The frame's help entry is revealed by the first
    // eye, the portal's entry not before the ring is complete.
    EXPECT_EQ(portal_blocks(), 0);
    EXPECT_TRUE(revealed(vp::kEndFrame));
    EXPECT_FALSE(revealed(vp::kPortalEnd));
    const size_t sounds = s().screens().sound_log().size();
    put_eye(last);
    EXPECT_EQ(at(last), vp::kEndFrameEye);
    // Twelve eyes for twelve frames: the stack ends empty whether or not the portal opens.
    EXPECT_EQ(p->wielded().get_count(), 0);
    EXPECT_EQ(portal_blocks(), c.opens ? 9 : 0);
    EXPECT_EQ(revealed(vp::kPortalEnd), c.opens);
    // The twelfth eye adds exactly one sound, its own, so opening the portal is silent.
    ASSERT_EQ(s().screens().sound_log().size(), sounds + 1);
    const engine::SoundEvent& sound = s().screens().sound_log().items().back();
    EXPECT_EQ(sound.spec.name, "default_place_node_hard");
    EXPECT_DOUBLE_EQ(sound.spec.gain, 0.5);
    EXPECT_DOUBLE_EQ(sound.distance, 16);
    EXPECT_EQ(sound.pos, v3f(last));
  }
}

// A single frame stands in the world, which keeps the ring out of play. Each case starts with five
// eyes, so four left means that one was used.
TEST_F(EndPortal, AnEyeGoesOnlyIntoAFrameThatIsNotProtected) {
  struct Case {
    const char* what;
    const char* block;
    bool is_protected;
    bool creative;
    const char* block_after;
    int stack_after;
  };
  // The third and fourth flags are protection and creative mode. In creative mode the frame is
  // filled but the stack stays at five; in the last three cases block and stack both stay.
  const Case cases[] = {
      {"a frame", vp::kEndFrame, false, false, vp::kEndFrameEye, 4},
      {"a frame in creative mode", vp::kEndFrame, false, true, vp::kEndFrameEye, 5},
      {"a protected frame", vp::kEndFrame, true, false, vp::kEndFrame, 5},
      {"an eyed frame", vp::kEndFrameEye, false, false, vp::kEndFrameEye, 5},
      {"stone", "vkr_core:stone", false, false, "vkr_core:stone", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({{"creative_mode", c.creative ? "true" : "false"}});
    const v3i frame{2, 1, 0};
    set(frame, c.block, 1);
    // Protects the frame's cell against this player alone, and one violation must be recorded for
    // the refused eye.
    if (c.is_protected)
      s().interact().set_protection_check(
          [frame](v3i pos, const std::string& name) { return pos == frame && name == "ana"; });
    testing::wield(*p, engine::ItemStack::from_string(std::string(vkr_end::kEnderEye) + " 5"));
    put_eye(frame);
    EXPECT_EQ(at(frame), c.block_after);
    EXPECT_EQ(s().map().get_block(frame).state, 1);  // the frame keeps its facing
    EXPECT_EQ(p->wielded().get_count(), c.stack_after);
    EXPECT_EQ(s().interact().protection_violations().size(), c.is_protected ? 1u : 0u);
  }
}

TEST_F(EndPortal, APointedBlocksRightClickHandlerAnswersTheEyeUnlessThePlayerSneaks) {
  struct Case {
    bool sneak;
    const char* wielded;  // the stack after
  };
  const Case cases[] = {{false, "vkr_core:stick"}, {true, "vkr_end:ender_eye 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sneak);
    open();
    const v3i block{2, 1, 0};
    set(block, testing::kClickable);
    engine::Controls controls;
    controls.sneak = c.sneak;
    p->set_controls(controls);
    testing::wield(*p, engine::ItemStack::from_string(std::string(vkr_end::kEnderEye) + " 5"));
    put_eye(block);
    EXPECT_EQ(p->wielded().to_string(), c.wielded);
    EXPECT_EQ(at(block), testing::kClickable);
  }
}

// Creative mode lets the player dig the frames and keeps the single wielded eye from being used
// up, so one eye serves all twelve frames.
TEST_F(EndPortal, RemovingAnyEyedFrameOfTheRingClearsThePortal) {
  open({{"creative_mode", "true"}});
  const std::vector<FrameCell> frames = ring();
  for (const FrameCell& f : frames) place_frame(f.cell, f.outside);
  testing::wield(*p, engine::ItemStack(vkr_end::kEnderEye));
  for (const FrameCell& f : frames) put_eye(f.cell);
  ASSERT_EQ(portal_blocks(), 9);
  // Each round removes one frame and restores it, so the next round starts from a complete ring
  // again. Going through all twelve covers the check from each side and from each place within a
  // side.
  for (const FrameCell& f : frames) {
    SCOPED_TRACE(engine::text_of(f.cell));
    p->set_pos(f.outside);
    // Digging is done with an empty hand; the eye has to be wielded again afterwards, since
    // place_frame also changes the wielded stack.
    testing::wield(*p, engine::ItemStack());
    ASSERT_TRUE(testing::dig_as_player(*w, *p, f.cell).dug);
    EXPECT_EQ(portal_blocks(), 0);
    // Put back, the frame's eye opens the portal again.
    place_frame(f.cell, f.outside);
    testing::wield(*p, engine::ItemStack(vkr_end::kEnderEye));
    put_eye(f.cell);
    EXPECT_EQ(portal_blocks(), 9);
  }
}

// The End portal block the travellers use, and where one stands in it (on its low plate).
constexpr v3i kPortal{5, 1, 5};
// The portal cell is centred on y 1 and its plate ends 7/16 below that: 1 - 0.4375 = 0.5625.
constexpr v3f kInPortal{5, 0.5625, 5};
// The platform's centre with the normal layout.
constexpr v3i kCentre{100, -26999, 0};

// Uses a lone portal block without a ring, because the teleport rule looks at the block and its
// objects and not at the frames.
class EndPortalTravel : public EndPortal {
 protected:
  void open_travel(std::map<std::string, std::string> settings = {}) {
    open(std::move(settings));
    set(kPortal, vp::kPortalEnd);
  }
  // The traveller steps into the portal and the teleport rule fires on it.
  void travel(const engine::ObjectRef& object) {
    object->set_pos(kInPortal);
    // Fires the rule for this one block at once, so the tests need not wait for its interval.
    ASSERT_TRUE(s().rules().run_rule_now(vp::kEndTeleportRule, kPortal));
  }
  // Looks the player up among the objects around its position, as the rule itself does. Null if no
  // player is found there.
  engine::ObjectRef player_ref() {
    for (const engine::ObjectRef& o : s().entities().objects_in_radius(p->get_pos(), 0.1))
      if (o->is_player()) return o;
    return nullptr;
  }
  // Appears away from the portal; travel moves it in.
  engine::ObjectRef stick() {
    return s().entities().spawn_item({0, 3, 0}, engine::ItemStack("vkr_core:stick"));
  }
  // The platform's cells that do not hold what a fresh platform holds.
  std::vector<std::string> platform_faults() {
    std::vector<std::string> out;
    for (int dy = 0; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        for (int dz = -2; dz <= 2; ++dz) {
          const v3i cell = kCentre + v3i{dx, dy, dz};
          const std::string name = at(cell);
          if (name != (dy == 0 ? vp::kObsidian : "air"))
            out.push_back(engine::text_of(cell) + " " + name);
        }
    return out;
  }
};

TEST_F(EndPortalTravel, OutsideTheEndItLeadsOntoTheArrivalPlatformBuiltAgainAtEveryTrip) {
  open_travel();
  EXPECT_EQ(w->game().vkr_vars->mg_end_platform_pos, kCentre);
  // Stays null if no rule has the label, which the assertion below catches before the pointer is
  // used.
  const engine::TimedRule* rule = nullptr;
  for (const engine::TimedRule& r : s().rules().timed_rules())
    if (r.label == vp::kEndTeleportRule) rule = &r;
  ASSERT_NE(rule, nullptr);
  EXPECT_DOUBLE_EQ(rule->interval, 1);
  EXPECT_EQ(rule->chance, 1);
  EXPECT_EQ(rule->nodes, std::vector<std::string>{vp::kPortalEnd});
  // A known yaw to start from, so that the quarter turn on arrival shows.
  p->set_yaw(0);
  travel(player_ref());
  EXPECT_EQ(p->get_pos(), v3f(kCentre + kUp));
  EXPECT_DOUBLE_EQ(p->yaw(), std::numbers::pi / 2);
  EXPECT_EQ(w->game().vkr_worlds->last_dimension("ana"), "end");
  const engine::SoundEvent& sound = s().screens().sound_log().items().back();
  EXPECT_EQ(sound.spec.name, "vkr_portals_teleport");
  EXPECT_DOUBLE_EQ(sound.spec.gain, 0.5);
  EXPECT_EQ(sound.pos, v3f(kCentre + kUp));
  // The End was not generated yet: the platform is made once its area is there.
  w->step_seconds(3);
  EXPECT_EQ(platform_faults(), std::vector<std::string>{});

  // Ground content put on it since goes again at the next trip; built blocks stay.
  const v3i dirt_room = kCentre + v3i{1, 1, 1}, bricks_room = kCentre + v3i{-1, 1, -1};
  // Dirt and bricks each go once into the floor and once into the free room, so both wanted blocks
  // are tried against both kinds of content.
  const v3i dirt_floor = kCentre + v3i{-2, 0, 2}, bricks_floor = kCentre + v3i{2, 0, -2};
  set(dirt_room, "vkr_core:dirt");
  set(dirt_floor, "vkr_core:dirt");
  set(bricks_room, vkr_end::kEndBricks);
  set(bricks_floor, vkr_end::kEndBricks);
  // The platform's area is loaded by now, so the rule rebuilds it within this call and the results
  // are checked without stepping the world.
  travel(stick());
  EXPECT_EQ(at(dirt_room), "air");
  EXPECT_EQ(at(dirt_floor), vp::kObsidian);
  // The bricks in the floor at y offset 0 come before those in the room at offset 1.
  EXPECT_EQ(platform_faults(),
            (std::vector<std::string>{engine::text_of(bricks_floor) + " " + vkr_end::kEndBricks,
                                      engine::text_of(bricks_room) + " " + vkr_end::kEndBricks}));
}

TEST_F(EndPortalTravel, ThePlatformLeavesCellsTheTravellerMayNotChange) {
  struct Case {
    const char* what;
    bool player;
    const char* name;  // the name the protection check is asked with
  };
  const Case cases[] = {{"a player", true, "ana"}, {"a dropped item", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_travel();
    // The End's rock already stands where the platform goes.
    w->world().activate_area(kCentre - v3i{3, 3, 3}, kCentre + v3i{3, 3, 3});
    // One cell that should become obsidian and one that should become air. Neither is the centre,
    // so the platform check still ends normally.
    const v3i kept_floor = kCentre + v3i{-1, 0, -1}, kept_room = kCentre + v3i{1, 2, 1};
    std::set<std::string> asked;
    // Notes the names used for the platform's three layers, leaving out questions about other
    // heights, and protects the two chosen cells from everyone.
    s().interact().set_protection_check([&](v3i pos, const std::string& name) {
      if (pos.y >= kCentre.y && pos.y <= kCentre.y + 2) asked.insert(name);
      return pos == kept_floor || pos == kept_room;
    });
    travel(c.player ? player_ref() : stick());
    // All questions about the platform must carry the traveller's name, and for a dropped item
    // that is the empty one.
    EXPECT_EQ(asked, std::set<std::string>{c.name});
    // Both protected cells still hold the rock that was there before, while the rest of the
    // platform is finished.
    EXPECT_EQ(platform_faults(),
              (std::vector<std::string>{engine::text_of(kept_floor) + " vkr_core:stone",
                                        engine::text_of(kept_room) + " vkr_core:stone"}));
  }
}

// Counts the scheduler's jobs to see how many checks are waiting, since a waiting check is one
// deferred job.
TEST_F(EndPortalTravel, OnePlatformCheckAtATimeAndNoneWhileABuiltBlockHoldsTheCentre) {
  open_travel();
  engine::ObjectRef a = stick(), b = stick(), c = stick();
  // While the platform's area is not there, one check waits for it, however many come.
  const size_t jobs = s().scheduler().pending_jobs();
  travel(a);
  EXPECT_EQ(s().scheduler().pending_jobs(), jobs + 1);
  // The centre is still listed as being checked, so the second stick must not add a job.
  travel(b);
  EXPECT_EQ(s().scheduler().pending_jobs(), jobs + 1);
  // Long enough for the waiting check to find the area loaded and build the platform.
  w->step_seconds(3);
  EXPECT_EQ(platform_faults(), std::vector<std::string>{});
  // A built block in the centre: the build leaves it, and no check stays behind.
  set(kCentre, vkr_end::kEndBricks);
  const size_t before = s().scheduler().pending_jobs();
  // The bricks are no ground content, so the build passes over them and the centre is still not
  // obsidian afterwards. The check then has to drop out instead of deferring itself again.
  travel(c);
  EXPECT_EQ(s().scheduler().pending_jobs(), before);
  EXPECT_EQ(at(kCentre), vkr_end::kEndBricks);
}

TEST_F(EndPortalTravel, InTheEndItLeadsPlayersToTheirSpawnAndEverythingElseToTheWorldSpawn) {
  struct Case {
    const char* what;
    const char* traveller;  // "player", "item" or "creature"
    const char* bed;        // the player's bed spawn, "" for none
    v3f destination;
  };
  // Matches the static_spawnpoint setting passed to open below.
  const v3f world_spawn{3, 4, 3};
  const Case cases[] = {
      {"a player with a bed spawn", "player", "(7,5,7)", {7, 5, 7}},
      {"a player without one", "player", "", world_spawn},
      {"a dropped item", "item", "", world_spawn},
      {"a creature", "creature", "", world_spawn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({{"static_spawnpoint", "(3,4,3)"}});
    const VkrVars& v = *w->game().vkr_vars;
    // Lies 80 cells above the lower bound of the End, so the rule takes the portal as one in the
    // End and uses the spawn points.
    const v3i portal{5, v.mg_end_min + 80, 5};
    testing::clear_scene(*w, portal, 3);
    set(portal - kUp, vkr_end::kEndStone);
    set(portal, vp::kPortalEnd);
    // The portal's centre minus 7/16, the same standing height as in kInPortal.
    const v3f inside{5, portal.y - 0.4375, 5};
    engine::ObjectRef traveller;
    if (std::string(c.traveller) == "player") {
      p->meta().set_string("vkr_beds:spawn", c.bed);
      traveller = player_ref();
    } else if (std::string(c.traveller) == "item") {
      traveller = s().entities().spawn_item(inside, engine::ItemStack("vkr_core:stick"));
    } else {
      traveller = s().entities().spawn_entity(inside, kBeast);
    }
    ASSERT_NE(traveller, nullptr);
    traveller->set_pos(inside);
    // A trip out of the End must leave the yaw alone, unlike arrival on the platform.
    traveller->set_yaw(1);
    ASSERT_TRUE(s().rules().run_rule_now(vp::kEndTeleportRule, portal));
    EXPECT_EQ(traveller->get_pos(), c.destination);
    EXPECT_DOUBLE_EQ(traveller->yaw(), 1);
    // The dimension is recorded for players, so there is nothing to compare for items and
    // creatures.
    if (traveller->is_player()) {
      EXPECT_EQ(w->game().vkr_worlds->last_dimension("ana"), "overworld");
    }
  }
}

// The value under kFrame1 only has to be non-empty. The rule swaps the block and returns before it
// reaches the objects, which is why the item stays where it was.
TEST_F(EndPortalTravel, AnOlderPortalBlockTurnsIntoCobweb) {
  open_travel();
  s().map().meta(kPortal)->set_string(vp::kFrame1, "(4,1,5)");
  const engine::ObjectRef item = stick();
  travel(item);
  EXPECT_EQ(at(kPortal), vp::kCobweb);
  EXPECT_EQ(item->get_pos(), kInPortal);
}

TEST_F(EndPortalTravel, AnObjectBesideThePortalHoldsUpThoseListedAfterIt) {
  open_travel();
  set(kPortal - v3i{1, 0, 0}, vp::kEndFrame);
  // The player stands on the frame beside the portal, within reach of its centre.
  p->set_pos({4.4, 1.3125, 5});
  // Spawned after the player joined, and expected behind the player in the rule's list of objects.
  // The player's y of 1.3125 rounds up to 2, a cell without a portal, so the run ends before the
  // item's turn.
  const engine::ObjectRef item = stick();
  item->set_pos(kInPortal);
  ASSERT_TRUE(s().rules().run_rule_now(vp::kEndTeleportRule, kPortal));
  EXPECT_EQ(item->get_pos(), kInPortal);
  // Once the player has stepped off, the item goes.
  p->set_pos({0, 0.5, 0});
  // The player is now outside the radius of 1 around the portal, so the item is reached and
  // arrives one cell above the platform's centre.
  ASSERT_TRUE(s().rules().run_rule_now(vp::kEndTeleportRule, kPortal));
  EXPECT_EQ(item->get_pos(), v3f(kCentre + kUp));
}

}  // namespace
}  // namespace survival
