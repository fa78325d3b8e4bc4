#include "engine/server/rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/active_area.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr size_t kIdSpace = 65536;

bool is_group_pattern(const std::string& p) { return p.rfind("group:", 0) == 0; }

// "group:a,b": the block is a member of every listed group.
bool matches_groups(const NodeDef& def, const std::string& pattern) {
  std::string rest = pattern.substr(6);
  if (rest.empty()) return false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    std::string g =
        rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (g.empty() || def.group(g) <= 0) return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The index offsets of a cell's 26 neighbours within one section's cell array.
constexpr std::array<int32_t, 26> kNeighbourOffsets = [] {
  std::array<int32_t, 26> out{};
  size_t n = 0;
  for (int d = 0; d < 27; ++d)
    if (d != 13) out[n++] = (d / 9 - 1) * 256 + ((d / 3) % 3 - 1) * 16 + (d % 3 - 1);
  return out;
}();

// Per neighbour section (index (dz + 1) * 9 + (dy + 1) * 3 + dx + 1): the places of a
// section's cells that touch it, as bits of the same index per axis (-1: the low face, 0:
// inside, 1: the high face), so that a cell's place c has a neighbour there when bit c is set.
constexpr std::array<uint32_t, 27> kPlacesBeside = [] {
  std::array<uint32_t, 27> out{};
  for (int d = 0; d < 27; ++d)
    for (int c = 0; c < 27; ++c) {
      const int o[3] = {d % 3 - 1, (d / 3) % 3 - 1, d / 9 - 1};
      const int b[3] = {c % 3 - 1, (c / 3) % 3 - 1, c / 9 - 1};
      bool touches = d != 13;
      for (int k = 0; k < 3; ++k) touches = touches && (o[k] == 0 || o[k] == b[k]);
      if (touches) out[d] |= 1u << c;
    }
  return out;
}();

// The bits x of a row of 16 cells whose ids `table` lists. Most rows hold one block (a layer
// of stone, of air): those take one look-up.
uint32_t row_bits(const ContentId* ids, const std::vector<uint8_t>& table) {
  static_assert(sizeof(ContentId) == 2);
  uint64_t words[4];
  std::memcpy(words, ids, sizeof(words));
  const uint64_t same = uint64_t{ids[0]} * 0x0001000100010001u;
  if (words[0] == same && words[1] == same && words[2] == same && words[3] == same)
    return table[ids[0]] ? 0xffffu : 0u;
  uint32_t bits = 0;
  for (int32_t x = 0; x < 16; ++x) bits |= static_cast<uint32_t>(table[ids[x]] != 0) << x;
  return bits;
}

// Per row (z, y) of a section, bit x: a block of `near` lies in the cell or one of its 26
// neighbours (`around`: the section and its neighbours, null where not loaded: "ignore").
void fill_near_map(uint32_t (*near_map)[16], Section* const (&around)[27],
                   const std::vector<uint8_t>& near) {
  // The rows of the section and the layer of cells around it, bit x + 1 for x -1..16.
  uint32_t rows[18][18];
  for (int32_t pz = -1; pz <= 16; ++pz)
    for (int32_t py = -1; py <= 16; ++py) {
      const int sz = pz < 0 ? 0 : pz > 15 ? 2 : 1, sy = py < 0 ? 0 : py > 15 ? 2 : 1;
      const int32_t row = ((pz + 16) % 16) * 256 + ((py + 16) % 16) * 16;
      const Section* middle = around[sz * 9 + sy * 3 + 1];
      uint32_t bits = middle ? row_bits(middle->ids.data() + row, near) << 1
                             : (near[kIdIgnore] ? 0x1fffeu : 0u);
      for (int sx = 0; sx < 3; sx += 2) {
        const Section* from = around[sz * 9 + sy * 3 + sx];
        const int32_t px = sx == 0 ? -1 : 16;
        const ContentId id = from ? from->ids[row + (px + 16) % 16] : kIdIgnore;
        bits |= static_cast<uint32_t>(near[id] != 0) << (px + 1);
      }
      rows[pz + 1][py + 1] = bits | (bits << 1) | (bits >> 1);
    }
  for (int32_t z = 0; z < 16; ++z)
    for (int32_t y = 0; y < 16; ++y) {
      uint32_t bits = 0;
      for (int dz = 0; dz < 3; ++dz)
        bits |= rows[z + dz][y] | rows[z + dz][y + 1] | rows[z + dz][y + 2];
      near_map[z][y] = (bits >> 1) & 0xffffu;
    }
}

// Whether the section lists a block of the table (a section not loaded holds "ignore"). The
// bits pass over most sections that list none of the blocks without a look at the list.
bool lists_any(const Section* s, const std::vector<uint8_t>& table, const Section::IdBits& bits) {
  if (!s) return table[kIdIgnore] != 0;
  if (!Section::bits_meet(s->content_id_bits(), bits)) return false;
  for (ContentId id : s->content_ids())
    if (table[id]) return true;
  return false;
}

// The cells of a section's row bits that lie beside the condition (`near_map`, null: every
// cell of the bits).
uint32_t count_cells(const uint16_t (&rows)[256], const uint32_t (*near_map)[16]) {
  uint32_t cells = 0;
  for (int32_t row = 0; row < kSectionSize * kSectionSize; ++row) {
    uint32_t bits = rows[row];
    if (near_map) bits &= near_map[row / 16][row % 16];
    cells += static_cast<uint32_t>(std::popcount(bits));
  }
  return cells;
}

// Of a local coordinate -1..16: 0 below the section, 1 inside, 2 above.
constexpr int place_of_local(int32_t l) { return l < 0 ? 0 : l > 15 ? 2 : 1; }

// The neighbour tests a section makes one by one before it maps its cells beside blocks of
// the condition at once (about the cost of the map).
constexpr int kExactTestsBeforeMap = 32;

// Rules due within this many seconds have what their run reads worked out ahead, in units of
// work per step (about 0.1 microseconds each): a section looked at costs 1, the look-up of its
// neighbours 16, its row bits 20, its map of cells beside the condition 40, its count of
// passing cells 4, a new list of a rule's candidates 1 per 4 active sections. Rules that run
// every few seconds keep theirs current by running.
constexpr double kPrepareHorizon = 10;
constexpr double kPrepareMinInterval = 4;
constexpr int kPrepareUnitsPerStep = 1500;

// From this chance on, a rule acts on less than one cell of most sections' layer of cells
// beside its condition: it keeps counts of the cells that pass (CellCount).
constexpr int kCountedChance = 256;

std::string rule_name(const TimedRule& r) { return "timed rule \"" + r.label + "\""; }

}  // namespace

