// The structure pass on hand-built chunks: which chunks are searched, the candidates of a
// division, the desert temple and well, the igloo, the fossil, the witch hut with its legs,
// the "v6" ice spikes and the End's exit portal; the draws come from scripted generators
// and what the pass would build is recorded instead of built. The exit portal is also built
// for real, through the core pass of a generated End chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/server/server.h"
#include "survival/MAPGEN/vkr_mapgen_core/structure_pass.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/MAPGEN/vkr_structures/structures_test_support.h"
#include "survival/game.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;
using structures_testing::Scripted;
using Rest = Scripted::Rest;
using Range = std::pair<int64_t, int64_t>;

// What the pass asked the library to build.
struct Built {
  std::string style;
  v3i pos;
  std::string rotation;
  bool operator==(const Built&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Built& b) {
  return os << b.style << " at " << b.pos.x << "," << b.pos.y << "," << b.pos.z << " ("
            << b.rotation << ")";
}

// The default chunk of the grid at the surface.
const v3i kMinp{-32, -32, -32}, kMaxp{47, 47, 47};

class StructurePass : public ::testing::Test {
 protected:
  // The whole game on the simple terrain (stone below y 0, air above). Every division of
  // the chunk but the one at the chunk's corner has a negative count; that one's count is
  // floor(9 * amount).
  void open(double amount = 0, std::map<std::string, std::string> settings = {}) {
    testing::SurvivalWorldOptions o;
    o.settings = std::move(settings);
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok());
    VkrMapgenCore& core = *w->game().vkr_mapgen_core;
    pass = core.structure_placement.get();
    ASSERT_NE(pass, nullptr);
    built.clear();
    core.call_struct = [this](v3i pos, const std::string& style, const std::string& rotation) {
      built.push_back({style, pos, rotation});
    };
    pass->amount_override = [this, amount](int32_t x, int32_t z) {
      return x == corner.x && z == corner.z ? amount : -1.0;
    };
    pass->candidate_random_override = &candidates;
    pass->chance_random_override = &chances;
  }
  // The candidates' x and z draws, and the chances, rotations and heights.
  void script(std::deque<int64_t> candidate_draws, std::deque<int64_t> chance_draws,
              Rest rest = Rest::Highest) {
    candidates = Scripted(std::move(candidate_draws), Rest::Lowest);
    chances = Scripted(std::move(chance_draws), rest);
  }
  engine::Server& s() { return w->server(); }
  void fill(v3i p1, v3i p2, const std::string& name) {
    w->world().activate_area(p1 - v3i{1, 1, 1}, p2 + v3i{1, 1, 1});
    for (int32_t z = p1.z; z <= p2.z; ++z)
      for (int32_t y = p1.y; y <= p2.y; ++y)
        for (int32_t x = p1.x; x <= p2.x; ++x)
          ASSERT_TRUE(s().map().set_block({x, y, z}, engine::Node{name, 0, 0}));
  }
  void run(v3i minp = kMinp, v3i maxp = kMaxp,
           const std::vector<engine::BiomeId>* biome_map = nullptr) {
    // The band and the fossils' heights below it, around the candidates' columns (the
    // other cells are not loaded, which the search passes over).
    w->world().activate_area({-42, -30, -42}, {-10, StructurePlacement::kBandMax + 1, -10});
    pass->generate_structures(minp, maxp, 7, biome_map);
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  StructurePlacement* pass = nullptr;
  std::vector<Built> built;
  Scripted candidates, chances;
  v3i corner = kMinp;
};

TEST_F(StructurePass, OnlyChunksOverlappingTheBandAreSearchedOverTheWholeBand) {
  struct Case {
    const char* what;
    int32_t chunk_min_y;
    int32_t ground;  // a snow block surface under the candidate
    bool igloo;
  };
  const Case cases[] = {
      {"the surface chunk finds ground at the band's top", -32, 64, true},
      {"the chunk above finds ground below it", 48, -2, true},
      {"the chunk above finds ground at the band's bottom", 48, -3, true},
      {"a chunk wholly above the band", 128, 60, false},
      {"a chunk wholly below the band", -112, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    script({-30, -29}, {}, Rest::Lowest);  // every chance wins
    const v3i minp{kMinp.x, c.chunk_min_y, kMinp.z}, maxp = minp + v3i{79, 79, 79};
    fill({-30, c.ground, -29}, {-21, c.ground, -20}, "vkr_core:snowblock");
    // Air above: a ground below 0 sits in the stone of the simple terrain.
    if (c.ground < 0) fill({-30, c.ground + 1, -29}, {-21, -1, -20}, "air");
    run(minp, maxp);
    const std::vector<Built> want =
        c.igloo ? std::vector<Built>{{"igloo", {-30, c.ground + 1, -29}, "random"}}
                : std::vector<Built>{};
    EXPECT_EQ(built, want);
    if (!c.igloo) {
      EXPECT_TRUE(chances.ranges.empty());
    }
  }
}

TEST_F(StructurePass, ADivisionDrawsOneCandidateMoreThanItsCount) {
  struct Case {
    double amount;
    std::vector<Range> draws;  // of the candidate generator
  };
  const Case cases[] = {
      {-0.01, {}},
      {0, {{-32, -27}, {-32, -27}}},
      {0.12, {{-32, -27}, {-32, -27}, {-32, -27}, {-32, -27}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    open(c.amount);
    script({}, {});
    run();
    EXPECT_EQ(candidates.ranges, c.draws);
  }
  // The last division of a row reaches one column past the chunk.
  open(0);
  corner = {kMinp.x + 75, 0, kMinp.z + 75};
  script({}, {});
  run();
  EXPECT_EQ(candidates.ranges, (std::vector<Range>{{43, 48}, {43, 48}}));
}

// Two candidates on one desert column (a division of count 1), at (-30, 11, -30).
TEST_F(StructurePass, ADesertChunkGetsATempleOrAWellAndFossilsBelowIt) {
  const v3i p{-30, 11, -30};
  struct Case {
    const char* what;
    int32_t ground;
    int sand_columns;             // of the 6 x 6 beside the candidate; the rest sandstone
    int fossil_air;               // cells of the fossil box made air
    std::deque<int64_t> chances;  // then every draw loses (the highest)
    std::vector<Built> built;
    std::vector<Range> draws;
  };
  const Range temple{1, 12000}, well{1, 25000}, fossil{1, 1600}, height{-22, -13};
  const Case cases[] = {
      {"the temple wins and nothing else is tried",
       10,
       36,
       0,
       {1},
       {{"desert_temple", p, "random"}},
       {temple}},
      {"the well wins: no temple after it",
       10,
       25,
       0,
       {2, 1},
       {{"desert_well", p, "random"}},
       {temple, well, fossil, fossil}},
      {"a well on too little sand leaves the flags alone",
       10,
       24,
       0,
       {2, 1},
       {},
       {temple, well, fossil, temple, well, fossil}},
      {"a fossil in the stone below",
       10,
       36,
       0,
       {2, 2, 1, -13},
       {{"fossil", {-30, -13, -30}, "random"}},
       {temple, well, fossil, height, temple, well, fossil}},
      {"a fossil box of 100 host cells",
       10,
       36,
       25,
       {2, 2, 1, -13},
       {{"fossil", {-30, -13, -30}, "random"}},
       {temple, well, fossil, height, temple, well, fossil}},
      {"a fossil box of 99 host cells",
       10,
       36,
       26,
       {2, 2, 1, -13},
       {},
       {temple, well, fossil, height, temple, well, fossil}},
      {"a fossil on sandstone",
       10,
       0,
       0,
       {2, 2, 1, -13},
       {{"fossil", {-30, -13, -30}, "random"}},
       {temple, well, fossil, height, temple, well, fossil}},
      {"ground at 3 gets no draw", 3, 36, 0, {1, 1, 1}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(0.12);
    script({-30, -30, -30, -30}, c.chances);
    const v3i g{p.x, c.ground, p.z};
    fill(g, g + v3i{5, 0, 5}, "vkr_core:sandstone");
    for (int n = 0; n < c.sand_columns; ++n)
      fill(g + v3i{n % 6, 0, n / 6}, g + v3i{n % 6, 0, n / 6}, "vkr_core:sand");
    fill(g + v3i{0, 1, 0}, g + v3i{5, 1, 5}, "air");
    const v3i f{p.x, -13, p.z};
    for (int n = 0; n < c.fossil_air; ++n)
      fill(f + v3i{n % 5, n / 25, (n / 5) % 5}, f + v3i{n % 5, n / 25, (n / 5) % 5}, "air");
    run();
    EXPECT_EQ(built, c.built);
    EXPECT_EQ(chances.ranges, c.draws);
  }
}

TEST_F(StructurePass, AnIglooNeedsSixtyThreeSnowyCellsAndComesOncePerChunk) {
  struct Case {
    int snowblocks, snowy_grass;  // of the 10 x 10 at the ground; the rest dirt
    bool built;
  };
  const Case cases[] = {{100, 0, true}, {50, 13, true}, {50, 12, false}, {0, 63, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.snowblocks << " snow blocks, " << c.snowy_grass << " snowy grass");
    open(0.12);
    script({-30, -30, -30, -30}, {}, Rest::Lowest);
    const v3i g{-30, 10, -30};
    fill(g, g + v3i{9, 0, 9}, "vkr_core:dirt");
    for (int n = 0; n < c.snowblocks + c.snowy_grass; ++n)
      fill(g + v3i{n % 10, 0, n / 10}, g + v3i{n % 10, 0, n / 10},
           n < c.snowblocks ? "vkr_core:snowblock" : "vkr_core:dirt_with_grass_snow");
    run();
    const std::vector<Built> want =
        c.built ? std::vector<Built>{{"igloo", g + v3i{0, 1, 0}, "random"}} : std::vector<Built>{};
    EXPECT_EQ(built, want);
    // A second igloo is not even drawn for.
    EXPECT_EQ(chances.count(1, 4400), c.built ? 1u : 2u);
  }
}

// A swamp of dirt at `ground` under water up to 1 (lily pads on it), with air above; the
// candidate at (-30, ground + 1, -30).
TEST_F(StructurePass, AWitchHutStandsOnFourTrunkLegsAboveFreeSpace) {
  struct Case {
    const char* what;
    bool v6;
    std::optional<std::string> biome;  // of the candidate's column in the biome map
    int32_t ground;
    int64_t rotation;            // draw of 0 to 3
    std::optional<v3i> blocked;  // a cell of the free-space box holding stone
    bool built;
    const char* rotation_text;
    std::vector<std::pair<int32_t, int32_t>> legs;
  };
  const std::vector<std::pair<int32_t, int32_t>> legs0 = {{1, 1}, {1, 5}, {6, 1}, {6, 5}},
                                                 legs90 = {{1, 2}, {5, 2}, {1, 7}, {5, 7}},
                                                 legs180 = {{2, 1}, {2, 5}, {7, 1}, {7, 5}},
                                                 legs270 = {{1, 1}, {5, 1}, {1, 6}, {5, 6}};
  const Case cases[] = {
      {"v6: any dirt ground", true, std::nullopt, -3, 0, std::nullopt, true, "0", legs0},
      {"v6, turned 90", true, std::nullopt, -3, 1, std::nullopt, true, "90", legs90},
      {"v6, turned 180", true, std::nullopt, -3, 2, std::nullopt, true, "180", legs180},
      {"v6, turned 270", true, std::nullopt, -3, 3, std::nullopt, true, "270", legs270},
      {"v6 at ground 0", true, std::nullopt, 0, 0, std::nullopt, true, "0", legs0},
      {"v6 at ground 1", true, std::nullopt, 1, 0, std::nullopt, false, "", {}},
      {"a swamp column", false, "Swampland", -3, 0, std::nullopt, true, "0", legs0},
      {"a swamp shore column", false, "Swampland_shore", -3, 0, std::nullopt, true, "0", legs0},
      {"another biome", false, "Desert", -3, 0, std::nullopt, false, "", {}},
      {"no biome map", false, std::nullopt, -3, 0, std::nullopt, false, "", {}},
      {"the box's far corner blocked", true, std::nullopt, -3, 0, v3i{-21, 9, -23}, false, "", {}},
      {"the box's near corner blocked", true, std::nullopt, -3, 0, v3i{-31, 5, -31}, false, "", {}},
      {"stone just above the box", true, std::nullopt, -3, 0, v3i{-31, 10, -31}, true, "0", legs0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    pass->v6 = c.v6;
    script({-30, -30}, {1, c.rotation});
    const v3i lo{-40, c.ground, -40}, hi{-10, c.ground, -10};
    fill(lo, hi, "vkr_core:dirt");
    if (c.ground < 1) fill(lo + v3i{0, 1, 0}, {hi.x, 1, hi.z}, "vkr_core:water_source");
    fill({lo.x, 2, lo.z}, {hi.x, 12, hi.z}, "air");
    fill({-29, 1, -29}, {-29, 1, -29}, "vkr_flowers:waterlily");  // on a leg's way down
    fill({-25, 6, -25}, {-25, 6, -25}, "vkr_flowers:waterlily");
    if (c.blocked) fill(*c.blocked, *c.blocked, "vkr_core:stone");
    std::vector<engine::BiomeId> biomes(80 * 80, 0);
    if (c.biome) {
      const std::optional<engine::BiomeId> id = s().mapgen().biome_id(*c.biome);
      ASSERT_TRUE(id.has_value());
      const size_t index = *StructurePlacement::xz_to_biomemap_index(-30, -30, kMinp, kMaxp) - 1;
      biomes[index] = *id;
    }
    run(kMinp, kMaxp, c.biome ? &biomes : nullptr);
    const v3i h{-30, 2, -30};
    const std::vector<Built> want =
        c.built ? std::vector<Built>{{"witch_hut", h, c.rotation_text}} : std::vector<Built>{};
    EXPECT_EQ(built, want);
    // The hut's chance, 1 in 48 per 16 x 16 columns, drawn once the place suits witches.
    EXPECT_EQ(chances.count(1, 1200), c.built || c.blocked ? 1u : 0u);
    int32_t trunks = 0;
    for (int32_t x = lo.x; x <= hi.x; ++x)
      for (int32_t z = lo.z; z <= hi.z; ++z)
        for (int32_t y = c.ground; y <= 1; ++y)
          if (s().map().get_block({x, y, z}).name == "vkr_core:tree") ++trunks;
    // Each leg reaches from 1 down to the cell above the dirt.
    EXPECT_EQ(trunks, c.built ? 4 * (1 - c.ground) : 0);
    for (const auto& [dx, dz] : c.legs)
      for (int32_t y = c.ground + 1; y <= 1; ++y) {
        const engine::Node n = s().map().get_block({h.x + dx, y, h.z + dz});
        EXPECT_EQ(n.name, "vkr_core:tree") << dx << "," << y << "," << dz;
        EXPECT_EQ(n.state, 0);
      }
  }
}

TEST_F(StructurePass, WitchHutLegsAreAtMostSixtyFourLong) {
  open();
  pass->v6 = true;
  script({-30, -30}, {1, 0});
  fill({-31, -80, -31}, {-21, 1, -21}, "vkr_core:water_source");
  fill({-30, -3, -30}, {-30, -3, -30}, "vkr_core:dirt");  // the candidate's ground
  fill({-31, 2, -31}, {-21, 12, -21}, "air");
  run();
  ASSERT_EQ(built.size(), 1u);
  const v3i leg{-29, 0, -29};
  EXPECT_EQ(s().map().get_block({leg.x, 2 - 64, leg.z}).name, "vkr_core:tree");
  EXPECT_EQ(s().map().get_block({leg.x, 2 - 65, leg.z}).name, "vkr_core:water_source");
}

TEST_F(StructurePass, IceSpikesGrowOnSnowInV6UnlessSpruceOrAnIglooIsThere) {
  struct Case {
    const char* what;
    std::deque<int64_t> chances;  // the igloo's, then the spike's
    int area, snow;  // snow blocks: the first of the area x area square from offset 1 (10: 0)
    std::optional<v3i> spruce;  // offset from the spot
    std::vector<std::string> built;
  };
  const Case cases[] = {
      {"a large spike", {2, 2}, 4, 9, std::nullopt, {"ice_spike_large"}},
      {"a large spike needs 9 of 16", {2, 2}, 4, 8, std::nullopt, {}},
      {"spruce over a large spike", {2, 1}, 4, 16, v3i{4, 6, 4}, {}},
      {"a small spike", {2, 3}, 6, 25, std::nullopt, {"ice_spike_small"}},
      {"a small spike needs 25 of 36", {2, 3}, 6, 24, std::nullopt, {}},
      {"the highest small draw", {2, 99}, 6, 36, std::nullopt, {"ice_spike_small"}},
      {"spruce over a small spike", {2, 99}, 6, 36, v3i{6, 1, 6}, {}},
      {"no spike above 99", {2, 100}, 6, 36, std::nullopt, {}},
      {"an igloo first: no spike", {1, 1}, 10, 100, std::nullopt, {"igloo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    pass->v6 = true;
    script({-30, -30}, c.chances);
    const v3i g{-30, 10, -30};
    fill(g, g + v3i{9, 0, 9}, "vkr_core:dirt");
    fill(g, g, "vkr_core:snowblock");
    const int32_t from = c.area == 10 ? 0 : 1;
    for (int n = 0; n < c.snow; ++n) {
      const v3i at = g + v3i{from + n % c.area, 0, from + n / c.area};
      fill(at, at, "vkr_core:snowblock");
    }
    const v3i p = g + v3i{0, 1, 0};
    if (c.spruce) fill(p + *c.spruce, p + *c.spruce, "vkr_core:sprucetree");
    run();
    std::vector<std::string> styles;
    for (const Built& b : built) styles.push_back(b.style);
    EXPECT_EQ(styles, c.built);
    EXPECT_EQ(chances.count(1, 58000), c.built == std::vector<std::string>{"igloo"} ? 0u : 1u);
  }
}

TEST_F(StructurePass, ChancesAreScaledToTheChunksColumns) {
  struct Case {
    int64_t x;
    v3i size;
    int64_t n;
  };
  const Case cases[] = {{1000, {80, 80, 80}, 25000},
                        {64, {80, 80, 80}, 1600},
                        {48, {80, 80, 80}, 1200},
                        {48, {16, 16, 16}, 48},
                        {64, {32, 80, 48}, 384}};
  for (const Case& c : cases)
    EXPECT_EQ(
        StructurePlacement::blockwerk_chunk_probability(c.x, {0, 0, 0}, c.size - v3i{1, 1, 1}),
        c.n);
}

TEST_F(StructurePass, TheEndsExitPortalStandsOnTheHighestEndStoneOfItsColumn) {
  const v3i e{70, -27002, -3};
  const v3i minp{48, -27072, -32}, maxp{127, -26993, 47};
  struct Case {
    const char* what;
    std::vector<int32_t> end_stone;  // heights in the column
    int32_t at;
  };
  const Case cases[] = {
      {"no End stone: at the spot", {}, e.y},
      {"one End stone below", {-27030}, -27030},
      {"the highest of two", {-27050, -27010}, -27010},
      {"End stone at the chunk's top", {-26993}, -26993},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    w->world().activate_area({e.x, minp.y, e.z}, {e.x, maxp.y, e.z});
    fill({e.x, minp.y, e.z}, {e.x, maxp.y, e.z}, "air");
    for (int32_t y : c.end_stone) fill({e.x, y, e.z}, {e.x, y, e.z}, "vkr_end:end_stone");
    pass->generate_structures(minp, maxp, 7, nullptr);
    EXPECT_EQ(built, (std::vector<Built>{{"end_exit_portal", {e.x, c.at, e.z}, "random"}}));
  }
  // Chunks beside the spot's get none.
  open();
  pass->generate_structures(minp + v3i{80, 0, 0}, maxp + v3i{80, 0, 0}, 7, nullptr);
  pass->generate_structures(minp + v3i{0, -80, 0}, maxp + v3i{0, -80, 0}, 7, nullptr);
  EXPECT_TRUE(built.empty());
}

TEST(StructurePassGeneration, AGeneratedEndChunkGetsTheExitPortal) {
  testing::SurvivalWorldOptions o;
  o.settings = {{"mg_name", "v7"}};
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  const v3i minp = engine::testing::generate_at(s, {70, -27002, -3});
  ASSERT_EQ(minp, (v3i{48, -27072, -32}));
  // The portal's middle: bedrock on its floor and up its pillar, five cells in one run.
  std::vector<int32_t> bedrock;
  for (int32_t y = minp.y; y <= minp.y + 79; ++y)
    if (s.map().get_block({73, y, 0}).name == "vkr_core:bedrock") bedrock.push_back(y);
  ASSERT_EQ(bedrock.size(), 5u);
  EXPECT_EQ(bedrock.back() - bedrock.front(), 4);
  // Its ring of bedrock around the portal's opening.
  EXPECT_EQ(s.map().get_block({70, bedrock.front(), 0}).name, "vkr_core:bedrock");
  EXPECT_EQ(s.map().get_block({71, bedrock.front() + 1, 0}).name, "air");
}

}  // namespace
}  // namespace survival
