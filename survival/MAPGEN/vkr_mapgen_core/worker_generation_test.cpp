// The whole game's generation on worker threads gives the same world, cell for cell, as
// generation on the server thread: for chunks asked for in either of two orders, and for a
// player who joins and travels, the keep range made at once or in the background (the
// general random, which gives the chunks' random seeds for the bedrock rows and the clay, is
// seeded alike in every world; the vines and the overworld fixes are in). The decorations
// whose draws follow the order in which chunks are made (cocoa pods, the mushrooms and the
// Nether's fire and wart, from generators that run on from chunk to chunk) are left out:
// worlds made in other orders differ there by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/hash.h"
#include "engine/map/cell_reader.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/commands.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

// per_step > 0: the keep range is generated in the background, that many chunks a step.
std::unique_ptr<SurvivalWorld> world_with_threads(int threads, int per_step = 0, int range = 1) {
  SurvivalWorldOptions o;
  o.settings = {{"mg_name", "terrain"},
                {"mapgen_threads", std::to_string(threads)},
                {"mapgen_chunks_per_step", std::to_string(per_step)},
                {"section_unload_timeout", "1e6"},
                {"active_block_range", std::to_string(range)}};
  auto w = std::make_unique<SurvivalWorld>(o);
  if (VkrMapgenCore* core = w->game().vkr_mapgen_core.get()) {
    core->generate_cocoa = nullptr;
    core->generate_underground_mushrooms = nullptr;
    core->generate_nether_decorations = nullptr;
  }
  return w;
}

// One section of every chunk of a 3 x 2 x 2 block of chunks at the spawn, row by row.
std::vector<engine::v3i> chunk_block(engine::Server& s) {
  const int32_t n = s.mapgen().params().chunk_cells();
  std::vector<engine::v3i> out;
  for (int32_t z = 0; z <= 1; ++z)
    for (int32_t y = -1; y <= 0; ++y)
      for (int32_t x = -1; x <= 1; ++x) out.push_back(engine::section_of({x * n, y * n, z * n}));
  return out;
}

// Calls fn for each cell of the section whose first cell is origin, z, then y, then x.
template <class Fn>
void each_cell(engine::v3i origin, Fn fn) {
  for (int32_t z = 0; z < 16; ++z)
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) fn(origin + engine::v3i{x, y, z});
}

// A digest of the ids, state and light bytes of the chunks holding the sections (0 when one
// of them is not loaded).
uint64_t digest(engine::Server& s, const std::vector<engine::v3i>& sections) {
  engine::CellReader cells(s.map());
  uint64_t h = 0;
  for (const engine::v3i& sp : sections) {
    const engine::v3i lo = s.mapgen().chunk_min(engine::section_origin(sp));
    const engine::v3i hi = s.mapgen().chunk_max(engine::section_origin(sp));
    for (int32_t z = lo.z; z <= hi.z; z += 16)
      for (int32_t y = lo.y; y <= hi.y; y += 16)
        for (int32_t x = lo.x; x <= hi.x; x += 16) {
          if (!cells.loaded({x, y, z})) return 0;
          each_cell({x, y, z}, [&](engine::v3i p) {
            h = engine::mix64(
                h ^ (uint64_t{cells.id(p)} << 16 | uint64_t{cells.light(p)} << 8 | cells.state(p)));
          });
        }
  }
  return h;
}

TEST(WorkerGeneration, FourThreadsMakeTheSameChunksAsTheServerThreadInEitherOrder) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "last chunk first" : "row by row");
    auto one = world_with_threads(0);
    auto four = world_with_threads(4);
    ASSERT_TRUE(one->ok() && four->ok());
    EXPECT_EQ(four->server().mapgen().worker_threads(), 4);
    std::vector<engine::v3i> order = chunk_block(one->server());
    if (reversed) std::reverse(order.begin(), order.end());
    EXPECT_TRUE(one->server().map().prepare_sections(order));
    EXPECT_TRUE(four->server().map().prepare_sections(order));
    const uint64_t d = digest(one->server(), order);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(digest(four->server(), order), d);
  }
}

TEST(WorkerGeneration, OneAndFourThreadsMakeTheSameChunksInEitherOrder) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "last chunk first" : "row by row");
    auto one = world_with_threads(1);
    auto four = world_with_threads(4);
    ASSERT_TRUE(one->ok() && four->ok());
    std::vector<engine::v3i> order = chunk_block(one->server());
    if (reversed) std::reverse(order.begin(), order.end());
    EXPECT_TRUE(one->server().map().prepare_sections(order));
    EXPECT_TRUE(four->server().map().prepare_sections(order));
    const uint64_t d = digest(one->server(), order);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(digest(four->server(), order), d);
  }
}

// Each chunk as it stood when it was made (after every hook of the game), by its lowest
// cell: the liquids of the game flow in the steps after, and those steps differ between a
// keep range made at once and one made in the background.
using Made = std::map<std::tuple<int32_t, int32_t, int32_t>, uint64_t>;

