#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

namespace vp = vkr_portals;
using engine::v3i;

constexpr const char* kTestFire = "test_portal:fire";
constexpr const char* kTorch = "test_portal:torch";
constexpr const char* kChest = "test_portal:chest";
constexpr const char* kBeast = "test_portal:beast";

// A fire stand-in whose construct handler tries the lighting, as the fire package's fire
// blocks do; a torch stand-in for an inside cell; a ground-content block with an inventory.
engine::PackageSpec portal_standins(std::shared_ptr<Game*> game) {
  // The package is set up while the world starts, before the Game can be handed over. The handlers
  // therefore share a slot holding a pointer, which open() fills once the world is up.
  return engine::testing::test_package("test_portal", [game](engine::Server& s) {
    engine::NodeDef fire = engine::testing::test_block(kTestFire, {{"fire", 1}});
    fire.blocks_movement = false;
    fire.on_construct = [game](v3i pos) {
      // The slot is still null during startup, so a fire constructed then does nothing.
      if (*game && (*game)->vkr_portals) (*game)->vkr_portals->light_nether_portal(pos);
    };
    s.registry().register_block(fire);
    // Its group is torch and not fire, so light_nether_portal must refuse it inside a frame.
    engine::NodeDef torch = engine::testing::test_block(kTorch, {{"torch", 1}});
    torch.blocks_movement = false;
    s.registry().register_block(torch);
    s.registry().register_block(engine::testing::test_block(kChest, {{"container", 2}}));
    engine::EntityKind beast;
    beast.initial_properties.max_health = 10;
    s.entities().register_entity(kBeast, beast);
  });
}

class NetherPortal : public ::testing::Test {
 protected:
  void open(std::map<std::string, std::string> settings = {}) {
    auto game = std::make_shared<Game*>(nullptr);
    testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
    o.inserted.push_back(portal_standins(game));
    w = std::make_unique<testing::SurvivalWorld>(o);
    // A fatal assertion leaves only this function. On a failed start the slot stays null and the
    // calling test goes on.
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    *game = &w->game();
  }
  engine::Server& s() { return w->server(); }
  VkrPortals& portals() { return *w->game().vkr_portals; }
  std::string at(v3i p) { return s().map().get_block(p).name; }
  void set(v3i p, const std::string& name) { s().map().set_block(p, engine::Node{name, 0, 0}); }
  // A frame of obsidian, width by height outside, with the corners and the inside as given.
  void frame(v3i lower, int facing, int width = 4, int height = 5,
             const char* corners = vp::kObsidian, const char* inside = "air") {
    // Loads the surroundings of the frame with a margin, so blocks can be set and the search
    // around the frame reads loaded cells.
    w->world().activate_area(lower - v3i{8, 8, 8}, lower + v3i{8, 12, 8});
    // The far column is set last, so a fire placed inside meets an unfinished frame and cannot
    // light it while it is being built.
    for (int a = 0; a < width; ++a)
      for (int u = 0; u < height; ++u) {
        const bool edge_a = a == 0 || a == width - 1, edge_u = u == 0 || u == height - 1;
        set(cell(lower, facing, a, u), edge_a && edge_u     ? corners
                                       : (edge_a || edge_u) ? vp::kObsidian
                                                            : inside);
      }
  }
  // Repeats the mapping of across and up to world cells on its own, so the tests do not depend on
  // the helper in the code they check.
  static v3i cell(v3i lower, int facing, int a, int u) {
    return facing == 0 ? lower + v3i{a, u, 0} : lower + v3i{0, u, a};
  }
  // Missing metadata and an unset key both read as empty text, which lets one comparison cover the
  // unmarked corners.
  std::string meta(v3i p, const char* key) {
    const engine::BlockMeta* m = s().map().find_meta(p);
    return m ? m->get_string(key) : std::string();
  }
  // Looks at a 4 by 5 rectangle whatever size the frame was built with; a lit portal gives 6.
  int portal_blocks(v3i lower, int facing) {
    int n = 0;
    for (int a = 0; a < 4; ++a)
      for (int u = 0; u < 5; ++u) n += at(cell(lower, facing, a, u)) == vp::kPortal;
    return n;
  }
  // A lit portal gives 16, the 20 cells less the 4 corners.
  int cells_with_metadata(v3i lower, int facing) {
    int n = 0;
    for (int a = 0; a < 4; ++a)
      for (int u = 0; u < 5; ++u) n += !meta(cell(lower, facing, a, u), vp::kFrame1).empty();
    return n;
  }
  std::unique_ptr<testing::SurvivalWorld> w;
};

