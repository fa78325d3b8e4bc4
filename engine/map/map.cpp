/*
 * Holds the world's sections in memory and carries the reads and writes of cells between callers,
 * those sections and the map database. An access first checks the world's limits, then finds the
 * section through find_loaded; a read without one gives "ignore" or 0. A write goes on to
 * section_for_write, which may load the stored section, and becomes a pending write, kept by
 * section position, when there is none to load. Changes to a section set its modified flag, and
 * installing one raises sections_version_, by which holders of section pointers know to drop them.
 */
#include "engine/map/map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "engine/core/format.h"
#include "engine/map/map_background_save.h"
#include "engine/map/map_database.h"
#include "engine/map/section_codec.h"

namespace engine {

namespace {

const Node kIgnoreNode{"ignore", 0, 0};

// Highest world_limit accepted: positions must stay within the position key's range.
constexpr int64_t kMaxWorldLimit = 31007;

std::string pos_text(v3i p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

// The cell arrays of destroyed sections, kept for unfilled ones. Sections are made and
// destroyed on every thread (generation workers make them, the server thread unloads them),
// so one list serves all under a lock. (Made once and never destroyed: sections may be
// destroyed while the process exits.)
class KeptArrays {
 public:
  static KeptArrays& instance() {
    static KeptArrays* const kept = new KeptArrays;
    return *kept;
  }
  // Takes only arrays of the full size, so that take can hand them on without a resize. The cell
  // values stay in them.
  void give(Section& s) {
    if (s.ids.size() != kSectionVolume || s.light.size() != kSectionVolume ||
        s.state.size() != kSectionVolume)
      return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Beyond this count the arrays are simply freed with their section.
    if (kept_.size() >= Section::kKeptArrays) return;
    kept_.push_back({std::move(s.ids), std::move(s.light), std::move(s.state)});
  }
  bool take(Section& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.empty()) return false;
    Arrays& a = kept_.back();
    s.ids = std::move(a.ids);
    s.light = std::move(a.light);
    s.state = std::move(a.state);
    kept_.pop_back();
    return true;
  }

 private:
  struct Arrays {
    std::vector<ContentId> ids;
    std::vector<uint8_t> light, state;
  };
  std::mutex mutex_;
  std::vector<Arrays> kept_;
};

}  // namespace

// Arrays that come from KeptArrays still hold the cells of a destroyed section; only newly made
// ones are zero. Whoever makes an unfilled section must therefore write every cell before anything
// reads it.
Section::Section(Unfilled) : ids(), light(), state() {
  if (!KeptArrays::instance().take(*this)) {
    ids.resize(kSectionVolume);
    light.resize(kSectionVolume);
    state.resize(kSectionVolume);
  }
}

Section::~Section() { KeptArrays::instance().give(*this); }

// Lists the ids in the order of their first cells and keeps the list for later calls. The first
// call writes the section's cache although the method is const, so two threads must not make it on
// one section at once.
const std::vector<ContentId>& Section::content_ids() const {
  if (content_ids_known_) return content_ids_;
  content_ids_.clear();
  // One flag per possible id, per thread (generation workers list their sections too), set
  // for the ids listed so far and cleared again at the end: no search through the list.
  thread_local std::vector<uint8_t> seen(size_t{std::numeric_limits<ContentId>::max()} + 1, 0);
  uint8_t* const flag = seen.data();
  const ContentId* const cell = ids.data();
  for (size_t row = 0; row < ids.size(); row += 16) {
    const ContentId* const r = cell + row;
    // Rows of one block are the common case: one test, which compilers turn into vector
    // code, instead of a test per cell; in the other rows the flag of a listed id is the
    // test, which is nearly always the same.
    const size_t len = std::min<size_t>(16, ids.size() - row);
    // A short last row starts at 1 and so always takes the cell-by-cell path. A full row of id 5
    // ends with 0 and costs one test; a row holding 5 and 7 ends nonzero and tests all 16 cells.
    uint32_t differs = len == 16 ? 0 : 1;
    if (len == 16)
      for (size_t k = 0; k < 16; ++k) differs |= static_cast<uint32_t>(r[k] ^ r[0]);
    const size_t n = differs == 0 ? 1 : len;
    for (size_t k = 0; k < n; ++k) {
      const ContentId id = r[k];
      if (flag[id]) continue;
      flag[id] = 1;
      content_ids_.push_back(id);
    }
  }
  id_bits_ = {};
  for (ContentId id : content_ids_) {
    // The flags outlive the call and serve the next section listed on this thread, so they must
    // all be zero again. Clearing just the listed ids avoids sweeping the whole table.
    seen[id] = 0;
    add_id_bit(id_bits_, id);
  }
  content_ids_known_ = true;
  return content_ids_;
}

Map::Map(MapContext context)
    : ctx_(std::move(context)), copy_pool_(std::make_unique<SaveCopyPool>()) {
  // A chunk exists only when its box grown by 16 on every side lies within [-L, L]; chunk
  // borders are multiples of 16, so the valid cells always fill whole sections.
  const int64_t L =
      std::clamp<int64_t>(ctx_.settings.get_int("world_limit", 31000), 0, kMaxWorldLimit);
  const int64_t cs = std::clamp(ctx_.chunksize, 1, 10);
  const int64_t c = 16 * cs;
  const int64_t o = -16 * (cs / 2);
  // C++ division rounds toward zero, which is wrong for negative coordinates: -7 / 2 gives -3, and
  // the correction makes it -4.
  auto floor_div64 = [](int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
  };
  // The lowest and highest chunk numbers that fit. With chunksize 5 and a limit of 31000, c is 80
  // and o is -32: kmin is -386 and kmax 386, so the valid cells run from -30912 to 30927 on each
  // axis.
  const int64_t kmin = -floor_div64(-(-L + 16 - o), c);  // ceil
  const int64_t kmax = floor_div64(L - 16 - c + 1 - o, c);
  int32_t lo = static_cast<int32_t>(o + c * kmin);
  int32_t hi = static_cast<int32_t>(o + c * kmax + c - 1);
  // A limit of 0 with chunksize 5 gives kmin 1 and kmax -1, for example. With the lower bound
  // above the upper one, in_limits refuses every cell.
  if (kmin > kmax) {  // no chunk fits: nothing is valid
    lo = 1;
    hi = 0;
  }
  limit_min_ = {lo, lo, lo};
  limit_max_ = {hi, hi, hi};
  std::filesystem::path file;
  if (!ctx_.world_path.empty()) file = ctx_.world_path / "map.sqlite";
  db_ = std::make_unique<MapDatabase>(file, ctx_.log);
  for (const v3i& sp : db_->list_times()) stored_times_.insert(sp);
}

void Map::log_error(const std::string& text) { ctx_.log.error("[engine] " + text); }
void Map::log_warning(const std::string& text) { ctx_.log.warning("[engine] " + text); }

bool Map::in_limits(v3i p) const {
  return p.x >= limit_min_.x && p.y >= limit_min_.y && p.z >= limit_min_.z && p.x <= limit_max_.x &&
         p.y <= limit_max_.y && p.z <= limit_max_.z;
}

bool Map::position_in_limits(v3f p) const {
  // The finite tests come first, because NaN and infinity have no cell to convert to.
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && in_limits(cell_of(p));
}

bool Map::section_in_limits(v3i section) const {
  // The limits form a box, so testing two opposite corners covers the whole section.
  return in_limits(section_origin(section)) && in_limits(section_origin(section) + v3i{15, 15, 15});
}

MapDatabase& Map::database() { return *db_; }

// ---- sections in memory ----

Section* Map::find_loaded(v3i section) {
  // Runs of accesses mostly stay in one section, so the last one found is tried before the table.
  // This pointer must be reset whenever its section is replaced or dropped; misses are not
  // remembered.
  if (last_section_ && last_section_->pos == section) return last_section_;
  auto it = sections_.find(section);
  if (it == sections_.end()) return nullptr;
  last_section_ = it->second.get();
  return last_section_;
}

Section* Map::loaded_section(v3i section) { return find_loaded(section); }

std::vector<v3i> Map::loaded_sections() const {
  std::vector<v3i> out;
  out.reserve(sections_.size());
  for (const auto& [pos, s] : sections_) out.push_back(pos);
  // Sorted, so that the result does not depend on how the table orders its sections.
  std::sort(out.begin(), out.end());
  return out;
}

void Map::mark_modified(v3i p) { mark_section_modified(section_of(p)); }

void Map::mark_section_modified(v3i section) {
  if (Section* s = find_loaded(section)) s->modified = true;
}

void Map::wire_meta(Section& s, BlockMeta& m) {
  // The callbacks keep the section's address. That holds because the section lives behind a
  // unique_ptr, whose move into the table leaves the object in place.
  Section* sp = &s;
  m.on_change_ = [sp] { sp->modified = true; };
  m.inventory_.set_on_change([sp](const std::string&) { sp->modified = true; });
}

void Map::wire(Section& s) {
  for (auto& [cell, m] : s.meta) wire_meta(s, m);
}

// Takes ownership of the section and replaces any at that position; null installs a default one.
// Pass ids_listed only when the section's list of content ids already matches its cells, since
// otherwise it must be built anew.
Section& Map::install_section(v3i section, std::unique_ptr<Section> s, bool ids_listed) {
  if (!s) s = std::make_unique<Section>();
  if (is_unreadable(section))
    log_error("section " + pos_text(section) +
              " was generated over an unreadable record; it will not be saved this run");
  s->pos = section;
  if (!ids_listed) s->ids_changed();
  s->modified = true;
  s->active = false;
  s->last_access = now();
  s->inactive_since = now();
  wire(*s);
  note_for_unload(*s);
  if (!s->timers.empty()) timer_sections_.insert(section);
  Section& ref = *s;
  // The remembered pointer may be to the section that the assignment below destroys.
  last_section_ = nullptr;
  copy_pool_->section_gone(section);
  sections_[section] = std::move(s);
  // Readers such as CellReader compare this number before they use a remembered section pointer,
  // so it must change with every replacement.
  ++sections_version_;
  if (copies_ahead(ctx_)) copy_pool_->section_made(section);
  // Called last, when the section is wired and can already be found through the map.
  if (on_generated_) on_generated_(ref);
  return ref;
}

// Finds the section a write goes to and tells the caller through kind what to do: Loaded, write
// into it; Pending, keep the write for later; Refused, give up. The limits are not checked here,
// so callers check them first. A write always counts as a use, whatever reads_count_as_use_ says.
Section* Map::section_for_write(v3i p, Write& kind) {
  const v3i sp = section_of(p);
  Section* s = find_loaded(sp);
  if (!s && !is_unreadable(sp)) s = load_section(sp);
  if (s) {
    s->last_access = now();
    kind = Write::Loaded;
    return s;
  }
  // Asked again after the load attempt, so that a record found unreadable by it refuses the write
  // instead of leaving it pending.
  kind = is_unreadable(sp) ? Write::Refused : Write::Pending;
  return nullptr;
}

// ---- reads ----

Node Map::get_block(v3i p) {
  if (!in_limits(p)) return kIgnoreNode;
  Section* s = find_loaded(section_of(p));
  if (!s) return kIgnoreNode;
  if (reads_count_as_use_) s->last_access = now();
  const int32_t i = cell_index(p);
  return Node{ctx_.registry.content_name(s->ids[i]), s->light[i], s->state[i]};
}

std::optional<Node> Map::get_block_or_absent(v3i p) {
  // Lets a caller tell a cell that is not there from a block, without comparing names with
  // "ignore".
  if (!in_limits(p) || !find_loaded(section_of(p))) return std::nullopt;
  return get_block(p);
}

ContentId Map::get_id(v3i p) {
  if (!in_limits(p)) return kIdIgnore;
  Section* s = find_loaded(section_of(p));
  if (!s) return kIdIgnore;
  if (reads_count_as_use_) s->last_access = now();
  return s->ids[cell_index(p)];
}

uint8_t Map::get_state(v3i p) {
  // Unlike get_id and get_block, this read and get_light_byte leave last_access alone, so they do
  // not keep a section loaded.
  Section* s = in_limits(p) ? find_loaded(section_of(p)) : nullptr;
  return s ? s->state[cell_index(p)] : 0;
}

uint8_t Map::get_light_byte(v3i p) {
  Section* s = in_limits(p) ? find_loaded(section_of(p)) : nullptr;
  return s ? s->light[cell_index(p)] : 0;
}

// ---- writes ----

bool Map::set_block(v3i p, const Node& node) {
  if (!in_limits(p)) return false;
  // The node's light is not used: the cell keeps the light it has.
  return set_block(p, ctx_.registry.content_id(node.name), node.state);
}

bool Map::set_block(v3i p, ContentId new_id, uint8_t new_state) {
  if (!in_limits(p)) return false;
  if (new_id == kIdIgnore) return false;
  Write kind;
  Section* s = section_for_write(p, kind);
  // No handler runs for a pending write; true means only that it was accepted.
  if (!s) return kind == Write::Pending && add_pending_write(p, new_id, new_state);

  const v3i sp = section_of(p);
  const int32_t i = cell_index(p);
  const ContentId old_id = s->ids[i];
  const NodeDef& old_def = ctx_.registry.content_def(old_id);
  // The old block is named only for an after-destruct handler (most blocks have none).
  std::optional<Node> old_node;
  if (old_def.after_destruct)
    old_node = Node{ctx_.registry.content_name(old_id), s->light[i], s->state[i]};
  // Runs before the cell changes, so the handler still finds the old block with its metadata and
  // timer.
  if (old_def.on_destruct) old_def.on_destruct(p);

  // A handler may have changed anything; find the section again.
  s = find_loaded(sp);
  // The handler may have caused the section to be dropped; the write is then given up.
  if (!s) return false;
  // The block-changed work (light, liquids) hears of the block this write replaces, which
  // the destruct handler may have swapped already.
  const ContentId replaced = s->ids[i];
  s->ids[i] = new_id;
  s->id_written(new_id);
  s->state[i] = new_state;
  // The old block's metadata and timer go before on_construct runs, so that whatever the new
  // block's handler sets up stays.
  s->meta.erase(i);
  s->timers.erase(i);
  s->modified = true;

  if (old_node) old_def.after_destruct(p, *old_node);
  const NodeDef& new_def = ctx_.registry.content_def(new_id);
  if (new_def.on_construct) new_def.on_construct(p);
  // If the cell held A and on_destruct swapped it to B, replaced is B, while after_destruct was
  // still told of A.
  if (on_changed_) on_changed_(p, replaced, new_id);
  return true;
}

// Changes the block but keeps its metadata and timer, and runs no construct or destruct handlers.
// The block-changed work still hears of it, even when only the state differs.
bool Map::swap_block(v3i p, const Node& node) {
  if (!in_limits(p)) return false;
  const ContentId new_id = ctx_.registry.content_id(node.name);
  if (new_id == kIdIgnore) return false;
  Write kind;
  Section* s = section_for_write(p, kind);
  if (!s) return kind == Write::Pending && add_pending_write(p, new_id, node.state);
  const int32_t i = cell_index(p);
  const ContentId old_id = s->ids[i];
  // An identical block counts as success without marking the section for saving.
  if (old_id == new_id && s->state[i] == node.state) return true;
  s->ids[i] = new_id;
  s->id_written(new_id);
  s->state[i] = node.state;
  s->modified = true;
  if (on_changed_) on_changed_(p, old_id, new_id);
  return true;
}

void Map::set_blocks(const std::vector<v3i>& list, const Node& node) {
  for (v3i p : list) set_block(p, node);
}

void Map::run_construct(v3i p) {
  if (!in_limits(p) || !find_loaded(section_of(p))) return;
  const NodeDef& def = ctx_.registry.content_def(get_id(p));
  if (def.on_construct) def.on_construct(p);
}

// The barest write: no handlers, no block-changed call, and metadata and timers stay. Callers that
// need light or liquids to follow must see to it themselves. A light value is lost when the write
// becomes pending, which keeps only name and state.
bool Map::set_raw(v3i p, ContentId id, uint8_t state, std::optional<uint8_t> light) {
  if (!in_limits(p) || id == kIdIgnore) return false;
  Write kind;
  Section* s = section_for_write(p, kind);
  if (!s) return kind == Write::Pending && add_pending_write(p, id, state);
  const int32_t i = cell_index(p);
  s->ids[i] = id;
  s->id_written(id);
  s->state[i] = state;
  if (light) s->light[i] = *light;
  s->modified = true;
  return true;
}

void Map::set_light_byte(v3i p, uint8_t light) {
  Section* s = in_limits(p) ? find_loaded(section_of(p)) : nullptr;
  // An equal value returns early, so that relighting does not mark unchanged sections as modified.
  if (!s || s->light[cell_index(p)] == light) return;
  s->light[cell_index(p)] = light;
  s->modified = true;
}

// ---- metadata ----

BlockMeta* Map::meta(v3i p) {
  Section* s = in_limits(p) ? find_loaded(section_of(p)) : nullptr;
  if (!s) {
    log_warning("metadata of " + pos_text(p) + ": the cell is not loaded");
    return nullptr;
  }
  s->last_access = now();
  // Creates the metadata on first request. Only a new entry needs wiring, and creating it does not
  // mark the section modified; later changes do. The pointer is good until set_block writes the
  // cell or the section goes.
  auto [it, fresh] = s->meta.try_emplace(cell_index(p));
  if (fresh) wire_meta(*s, it->second);
  return &it->second;
}

// Never creates an entry, logs nothing and does not count as a use, so it suits mere looking.
const BlockMeta* Map::find_meta(v3i p) {
  Section* s = in_limits(p) ? find_loaded(section_of(p)) : nullptr;
  if (!s) return nullptr;
  auto it = s->meta.find(cell_index(p));
  return it == s->meta.end() ? nullptr : &it->second;
}

// ---- pending writes ----

Map::PendingEntry* Map::pending_entry(v3i section, bool create) {
  // Memory comes before the database, since an entry here may hold writes not yet saved.
  auto it = pending_.find(section);
  if (it != pending_.end()) return &it->second;
  MapDatabase::Record rec = db_->load_pending(section);
  // A plain lookup leaves no empty entry behind. An unreadable record gets one even then, so that
  // it is read and reported once and later writes are refused.
  if (rec.found == MapDatabase::Found::No && !create) return nullptr;
  PendingEntry& e = pending_[section];
  if (rec.found == MapDatabase::Found::Error) {
    e.unreadable = true;
  } else if (rec.found == MapDatabase::Found::Yes) {
    std::optional<PendingWrites> w = decode_pending(rec.data);
    if (w) {
      e.writes = std::move(*w);
    } else {
      e.unreadable = true;
    }
  }
  if (e.unreadable)
    log_error("pending writes of section " + pos_text(section) +
              ": the stored record cannot be read; it is left as it is");
  return &e;
}

bool Map::add_pending_write(v3i p, ContentId id, uint8_t state) {
  const v3i sp = section_of(p);
  // A loaded section must be written directly, so a pending write for it is refused.
  if (!in_limits(p) || id == kIdIgnore || find_loaded(sp) || is_unreadable(sp)) return false;
  PendingEntry* e = pending_entry(sp, true);
  if (e->unreadable) return false;
  // A later write to the same cell replaces the earlier one.
  e->writes[cell_index(p)] = {ctx_.registry.content_name(id), state};
  e->dirty = true;
  return true;
}

std::vector<std::pair<int32_t, std::pair<std::string, uint8_t>>> Map::pending_writes(v3i section) {
  PendingEntry* e = pending_entry(section, false);
  if (!e) return {};
  return {e->writes.begin(), e->writes.end()};
}

void Map::pending_in_box(v3i smin, v3i smax, std::vector<uint8_t>& out) {
  // One byte per section, x running fastest, then y, then z. For a box from (0,0,0) to (1,1,1),
  // section (1,0,1) is at (1 * 2 + 0) * 2 + 1 = 5. The minimum must not exceed the maximum on any
  // axis.
  const size_t nx = static_cast<size_t>(smax.x - smin.x + 1),
               ny = static_cast<size_t>(smax.y - smin.y + 1),
               nz = static_cast<size_t>(smax.z - smin.z + 1);
  out.assign(nx * ny * nz, 0);
  auto at = [&](v3i sp) -> uint8_t* {
    if (sp.x < smin.x || sp.y < smin.y || sp.z < smin.z || sp.x > smax.x || sp.y > smax.y ||
        sp.z > smax.z)
      return nullptr;
    return &out[(static_cast<size_t>(sp.z - smin.z) * ny + static_cast<size_t>(sp.y - smin.y)) *
                    nx +
                static_cast<size_t>(sp.x - smin.x)];
  };
  // What is kept in memory answers first (pending_writes reads it before the database).
  size_t k = 0;
  for (int32_t z = smin.z; z <= smax.z; ++z)
    for (int32_t y = smin.y; y <= smax.y; ++y)
      for (int32_t x = smin.x; x <= smax.x; ++x, ++k)
        if (pending_.count(v3i{x, y, z})) out[k] = 1;
  for (const v3i& sp : db_->pending_in_box(smin, smax))
    if (uint8_t* cell = at(sp)) *cell = 1;
}

void Map::clear_pending_writes(v3i section) {
  PendingEntry* e = pending_entry(section, false);
  if (!e || e->unreadable || e->writes.empty()) return;
  // The emptied entry stays, marked dirty. Erasing it would let the next pending_entry read the
  // stored record again and bring the old writes back.
  e->writes.clear();
  e->dirty = true;
}

}  // namespace engine