Rules::Rules(Server& server) : server_(server) {}
Rules::~Rules() = default;

bool Rules::present_of(size_t n, Section* const (&around)[27], uint32_t& present) const {
  const Around& c = around_cache_[n];
  present = 0;
  bool as_cached = true;
  for (int d = 0; d < 27; ++d) {
    if (!around[d]) continue;
    present |= 1u << d;
    as_cached = as_cached && around[d] == c.s[d];
  }
  return as_cached;
}

// (The count of all changes is read before the sections' counts: a change made meanwhile
// makes it differ later.)
uint64_t Rules::around_sum(size_t n, Section* const (&around)[27], uint32_t present) {
  Around& c = around_cache_[n];
  const uint64_t now = ChangeFlag::all_changes();
  if (c.sum_at == now && c.sum_of == present) return c.sum;
  uint64_t sum = 0;
  for (int d = 0; d < 27; ++d)
    if (around[d]) sum += around[d]->modified.changes();
  c.sum_at = now;
  c.sum_of = present;
  c.sum = sum;
  return sum;
}

void Rules::take_stamp(SectionStamp& stamp, size_t n, Section* const (&around)[27]) {
  stamp.valid = present_of(n, around, stamp.present);
  if (!stamp.valid) return;
  stamp.verified_at = ChangeFlag::all_changes();
  stamp.sum = around_sum(n, around, stamp.present);
}

bool Rules::stamp_holds(SectionStamp& stamp, size_t n, Section* const (&around)[27]) {
  uint32_t present = 0;
  if (!stamp.valid || !present_of(n, around, present) || present != stamp.present) return false;
  const uint64_t now = ChangeFlag::all_changes();
  if (now == stamp.verified_at) return true;
  if (around_sum(n, around, present) != stamp.sum) return false;
  stamp.verified_at = now;
  return true;
}

void Rules::register_timed_rule(TimedRule rule) {
  if (!server_.registry().window_open()) {
    server_.engine_log(LogLevel::Error,
                       "register_timed_rule after loading refused: " + rule_name(rule));
    return;
  }
  if (rule.nodes.empty())
    throw RegistrationError(rule_name(rule) + ": field \"nodes\" is required");
  if (!(rule.interval > 0) || !std::isfinite(rule.interval))
    throw RegistrationError(rule_name(rule) + ": field \"interval\" must be a number above 0");
  if (rule.chance < 1)
    throw RegistrationError(rule_name(rule) + ": field \"chance\" must be a whole number >= 1");
  if (!rule.action) throw RegistrationError(rule_name(rule) + ": field \"action\" is required");
  timed_.push_back(std::move(rule));
  accumulators_.push_back(0);
  last_run_.push_back(0);
  candidates_.emplace_back();
  prepared_to_.push_back(0);
  tables_for_blocks_ = 0;
}

void Rules::register_load_rule(LoadRule rule) {
  const std::string what = "load rule \"" + rule.name + "\"";
  if (!server_.registry().window_open()) {
    server_.engine_log(LogLevel::Error, "register_load_rule after loading refused: " + what);
    return;
  }
  if (rule.name.empty())
    throw RegistrationError("load rule \"" + rule.label + "\": field \"name\" is required");
  for (const LoadRule& r : load_)
    if (r.name == rule.name)
      throw RegistrationError(what + ": field \"name\" is already registered");
  if (rule.nodes.empty()) throw RegistrationError(what + ": field \"nodes\" is required");
  if (!rule.action) throw RegistrationError(what + ": field \"action\" is required");
  load_.push_back(std::move(rule));
  tables_for_blocks_ = 0;
}