// Goes through sizes, corner blocks, contents and dimensions in both planes. The last two cases
// use a correct frame in a place that is neither overworld nor Nether, so the dimension check
// alone refuses them.
TEST_F(NetherPortal, OnlyAFourByFiveFrameWithAFreeInsideLights) {
  open();
  const VkrVars& v = *w->game().vkr_vars;
  struct Case {
    const char* what;
    v3i lower;
    int width, height;
    const char* corners;
    const char* inside;
    bool lights;
  };
  const Case cases[] = {
      {"obsidian corners", {0, 5, 0}, 4, 5, vp::kObsidian, "air", true},
      {"stone corners", {0, 5, 10}, 4, 5, "vkr_core:stone", "air", true},
      {"no corners", {0, 5, 20}, 4, 5, "air", "air", true},
      {"fire inside", {0, 5, 30}, 4, 5, vp::kObsidian, "vkr_fire:eternal_fire", true},
      {"in the Nether", {0, v.mg_nether_min + 60, 0}, 4, 5, vp::kObsidian, "air", true},
      {"3 wide", {20, 5, 0}, 3, 5, vp::kObsidian, "air", false},
      {"5 wide", {20, 5, 10}, 5, 5, vp::kObsidian, "air", false},
      {"4 high", {20, 5, 20}, 4, 4, vp::kObsidian, "air", false},
      {"6 high", {20, 5, 30}, 4, 6, vp::kObsidian, "air", false},
      {"a torch inside", {40, 5, 0}, 4, 5, vp::kObsidian, kTorch, false},
      {"stone inside", {40, 5, 10}, 4, 5, vp::kObsidian, "vkr_core:stone", false},
      {"in the End", {0, v.mg_end_min + 60, 0}, 4, 5, vp::kObsidian, "air", false},
      {"in the void", {0, v.mg_end_max + 200, 0}, 4, 5, vp::kObsidian, "air", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int facing : {0, 1}) {
      // Frames along z stand 100 cells away from those along x, and the cases are at least 10
      // apart, so a search cannot reach a neighbour's frame.
      const v3i lower = c.lower + (facing == 1 ? v3i{100, 0, 0} : v3i{0, 0, 0});
      frame(lower, facing, c.width, c.height, c.corners, c.inside);
      // The lighting starts from a bottom frame block, the kind of cell a player points at.
      EXPECT_EQ(portals().light_nether_portal(cell(lower, facing, 1, 0)), c.lights) << facing;
      EXPECT_EQ(portal_blocks(lower, facing), c.lights ? 6 : 0) << facing;
    }
  }
}

TEST_F(NetherPortal, TheSearchReachesFromBeforeTheFramesLowerEndButNotBeyondItsOtherEnd) {
  open();
  struct Case {
    int facing;
    int offset;  // along the frame's axis, from the lower corner, at the height of the inside
    bool lights;
  };
  // An offset of -1 puts the lower corner at d = 1 in the search, which is found, and -3 puts it
  // at d = 3, the last distance tried. An offset of 4 would need d = -4, one step outside the
  // range.
  const Case cases[] = {{0, -1, true}, {0, 4, false}, {1, -1, true},
                        {1, 4, false}, {0, -3, true}, {1, 2, true}};
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets its own frame 10 cells further along x, out of reach of the earlier ones.
    const v3i lower{10 * i++, 5, 0};
    frame(lower, c.facing);
    const v3i fire = cell(lower, c.facing, c.offset, 1);
    EXPECT_EQ(portals().light_nether_portal(fire), c.lights) << c.facing << " " << c.offset;
  }
}

