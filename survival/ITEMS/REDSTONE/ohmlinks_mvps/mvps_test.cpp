#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_mvps/ohmlinks_mvps.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;
using engine::Value;

constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kChest = "vkr_chests:chest";
const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// The block mover with two test signal blocks registered through the signal core: a
// source that is always on (like a block of redstone) and a lamp that lights while powered.
class Mover : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::up_to("vkr_autogroup");
    options.insert_before = "vkr_autogroup";
    options.game_packages.push_back({"test_circuit", [](Game& g) { register_blocks(g); }});
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    w->world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
    w->step_seconds(4.05);
  }

  static void register_blocks(Game& g) {
    Ohmlink& o = *g.ohmlink;
    engine::NodeDef source = engine::testing::test_block(":test:power_block", {{"handy", 1}});
    ohmlinks::SignalDef power;
    power.receptor = ohmlinks::Receptor{"on", {o.rules.alldirs, {}}};
    ohmlinks::kOhmlinks.set(source, power);
    g.server().registry().register_block(source);

    for (bool lit : {false, true}) {
      engine::NodeDef lamp =
          engine::testing::test_block(lit ? ":test:lamp_on" : ":test:lamp_off", {{"handy", 1}});
      ohmlinks::Effector e;
      e.rules = {o.rules.alldirs, {}};
      engine::Server* s = &g.server();
      auto swap_to = [s](const char* name) {
        return [s, name](v3i pos, const Node& block, const Value&) {
          s->map().swap_block(pos, Node{name, block.light, block.state});
        };
      };
      if (lit)
        e.action_off = swap_to("test:lamp_off");
      else
        e.action_on = swap_to("test:lamp_on");
      ohmlinks::SignalDef sig;
      sig.effector = e;
      ohmlinks::kOhmlinks.set(lamp, sig);
      g.server().registry().register_block(lamp);
    }
  }

  engine::Server& s() { return w->server(); }
  Ohmlink& o() { return *w->game().ohmlink; }
  void set(v3i at, const std::string& name, uint8_t state = 0) {
    s().map().set_block(at, {name, 0, state});
  }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }

  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(Mover, EveryDefaultStopperAndEveryUnknownNameRefusesTheMove) {
  const std::vector<std::string_view>& names = mvps_default_stoppers();
  EXPECT_EQ(names.size(), 26u);
  int tried_in_world = 0;
  for (std::string_view n : names) {
    const std::string name(n);
    SCOPED_TRACE(name);
    auto it = o().mvps_stoppers().find(name);
    ASSERT_NE(it, o().mvps_stoppers().end());
    EXPECT_FALSE(it->second);  // no test: it always stops
    EXPECT_TRUE(o().is_mvps_stopper(Node{name, 0, 0}, kZ, {}, 0));
    if (!s().registry().block(name)) continue;
    // A row of stone and the stopper: nothing moves.
    ++tried_in_world;
    set(kBase, kStone);
    set(kBase + kZ, name);
    EXPECT_FALSE(o().mvps_push(kBase, kZ, 12));
    EXPECT_EQ(at(kBase), kStone);
    EXPECT_EQ(at(kBase + kZ), name);
    EXPECT_EQ(at(kBase + kZ * 2), "air");
  }
  EXPECT_GT(tried_in_world, 5);
  // A name without a definition always stops; an ordinary block and a chest never do.
  EXPECT_TRUE(o().is_mvps_stopper(Node{"test:nowhere", 0, 0}, kZ, {}, 0));
  EXPECT_FALSE(o().is_mvps_stopper(Node{kStone, 0, 0}, kZ, {}, 0));
  EXPECT_FALSE(o().is_mvps_stopper(Node{kChest, 0, 0}, kZ, {}, 0));
  // A later registration replaces the earlier one.
  o().register_mvps_stopper(
      kStone, [](const Node&, v3i dir, const ohmlinks::MvpsStack&, size_t) { return dir.y != 0; });
  EXPECT_TRUE(o().is_mvps_stopper(Node{kStone, 0, 0}, kY, {}, 0));
  EXPECT_FALSE(o().is_mvps_stopper(Node{kStone, 0, 0}, kZ, {}, 0));
}