std::vector<uint8_t> Rules::build_table(const std::vector<std::string>& patterns) const {
  Registry& reg = server_.registry();
  std::vector<uint8_t> table(kIdSpace, 0);
  std::vector<std::string> names;
  for (const std::string& p : patterns)
    if (!is_group_pattern(p)) names.push_back(reg.resolve_alias(p));
  const size_t n = std::min(reg.block_count(), static_cast<size_t>(kFirstUnknownNameId));
  for (size_t id = 0; id < n; ++id) {
    const ContentId cid = static_cast<ContentId>(id);
    const std::string& name = reg.content_name(cid);
    bool hit = std::find(names.begin(), names.end(), name) != names.end();
    for (size_t i = 0; !hit && i < patterns.size(); ++i)
      hit = is_group_pattern(patterns[i]) && matches_groups(reg.content_def(cid), patterns[i]);
    table[id] = hit ? 1 : 0;
  }
  return table;
}

// Names are resolved to ids once the registry is complete (a rule may name blocks that a
// later package registers), and again only if blocks were added since.
void Rules::check_tables() {
  const size_t blocks = server_.registry().block_count();
  if (tables_for_blocks_ == blocks) return;
  timed_nodes_.clear();
  timed_neighbors_.clear();
  load_nodes_.clear();
  timed_near_list_.clear();
  timed_node_list_.clear();
  timed_node_bits_.clear();
  timed_near_bits_.clear();
  timed_overlap_.clear();
  std::map<std::vector<std::string>, int> lists, node_lists;
  for (const TimedRule& r : timed_) {
    timed_node_list_.push_back(
        node_lists.emplace(r.nodes, static_cast<int>(node_lists.size())).first->second);
    timed_near_list_.push_back(
        r.neighbors.empty()
            ? -1
            : lists.emplace(r.neighbors, static_cast<int>(lists.size())).first->second);
    timed_nodes_.push_back(build_table(r.nodes));
    timed_neighbors_.push_back(r.neighbors.empty() ? std::vector<uint8_t>()
                                                   : build_table(r.neighbors));
    auto bits_of = [](const std::vector<uint8_t>& table) {
      Section::IdBits bits = {};
      for (size_t id = 0; id < table.size(); ++id)
        if (table[id]) Section::add_id_bit(bits, static_cast<ContentId>(id));
      return bits;
    };
    timed_node_bits_.push_back(bits_of(timed_nodes_.back()));
    timed_near_bits_.push_back(bits_of(timed_neighbors_.back()));
    const std::vector<uint8_t>&match = timed_nodes_.back(), &near = timed_neighbors_.back();
    bool overlap = false;
    for (size_t id = 0; id < near.size() && !overlap; ++id) overlap = match[id] && near[id];
    timed_overlap_.push_back(overlap);
  }
  for (const LoadRule& r : load_) load_nodes_.push_back(build_table(r.nodes));
  tables_for_blocks_ = blocks;
}

void Rules::step(double dtime) {
  if (timed_.empty()) return;
  for (size_t i = 0; i < timed_.size(); ++i) {
    double& acc = accumulators_[i];
    acc += dtime;
    if (acc < timed_[i].interval) continue;
    // At most one run per step; lag never makes bursts.
    acc = std::min(acc - timed_[i].interval, timed_[i].interval);
    run_timed(i);
  }
  prepare_ahead();
  // Catch-up entries are dropped once every rule has run since the section became active
  // (looked at only when the oldest last run moved on).
  const uint64_t oldest = *std::min_element(last_run_.begin(), last_run_.end());
  if (oldest > pruned_below_) {
    std::erase_if(catch_up_, [&](const auto& entry) { return entry.second.since < oldest; });
    pruned_below_ = oldest;
  }
}

int Rules::count_objects(v3i section, bool wider) {
  if (!object_counter_) return 0;
  auto one = [&](v3i s) {
    auto it = object_cache_.find(s);
    if (it != object_cache_.end()) return it->second;
    int n = object_counter_(s);
    object_cache_.emplace(s, n);
    return n;
  };
  if (!wider) return one(section);
  int total = 0;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) total += one(section + v3i{dx, dy, dz});
  return total;
}

bool Rules::counted(size_t index) const {
  const TimedRule& rule = timed_[index];
  return rule.chance >= kCountedChance && !rule.min_y && !rule.max_y &&
         (timed_neighbors_[index].empty() || !timed_overlap_[index]);
}

// The active sections and their neighbours as the map holds them, looked up again only
// when the area or the set of loaded sections changed since (the neighbours of a section
// when a rule first needs them).
void Rules::refresh_area_cache() {
  Map& map = server_.map();
  const ActiveArea& area = server_.active_area();
  if (area.version() == cached_area_ && map.sections_version() == cached_sections_) return;
  const std::vector<v3i>& active = area.section_list();
  around_cache_.assign(active.size(), Around{});
  near_maps_.assign(active.size(), {});
  cell_counts_.assign(active.size(), {});
  row_bits_.assign(active.size(), {});
  for (size_t n = 0; n < active.size(); ++n) around_cache_[n].s[13] = map.loaded_section(active[n]);
  cached_area_ = area.version();
  cached_sections_ = map.sections_version();
  std::fill(prepared_to_.begin(), prepared_to_.end(), 0);
}

