#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/MAPGEN/vkr_biomes/mesa_strata.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

constexpr const char* kClay = "vkr_colorblocks:hardened_clay";

// The band at a height, or null between bands.
const MesaStratum* band_at(const std::vector<MesaStratum>& bands, int y) {
  for (const MesaStratum& b : bands)
    if (b.y_min <= y && y < b.y_min + b.height) return &b;
  return nullptr;
}

TEST(VkrBiomesMesaGeneration, MesaTerracottaCarriesTheStrata) {
  SurvivalWorldOptions o;
  o.stop_after = "vkr_biomes";
  o.settings = {{"mg_name", "terrain"}};
  o.seed = "1";
  SurvivalWorld w(o);
  ASSERT_TRUE(w.ok());
  engine::Mapgen& mapgen = w.server().mapgen();
  auto slightly_eroded = [&](int x, int y, int z) {
    auto at = mapgen.biome_data({x, y, z});
    if (!at) return false;
    const std::string name = mapgen.biome_name(at->id).value_or("");
    return name == "Mesa" || name == "MesaPlateauF";
  };

  // The first column of a coarse scan whose surface lies in "Mesa" or "MesaPlateauF" high
  // enough to hold several drawn bands, within the chunk that holds y 4.
  const int chunk_top = mapgen.chunk_max({0, 4, 0}).y;
  std::optional<engine::v3i> column;
  for (int z = -8000; z <= 8000 && !column; z += 24)
    for (int x = -8000; x <= 8000 && !column; x += 24) {
      auto h = mapgen.surface_height(x, z);
      if (h && *h >= 24 && *h <= chunk_top && slightly_eroded(x, *h, z))
        column = engine::v3i{x, *h, z};
    }
  ASSERT_TRUE(column.has_value()) << "no mesa column found for seed 1";

  // Every fourth column of the chunk around it (a drawn band's erosion changes from
  // column to column, not from band to band).
  const engine::v3i lo = mapgen.chunk_min({column->x, 4, column->z});
  const engine::v3i hi = mapgen.chunk_max(lo);
  w.world().activate_area({lo.x, 4, lo.z}, {hi.x, hi.y, hi.z});
  const std::vector<MesaStratum> bands =
      draw_mesa_strata(static_cast<int64_t>(w.server().world_seed()));
  engine::Map& map = w.server().map();
  int orange = 0, drawn_painted = 0, drawn_gaps = 0;
  for (int z = lo.z; z <= hi.z; z += 4)
    for (int x = lo.x; x <= hi.x; x += 4)
      for (int y = 4; y <= hi.y; ++y) {
        if (!slightly_eroded(x, y, z)) continue;
        const std::string name = map.get_block({x, y, z}).name;
        if (name.rfind(kClay, 0) != 0) continue;  // not terracotta: a cave, the air above
        const MesaStratum* band = band_at(bands, y);
        const std::string painted = band ? std::string(kClay) + "_" + band->colour : "";
        if (!band) {
          EXPECT_EQ(name, kClay) << x << " " << y << " " << z;
        } else if (band->perfect) {
          // The fixed orange bands are whole here.
          EXPECT_EQ(name, painted) << x << " " << y << " " << z;
          ++orange;
        } else {
          // A drawn band is slightly eroded: its colour or, in a gap, the plain block.
          EXPECT_TRUE(name == painted || name == kClay)
              << x << " " << y << " " << z << ": " << name;
          (name == painted ? drawn_painted : drawn_gaps) += 1;
        }
      }
  EXPECT_GT(orange, 0);
  // Mostly whole, with small gaps.
  EXPECT_GT(drawn_painted, drawn_gaps);
  EXPECT_GT(drawn_gaps, 0);
}

}  // namespace
}  // namespace survival
