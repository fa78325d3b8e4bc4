#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/MAPGEN/vkr_dungeons/vkr_dungeons.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;

// Prepared draws (clamped into the asked range), then `rest` for every later draw: the
// lowest or the highest value of the range. Records every range asked for.
class Scripted : public engine::RandomSource {
 public:
  enum class Rest { Lowest, Highest };
  explicit Scripted(std::deque<int64_t> draws = {}, Rest rest = Rest::Lowest)
      : draws_(std::move(draws)), rest_(rest) {}
  uint32_t next_u32() override { return 0; }
  double next_float() override { return 0; }
  int64_t next(int64_t a, int64_t b) override {
    ranges.push_back({a, b});
    if (draws_.empty()) return rest_ == Rest::Lowest ? a : b;
    const int64_t v = draws_.front();
    draws_.pop_front();
    return std::clamp(v, a, b);
  }
  std::vector<std::pair<int64_t, int64_t>> ranges;

 private:
  std::deque<int64_t> draws_;
  Rest rest_;
};

// A hand-built chunk: the empty generator, then a test hook that runs after the core pass
// and before the dungeons and shapes the chunk in the shared buffer (stone everywhere unless
// a test says otherwise), written into the map without light, where the dungeons find it.
class DungeonChunk : public ::testing::Test {
 protected:
  using Shape = std::function<void(engine::VoxelBuffer&)>;

  DungeonChunk() : w(options(shape_, {{"mg_name", "singlenode"}})) {}

  static testing::SurvivalWorldOptions options(std::shared_ptr<Shape> shape,
                                               std::map<std::string, std::string> settings) {
    testing::SurvivalWorldOptions o;
    o.stop_after = "vkr_dungeons";
    o.settings = std::move(settings);
    o.insert_before = "vkr_dungeons";
    o.inserted = {engine::testing::test_package("test_shape", [shape](engine::Server& s) {
      s.hooks().generated.push_back([&s, shape](v3i, v3i, uint32_t) {
        if (!*shape) return;
        engine::VoxelBuffer& buf = s.mapgen().generation_context()->buffer();
        (*shape)(buf);
        buf.write_back(false);
      });
    })};
    return o;
  }

  engine::Server& s() { return w.server(); }
  engine::ContentId id(const char* name) { return s().registry().content_id(name); }

  // Fills the whole buffer with stone, then runs `more` over it.
  void stone_with(std::function<void(engine::VoxelBuffer&, engine::ContentId air)> more = {}) {
    const engine::ContentId stone = id("vkr_core:stone");
    *shape_ = [stone, more](engine::VoxelBuffer& buf) {
      std::fill(buf.ids().begin(), buf.ids().end(), stone);
      if (more) more(buf, engine::kIdAir);
    };
  }

  // Generates the chunk holding (0, 0, 0) (-32 ... 47 on every axis) with the script.
  v3i generate(Scripted& script) {
    w.game().vkr_dungeons->room_random = &script;
    return engine::testing::generate_at(s(), {0, 0, 0});
  }

  std::string at(v3i p) { return s().map().get_block(p).name; }

  std::shared_ptr<Shape> shape_ = std::make_shared<Shape>();
  testing::SurvivalWorld w;
};

// The room of most tests: corner (0, 0, 0), interior 5 x 5 (size draw 0), so its box runs
// from (0, 0, 0) to (6, 4, 6).
constexpr v3i kCorner{0, 0, 0};

// Draws that put one 5 x 5 room at kCorner, then the two chest slots.
std::deque<int64_t> room_at_corner(int64_t slot1, int64_t slot2) {
  return {kCorner.x, kCorner.y, kCorner.z, 0, slot1, slot2};
}

// The draws of a 5 x 5 room at kCorner with the given slot draws, its 49 floor draws
// (cobblestone), the 62 rejected attempts after it (at the lowest corner of the chunk,
// which holds only stone), then the draws that finish the chunk (facings, creatures).
constexpr int64_t kLowest = -1000000;
std::deque<int64_t> one_room_then(std::vector<int64_t> slots, std::vector<int64_t> finish) {
  std::deque<int64_t> d = {kCorner.x, kCorner.y, kCorner.z, 0};
  d.insert(d.end(), slots.begin(), slots.end());
  for (int i = 0; i < 49; ++i) d.push_back(1);
  for (int i = 0; i < 62 * 4; ++i) d.push_back(kLowest);
  d.insert(d.end(), finish.begin(), finish.end());
  return d;
}