TEST(WorkerGeneration, AKeepRangeMadeInTheBackgroundIsTheWorldMadeAtOnce) {
  // Keep ranges of several groups of chunks each.
  auto at_once = world_with_threads(0, 0, 2);
  auto one = world_with_threads(1, 2, 2);
  auto four = world_with_threads(4, 2, 2);
  ASSERT_TRUE(at_once->ok() && one->ok() && four->ok());
  SurvivalWorld* worlds[] = {at_once.get(), one.get(), four.get()};
  Made made[3];
  std::vector<engine::Player*> players;
  for (size_t k = 0; k < 3; ++k) {
    engine::Server& s = worlds[k]->server();
    s.hooks().generated.push_back([&s, &m = made[k]](engine::v3i minp, engine::v3i, uint32_t) {
      m[{minp.x, minp.y, minp.z}] = digest(s, {engine::section_of(minp)});
    });
    players.push_back(&worlds[k]->join("traveller", {0, 10, 0}));
    // The weather's end time is given, so that it draws none from the general random at
    // the first step: only the generation draws from it while the chunks are made.
    ASSERT_TRUE(s.commands().dispatch("", "/weather clear 1000000", true).success);
  }
  // The player is held in place (falling would move the keep range differently while the
  // ground is still missing); the steps go on while the chunks are made.
  for (int i = 0; i <= 2; ++i) {
    const engine::v3f far{1000.0f * static_cast<float>(i), 10.0f, 0.0f};
    for (size_t k = 0; k < 3; ++k)
      for (int n = 0; n < 2; ++n) {
        players[k]->set_pos(far);
        worlds[k]->server().step(0.05);
      }
  }
  for (size_t k = 1; k < 3; ++k) {
    engine::Server& s = worlds[k]->server();
    for (int n = 0; n < 20000 && s.mapgen().queued_chunks() > 0; ++n) {
      players[k]->set_pos({2000, 10, 0});
      s.step(0.05);
      if (s.mapgen().queued_chunks() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s.mapgen().queued_chunks(), 0u);
  }
  // Three keep ranges of more than a group each.
  EXPECT_GE(made[0].size(), 3u * 9u);
  for (const auto& [minp, d] : made[0]) EXPECT_NE(d, 0u);
  EXPECT_EQ(made[1], made[0]);
  EXPECT_EQ(made[2], made[0]);
  // The same sections are loaded.
  for (size_t k = 1; k < 3; ++k) {
    std::vector<engine::v3i> x = at_once->server().map().loaded_sections();
    std::vector<engine::v3i> y = worlds[k]->server().map().loaded_sections();
    auto less = [](const engine::v3i& p, const engine::v3i& q) {
      return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
    };
    std::sort(x.begin(), x.end(), less);
    std::sort(y.begin(), y.end(), less);
    EXPECT_TRUE(x == y);
  }
}

TEST(WorkerGeneration, AStepPutsFewChunksInAndThePlayersOwnFirst) {
  for (int threads : {0, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    auto w = world_with_threads(threads, 1);
    ASSERT_TRUE(w->ok());
    std::vector<engine::v3i> made;
    w->server().hooks().generated.push_back(
        [&](engine::v3i minp, engine::v3i, uint32_t) { made.push_back(minp); });
    w->join("traveller", {1000, 10, 1000});
    const engine::v3i own = w->server().mapgen().chunk_min({1000, 10, 1000});
    size_t steps = 0;
    while ((made.empty() || w->server().mapgen().queued_chunks() > 0) && steps < 20000) {
      const size_t before = made.size();
      w->server().step(0.05);
      EXPECT_LE(made.size() - before, 1u);
      if (made.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++steps;
    }
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front(), own);
    EXPECT_GT(made.size(), 1u);
    EXPECT_TRUE(w->server().map().loaded_section(engine::section_of({1000, 10, 1000})));
  }
}

TEST(WorkerGeneration, APlayerTravellingFarSeesTheSameWorldWithWorkerThreadsOff) {
  auto off = world_with_threads(0);
  auto on = world_with_threads(4);
  ASSERT_TRUE(off->ok() && on->ok());
  engine::Player& a = off->join("traveller", {0, 10, 0});
  engine::Player& b = on->join("traveller", {0, 10, 0});
  std::vector<engine::v3i> seen;
  for (int i = 1; i <= 5; ++i) {
    const engine::v3f far{1000.0f * static_cast<float>(i), 10.0f, 0.0f};
    a.set_pos(far);
    b.set_pos(far);
    off->step_seconds(0.1);
    on->step_seconds(0.1);
    seen.push_back(engine::section_of({1000 * i, 10, 0}));
  }
  const uint64_t d = digest(off->server(), seen);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(digest(on->server(), seen), d);
  // Every section either world loaded is alike in the other.
  engine::CellReader x(off->server().map()), y(on->server().map());
  for (const engine::v3i& sp : off->server().map().loaded_sections()) {
    const engine::v3i origin = engine::section_origin(sp);
    ASSERT_TRUE(y.loaded(origin)) << sp.x << "," << sp.y << "," << sp.z;
    bool alike = true;
    each_cell(origin, [&](engine::v3i p) {
      alike = alike && x.id(p) == y.id(p) && x.state(p) == y.state(p);
    });
    ASSERT_TRUE(alike) << sp.x << "," << sp.y << "," << sp.z;
  }
}

}  // namespace
}  // namespace survival
