// Chunk-local generation hooks: they write only into their chunk (a write outside is dropped
// and logged once), see the same chunk and margin whatever the number of worker threads,
// run before the ordinary hooks (which find their writes in the map) and shape the chunk's
// light with floors and an open sky.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/hash.h"
#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::chunk_digest;
using testing::gen_world;
using testing::name_at;

// Chunks of 2 x 2 x 2 sections keep the tests quick.
std::unique_ptr<testing::TestWorld> small_world(const std::string& threads,
                                                std::function<void(Server&)> extra) {
  return gen_world({{"mapgen_threads", threads}, {"chunksize", "2"}}, "41", std::move(extra));
}

TEST(ChunkLocalHooks, AWriteOutsideTheChunkIsDroppedAndLoggedOnce) {
  // Where the hook writes, as an offset from the chunk's corners: inside, and outside into
  // a neighbour generated before, a neighbour never generated, and past the buffer.
  struct Case {
    const char* where;
    v3i from_max;  // added to maxp (x, z) and minp.y + 5
  };
  const Case outside[] = {
      {"the margin in a neighbour generated before", {1, 0, -3}},
      {"the margin in a neighbour never generated", {-3, 0, 1}},
      {"past the buffer", {40, 0, -3}},
  };
  for (const char* threads : {"0", "3"})
    for (const Case& c : outside) {
      SCOPED_TRACE(std::string(c.where) + ", threads " + threads);
      std::mutex mutex;
      std::vector<std::pair<v3i, v3i>> wrote;  // (minp, refused cell) of every chunk
      auto w = small_world(threads, [&](Server& s) {
        s.mapgen().register_chunk_local_hook("test:marker", [&](LocalChunk& chunk) {
          const ContentId marker = s.registry().content_id("g:marker");
          const v3i inside{chunk.maxp().x, chunk.minp().y + 5, chunk.maxp().z};
          const v3i out = inside + c.from_max;
          EXPECT_TRUE(chunk.set(inside, marker, 3));
          EXPECT_FALSE(chunk.set(out, marker, 3));
          EXPECT_FALSE(chunk.set_id(out, marker));
          std::lock_guard<std::mutex> lock(mutex);
          wrote.emplace_back(chunk.minp(), out);
        });
      });
      Server& s = w->server();
      // The neighbour along +x first, then the chunk, then two more chunks along z.
      const v3i first = s.mapgen().chunk_min({0, 0, 0});
      ASSERT_TRUE(s.map().prepare_section(section_of(first + v3i{32, 0, 0})));
      const v3i in_neighbour = first + v3i{31, 5, 31} + outside[0].from_max;
      const std::string neighbour_cell = name_at(s, in_neighbour);
      ASSERT_TRUE(s.map().prepare_sections({section_of(first), section_of(first + v3i{0, 0, 32}),
                                            section_of(first + v3i{0, 0, 64})}));
      ASSERT_EQ(wrote.size(), 4u);
      for (const auto& [minp, out] : wrote) {
        EXPECT_EQ(name_at(s, minp + v3i{31, 5, 31}), "g:marker");
        EXPECT_EQ(s.map().get_state(minp + v3i{31, 5, 31}), 3);
      }
      // The neighbour generated before keeps its cell; nothing waits for the others.
      EXPECT_EQ(name_at(s, in_neighbour), neighbour_cell);
      for (const auto& [minp, out] : wrote) {
        EXPECT_NE(name_at(s, out), "g:marker");
        EXPECT_TRUE(s.map().pending_writes(section_of(out)).empty());
      }
      EXPECT_EQ(w->log_count("test:marker wrote outside its chunk", LogLevel::Error), 1u);
    }
}

// What a hook saw of its chunk and margin, per chunk.
using Seen = std::map<std::tuple<int32_t, int32_t, int32_t>, uint64_t>;

TEST(ChunkLocalHooks, SeeTheSameChunkAndMarginWhateverTheNumberOfWorkers) {
  // A block of 3 x 2 x 3 chunks: the outer ones have never-generated margins, the group of
  // eight is read before any of it is put in, and the last ones see the first in the map.
  std::vector<v3i> order;
  for (int32_t z = -1; z <= 1; ++z)
    for (int32_t y = -1; y <= 0; ++y)
      for (int32_t x = -1; x <= 1; ++x) order.push_back(section_of({x * 32, y * 32, z * 32}));
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "last first" : "row by row");
    if (reversed) std::reverse(order.begin(), order.end());
    std::vector<Seen> seen;
    std::vector<std::vector<uint64_t>> made;
    for (const char* threads : {"0", "1", "3"}) {
      std::mutex mutex;
      Seen s_seen;
      auto w = small_world(threads, [&](Server& s) {
        // A plant on every chunk's stone: the hook writes what depends on the margin.
        s.mapgen().register_chunk_local_hook("test:look", [&](LocalChunk& chunk) {
          uint64_t h = 0;
          for (size_t i = 0; i < chunk.ids().size(); ++i)
            h = mix64(h ^ (uint64_t{chunk.ids()[i]} << 8 | chunk.states()[i]));
          const ContentId plant = s.registry().content_id("g:plant");
          for (int32_t z = chunk.minp().z; z <= chunk.maxp().z; ++z) {
            std::span<ContentId> row = chunk.ids_row(chunk.maxp().y, z);
            for (size_t x = 0; x < row.size(); ++x)
              if (chunk.id_at({chunk.minp().x + static_cast<int32_t>(x), chunk.maxp().y + 1, z}) ==
                  kIdAir)
                row[x] = plant;
          }
          std::lock_guard<std::mutex> lock(mutex);
          s_seen[{chunk.minp().x, chunk.minp().y, chunk.minp().z}] = h;
        });
      });
      Server& s = w->server();
      ASSERT_TRUE(s.map().prepare_sections(order));
      seen.push_back(s_seen);
      std::vector<uint64_t> digests;
      for (const v3i& sp : order) digests.push_back(chunk_digest(s, section_origin(sp)));
      made.push_back(digests);
    }
    ASSERT_EQ(seen[0].size(), order.size());
    for (size_t k = 1; k < seen.size(); ++k) {
      EXPECT_EQ(seen[k], seen[0]) << k;
      EXPECT_EQ(made[k], made[0]) << k;
    }
  }
}

