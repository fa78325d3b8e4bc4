// The trees and jungle grass that "v6" plants on its grass surface (with `decorations`),
// after the registered decorations, drawing from Pcg32(chunk_seed + 6700417).
//
// Per 16 x 16 square of the chunk (z rows outer, x inner), at the square's centre:
//   forest = noise2d{offset 0, scale 1, spread 250, 3 octaves, persistence 0.6, seed 7141}
//   jungle = noise2d{offset 0, scale 1, spread 500, 3 octaves, persistence 0.5, seed 7142}
//   trees  = floor(max(0, forest) * 12), plus 6 in a jungle square (jungle > 0.35), which
//            also gets 16 jungle grass tries.
// A try takes a uniform column (x, then z); it grows from the highest dirt-with-grass cell of
// the chunk column that has air above. The kind: a jungle tree in a jungle square, a pine
// where the grass lies 24 or more above the water level, else an apple tree. Shapes (the
// trunk needs air all the way up and turns the grass under it to dirt; leaves fill only air):
//   apple tree  trunk 4-5; leaves 5 x 5 from two below the trunk top to the top, the layer
//               above 3 x 3, the corners of the lowest and the top 5 x 5 layer left out;
//               each leaf cell is an apple with chance 1 in 10 (one draw per leaf cell)
//   jungle tree trunk 8-12; leaves in the cells with dx^2 + dz^2 + 2 dy^2 <= 10 around the
//               trunk top (dy -2 ... 2)
//   pine        trunk 6-9; needles from 3 above the ground to the top in rings of radius 2
//               and 1 taking turns (1 at the top two), corners left out, one needle above
// Draws per tree: the trunk height, then the apple draws.
#pragma once

#include <cstdint>

#include "engine/core/noise.h"
#include "engine/mapgen/chunk_cells.h"
#include "engine/mapgen/roles.h"

namespace engine {

class V6Trees {
 public:
  V6Trees(uint64_t world_seed, int water_level);
  void place(ChunkCells& cells, const RoleIds& roles) const;

 private:
  Noise2D forest_, jungle_;
  int water_level_;
};

}  // namespace engine
