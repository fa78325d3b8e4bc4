// Decorations resolved for generation (content ids, place-on, neighbour and biome tables,
// noise, schematic) and their placement for one chunk, with the generation notices.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/noise.h"
#include "engine/mapgen/chunk_cells.h"
#include "engine/mapgen/mapgen_defs.h"
#include "engine/mapgen/ores.h"

namespace engine {

class Schematics;

struct ResolvedDecoration {
  DecorationType type = DecorationType::Simple;
  IdSet place_on, neighbours, biomes;
  bool biome_list = false;
  int square = 8;
  double fill_ratio = 0;
  std::unique_ptr<Noise2D> noise;
  int y_min = -31000, y_max = 31000;
  int neighbour_count = -1;
  DecorationFlags flags;
  std::vector<ContentId> blocks;
  int height = 1, height_max = 1;
  int state = 0, state_max = 0;
  std::shared_ptr<const Schematic> schematic;
  std::map<std::string, std::string> replacements;
  std::string rotation = "0";
  int offset_y = 0;
  bool notify = false;  // its placements are recorded as notices
};

// Per column of the chunk, the cells a decoration may stand on, highest first: the cells of
// the chunk that are not air and have air or a liquid above. A try looks at these instead of
// the whole column; a column's list is made the first time a try asks for it, and the pass
// refreshes the part of the made lists it writes into.
class DecorationFloors {
 public:
  // Forgets the lists of the previous chunk. `levels`, when given, tells which blocks may
  // stand at each level of the chunk (levels without a liquid are passed over faster). The
  // lists are made when first asked for (a chunk where no rule looks for a floor needs none).
  void start(const ChunkCells& cells, const IdSet& liquids, const LevelBlocks* levels = nullptr);
  // Again for the cells whose floor state the writes into the box lo..hi may have changed.
  void refresh(v3i lo, v3i hi);
  // Column (x, z) of the chunk.
  const std::vector<int32_t>& column(int32_t x, int32_t z);

 private:
  void scan(int32_t x, int32_t z, int32_t y_top, int32_t y_bottom, std::vector<int32_t>& out) const;
  // Every column's list, from the cells as they stand.
  void build();

  const ChunkCells* cells_ = nullptr;
  const IdSet* liquids_ = nullptr;
  const LevelBlocks* levels_ = nullptr;
  bool built_ = false;
  v3i minp_{0, 0, 0}, maxp_{0, 0, 0};
  int32_t width_ = 0;
  std::vector<std::vector<int32_t>> columns_;
  std::vector<uint8_t> made_;
  std::vector<int32_t> scratch_;
  struct LevelLiquids {
    static constexpr uint8_t kMost = 4;
    uint8_t count = kMost + 1;  // more than kMost: not known
    ContentId ids[kMost] = {};
    bool known() const { return count <= kMost; }
  };
  std::vector<LevelLiquids> level_liquids_;
};

// What the decoration pass needs besides the cells.
struct DecorationTools {
  Schematics& schematics;
  const IdSet& liquids;  // content ids of liquids
  // Cells that hold pending writes (buffer index, id, state), in increasing buffer index;
  // those inside a schematic's box are restored after it.
  const std::vector<size_t>& held_cells;
  const std::vector<ContentId>& held_ids;
  const std::vector<uint8_t>& held_states;
  // The floors of the chunk's columns, built over the cells before the pass; absent: each
  // try reads its whole column.
  DecorationFloors* floors = nullptr;
};

// Places decoration number `index` (0-based) into the chunk; its draws come from
// Pcg32(chunk_seed + 104729 * (index + 1)). Placements of a notifying decoration append the
// place-on positions to `notices`.
void place_decoration(const ResolvedDecoration& deco, size_t index, ChunkCells& cells,
                      const DecorationTools& tools, std::vector<v3i>& notices);

}  // namespace engine
