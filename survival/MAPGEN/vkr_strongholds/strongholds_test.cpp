// The strongholds: the 128 planned positions of each kind of world, the shrine built where a
// chunk holds one (moved inside the chunk, once), nothing built again after a restart, and
// the eye of ender flying toward the planned strongholds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/queries.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/MAPGEN/vkr_strongholds/vkr_strongholds.h"
#include "survival/MAPGEN/vkr_structures/structures_test_support.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"
#include "survival/game.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;
using Entries = std::vector<vkr_structures::StructureEntry>;

// Both spellings are searched because the shrine builder turns some plain frames into the eye
// variant; a search for the plain name alone would count fewer than 12 whenever an eye was rolled.
const std::vector<std::string> kFrames = {"vkr_portals:end_portal_frame",
                                          "vkr_portals:end_portal_frame_eye"};

// The given settings replace the whole map that structure_options prepared, so a case lists
// everything it needs; the seed goes through structure_options.
testing::SurvivalWorldOptions world(std::map<std::string, std::string> settings,
                                    std::string seed = "1") {
  testing::SurvivalWorldOptions o = structures_testing::structure_options(std::move(seed));
  o.settings = std::move(settings);
  return o;
}

// Returns the registry's list by value, so a test can hold it and later compare it with the
// package's own list, which changes as shrines are built.
Entries registered(testing::SurvivalWorld& w) {
  return w.game().vkr_structures->get_registered_structures("stronghold");
}

std::vector<v3i> positions(const Entries& list) {
  std::vector<v3i> out;
  for (const auto& e : list) out.push_back(e.pos);
  return out;
}

// The lower and upper y of a case mirror the planner: one above the bedrock top to 48 above the
// overworld's bottom, or exactly three above the bedrock top in classic superflat, where both
// bounds are therefore equal.
TEST(VkrStrongholds, EachWorldKindPlansItsStrongholdsFromTheSeed) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> settings;
    size_t count;
    int32_t y_min, y_max;
  };
  const Case cases[] = {
      {"a normal world", {}, 128, -57, -14},
      {"a v7 world", {{"mg_name", "v7"}}, 128, -57, -14},
      {"classic superflat", {{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}, 128, 8, 8},
      {"classic superflat at ground 20",
       {{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}, {"mgflat_ground_level", "20"}},
       128,
       20,
       20},
      {"plain flat is a normal world", {{"mg_name", "flat"}}, 128, -57, -14},
      {"singlenode", {{"mg_name", "singlenode"}}, 0, 0, 0},
  };
  // The counts add up to 128, and list order is ring order, so i runs through the list once while
  // ring and n walk the rings.
  constexpr int kRings[] = {3, 6, 10, 15, 21, 28, 36, 9};
  // Each ring is 1280 wide, so the outer bound is the least distance plus 1280: 1408 gives 2688
  // for the first ring.
  constexpr double kLeast[] = {1408, 4480, 7552, 10624, 13696, 16768, 19840, 22912};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld w(world(c.settings));
    ASSERT_TRUE(w.ok());
    const Entries list = registered(w);
    ASSERT_EQ(list.size(), c.count);
    EXPECT_EQ(positions(w.game().vkr_strongholds->strongholds), positions(list));
    size_t i = 0;
    // The count is part of the condition because the singlenode list is empty and list[i] would
    // read past its end.
    for (int ring = 0; ring < 8 && c.count; ++ring)
      for (int n = 0; n < kRings[ring]; ++n, ++i) {
        const vkr_structures::StructureEntry& e = list[i];
        EXPECT_FALSE(e.generated);
        EXPECT_GE(e.pos.y, c.y_min);
        EXPECT_LE(e.pos.y, c.y_max);
        // Within the ring's distances (up to the rounding of x and z).
        const double d = std::hypot(e.pos.x, e.pos.z);
        // Rounding moves x and z by at most half a block each, which shifts the distance by at
        // most about 0.71, so a slack of 1 is enough.
        EXPECT_GE(d, kLeast[ring] - 1) << i;
        EXPECT_LE(d, kLeast[ring] + 1280 + 1) << i;
      }
    // A second call changes nothing.
    w.game().vkr_strongholds->init_strongholds();
    // The planner's initialized_ flag must stop the second call; without it the list would double
    // to 256 entries.
    EXPECT_EQ(positions(registered(w)), positions(list));
    EXPECT_EQ(w.game().vkr_strongholds->strongholds.size(), c.count);
  }
}

