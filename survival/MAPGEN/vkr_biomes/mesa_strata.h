// The coloured terracotta strata of the mesas: the bands drawn from the world seed, the
// ore rules that paint one band, and their registration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mapgen/mapgen_defs.h"

namespace survival {

class Game;

// One band of coloured terracotta from y_min up to y_min + height - 1.
struct MesaStratum {
  int y_min = 0;
  int height = 1;
  std::string colour;    // the block is vkr_colorblocks:hardened_clay_<colour>
  bool perfect = false;  // a perfect band is whole in all four mesas, never eroded

  bool operator==(const MesaStratum&) const = default;
};

// The noise seed of a band when none is given; its eroded forms use this + 4.
constexpr int32_t kStratumSeed = 39;

// Every band in registration order: the three fixed orange bands (y 4, 7 to 8, 11 to 13),
// then the bands drawn from a PCG generator made from the world seed, from y 17 on until
// a band would begin above 256. Per band the draws are colour, height, gap.
std::vector<MesaStratum> draw_mesa_strata(int64_t world_seed);

// The ore rules of one band: the whole band (in the four mesas when perfect, else in
// "MesaBryce" alone), and for a band that is not perfect a slightly eroded form in "Mesa"
// and "MesaPlateauF" and a very eroded form in "MesaPlateauFM".
std::vector<engine::OreDef> stratum_rules(const MesaStratum& band, int32_t seed = kStratumSeed);

// Registers the rules of every band for the world's seed.
void register_mesa_strata(Game& game);

}  // namespace survival