TEST_F(Mover, TheLimitCountsEveryBlockOfTheRowAndAFreeStartMovesNothing) {
  std::vector<size_t> calls;
  o().register_on_mvps_move(
      [&calls](const std::vector<Ohmlink::MovedNode>& moved) { calls.push_back(moved.size()); });
  set(kBase, kStone);
  set(kBase + kZ, "vkr_flowers:poppy");
  set(kBase + kZ * 2, kStone);
  // Only the first stone would move, but all three blocks count.
  EXPECT_FALSE(o().mvps_get_stack(kBase, kZ, 2, false));
  EXPECT_FALSE(o().mvps_push(kBase, kZ, 2));
  EXPECT_EQ(at(kBase + kZ), "vkr_flowers:poppy");
  EXPECT_TRUE(calls.empty());
  std::optional<ohmlinks::MvpsMove> move = o().mvps_push(kBase, kZ, 3);
  ASSERT_TRUE(move);
  EXPECT_EQ(at(kBase + kZ), kStone);
  EXPECT_EQ(at(kBase + kZ * 2), kStone);
  EXPECT_EQ(calls, std::vector<size_t>{1});
  // The returned stack: the moved block at its new cell, the others where they stand; the
  // old stack at the cells before the move.
  ASSERT_EQ(move->stack.size(), 3u);
  EXPECT_EQ(move->stack[0].pos, kBase + kZ);
  EXPECT_EQ(move->stack[2].pos, kBase + kZ * 2);
  EXPECT_EQ(move->old_stack[0].pos, kBase);

  // A free start cell: an empty stack, and the callbacks still run.
  std::optional<ohmlinks::MvpsMove> empty = o().mvps_push(kBase - kZ * 3, kZ, 12);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->stack.empty());
  EXPECT_EQ(calls, (std::vector<size_t>{1, 0}));
}

TEST_F(Mover, AChestKeepsItsContentsTimersStayAndHeatMoves) {
  // The plain and the trapped chest, side by side.
  const std::vector<std::string> chests = {kChest, "vkr_chests:trapped_chest"};
  for (size_t i = 0; i < chests.size(); ++i) {
    SCOPED_TRACE(chests[i]);
    const v3i base = kBase + kX * static_cast<int32_t>(3 * i);
    set(base, kStone);
    set(base + kZ, chests[i]);
    engine::BlockMeta* meta = s().map().meta(base + kZ);
    ASSERT_NE(meta, nullptr);
    ASSERT_EQ(meta->inventory().get_list("main").size(), 27u);
    meta->inventory().set_stack("main", 3, engine::ItemStack(kStone, 17));
    meta->set_string("note", "kept");
    s().map().timer(base).start(30);
    o().set_heat(base, 3);

    ASSERT_TRUE(o().mvps_push(base, kZ, 12));
    EXPECT_EQ(at(base), "air");
    EXPECT_EQ(at(base + kZ), kStone);
    EXPECT_EQ(at(base + kZ * 2), chests[i]);
    const engine::BlockMeta* moved = s().map().find_meta(base + kZ * 2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->inventory().get_stack("main", 3).to_string(), "vkr_core:stone 17");
    EXPECT_EQ(moved->get_string("note"), "kept");
    // Nothing was dropped on the way, and the chest's old cell keeps nothing.
    EXPECT_TRUE(w->server().entities().objects_in_radius(engine::v3f(base + kZ), 2).empty());
    EXPECT_EQ(s().map().find_meta(base + kZ), nullptr);
    // The stone's timer stayed behind (and stopped with the block); its heat went with it.
    EXPECT_FALSE(s().map().timer(base + kZ).is_started());
    EXPECT_EQ(o().get_heat(base), 0);
    EXPECT_EQ(o().get_heat(base + kZ), 3);
  }
}

TEST_F(Mover, AMovedPowerBlockSwitchesWhatItTouches) {
  const v3i power = kBase;
  const v3i old_lamp = kBase + kX;           // touches only the old cell
  const v3i new_lamp = kBase + kZ * 1 - kX;  // touches only the new cell
  set(old_lamp, "test:lamp_off");
  set(new_lamp, "test:lamp_off");
  set(power, "test:power_block");
  o().on_placenode(power, s().map().get_block(power));
  w->step_seconds(0.3);
  ASSERT_EQ(at(old_lamp), "test:lamp_on");
  ASSERT_EQ(at(new_lamp), "test:lamp_off");

  std::optional<ohmlinks::MvpsMove> move = o().mvps_push(power, kZ, 12);
  ASSERT_TRUE(move);
  o().mvps_process_stack(move->stack);
  w->step_seconds(0.3);
  EXPECT_EQ(at(power + kZ), "test:power_block");
  EXPECT_EQ(at(old_lamp), "test:lamp_off");
  EXPECT_EQ(at(new_lamp), "test:lamp_on");
}