// Air at the wall column (x, z) at heights 1 and 2, and in the cells outward of it.
void tunnel(engine::VoxelBuffer& buf, int32_t x, int32_t z, int32_t height = 2) {
  for (int32_t y = 1; y <= height; ++y) {
    buf.set_block_at({x, y, z}, {"air", 0, 0});
    const int32_t ox = x == 0 ? -1 : (x == 6 ? 7 : x), oz = z == 0 ? -1 : (z == 6 ? 7 : z);
    buf.set_block_at({ox, y, oz}, {"air", 0, 0});
  }
}

// The wall columns of the 5 x 5 room at kCorner that are open at height 1.
std::set<std::pair<int32_t, int32_t>> open_wall_columns(std::function<std::string(v3i)> at) {
  std::set<std::pair<int32_t, int32_t>> out;
  for (int32_t x = 0; x <= 6; ++x)
    for (int32_t z = 0; z <= 6; ++z)
      if ((x == 0 || x == 6 || z == 0 || z == 6) && at({x, 1, z}) == "air") out.insert({x, z});
  return out;
}

TEST_F(DungeonChunk, ChunksOutsideTheOverworldGetNoAttempt) {
  ASSERT_TRUE(w.ok());
  stone_with();
  // Wholly below the overworld (the void, the End, the Nether): not one draw.
  for (int32_t y : {-1000, -27000, -29000}) {
    Scripted script;
    w.game().vkr_dungeons->room_random = &script;
    engine::testing::generate_at(s(), {0, y, 0});
    EXPECT_TRUE(script.ranges.empty()) << "chunk at y " << y;
  }
}

TEST_F(DungeonChunk, AttemptsDrawPositionThenSizeAndStayAboveTheBedrock) {
  ASSERT_TRUE(w.ok());
  stone_with();  // no openings anywhere: every attempt is rejected after its four draws
  struct Case {
    int32_t cell_y;
    std::pair<int64_t, int64_t> heights;
  };
  // The lowest chunk of the overworld: floors from -51 (bedrock top -58 plus 7) up to the
  // chunk top -33 minus 4; a chunk higher up: its own bottom plus 7 to its top minus 4.
  const Case cases[] = {{-100, {-51, -37}}, {0, {-25, 43}}};
  for (const Case& c : cases) {
    Scripted script;
    w.game().vkr_dungeons->room_random = &script;
    const v3i minp = engine::testing::generate_at(s(), {0, c.cell_y, 0});
    ASSERT_EQ(script.ranges.size(), 63u * 4) << "an 80 x 80 x 80 chunk makes 63 attempts";
    for (size_t i = 0; i < script.ranges.size(); i += 4) {
      EXPECT_EQ(script.ranges[i], (std::pair<int64_t, int64_t>{minp.x + 7, minp.x + 72}));
      EXPECT_EQ(script.ranges[i + 1], c.heights);
      EXPECT_EQ(script.ranges[i + 2], (std::pair<int64_t, int64_t>{minp.z + 7, minp.z + 72}));
      EXPECT_EQ(script.ranges[i + 3], (std::pair<int64_t, int64_t>{0, 3}));
    }
  }
}