TEST_F(NetherPortal, AFrameSharingObsidianWithALitPortalDoesNotLight) {
  open();
  const v3i lower{0, 5, 0};
  // Two frames side by side that share a column, the first one lit.
  frame(lower, 0);
  // The second frame starts at x = 3, the far column of the first, so both use the same obsidian
  // there.
  frame(lower + v3i{3, 0, 0}, 0);
  // Both frames are in reach of this cell. The search runs from low to high offsets, so the first
  // frame is met at d = -1 before the second at d = 2.
  ASSERT_TRUE(portals().light_nether_portal(lower + v3i{1, 1, 0}));
  // The first frame now fails by its own marks and the second by the marks on the shared column.
  EXPECT_FALSE(portals().light_nether_portal(lower + v3i{1, 1, 0}));  // lit already
  EXPECT_FALSE(portals().light_nether_portal(lower + v3i{4, 1, 0}));
  EXPECT_EQ(portal_blocks(lower + v3i{3, 0, 0}, 0), 0);
  // A frame along z whose lower corner is a frame block of the lit portal's top.
  const v3i corner = lower + v3i{1, 4, 0};
  for (int a = 0; a < 4; ++a)
    for (int u = 0; u < 5; ++u) {
      if (a == 0 && u == 0) continue;  // the lit portal's obsidian
      const bool inside = a >= 1 && a <= 2 && u >= 1 && u <= 3;
      set(cell(corner, 1, a, u), inside ? "air" : vp::kObsidian);
    }
  EXPECT_FALSE(portals().light_nether_portal(corner + v3i{0, 1, 1}));
  // The refused attempts have left the lit portal whole.
  EXPECT_EQ(portal_blocks(lower, 0), 6);
}

TEST_F(NetherPortal, LightingFillsTheInsideAndMarksEveryCellButTheCorners) {
  open();
  for (int facing : {0, 1}) {
    SCOPED_TRACE(facing);
    const v3i lower{facing * 20, 40, 5};
    frame(lower, facing);
    // The seed is set to the same value again before the height search below, so both draw the
    // same random start and must agree on the height.
    s().random().seed(7);
    ASSERT_TRUE(portals().light_nether_portal(cell(lower, facing, 1, 1)));
    const v3i upper = lower + (facing == 0 ? v3i{3, 4, 0} : v3i{0, 4, 3});
    // Taken from one inside cell and then compared with the others, which shows that they share
    // one target.
    const std::string target = meta(cell(lower, facing, 1, 1), vp::kTarget);
    for (int a = 0; a < 4; ++a)
      for (int u = 0; u < 5; ++u) {
        const v3i p = cell(lower, facing, a, u);
        const bool corner = (a == 0 || a == 3) && (u == 0 || u == 4);
        const bool inside = a >= 1 && a <= 2 && u >= 1 && u <= 3;
        EXPECT_EQ(at(p), inside ? vp::kPortal : vp::kObsidian) << a << "," << u;
        if (inside) {
          // The state of a portal block records the plane of its frame.
          EXPECT_EQ(s().map().get_block(p).state, facing);
        }
        EXPECT_EQ(meta(p, vp::kFrame1), corner ? "" : engine::text_of(lower)) << a << "," << u;
        EXPECT_EQ(meta(p, vp::kFrame2), corner ? "" : engine::text_of(upper)) << a << "," << u;
        EXPECT_EQ(meta(p, vp::kTarget), corner ? "" : target) << a << "," << u;
      }
    // From the overworld to the Nether at x + 1 of the lower corner, the same z, at the
    // height the Nether height search gives.
    s().random().seed(7);
    const int y = portals().find_nether_target_y(lower.x + 1, lower.z);
    EXPECT_EQ(target, engine::text_of({lower.x + 1, y, lower.z}));
  }
}

// The noise field is not predicted here; the test only holds the result to the limits that follow
// from the random start.
TEST_F(NetherPortal, TheNetherHeightSearchFindsTheCavernFloorFromARandomStart) {
  open();
  const VkrVars& v = *w->game().vkr_vars;
  for (int i = 0; i < 20; ++i) {
    const int y = portals().find_nether_target_y(i * 37, -i * 11);
    EXPECT_GE(y, v.mg_lava_nether_max + 1);
    // The highest start is 5 below the bedrock limit, and a search that ends at once adds 2 to it.
    EXPECT_LE(y, v.mg_bedrock_nether_top_min - 5 + 2);
  }
}

