// The light of margin cells that the core pass changes in an already generated neighbour:
// lava seas and the Nether fix light the neighbour's caves, the End fix keeps the light
// rules of the neighbour's chunk (lit in full, or lit under an open sky).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "survival/MAPGEN/vkr_mapgen_core/core_pass_test_support.h"

namespace survival {
namespace {

using core_pass_testing::core_world;
using engine::v3i;
using engine::testing::generate_at;
using engine::testing::name_at;
using testing::SurvivalWorld;

struct Placed {
  v3i pos;
  const char* block;
};

struct Expected {
  v3i pos;
  const char* block;
  uint8_t light;  // the light byte: block light in the high four bits, sunlight in the low
};

struct MarginCase {
  const char* label;
  const char* mg_name;
  v3i neighbour;               // a cell of the neighbour, generated first
  const char* wall;            // what closes the placed cells in (none: placed as they are)
  std::vector<Placed> placed;  // into the generated neighbour, within the next chunk's margin
  v3i chunk;                   // a cell of the chunk whose core pass reaches into the neighbour
  std::vector<Expected> after;
};

// The face neighbours of the placed cells that are not placed cells themselves.
std::vector<v3i> walls_around(const std::vector<Placed>& placed) {
  std::vector<v3i> out;
  auto is_placed = [&](v3i p) {
    for (const Placed& c : placed)
      if (c.pos == p) return true;
    return false;
  };
  for (const Placed& c : placed)
    for (const v3i& d : engine::kFaceDirs)
      if (!is_placed(c.pos + d)) out.push_back(c.pos + d);
  return out;
}

TEST(VkrMapgenCoreMarginLight, ChangedMarginCellsOfAGeneratedNeighbourAreRelit) {
  const MarginCase cases[] = {
      // A closed cave at the bottom of the overworld: its lowest cell fills with lava, which
      // lights the cell above it (lava gives 14).
      {"overworld lava sea",
       "flat",
       {60, -100, 0},
       "vkr_core:stone",
       {{{50, -52, 0}, "air"}, {{50, -51, 0}, "air"}},
       {0, -100, 0},
       {{{50, -52, 0}, "vkr_core:lava_source", 0xe0}, {{50, -51, 0}, "air", 0xd0}}},
      // Water in a closed Nether cave becomes Nether lava and lights the cave.
      {"nether fix",
       "v6",
       {60, -29000, 0},
       "vkr_nether:netherrack",
       {{{50, -29000, 0}, "vkr_core:water_source"}, {{50, -28999, 0}, "air"}},
       {0, -29000, 0},
       {{{50, -29000, 0}, "vkr_nether:nether_lava_source", 0xe0}, {{50, -28999, 0}, "air", 0xd0}}},
      // Water in the lowest rows of an End chunk lit in full: the End fix empties it, and the
      // cell keeps 15 by day and by night.
      {"end lit in full",
       "v7",
       {0, -26900, 0},
       nullptr,
       {{{0, -26905, 0}, "vkr_core:water_source"}},
       {0, -26950, 0},
       {{{0, -26905, 0}, "air", 0xff}}},
      // Water at the top of one of the lowest End chunks, the chunk above never generated:
      // emptied, it sees the open sky that chunk is lit under.
      {"end open sky",
       "v7",
       {60, -27000, 0},
       "vkr_end:end_stone",
       {{{50, -26993, 0}, "vkr_core:water_source"}, {{50, -26994, 0}, "vkr_core:water_source"}},
       {0, -27000, 0},
       {{{50, -26993, 0}, "air", 0x0f}, {{50, -26994, 0}, "air", 0x0f}}},
  };
  for (const MarginCase& c : cases) {
    SurvivalWorld w(core_world({{"mg_name", c.mg_name}}));
    ASSERT_TRUE(w.ok()) << c.label;
    engine::Server& s = w.server();
    generate_at(s, c.neighbour);
    // Walls only in loaded sections: above the open-sky case's neighbour nothing is generated.
    if (c.wall) {
      for (const v3i& p : walls_around(c.placed)) {
        if (!s.map().loaded_section(engine::section_of(p))) continue;
        ASSERT_TRUE(s.map().set_block(p, engine::Node{c.wall, 0, 0}));
      }
    }
    for (const Placed& p : c.placed)
      ASSERT_TRUE(s.map().set_block(p.pos, engine::Node{p.block, 0, 0})) << c.label;
    generate_at(s, c.chunk);
    for (const Expected& e : c.after) {
      EXPECT_EQ(name_at(s, e.pos), e.block) << c.label;
      EXPECT_EQ(int{s.map().get_light_byte(e.pos)}, int{e.light})
          << c.label << " at " << e.pos.x << "," << e.pos.y << "," << e.pos.z;
    }
  }
}

}  // namespace
}  // namespace survival
