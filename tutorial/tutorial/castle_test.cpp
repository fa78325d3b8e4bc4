/*
 * Checks the generated castle for what the lessons rely on: sectors placed with their metadata,
 * standing room at the teleport targets, signs, switches, chests, and spawners that finish their
 * work. The suite builds one world and shares it through a static pointer, so changes made by one
 * test stay for those that run after it. The spawner test needs the spawners still in place when
 * it starts, so a test put before it must not step the world past their first drop. Expected
 * positions are mostly read from Tutorial, which makes a test fail when map and code drift apart.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/world/area_loader.h"
#include "engine/world/queries.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

using engine::v3f;
using engine::v3i;

// The shipped castle, generated as a new tutorial world generates it: its four sectors
// (the castle lies in x 0-90, z 22-92), forced active so that their timers run.
class Castle : public ::testing::Test {
 protected:
  // The pointer is stored before the first assertion, so TearDownTestSuite frees the world even
  // when an assertion ends this function early.
  static void SetUpTestSuite() {
    testing::TutorialWorldOptions o;
    o.generate = true;
    w = new testing::TutorialWorld(o);
    ASSERT_TRUE(w->ok());
    ASSERT_TRUE(w->server().area_loader().prepare_area_now(kLow, kHigh));
    w->server().force_active(kLow, kHigh);
  }
  static void TearDownTestSuite() {
    delete w;
    w = nullptr;
  }
  static engine::Map& map() { return w->server().map(); }
  // A block name without a definition counts as not walkable.
  static bool walkable(v3i p) {
    const engine::NodeDef* def = w->server().registry().block(map().get_block(p).name);
    return def && def->blocks_movement;
  }
  // A player standing at pos has a floor under the feet and room for the body.
  static bool free_on_floor(v3f pos) {
    // Raising the point half a block keeps a position on the face between floor and body from
    // being taken for the floor cell.
    const v3i feet = engine::cell_of(pos + v3f{0, 0.5, 0});
    // With the feet in y 1, the block at y 0 must stop movement and those at y 1 and y 2 must not.
    return walkable(feet - v3i{0, 1, 0}) && !walkable(feet) && !walkable(feet + v3i{0, 1, 0});
  }
  // The sign test writes this same box as literals, so a change here has to be made there too.
  static inline const v3i kLow{-32, -32, -32}, kHigh{127, 47, 127};
  static inline testing::TutorialWorld* w = nullptr;
};

TEST_F(Castle, EverySectorIsPlacedWithItsMetadata) {
  EXPECT_FALSE(w->world().logged("problem placing schematic", engine::LogLevel::Error));
  EXPECT_FALSE(w->world().logged("metadata entries of", engine::LogLevel::Warning));
  // Sector numbers start at 1 but map_sector is indexed from 0: sector 7 is map_sector[6].
  for (int k : {1, 2, 7, 8}) {
    EXPECT_TRUE(w->game().tutorial->state.loaded->get(engine::Key(k)).truthy()) << k;
    const v3i origin = w->game().tutorial->map_sector[k - 1].origin;
    EXPECT_TRUE(
        w->world().logged("[tutorial] schematic + metadata loaded on " + engine::text_of(origin)))
        << k;
  }
}

TEST_F(Castle, TheStartTheTeleportTargetsAndTheCupsAreFreePlacesOnFloors) {
  const Tutorial& t = *w->game().tutorial;
  EXPECT_TRUE(free_on_floor(Tutorial::first_spawn_pos));
  // Equal sizes catch an id added to one container and forgotten in the other, though the ids
  // themselves are not compared.
  ASSERT_EQ(t.locations.size(), t.locations_order.size());
  for (const auto& [id, location] : t.locations) EXPECT_TRUE(free_on_floor(location.pos)) << id;
  // The cup cells must be empty in a fresh castle and have a block below to rest on.
  for (v3i cup : {Tutorial::cup_gold_pos, Tutorial::cup_diamond_pos}) {
    EXPECT_EQ(map().get_block(cup).name, "air");
    EXPECT_TRUE(walkable(cup - v3i{0, 1, 0}));
  }
}

TEST_F(Castle, HoldsEverySignOnceAndEachLocationNearItsSign) {
  const Tutorial& t = *w->game().tutorial;
  const engine::AreaMatches signs =
      w->server().queries().find_in_area({-32, -32, -32}, {127, 47, 127}, {"group:tutorial_sign"});
  std::map<std::string, v3i> by_id;
  for (v3i p : signs.positions) {
    const std::string name = map().get_block(p).name;
    const std::string id = map().meta(p)->get_string("id");
    // The id in the metadata and the block name must agree: the id "a" belongs on the block
    // "tutorial:sign_a".
    EXPECT_EQ(name, "tutorial:sign_" + id);
    // The emplace reports false when the id is already present, which is how a duplicate sign
    // shows up.
    EXPECT_TRUE(by_id.emplace(id, p).second) << "a second sign " << id;
  }
  EXPECT_EQ(by_id.size(), t.captions.size());
  for (const auto& [id, location] : t.locations) {
    // These two are the targets of back_to_start and go_to_end and are exempt from the sign rule.
    if (id == "intro" || id == "goodbye") continue;
    ASSERT_TRUE(by_id.count(id)) << id;
    EXPECT_LE(engine::distance(location.pos, v3f(by_id.at(id))), 5) << id;
  }
}

TEST_F(Castle, TheWaterfallSwitchesStandWhereTheyDamTheWater) {
  for (v3i p : Tutorial::waterfall_switches)
    EXPECT_EQ(map().get_block(p).name, "tutorial:waterfall_on");
  // Open while the water runs: the dammed cells are free, and water comes through them.
  for (int x = Tutorial::dam_x_min; x <= Tutorial::dam_x_max; ++x) {
    // The source must sit one block further along z than the dam cell, so that a wall in the cell
    // can hold it back.
    const v3i cell{x, Tutorial::dam_y, Tutorial::dam_z};
    EXPECT_FALSE(walkable(cell)) << x;
    EXPECT_EQ(map().get_block(cell + v3i{0, 0, 1}).name, "default:water_source") << x;
  }
}

TEST_F(Castle, ItsChestsAndFurnaceHoldTheLessonsAndItsSpawnersSettle) {
  const engine::AreaMatches found = w->server().queries().find_in_area(
      kLow, kHigh, {"default:chest", "default:furnace", "tutorial:itemspawner"});
  EXPECT_GE(found.counts.at("default:chest"), 1);
  EXPECT_EQ(found.counts.at("default:furnace"), 1);
  ASSERT_GE(found.counts.at("tutorial:itemspawner"), 13);
  int gold = 0;
  for (v3i p : found.positions) {
    const engine::BlockMeta* meta = map().find_meta(p);
    // Stops the test here, because the lines below dereference the pointer.
    ASSERT_TRUE(meta);
    const std::string name = map().get_block(p).name;
    if (name == "default:chest") {
      EXPECT_EQ(meta->inventory().get_size("main"), 32);
    }
    if (name == "default:furnace") {
      EXPECT_EQ(meta->inventory().get_size("dst"), 4);
    }
    if (name == "tutorial:itemspawner") {
      EXPECT_TRUE(meta->contains("spawned"));
      // The timer gives up on a spawner whose value is 0, which would then still be standing at
      // the final search.
      EXPECT_EQ(meta->get_int("configged"), 1);
      gold += meta->get_string("itemstring") == "default:gold_ingot";
    }
  }
  EXPECT_GE(gold, 1);
  // The spawners drop their items 3 s after their sector was placed; each item comes to
  // rest where it fell, and every spawner is gone.
  w->step_seconds(6, 0.1);
  // Six seconds cover the drop at 3 s, the check at 4 s that finds the item and removes the block,
  // and a spare round at 5 s.
  EXPECT_TRUE(
      w->server().queries().find_in_area(kLow, kHigh, {"tutorial:itemspawner"}).positions.empty());
}

TEST_F(Castle, TheLowerSwitchStopsAndRestartsTheWaterfall) {
  const v3i curtain{40, 3, 85}, lower_switch{40, 2, 86};
  auto falling = [curtain] { return map().get_block(curtain).name == "default:water_flowing"; };
  // Water spreads over time, so the curtain gets a few seconds to form before it is expected.
  w->step_seconds(8, 0.1);
  ASSERT_TRUE(falling());
  // From the pool under the waterfall, the player presses the switch behind it.
  engine::Player& p = w->join("singleplayer", {40, 0.6, 83});
  // The order matters: the water runs at first, so the first press dams it and the second frees
  // it.
  for (const bool dammed : {true, false}) {
    SCOPED_TRACE(dammed ? "damming" : "freeing");
    // The player is put back in each round because the steps of the round before may have moved
    // them.
    p.set_pos({40, 0.6, 83});
    testing::look_at(p, v3f(lower_switch));
    const engine::PointedThing pointed = w->server().interact().pointed_from_player(p);
    // Makes sure that the press reaches the switch and not a block in front of it.
    ASSERT_TRUE(pointed.is_node() && pointed.under == lower_switch);
    ASSERT_TRUE(w->server().interact().secondary(p, pointed));
    w->step_seconds(10, 0.1);
    EXPECT_EQ(falling(), !dammed);
    // A second cell tells a real dam from a curtain that merely dried up.
    EXPECT_EQ(map().get_block({Tutorial::dam_x_min, 5, 86}).name,
              dammed ? "tutorial:wall" : "default:water_flowing");
  }
}

}  // namespace
}  // namespace tutorial