// Generator settings are fixed when a world starts, so each case opens a world of its own instead
// of using the fixture.
TEST(NetherPortalDestination, ANetherPortalLeadsToAnOverworldHeightByTheGenerator) {
  struct Case {
    std::map<std::string, std::string> settings;
    int min_y, max_y;
  };
  // The first range comes from adding 40 and 96 to an overworld bottom of -62. The flat worlds
  // have one possible height: the default ground of 8 gives 10, and a ground of 20 gives 22.
  const Case cases[] = {
      {{}, -22, 34},
      {{{"mg_name", "flat"}}, 10, 10},
      {{{"mg_name", "flat"}, {"mgflat_ground_level", "20"}}, 22, 22},
  };
  for (const Case& c : cases) {
    testing::SurvivalWorld w(testing::with_standins(c.settings));
    ASSERT_TRUE(w.ok());
    engine::Server& s = w.server();
    const v3i lower{0, w.game().vkr_vars->mg_nether_min + 60, 0};
    w.world().activate_area(lower - v3i{2, 2, 2}, lower + v3i{6, 7, 2});
    // The height is drawn anew at each lighting, so ten rounds test the range better than one.
    for (int repeat = 0; repeat < 10; ++repeat) {
      for (int a = 0; a < 4; ++a)
        for (int u = 0; u < 5; ++u)
          s.map().set_block(
              lower + v3i{a, u, 0},
              engine::Node{(a == 0 || a == 3 || u == 0 || u == 4) ? vp::kObsidian : "air", 0, 0});
      ASSERT_TRUE(w.game().vkr_portals->light_nether_portal(lower + v3i{1, 1, 0}));
      const auto target =
          engine::text_to_pos(s.map().find_meta(lower + v3i{1, 1, 0})->get_string(vp::kTarget));
      ASSERT_TRUE(target);
      // x is one more than the frame's corner and z is unchanged; there is no scaling between the
      // dimensions.
      EXPECT_EQ((*target)[0], lower.x + 1);
      EXPECT_EQ((*target)[2], lower.z);
      EXPECT_GE((*target)[1], c.min_y);
      EXPECT_LE((*target)[1], c.max_y);
      // The next round needs an unmarked frame, since marked obsidian refuses to light. Breaking
      // one frame block clears the marks, and the loop above then puts the block back.
      s.map().set_block(lower + v3i{0, 1, 0}, engine::Node{"air", 0, 0});  // breaks the portal
      ASSERT_EQ(s.map().get_block(lower + v3i{1, 1, 0}).name, "air");
    }
  }
}

TEST_F(NetherPortal, DiggingAFrameBlockDestroysThePortalButACornerDoesNot) {
  open({{"creative_mode", "true"}});  // the hand digs obsidian at once
  engine::Player& p = testing::join_on_floor(*w);
  struct Case {
    const char* what;
    int a, u;  // the dug frame cell
    bool destroyed;
  };
  // The second case digs, in a frame along x, the very cell that destroy_portal uses as its guard.
  // It shows that the guard does not stop the first call.
  const Case cases[] = {
      {"a corner", 0, 0, false},
      {"the frame block above the lower corner", 0, 1, true},
      {"a bottom frame block", 2, 0, true},
      {"a top frame block", 1, 4, true},
      {"the far side", 3, 2, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int facing : {0, 1}) {
      // Later cases stand one cell further on. They would touch an earlier frame if it were not
      // cleared at the end of each round.
      const v3i lower = facing == 0 ? v3i{-2, 1, 2 + i} : v3i{2 + i, 1, -2};
      frame(lower, facing);
      ASSERT_TRUE(portals().light_nether_portal(cell(lower, facing, 1, 1)));
      // In front of the dug block, two cells away from the frame's plane.
      const v3i dug = cell(lower, facing, c.a, c.u);
      // The player has to stand close to the block and on the free side of the frame, or the dig
      // would not reach it.
      p.set_pos(facing == 0 ? engine::v3f{double(dug.x), 0.5, dug.z - 2.0}
                            : engine::v3f{dug.x - 2.0, 0.5, double(dug.z)});
      ASSERT_TRUE(testing::dig_as_player(*w, p, dug).dug);
      EXPECT_EQ(portal_blocks(lower, facing), c.destroyed ? 0 : 6) << facing;
      // Either all 16 marks are gone or none is; a partly marked frame could not be lit again.
      EXPECT_EQ(cells_with_metadata(lower, facing), c.destroyed ? 0 : 16) << facing;
      // Cleared for good: the frame can be lit again once it is whole.
      set(cell(lower, facing, c.a, c.u), vp::kObsidian);
      // After a dug corner the portal is still lit, so another lighting would be refused and is
      // not tried.
      if (c.destroyed) {
        EXPECT_TRUE(portals().light_nether_portal(cell(lower, facing, 1, 1)));
      }
      // Turning the frame into air also breaks a portal that is still lit, which leaves the place
      // free for the next round.
      for (int a = 0; a < 4; ++a)
        for (int u = 0; u < 5; ++u) set(cell(lower, facing, a, u), "air");
    }
    ++i;
  }
}

