// The biome table resolved to content ids, the choice of the biome at a position from the
// column's heat and humidity (with vertical blend), and the per-level shortcut generation
// uses to choose biomes for whole columns at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/noise.h"
#include "engine/core/registry.h"
#include "engine/mapgen/mapgen_defs.h"
#include "engine/mapgen/roles.h"

namespace engine {

// No block (a biome without dust).
constexpr ContentId kNoBlock = kIdIgnore;

// Per column: heat and humidity, noise2d{offset 50, scale 50, spread 900, octaves 3,
// persistence 0.5, seed 7111 (heat) / 7112 (humidity), world-service}.
NoiseSpec heat_noise_spec();
NoiseSpec humidity_noise_spec();
// The seed of the vertical-blend hash.
constexpr int32_t kBiomeBlendSeed = 7113;

struct ResolvedBiome {
  ContentId dust = kNoBlock, top = kIdAir, filler = kIdAir, stone = kIdAir;
  ContentId water_top = kIdAir, water = kIdAir, river_water = kIdAir, riverbed = kIdAir;
  int depth_top = 1, depth_filler = 3, depth_water_top = 0, depth_riverbed = 0;
  int y_min = -31000, y_max = 31000, blend = 0;
  double heat_point = 50, humidity_point = 50;
};

class BiomeSet {
 public:
  // Index 0 is "default" (the role blocks); the registered biomes follow in order. A block
  // name without a definition becomes air (no dust) and is passed to `unknown`.
  void build(const std::vector<BiomeDef>& defs, Registry& registry, const RoleIds& roles,
             const std::function<void(const std::string&)>& unknown = {});
  const ResolvedBiome& operator[](BiomeId id) const { return biomes_[id]; }
  size_t size() const { return biomes_.size(); }
  bool any_registered() const { return biomes_.size() > 1; }
  // The largest depth of the layers laid under a surface (top + filler, riverbed + filler).
  int max_layer_depth() const { return max_depth_; }

  // The biome at (x, y, z) of a column with this heat and humidity: among the biomes whose
  // y range holds y, or whose vertical blend reaches y and whose blend hash passes, the one
  // nearest in (heat, humidity); ties by registration order; none: "default".
  BiomeId biome_at(int32_t x, int32_t y, int32_t z, double heat, double humidity) const;

  // The biomes whose y range holds y, in registration order; whether some vertical blend
  // reaches y (then the choice depends on the cell).
  void candidates(int32_t y, std::vector<BiomeId>& out, bool& blends) const;
  // The nearest of the candidates (ties: the first); "default" for none.
  BiomeId nearest(const std::vector<BiomeId>& candidates, double heat, double humidity) const;
  // Whether biome id's vertical blend lets it reach the cell (above its y range).
  bool blend_reaches(BiomeId id, int32_t x, int32_t y, int32_t z) const;
  // The squared climate distance of biome id from (heat, humidity).
  double distance(BiomeId id, double heat, double humidity) const;

 private:
  std::vector<ResolvedBiome> biomes_;
  int max_depth_ = 4;
};

// The nearest of one list of candidate biomes, found through a grid over (heat, humidity):
// each grid cell keeps the few candidates that can be nearest anywhere inside it (the others
// are farther from every point of the cell than one of those is from every point), found the
// first time a column's climate falls in that cell. A climate outside the grid compares every
// candidate. The result is the one BiomeSet::nearest gives.
class NearestBiomeGrid {
 public:
  NearestBiomeGrid(const BiomeSet& set, std::vector<BiomeId> candidates);
  BiomeId nearest(double heat, double humidity);
  // Every candidate as near as the nearest (the nearest alone when the distance is not a
  // number; none without candidates), in registration order.
  void nearest_all(double heat, double humidity, std::vector<BiomeId>& out);

 private:
  // The candidates that can be nearest at this climate: the kept candidates of its grid
  // cell (found now if not yet), all of them outside the grid.
  const BiomeId* cell(double heat, double humidity, size_t& count);

  static constexpr double kOrigin = -60, kCell = 2;
  static constexpr int kCells = 140;  // -60 ... 220 on both axes
  const BiomeSet& set_;
  std::vector<BiomeId> candidates_;
  // Per grid cell: the start of its candidates in kept_, -1 not yet found; kept_ holds each
  // found cell's candidates (registration order) after their count.
  std::vector<int32_t> cell_start_;
  std::vector<BiomeId> kept_;
  std::vector<double> distances_;
};

// The biome choice over a range of levels for many columns: the levels are grouped into
// classes of equal candidate lists, so one choice per class serves a whole column run. The
// choices are kept per column, so that cells asked in any order (ores, decorations, the
// biome map) cost one lookup once their column's class is chosen.
class BiomeLevels {
 public:
  void build(const BiomeSet& set, int32_t y_min, int32_t y_max);
  bool holds(int32_t y) const { return y >= y0_ && y < y0_ + static_cast<int32_t>(levels()); }

  // One column at a time: starts a column, forgetting the choices of the previous one.
  void begin_column(double heat, double humidity);
  // The biome at (x, y, z) of the current column (y inside the built range).
  BiomeId at(int32_t x, int32_t y, int32_t z) {
    return choose(chosen_.data(), heat_, humidity_, x, y, z);
  }

