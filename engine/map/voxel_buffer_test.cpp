/*
 * Runs VoxelBuffer against a map in a temporary folder, following cells from the map into the
 * buffer and back. Tests make their own world, since handlers, hooks and section flags are state
 * of that world. The usual path is to generate sections, read or create a box, edit cells in the
 * buffer, call write_back, then query the map for what arrived and what stayed. The box must be
 * read or created before cells are edited, because that step fixes its extent and decides which
 * cells later count as changed.
 */
#include "engine/map/voxel_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/test_map_world.h"

namespace engine {
namespace {

using testing_map::TestMapWorld;

// Four sections (0..1, 0, 0..1) generated, with some blocks, metadata and a timer.
void prepare(TestMapWorld& w) {
  // A failed ASSERT in this helper returns from the helper only, so the calling test would carry
  // on with a half-built world.
  for (v3i sp : {v3i{0, 0, 0}, v3i{1, 0, 0}, v3i{0, 0, 1}, v3i{1, 0, 1}})
    ASSERT_TRUE(w.map->prepare_section(sp));
  w.map->set_block({5, 5, 5}, Node{"t:rec", 0, 3});
  w.map->meta({5, 5, 5})->set_string("infotext", "kept");
  w.map->timer({5, 5, 5}).start(4);
  w.map->set_block({20, 0, 20}, Node{"t:stone", 0, 1});
}

// Both corners are inclusive, and x runs fastest as in the buffer's own index order.
std::vector<Node> snapshot(TestMapWorld& w, v3i lo, v3i hi) {
  std::vector<Node> out;
  for (int32_t z = lo.z; z <= hi.z; ++z)
    for (int32_t y = lo.y; y <= hi.y; ++y)
      for (int32_t x = lo.x; x <= hi.x; ++x) out.push_back(w.map->get_block({x, y, z}));
  return out;
}

TEST(VoxelBuffer, ReadCoversWholeSectionsAndIndexesXFastest) {
  TestMapWorld w;
  prepare(w);
  VoxelBuffer vb(*w.map);
  // The corners sort to (1,0,2) and (20,3,17), which touch sections 0..1 in x and z and section 0
  // in y, hence 32 by 16 by 32 cells.
  auto [emin, emax] = vb.read_box({20, 3, 2}, {1, 0, 17});  // any corner order
  EXPECT_EQ(emin, (v3i{0, 0, 0}));
  EXPECT_EQ(emax, (v3i{31, 15, 31}));
  EXPECT_EQ(vb.volume(), 32u * 16u * 32u);
  EXPECT_EQ(vb.index(1, 0, 0), 1u);
  EXPECT_EQ(vb.index(0, 1, 0), 32u);
  EXPECT_EQ(vb.index(0, 0, 1), 32u * 16u);
  // The index is (30 * 16 + 9) * 32 + 7 = 15655, and position must undo it: 15655 % 32 = 7, 489 %
  // 16 = 9, 15655 / 512 = 30.
  EXPECT_EQ(vb.position(vb.index(7, 9, 30)), (v3i{7, 9, 30}));
  EXPECT_TRUE(vb.contains({31, 15, 31}));
  EXPECT_FALSE(vb.contains({32, 0, 0}));
  EXPECT_FALSE(vb.contains({0, -1, 0}));
  EXPECT_EQ(vb.get_block_at({5, 5, 5}), w.map->get_block({5, 5, 5}));
  // Placed with light 0, the block reads back with sunlight 15 in the low four bits, so the
  // expected byte is the map's light and not the one passed in.
  EXPECT_EQ(vb.get_block_at({20, 0, 20}), (Node{"t:stone", 0x0F, 1}));
  EXPECT_EQ(vb.get_block_at({40, 0, 0}).name, "ignore");

  std::vector<uint16_t> ids;
  // Spare capacity lets the resize inside read_ids keep the allocation, which the pointer
  // comparison then proves.
  ids.reserve(vb.volume() + 10);
  const uint16_t* before = ids.data();
  vb.read_ids(ids);
  EXPECT_EQ(ids.data(), before);  // refilled in place
  EXPECT_EQ(ids[vb.index(5, 5, 5)], w.id("t:rec"));
  EXPECT_FALSE(vb.write_ids(std::vector<uint16_t>(3, kIdAir)));  // wrong length
}

TEST(VoxelBuffer, RoundTripOverFourSectionsLeavesTheMapUnchanged) {
  TestMapWorld w;
  prepare(w);
  const std::vector<Node> before = snapshot(w, {0, 0, 0}, {31, 15, 31});
  // Clearing the flags first means a flag found set at the end can only come from the write-back.
  for (v3i sp : w.map->loaded_sections()) w.map->loaded_section(sp)->modified = false;

  VoxelBuffer vb(*w.map);
  vb.read_box({0, 0, 0}, {31, 15, 31});
  std::vector<uint16_t> ids;
  std::vector<uint8_t> light, states;
  vb.read_ids(ids);
  vb.read_light(light);
  vb.read_states(states);
  ASSERT_TRUE(vb.write_ids(ids));
  ASSERT_TRUE(vb.write_light(light));
  ASSERT_TRUE(vb.write_states(states));
  EXPECT_EQ(vb.write_back(false), 0u);
  EXPECT_EQ(snapshot(w, {0, 0, 0}, {31, 15, 31}), before);
  for (v3i sp : w.map->loaded_sections()) EXPECT_FALSE(w.map->loaded_section(sp)->modified);
  EXPECT_EQ(w.map->find_meta({5, 5, 5})->get_string("infotext"), "kept");
}

TEST(VoxelBuffer, WriteBackWritesChangedCellsOnlyWithoutHandlers) {
  TestMapWorld w;
  prepare(w);
  // Placing blocks in prepare has already recorded events, so they are dropped before checking
  // that write_back adds none.
  w.events.clear();
  VoxelBuffer vb(*w.map);
  vb.read_box({0, 0, 0}, {31, 15, 31});
  const ContentId stone = w.id("t:stone");
  std::vector<uint16_t> ids;
  vb.read_ids(ids);
  ids[vb.index(5, 5, 5)] = stone;      // over a block with metadata and a timer
  ids[vb.index(31, 15, 31)] = stone;   // the far corner section
  ids[vb.index(0, 0, 0)] = kIdIgnore;  // "ignore" is never written
  ASSERT_TRUE(vb.write_ids(ids));
  ASSERT_TRUE(vb.set_block_at({16, 2, 3}, Node{"t:rec", 0x21, 6}));
  EXPECT_FALSE(vb.set_block_at({-1, 0, 0}, Node{"t:rec", 0, 0}));

  // Counts (5,5,5), (31,15,31) and (16,2,3); the cell set to "ignore" differs from what was read
  // but is masked out.
  EXPECT_EQ(vb.write_back(false), 3u);
  EXPECT_TRUE(w.events.empty());  // no handler, no block-changed callback
  EXPECT_EQ(w.map->get_block({5, 5, 5}).name, "t:stone");
  EXPECT_EQ(w.map->find_meta({5, 5, 5})->get_string("infotext"), "kept");  // metadata stays
  EXPECT_TRUE(w.map->timer({5, 5, 5}).is_started());                       // so does the timer
  EXPECT_EQ(w.map->get_block({31, 15, 31}).name, "t:stone");
  EXPECT_EQ(w.map->get_block({16, 2, 3}), (Node{"t:rec", 0x21, 6}));
  EXPECT_EQ(w.map->get_block({0, 0, 0}).name, "air");
  // What was written back counts as read: a second write-back writes nothing.
  EXPECT_EQ(vb.write_back(false), 0u);

  // With light recomputation the written box goes to the map's relight hook.
  std::vector<std::pair<v3i, v3i>> relit;
  w.map->voxel_hooks().relight_map_box = [&](const VoxelBuffer*, v3i a, v3i b) {
    relit.emplace_back(a, b);
  };
  vb.set_block_at({3, 3, 3}, Node{"t:stone", 0, 0});
  vb.set_block_at({9, 1, 20}, Node{"t:stone", 0, 0});
  EXPECT_EQ(vb.write_back(), 2u);
  // One call covers both cells although they lie in different sections: the smallest corner of
  // (3,3,3) and (9,1,20) is (3,1,3), the largest (9,3,20).
  EXPECT_EQ(relit, (std::vector<std::pair<v3i, v3i>>{{{3, 1, 3}, {9, 3, 20}}}));
}

TEST(VoxelBuffer, CountsWriteBackCallsSinceTheRead) {
  TestMapWorld w;
  prepare(w);
  VoxelBuffer vb(*w.map);
  vb.read_box({0, 0, 0}, {31, 15, 31});
  EXPECT_EQ(vb.write_back_calls(), 0u);
  EXPECT_EQ(vb.write_back(false), 0u);  // nothing changed: still a call
  vb.set_block_at({1, 1, 1}, Node{"t:stone", 0, 0});
  EXPECT_EQ(vb.write_back(false), 1u);
  EXPECT_EQ(vb.write_back_calls(), 2u);
  vb.read_box({0, 0, 0}, {15, 15, 15});  // a new read starts the count again
  EXPECT_EQ(vb.write_back_calls(), 0u);
}

TEST(VoxelBuffer, AnUnfilledBoxKeepsTheCellsItHeldAndIsWrittenBackWhole) {
  TestMapWorld w;
  prepare(w);
  VoxelBuffer vb(*w.map);
  vb.create_box({0, 0, 0}, {15, 15, 15}, kIdAir);
  ASSERT_TRUE(vb.set_block_at({1, 2, 3}, Node{"t:stone", 0, 4}));
  // Over the same box the cells stay; the box grown by a section holds air in the new part.
  EXPECT_EQ(vb.create_box_unfilled({0, 0, 0}, {15, 15, 15}),
            std::make_pair(v3i{0, 0, 0}, v3i{15, 15, 15}));
  EXPECT_EQ(vb.get_block_at({1, 2, 3}).name, "t:stone");
  EXPECT_EQ(vb.get_block_at({1, 2, 3}).state, 4);
  // Growing in z only appends cells, so (1,2,3) keeps index 801. Growing in x or y would change
  // the strides and move old contents to other positions.
  vb.create_box_unfilled({0, 0, 0}, {15, 15, 31});
  EXPECT_EQ(vb.volume(), 2u * 4096u);
  EXPECT_EQ(vb.get_block_at({1, 2, 20}).name, "air");
  // Nothing counts as read: a write-back writes every cell, whatever the map held.
  EXPECT_EQ(vb.write_back(false), 2u * 4096u);
  // This cell held t:rec before; the buffer's air replaced it because a created box compares
  // against "ignore" everywhere.
  EXPECT_EQ(w.map->get_block({5, 5, 5}).name, "air");
  EXPECT_EQ(w.map->get_block({1, 2, 3}).name, "t:stone");
}

TEST(VoxelBuffer, NeverGeneratedCellsReadIgnoreAndBecomePendingWrites) {
  TestMapWorld w;
  ASSERT_TRUE(w.map->prepare_section({0, 0, 0}));
  VoxelBuffer vb(*w.map);
  // x = 16 is the first cell of the next section, so the box spans two sections.
  vb.read_box({0, 0, 0}, {16, 0, 0});  // (1, 0, 0) was never generated
  EXPECT_EQ(vb.get_block_at({17, 0, 0}).name, "ignore");
  EXPECT_EQ(w.map->section_state({1, 0, 0}),
            SectionState::NeverGenerated);  // reading generates nothing
  vb.set_block_at({17, 0, 0}, Node{"t:stone", 0, 2});
  EXPECT_EQ(vb.write_back(false), 1u);
  using Pending = std::vector<std::pair<int32_t, std::pair<std::string, uint8_t>>>;
  // With no section to write into, the cell is queued by its index within the section, with name
  // and state but no light.
  EXPECT_EQ(w.map->pending_writes({1, 0, 0}), (Pending{{cell_index({17, 0, 0}), {"t:stone", 2}}}));
  // Generating the section applies the queued write.
  ASSERT_TRUE(w.map->prepare_section({1, 0, 0}));
  EXPECT_EQ(w.map->get_block({17, 0, 0}).name, "t:stone");
}

TEST(VoxelBuffer, SetLightLeavesFloorsAndStartLiquidsUsesTheHook) {
  TestMapWorld w;
  ASSERT_TRUE(w.map->prepare_section({0, 0, 0}));
  VoxelBuffer vb(*w.map);
  vb.read_box({0, 0, 0}, {0, 0, 0});
  vb.set_light(LightLevels{15, 15}, {2, 2, 2}, {3, 2, 2});
  EXPECT_EQ(vb.get_block_at({2, 2, 2}).light, 0xFF);
  EXPECT_EQ(vb.light_floor(vb.index(3, 2, 2)), uint8_t{0xFF});
  // A stored floor of 0 means none, so a cell outside the lit box yields no value.
  EXPECT_FALSE(vb.light_floor(vb.index(4, 2, 2)));
  int computed = 0;
  w.map->voxel_hooks().compute_light = [&](VoxelBuffer& b, v3i, v3i, bool) {
    EXPECT_EQ(&b, &vb);
    ++computed;
  };
  // The far corner is clipped to (15,15,15) before the hook runs; a box missing the buffer
  // entirely would not reach it.
  vb.compute_light({0, 0, 0}, {100, 100, 100});
  EXPECT_EQ(computed, 1);
  vb.start_liquids();  // no liquids and no hook: nothing happens
  vb.read_box({0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(vb.light_floor(vb.index(3, 2, 2)));  // a new read forgets the floors
}

}  // namespace
}  // namespace engine
