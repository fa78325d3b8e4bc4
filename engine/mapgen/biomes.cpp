#include "engine/mapgen/biomes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/hash.h"

namespace engine {

namespace {

NoiseSpec climate_spec(int32_t seed) {
  NoiseSpec s;
  s.offset = 50;
  s.scale = 50;
  s.spread_x = s.spread_y = s.spread_z = 900;
  s.seed = seed;
  s.octaves = 3;
  s.persistence = 0.5;
  return s;
}

// Depends on the position alone, so a cell gets the same answer whenever it is asked. With y_max
// 10 and blend 4, level 11 passes for hashes below 0.8 and level 14 below 0.2; level 15 is refused
// before hashing.
bool blend_passes(const ResolvedBiome& b, int32_t x, int32_t y, int32_t z) {
  if (b.blend <= 0 || y <= b.y_max || y > b.y_max + b.blend) return false;
  // Dividing by blend + 1 keeps the limit above zero on the topmost blend level.
  const double limit = 1.0 - static_cast<double>(y - b.y_max) / static_cast<double>(b.blend + 1);
  return hash01(x, y, z, kBiomeBlendSeed) < limit;
}

// No root is needed because only the order matters. Every search goes through this one formula, so
// the distances compared for ties are computed alike.
double distance2(const ResolvedBiome& b, double heat, double humidity) {
  const double dh = heat - b.heat_point;
  const double dm = humidity - b.humidity_point;
  return dh * dh + dm * dm;
}

}  // namespace

NoiseSpec heat_noise_spec() { return climate_spec(7111); }
NoiseSpec humidity_noise_spec() { return climate_spec(7112); }

void BiomeSet::build(const std::vector<BiomeDef>& defs, Registry& registry, const RoleIds& roles,
                     const std::function<void(const std::string&)>& unknown) {
  biomes_.clear();
  biomes_.reserve(defs.size() + 1);
  // A named block without a definition is laid as air (never as "unknown").
  auto named = [&](const std::string& name, ContentId missing) {
    // The definition is looked up under the resolved name, and content_id is reached only once a
    // definition is known to exist.
    const std::string resolved = registry.resolve_alias(name);
    if (registry.block(resolved)) return registry.content_id(name);
    if (unknown) unknown(resolved);
    return missing;
  };
  auto block = [&](const std::string& name, ContentId role) {
    // An empty name means the role's block, while a name that has no definition means air. Dust
    // bypasses this helper because both cases give it kNoBlock.
    return name.empty() ? role : named(name, kIdAir);
  };
  // The default entry has to be pushed first, so that definition i gets id i + 1. Its y range and
  // climate point play no part in the choice, since the searches start at 1.
  ResolvedBiome def;
  def.top = def.filler = def.stone = def.riverbed = roles[Role::Stone];
  def.water_top = def.water = roles[Role::WaterSource];
  def.river_water = roles[Role::RiverWaterSource];
  biomes_.push_back(def);
  // Restarts from the default's 1 + 3 = 4, so a rebuild does not inherit the depth of an earlier
  // table.
  max_depth_ = def.depth_top + def.depth_filler;
  for (const BiomeDef& d : defs) {
    ResolvedBiome b;
    b.dust = d.dust.empty() ? kNoBlock : named(d.dust, kNoBlock);
    b.top = block(d.top, roles[Role::Stone]);
    b.filler = block(d.filler, roles[Role::Stone]);
    b.stone = block(d.stone, roles[Role::Stone]);
    b.riverbed = block(d.riverbed, roles[Role::Stone]);
    b.water_top = block(d.water_top, roles[Role::WaterSource]);
    b.water = block(d.water, roles[Role::WaterSource]);
    b.river_water = block(d.river_water, roles[Role::RiverWaterSource]);
    b.depth_top = std::max(0, d.depth_top);
    b.depth_filler = std::max(0, d.depth_filler);
    b.depth_water_top = std::max(0, d.depth_water_top);
    b.depth_riverbed = std::max(0, d.depth_riverbed);
    b.y_min = d.y_min;
    b.y_max = d.y_max;
    b.blend = std::max(0, d.vertical_blend);
    b.heat_point = d.heat_point;
    b.humidity_point = d.humidity_point;
    // Either stack may be the deeper one: top 2, filler 2 and riverbed 5 give max(4, 4, 7) = 7.
    max_depth_ =
        std::max({max_depth_, b.depth_top + b.depth_filler, b.depth_riverbed + b.depth_filler});
    biomes_.push_back(b);
  }
}

// Id 0 doubles as the mark for "nothing found yet", which works because the loop never offers it.
// The strict comparison leaves a tie with the earlier biome.
BiomeId BiomeSet::biome_at(int32_t x, int32_t y, int32_t z, double heat, double humidity) const {
  BiomeId best = kDefaultBiome;
  double best_d = 0;
  for (size_t i = 1; i < biomes_.size(); ++i) {
    const ResolvedBiome& b = biomes_[i];
    if (!(y >= b.y_min && y <= b.y_max) && !blend_passes(b, x, y, z)) continue;
    const double d = distance2(b, heat, humidity);
    if (best == kDefaultBiome || d < best_d) {
      best = static_cast<BiomeId>(i);
      best_d = d;
    }
  }
  return best;
}

// A biome is never both listed and blending at one level: the list needs y <= y_max, the blend y >
// y_max. The flag ignores the hash, as no cell is known here.
void BiomeSet::candidates(int32_t y, std::vector<BiomeId>& out, bool& blends) const {
  out.clear();
  blends = false;
  for (size_t i = 1; i < biomes_.size(); ++i) {
    const ResolvedBiome& b = biomes_[i];
    if (y >= b.y_min && y <= b.y_max) out.push_back(static_cast<BiomeId>(i));
    if (b.blend > 0 && y > b.y_max && y <= b.y_max + b.blend) blends = true;
  }
}

// Ties go to the first in the list, so the list must be in ascending id order to agree with
// biome_at.
BiomeId BiomeSet::nearest(const std::vector<BiomeId>& candidates, double heat,
                          double humidity) const {
  BiomeId best = kDefaultBiome;
  double best_d = 0;
  for (BiomeId id : candidates) {
    const double d = distance2(biomes_[id], heat, humidity);
    if (best == kDefaultBiome || d < best_d) {
      best = id;
      best_d = d;
    }
  }
  return best;
}

bool BiomeSet::blend_reaches(BiomeId id, int32_t x, int32_t y, int32_t z) const {
  return blend_passes(biomes_[id], x, y, z);
}

double BiomeSet::distance(BiomeId id, double heat, double humidity) const {
  return distance2(biomes_[id], heat, humidity);
}

// Keeps a reference to the set, which must outlive the grid and keep its climate points, since
// found cells are not computed again.
NearestBiomeGrid::NearestBiomeGrid(const BiomeSet& set, std::vector<BiomeId> candidates)
    : set_(set), candidates_(std::move(candidates)), cell_start_(kCells * kCells, -1) {}

const BiomeId* NearestBiomeGrid::cell(double heat, double humidity, size_t& count) {
  const double gx = (heat - kOrigin) / kCell, gy = (humidity - kOrigin) / kCell;
  // Also false for a climate that is not a number.
  if (!(gx >= 0 && gx < kCells && gy >= 0 && gy < kCells)) {
    count = candidates_.size();
    return candidates_.data();
  }
  const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
  int32_t& start = cell_start_[static_cast<size_t>(iy * kCells + ix)];
  if (start < 0) {
    // The cell's box; the squared distance of each candidate to its nearest and farthest
    // point. A candidate is kept when its nearest point is no farther than the smallest
    // farthest distance (with a margin far above rounding), so the nearest of the kept is
    // the nearest of all, ties included.
    const double h0 = kOrigin + ix * kCell, h1 = h0 + kCell;
    const double m0 = kOrigin + iy * kCell, m1 = m0 + kCell;
    auto span = [](double p, double a, double b, double& lo, double& hi) {
      const double d = p < a ? a - p : (p > b ? p - b : 0.0);
      const double f = std::max(std::abs(p - a), std::abs(p - b));
      lo = d * d;
      hi = f * f;
    };
    std::vector<double> near(candidates_.size());
    double bound = -1;
    for (size_t k = 0; k < candidates_.size(); ++k) {
      const ResolvedBiome& b = set_[candidates_[k]];
      double hl, hh, ml, mh;
      span(b.heat_point, h0, h1, hl, hh);
      span(b.humidity_point, m0, m1, ml, mh);
      near[k] = hl + ml;
      if (bound < 0 || hh + mh < bound) bound = hh + mh;
    }
    const double limit = bound * (1 + 1e-9) + 1e-9;
    start = static_cast<int32_t>(kept_.size());
    kept_.push_back(0);
    for (size_t k = 0; k < candidates_.size(); ++k)
      if (near[k] <= limit) kept_.push_back(candidates_[k]);
    kept_[static_cast<size_t>(start)] = static_cast<BiomeId>(kept_.size() - start - 1);
  }
  count = kept_[static_cast<size_t>(start)];
  return kept_.data() + start + 1;
}

BiomeId NearestBiomeGrid::nearest(double heat, double humidity) {
  size_t count = 0;
  const BiomeId* first = cell(heat, humidity, count);
  BiomeId best = kDefaultBiome;
  double best_d = 0;
  for (size_t k = 0; k < count; ++k) {
    const double d = set_.distance(first[k], heat, humidity);
    if (best == kDefaultBiome || d < best_d) {
      best = first[k];
      best_d = d;
    }
  }
  return best;
}

void NearestBiomeGrid::nearest_all(double heat, double humidity, std::vector<BiomeId>& out) {
  out.clear();
  size_t count = 0;
  const BiomeId* first = cell(heat, humidity, count);
  // The distances once: the nearest (the earliest of the nearest, as nearest() finds it),
  // then those as near. The cell's kept candidates hold every candidate as near as the
  // nearest.
  distances_.resize(count);
  BiomeId best = kDefaultBiome;
  double best_d = 0;
  for (size_t k = 0; k < count; ++k) {
    const double d = distances_[k] = set_.distance(first[k], heat, humidity);
    if (best == kDefaultBiome || d < best_d) {
      best = first[k];
      best_d = d;
    }
  }
  if (best == kDefaultBiome) return;
  // A distance that is not a number equals none: the nearest alone.
  out.push_back(best);
  for (size_t k = 0; k < count; ++k)
    if (first[k] != best && distances_[k] == best_d) out.push_back(first[k]);
  std::sort(out.begin(), out.end());
}

const BiomeLevels::StoneTable& BiomeLevels::column_stones(size_t column, double heat,
                                                          double humidity) {
  if (column_table_.size() <= column) column_table_.resize(column + 1, nullptr);
  if (const StoneTable* t = column_table_[column]) return *t;
  any_grid_->nearest_all(heat, humidity, ties_);
  // Neighbouring columns mostly share their nearest biomes: the last set's table is taken
  // without a search.
  if (last_table_ && ties_ == last_ties_) {
    column_table_[column] = last_table_;
    return *last_table_;
  }
  auto [it, fresh] = stone_tables_.try_emplace(ties_);
  StoneTable& t = it->second;
  last_ties_ = ties_;
  last_table_ = &t;
  if (fresh) {
    // Per level: the earliest of the nearest that is a member is the choice, unless a blender
    // that is no member anywhere, or one of the nearest registered before the choice, may
    // win at the cell.
    t.stone.assign(levels(), -1);
    t.bottom.assign(levels(), 0);
    for (size_t i = 0; i < levels(); ++i) {
      const Class& cls = classes_[class_of_level_[i]];
      int32_t choice = -1;
      for (BiomeId id : ties_)
        if (cls.is_member[id]) {
          choice = id;
          break;
        }
      if (choice >= 0 && cls.blends) {
        bool may_win = !blenders_known_[i];
        for (uint32_t k = blend_begin_[i]; k < blend_begin_[i + 1] && !may_win; ++k)
          may_win =
              blenders_[k] < choice && std::binary_search(ties_.begin(), ties_.end(), blenders_[k]);
        if (may_win) choice = -1;
      }
      const int32_t y = y0_ + static_cast<int32_t>(i);
      t.stone[i] =
          choice >= 0 ? static_cast<int32_t>((*set_)[static_cast<BiomeId>(choice)].stone) : -1;
      t.bottom[i] =
          (i > 0 && t.stone[i] >= 0 && t.stone[i - 1] == t.stone[i]) ? t.bottom[i - 1] : y;
    }
  }
  column_table_[column] = &t;
  return t;
}

void BiomeLevels::build(const BiomeSet& set, int32_t y_min, int32_t y_max) {
  if (set_ != &set) grids_.clear();
  set_ = &set;
  y0_ = y_min;
  classes_.clear();
  slots_ = 0;
  class_of_level_.assign(static_cast<size_t>(std::max(0, y_max - y_min + 1)), 0);
  blend_begin_.assign(1, 0);
  blenders_.clear();
  std::vector<BiomeId> members;
  bool blends = false;
  for (int32_t y = y_min; y <= y_max; ++y) {
    set.candidates(y, members, blends);
    // Neighbouring levels usually share their list: compare with the last class first.
    size_t c = classes_.size();
    for (size_t k = classes_.size(); k-- > 0;)
      if (classes_[k].blends == blends && classes_[k].members == members) {
        c = k;
        break;
      }
    if (c == classes_.size()) {
      std::unique_ptr<NearestBiomeGrid>& grid = grids_[members];
      if (!grid) grid = std::make_unique<NearestBiomeGrid>(set, members);
      size_t slot = slots_;
      for (const Class& other : classes_)
        if (other.grid == grid.get()) slot = other.slot;
      if (slot == slots_) ++slots_;
      std::vector<uint8_t> is_member(set.size(), 0);
      for (BiomeId id : members) is_member[id] = 1;
      classes_.push_back(Class{members, blends, grid.get(), slot, std::move(is_member)});
    }
    class_of_level_[static_cast<size_t>(y - y_min)] = static_cast<uint16_t>(c);
    if (blends)
      for (size_t i = 1; i < set.size(); ++i) {
        const ResolvedBiome& b = set[static_cast<BiomeId>(i)];
        if (b.blend > 0 && y > b.y_max && y <= b.y_max + b.blend)
          blenders_.push_back(static_cast<BiomeId>(i));
      }
    blend_begin_.push_back(static_cast<uint32_t>(blenders_.size()));
  }
  level_slot_.resize(class_of_level_.size());
  level_blends_.resize(class_of_level_.size());
  for (size_t l = 0; l < class_of_level_.size(); ++l) {
    level_slot_[l] = static_cast<uint32_t>(classes_[class_of_level_[l]].slot);
    level_blends_[l] = classes_[class_of_level_[l]].blends ? 1 : 0;
  }
  // Levels with only a few blenders compare them at once.
  constexpr uint32_t kBlendersForGrid = 4;
  blend_grid_.assign(class_of_level_.size(), nullptr);
  for (size_t l = 0; l < class_of_level_.size(); ++l) {
    if (blend_begin_[l + 1] - blend_begin_[l] <= kBlendersForGrid) continue;
    std::vector<BiomeId> list(blenders_.begin() + blend_begin_[l],
                              blenders_.begin() + blend_begin_[l + 1]);
    std::unique_ptr<NearestBiomeGrid>& grid = grids_[list];
    if (!grid) grid = std::make_unique<NearestBiomeGrid>(set, std::move(list));
    blend_grid_[l] = grid.get();
  }
  std::vector<BiomeId> any;
  for (const Class& cls : classes_) any.insert(any.end(), cls.members.begin(), cls.members.end());
  std::sort(any.begin(), any.end());
  any.erase(std::unique(any.begin(), any.end()), any.end());
  std::unique_ptr<NearestBiomeGrid>& any_grid = grids_[any];
  if (!any_grid) any_grid = std::make_unique<NearestBiomeGrid>(set, any);
  any_grid_ = any_grid.get();
  chosen_.assign(slots_ + 1, kUnchosen);
  column_chosen_.clear();
  // A blender that is a member somewhere is no nearer than the nearest of all members.
  std::vector<uint8_t> in_any(set.size(), 0);
  for (BiomeId id : any) in_any[id] = 1;
  blenders_known_.assign(levels(), 1);
  for (size_t i = 0; i < levels(); ++i)
    for (uint32_t k = blend_begin_[i]; k < blend_begin_[i + 1]; ++k)
      if (!in_any[blenders_[k]]) blenders_known_[i] = 0;
  stone_tables_.clear();
  column_table_.clear();
  last_table_ = nullptr;
  run_bottom_.assign(class_of_level_.size(), y_min);
  for (size_t i = 0; i < class_of_level_.size(); ++i) {
    const int32_t y = y_min + static_cast<int32_t>(i);
    const bool same = i > 0 && class_of_level_[i] == class_of_level_[i - 1] &&
                      !classes_[class_of_level_[i]].blends;
    run_bottom_[i] = classes_[class_of_level_[i]].blends ? y : (same ? run_bottom_[i - 1] : y);
  }
  // What every biome that can be chosen at a level shares: the choice returns one of the
  // class's members, one of the level's blenders, or "default" when there is no member.
  uniform_stone_.assign(class_of_level_.size(), -1);
  stone_run_bottom_.assign(class_of_level_.size(), y_min);
  water_biome_.assign(class_of_level_.size(), -1);
  auto same_water = [](const ResolvedBiome& a, const ResolvedBiome& b) {
    return a.water == b.water && a.water_top == b.water_top && a.river_water == b.river_water &&
           a.depth_water_top == b.depth_water_top;
  };
  for (size_t i = 0; i < class_of_level_.size(); ++i) {
    const Class& cls = classes_[class_of_level_[i]];
    std::vector<BiomeId> eligible = cls.members;
    if (eligible.empty()) eligible.push_back(kDefaultBiome);
    eligible.insert(eligible.end(), blenders_.begin() + blend_begin_[i],
                    blenders_.begin() + blend_begin_[i + 1]);
    const ResolvedBiome& first = set[eligible.front()];
    bool stone = true, water = true;
    for (BiomeId id : eligible) {
      stone = stone && set[id].stone == first.stone;
      water = water && same_water(set[id], first);
    }
    if (stone) uniform_stone_[i] = first.stone;
    if (water) water_biome_[i] = eligible.front();
    const int32_t y = y_min + static_cast<int32_t>(i);
    stone_run_bottom_[i] = (i > 0 && stone && uniform_stone_[i - 1] == uniform_stone_[i])
                               ? stone_run_bottom_[i - 1]
                               : y;
  }
}

void BiomeLevels::begin_column(double heat, double humidity) {
  heat_ = heat;
  humidity_ = humidity;
  std::fill(chosen_.begin(), chosen_.end(), kUnchosen);
}

void BiomeLevels::reset_columns(size_t columns) {
  column_chosen_.assign(columns * (slots_ + 1), kUnchosen);
  column_table_.assign(columns, nullptr);
}

// The same choice as BiomeSet::biome_at: the smallest distance among the eligible biomes,
// ties to the earlier registration. The members' choice is the column's; a biome whose blend
// reaches the level is eligible at this cell only, and need only be hashed when it would win.
BiomeId BiomeLevels::choose(uint16_t* chosen, double heat, double humidity, int32_t x, int32_t y,
                            int32_t z) const {
  const size_t level = static_cast<size_t>(y - y0_);
  const size_t c = class_of_level_[level];
  uint16_t& choice = chosen[classes_[c].slot];
  if (choice == kUnchosen) {
    uint16_t& any = chosen[slots_];
    if (any == kUnchosen) any = any_grid_->nearest(heat, humidity);
    choice = (any != kDefaultBiome && classes_[c].is_member[static_cast<size_t>(any)])
                 ? any
                 : classes_[c].grid->nearest(heat, humidity);
  }
  BiomeId best = static_cast<BiomeId>(choice);
  if (!classes_[c].blends) return best;
  double best_d = best == kDefaultBiome ? 0 : set_->distance(best, heat, humidity);
  // A blender wins only when nearer than the choice, or as near and registered before it:
  // the nearest blender (the earliest of the nearest) tells whether any can.
  if (NearestBiomeGrid* grid = blend_grid_[level]; grid && best != kDefaultBiome) {
    const BiomeId nb = grid->nearest(heat, humidity);
    const double dn = set_->distance(nb, heat, humidity);
    if (dn > best_d || (dn == best_d && nb > best)) return best;
  }
  for (uint32_t k = blend_begin_[level]; k < blend_begin_[level + 1]; ++k) {
    const BiomeId id = blenders_[k];
    const double d = set_->distance(id, heat, humidity);
    const bool wins = best == kDefaultBiome || d < best_d || (d == best_d && id < best);
    if (wins && set_->blend_reaches(id, x, y, z)) {
      best = id;
      best_d = d;
    }
  }
  return best;
}

}  // namespace engine