// The sections that may hold the rule's blocks are listed once and kept while the area,
// the loaded sections and every section's list of ids stay as they were: a run then
// touches no other section.
void Rules::update_candidates(size_t index) {
  Candidates& cand = candidates_[index];
  if (cand.area == cached_area_ && cand.sections == cached_sections_ &&
      cand.lists == Section::content_lists_version() && cand.blocks == tables_for_blocks_)
    return;
  const TimedRule& rule = timed_[index];
  const std::vector<v3i>& active = server_.active_area().section_list();
  cand.at.clear();
  for (size_t n = 0; n < active.size(); ++n) {
    const int y0 = active[n].y * kSectionSize, y1 = y0 + kSectionSize - 1;
    if ((rule.min_y && y1 < *rule.min_y) || (rule.max_y && y0 > *rule.max_y)) continue;
    const Section* s = around_cache_[n].s[13];
    if (!s || !s->generated || lists_any(s, timed_nodes_[index], timed_node_bits_[index]))
      cand.at.push_back(static_cast<uint32_t>(n));
  }
  cand.area = cached_area_;
  cand.sections = cached_sections_;
  cand.lists = Section::content_lists_version();
  cand.blocks = tables_for_blocks_;
}

void Rules::take_around(size_t n, bool neighbours, Section* (&around)[27]) {
  Around& c = around_cache_[n];
  if (neighbours && !c.neighbours) {
    const v3i key = server_.active_area().section_list()[n];
    Map& map = server_.map();
    for (int i = 0; i < 27; ++i)
      if (i != 13) c.s[i] = map.loaded_section(key + v3i{i % 3 - 1, (i / 3) % 3 - 1, i / 9 - 1});
    c.neighbours = true;
  }
  for (int i = 0; i < 27; ++i) {
    if (i != 13 && !neighbours) continue;
    Section* s = c.s[i];
    if (s && ((c.unchecked >> i) & 1)) {
      if (!s->generated) {
        around[i] = nullptr;
        continue;
      }
      c.unchecked &= ~(1u << i);
    }
    around[i] = s;
  }
}

const Rules::RowBits& Rules::fresh_row_bits(size_t n, size_t index, Section* sec, bool* built) {
  RowBits* r = nullptr;
  for (RowBits& e : row_bits_[n])
    if (e.nodes == timed_node_list_[index]) r = &e;
  if (!r) {
    r = &row_bits_[n].emplace_back();
    r->nodes = timed_node_list_[index];
  }
  if (built) *built = false;
  if (r->of == sec && r->changes == sec->modified.changes()) return *r;
  const std::vector<uint8_t>& match = timed_nodes_[index];
  for (uint64_t& w : r->any) w = 0;
  for (int32_t row = 0; row < kSectionSize * kSectionSize; ++row) {
    r->rows[row] = static_cast<uint16_t>(row_bits(sec->ids.data() + row * 16, match));
    if (r->rows[row]) r->any[row >> 6] |= uint64_t{1} << (row & 63);
  }
  r->of = sec;
  r->changes = sec->modified.changes();
  if (built) *built = true;
  return *r;
}

Rules::NearMap& Rules::near_map_of(size_t n, size_t index) {
  for (NearMap& m : near_maps_[n])
    if (m.table == timed_near_list_[index]) return m;
  NearMap& m = near_maps_[n].emplace_back();
  m.table = timed_near_list_[index];
  return m;
}

Rules::CellCount& Rules::cell_count_of(size_t n, size_t index) {
  std::vector<CellCount>& counts = cell_counts_[n];
  for (CellCount& c : counts)
    if (c.nodes == timed_node_list_[index] && c.near == timed_near_list_[index]) return c;
  CellCount& c = counts.emplace_back();
  c.nodes = timed_node_list_[index];
  c.near = timed_near_list_[index];
  return c;
}

Rules::NearLists Rules::near_lists_of(size_t index, size_t n, Section* const (&around)[27],
                                      NearMap* kept) {
  if (kept && stamp_holds(kept->lists_stamp, n, around)) return kept->lists;
  const std::vector<uint8_t>& near = timed_neighbors_[index];
  const Section::IdBits& bits = timed_near_bits_[index];
  NearLists l;
  l.own = lists_any(around[13], near, bits);
  l.any = l.own;
  l.places = l.own ? (1u << 27) - 1 : 0;
  for (int d = 0; d < 27; ++d)
    if (d != 13 && lists_any(around[d], near, bits)) {
      l.any = true;
      if (!l.own) l.places |= kPlacesBeside[d];
    }
  if (kept) {
    kept->lists = l;
    take_stamp(kept->lists_stamp, n, around);
  }
  return l;
}