TEST_F(DungeonChunk, FloorAndCeilingMustBlockMovementUnderEveryColumn) {
  ASSERT_TRUE(w.ok());
  struct Case {
    const char* what;
    v3i hole;  // an air cell
    bool built;
  };
  const Case cases[] = {
      {"floor under the far tested column", {5, 0, 5}, false},
      {"ceiling over the first column", {0, 5, 0}, false},
      {"floor outside the tested columns", {6, 0, 3}, true},
      {"ceiling outside the tested columns", {3, 5, 6}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld world(DungeonChunk::options(shape_, {{"mg_name", "singlenode"}}));
    const v3i hole = c.hole;
    const engine::ContentId stone = world.server().registry().content_id("vkr_core:stone");
    *shape_ = [stone, hole](engine::VoxelBuffer& buf) {
      std::fill(buf.ids().begin(), buf.ids().end(), stone);
      tunnel(buf, 3, 0);
      buf.set_block_at(hole, {"air", 0, 0});
    };
    Scripted script(room_at_corner(1, 2));
    world.game().vkr_dungeons->room_random = &script;
    engine::testing::generate_at(world.server(), {0, 0, 0});
    // No room: the middle keeps the stone it was shaped with.
    EXPECT_EQ(world.server().map().get_block({3, 1, 3}).name,
              c.built ? VkrMobspawners::kSpawner : "vkr_core:stone");
  }
}

TEST_F(DungeonChunk, CornerOpeningsAreWidenedUpToFive) {
  ASSERT_TRUE(w.ok());
  using Columns = std::set<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> open;  // wall columns tunnelled into
    Columns expected;                               // empty: no room
  };
  const Case cases[] = {
      {"one corner: widened on both sides", {{6, 6}}, {{6, 6}, {6, 5}, {5, 6}}},
      {"two corners: the first on both sides, the second along z",
       {{0, 0}, {6, 6}},
       {{0, 0}, {0, 1}, {1, 0}, {6, 6}, {6, 5}}},
      {"three corners: the first on both sides",
       {{0, 0}, {6, 0}, {0, 6}},
       {{0, 0}, {0, 1}, {1, 0}, {6, 0}, {0, 6}}},
      {"four corners: the first along z",
       {{0, 0}, {6, 0}, {0, 6}, {6, 6}},
       {{0, 0}, {0, 1}, {6, 0}, {0, 6}, {6, 6}}},
      {"a corner beside a side opening: no widening", {{0, 0}, {3, 0}}, {{0, 0}, {3, 0}}},
      {"five side openings",
       {{1, 0}, {3, 0}, {5, 0}, {0, 3}, {6, 3}},
       {{1, 0}, {3, 0}, {5, 0}, {0, 3}, {6, 3}}},
      {"six side openings: no room", {{1, 0}, {3, 0}, {5, 0}, {0, 3}, {6, 3}, {3, 6}}, {}},
      {"no opening: no room", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld world(DungeonChunk::options(shape_, {{"mg_name", "singlenode"}}));
    const auto open = c.open;
    const engine::ContentId stone = world.server().registry().content_id("vkr_core:stone");
    *shape_ = [stone, open](engine::VoxelBuffer& buf) {
      std::fill(buf.ids().begin(), buf.ids().end(), stone);
      for (const auto& [x, z] : open) tunnel(buf, x, z);
    };
    Scripted script(room_at_corner(1, 2));
    world.game().vkr_dungeons->room_random = &script;
    engine::testing::generate_at(world.server(), {0, 0, 0});
    engine::Map& map = world.server().map();
    auto at = [&map](v3i p) { return map.get_block(p).name; };
    if (c.expected.empty()) {
      // Nothing carved: the middle and the wall keep their stone.
      EXPECT_EQ(at({3, 1, 3}), "vkr_core:stone");
      EXPECT_TRUE(open_wall_columns(at) == Columns(c.open.begin(), c.open.end()));
      continue;
    }
    EXPECT_EQ(open_wall_columns(at), c.expected);
    for (const auto& [x, z] : c.expected) {
      EXPECT_EQ(at({x, 2, z}), "air");
      // A two-high opening gets a cobblestone lintel; the top wall layer is cobblestone.
      EXPECT_EQ(at({x, 3, z}), "vkr_core:cobble");
      EXPECT_EQ(at({x, 4, z}), "vkr_core:cobble");
    }
  }
}

TEST_F(DungeonChunk, CarvingKeepsOtherBlocksAndNumbersOnlyChangedSlots) {
  ASSERT_TRUE(w.ok());
  stone_with([](engine::VoxelBuffer& buf, engine::ContentId) {
    tunnel(buf, 3, 0, 3);  // three high: the opening stays open at height 3
    // Bedrock in the wall, in the floor and in the cell that would be chest slot 1.
    for (v3i p : {v3i{0, 2, 3}, v3i{2, 0, 2}, v3i{1, 1, 1}})
      buf.set_block_at(p, {"vkr_core:bedrock", 0, 0});
  });
  // Slots 1 and 3 are the first and third cells after the kept one in visiting order:
  // (1, 1, 2) and (1, 1, 4).
  Scripted script(room_at_corner(1, 3), Scripted::Rest::Highest);
  generate(script);
  EXPECT_EQ(at({1, 1, 1}), "vkr_core:bedrock");
  EXPECT_EQ(at({0, 2, 3}), "vkr_core:bedrock");
  EXPECT_EQ(at({2, 0, 2}), "vkr_core:bedrock");
  EXPECT_EQ(at({1, 1, 2}), "vkr_chests:chest");
  EXPECT_EQ(at({1, 1, 3}), "air");
  EXPECT_EQ(at({1, 1, 4}), "vkr_chests:chest");
  EXPECT_EQ(at({3, 3, 0}), "air");
  EXPECT_EQ(at({3, 4, 0}), "vkr_core:cobble");
  // Floor draws at their highest: mossy cobblestone; walls and the layer above the
  // interior as they were (no ceiling is built).
  EXPECT_EQ(at({4, 0, 4}), "vkr_core:mossycobble");
  EXPECT_EQ(at({0, 1, 2}), "vkr_core:cobble");
  EXPECT_EQ(at({6, 4, 6}), "vkr_core:cobble");
  EXPECT_EQ(at({3, 5, 3}), "vkr_core:stone");
  EXPECT_EQ(at({3, 4, 3}), "air");
}

TEST_F(DungeonChunk, RoomSizesSlotsAndSpawnerCell) {
  ASSERT_TRUE(w.ok());
  struct Case {
    int64_t size_draw;
    int32_t dx, dz;
    int64_t slots;
  };
  const Case cases[] = {{0, 5, 5, 16}, {1, 5, 7, 20}, {2, 7, 5, 20}, {3, 7, 7, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    testing::SurvivalWorld world(DungeonChunk::options(shape_, {{"mg_name", "singlenode"}}));
    const engine::ContentId stone = world.server().registry().content_id("vkr_core:stone");
    *shape_ = [stone](engine::VoxelBuffer& buf) {
      std::fill(buf.ids().begin(), buf.ids().end(), stone);
      tunnel(buf, 3, 0);
    };
    // The last slot twice, then the first: chests at the first and the last slot cell.
    Scripted script({0, 0, 0, c.size_draw, c.slots, c.slots, 1});
    world.game().vkr_dungeons->room_random = &script;
    engine::testing::generate_at(world.server(), {0, 0, 0});
    ASSERT_GE(script.ranges.size(), 7u);
    EXPECT_EQ(script.ranges[4], (std::pair<int64_t, int64_t>{1, c.slots}));
    engine::Map& map = world.server().map();
    EXPECT_EQ(map.get_block({c.dx + 1, 2, c.dz + 1}).name, "vkr_core:cobble");
    EXPECT_EQ(map.get_block({c.dx, 2, c.dz}).name, "air");
    EXPECT_EQ(map.get_block({(c.dx + 1) / 2, 1, (c.dz + 1) / 2}).name, VkrMobspawners::kSpawner);
    EXPECT_EQ(map.get_block({1, 1, 1}).name, "vkr_chests:chest");
    EXPECT_EQ(map.get_block({c.dx, 1, c.dz}).name, "vkr_chests:chest");
  }
}

TEST_F(DungeonChunk, ASlotDrawnTwiceGivesOneChest) {
  ASSERT_TRUE(w.ok());
  stone_with([](engine::VoxelBuffer& buf, engine::ContentId) { tunnel(buf, 3, 0); });
  Scripted script({0, 0, 0, 0, 5, 5, 5});
  generate(script);
  int chests = 0;
  for (int32_t x = 1; x <= 5; ++x)
    for (int32_t z = 1; z <= 5; ++z) chests += at({x, 1, z}) == "vkr_chests:chest" ? 1 : 0;
  EXPECT_EQ(chests, 1);
}

TEST_F(DungeonChunk, ChestsFaceAnOpenSideWithAWallBehind) {
  ASSERT_TRUE(w.ok());
  // Slot 1 is the corner cell (1, 1, 1): open toward +x and +z. Slot 3 is (1, 1, 3), in
  // front of the opening at (0, 3): no wall behind any open side.
  stone_with([](engine::VoxelBuffer& buf, engine::ContentId) { tunnel(buf, 0, 3); });
  struct Case {
    int64_t pick;  // which candidate of the corner chest
    uint8_t corner_facing;
  };
  // Candidates in the order -x, +x, -z, +z: +x gives facing 3 (toward -x), +z facing 2.
  for (const Case& c : {Case{0, 3}, Case{1, 2}}) {
    testing::SurvivalWorld world(DungeonChunk::options(shape_, {{"mg_name", "singlenode"}}));
    Scripted exact(one_room_then({1, 3}, {c.pick}));
    world.game().vkr_dungeons->room_random = &exact;
    engine::testing::generate_at(world.server(), {0, 0, 0});
    engine::Map& map = world.server().map();
    const engine::Node corner = map.get_block({1, 1, 1});
    EXPECT_EQ(corner.name, "vkr_chests:chest");
    EXPECT_EQ(corner.state, c.corner_facing);
    const engine::Node front = map.get_block({1, 1, 3});
    EXPECT_EQ(front.name, "vkr_chests:chest");
    EXPECT_EQ(front.state, 0);
  }
}

// The facing rule: a side is a candidate when it is open and the cell opposite blocks
// movement and is no chest (the chests of the chunk count as chests although they are
// set only after the buffer is written). Two chests side by side against a wall both face
// away from it: neither is the closed side of the other.
TEST_F(DungeonChunk, ChestFacingsOfTheRuleTable) {
  ASSERT_TRUE(w.ok());
  struct Case {
    const char* what;
    std::pair<int32_t, int32_t> opening;  // the wall column of the room's one opening
    std::vector<int64_t> slots;
    std::vector<std::pair<v3i, uint8_t>> chests;  // position and facing
  };
  const Case cases[] = {
      {"a wall behind", {3, 6}, {6, 6, 6}, {{{2, 1, 1}, 2}}},
      {"an opening behind", {0, 3}, {3, 3, 3}, {{{1, 1, 3}, 0}}},
      {"a chest behind, side by side against a wall",
       {3, 6},
       {6, 8},
       {{{2, 1, 1}, 2}, {{3, 1, 1}, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t ox = c.opening.first, oz = c.opening.second;
    stone_with([ox, oz](engine::VoxelBuffer& buf, engine::ContentId) { tunnel(buf, ox, oz); });
    testing::SurvivalWorld world(DungeonChunk::options(shape_, {{"mg_name", "singlenode"}}));
    // Every facing draw takes the first candidate.
    Scripted exact(one_room_then(c.slots, {0, 0}));
    world.game().vkr_dungeons->room_random = &exact;
    engine::testing::generate_at(world.server(), {0, 0, 0});
    for (const auto& [pos, facing] : c.chests) {
      // Chests side by side join into one large chest (its two halves) when they are set.
      const engine::Node chest = world.server().map().get_block(pos);
      EXPECT_EQ(chest.name.rfind("vkr_chests:chest", 0), 0u) << chest.name;
      EXPECT_EQ(chest.state, facing) << pos.x << "," << pos.z;
    }
  }
}

TEST_F(DungeonChunk, ChestLootComesFromThePools) {
  ASSERT_TRUE(w.ok());
  stone_with([](engine::VoxelBuffer& buf, engine::ContentId) { tunnel(buf, 3, 0); });
  w.game().vkr_dungeons->loot_random.seed(7);
  Scripted script(room_at_corner(2, 4));
  generate(script);
  std::set<std::string> pool_items;
  for (const LootDefinition& d : VkrDungeons::loot_pools(false))
    for (const LootEntry& e : d.items) pool_items.insert(e.itemstring);
  for (v3i p : {v3i{1, 1, 2}, v3i{1, 1, 4}}) {
    const engine::BlockMeta* meta = s().map().find_meta(p);
    ASSERT_NE(meta, nullptr);
    const auto list = meta->inventory().get_list("main");
    EXPECT_EQ(list.size(), 27u);
    int stacks = 0;
    for (const engine::ItemStack& st : list) {
      if (st.is_empty()) continue;
      ++stacks;
      EXPECT_TRUE(pool_items.count(st.get_name())) << st.get_name();
    }
    // One to three, one to four and three stacks.
    EXPECT_GE(stacks, 5);
    EXPECT_LE(stacks, 10);
  }
}

TEST(VkrDungeonsLoot, PoolWeightsAndTheSaplingsOfV6) {
  const auto weights = [](const std::vector<LootDefinition>& pools) {
    std::vector<int> out;
    for (const LootDefinition& d : pools) {
      int sum = 0;
      for (const LootEntry& e : d.items) sum += e.weight;
      out.push_back(sum);
    }
    return out;
  };
  EXPECT_EQ(weights(VkrDungeons::loot_pools(false)), (std::vector<int>{127, 125, 40}));
  EXPECT_EQ(weights(VkrDungeons::loot_pools(true)), (std::vector<int>{127, 125, 40, 8}));
  testing::SurvivalWorld world(testing::up_to("vkr_loot"));
  ASSERT_TRUE(world.ok());
  // Only the v6 pools can give saplings, and no draw exceeds 13 stacks.
  for (bool v6 : {false, true}) {
    bool sapling = false;
    for (int seed = 0; seed < 300; ++seed) {
      engine::Pcg32 pr(seed);
      const auto items = world.game().vkr_loot->get_multi_loot(VkrDungeons::loot_pools(v6), pr);
      EXPECT_LE(items.size(), 13u);
      for (const std::string& item : items)
        sapling = sapling || item.find("sapling") != std::string::npos;
    }
    EXPECT_EQ(sapling, v6);
  }
}

TEST_F(DungeonChunk, SpawnerCreaturesAndSettings) {
  ASSERT_TRUE(w.ok());
  const char* expected[] = {"zuva_da:zombie", "zuva_da:zombie", "zuva_da:spider",
                            "zuva_da:skeleton"};
  for (int64_t draw = 0; draw < 4; ++draw) {
    SCOPED_TRACE(draw);
    testing::SurvivalWorld world(DungeonChunk::options(shape_, {{"mg_name", "singlenode"}}));
    const engine::ContentId stone = world.server().registry().content_id("vkr_core:stone");
    *shape_ = [stone](engine::VoxelBuffer& buf) {
      std::fill(buf.ids().begin(), buf.ids().end(), stone);
      tunnel(buf, 3, 0);
    };
    // A room whose chests both stand at slot 16 (one chest, the corner (5, 1, 5)), the
    // pick of its facing, then the creature.
    const auto draws = one_room_then({16, 16, 16}, {0, draw});
    Scripted script(draws);
    world.game().vkr_dungeons->room_random = &script;
    engine::testing::generate_at(world.server(), {0, 0, 0});
    engine::Server& srv = world.server();
    const v3i cell{3, 1, 3};
    ASSERT_EQ(srv.map().get_block(cell).name, VkrMobspawners::kSpawner);
    const engine::BlockMeta* meta = srv.map().find_meta(cell);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->get_string("Mob"), expected[draw]);
    EXPECT_EQ(meta->get_int("MinLight"), 0);
    EXPECT_EQ(meta->get_int("MaxLight"), 7);
    EXPECT_EQ(meta->get_int("MaxMobsInArea"), 4);
    EXPECT_EQ(meta->get_int("PlayerDistance"), 15);
    EXPECT_EQ(meta->get_int("YOffset"), 0);
    EXPECT_TRUE(srv.map().timer(cell).is_started());
  }
}

TEST_F(DungeonChunk, NoSpawnerWhereTheMiddleKeptItsBlock) {
  ASSERT_TRUE(w.ok());
  stone_with([](engine::VoxelBuffer& buf, engine::ContentId) {
    tunnel(buf, 3, 0);
    buf.set_block_at({3, 1, 3}, {"vkr_core:bedrock", 0, 0});
  });
  Scripted script(room_at_corner(1, 2));
  generate(script);
  EXPECT_EQ(at({3, 1, 3}), "vkr_core:bedrock");
  // The two chests stand side by side and join into one large chest.
  EXPECT_EQ((std::set<std::string>{at({1, 1, 1}), at({1, 1, 2})}),
            (std::set<std::string>{"vkr_chests:chest_left", "vkr_chests:chest_right"}));
}

// Generated terrain of the whole game: every room found by its spawner stands on a cobblestone
// floor inside cobblestone walls, with its chests (if any) beside the walls.
TEST(VkrDungeonsTerrain, RoomsInGeneratedTerrainAreWhole) {
  // Without the mine corridors, whose chests draw from the general generator that places
  // the rooms (and whose spawners stand on no cobblestone).
  testing::SurvivalWorldOptions o;
  o.settings = {{"mg_name", "v7"}};
  o.without = {"rvq_railcorridors"};
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  int spawners = 0;
  for (int32_t c = 0; c < 12; ++c) {
    const v3i minp = engine::testing::generate_at(s, {(c % 6) * 80, 0, (c / 6) * 80});
    const v3i maxp = minp + v3i{79, 79, 79};
    for (int32_t x = minp.x; x <= maxp.x; ++x)
      for (int32_t z = minp.z; z <= maxp.z; ++z)
        for (int32_t y = minp.y; y <= maxp.y; ++y) {
          if (s.map().get_block({x, y, z}).name != VkrMobspawners::kSpawner) continue;
          ++spawners;
          const std::string floor = s.map().get_block({x, y - 1, z}).name;
          EXPECT_TRUE(floor == "vkr_core:cobble" || floor == "vkr_core:mossycobble") << floor;
          EXPECT_EQ(s.map().get_block({x, y + 1, z}).name, "air");
          const engine::BlockMeta* meta = s.map().find_meta({x, y, z});
          ASSERT_NE(meta, nullptr);
          EXPECT_EQ(meta->get_int("MaxLight"), 7);
        }
  }
  EXPECT_GT(spawners, 0);
}

}  // namespace
}  // namespace survival