TEST(ChunkLocalHooks, RunOnTheWorkersInOrderBeforeTheOrdinaryHooks) {
  for (const char* threads : {"0", "3"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const std::thread::id me = std::this_thread::get_id();
    std::mutex mutex;
    // Per chunk, by its lowest cell: the hooks in the order they ran.
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<std::string>> calls;
    bool elsewhere = false;
    std::vector<std::string> seen_in_map;
    auto w = small_world(threads, [&](Server& s) {
      for (const char* name : {"first", "second", "third"})
        s.mapgen().register_chunk_local_hook(name, [&, name](LocalChunk& chunk) {
          {
            std::lock_guard<std::mutex> lock(mutex);
            calls[{chunk.minp().x, chunk.minp().y, chunk.minp().z}].push_back(name);
            elsewhere |= std::this_thread::get_id() != me;
          }
          if (std::string(name) == "second") throw std::runtime_error("broken");
          chunk.set(chunk.minp(), s.registry().content_id("g:marker"), 0);
        });
      s.hooks().generated.push_back([&](v3i minp, v3i, uint32_t) {
        std::lock_guard<std::mutex> lock(mutex);
        calls[{minp.x, minp.y, minp.z}].push_back("ordinary");
        seen_in_map.push_back(name_at(s, minp));
      });
    });
    Server& s = w->server();
    // Two chunks asked together: their passes go to the workers.
    ASSERT_TRUE(s.map().prepare_sections({section_of({0, 0, 0}), section_of({32, 0, 0})}));
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& [minp, names] : calls)
      EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third", "ordinary"}));
    EXPECT_EQ(elsewhere, std::string(threads) != "0");
    EXPECT_EQ(seen_in_map, (std::vector<std::string>{"g:marker", "g:marker"}));
    EXPECT_EQ(w->log_count("chunk-local generation hook second failed", LogLevel::Error), 2u);
    EXPECT_EQ(s.mapgen().last_local_changes(), 1u);
  }
}

TEST(ChunkLocalHooks, ShapeTheChunksLightWithFloorsAndAnOpenSky) {
  // A chunk deep in the rock: the hook opens a shaft of air from its top down to a cave of
  // air, and asks for the sky over the chunk or for a lit box in the cave.
  struct Case {
    const char* what;
    bool open_sky, floor;
    uint8_t shaft_bottom, beside_floor;  // light bytes
  };
  const Case cases[] = {
      {"in the dark", false, false, 0x00, 0x00},
      // Sunlight falls down the shaft and spreads along the cave from its bottom.
      {"under an open sky", true, false, 0x0f, 0x0b},
      // The floor shines along the cave to the shaft.
      {"with a floor of 12 block light", false, true, 0x70, 0xb0},
  };
  for (const char* threads : {"0", "3"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + threads);
      auto w = gen_world({{"mapgen_threads", threads}, {"chunksize", "2"}, {"mg_flags", "nocaves"}},
                         "41", [&](Server& s) {
                           s.mapgen().register_chunk_local_hook("test:shaft", [&](LocalChunk& ch) {
                             const v3i top{ch.minp().x + 10, ch.maxp().y, ch.minp().z + 10};
                             for (int32_t y = ch.minp().y + 2; y <= top.y; ++y)
                               ch.set({top.x, y, top.z}, kIdAir, 0);
                             for (int32_t x = 0; x < 6; ++x)
                               ch.set({top.x + x, ch.minp().y + 2, top.z}, kIdAir, 0);
                             if (c.open_sky) ch.light_without_shadow();
                             const v3i lamp{top.x + 5, ch.minp().y + 2, top.z};
                             if (c.floor) ch.set_light(LightLevels{0, 12}, lamp, lamp);
                           });
                         });
      Server& s = w->server();
      const v3i minp = s.mapgen().chunk_min({0, -200, 0});
      ASSERT_TRUE(s.map().prepare_section(section_of(minp)));
      ASSERT_EQ(name_at(s, minp + v3i{10, 31, 10}), "air");
      EXPECT_EQ(s.map().get_light_byte(minp + v3i{10, 2, 10}), c.shaft_bottom);
      EXPECT_EQ(s.map().get_light_byte(minp + v3i{14, 2, 10}), c.beside_floor);
      if (c.floor) {
        EXPECT_EQ(s.map().get_light_byte(minp + v3i{15, 2, 10}), 0xc0);
      }
      EXPECT_TRUE(s.mapgen().last_local_light() == (c.open_sky || c.floor));
    }
}

}  // namespace
}  // namespace engine
