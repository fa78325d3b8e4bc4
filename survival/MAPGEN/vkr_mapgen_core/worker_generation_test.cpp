// The whole game's generation on worker threads gives the same world, cell for cell, as
// generation on the server thread: for chunks asked for in either of two orders, and for a
// player who joins and travels (the general random, which draws the bedrock rows, is
// seeded alike in every world).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/hash.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

std::unique_ptr<SurvivalWorld> world_with_threads(int threads) {
  SurvivalWorldOptions o;
  o.settings = {{"mg_name", "terrain"},
                {"mapgen_threads", std::to_string(threads)},
                {"section_unload_timeout", "1e6"},
                {"active_block_range", "1"}};
  return std::make_unique<SurvivalWorld>(o);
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

// A digest of the ids, state and light bytes of the chunks holding the sections (0 when one
// of them is not loaded).
uint64_t digest(engine::Server& s, const std::vector<engine::v3i>& sections) {
  uint64_t h = 0;
  for (const engine::v3i& sp : sections) {
    const engine::v3i lo = s.mapgen().chunk_min(engine::section_origin(sp));
    const engine::v3i hi = s.mapgen().chunk_max(engine::section_origin(sp));
    for (int32_t z = lo.z; z <= hi.z; z += 16)
      for (int32_t y = lo.y; y <= hi.y; y += 16)
        for (int32_t x = lo.x; x <= hi.x; x += 16) {
          const engine::Section* sec = s.map().loaded_section(engine::section_of({x, y, z}));
          if (!sec) return 0;
          for (size_t i = 0; i < sec->ids.size(); ++i)
            h = engine::mix64(
                h ^ (uint64_t{sec->ids[i]} << 16 | uint64_t{sec->light[i]} << 8 | sec->state[i]));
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
  for (const engine::v3i& sp : off->server().map().loaded_sections()) {
    const engine::Section* x = off->server().map().loaded_section(sp);
    const engine::Section* y = on->server().map().loaded_section(sp);
    ASSERT_TRUE(y) << sp.x << "," << sp.y << "," << sp.z;
    ASSERT_TRUE(x->ids == y->ids && x->state == y->state) << sp.x << "," << sp.y << "," << sp.z;
  }
}

}  // namespace
}  // namespace survival
