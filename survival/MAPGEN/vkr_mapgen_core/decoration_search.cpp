// Area searches over boxes larger than one search accepts, in slabs of whole z layers.
#include <algorithm>
#include <cstdint>

#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"

namespace survival {

// Splits the box along z, searches the slabs from low to high z and joins their matches into one
// list.
std::vector<engine::v3i> find_blocks(engine::Server& server, engine::v3i lo, engine::v3i hi,
                                     const std::vector<std::string>& names, bool under_air) {
  std::vector<engine::v3i> out;
  // An empty box ends here, which also keeps the layer size at 1 or more for the division below.
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return out;
  const int64_t layer = int64_t{hi.x - lo.x + 1} * (hi.y - lo.y + 1);
  // A layer of a third of the limit gives slabs 3 deep; a layer above the limit still gives 1, so
  // the loop advances.
  const int32_t depth =
      static_cast<int32_t>(std::max<int64_t>(1, engine::Queries::kMaxSearchCells / layer));
  for (int32_t z = lo.z; z <= hi.z; z += depth) {
    const engine::v3i a{lo.x, lo.y, z}, b{hi.x, hi.y, std::min(hi.z, z + depth - 1)};
    engine::AreaMatches m = under_air ? server.queries().find_in_area_under_air(a, b, names)
                                      : server.queries().find_in_area(a, b, names);
    out.insert(out.end(), m.positions.begin(), m.positions.end());
  }
  return out;
}

}  // namespace survival
