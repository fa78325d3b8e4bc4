/*
 * Runs the fences inside a whole game: how they join neighbours, how gates open by click and by
 * power, and what crafting, fuel and the load log give. The fixture starts a world, activates the
 * area round kBase and joins one player. Tests then put blocks straight into the map or act
 * through the player's secondary click, and read back names, node state, metadata, boxes and
 * sounds. GoogleTest builds a new fixture, and so a new world, for each test, but within a test
 * the steps build on each other.
 */
#include "survival/ITEMS/vkr_fences/vkr_fences.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/node_boxes.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// The whole game; "ana" floats west of a scene in the air, looking east.
class Fences : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body, so the tests can use p without a
  // null check.
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    w.world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
    // The x works out as 4 - 2.5 = 1.5, the border of the cells centred on x = 1 and x = 2, and y
    // as 24.5, the top face of the stones set there. That is why two stones are needed.
    p = &w.join("ana", {static_cast<float>(kBase.x) - 2.5f, static_cast<float>(kBase.y) + 0.5f,
                        static_cast<float>(kBase.z)});
    p->set_yaw(3 * std::numbers::pi / 2);
    // The cell at x = 3 stays empty, so a fence at kBase has no western neighbour that would add
    // boxes to the counts.
    for (int x : {1, 2}) set({x, kBase.y, kBase.z}, "vkr_core:stone");  // to stand on
  }
  engine::Server& s() { return w.server(); }
  // Writes the map directly with light and state 0, with no placer involved; tests that need a
  // facing place the gate through the player instead.
  void set(v3i at, const std::string& name) { s().map().set_block(at, Node{name, 0, 0}); }
  Node at(v3i pos) { return s().map().get_block(pos); }
  // The hand is emptied first so that the click acts on the block and can't place an item left
  // over from an earlier step. The pointed face is the western one, toward the player.
  bool click(v3i pos) {
    p->set_wielded(engine::ItemStack());
    return s().interact().secondary(*p, engine::PointedThing::node(pos, pos - kX));
  }
  // Gives -1 when there is no metadata or no "state" key, which keeps an unset gate apart from a
  // closed one, whose value is 0.
  int state(v3i pos) {
    const engine::BlockMeta* m = s().map().find_meta(pos);
    return m && m->contains("state") ? static_cast<int>(m->get_int("state")) : -1;
  }

  // Owns the server and the player that p points to, so p is valid only as long as this member
  // lives.
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

TEST_F(Fences, AFenceJoinsFencesOfItsKindGatesAndSolidBlocks) {
  struct Case {
    const char* fence;
    const char* neighbour;
    bool joins;
  };
  // The wooden and nether brick pair is listed in both directions because each fence has its own
  // list of what it connects to. Gates of either material join either kind of fence.
  const Case cases[] = {
      {"vkr_fences:fence", "vkr_fences:spruce_fence", true},
      {"vkr_fences:fence", "vkr_fences:fence", true},
      {"vkr_fences:fence", "vkr_fences:nether_brick_fence", false},
      {"vkr_fences:nether_brick_fence", "vkr_fences:fence", false},
      {"vkr_fences:nether_brick_fence", "vkrx_fences:red_nether_brick_fence", true},
      {"vkr_fences:fence", "vkrx_fences:nether_brick_fence_gate", true},
      {"vkr_fences:nether_brick_fence", "vkr_fences:birch_fence_gate_open", true},
      {"vkr_fences:fence", "vkr_core:stone", true},
      {"vkr_fences:fence", "vkr_walls:cobble", false},
      {"vkr_fences:fence", "vkr_doors:wooden_door_b_1", false},
      {"vkr_fences:fence", "vkr_doors:trapdoor", false},
      {"vkr_fences:fence", "air", false},
  };
  // Both cells are overwritten in each round and the boxes are worked out anew from the map, so no
  // case needs clearing up after.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fence) + " beside " + c.neighbour);
    set(kBase, c.fence);
    set(kBase + kX, c.neighbour);
    // The post alone, or the post and the two rails toward +X.
    const std::vector<engine::Box> drawn =
        engine::node_boxes_at(s(), kBase, at(kBase), engine::BoxKind::Drawn);
    EXPECT_EQ(drawn.size(), c.joins ? 3u : 1u);
    const std::vector<engine::Box> walked =
        engine::node_boxes_at(s(), kBase, at(kBase), engine::BoxKind::Collision);
    // Stops the test before front() is called on an empty vector, which would be undefined
    // behaviour.
    ASSERT_FALSE(walked.empty());
    // Box heights count from the cell's centre, and the floor is at -0.5, so 1.01 + 0.5 = 1.51.
    EXPECT_FLOAT_EQ(walked.front().max.y, 1.01f);  // 1.51 above the cell floor
    // A joined side adds a single collision box where the drawn shape has two rails, hence 1 + 1 =
    // 2 here against 1 + 2 = 3 above.
    EXPECT_EQ(walked.size(), c.joins ? 2u : 1u);
  }
}

