#include "engine/world/queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/map/voxel_buffer.h"
#include "engine/world/query_test_world.h"

namespace engine {
namespace {

using testing::QueryWorld;

// Labels a failing case with the position of its first block.
std::string text(v3i p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

TEST(FindInArea, GivesCellsInZYXOrderAcrossSectionsWithCounts) {
  QueryWorld w;
  w.prepare({-20, -4, -4}, {40, 4, 4});
  // Spread over three sections along x, both sides of zero, several rows.
  std::vector<v3i> stones = {{17, 0, 0},   {-1, 0, 0},  {15, 0, 0}, {16, 0, 0}, {3, 2, -1},
                             {-17, 1, -1}, {33, -2, 3}, {0, -2, 3}, {40, 4, 4}, {-20, -4, -4}};
  for (v3i p : stones) w.put(p, "q:stone");
  w.put({5, 0, 0}, "q:dirt");
  // The corners are passed high first, so the search has to sort them. The dirt at x = 5 lies in
  // the box and must not be counted.
  const AreaMatches m = w.server().queries().find_in_area({40, 4, 4}, {-20, -4, -4}, {"q:stone"});
  std::sort(stones.begin(), stones.end());  // v3i orders by z, then y, then x
  EXPECT_EQ(m.positions, stones);
  EXPECT_EQ(m.counts, (std::map<std::string, int>{{"q:stone", 10}}));
}

TEST(FindInArea, ResolvesGroupsAliasesAndGivesZeroCounts) {
  QueryWorld w;
  w.prepare({0, 0, 0}, {15, 15, 15});
  w.put({1, 0, 0}, "q:dirt");
  w.put({2, 0, 0}, "q:sand");
  w.put({3, 0, 0}, "q:stone");
  struct Case {
    std::vector<std::string> names;
    std::vector<v3i> cells;
    std::map<std::string, int> counts;
  };
  // A comma in a group entry asks for both groups, which only the sand has. Stone named directly,
  // by group and by alias is still one cell with a count of 1. The chest is known but not placed
  // and counts 0, while unknown names get no entry at all.
  const std::vector<Case> cases = {
      {{"group:soil"}, {{1, 0, 0}, {2, 0, 0}}, {{"q:dirt", 1}, {"q:sand", 1}}},
      {{"group:soil,falling_node"}, {{2, 0, 0}}, {{"q:sand", 1}}},
      {{"q:rock"}, {{3, 0, 0}}, {{"q:stone", 1}}},
      {{"q:stone", "group:stone", "q:rock"}, {{3, 0, 0}}, {{"q:stone", 1}}},
      {{"q:chest", "q:dirt"}, {{1, 0, 0}}, {{"q:chest", 0}, {"q:dirt", 1}}},
      {{"q:nothing", "group:"}, {}, {}},
  };
  for (const Case& c : cases) {
    // The searched row ends at x = 4, so the remaining prepared cells play no part.
    const AreaMatches m = w.server().queries().find_in_area({0, 0, 0}, {4, 0, 0}, c.names);
    EXPECT_EQ(m.positions, c.cells) << c.names[0];
    EXPECT_EQ(m.counts, c.counts) << c.names[0];
  }
}

TEST(FindInArea, CellsNotLoadedReadIgnoreAndStayUnloaded) {
  QueryWorld w;
  Map& map = w.map();
  w.prepare({0, 0, 0}, {31, 15, 15});
  ASSERT_TRUE(map.unload_section({1, 0, 0}));  // stored now
  // x 0-15 loaded, 16-31 stored, 32-47 never generated.
  const AreaMatches ignore = w.server().queries().find_in_area({14, 3, 7}, {33, 3, 7}, {"ignore"});
  std::vector<v3i> expected;
  // Both the stored and the never generated part match, which makes 33 - 16 + 1 = 18 cells.
  for (int32_t x = 16; x <= 33; ++x) expected.push_back({x, 3, 7});
  EXPECT_EQ(ignore.positions, expected);
  EXPECT_EQ(ignore.counts.at("ignore"), 18);
  const AreaMatches air = w.server().queries().find_in_area({14, 3, 7}, {33, 3, 7}, {"air"});
  EXPECT_EQ(air.positions, (std::vector<v3i>{{14, 3, 7}, {15, 3, 7}}));
  // Unchanged states prove that neither search loaded or generated a section.
  EXPECT_EQ(map.section_state({1, 0, 0}), SectionState::Stored);
  EXPECT_EQ(map.section_state({2, 0, 0}), SectionState::NeverGenerated);
}

TEST(FindInArea, RefusesBoxesOverTheCellLimit) {
  QueryWorld w;
  w.prepare({0, 0, 0}, {0, 0, 0});
  w.put({0, 0, 0}, "q:stone");
  Queries& q = w.server().queries();
  // 256 x 64 x 256 = 4,194,304 cells: accepted.
  EXPECT_EQ(q.find_in_area({-128, 0, -128}, {127, 63, 127}, {"q:stone"}).positions.size(), 1u);
  EXPECT_FALSE(w.world.logged("find_in_area", LogLevel::Error));
  // One more layer in y gives 256 x 65 x 256 = 4,259,840 cells, just over the limit; the counts
  // stay empty too, without the usual zero entries.
  const AreaMatches over = q.find_in_area({-128, 0, -128}, {127, 64, 127}, {"q:stone"});
  EXPECT_TRUE(over.positions.empty());
  EXPECT_TRUE(over.counts.empty());
  EXPECT_TRUE(w.world.logged("find_in_area: the box has 4259840 cells", LogLevel::Error));
  // The box holds 5001 x 5001 x 1 = 25,010,001 cells. The message has to carry the name of the
  // variant that was called.
  EXPECT_TRUE(q.find_in_area_under_air({0, 0, 0}, {5000, 5000, 0}, {"q:stone"}).positions.empty());
  EXPECT_TRUE(w.world.logged("find_in_area_under_air", LogLevel::Error));
}

// The search skips the sections whose list of held blocks names none of the wanted ones:
// a block written after a first search (which worked the lists out) by any of the map's
// writers is found by the next one, under air or not, beside sections that hold none.
TEST(FindInArea, FindsBlocksWrittenAfterAnEarlierSearchByEveryWriter) {
  struct Case {
    const char* writer;
    std::function<void(QueryWorld&, v3i)> write;
  };
  const std::vector<Case> cases = {
      {"set_block",
       [](QueryWorld& w, v3i p) {
         w.map().set_block(p, Node{"q:stone", 0, 0});
       }},
      {"swap_block",
       [](QueryWorld& w, v3i p) {
         w.map().swap_block(p, Node{"q:stone", 0, 0});
       }},
      {"set_raw", [](QueryWorld& w, v3i p) { w.put(p, "q:stone"); }},
      {"voxel write-back",
       [](QueryWorld& w, v3i p) {
         VoxelBuffer buf(w.map());
         buf.read_box(p, p);
         buf.set_block_at(p, Node{"q:stone", 0, 0});
         buf.write_back(false);
       }},
  };
  for (const Case& c : cases) {
    QueryWorld w;
    w.prepare({0, 0, 0}, {47, 31, 15});
    w.put({40, 3, 5}, "q:stone");  // a section that already held one
    Queries& q = w.server().queries();
    for (bool under_air : {false, true}) {
      auto find = [&] {
        return under_air ? q.find_in_area_under_air({0, 0, 0}, {47, 31, 15}, {"q:stone"})
                         : q.find_in_area({0, 0, 0}, {47, 31, 15}, {"q:stone"});
      };
      EXPECT_EQ(find().positions, (std::vector<v3i>{{40, 3, 5}})) << c.writer;
    }
    // The top cell of a section (under air from the section above) and one deep inside.
    c.write(w, {20, 15, 2});
    c.write(w, {5, 20, 7});
    for (bool under_air : {false, true}) {
      const AreaMatches m = under_air
                                ? q.find_in_area_under_air({0, 0, 0}, {47, 31, 15}, {"q:stone"})
                                : q.find_in_area({0, 0, 0}, {47, 31, 15}, {"q:stone"});
      EXPECT_EQ(m.positions, (std::vector<v3i>{{20, 15, 2}, {40, 3, 5}, {5, 20, 7}}))
          << c.writer << (under_air ? " under air" : "");
      EXPECT_EQ(m.counts.at("q:stone"), 3) << c.writer;
    }
  }
}

TEST(FindInAreaUnderAir, KeepsCellsWithAirDirectlyAbove) {
  QueryWorld w;
  w.prepare({0, 0, 0}, {15, 15, 15});
  w.put({1, 0, 0}, "q:stone");  // air above
  w.put({2, 0, 0}, "q:stone");
  w.put({2, 1, 0}, "q:dirt");    // covered
  w.put({3, 1, 0}, "q:stone");   // the box top; air above lies outside the box
  w.put({4, 15, 0}, "q:stone");  // above lies in a section that is not loaded
  w.put({5, 0, 0}, "q:stone");
  w.put({5, 1, 0}, "q:grass");  // not air
  const AreaMatches m =
      w.server().queries().find_in_area_under_air({0, 0, 0}, {5, 1, 0}, {"q:stone"});
  EXPECT_EQ(m.positions, (std::vector<v3i>{{1, 0, 0}, {3, 1, 0}}));
  EXPECT_EQ(m.counts.at("q:stone"), 2);
  // The cell above reads "ignore", which is not "air", so the stone is dropped. It needs its own
  // query because y = 15 lies outside the first box.
  EXPECT_TRUE(w.server()
                  .queries()
                  .find_in_area_under_air({4, 15, 0}, {4, 15, 0}, {"q:stone"})
                  .positions.empty());
}

TEST(FindInAreaUnderAir, ASectionWithoutAirHasMatchesOnlyUnderTheAirAboveIt) {
  for (bool solid_above : {false, true}) {
    SCOPED_TRACE(solid_above ? "stone above" : "air above");
    QueryWorld w;
    w.prepare({0, 0, 0}, {15, 31, 15});
    // The lower section all stone (no air in it), the upper one air or stone.
    for (int32_t z = 0; z < 16; ++z)
      for (int32_t y = 0; y < (solid_above ? 32 : 16); ++y)
        for (int32_t x = 0; x < 16; ++x) w.put({x, y, z}, "q:stone");
    const AreaMatches m =
        w.server().queries().find_in_area_under_air({0, 0, 0}, {15, 15, 15}, {"q:stone"});
    std::vector<v3i> want;
    if (!solid_above)
      for (int32_t z = 0; z < 16; ++z)
        for (int32_t x = 0; x < 16; ++x) want.push_back({x, 15, z});
    EXPECT_EQ(m.positions, want);
  }
}

TEST(FindInAreaUnderAir, TheTopCellsOfASectionLookIntoTheSectionAbove) {
  QueryWorld w;
  w.prepare({16, 0, 0}, {31, 31, 15});
  w.put({17, 15, 0}, "q:stone");  // air above, in the next section
  w.put({18, 15, 0}, "q:stone");
  w.put({18, 16, 0}, "q:dirt");   // covered from the next section
  w.put({19, 14, 0}, "q:stone");  // covered from its own section
  w.put({19, 15, 0}, "q:stone");
  const AreaMatches m =
      w.server().queries().find_in_area_under_air({16, 0, 0}, {31, 15, 0}, {"q:stone"});
  EXPECT_EQ(m.positions, (std::vector<v3i>{{17, 15, 0}, {19, 15, 0}}));
}

TEST(FindNear, NearestByDistanceWithTiesInZYXOrder) {
  struct Case {
    std::vector<v3i> blocks;  // relative to the centre
    int32_t radius;
    std::optional<v3i> found;
  };
  // Offsets are relative to the centre. The cases cover ties, which are settled by z, then y, then
  // x, and a corner of one shell losing to a face cell of the next.
  const std::vector<Case> cases = {
      {{{0, 0, 0}, {1, 0, 0}}, 3, v3i{0, 0, 0}},  // the centre counts
      {{{0, 1, 0}, {1, 0, 0}}, 3, v3i{1, 0, 0}},  // ties: lower y before lower x
      {{{1, 0, 0}, {-1, 0, 0}}, 3, v3i{-1, 0, 0}},
      {{{0, -1, 0}, {0, 0, -1}}, 3, v3i{0, 0, -1}},  // lower z first
      {{{2, 2, 2}, {3, 0, 0}}, 3, v3i{3, 0, 0}},     // a farther shell, nearer cell
      {{{2, 2, 1}, {0, 0, -3}}, 3, v3i{0, 0, -3}},   // equal distance 3, lower z
      {{{1, 1, 1}, {0, 0, 2}}, 3, v3i{1, 1, 1}},     // sqrt 3 < 2
      {{{3, 0, 0}}, 2, std::nullopt},                // outside the cube
      {{{2, 2, 2}}, 2, v3i{2, 2, 2}},                // the cube's corner
      {{}, 3, std::nullopt},
  };
  // Far enough inside the prepared box that a radius of 3 touches loaded cells only.
  const v3i centre{20, 5, 20};
  for (const Case& c : cases) {
    // A new world for each case keeps the blocks of earlier cases from being found.
    QueryWorld w;
    w.prepare({0, 0, 0}, {31, 15, 31});
    for (v3i b : c.blocks) w.put(centre + b, "q:dirt");
    const auto found = w.server().queries().find_near(centre, c.radius, {"group:soil"});
    const std::optional<v3i> want = c.found ? std::optional<v3i>(centre + *c.found) : std::nullopt;
    EXPECT_EQ(found, want) << (c.blocks.empty() ? "none" : text(c.blocks[0]));
  }
}

TEST(FindNear, MatchesIgnoreForUnloadedCellsAndRefusesBadRadii) {
  QueryWorld w;
  w.prepare({0, 0, 0}, {15, 15, 15});
  Queries& q = w.server().queries();
  // Loaded cells end at x = 15, so the nearest unloaded one is a single step along x.
  EXPECT_EQ(q.find_near({15, 3, 3}, 2, {"ignore"}), (std::optional<v3i>{v3i{16, 3, 3}}));
  // The cube from 3 to 7 is fully loaded and therefore holds no "ignore".
  EXPECT_EQ(q.find_near({5, 5, 5}, 2, {"ignore"}), std::nullopt);
  EXPECT_EQ(q.find_near({5, 5, 5}, -1, {"air"}), std::nullopt);
  // A radius of 200 gives a side of 401 and about 64 million cells, far over the limit.
  EXPECT_EQ(q.find_near({5, 5, 5}, 200, {"air"}), std::nullopt);
  EXPECT_TRUE(w.world.logged("find_near: radius 200", LogLevel::Error));
}

}  // namespace
}  // namespace engine