void Rules::prepare_ahead() {
  check_tables();
  std::vector<std::pair<double, size_t>> due;
  for (size_t i = 0; i < timed_.size(); ++i) {
    const double left = timed_[i].interval - accumulators_[i];
    if (timed_[i].interval >= kPrepareMinInterval && left <= kPrepareHorizon)
      due.emplace_back(left, i);
  }
  if (due.empty()) return;
  std::sort(due.begin(), due.end());
  refresh_area_cache();
  int budget = kPrepareUnitsPerStep;
  for (const auto& entry : due) {
    // (A plain name: the lambdas below capture it, which clang 14 refuses for a structured
    // binding.)
    const size_t index = entry.second;
    const Candidates& cand = candidates_[index];
    if (cand.area != cached_area_ || cand.sections != cached_sections_ ||
        cand.lists != Section::content_lists_version() || cand.blocks != tables_for_blocks_)
      budget -= static_cast<int>(around_cache_.size() / 4);
    update_candidates(index);
    const std::vector<uint32_t>& at = candidates_[index].at;
    // (The place reached is kept as a place in the active list, so that a new list of
    // candidates goes on from there.)
    const std::vector<uint8_t>& match = timed_nodes_[index];
    const std::vector<uint8_t>& near = timed_neighbors_[index];
    const bool counts_cells = counted(index);
    size_t& reached = prepared_to_[index];
    for (auto next = std::lower_bound(at.begin(), at.end(), reached);
         next != at.end() && budget > 0; ++next) {
      const size_t n = *next;
      reached = n + 1;
      --budget;
      Section* around[27] = {};
      take_around(n, false, around);
      if (!around[13] || !lists_any(around[13], match, timed_node_bits_[index])) continue;
      if (!near.empty()) {
        if (!around_cache_[n].neighbours) budget -= 16;
        take_around(n, true, around);
      }
      CellCount* count = counts_cells ? &cell_count_of(n, index) : nullptr;
      if (count && stamp_holds(count->stamp, n, around)) continue;
      NearMap* near_map = near.empty() ? nullptr : &near_map_of(n, index);
      if (near_map && !near_lists_of(index, n, around, near_map).any) {
        if (count) {
          take_stamp(count->stamp, n, around);
          count->cells = 0;
        }
        continue;
      }
      bool built = false;
      const RowBits& rows = fresh_row_bits(n, index, around[13], &built);
      if (built) budget -= 20;
      if (near_map && !stamp_holds(near_map->stamp, n, around)) {
        fill_near_map(near_map->rows, around, near);
        take_stamp(near_map->stamp, n, around);
        budget -= 40;
      }
      if (count) {
        count->cells = count_cells(rows.rows, near_map ? near_map->rows : nullptr);
        take_stamp(count->stamp, n, around);
        budget -= 4;
      }
    }
    if (budget <= 0) break;
  }
}