TEST_F(Fences, AGateTogglesByItsMetadata) {
  // Placed, a gate faces the way the placer looks and starts closed.
  set(kBase, "vkr_core:stone");
  p->set_wielded(engine::ItemStack("vkr_fences:fence_gate"));
  ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(kBase, kBase + kY)));
  const v3i gate = kBase + kY;
  // The light is copied from the node itself, which leaves the comparison to the name and the
  // facing, 1 for a placer looking east.
  EXPECT_EQ(at(gate), (Node{"vkr_fences:fence_gate", at(gate).light, 1}));
  EXPECT_EQ(state(gate), 0);
  struct Case {
    const char* block;
    int state;
    const char* sound;
  };
  // The order matters: the gate begins closed, so the first click opens it and the second closes
  // the same gate again.
  for (const Case& c : {Case{"vkr_fences:fence_gate_open", 1, "doors_fencegate_open"},
                        Case{"vkr_fences:fence_gate", 0, "doors_fencegate_close"}}) {
    SCOPED_TRACE(c.block);
    ASSERT_TRUE(click(gate));
    EXPECT_EQ(at(gate).name, c.block);
    // The facing must survive the swap between the closed and the open block.
    EXPECT_EQ(at(gate).state, 1);
    EXPECT_EQ(state(gate), c.state);
    // The newest entry is the sound of the click just made, since nothing else runs between the
    // two.
    const engine::SoundEvent& e = s().screens().sound_log().items().back();
    EXPECT_EQ(e.spec.name, c.sound);
    EXPECT_EQ(e.spec.gain, 0.3);
    EXPECT_EQ(e.distance, 10);
  }
  // The nether brick gates sound louder, with their own sounds.
  set(kBase + kZ, "vkrx_fences:nether_brick_fence_gate");
  ASSERT_TRUE(click(kBase + kZ));
  const engine::SoundEvent& e = s().screens().sound_log().items().back();
  EXPECT_EQ(e.spec.name, "vkr_fences_nether_brick_fence_gate_open");
  EXPECT_EQ(e.spec.gain, 1);

  // An open gate set without "state" closes with one click.
  set(kBase + kZ * 2, "vkr_fences:fence_gate_open");
  ASSERT_TRUE(click(kBase + kZ * 2));
  EXPECT_EQ(at(kBase + kZ * 2).name, "vkr_fences:fence_gate");
  EXPECT_EQ(state(kBase + kZ * 2), 0);
  EXPECT_EQ(s().screens().sound_log().items().back().spec.name, "doors_fencegate_close");
  // An open gate lets walkers through.
  EXPECT_TRUE(engine::node_boxes_at(s(), gate, Node{"vkr_fences:fence_gate_open", 0, 1},
                                    engine::BoxKind::Collision)
                  .empty());
}

TEST_F(Fences, AGatePlacedIntoPowerOpens) {
  w.step_seconds(4.05);
  const v3i stone = kBase;
  set(stone, "vkr_core:stone");
  // The lever goes on the stone's +Z side and the gate on its -X side. They touch only the stone,
  // not each other, so the power has to reach the gate through it.
  p->set_wielded(engine::ItemStack("ohmlinks_walllever:wall_lever_off"));
  ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(stone, stone + kZ)));
  ASSERT_TRUE(click(stone + kZ));  // the lever on
  w.step_seconds(0.2);
  p->set_wielded(engine::ItemStack("vkr_fences:fence_gate"));
  ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(stone, stone - kX)));
  // The opening is looked for only after the world has stepped, so it needn't happen within the
  // placing call.
  w.step_seconds(0.2);
  EXPECT_EQ(at(stone - kX).name, "vkr_fences:fence_gate_open");
  EXPECT_EQ(state(stone - kX), 1);
}

TEST_F(Fences, RecipesFuelAndTheLoadLine) {
  struct Case {
    // Nine cells, row by row, with an empty string for a blank cell.
    std::vector<std::string> grid;  // 3 wide
    const char* output;
  };
  const std::string wd = "vkr_core:birchwood", st = "vkr_core:stick",
                    nb = "vkr_nether:nether_brick", n = "vkr_nether:netherbrick";
  const Case cases[] = {
      {{wd, st, wd, wd, st, wd, "", "", ""}, "vkr_fences:birch_fence 3"},
      {{st, wd, st, st, wd, st, "", "", ""}, "vkr_fences:birch_fence_gate"},
      {{nb, n, nb, nb, n, nb, "", "", ""}, "vkr_fences:nether_brick_fence 6"},
  };
  for (const Case& c : cases) {
    std::vector<engine::ItemStack> grid;
    for (const std::string& item : c.grid)
      grid.push_back(item.empty() ? engine::ItemStack() : engine::ItemStack(item));
    // The expected text is parsed into a stack, so the count is compared too: "birch_fence 3"
    // fails if the recipe yields 1.
    EXPECT_EQ(s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item,
              engine::ItemStack::from_string(c.output))
        << c.output;
  }
  // One fence and one gate of different woods check that the fuel recipe reaches both kinds of
  // block through their group.
  for (const char* fuel : {"vkr_fences:fence", "vkr_fences:acacia_fence_gate"})
    EXPECT_EQ(s().crafting()
                  .craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(fuel)})
                  .first.time,
              15)
        << fuel;
  bool printed = false;
  // Only the start of the line is compared, because the load time after it varies from run to run.
  for (const engine::LogLine& line : s().log().lines())
    printed = printed || (line.output && line.text.rfind("[MOD] vkr_fences loaded in ", 0) == 0);
  EXPECT_TRUE(printed);
}

}  // namespace
}  // namespace survival