TEST_F(Mover, ACellThatIsNotLoadedIsLoadedBeforeTheTipMovesIn) {
  engine::Map& map = s().map();
  // Saved and unloaded: the row ends at the last cell of a section, the next one is stored.
  {
    const v3i section = engine::section_of(kBase);
    const v3i last = engine::section_origin(section) + v3i{3, 3, 15};
    const v3i beyond = last + kZ;
    const v3i marker = beyond + kX;  // a block already stored in the unloaded section
    set(last - kZ, kStone);
    set(last, kChest);
    map.meta(last)->inventory().set_stack("main", 0, engine::ItemStack(kStone, 5));
    set(marker, "vkr_core:obsidian");
    ASSERT_TRUE(map.save(true));
    const v3i next = engine::section_of(beyond);
    ASSERT_NE(next, section);
    ASSERT_TRUE(map.unload_section(next));
    ASSERT_EQ(at(beyond), "ignore");

    ASSERT_TRUE(o().mvps_push(last - kZ, kZ, 12));
    EXPECT_EQ(at(last), kStone);
    EXPECT_EQ(at(beyond), kChest);
    ASSERT_NE(map.find_meta(beyond), nullptr);
    EXPECT_EQ(map.find_meta(beyond)->inventory().get_stack("main", 0).to_string(),
              "vkr_core:stone 5");
    EXPECT_EQ(at(marker), "vkr_core:obsidian");
  }
  // Never generated: the first such section along +Z from the loaded area.
  {
    v3i beyond = kBase;
    while (map.section_state(engine::section_of(beyond)) != engine::SectionState::NeverGenerated &&
           beyond.z < kBase.z + 400)
      ++beyond.z;
    ASSERT_EQ(map.section_state(engine::section_of(beyond)), engine::SectionState::NeverGenerated);
    const v3i last = beyond - kZ;
    ASSERT_NE(at(last), "ignore");
    set(last - kZ, kStone);
    set(last, kChest);
    map.meta(last)->inventory().set_stack("main", 0, engine::ItemStack(kStone, 7));

    ASSERT_TRUE(o().mvps_push(last - kZ, kZ, 12));
    EXPECT_EQ(at(last), kStone);
    EXPECT_EQ(at(beyond), kChest);
    ASSERT_NE(map.find_meta(beyond), nullptr);
    EXPECT_EQ(map.find_meta(beyond)->inventory().get_stack("main", 0).to_string(),
              "vkr_core:stone 7");
  }
}

TEST_F(Mover, DroppersAndUnmovableKinds) {
  set(kBase, kStone);
  set(kBase + kZ, "vkr_core:cobble");
  set(kBase + kZ * 2, kStone);
  // Every move digs a registered dropper; the first stone moves into its cell.
  o().register_mvps_dropper("vkr_core:cobble");
  EXPECT_TRUE(o().is_mvps_dropper(Node{"vkr_core:cobble", 0, 0}, kZ, {}, 0));
  EXPECT_TRUE(o().is_mvps_dropper(Node{"vkr_flowers:poppy", 0, 0}, kZ, {}, 0));
  EXPECT_FALSE(o().is_mvps_dropper(Node{kStone, 0, 0}, kZ, {}, 0));
  ASSERT_TRUE(o().mvps_push(kBase, kZ, 12));
  EXPECT_EQ(at(kBase + kZ), kStone);
  EXPECT_EQ(at(kBase + kZ * 2), kStone);
  EXPECT_EQ(at(kBase + kZ * 3), "air");

  EXPECT_FALSE(o().is_mvps_unmov("test:statue"));
  o().register_mvps_unmov("test:statue");
  EXPECT_TRUE(o().is_mvps_unmov("test:statue"));
}

}  // namespace
}  // namespace survival
