#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/world/queries.h"
#include "engine/world/schematic.h"
#include "engine/world/schematics.h"
#include "survival/MAPGEN/vkr_structures/structures_test_support.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"

namespace survival {
namespace {

using engine::v3i;
using structures_testing::Scripted;
using structures_testing::StructureWorld;

// Cell counts by block name and the cells of one name.
struct Contents {
  std::map<std::string, int> counts;
  std::vector<std::pair<v3i, uint8_t>> cells_of(const engine::Schematic& s,
                                                const std::string& name) const {
    std::vector<std::pair<v3i, uint8_t>> out;
    for (int32_t z = 0; z < s.size.z; ++z)
      for (int32_t y = 0; y < s.size.y; ++y)
        for (int32_t x = 0; x < s.size.x; ++x) {
          const engine::SchematicEntry& e = s.palette[s.cells[s.index(x, y, z)]];
          if (e.name == name) out.push_back({{x, y, z}, e.state});
        }
    return out;
  }
};

Contents contents(const engine::Schematic& s) {
  Contents c;
  for (uint16_t cell : s.cells) ++c.counts[s.palette[cell].name];
  return c;
}

// What each shipped file must hold for its builder's after-placement step.
struct FileCase {
  const char* file;  // between "vkr_structures_" and ".tvxs"
  std::optional<v3i> size;
  std::map<std::string, int> at_least;  // block name: fewest cells
};

TEST(ShippedSchematics, EveryFileLoadsWithKnownBlocksAndWhatItsBuilderSeeks) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const std::vector<FileCase> cases = {
      {"village", std::nullopt, {}},
      {"desert_temple",
       std::nullopt,
       {{"vkr_chests:chest", 1}, {"ohmlinks_pressureplates:pressure_plate_stone_off", 1}}},
      {"desert_well", v3i{6, 6, 6}, {{"vkr_core:sand", 1}}},
      {"igloo_top", std::nullopt, {}},
      {"igloo_basement", std::nullopt, {{"vkr_chests:chest", 1}, {"vkr_core:ladder", 1}}},
      {"witch_hut", v3i{10, 4, 8}, {}},
      {"ice_spike_small", std::nullopt, {{"vkr_core:packed_ice", 1}}},
      {"ice_spike_large", std::nullopt, {{"vkr_core:packed_ice", 1}}},
      {"boulder", std::nullopt, {{"vkr_core:mossycobble", 1}}},
      {"boulder_small", std::nullopt, {{"vkr_core:mossycobble", 1}}},
      {"end_exit_portal", std::nullopt, {{"vkr_core:bedrock", 1}}},
      {"end_portal_room_simple",
       v3i{14, 9, 14},
       {{"vkr_portals:end_portal_frame", 12},
        {"vkr_mobspawners:spawner", 1},
        {"vkr_core:stonebrick", 1},
        {"vkr_stairs:stair_stonebrick", 1},
        {"vkr_stairs:stair_stonebrick_outer", 1},
        {"vkr_stairs:stair_stonebrick_inner", 1}}},
      {"fossil_skull_1", std::nullopt, {{"vkr_core:bone_block", 1}}},
      {"fossil_skull_2", std::nullopt, {{"vkr_core:bone_block", 1}}},
      {"fossil_skull_3", std::nullopt, {{"vkr_core:bone_block", 1}}},
      {"fossil_skull_4", std::nullopt, {{"vkr_core:bone_block", 1}}},
      {"fossil_spine_1", std::nullopt, {{"vkr_core:bone_block", 1}}},
      {"fossil_spine_2", std::nullopt, {{"vkr_core:bone_block", 1}}},
      {"fossil_spine_3", std::nullopt, {{"vkr_core:bone_block", 1}}},
      {"fossil_spine_4", std::nullopt, {{"vkr_core:bone_block", 1}}},
  };
  std::map<std::string, std::shared_ptr<const engine::Schematic>> loaded;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.file);
    auto s = w.s().schematics().load_schematic(w.st().schematics_folder /
                                               (std::string("vkr_structures_") + c.file + ".tvxs"));
    ASSERT_NE(s, nullptr);
    loaded[c.file] = s;
    for (const engine::SchematicEntry& e : s->palette)
      EXPECT_TRUE(e.name == "air" || w.s().registry().block(e.name)) << e.name;
    if (c.size) {
      EXPECT_EQ(s->size, *c.size);
    }
    const Contents got = contents(*s);
    for (const auto& [name, fewest] : c.at_least) {
      auto it = got.counts.find(name);
      EXPECT_GE(it == got.counts.end() ? 0 : it->second, fewest) << name;
    }
  }

  // The temple's chests and plates lie within the search box from its corner in every
  // rotation: at most 22 along x and z, 24 up.
  const engine::Schematic& temple = *loaded["desert_temple"];
  EXPECT_LE(std::max(temple.size.x, temple.size.z), 23);
  EXPECT_LE(temple.size.y, 25);
  // The igloo: the basement's chest at (5, 1, 5) with the top of the same 9 x 7 floor,
  // whose hatch cell (7, 0, 3) is floor; the basement's shaft ladder under it.
  const engine::Schematic& top = *loaded["igloo_top"];
  const engine::Schematic& basement = *loaded["igloo_basement"];
  EXPECT_EQ(top.size.x, 9);
  EXPECT_EQ(top.size.z, 7);
  EXPECT_EQ(basement.size.x, 9);
  EXPECT_EQ(basement.size.z, 7);
  EXPECT_NE(top.palette[top.cells[top.index(7, 0, 3)]].name, "air");
  EXPECT_EQ(basement.palette[basement.cells[basement.index(5, 1, 5)]].name, "vkr_chests:chest");
  EXPECT_EQ(basement.palette[basement.cells[basement.index(7, 4, 3)]].name, "vkr_core:ladder");
  // The shrine's frames all lie in the 14 x 9 x 14 box (its size), twelve of them.
  EXPECT_EQ(contents(*loaded["end_portal_room_simple"])
                .cells_of(*loaded["end_portal_room_simple"], "vkr_portals:end_portal_frame")
                .size(),
            12u);
}

// The shipped shrine: once its builder has set the eyes it can (all but one frame here),
// the twelfth eye a player adds completes the ring and the End portal opens inside it.
TEST(ShippedSchematics, ShrineRingOpensWithTheLastEye) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const v3i pos{0, 0, 0};
  w.area(pos - v3i{8, 2, 8}, pos + v3i{10, 10, 10});
  // Every roll 1: every brick infested, every stair mossy, every frame an eye but the last.
  Scripted library({}, Scripted::Rest::Lowest);
  w.st().library_random_override = &library;
  ASSERT_TRUE(w.st().generate_end_portal_shrine(pos).has_value());
  const v3i p1 = pos - v3i{6, 0, 6}, p2 = p1 + v3i{13, 8, 13};
  engine::Queries& q = w.s().queries();
  EXPECT_EQ(q.find_in_area(p1, p2, {"vkr_portals:end_portal_frame_eye"}).positions.size(), 11u);
  EXPECT_TRUE(q.find_in_area(p1, p2, {"vkr_portals:portal_end"}).positions.empty());
  const std::vector<v3i> empty = q.find_in_area(p1, p2, {"vkr_portals:end_portal_frame"}).positions;
  ASSERT_EQ(empty.size(), 1u);

  w.map().set_block(empty[0], {"vkr_portals:end_portal_frame_eye", 0, w.state(empty[0])});
  EXPECT_EQ(q.find_in_area(p1, p2, {"vkr_portals:portal_end"}).positions.size(), 9u);
}

}  // namespace
}  // namespace survival