// Here the destruction starts from an inside block, while the digging test starts from the frame.
TEST_F(NetherPortal, RemovingOnePortalBlockRemovesTheWholePortal) {
  open();
  const v3i lower{0, 5, 0};
  frame(lower, 1);
  ASSERT_TRUE(portals().light_nether_portal(lower + v3i{0, 1, 1}));
  s().map().remove_block(lower + v3i{0, 2, 2});  // as an explosion does
  // One block was removed by hand; the other five must have gone through destroy_portal.
  EXPECT_EQ(portal_blocks(lower, 1), 0);
  EXPECT_EQ(cells_with_metadata(lower, 1), 0);
  for (int u = 0; u < 5; ++u) EXPECT_EQ(at(lower + v3i{0, u, 0}), vp::kObsidian);
}

TEST_F(NetherPortal, FlintAndSteelOnTheFrameLightsItAndUnlocksTheAchievementOutsideTheNether) {
  open();
  engine::Player& p = testing::join_on_floor(*w);
  // The action is taken from the obsidian definition itself, so the test also covers its
  // registration and not just ignite.
  const OnIgnite* ignite = vkr_fire::kOnIgnite.get(*s().registry().block(vp::kObsidian));
  ASSERT_NE(ignite, nullptr);
  const v3i nether_lower{0, w->game().vkr_vars->mg_nether_min + 60, 0};
  struct Case {
    const char* what;
    v3i lower;
    bool achievement;
  };
  // The Nether comes first because an achievement stays unlocked. In the other order the case that
  // expects none would find the one from the overworld.
  const Case cases[] = {{"in the Nether", nether_lower, false},
                        {"in the overworld", {3, 1, 4}, true}};
  const Doc& doc = *w->game().doc;
  ASSERT_TRUE(doc.entry_exists("nodes", vp::kPortal));
  // Checked before the first lighting, so the later check proves that the lighting revealed the
  // entry.
  EXPECT_FALSE(doc.entry_revealed("ana", "nodes", vp::kPortal));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame(c.lower, 0);
    const v3i pointed = c.lower + v3i{1, 0, 0};
    EXPECT_TRUE((*ignite)(p.shared_from_this(),
                          engine::PointedThing::node(pointed, pointed + v3i{0, 1, 0})));
    EXPECT_EQ(portal_blocks(c.lower, 0), 6);
    EXPECT_TRUE(w->world().logged("[vkr_portal] Nether portal activated at " +
                                  engine::text_of(pointed) + "."));
    EXPECT_EQ(s().screens().has_achievement("ana", "vkr:buildNetherPortal"), c.achievement);
    EXPECT_TRUE(doc.entry_revealed("ana", "nodes", vp::kPortal)) << "in either dimension";
  }
  // Plain obsidian: nothing to light, the fire starter sets its own fire.
  set({-5, 1, -5}, vp::kObsidian);
  // False hands the action back to the fire starter. The position is far enough from the overworld
  // frame lit above.
  EXPECT_FALSE(
      (*ignite)(p.shared_from_this(), engine::PointedThing::node({-5, 1, -5}, {-5, 2, -5})));
}

// The fire's handler calls light_nether_portal and not ignite, so the portal appears but the
// player's log line, help entry and achievement do not.
TEST_F(NetherPortal, AFireBlockLightsTheFrameWithoutLogOrAchievement) {
  open();
  testing::join_on_floor(*w);
  const v3i lower{3, 1, 4};
  frame(lower, 0);
  set(lower + v3i{2, 1, 0}, kTestFire);
  // No call to the portal code is needed here; placing the fire has already lit the frame.
  EXPECT_EQ(portal_blocks(lower, 0), 6);
  EXPECT_FALSE(w->world().logged("Nether portal activated"));
  EXPECT_FALSE(s().screens().has_achievement("ana", "vkr:buildNetherPortal"));
  EXPECT_FALSE(w->game().doc->entry_revealed("ana", "nodes", vp::kPortal));
  // A fire placed one cell before the lower end, in the plane, lights a frame too.
  const v3i second{3, 1, 10};
  frame(second, 1);
  set(second + v3i{0, 1, -1}, kTestFire);
  // The fire stood one cell outside the frame and is no part of the portal.
  EXPECT_EQ(portal_blocks(second, 1), 6);
}

