/*
 * Generates chunks in small test worlds and checks which corridor systems come out of them. A hook
 * fills each new chunk with one block just before the corridor package runs, so the start and
 * ground tests meet known terrain. CorridorLayout then puts a recorder in place of the section
 * builder: the layout code runs as usual, but its sections land in a list and only the dirt room
 * reaches the map. Most tests repeat this over several world seeds and check rules that hold for
 * every layout instead of exact positions. Two tests, on wood chances and treasure pools, use a
 * plain world without the recorder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/random.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/server/server.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;
using Section = RvqRailcorridors::Section;
using Mark = RvqRailcorridors::SectionMark;

// What the recording section builder saw: each section and the waypoint it handed on.
struct Recorded {
  Section section;
  v3i next;
};

// A chunk of the empty generator filled with one block by a hook that runs after the core
// pass and before the corridors (a pillar of it round the chunk's middle when `pillar`).
struct Fill {
  std::string block = "vkr_core:stone";
  bool pillar = false;
};

// Startup stops after the corridor package, and the dungeons are left out. The generator is
// `singlenode` unless a case names another one, as the v6 wood case does.
testing::SurvivalWorldOptions corridor_options(std::shared_ptr<Fill> fill,
                                               std::map<std::string, std::string> settings,
                                               std::optional<std::string> seed = "1") {
  testing::SurvivalWorldOptions o;
  o.stop_after = "rvq_railcorridors";
  o.without = {"vkr_dungeons"};
  o.seed = std::move(seed);
  o.settings = std::move(settings);
  if (!o.settings.count("mg_name")) o.settings["mg_name"] = "singlenode";
  o.insert_before = "rvq_railcorridors";
  // The hook holds its own share of fill, so the settings live as long as the hook does.
  o.inserted = {engine::testing::test_package("test_fill", [fill](engine::Server& s) {
    s.hooks().generated.push_back([&s, fill](v3i minp, v3i maxp, uint32_t) {
      if (fill->block.empty()) return;
      engine::VoxelBuffer& buf = s.mapgen().generation_context()->buffer();
      const engine::ContentId id = s.registry().content_id(fill->block);
      // This is the same midpoint that generate() computes, so the pillar stands exactly under the
      // start of every try.
      const v3i mid{minp.x + (maxp.x - minp.x) / 2, 0, minp.z + (maxp.z - minp.z) / 2};
      for (int32_t z = minp.z; z <= maxp.z; ++z)
        for (int32_t y = minp.y; y <= maxp.y; ++y)
          for (int32_t x = minp.x; x <= maxp.x; ++x) {
            // The pillar is 3 by 3 cells. The smallest room has size 3 and tests corners 2 cells
            // out, so they always miss it.
            if (fill->pillar && (std::abs(x - mid.x) > 1 || std::abs(z - mid.z) > 1)) continue;
            buf.ids()[buf.index(x, y, z)] = id;
          }
      // The ids were written to the generation buffer only; the corridor code reads the map, so
      // they have to be written back first.
      buf.write_back(false);
    });
  })};
  return o;
}

// A world whose sections are recorded, not built: each section hands on the waypoint one
// straight or sloped run further, at the same height unless `keep_height` is off.
class CorridorLayout {
 public:
  explicit CorridorLayout(std::map<std::string, std::string> settings = {},
                          std::string block = "vkr_core:stone", bool pillar = false,
                          std::optional<std::string> seed = "1")
      : fill_(std::make_shared<Fill>(Fill{std::move(block), pillar})),
        w(corridor_options(fill_, std::move(settings), std::move(seed))) {
    // A world that failed to start gets no recorder, which is why each test asserts ok() before it
    // touches the corridors.
    if (!w.ok()) return;
    // The callback keeps a pointer to this object, so a CorridorLayout must stay where it was
    // built.
    rc().section_builder = [this](const Section& s) {
      const int32_t d = s.sign ? -1 : 1;
      const v3i step = s.axis == 0 ? v3i{d, 0, 0} : v3i{0, 0, d};
      // Straight sections move 15 cells on and sloped ones 5. A result always carries a next
      // waypoint, so a recorded line runs its full length unless it forks.
      v3i next = s.waypoint + step * (s.slopes ? 5 : 15);
      // Far above the band every waypoint is a point of its own.
      if (unique_points) next.y = 10000 + static_cast<int32_t>(sections.size());
      sections.push_back({s, next});
      // Passing the flag back unchanged means that no recorded section ever reports a new spawner.
      return RvqRailcorridors::SectionResult{next, s.spawner_placed};
    };
  }
  RvqRailcorridors& rc() { return *w.game().rvq_railcorridors; }
  engine::Server& s() { return w.server(); }
  // Generates the chunk holding the cell; its lowest corner.
  v3i generate(v3i cell) { return engine::testing::generate_at(s(), cell); }
  std::string at(v3i p) { return s().map().get_block(p).name; }

  // Declared ahead of w, because the world's options are built from it in the initialiser list.
  std::shared_ptr<Fill> fill_;
  testing::SurvivalWorld w;
  // Grows with each generated chunk until a test clears it.
  std::vector<Recorded> sections;
  bool unique_points = false;
};

// Prepared raw draws, then a fixed value for every later draw.
class Scripted : public engine::RandomSource {
 public:
  explicit Scripted(int64_t value) : value_(value) {}
  uint32_t next_u32() override { return 0; }
  double next_float() override { return 0; }
  int64_t next(int64_t a, int64_t b) override {
    ranges.push_back({a, b});
    return std::clamp(value_, a, b);
  }
  std::vector<std::pair<int64_t, int64_t>> ranges;

 private:
  int64_t value_;
};

constexpr v3i kSurface{0, 0, 0};  // the chunk -32 ... 47

// Chances are given as fractions and kept as whole numbers out of 32767. Text that is not a plain
// number, such as "often", "four" or "0x10", leaves the default standing.
TEST(RailCorridorSettings, ChancesAreKeptAsWholeNumbersAndBadNumbersKeepTheirDefaults) {
  struct Case {
    std::map<std::string, std::string> settings;
    RvqRailcorridors::Settings want;
  };
  RvqRailcorridors::Settings defaults;
  defaults.probability_railcaves_in_mapchunk = 10922;
  RvqRailcorridors::Settings changed = defaults;
  changed.probability_railcaves_in_mapchunk = 32767;
  // Half of 32767 is 16383.5, which is kept as 16383.
  changed.probability_fork = 16383;
  changed.way_min = 2;
  changed.chaos = true;
  changed.place_cobwebs = false;
  const std::vector<Case> cases = {
      {{}, defaults},
      {{{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"},
        {"rvq_railcorridors_probability_fork", "0.5"},
        {"rvq_railcorridors_way_min", "2"},
        {"rvq_railcorridors_chaos", "true"},
        {"rvq_railcorridors_place_cobwebs", "false"}},
       changed},
      {{{"rvq_railcorridors_probability_railcaves_in_mapchunk", "often"},
        {"rvq_railcorridors_way_min", "four"},
        {"rvq_railcorridors_probability_damage", "0x10"}},
       defaults},
  };
  for (const Case& c : cases) {
    CorridorLayout l(c.settings);
    ASSERT_TRUE(l.w.ok());
    const RvqRailcorridors::Settings& got = l.rc().settings;
    const RvqRailcorridors::Settings& want = c.want;
    EXPECT_EQ(got.probability_railcaves_in_mapchunk, want.probability_railcaves_in_mapchunk);
    EXPECT_EQ(got.way_min, want.way_min);
    EXPECT_EQ(got.way_max, want.way_max);
    // Fields compared with literals are the ones that no case changes to another valid value.
    EXPECT_EQ(got.probability_torches_in_segment, 16383);
    EXPECT_EQ(got.probability_up_or_down, 6553);
    EXPECT_EQ(got.probability_fork, want.probability_fork);
    EXPECT_EQ(got.probability_chest, 1638);
    EXPECT_EQ(got.probability_cart, 1638);
    // One case sets this chance to "0x10", so the check also shows that hexadecimal text is
    // refused.
    EXPECT_EQ(got.probability_damage, 32767);
    EXPECT_EQ(got.chaos, want.chaos);
    EXPECT_EQ(got.place_cobwebs, want.place_cobwebs);
    EXPECT_TRUE(got.place_mob_spawners);
  }
}

TEST(RailCorridorSettings, TheV6WoodChancesMustAddUpToAThousand) {
  struct Case {
    const char* mg_name;
    std::vector<int> chances;  // empty: as configured
    std::string error;         // "": the world starts
  };
  const std::vector<Case> cases = {
      {"v6", {}, ""},
      {"v6",
       {900, 50},
       "Rail corridor wood chances add up to 950 per mille! (should be 1000 per mille)"},
      {"v6",
       {600, 600},
       "Rail corridor wood chances add up to 1200 per mille! (should be 1000 per mille)"},
      // Other generators choose by the wood function; the list is not read.
      {"singlenode", {900, 50}, ""},
  };
  for (const Case& c : cases) {
    testing::SurvivalWorldOptions o = testing::up_to("rvq_railcorridors");
    o.settings = {{"mg_name", c.mg_name}};
    // The package changes the list before the check runs, so the world's start has to see the new
    // chances.
    o.game_package = [chances = c.chances](Game& game) {
      auto& woods = game.rvq_railcorridors->nodes.corridor_woods;
      if (chances.empty()) return;
      // Resizing keeps the names of the entries that remain; only their chances are replaced.
      woods.resize(chances.size());
      for (size_t i = 0; i < chances.size(); ++i) woods[i].chance = chances[i];
    };
    testing::SurvivalWorld w(o);
    if (c.error.empty()) {
      EXPECT_TRUE(w.ok()) << c.mg_name << ": " << w.server().start_error();
    } else {
      EXPECT_FALSE(w.ok());
      // The start error may carry more text around the message, so the test looks for it inside.
      EXPECT_NE(w.server().start_error().find(c.error), std::string::npos)
          << w.server().start_error();
    }
  }
}

// The script answers every corridor draw with one value, which sets the chance test exactly. A
// chance passes only when the draw is below it: 0 fails against 0, 32767 fails against 1.0, and
// 32766 passes. Chunks outside the height band return before the first draw, so their list of
// ranges stays empty.
TEST(RailCorridorChunks, OnlyChunksThatOverlapTheBandDrawAndTheChanceTestIsStrict) {
  struct Case {
    const char* what;
    v3i cell;
    const char* probability;
    int64_t raw;  // every draw of the corridor generator
    bool draws, tries;
  };
  const std::vector<Case> cases = {
      {"surface chunk", kSurface, "1.0", 0, true, true},
      {"underground chunk", {0, -40, 0}, "1.0", 0, true, true},
      {"above the band", {0, 60, 0}, "1.0", 0, false, false},
      {"below the band", {0, -120, 0}, "1.0", 0, false, false},
      {"a chance of 0", kSurface, "0", 0, true, false},
      {"a chance of 1.0 fails for the highest raw draw", kSurface, "1.0", 32767, true, false},
      {"and passes for the one below", kSurface, "1.0", 32766, true, true},
  };
  for (const Case& c : cases) {
    CorridorLayout l(std::map<std::string, std::string>{
        {"rvq_railcorridors_probability_railcaves_in_mapchunk", c.probability}});
    ASSERT_TRUE(l.w.ok());
    Scripted script(c.raw);
    l.rc().corridor_random_override = &script;
    l.generate(c.cell);
    // An empty list of ranges means the height test alone turned the chunk away.
    EXPECT_EQ(!script.ranges.empty(), c.draws) << c.what;
    EXPECT_EQ(l.w.world().logged("Attempting to start rail corridor system"), c.tries) << c.what;
  }
}

// Stone passes the ground test at the first try, so there is one attempt and no failure. Air fails
// at the start cell and the pillar at the room's corners; each then uses up all ten tries and
// leaves no section behind.
TEST(RailCorridorChunks, TriesLogTheirOutcomeAndStopAfterTen) {
  struct Case {
    const char* what;
    std::string block;
    bool pillar;
    bool generated;
  };
  const std::vector<Case> cases = {
      {"stone everywhere", "vkr_core:stone", false, true},
      {"nothing but air", "", false, false},
      // The middle is ground, the room's corners are not.
      {"a pillar in the middle", "vkr_core:stone", true, false},
  };
  for (const Case& c : cases) {
    CorridorLayout l({{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"}}, c.block,
                     c.pillar);
    ASSERT_TRUE(l.w.ok());
    const v3i minp = l.generate(kSurface);
    const auto verbose = l.w.world().log_lines(engine::LogLevel::Verbose);
    const auto info = l.w.world().log_lines(engine::LogLevel::Info);
    std::vector<std::string> attempts, failed, generated;
    for (const std::string& line : verbose)
      if (line.find("[rvq_railcorridors] Attempting to start rail corridor system at (") == 0)
        attempts.push_back(line);
    for (const std::string& line : info) {
      if (line.find("[rvq_railcorridors] Rail corridor system generation attempt failed at (") == 0)
        failed.push_back(line);
      if (line.find("[rvq_railcorridors] Generated rail corridor system at (") == 0)
        generated.push_back(line);
    }
    // A chunk is 80 cells wide, so its highest cell is 79 past its lowest, and 79 / 2 rounds down
    // to 39. Height is drawn anew for each try, but x stays the same.
    const std::string mid_x = "(" + std::to_string(minp.x + 39) + ",";
    ASSERT_FALSE(attempts.empty()) << c.what;
    for (const std::string& line : attempts) EXPECT_NE(line.find(mid_x), std::string::npos) << line;
    if (c.generated) {
      EXPECT_EQ(attempts.size(), 1u) << c.what;
      EXPECT_EQ(generated.size(), 1u) << c.what;
      EXPECT_TRUE(failed.empty()) << c.what;
      EXPECT_FALSE(l.sections.empty()) << c.what;
    } else {
      EXPECT_EQ(attempts.size(), 10u) << c.what;
      ASSERT_EQ(failed.size(), 10u) << c.what;
      EXPECT_NE(failed.back().find(" (try 10)"), std::string::npos) << failed.back();
      EXPECT_TRUE(generated.empty()) << c.what;
      EXPECT_TRUE(l.sections.empty()) << c.what;
    }
  }
}

// Each seed is run twice, with and without neighbouring chunks generated beforehand. Equal results
// show that no generator state carries over from one chunk to the next. The railcave chance is
// left at its default here, so comparing the logs also covers chunks that get no system.
TEST(RailCorridorChunks, TheDecisionAndTheLayoutDependOnlyOnTheChunk) {
  // Several world seeds: the same chunk alone, and after its neighbours.
  for (const char* seed : {"1", "7", "42", "1234"}) {
    std::vector<std::vector<Recorded>> runs;
    std::vector<std::vector<std::string>> logs;
    for (bool neighbours_first : {false, true}) {
      CorridorLayout l({}, "vkr_core:stone", false, seed);
      ASSERT_TRUE(l.w.ok());
      if (neighbours_first) {
        l.generate({100, 0, 0});
        l.generate({0, -40, 0});
      }
      // The neighbours may have recorded sections and lines of their own, which must not count for
      // the chunk under test.
      l.sections.clear();
      l.w.world().clear_log();
      l.generate(kSurface);
      runs.push_back(l.sections);
      std::vector<std::string> lines;
      for (const std::string& line : l.w.world().log_lines())
        if (line.find("[rvq_railcorridors]") == 0) lines.push_back(line);
      logs.push_back(lines);
    }
    EXPECT_EQ(logs[0], logs[1]) << "seed " << seed;
    // Asserted, since the loop below indexes both runs by the length of the first.
    ASSERT_EQ(runs[0].size(), runs[1].size()) << "seed " << seed;
    for (size_t i = 0; i < runs[0].size(); ++i) {
      EXPECT_EQ(runs[0][i].section.waypoint, runs[1][i].section.waypoint);
      EXPECT_EQ(runs[0][i].section.slopes, runs[1][i].section.slopes);
    }
  }
}

// The first sections of the system's own corridors (the lines that start in the room).
std::vector<Recorded> first_sections(const std::vector<Recorded>& all, RvqRailcorridors& rc) {
  std::vector<Recorded> out;
  for (const Recorded& r : all)
    if (r.section.mark == Mark::First && rc.in_dirt_room(r.section.waypoint)) out.push_back(r);
  return out;
}

// Forks are switched off, so each recorded line is one of the room's own corridors, in the order
// in which they were made.
TEST(RailCorridorSystem, TheRoomAndItsCorridorsStayInTheirRanges) {
  struct Case {
    bool chaos;
    int size_max, corridors_max;
  };
  for (const Case& c : {Case{false, 6, 4}, Case{true, 9, 5}}) {
    bool five_seen = false;
    for (int seed = 1; seed <= 20; ++seed) {
      CorridorLayout l({{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"},
                        {"rvq_railcorridors_probability_fork", "0"},
                        {"rvq_railcorridors_chaos", c.chaos ? "true" : "false"}},
                       "vkr_core:stone", false, std::to_string(seed));
      ASSERT_TRUE(l.w.ok());
      l.generate(kSurface);
      RvqRailcorridors& rc = l.rc();
      // The room reaches size cells to each side of its middle, so half its width gives the size
      // back. The height leaves out the floor and the top layer.
      const int size = (rc.room_max.x - rc.room_min.x) / 2;
      const int height = rc.room_max.y - rc.room_min.y - 1;
      EXPECT_GE(size, 3);
      EXPECT_LE(size, c.size_max);
      // The height is the smaller of the size and a draw from 4 to 7. A room of size 3 is
      // therefore always 3 high, while one of size 9 can be anything from 4 to 7.
      EXPECT_GE(height, std::min(size, 4));
      EXPECT_LE(height, std::min(size, 7));
      // Only the corridors: the lines start inside the room and run their length.
      const std::vector<Recorded> firsts = first_sections(l.sections, rc);
      EXPECT_GE(firsts.size(), 2u);
      EXPECT_LE(firsts.size(), static_cast<size_t>(c.corridors_max));
      if (firsts.size() == 5) {
        five_seen = true;
        EXPECT_GT(size, 4);
        const Section& a = firsts[0].section;
        // The fifth corridor is made after the loop over the four directions, so it is the last
        // one and pairs with the first.
        const Section& b = firsts[4].section;
        EXPECT_EQ(a.axis, b.axis);
        EXPECT_EQ(a.sign, b.sign);
        // The mirror across the axis: the same distance, the opposite side.
        const v3i mid = rc.room_min + v3i{size, 0, size};
        if (a.axis == 0) {
          EXPECT_EQ(a.waypoint.x, b.waypoint.x);
          EXPECT_EQ(a.waypoint.z - mid.z, -(b.waypoint.z - mid.z));
          // An offset of 0 would put both corridors on the same line.
          EXPECT_NE(a.waypoint.z, mid.z);
        } else {
          EXPECT_EQ(a.waypoint.z, b.waypoint.z);
          EXPECT_EQ(a.waypoint.x - mid.x, -(b.waypoint.x - mid.x));
          EXPECT_NE(a.waypoint.x, mid.x);
        }
      }
      // Each line is way_min ... way_max sections long (4 ... 7): counted from its first
      // section up to its final one.
      int run = 0;
      for (const Recorded& r : l.sections) {
        ++run;
        if (r.section.mark == Mark::Final) {
          EXPECT_GE(run, 4);
          EXPECT_LE(run, 7);
          run = 0;
        }
      }
      // A remainder would mean that a line stopped without its Final section.
      EXPECT_EQ(run, 0);
    }
    if (c.chaos) {
      // Five corridors depend on a draw, so chaos only has to show them once in the twenty seeds.
      EXPECT_TRUE(five_seen);
    }
  }
}

// Sections are recorded and not built, so the map holds the room alone and each of its cells can
// be checked. Sand stands for filling that falls: its top layer must turn to dirt in mode 2 as
// well.
TEST(RailCorridorSystem, TheRoomIsHollowWithItsShellOfDirtByMode) {
  struct Case {
    const char* block;
    bool falling;
  };
  for (const Case& c : {Case{"vkr_core:stone", false}, Case{"vkr_core:sand", true}}) {
    std::set<bool> modes;
    for (int seed = 1; seed <= 12; ++seed) {
      CorridorLayout l({{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"}}, c.block,
                       false, std::to_string(seed));
      ASSERT_TRUE(l.w.ok());
      l.generate(kSurface);
      const v3i lo = l.rc().room_min, hi = l.rc().room_max;
      ASSERT_LE(lo.x, hi.x);
      // Mode 1: every shell cell dirt; mode 2: the floor, and the top where it fell.
      const bool mode1 = l.at({lo.x, lo.y + 1, lo.z + 1}) == "vkr_core:dirt";
      modes.insert(mode1);
      for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t z = lo.z; z <= hi.z; ++z)
          for (int32_t y = lo.y; y <= hi.y; ++y) {
            const bool side = x == lo.x || x == hi.x || z == lo.z || z == hi.z;
            std::string want;
            // The floor and the top are tested before the sides, since edge cells belong to both
            // and follow the rule of their layer.
            if (y == lo.y)
              want = "vkr_core:dirt";
            else if (y == hi.y)
              want = mode1 || c.falling ? "vkr_core:dirt" : c.block;
            else if (side)
              want = mode1 ? "vkr_core:dirt" : c.block;
            else
              want = "air";
            ASSERT_EQ(l.at({x, y, z}), want)
                << c.block << " seed " << seed << " at " << engine::text_of({x, y, z});
          }
    }
    // Both modes must turn up in the twelve seeds, or one branch of the expectation would go
    // unchecked.
    EXPECT_EQ(modes.size(), 2u) << c.block;
  }
}

// With singlenode the wood follows from the block at the start, so a few seeds are enough. With v6
// it is drawn from the list whatever the block: hardened clay must give both woods there, and 30
// seeds leave room for the rarer one.
TEST(RailCorridorSystem, TheWoodFollowsTheStartBlockOrTheV6Draw) {
  struct Case {
    const char* mg_name;
    const char* block;
    std::set<std::string> woods;
  };
  const std::vector<Case> cases = {
      {"singlenode", "vkr_core:stone", {"vkr_core:wood"}},
      {"singlenode", "vkr_colorblocks:hardened_clay", {"vkr_core:darkwood"}},
      {"v6", "vkr_colorblocks:hardened_clay", {"vkr_core:wood", "vkr_core:darkwood"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    const int seeds = c.woods.size() > 1 ? 30 : 4;
    for (int seed = 1; seed <= seeds; ++seed) {
      CorridorLayout l(
          {{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"}, {"mg_name", c.mg_name}},
          c.block, false, std::to_string(seed));
      ASSERT_TRUE(l.w.ok());
      l.generate(kSurface);
      for (const Recorded& r : l.sections) {
        seen.insert(r.section.wood.wood);
        // The post has to belong to the same set as the wood, even where the set was drawn at
        // random.
        EXPECT_EQ(r.section.wood.post, r.section.wood.wood == "vkr_core:darkwood"
                                           ? "vkr_fences:dark_oak_fence"
                                           : "vkr_fences:fence");
      }
    }
    EXPECT_EQ(seen, c.woods) << c.mg_name << " " << c.block;
  }
}

// With the chance at 1.0 nearly every section that may announce a slope does so, which puts the
// spacing and height rules to the test. The recorder keeps the height level along a line, so the
// seeds have to supply starts near both ends of the band.
TEST(RailCorridorLine, SlopesKeepTheirRules) {
  struct Case {
    const char* what;
    v3i cell;
    const char* block;
    bool slopes_expected;
  };
  const std::vector<Case> cases = {
      {"surface chunk", kSurface, "vkr_core:stone", true},
      {"underground chunk", {0, -40, 0}, "vkr_core:stone", true},
      // Sand below the waypoints needs platforms everywhere: no slope starts.
      {"on sand", kSurface, "vkr_core:sand", false},
  };
  for (const Case& c : cases) {
    bool sloped = false, low = false, high = false;
    for (int seed = 1; seed <= 12; ++seed) {
      CorridorLayout l({{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"},
                        {"rvq_railcorridors_probability_up_or_down", "1.0"},
                        {"rvq_railcorridors_probability_fork", "0"}},
                       c.block, false, std::to_string(seed));
      ASSERT_TRUE(l.w.ok());
      l.generate(c.cell);
      int index = 0;
      bool previous = false;
      for (const Recorded& r : l.sections) {
        const Section& s = r.section;
        ++index;
        if (s.mark == Mark::First) index = 1;
        // Section 1 cannot announce a slope, so section 2 is the first to announce one and section
        // 3 the first to slope.
        if (index <= 2) {
          EXPECT_FALSE(s.slopes) << c.what << " section " << index;
        }
        if (index > 1) {
          EXPECT_EQ(s.previous_sloped, previous);
        }
        if (s.slopes) {
          sloped = true;
          EXPECT_FALSE(previous) << c.what << ": two slopes in a row";
          // From 12 cells below the band's top upwards, slopes must lead down; with the top at -2
          // that starts at -14.
          if (s.waypoint.y >= -2 - 12) {
            high = true;
            EXPECT_FALSE(s.up) << c.what << " at " << engine::text_of(s.waypoint);
          }
          // The matching rule at the bottom: from -50 up to -38, slopes must lead up.
          if (s.waypoint.y <= -50 + 12) {
            low = true;
            EXPECT_TRUE(s.up) << c.what << " at " << engine::text_of(s.waypoint);
          }
        }
        previous = s.slopes;
        // The next section starts another line, which begins without a slope behind it.
        if (s.mark == Mark::Final) previous = false;
      }
    }
    EXPECT_EQ(sloped, c.slopes_expected) << c.what;
    // The direction rules are checked only where a slope occurred, so these flags make sure that
    // the lower and the upper zone were both reached.
    if (c.cell.y < -32 && c.slopes_expected) {
      EXPECT_TRUE(low) << c.what;
    }
    if (c.cell.y == 0 && c.slopes_expected) {
      EXPECT_TRUE(high) << c.what;
    }
  }
}

// The only section is both first and last, and Final wins. It cannot slope either, because no
// earlier section could have announced it. At least two sections are expected, as a room has at
// least two corridors.
TEST(RailCorridorLine, ALineOfLengthOneIsOneFinalSection) {
  CorridorLayout l({{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"},
                    {"rvq_railcorridors_probability_fork", "0"},
                    {"rvq_railcorridors_way_min", "1"},
                    {"rvq_railcorridors_way_max", "1"}});
  ASSERT_TRUE(l.w.ok());
  l.generate(kSurface);
  ASSERT_GE(l.sections.size(), 2u);
  for (const Recorded& r : l.sections) {
    EXPECT_EQ(r.section.mark, Mark::Final);
    EXPECT_FALSE(r.section.slopes);
  }
}

// Every waypoint handed on is made unique, so a line that starts on one can only come from a fork
// at that section. With the chance at 1.0 forks run into the limits and must log it; at 0.3 a log
// line is neither required nor forbidden.
TEST(RailCorridorLine, ForksBranchAsideOrOnAndStopAtTheirBounds) {
  struct Case {
    const char* fork;
    bool bounded;  // the bound must stop forks
  };
  for (const Case& c : {Case{"1.0", true}, Case{"0.3", false}}) {
    for (int seed = 1; seed <= 6; ++seed) {
      CorridorLayout l({{"rvq_railcorridors_probability_railcaves_in_mapchunk", "1.0"},
                        {"rvq_railcorridors_probability_fork", c.fork}},
                       "vkr_core:stone", false, std::to_string(seed));
      ASSERT_TRUE(l.w.ok());
      // Has to be set before the chunk is generated, as the recorder reads it for each section.
      l.unique_points = true;
      l.generate(kSurface);
      size_t lines = 0;
      std::map<v3i, std::vector<const Recorded*>> starts;  // fork point -> its new lines
      for (const Recorded& r : l.sections)
        if (r.section.mark == Mark::First) {
          ++lines;
          starts[r.section.waypoint].push_back(&r);
        }
      // The room's own corridors count towards this limit as well as the lines made by forks.
      EXPECT_LE(lines, 100u);
      for (const Recorded& r : l.sections) {
        // The room's corridors are in the map too, but their start points lie far below the
        // recorder's heights and never match here.
        auto it = starts.find(r.next);
        // No line starts here: the corridor went on, or it ended.
        if (it == starts.end()) continue;
        // The lines of a fork run aside or straight on, never back.
        EXPECT_GE(it->second.size(), 2u);
        EXPECT_LE(it->second.size(), 3u);
        // The way back would be the same axis with the other sign; the same axis with the same
        // sign is straight on.
        for (const Recorded* n : it->second)
          EXPECT_FALSE(n->section.axis == r.section.axis && n->section.sign != r.section.sign);
      }
      const bool logged =
          l.w.world().logged("[rvq_railcorridors] Corridor fork at (", engine::LogLevel::Info);
      if (c.bounded) {
        EXPECT_TRUE(logged) << "seed " << seed;
      }
    }
  }
}

// Checks the bounds and total weight of each pool and that its items exist, then draws fifty
// chests. A v6 world has the same four pools and a fifth one after them.
TEST(RailCorridorTreasure, ThePoolsDrawRegisteredItems) {
  struct Pool {
    int min, max, weight;
  };
  struct Case {
    const char* mg_name;
    std::vector<Pool> pools;
  };
  const std::vector<Case> cases = {
      {"singlenode", {{1, 1, 71}, {2, 4, 83}, {3, 3, 50}, {0, 1, 1}}},
      {"v6", {{1, 1, 71}, {2, 4, 83}, {3, 3, 50}, {0, 1, 1}, {1, 3, 8}}},
  };
  for (const Case& c : cases) {
    testing::SurvivalWorldOptions o;
    o.settings = {{"mg_name", c.mg_name}};
    testing::SurvivalWorld w(o);
    ASSERT_TRUE(w.ok());
    const auto pools = RvqRailcorridors::treasure_pools(std::string(c.mg_name) == "v6");
    ASSERT_EQ(pools.size(), c.pools.size());
    for (size_t i = 0; i < pools.size(); ++i) {
      EXPECT_EQ(pools[i].stacks_min, c.pools[i].min) << "pool " << i + 1;
      EXPECT_EQ(pools[i].stacks_max, c.pools[i].max) << "pool " << i + 1;
      int weight = 0;
      for (const LootEntry& e : pools[i].items) {
        // Entries without an item count towards the weight too, so this is added before they are
        // skipped below.
        weight += e.weight;
        // Items of packages that are part of the game are registered.
        const std::string package = e.itemstring.substr(0, e.itemstring.find(':'));
        // Items of packages that this world does not load cannot be looked up, so only present
        // packages are checked.
        if (!e.itemstring.empty() && w.server().package_present(package)) {
          // Pools may use an older name for an item, so the alias is resolved before the lookup.
          EXPECT_NE(w.server().registry().item(w.server().registry().resolve_alias(e.itemstring)),
                    nullptr)
              << e.itemstring;
        }
      }
      EXPECT_EQ(weight, c.pools[i].weight) << "pool " << i + 1;
    }
    EXPECT_EQ(w.server().registry().resolve_alias("vkr_core:pick_iron"), "vkr_tools:pick_iron");
    // A chest's draw: one stack of pool 1 at most, and the pools' items only.
    for (int seed = 0; seed < 50; ++seed) {
      engine::Pcg32 pr(seed);
      const auto items = w.game().rvq_railcorridors->get_treasures(pr);
      // The least is the sum of the first four pools' minimums, 1 + 2 + 3 + 0 = 6. Their maximums
      // give 1 + 4 + 3 + 1 = 9, and the fifth pool of v6 adds up to 3 more, which makes 12.
      EXPECT_GE(items.size(), 6u);
      EXPECT_LE(items.size(), std::string(c.mg_name) == "v6" ? 12u : 9u);
    }
  }
}

}  // namespace
}  // namespace survival