void Rules::run_timed(size_t index) {
  check_tables();
  object_cache_.clear();
  const TimedRule& rule = timed_[index];
  const std::vector<uint8_t>& match = timed_nodes_[index];
  const std::vector<uint8_t>& near = timed_neighbors_[index];
  Map& map = server_.map();
  Registry& reg = server_.registry();
  const std::vector<v3i> active = server_.active_area().section_list();
  refresh_area_cache();
  // Most sections hold none of the rule's blocks, or nothing of its neighbour condition
  // in or around them: their cells need not be visited. The section itself is looked at
  // first, its neighbours only when it holds some of the rule's blocks.
  const Section::IdBits& match_bits = timed_node_bits_[index];
  update_candidates(index);
  Candidates& cand = candidates_[index];
  prepared_to_[index] = 0;
  // A section's catch-up run is due when it became active after the rule's last run.
  const uint64_t last_run = last_run_[index];
  const uint64_t this_run = ++runs_;
  last_run_[index] = this_run;
  const std::vector<uint32_t> candidates = cand.at;
  // Rules that act on few of many cells keep counts of the cells that pass (the counts
  // serve while the draws are gaps and every cell of the rule's blocks beside the condition
  // passes).
  const bool counts_cells = !dice_ && counted(index);
  // Without a test's dice the cells acted on are drawn as gaps: the number of cells that
  // pass every test before the next one acted on is geometric with p = 1/chance, the odds
  // of a draw for each cell, so that a run draws once per cell acted on and passes over
  // whole rows of candidates at once. (Where the chance changes, a new gap is drawn: the
  // odds of the cells still to come stay the same.)
  int64_t gap = 0;
  int gap_chance = 0;
  Node node;
  // (The divisor of a chance is worked out once for the draws with it.)
  int divisor_chance = 0;
  double divisor = 0;
  auto draw_gap = [&](int c) -> int64_t {
    if (c <= 1) return 0;
    const double u = (static_cast<double>(server_.rule_random().next()) + 0.5) / 4294967296.0;
    if (c != divisor_chance) {
      divisor = std::log1p(-1.0 / c);
      divisor_chance = c;
    }
    const double k = std::floor(std::log(u) / divisor);
    return k < 9e18 ? static_cast<int64_t>(k) : std::numeric_limits<int64_t>::max();
  };
  auto prepare_gap = [&](int c) {
    if (gap_chance == c) return;
    gap = draw_gap(c);
    gap_chance = c;
  };
  // One cell that passed every test: whether it is acted on.
  auto trial = [&](v3i pos, int c) {
    if (dice_) return dice_(rule, pos, c);
    prepare_gap(c);
    if (gap > 0) {
      --gap;
      return false;
    }
    gap = draw_gap(c);
    return true;
  };
  // While no section was loaded or dropped and no list of ids changed, only the listed
  // sections are visited; after an action that added blocks somewhere (or loaded sections),
  // every section left in the run is looked at, so that blocks written by earlier actions
  // of the run are found.
  size_t next_candidate = 0;
  for (size_t n = 0; n < active.size(); ++n) {
    if (Section::content_lists_version() == cand.lists && map.sections_version() == cand.sections) {
      while (next_candidate < candidates.size() && candidates[next_candidate] < n) ++next_candidate;
      if (next_candidate == candidates.size()) break;
      n = candidates[next_candidate];
    }
    const v3i key = active[n];
    const int y0 = key.y * kSectionSize, y1 = y0 + kSectionSize - 1;
    if ((rule.min_y && y1 < *rule.min_y) || (rule.max_y && y0 > *rule.max_y)) continue;
    // The section and, for a neighbour condition, its 26 neighbours (null when not
    // loaded: their cells read "ignore").
    Section* around[27] = {};
    auto fetch_one = [&](int i) {
      Section* s = map.loaded_section(key + v3i{i % 3 - 1, (i / 3) % 3 - 1, i / 9 - 1});
      around[i] = (s && s->generated) ? s : nullptr;
    };
    auto fetch = [&]() {
      for (int i = 0; i < 27; ++i)
        if (i == 13 || !near.empty()) fetch_one(i);
    };
    // (An action of this run that loaded or dropped sections leaves the cache behind.)
    const bool cached = map.sections_version() == cached_sections_;
    if (cached)
      take_around(n, false, around);
    else
      fetch_one(13);
    if (!around[13] || !lists_any(around[13], match, match_bits)) continue;
    if (!near.empty()) {
      if (cached)
        take_around(n, true, around);
      else
        fetch();
    }
    // While no section was loaded or dropped the fetched pointers stay valid; an action
    // may still have finished the generation of one that was missing.
    uint64_t fetched_version = map.sections_version();
    // (A section once generated stays so; one not loaded when the cache was made stays so
    // while no section was loaded.)
    auto refetch = [&]() {
      if (map.sections_version() != fetched_version) {
        fetch();
        fetched_version = map.sections_version();
        return;
      }
      const bool as_cache = cached && fetched_version == cached_sections_;
      for (int i = 0; i < 27; ++i) {
        if (i != 13 && near.empty()) continue;
        if (!around[i] && !(as_cache && !around_cache_[n].s[i])) fetch_one(i);
      }
    };
    // The object counts of the section, the same for the whole run.
    std::optional<std::pair<int, int>> objects;
    int chance = rule.chance;
    if (rule.catch_up && !catch_up_.empty()) {
      auto cu = catch_up_.find(key);
      if (cu != catch_up_.end() && cu->second.since > last_run && cu->second.since < this_run) {
        const double k = std::floor(cu->second.inactive_for / rule.interval) + 1;
        chance = std::max(1, static_cast<int>(std::floor(rule.chance / k)));
      }
    }
    // The count of the cells that pass every test, kept from an earlier run of a rule with
    // the same lists while none of the sections was written since; a gap that passes over
    // them all passes over the section. (Otherwise the cells are visited as below, which
    // draws the same gaps.)
    CellCount* count = nullptr;
    if (counts_cells && cached) {
      count = &cell_count_of(n, index);
      if (stamp_holds(count->stamp, n, around)) {
        if (count->cells == 0) continue;
        prepare_gap(chance);
        if (gap >= count->cells) {
          gap -= count->cells;
          continue;
        }
        count = nullptr;  // visited as below
      }
    }
    auto note_count = [&](uint32_t cells) {
      take_stamp(count->stamp, n, around);
      count->cells = cells;
    };
    // Which of the 27 sections list a block of the neighbour condition, kept with the
    // section's map while none of them changed.
    NearMap* shared = cached && !near.empty() ? &near_map_of(n, index) : nullptr;
    NearLists lists;
    if (!near.empty()) lists = near_lists_of(index, n, around, shared);
    if (!near.empty() && !lists.any) {
      if (count) note_count(0);
      continue;
    }
    // Which cells can have a neighbour of the condition at all: a cell away from the
    // section's faces only when the section itself holds such blocks, a cell on a face,
    // edge or corner only when the section or one of the neighbours it touches there does.
    // Indexed by the cell's place: per axis -1 (low face), 0 (inside), 1 (high face).
    bool reachable[27] = {};
    bool own_near = true;
    auto take_reachable = [&](const NearLists& l) {
      own_near = l.own;
      for (int c = 0; c < 27; ++c) reachable[c] = (l.places >> c) & 1;
    };
    auto find_reachable = [&]() {
      if (near.empty()) return;
      take_reachable(near_lists_of(index, n, around, nullptr));
    };
    if (!near.empty()) take_reachable(lists);
    // Per row (z, y) of the section, bit x: a block of the neighbour condition lies in the
    // cell or one of its 26 neighbours.
    // (Kept with the section for the next rules of the same list while no section was
    // loaded or dropped; a writer of cells sets `modified`, which counts the change.)
    uint32_t own_map[16][16];
    uint32_t(*near_map)[16] = shared ? shared->rows : own_map;
    bool near_map_built = shared && stamp_holds(shared->stamp, n, around);
    bool near_map_valid = true;
    int exact_tests = 0;
    auto build_near_map = [&]() {
      fill_near_map(near_map, around, near);
      near_map_built = true;
      if (shared) take_stamp(shared->stamp, n, around);
      return true;
    };
    auto place_of = [](int32_t l) { return l == 0 ? 0 : l == 15 ? 2 : 1; };
    // The id of the cell at local coordinates -1..16 of the section (beyond a face: in the
    // neighbour there).
    auto id_beside = [&](int32_t x, int32_t y, int32_t z) -> ContentId {
      const Section* sec =
          around[place_of_local(z) * 9 + place_of_local(y) * 3 + place_of_local(x)];
      return sec ? sec->ids[(z & 15) * 256 + (y & 15) * 16 + (x & 15)] : kIdIgnore;
    };
    // The cells are visited row by row (x along a row): the cells of a row that hold one of
    // the rule's blocks, and, while the map of cells beside the condition holds, lie beside
    // it, are picked out of the row's ids at once; each is then tested as one cell.
    // The rows of the rule's blocks, kept for the rules with the same list while the section
    // is unchanged.
    const RowBits* rows_of = cached ? &fresh_row_bits(n, index, around[13]) : nullptr;
    // (An action that wrote into the section leaves them behind.)
    auto rows_current = [&]() {
      return rows_of && rows_of->of == around[13] &&
             around[13]->modified.changes() == rows_of->changes;
    };
    auto row_candidates = [&](int32_t row) -> uint32_t {
      if (!near.empty() && near_map_built && near_map_valid && !near_map[row / 16][row % 16])
        return 0;
      uint32_t bits =
          rows_current() ? rows_of->rows[row] : row_bits(around[13]->ids.data() + row * 16, match);
      if (near.empty()) return bits;
      const int32_t ly = row % 16, lz = row / 16;
      if (!own_near && ly > 0 && ly < 15 && lz > 0 && lz < 15) bits &= 0x8001u;
      // (The map also holds a cell that is itself of the condition, tested one by one.)
      if (near_map_built && near_map_valid) bits &= near_map[lz][ly];
      return bits;
    };
    if (count) {
      // Without a block of the rule's own list among its neighbours, the cells that pass
      // are those of the rule's blocks beside a block of the condition.
      if (!near.empty() && !near_map_built) build_near_map();
      const uint32_t cells = count_cells(rows_of->rows, near.empty() ? nullptr : near_map);
      note_count(cells);
      if (cells == 0) continue;
      prepare_gap(chance);
      if (gap >= cells) {
        gap -= cells;
        continue;
      }
    }
    bool section_gone = false;
    // The sum of the 27 sections' change counts, as read at the count of all changes sum_at.
    uint64_t sum_at = ~uint64_t{0}, sum_before = 0;
    auto around_counts = [&]() {
      uint64_t sum = 0;
      for (const Section* sec : around)
        if (sec) sum += sec->modified.changes();
      return sum;
    };
    for (int32_t row = 0; row < kSectionSize * kSectionSize && !section_gone; ++row) {
      // Rows without the rule's blocks are passed over.
      if (rows_current()) {
        int word = row >> 6;
        uint64_t left = rows_of->any[word] & (~uint64_t{0} << (row & 63));
        while (!left && ++word < 4) left = rows_of->any[word];
        if (!left) break;
        row = word * 64 + std::countr_zero(left);
      }
      const int32_t row_y = key.y * kSectionSize + row % 16;
      if ((rule.min_y && row_y < *rule.min_y) || (rule.max_y && row_y > *rule.max_y)) continue;
      uint32_t todo = row_candidates(row);
      // While the row's candidates are exactly the cells that pass every test, the gap
      // passes over them without looking at each.
      if (todo && !dice_ &&
          (near.empty() || (near_map_built && near_map_valid && !timed_overlap_[index]))) {
        prepare_gap(chance);
        const int count = std::popcount(todo);
        if (gap >= count) {
          gap -= count;
          continue;
        }
        for (; gap > 0; --gap) todo &= todo - 1;
      }
      while (todo) {
        const int32_t x = std::countr_zero(todo);
        todo &= todo - 1;
        const int32_t i = row * 16 + x;
        Section* sec = around[13];
        if (!near.empty()) {
          const int32_t lx = i % 16, ly = (i / 16) % 16, lz = i / 256;
          if (!reachable[place_of(lz) * 9 + place_of(ly) * 3 + place_of(lx)]) continue;
        }
        if (!match[sec->ids[i]]) continue;
        const v3i pos = cell_of_index(key, i);
        if ((rule.min_y && pos.y < *rule.min_y) || (rule.max_y && pos.y > *rule.max_y)) continue;
        if (!near.empty()) {
          bool found = false;
          const int32_t lx = i % 16, ly = (i / 16) % 16, lz = i / 256;
          // A section with many cells to test builds the map of the cells beside a block of
          // the condition once; it holds until an action may have written blocks. (A cell
          // that is itself such a block is in that map whatever its neighbours are.)
          if (near_map_valid && !near[sec->ids[i]] &&
              (near_map_built || (++exact_tests > kExactTestsBeforeMap && build_near_map()))) {
            found = (near_map[lz][ly] >> lx) & 1;
          } else if (lx > 0 && lx < 15 && ly > 0 && ly < 15 && lz > 0 && lz < 15) {
            // Away from the section's faces every neighbour is in the same cell array.
            for (int32_t off : kNeighbourOffsets)
              if (near[sec->ids[i + off]]) {
                found = true;
                break;
              }
          } else {
            for (int d = 0; d < 27 && !found; ++d) {
              if (d == 13) continue;
              found = near[id_beside(lx + d % 3 - 1, ly + (d / 3) % 3 - 1, lz + d / 9 - 1)] != 0;
            }
          }
          if (!found) continue;
        }
        if (!trial(pos, chance)) continue;
        // (One node handed to every action of the run: its name keeps its memory.)
        node.name = reg.content_name(sec->ids[i]);
        node.light = sec->light[i];
        node.state = sec->state[i];
        if (!objects) objects.emplace(count_objects(key, false), count_objects(key, true));
        // What the action finds, to tell afterwards whether it wrote any of these sections
        // (when no section changed at all, their counts need not be read).
        // (The counts are read only when some section anywhere changed since they were last
        // read: their sum, as counts only grow, tells whether any of the same sections did.)
        const uint64_t all_before = ChangeFlag::all_changes();
        if (all_before != sum_at) {
          sum_before = around_counts();
          sum_at = all_before;
        }
        Section* before[27];
        std::copy(std::begin(around), std::end(around), before);
        rule.action(pos, node, objects->first, objects->second);
        refetch();  // the action may have loaded, generated or dropped sections
        if (!around[13]) {
          section_gone = true;
          break;
        }
        // An action that wrote none of the 27 sections (most find their cell unfit and
        // leave) leaves what was worked out of their cells standing.
        bool unchanged = std::equal(std::begin(around), std::end(around), before);
        if (unchanged) {
          const uint64_t all_after = ChangeFlag::all_changes();
          if (all_after != all_before) {
            const uint64_t sum_after = around_counts();
            unchanged = sum_after == sum_before;
            sum_before = sum_after;
            sum_at = all_after;
          }
        }
        if (!unchanged) {
          sum_at = ~uint64_t{0};
          find_reachable();  // and written blocks of the neighbour condition
          near_map_valid = false;
        }
        todo = row_candidates(row) & ~((2u << x) - 1);
      }
    }
  }
}

