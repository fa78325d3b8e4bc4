// The box pass over a voxel buffer's arrays gives the same light bytes as the light flood on
// the buffer's grid: random buffers of random blocks with random or settled light left in
// them, set_light floors, boxes inside, on and past the borders, with and without shadow,
// under loaded map cells, the open sky and the sky below the water level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/random.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/testing/fixtures.h"
#include "engine/world/light.h"
#include "engine/world/light_box.h"

namespace engine {
namespace {

struct Kind {
  const char* name;
  bool carries, passes;
  int source;
};
// Every mix of carrying light, letting sunlight through and shining.
constexpr Kind kKinds[] = {
    {"b:stone", false, false, 0}, {"b:glass", true, true, 0},    {"b:leaves", true, false, 0},
    {"b:lamp", false, false, 14}, {"b:torch", true, true, 14},   {"b:ember", true, false, 3},
    {"b:screen", false, true, 0}, {"b:beacon", false, true, 15}, {"b:glow", true, true, 15},
    {"b:candle", true, false, 1},
};

std::unique_ptr<testing::TestWorld> box_world(const std::string& water_level) {
  testing::TestWorldOptions o;
  o.packages = {testing::test_package("b", [](Server& s) {
    for (const Kind& k : kKinds) {
      NodeDef d = testing::test_block(k.name);
      d.carries_light = k.carries;
      d.sunlight_passes = k.passes;
      d.light_source = k.source;
      s.registry().register_block(d);
    }
  })};
  o.settings = {{"water_level", water_level}};
  o.simple_terrain = true;
  auto w = std::make_unique<testing::TestWorld>(std::move(o));
  // Sections -1..1 loaded and lit: stone below y 0, air above.
  w->activate_area({-16, -16, -16}, {31, 31, 31});
  w->server().light().compute_light({-16, -16, -16}, {31, 31, 31});
  return w;
}

int64_t pick(Pcg32& r, int64_t a, int64_t b) { return r.next(a, b); }

// One random case: two equal buffers, one through the flood and one through the box pass.
struct Case {
  Server& s;
  Pcg32& r;
  const LightTable& table;
  LightBoxQueues& queues;
  std::string failure;

