#include "survival/MAPGEN/vkr_biomes/mesa_strata.h"

#include <algorithm>
#include <utility>

#include "engine/core/random.h"
#include "engine/mapgen/mapgen.h"
#include "survival/MAPGEN/vkr_biomes/ore_noise.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kHost = "vkr_colorblocks:hardened_clay";
constexpr const char* kColours[] = {"silver", "brown", "orange", "red", "yellow", "white"};
constexpr int kFirstDrawnY = 17;
constexpr int kThinBelowY = 45;  // bands that begin below this are at most 2 thick
constexpr int kLastStartY = 256;

// The fixed orange bands every world has.
constexpr std::pair<int, int> kFixedOrange[] = {{4, 1}, {7, 2}, {11, 3}};

// Height of a band from a draw in 1 ... 12.
int band_height(int64_t r) {
  if (r == 12) return 4;
  if (r >= 10) return 3;
  if (r >= 8) return 2;
  return 1;
}

// Gap above a band from a draw in 1 ... 12; 0 lets the next band touch this one.
int band_gap(int64_t s) {
  if (s == 12) return 4;
  if (s >= 10) return 3;
  if (s >= 5) return 2;
  if (s >= 2) return 1;
  return 0;
}

}  // namespace

std::vector<MesaStratum> draw_mesa_strata(int64_t world_seed) {
  std::vector<MesaStratum> out;
  for (const auto& [y, height] : kFixedOrange) out.push_back({y, height, "orange", true});
  engine::Pcg32 pr(world_seed);
  int y = kFirstDrawnY;
  do {
    const std::string colour = kColours[pr.next(1, 6) - 1];
    int height = band_height(pr.next(1, 12));
    if (y < kThinBelowY) height = std::min(height, 2);
    out.push_back({y, height, colour, false});
    y += height + band_gap(pr.next(1, 12));
  } while (y <= kLastStartY);
  return out;
}

std::vector<engine::OreDef> stratum_rules(const MesaStratum& band, int32_t seed) {
  const int y_max = band.y_min + band.height - 1;
  engine::OreDef base;
  base.type = engine::OreType::Stratum;
  base.ore = std::string(kHost) + "_" + band.colour;
  base.hosts = {kHost};
  base.y_min = band.y_min;
  base.y_max = y_max;

  std::vector<engine::OreDef> out;
  engine::OreDef whole = base;
  if (band.perfect) {
    whole.biomes = {"MesaBryce", "Mesa", "MesaPlateauF", "MesaPlateauFM"};
  } else {
    whole.biomes = {"MesaBryce"};
  }
  out.push_back(std::move(whole));
  if (band.perfect) return out;

  // The eroded forms: a middle height at the middle of the band and a thickness that
  // falls to zero in places (seldom for the slight form, mostly for the very eroded one).
  const double middle = band.y_min + (y_max - band.y_min) / 2.0;
  const engine::NoiseSpec mid = ore_noise(middle, 0, 50, seed + 4, 1, 1.0);
  engine::OreDef slight = base;
  slight.noise = mid;
  slight.thickness_noise = ore_noise(1.28, 1, 18, seed + 4, 3, 0.8);
  slight.biomes = {"Mesa", "MesaPlateauF"};
  out.push_back(std::move(slight));
  engine::OreDef very = base;
  very.noise = mid;
  very.thickness_noise = ore_noise(0.1, 1, 28, seed + 4, 2, 0.6);
  very.biomes = {"MesaPlateauFM"};
  out.push_back(std::move(very));
  return out;
}

void register_mesa_strata(Game& game) {
  engine::Server& server = game.server();
  // The seed as the generator keeps it: the 64-bit world seed taken as a signed number.
  const int64_t seed = static_cast<int64_t>(server.world_seed());
  engine::Mapgen& mapgen = server.mapgen();
  for (const MesaStratum& band : draw_mesa_strata(seed))
    for (engine::OreDef& def : stratum_rules(band)) mapgen.register_ore(std::move(def));
}

}  // namespace survival