// Standing in the lower inside cell of a portal: moved to the cell's centre, an object
// drops half a block onto the frame.
bool in_cell(engine::v3f pos, v3i cell) {
  // x and z must match exactly, since a teleport puts the object on the cell's centre. For a cell
  // at height 2, heights from 1.5 to 2 pass.
  return pos.x == cell.x && pos.z == cell.z && pos.y <= cell.y && pos.y >= cell.y - 0.5;
}

// Sets up a journey up to the point where somebody steps into the portal. Tests can first change
// the destination and then call step_in and let time pass.
class NetherPortalTravel : public NetherPortal {
 protected:
  // A lit overworld portal along z with ana and a dropped item standing in it; the rule
  // fires on every run.
  void SetUp() override {
    open();
    ana = &testing::join_on_floor(*w);
    frame(lower, 1);
    ASSERT_TRUE(portals().light_nether_portal(lower + v3i{0, 1, 1}));
    const auto t = engine::text_to_pos(meta(lower + v3i{0, 1, 1}, vp::kTarget));
    ASSERT_TRUE(t);
    // The stored coordinates are whole numbers, so cutting them to int loses nothing.
    target = v3i{static_cast<int>((*t)[0]), static_cast<int>((*t)[1]), static_cast<int>((*t)[2])};
    // The rule normally runs by chance. This replaces the dice so that the teleport rule fires at
    // each interval and other rules do not fire at all.
    s().rules().set_rule_dice(
        [](const engine::TimedRule& r, v3i, int) { return r.label == vp::kTeleportRule; });
  }
  void step_in(bool with_beast = true) {
    // The player and the creature take the two lower inside cells side by side, so one firing can
    // find both.
    ana->set_pos(engine::v3f(lower + v3i{0, 1, 1}));
    if (!with_beast) return;
    beast = s().entities().spawn_entity(engine::v3f(lower + v3i{0, 1, 2}), kBeast);
    ASSERT_TRUE(beast);
  }
  engine::v3f ana_pos() { return ana->get_pos(); }
  // A frame along z, while the arrival portal is built along x; both planes therefore take part in
  // one journey.
  const v3i lower{3, 1, 2};
  v3i target;
  engine::Player* ana = nullptr;
  engine::ObjectRef beast;
};

// The travel tests replace the dice, so the real interval and chance are checked separately here.
TEST_F(NetherPortalTravel, TheTeleportRuleRunsEverySecondWithChanceTwoOnPortalBlocks) {
  for (const engine::TimedRule& r : s().rules().timed_rules()) {
    if (r.label != vp::kTeleportRule) continue;
    EXPECT_DOUBLE_EQ(r.interval, 1);
    EXPECT_EQ(r.chance, 2);
    EXPECT_EQ(r.nodes, std::vector<std::string>{vp::kPortal});
    // Ends the test at the first rule with this label; reaching the failure below means that none
    // was registered.
    return;
  }
  ADD_FAILURE() << "no teleport rule";
}