  void run(int n) {
    Map& map = s.map();
    Registry& reg = s.registry();
    // Buffers of 2 or 3 sections a side, under the loaded sections, in them, above them or
    // far from them.
    const int32_t bases[] = {-4, -3, -2, -1, 0, 1, 2};
    const v3i smin{static_cast<int32_t>(pick(r, -2, 1)), bases[pick(r, 0, 6)],
                   static_cast<int32_t>(pick(r, -2, 1))};
    const v3i ssize{static_cast<int32_t>(pick(r, 2, 3)), static_cast<int32_t>(pick(r, 2, 3)),
                    static_cast<int32_t>(pick(r, 2, 3))};
    const v3i far = pick(r, 0, 4) == 0 ? v3i{64, 0, 0} : v3i{0, 0, 0};
    VoxelBuffer a(map), b(map);
    const v3i p1 = section_origin(smin + far),
              p2 = section_origin(smin + far + ssize) - v3i{1, 1, 1};
    a.create_box(p1, p2, kIdAir);
    b.create_box(p1, p2, kIdAir);
    const v3i e = a.extent(), emin = a.emin();

    // The blocks: scattered at some density, or terrain with caves; some "ignore" and ids
    // without a definition.
    const int style = static_cast<int>(pick(r, 0, 2));
    const int solid = static_cast<int>(pick(r, 0, 100));
    const int ignore = pick(r, 0, 2) == 0 ? 0 : static_cast<int>(pick(r, 1, 30));
    const int h0 = static_cast<int>(pick(r, 0, e.y - 1));
    const ContentId unknown = static_cast<ContentId>(reg.block_count() + 3);
    auto kind_id = [&](size_t k) { return reg.content_id(kKinds[k].name); };
    for (size_t i = 0; i < a.volume(); ++i) {
      const v3i p = a.position(i) - emin;
      ContentId id = kIdAir;
      const int64_t roll = pick(r, 0, 999);
      if (style == 0) {
        if (roll < solid * 10) id = kind_id(static_cast<size_t>(pick(r, 0, std::size(kKinds) - 1)));
      } else {
        const int h = h0 + static_cast<int>(4 * std::sin(p.x * 0.3) + 3 * std::cos(p.z * 0.2));
        if (p.y <= h && roll >= 150) id = kind_id(0);
        if (roll < 20) id = kind_id(static_cast<size_t>(pick(r, 1, std::size(kKinds) - 1)));
        if (style == 2 && p.y == h + 6 && roll < 700)
          id = kind_id(pick(r, 0, 1) ? 2 : 0);  // a patchy roof
      }
      if (pick(r, 0, 999) < ignore) id = kIdIgnore;
      if (roll == 999) id = unknown;
      a.ids()[i] = b.ids()[i] = id;
    }
    // The light left in the buffer: random bytes, or the settled light of the whole buffer
    // with some blocks changed since.
    if (pick(r, 0, 1) == 0) {
      for (size_t i = 0; i < a.volume(); ++i)
        a.light()[i] = b.light()[i] = static_cast<uint8_t>(r.next() & 255);
    } else {
      s.light().compute_buffer_light_flood(a, a.emin(), a.emax(), pick(r, 0, 1) == 0);
      b.light() = a.light();
      for (int k = static_cast<int>(pick(r, 0, 40)); k > 0; --k) {
        const size_t i = static_cast<size_t>(pick(r, 0, static_cast<int64_t>(a.volume()) - 1));
        a.ids()[i] = b.ids()[i] =
            pick(r, 0, 1) ? kIdAir
                          : kind_id(static_cast<size_t>(pick(r, 0, std::size(kKinds) - 1)));
      }
    }
    // set_light floors: single cells and small boxes anywhere in the buffer.
    for (int k = static_cast<int>(pick(r, 0, 5)); k > 0; --k) {
      const v3i q1 = emin + v3i{static_cast<int32_t>(pick(r, 0, e.x - 1)),
                                static_cast<int32_t>(pick(r, 0, e.y - 1)),
                                static_cast<int32_t>(pick(r, 0, e.z - 1))};
      const v3i q2 =
          q1 + v3i{static_cast<int32_t>(pick(r, 0, 6)), static_cast<int32_t>(pick(r, 0, 6)),
                   static_cast<int32_t>(pick(r, 0, 6))};
      const LightLevels levels{static_cast<int>(pick(r, 0, 15)), static_cast<int>(pick(r, 0, 15))};
      a.set_light(levels, q1, q2);
      b.set_light(levels, q1, q2);
    }
    // The box: inside, on a border, past the borders, the whole buffer, one cell thick.
    v3i lo, hi;
    const int32_t* ext = &e.x;
    const int32_t* org = &emin.x;
    int32_t* l = &lo.x;
    int32_t* h = &hi.x;
    const int shape = static_cast<int>(pick(r, 0, 9));
    for (int ax = 0; ax < 3; ++ax) {
      if (shape == 0) {
        l[ax] = org[ax];
        h[ax] = org[ax] + ext[ax] - 1;
        continue;
      }
      l[ax] = org[ax] + static_cast<int32_t>(pick(r, -4, ext[ax] - 1));
      h[ax] = std::max(l[ax], org[ax]) +
              static_cast<int32_t>(pick(r, shape == 1 ? 0 : 0, shape == 1 ? 0 : ext[ax] + 3));
      if (pick(r, 0, 3) == 0) l[ax] = org[ax];
      if (pick(r, 0, 3) == 0) h[ax] = org[ax] + ext[ax] - 1;
    }
    const bool shadow = pick(r, 0, 1) == 0;
    const v3i c1 = pick(r, 0, 1) ? lo : hi, c2 = c1 == lo ? hi : lo;  // either corner order
    s.light().compute_buffer_light_flood(a, c1, c2, shadow);
    light_buffer_box(b, table, s.light().water_level(), lo, hi, !shadow, queues);
    for (size_t i = 0; i < a.volume(); ++i)
      if (a.light()[i] != b.light()[i]) {
        const v3i p = a.position(i);
        failure = "case " + std::to_string(n) + ": cell " + std::to_string(p.x) + "," +
                  std::to_string(p.y) + "," + std::to_string(p.z) + " flood " +
                  std::to_string(a.light()[i]) + " box pass " + std::to_string(b.light()[i]) +
                  "; buffer " + std::to_string(emin.x) + "," + std::to_string(emin.y) + "," +
                  std::to_string(emin.z) + " box " + std::to_string(lo.x) + "," +
                  std::to_string(lo.y) + "," + std::to_string(lo.z) + " to " +
                  std::to_string(hi.x) + "," + std::to_string(hi.y) + "," + std::to_string(hi.z) +
                  (shadow ? "" : " without shadow");
        return;
      }
  }
};

TEST(LightBox, GivesTheFloodsBytesOnRandomBuffers) {
  for (const char* water_level : {"1", "-20"}) {
    auto w = box_world(water_level);
    Server& s = w->server();
    // Map cells above some buffers: a roof of leaves and cells of odd light.
    for (int32_t x = -16; x <= 31; ++x)
      for (int32_t z = -16; z <= 31; ++z) {
        if ((x + z) % 3 == 0) s.map().set_raw({x, -16, z}, s.registry().content_id("b:leaves"), 0);
        if ((x * 7 + z) % 5 == 0)
          s.map().set_light_byte({x, -16, z}, static_cast<uint8_t>((x + z) & 15));
      }
    LightTable table;
    table.build(s.registry());
    LightBoxQueues queues;
    Pcg32 r(42);
    for (int n = 0; n < 150; ++n) {
      Case c{s, r, table, queues, {}};
      c.run(n);
      ASSERT_EQ(c.failure, "") << "water level " << water_level;
    }
  }
}

// The light module's buffer computation (the box pass) gives the flood's bytes for boxes of
// every size, from one cell on, given in either corner order.
TEST(LightBox, ComputeBufferLightEqualsTheFloodAtEverySize) {
  auto w = box_world("1");
  Server& s = w->server();
  const ContentId stone = s.registry().content_id("b:stone"),
                  torch = s.registry().content_id("b:torch");
  for (int32_t size : {1, 2, 3, 5, 8, 12, 20, 32}) {
    VoxelBuffer a(s.map()), b(s.map());
    a.create_box({0, 0, 0}, {31, 31, 31}, kIdAir);
    b.create_box({0, 0, 0}, {31, 31, 31}, kIdAir);
    for (size_t i = 0; i < a.volume(); ++i) {
      const v3i p = a.position(i);
      const ContentId id = (p.x * 5 + p.y * 3 + p.z) % 7 == 0 ? stone
                           : (p.x + p.y * p.z) % 97 == 0      ? torch
                                                              : kIdAir;
      a.ids()[i] = b.ids()[i] = id;
    }
    a.set_light(LightLevels{3, 9}, {4, 4, 4}, {5, 5, 5});
    b.set_light(LightLevels{3, 9}, {4, 4, 4}, {5, 5, 5});
    s.light().compute_buffer_light_flood(a, a.emin(), a.emax());
    b.light() = a.light();
    a.ids()[a.index(6, 6, 6)] = b.ids()[b.index(6, 6, 6)] = torch;
    const v3i lo{3, 3, 3}, hi = lo + v3i{size - 1, size - 1, size - 1};
    s.light().compute_buffer_light_flood(a, lo, hi);
    s.light().compute_buffer_light(b, hi, lo);
    EXPECT_EQ(a.light(), b.light()) << "box of " << size;
  }
}

}  // namespace
}  // namespace engine