  // Many columns: forgets every column's choices and makes room for `columns` columns.
  void reset_columns(size_t columns);
  // The biome at (x, y, z) of column number `column` with this heat and humidity (the same
  // for every call of that column until the next reset; y inside the built range).
  // The biome at level y of column number `column` where the column's choice there is made
  // and no blend reaches the level (the same as at_column gives); kUnchosen otherwise.
  static constexpr uint16_t kUnchosen = 0xFFFF;
  uint16_t known_at_column(size_t column, int32_t y) const {
    const size_t level = static_cast<size_t>(y - y0_);
    if (level_blends_[level]) return kUnchosen;
    return column_chosen_[column * (slots_ + 1) + level_slot_[level]];
  }
  BiomeId at_column(size_t column, double heat, double humidity, int32_t x, int32_t y, int32_t z) {
    uint16_t* chosen = column_chosen_.data() + column * (slots_ + 1);
    // A level without blends whose choice the column has made: that choice.
    const size_t level = static_cast<size_t>(y - y0_);
    const uint16_t known = chosen[level_slot_[level]];
    if (known != kUnchosen && !level_blends_[level]) return known;
    return choose(chosen, heat, humidity, x, y, z);
  }

  // The stone that the choice lays at each level for a column with this heat and humidity
  // (column number `column`, kept until the next reset), where it does not depend on the
  // cell: found from the biomes nearest of all (the earliest of them that is a member of a
  // level's class is its choice). Per level: the stone or -1; the lowest level of the run
  // below it (it included) with the same stone.
  struct StoneTable {
    std::vector<int32_t> stone, bottom;
  };
  const StoneTable& column_stones(size_t column, double heat, double humidity);

  // The lowest level of the run of levels below y (y included) that share y's choice for
  // every column: the biome at y holds down to there. y itself when the choice depends on
  // the cell (a vertical blend reaches it).
  int32_t run_bottom(int32_t y) const { return run_bottom_[static_cast<size_t>(y - y0_)]; }

  // The stone at level y when every biome that can be chosen there (the level's candidates,
  // the biomes whose blend reaches it, "default" where no candidate is) lays the same one,
  // whatever the column and the cell; -1 otherwise. Then the lowest level of the run below
  // y (y included) whose levels all have that same stone.
  int32_t uniform_stone(int32_t y) const { return uniform_stone_[static_cast<size_t>(y - y0_)]; }
  int32_t stone_run_bottom(int32_t y) const {
    return stone_run_bottom_[static_cast<size_t>(y - y0_)];
  }
  // The same for the water of level y: a biome whose water, water top, river water and
  // water top depth every biome that can be chosen there shares; -1 otherwise.
  int32_t water_biome(int32_t y) const { return water_biome_[static_cast<size_t>(y - y0_)]; }

 private:
  struct Class {
    std::vector<BiomeId> members;
    bool blends = false;
    NearestBiomeGrid* grid = nullptr;
    // The slot of the column's choice among the members: classes with the same members
    // (that differ in their blends) share it.
    size_t slot = 0;
    // Per biome id: whether it is a member.
    std::vector<uint8_t> is_member;
  };
  size_t levels() const { return class_of_level_.size(); }
  // The nearest of the class's members (kept in `chosen`, -1 unknown), or of those and the
  // biomes whose vertical blend reaches the level and passes at the cell.
  BiomeId choose(uint16_t* chosen, double heat, double humidity, int32_t x, int32_t y,
                 int32_t z) const;

  const BiomeSet* set_ = nullptr;
  int32_t y0_ = 0;
  std::vector<uint16_t> class_of_level_;
  // Per level: the slot of its class, and whether its class blends.
  std::vector<uint32_t> level_slot_;
  std::vector<uint8_t> level_blends_;
  std::vector<int32_t> run_bottom_;
  std::vector<int32_t> uniform_stone_, stone_run_bottom_, water_biome_;
  // Per level: whether every biome blending into it is a member of some class.
  std::vector<uint8_t> blenders_known_;
  // The stone tables of the sets of nearest biomes met since the last build, and each
  // column's.
  std::map<std::vector<BiomeId>, StoneTable> stone_tables_;
  std::vector<const StoneTable*> column_table_;
  // The set of nearest biomes of the last column that looked its table up, and the table.
  std::vector<BiomeId> last_ties_;
  const StoneTable* last_table_ = nullptr;
  std::vector<BiomeId> ties_;
  std::vector<Class> classes_;
  // Per level: the biomes whose vertical blend reaches it, blenders_[blend_begin_[l] ...
  // blend_begin_[l + 1]).
  std::vector<uint32_t> blend_begin_;
  std::vector<BiomeId> blenders_;
  // Per level with many blenders: the grid of its blenders. When even the nearest of them
  // cannot beat the members' choice, no blender can, and none is hashed or compared.
  std::vector<NearestBiomeGrid*> blend_grid_;
  size_t slots_ = 0;  // distinct member lists among the classes
  // The nearest of every member of any class: a class that holds it chooses it (it is no
  // farther than any other member, and the earliest of those as near), so most choices of a
  // column need no search. Its choice is kept after the slots' (slot number slots_).
  NearestBiomeGrid* any_grid_ = nullptr;
  std::vector<uint16_t> chosen_;         // per slot: the biome of the current column
  std::vector<uint16_t> column_chosen_;  // per column and slot, the same (small: looked up often)
  // The grids of the candidate lists met so far, kept from chunk to chunk.
  std::map<std::vector<BiomeId>, std::unique_ptr<NearestBiomeGrid>> grids_;
  double heat_ = 0, humidity_ = 0;
};

}  // namespace engine
