/*
 * Exercises falling, attachment, conversion on demand, wrapping of the check, the column walk and
 * the check after liquid flow in small simulated worlds. Each test places blocks with fill, which
 * runs no support check, then calls a check, digs or steps time, and reads cells and entities
 * back. An unsupported block therefore stays in place until something checks it, and the order of
 * these steps matters.
 */
#include <gtest/gtest.h>

#include "engine/players/interact.h"
#include "engine/world/entities.h"
#include "engine/world/sim_test_world.h"

namespace engine {
namespace {

using testing::SimWorld;

// The kinds of the active entities, in ascending id.
std::vector<std::string> kinds(SimWorld& sw) {
  std::vector<std::string> out;
  for (const ObjectRef& o : sw.server().entities().all_objects()) out.push_back(o->kind_name());
  return out;
}

// Skips entities of other kinds, so a falling block in the same world does not disturb the
// comparison.
std::vector<std::string> dropped_items(SimWorld& sw) {
  std::vector<std::string> out;
  for (const ObjectRef& o : sw.server().entities().all_objects())
    if (o->kind_name() == "platform:item")
      out.push_back(o->entity()->field("itemstring").as_string());
  return out;
}

TEST(Support, DugSupportMakesSandFallAndLandOnTheNextBlock) {
  SimWorld sw;
  sw.fill({0, 0, 0}, {0, 0, 0}, "t:stone");
  sw.fill({0, 3, 0}, {0, 3, 0}, "t:stone");
  sw.fill({0, 4, 0}, {0, 4, 0}, "t:sand");
  // Nothing checks support on its own.
  EXPECT_FALSE(sw.support().check_single_support({0, 4, 0}));
  // Digging runs the support check within the call, so the sand is already an entity before any
  // time passes.
  ASSERT_TRUE(sw.server().interact().dig_block({0, 3, 0}));
  EXPECT_EQ(sw.name({0, 4, 0}), "air");
  EXPECT_EQ(kinds(sw),
            (std::vector<std::string>{"platform:item",
                                      "platform:falling_block"}));  // the stone's drop, the sand
  // Long enough for the sand to drop from y 4 to y 1 and become a block again, which leaves just
  // the stone's item among the entities.
  sw.w->step_seconds(3);
  EXPECT_EQ(sw.name({0, 1, 0}), "t:sand");  // on the stone at y 0
  EXPECT_EQ(sw.name({0, 2, 0}), "air");
  EXPECT_EQ(kinds(sw), (std::vector<std::string>{"platform:item"}));
}

TEST(Support, AColumnFallsTogetherAndKeepsItsMetadata) {
  SimWorld sw;
  sw.fill({0, 0, 0}, {0, 0, 0}, "t:stone");
  sw.fill({0, 5, 0}, {0, 7, 0}, "t:sand");
  sw.map().meta({0, 5, 0})->set_string("owner", "ana");
  sw.map().timer({0, 5, 0}).start(10);
  // Only y 5 is named, but each conversion queues the neighbours of its cell, so y 6 and then y 7
  // find air below them and follow.
  EXPECT_TRUE(sw.support().check_support_around({0, 5, 0}));
  for (int32_t y = 5; y <= 7; ++y) EXPECT_EQ(sw.name({0, y, 0}), "air") << y;
  EXPECT_EQ(sw.map().find_meta({0, 5, 0}), nullptr);  // metadata and timer went with the block
  EXPECT_FALSE(sw.map().timer({0, 5, 0}).is_started());
  EXPECT_EQ(kinds(sw).size(), 3u);
  sw.w->step_seconds(4);
  for (int32_t y = 1; y <= 3; ++y) EXPECT_EQ(sw.name({0, y, 0}), "t:sand") << y;
  // The lowest block lands first, so the metadata set at y 5 turns up at y 1, carried there by the
  // entity.
  ASSERT_NE(sw.map().find_meta({0, 1, 0}), nullptr);
  EXPECT_EQ(sw.map().find_meta({0, 1, 0})->get_string("owner"), "ana");
}

TEST(Support, FallingNeedsALoadedDefinedWayDown) {
  struct Case {
    const char* below;
    bool falls;
  };
  // What counts is whether the block below blocks movement, so water and a torch let the sand
  // through. Sand holds sand, which is why a column has to start falling from its bottom.
  const Case cases[] = {{"air", true},      {"t:water", true}, {"t:torch", true},
                        {"t:stone", false}, {"t:lamp", false}, {"t:sand", false}};
  for (const Case& c : cases) {
    SimWorld sw;
    sw.fill({0, 5, 0}, {0, 5, 0}, c.below);
    sw.fill({0, 6, 0}, {0, 6, 0}, "t:sand");
    EXPECT_EQ(sw.support().check_single_support({0, 6, 0}), c.falls) << c.below;
    EXPECT_EQ(sw.name({0, 6, 0}), c.falls ? "air" : "t:sand") << c.below;
  }
  // A block whose name has no definition, and the edge of the loaded area.
  SimWorld sw;
  // The sand above stays: fall() refuses when the content below is not defined.
  sw.map().set_raw({0, 5, 0}, sw.server().registry().content_id_for_stored("gone:block"), 0);
  sw.fill({0, 6, 0}, {0, 6, 0}, "t:sand");
  EXPECT_FALSE(sw.support().check_single_support({0, 6, 0}));
  sw.fill({0, -16, 0}, {0, -16, 0}, "t:sand");  // below it nothing is loaded
  EXPECT_FALSE(sw.support().check_single_support({0, -16, 0}));
  EXPECT_TRUE(kinds(sw).empty());
}

TEST(Support, SpawnFallingBlockConvertsWhateverIsBelow) {
  SimWorld sw;
  sw.fill({0, 0, 0}, {0, 0, 0}, "t:sand");  // on the stone floor
  // The support check would leave this sand alone because the floor holds it; the direct call does
  // not look below.
  EXPECT_TRUE(sw.support().spawn_falling_block({0, 0, 0}));
  EXPECT_EQ(sw.name({0, 0, 0}), "air");
  EXPECT_EQ(kinds(sw), (std::vector<std::string>{"platform:falling_block"}));
  EXPECT_FALSE(sw.support().spawn_falling_block({0, 0, 0}));    // air
  EXPECT_FALSE(sw.support().spawn_falling_block({0, 500, 0}));  // not loaded
}

TEST(Support, AttachedBlocksDropWhenTheirSupportGoes) {
  struct Case {
    const char* block;
    uint8_t state;
    v3i support;
    const char* drop;
  };
  // The support field is an offset from the block at y 5: a sign with state 2 hangs on the cell at
  // x 1, so the only stone is placed there.
  const Case cases[] = {
      {"t:torch", 0, {0, -1, 0}, "t:torch_item"},  // no wall mount: the block below
      {"t:sign", 0, {0, 1, 0}, "t:sign"},         {"t:sign", 1, {0, -1, 0}, "t:sign"},
      {"t:sign", 2, {1, 0, 0}, "t:sign"},         {"t:sign", 3, {-1, 0, 0}, "t:sign"},
      {"t:sign", 4, {0, 0, 1}, "t:sign"},         {"t:sign", 5, {0, 0, -1}, "t:sign"},
  };
  for (const Case& c : cases) {
    SimWorld sw;
    const v3i p{0, 5, 0};
    sw.fill(p + c.support, p + c.support, "t:stone");
    sw.fill(p, p, c.block, c.state);
    // A false result here shows that the one stone is enough; with a wrong offset in the table the
    // block would drop already.
    EXPECT_FALSE(sw.support().check_support_around(p)) << c.block << " " << int(c.state);
    EXPECT_EQ(sw.name(p), c.block);
    // Removing the stone checks nothing by itself. The call below starts at the emptied cell and
    // reaches the attached block as one of its six neighbours.
    ASSERT_TRUE(sw.map().remove_block(p + c.support));
    EXPECT_TRUE(sw.support().check_support_around(p + c.support)) << c.block << " " << int(c.state);
    EXPECT_EQ(sw.name(p), "air");
    EXPECT_EQ(dropped_items(sw), (std::vector<std::string>{c.drop}))
        << c.block << " " << int(c.state);
  }
}

TEST(Support, AnUnloadedSupportCountsAsPresent) {
  SimWorld sw;
  sw.fill({0, -16, 0}, {0, -16, 0}, "t:torch");
  // The cell at y -17 reads as ignore, which drop_attached() treats as holding. Otherwise blocks
  // at the edge of the loaded area would drop just because their neighbour is absent.
  EXPECT_FALSE(sw.support().check_single_support({0, -16, 0}));
  EXPECT_EQ(sw.name({0, -16, 0}), "t:torch");
}

TEST(Support, TheCheckCanBeWrapped) {
  SimWorld sw;
  SupportCheck previous = sw.support().support_check();
  std::vector<std::string> seen;
  // The earlier check is captured by value so the wrapper owns its copy, while sw and seen are
  // captured by reference and must outlive every call.
  sw.support().set_support_check([&, previous](v3i p) {
    if (previous(p)) return true;
    if (sw.name(p) != "t:glass") return false;
    seen.push_back(sw.name(p + v3i{0, -1, 0}));
    return sw.map().remove_block(p);  // glass breaks without support
  });
  sw.fill({0, 5, 0}, {0, 5, 0}, "t:glass");
  sw.fill({1, 5, 0}, {1, 5, 0}, "t:sand");
  EXPECT_TRUE(sw.support().check_single_support({0, 5, 0}));
  EXPECT_EQ(sw.name({0, 5, 0}), "air");
  EXPECT_TRUE(sw.support().check_single({1, 5, 0}));  // the previous rule still runs
  // One entry only: the sand was handled by the previous check, which returned true before the
  // wrapper's own part was reached.
  EXPECT_EQ(seen, (std::vector<std::string>{"air"}));
  // An empty check is refused; the wrapper stays.
  sw.support().set_support_check(nullptr);
  EXPECT_TRUE(sw.w->logged("empty check"));
  sw.fill({0, 6, 0}, {0, 6, 0}, "t:glass");
  // Glass breaks only in the wrapper's own branch, so true here shows that the wrapper is still
  // installed.
  EXPECT_TRUE(sw.support().check_single_support({0, 6, 0}));
}

TEST(Support, ColumnGoesUpWhileChecksChangeSomething) {
  SimWorld sw;
  sw.fill({0, 3, 0}, {0, 4, 0}, "t:sand");
  sw.fill({0, 5, 0}, {0, 5, 0}, "t:stone");
  sw.fill({0, 6, 0}, {0, 6, 0}, "t:sand");
  // Converts y 3, then y 4 over the cell just emptied, and ends at y 5, where the check changes
  // nothing.
  EXPECT_TRUE(sw.support().check_support_column({0, 3, 0}));
  EXPECT_EQ(sw.name({0, 3, 0}), "air");
  EXPECT_EQ(sw.name({0, 4, 0}), "air");
  EXPECT_EQ(sw.name({0, 5, 0}), "t:stone");
  EXPECT_EQ(sw.name({0, 6, 0}), "t:sand");  // above the stone the column stopped
  // The first cell is air, so the walk ends at once without a change.
  EXPECT_FALSE(sw.support().check_support_column({0, 10, 0}));
}

TEST(Support, LiquidFlowRunsTheCheck) {
  SimWorld sw;
  sw.fill({2, 0, 0}, {2, 0, 0}, "t:flower");
  sw.fill({2, 1, 0}, {2, 1, 0}, "t:sand");  // unsupported, but nobody has checked yet
  // The source is two cells from the flower, so the flood, and with it the check on the sand,
  // comes on the second tick.
  ASSERT_TRUE(sw.set({0, 0, 0}, "t:water"));
  sw.ticks(1);
  EXPECT_EQ(sw.name({2, 1, 0}), "t:sand");
  sw.ticks(1);  // the water floods the flower
  EXPECT_EQ(sw.name({2, 0, 0}), "t:water_flowing");
  EXPECT_EQ(sw.name({2, 1, 0}), "air");
  // The sand's entity is the only one: the flooded flower leaves no item here.
  EXPECT_EQ(kinds(sw), (std::vector<std::string>{"platform:falling_block"}));
}

}  // namespace
}  // namespace engine