TEST(VkrStrongholds, TheFirstRingsThreeLie120DegreesApart) {
  for (const char* seed : {"1", "2", "12345", "-7"}) {
    SCOPED_TRACE(seed);
    testing::SurvivalWorld w(world({}, seed));
    ASSERT_TRUE(w.ok());
    const Entries list = registered(w);
    ASSERT_EQ(list.size(), 128u);
    // The modulo closes the circle, so the third stronghold is also compared with the first.
    for (int n = 0; n < 3; ++n) {
      const v3i a = list[n].pos, b = list[(n + 1) % 3].pos;
      double turn = std::atan2(b.z, b.x) - std::atan2(a.z, a.x);
      // Folds the difference into half a turn either way: from 170 to -70 degrees the raw
      // difference is -240, which becomes 120.
      turn = std::remainder(turn, 2 * std::numbers::pi);
      // Rounding to whole blocks at 1408 or more from the origin turns a position by about 0.03
      // degrees at most, so two of them stay within the 0.1 allowed.
      EXPECT_NEAR(std::abs(turn) * 180 / std::numbers::pi, 120, 0.1);
    }
  }
}

TEST(VkrStrongholds, OneSeedGivesOneListAnotherSeedAnother) {
  testing::SurvivalWorld a(world({}, "4242")), b(world({}, "4242")), c(world({}, "4243"));
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(positions(registered(a)), positions(registered(b)));
  EXPECT_NE(positions(registered(a)), positions(registered(c)));
}

// The frames of the shrines in the box.
std::vector<v3i> frames(engine::Server& s, v3i p1, v3i p2) {
  return s.queries().find_in_area(p1, p2, kFrames).positions;
}

// Needs at least one cell, which is why the caller asserts the count first. Takes the middle of
// the bounding box in x and z and the lowest y. The division truncates toward zero, which does no
// harm while the frames lie evenly around a block, as their sums are then even.
v3i frame_centre(const std::vector<v3i>& cells) {
  v3i lo = cells.front(), hi = cells.front();
  for (const v3i& p : cells) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
}