bool Rules::run_rule_now(const std::string& label, v3i pos) {
  for (const TimedRule& rule : timed_) {
    if (rule.label != label) continue;
    object_cache_.clear();
    const v3i key = section_of(pos);
    rule.action(pos, server_.map().get_block(pos), count_objects(key, false),
                count_objects(key, true));
    return true;
  }
  server_.engine_log(LogLevel::Warning, "run_rule_now: no timed rule \"" + label + "\"");
  return false;
}

void Rules::section_activated(v3i section, double inactive_for) {
  if (timed_.empty()) return;
  CatchUp& c = catch_up_[section];
  c.inactive_for = std::max(0.0, inactive_for);
  c.since = ++runs_;
}

void Rules::section_deactivated(v3i section) { catch_up_.erase(section); }

void Rules::section_loaded(v3i section, bool from_database) {
  if (load_.empty()) return;
  load_queue_.emplace_back(section, from_database);
  if (loading_rules_) return;  // handled by the outer call, after the running action
  loading_rules_ = true;
  while (!load_queue_.empty()) {
    auto [key, from_db] = load_queue_.front();
    load_queue_.pop_front();
    run_load_rules(key, from_db);
  }
  loading_rules_ = false;
}

void Rules::run_load_rules(v3i key, bool from_database) {
  check_tables();
  Map& map = server_.map();
  Registry& reg = server_.registry();
  Section* sec = map.loaded_section(key);
  if (!sec) return;
  const double timestamp = sec->timestamp;
  // A new section has no time behind it.
  const double dtime_s =
      from_database ? std::max(0.0, server_.clock().game_time_precise() - timestamp) : 0.0;
  bool ran_once_rule = false;
  // Every-load rules first, then the once-per-world rules introduced after the timestamp.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t r = 0; r < load_.size(); ++r) {
      const LoadRule& rule = load_[r];
      if (pass == 0 && !rule.run_at_every_load) continue;
      if (pass == 1) {
        if (rule.run_at_every_load || !from_database) continue;
        auto it = introduced_.find(rule.name);
        // A section saved at the very game time the rule was introduced (the shutdown
        // before the package came) was stored before the rule existed.
        if (it == introduced_.end() || !(it->second >= timestamp)) continue;
        ran_once_rule = true;
      }
      const std::vector<uint8_t>& match = load_nodes_[r];
      // Only an action may load, generate or drop sections or change cells: the section is
      // looked up again after each one, and the ids it holds are listed again.
      sec = map.loaded_section(key);
      if (!sec) return;
      // A rule that matches none of the ids the section may hold has no cell to visit (the
      // section keeps that list as its cells are written).
      const std::vector<ContentId>& held = sec->content_ids();
      if (std::none_of(held.begin(), held.end(), [&](ContentId id) { return match[id] != 0; }))
        continue;
      for (int32_t i = 0; i < kSectionVolume; ++i) {
        if (!match[sec->ids[i]]) continue;
        const Node node{reg.content_name(sec->ids[i]), sec->light[i], sec->state[i]};
        rule.action(cell_of_index(key, i), node, dtime_s);
        sec = map.loaded_section(key);
        if (!sec) return;
      }
    }
  }
  // The section must be saved with a new timestamp, or the once-per-world rules would run
  // again at its next load.
  sec = map.loaded_section(key);
  if (ran_once_rule && sec) sec->modified = true;
}

void Rules::record_introduced(double now) {
  for (const LoadRule& r : load_) introduced_.emplace(r.name, now);
}

}  // namespace engine