TEST_F(NetherPortalTravel, ObjectsTravelThreeSecondsAfterAFiringAndArriveInAPortalLeadingBack) {
  step_in();
  // The rule has fired by now, but the delay of 3 s is still running.
  w->step_seconds(1.5);
  EXPECT_TRUE(in_cell(ana_pos(), lower + v3i{0, 1, 1})) << "moved before 3 s";
  // At 5.5 s in all, the firing, the loading of the area, the building and the delay have had time
  // to finish.
  w->step_seconds(4);
  // The arrival portal stands along x with its lower inside cell at the destination.
  EXPECT_TRUE(in_cell(ana_pos(), target));
  // build_portal returns its lower corner plus (1, 1, 0); taking that away gives the corner back.
  const v3i arrival_lower = target + v3i{-1, -1, 0};
  EXPECT_EQ(portal_blocks(arrival_lower, 0), 6);
  EXPECT_EQ(cells_with_metadata(arrival_lower, 0), 16);
  EXPECT_EQ(meta(target, vp::kTarget).empty(), false);
  EXPECT_TRUE(w->world().logged("[vkr_portal] Destination Nether portal generated at " +
                                engine::text_of(arrival_lower + v3i{3, 4, 0}) + "!"));
  EXPECT_TRUE(w->world().logged("[vkr_portal] ana teleported to Nether portal at " +
                                engine::text_of(target) + "."));
  EXPECT_EQ(w->game().vkr_worlds->last_dimension("ana"), "nether");
  // The creature travelled too (its handle may have been stored and made anew with the
  // area it arrived in).
  const auto there = s().entities().objects_in_radius(engine::v3f(target), 0.01);
  EXPECT_TRUE(std::any_of(there.begin(), there.end(),
                          [](const engine::ObjectRef& o) { return o->kind_name() == kBeast; }));
  // Cooling off: not sent back during 4 s, then back 3 s after a firing of the arrival.
  EXPECT_TRUE(portals().cooling_off(ana->id()));
  const v3i back = engine::cell_of(engine::v3f(lower + v3i{0, 1, 1}));
  // About 8.5 s have passed. The wait may have just ended, but a new firing would need 3 s more
  // before it moves anyone.
  w->step_seconds(3);
  EXPECT_GT(engine::distance(ana_pos(), engine::v3f(back)), 100);
  w->step_seconds(6);
  // The arrival portal leads back to the portal block that fired first, which may be a neighbour
  // of the cell the player stood in, and the player then drops half a cell. That is why a distance
  // is checked and not the exact cell.
  EXPECT_LT(engine::distance(ana_pos(), engine::v3f(back)), 1.5);
}

TEST_F(NetherPortalTravel, TheArrivalPortalSparesBlocksWithAnInventory) {
  // The destination is loaded and a chest with an item stands in the arrival portal's rim.
  w->world().activate_area(target - v3i{8, 8, 8}, target + v3i{8, 8, 8});
  // This is the lower corner of the first spot build_portal tries, so that spot must be refused
  // and another one taken.
  const v3i chest = target + v3i{-1, -1, 0};
  set(chest, kChest);
  s().map().meta(chest)->inventory().set_size("main", 1);
  // The slot is filled because only a block inventory with something in it makes a spot unusable
  // by that rule.
  s().map().meta(chest)->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stick 7"));
  step_in();
  w->step_seconds(5.5);
  EXPECT_EQ(at(chest), kChest);
  EXPECT_EQ(s().map().find_meta(chest)->inventory().get_stack("main", 0).to_string(),
            "vkr_core:stick 7");
  // The portal stands at another spot, and the first portal leads there.
  const auto t = engine::text_to_pos(meta(lower + v3i{0, 1, 1}, vp::kTarget));
  ASSERT_TRUE(t);
  const v3i moved{static_cast<int>((*t)[0]), static_cast<int>((*t)[1]), static_cast<int>((*t)[2])};
  // A changed target shows that arrival_loaded rewrote the marks of the source portal; without
  // that it would still name the refused spot.
  EXPECT_NE(moved, target);
  EXPECT_EQ(at(moved), vp::kPortal);
  // The first traveller already goes to the new spot, not just those who come later.
  EXPECT_TRUE(in_cell(ana_pos(), moved));
}

TEST_F(NetherPortalTravel, TheArrivalPortalAsksTheProtectionForTheTraveller) {
  std::vector<std::string> asked;
  // In the first spot tried this is an inside cell, at across 2 and up 3. It is refused for ana
  // only.
  const v3i protected_cell = target + v3i{1, 2, 0};
  s().interact().set_protection_check([&](v3i pos, const std::string& name) {
    if (pos == protected_cell) asked.push_back(name);
    return pos == protected_cell && name == "ana";
  });
  // The creature stays out so that the journey, and with it the name asked about, belongs to the
  // player.
  step_in(false);
  w->step_seconds(5.5);
  // Without this the next check would pass on an empty list and prove nothing.
  EXPECT_FALSE(asked.empty());
  EXPECT_TRUE(std::all_of(asked.begin(), asked.end(),
                          [](const std::string& n) { return n == "ana" || n.empty(); }));
  EXPECT_NE(at(protected_cell), vp::kPortal);
  const auto t = engine::text_to_pos(meta(lower + v3i{0, 1, 1}, vp::kTarget));
  ASSERT_TRUE(t);
  // Spots differ from the target only in height and z, never in x, so one of these two has to have
  // changed.
  EXPECT_NE((*t)[1] == target.y && (*t)[2] == target.z, true);
}

}  // namespace
}  // namespace survival