TEST(VkrStrongholds, AShrineIsMovedInsideItsChunkAndBuiltOnce) {
  struct Case {
    const char* what;
    v3i offset;  // of the stronghold from the chunk's lowest corner
    v3i centre;  // of the shrine's frames, from that corner
  };
  // The shrine reaches 6 to each side. Offset 6 still fits, as 6 - 6 is 0, and stays; offset 5
  // would reach -1 and goes to 0 + 6 + 1 = 7. At the other end 73 + 6 = 79 stays, while 74 would
  // reach 80 and goes to 79 - 6 - 1 = 72.
  const Case cases[] = {
      {"x 3 of 0 to 79", {3, 40, 40}, {7, 40, 40}}, {"x 6 of 0 to 79", {6, 40, 40}, {6, 40, 40}},
      {"x 5 and z 74", {5, 40, 74}, {7, 40, 72}},   {"z 73 of 0 to 79", {40, 40, 73}, {40, 40, 73}},
      {"at the corner", {0, 0, 79}, {7, 0, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld w(world({}));
    ASSERT_TRUE(w.ok());
    engine::Server& s = w.server();
    VkrStrongholds& sh = *w.game().vkr_strongholds;
    // Copied before the build, since generate_strongholds overwrites the entry's position with the
    // moved one.
    const v3i planned = sh.strongholds[1].pos;
    // The chunk is laid around the stronghold, rather than the stronghold into a chunk, so that
    // the planned position has exactly the case's offset.
    const v3i minp = planned - c.offset, maxp = minp + v3i{79, 79, 79};
    w.world().activate_area(minp - v3i{8, 0, 8}, maxp + v3i{8, 10, 8});
    sh.generate_strongholds(minp, maxp);
    // The box is 8 wider than the chunk in x and z, so a shrine that was not moved would still be
    // found whole and fail on its centre.
    const std::vector<v3i> built = frames(s, minp - v3i{8, 0, 8}, maxp + v3i{8, 10, 8});
    ASSERT_EQ(built.size(), 12u);
    // The frames sit two blocks above the position the shrine is built at.
    EXPECT_EQ(frame_centre(built), (minp + c.centre + v3i{0, 2, 0}));
    EXPECT_EQ(sh.strongholds[1].pos, minp + c.centre);
    EXPECT_TRUE(sh.strongholds[1].generated);
    // The registry keeps the planned position, unbuilt.
    EXPECT_EQ(registered(w)[1].pos, planned);
    // The registry got a copy of the list during planning, so neither the move nor the generated
    // flag reaches it.
    EXPECT_FALSE(registered(w)[1].generated);
    // The same chunk again builds nothing.
    for (const v3i& p : built) s.map().remove_block(p);
    // With the first frames removed, a frame found after this call could only come from a second
    // build.
    sh.generate_strongholds(minp, maxp);
    EXPECT_TRUE(frames(s, minp, maxp).empty());
  }
}

TEST(VkrStrongholds, AShrineWhoseChunkWasGeneratedInAnEarlierRunIsNotBuiltAgain) {
  testing::SurvivalWorld w(world({{"mg_name", "v7"}}));
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  const v3i planned = w.game().vkr_strongholds->strongholds[0].pos;
  // Here the shrine comes from real chunk generation through the registered hook, not from a
  // direct call as in the test above.
  const v3i minp = engine::testing::generate_at(s, planned);
  const v3i maxp = minp + v3i{79, 79, 79};
  const std::vector<v3i> first = frames(s, minp, maxp);
  ASSERT_EQ(first.size(), 12u);
  EXPECT_TRUE(w.game().vkr_strongholds->strongholds[0].generated);

  ASSERT_TRUE(w.restart());
  // Server and stronghold list are looked up again, as the restart loads the game anew and plans
  // the list from the seed.
  engine::Server& s2 = w.server();
  VkrStrongholds& sh = *w.game().vkr_strongholds;
  // The planned position is back even if the first run moved the shrine, because the moved
  // position is not saved.
  EXPECT_EQ(sh.strongholds[0].pos, planned);
  EXPECT_FALSE(sh.strongholds[0].generated);
  // The chunks around it: none of them builds it, and its own chunk keeps the one shrine.
  w.world().activate_area(minp, maxp);
  size_t found = frames(s2, minp, maxp).size();
  // Chunks are 80 wide, so these six offsets give the neighbours that share a face with the
  // shrine's chunk.
  for (const v3i& side : {v3i{80, 0, 0}, v3i{-80, 0, 0}, v3i{0, 80, 0}, v3i{0, -80, 0},
                          v3i{0, 0, 80}, v3i{0, 0, -80}}) {
    const v3i other = engine::testing::generate_at(s2, minp + side);
    found += frames(s2, other, other + v3i{79, 79, 79}).size();
  }
  EXPECT_EQ(found, 12u);
  // The flag stays false although the shrine stands: the hook did not run again for the chunk
  // already generated, and the neighbours do not contain the planned position.
  EXPECT_FALSE(sh.strongholds[0].generated);
}

class EyeOfEnder : public ::testing::Test {
 protected:
  // Throws one of five eyes while pointing at nothing and checks that the stack shrinks to 4.
  // Returns the flying eye's object, or nullptr if the throw left none. The player joins at x 0
  // and z 0, so a stronghold's position is also its direction from the thrower.
  engine::ObjectRef throw_eye(testing::SurvivalWorld& w) {
    engine::Server& s = w.server();
    engine::Player& p = w.join("ana", {0, 0.5, 0});
    testing::wield(p, engine::ItemStack::from_string(std::string(vkr_end::kEnderEye) + " 5"));
    s.interact().primary(p, engine::PointedThing());
    EXPECT_EQ(p.wielded().get_count(), 4);
    for (const engine::ObjectRef& o : s.entities().all_objects())
      if (o->is_valid() && o->kind_name() == vkr_end::kEnderEye) return o;
    return nullptr;
  }
};

TEST_F(EyeOfEnder, FliesTowardTheNearestPlannedStronghold) {
  for (const char* seed : {"1", "99"}) {
    SCOPED_TRACE(seed);
    testing::SurvivalWorld w(world({}, seed));
    ASSERT_TRUE(w.ok());
    const Entries list = registered(w);
    ASSERT_EQ(list.size(), 128u);
    v3i nearest = list.front().pos;
    // Compares distances in x and z alone, leaving out the height, as the checks below do.
    for (const auto& e : list)
      if (std::hypot(e.pos.x, e.pos.z) < std::hypot(nearest.x, nearest.z)) nearest = e.pos;
    const engine::ObjectRef eye = throw_eye(w);
    ASSERT_NE(eye, nullptr);
    const engine::v3f v = eye->get_velocity();
    const double along = std::hypot(v.x, v.z), away = std::hypot(nearest.x, nearest.z);
    // Both sides are scaled to length 1, so only the heading is tested and not the eye's speed.
    EXPECT_NEAR(v.x / along, nearest.x / away, 1e-6);
    EXPECT_NEAR(v.z / along, nearest.z / away, 1e-6);
  }
}

TEST_F(EyeOfEnder, InASinglenodeWorldTheThrownEyeIsDropped) {
  testing::SurvivalWorld w(world({{"mg_name", "singlenode"}}));
  ASSERT_TRUE(w.ok());
  // The eye is used up here as well, since throw_eye checks the count of 4 before it looks for the
  // object.
  EXPECT_EQ(throw_eye(w), nullptr);
  // Compares the whole itemstring, so only a single eye written without a count is counted.
  size_t dropped = 0;
  for (const engine::ObjectRef& o : w.server().entities().all_objects())
    if (o->is_valid() && o->kind_name() == VkrItemEntity::kKind &&
        o->entity()->field("itemstring").as_string() == vkr_end::kEnderEye)
      ++dropped;
  EXPECT_EQ(dropped, 1u);
}

}  // namespace
}  // namespace survival
