// Generating one chunk: the buffer of the chunk and its margin filled from the map, the
// pending writes and the base terrain; the chunk's ores and decorations; light; the
// sections into the map; the generation hooks; then the sections marked generated, their
// every-load rules and the liquids that can flow queued.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/cpu_count.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/map/map.h"
#include "engine/map/map_database.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_world.h"
#include "engine/mapgen/worker_pool.h"
#include "engine/server/server.h"
#include "engine/world/schematics.h"

namespace engine {

namespace {

std::string pos_text(v3i p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// In a chunk's list of its sections' change counts on going into the map: the section took
// writes that chunks generated with it left for it.
constexpr uint64_t kWrittenLate = ~uint64_t{0};

// Calls fn(buffer index, section cell index) for the first cell of every 16-cell row of a
// section inside the buffer.
template <class Fn>
void for_each_row(const VoxelBuffer& buffer, v3i section, Fn&& fn) {
  const v3i o = section_origin(section);
  for (int32_t z = 0; z < 16; ++z)
    for (int32_t y = 0; y < 16; ++y) fn(buffer.index(o.x, o.y + y, o.z + z), (z * 16 + y) * 16);
}

// Calls fn(first, count) for the cells of the buffer's sections k (numbered as the chunk's
// list of them: x fastest, then y, then z) for which pick(k) holds, in runs as long as the
// buffer's order allows: rows of sections side by side, and whole planes, join up.
template <class Pick, class Fn>
void for_each_run_of_sections(const VoxelBuffer& buffer, Pick&& pick, Fn&& fn) {
  const v3i e = buffer.extent();
  const size_t nsx = static_cast<size_t>(e.x / 16), nsy = static_cast<size_t>(e.y / 16);
  size_t start = 0, end = 0;
  size_t at = 0;
  for (int32_t z = 0; z < e.z; ++z)
    for (int32_t y = 0; y < e.y; ++y) {
      const size_t row = (static_cast<size_t>(z >> 4) * nsy + static_cast<size_t>(y >> 4)) * nsx;
      for (size_t i = 0; i < nsx; ++i, at += 16) {
        if (!pick(row + i)) continue;
        if (at != end) {
          if (end > start) fn(start, end - start);
          start = at;
        }
        end = at + 16;
      }
    }
  if (end > start) fn(start, end - start);
}

}  // namespace

// Whether the margin comparison reads section k of the chunk whatever the passes did: a
// stored section inside the chunk (not installed, and read).
bool Mapgen::always_compared(const Chunk& c, size_t k) {
  return !c.install[k] && c.fills[k] == SectionFill::Existing && c.inside(c.sections[k]);
}

bool Mapgen::generate_section(v3i section) {
  Map& map = server_.map();
  if (map.loaded_section(section)) return true;
  if (generating_) {
    error("generating section " + pos_text(section) + " refused: another chunk is being generated");
    return false;
  }
  // The slots of a background group in flight are needed here.
  finish_queued_group();
  if (map.loaded_section(section)) return true;
  World& w = world();
  report_unknown_blocks(w);
  generate_chunk(w, chunk_min_of(w.params, section_origin(section)));
  return map.loaded_section(section) != nullptr;
}

int Mapgen::worker_threads() const {
  // The cores this process may run on (a server pinned to a few cores keeps to them), one
  // of them left to the server thread.
  const int64_t fallback = static_cast<int64_t>(usable_cores()) - 1;
  return static_cast<int>(
      std::clamp<int64_t>(server_.settings().get_int("mapgen_threads", fallback), 0, 64));
}

Mapgen::Slot& Mapgen::slot(World& w, size_t i) {
  while (slots_.size() <= i) slots_.push_back(std::make_unique<Slot>());
  Slot& s = *slots_[i];
  if (!s.buffer) s.buffer = std::make_unique<VoxelBuffer>(server_.map());
  if (!s.terrain || s.world_serial != world_serial_) {
    s.terrain =
        std::make_unique<BaseTerrain>(w.params, w.seed, w.roles, w.biomes, w.params.flags.biomes);
    s.world_serial = world_serial_;
  }
  return s;
}

void Mapgen::prepare_buffers(size_t count) {
  if (!pool_) return;
  bool any = false;
  for (size_t k = 0; k < count && !any; ++k)
    any = k >= slots_.size() || !slots_[k]->buffer || slots_[k]->buffer->volume() == 0;
  if (!any) return;
  const MapgenParams params =
      read_mapgen_params([&](const std::string& key) { return server_.generator_setting(key); });
  // A chunk and its margin of one section on each side, as start_chunk reads it.
  const int32_t n = params.chunk_cells();
  const v3i lo{-16, -16, -16}, hi{n + 15, n + 15, n + 15};
  while (slots_.size() < count) slots_.push_back(std::make_unique<Slot>());
  std::mutex mutex;
  std::condition_variable finished;
  size_t left = 0;
  for (size_t k = 0; k < count; ++k) {
    Slot& s = *slots_[k];
    if (s.buffer && s.buffer->volume() > 0) continue;
    if (!s.buffer) s.buffer = std::make_unique<VoxelBuffer>(server_.map());
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++left;
    }
    // The box is plain memory of a buffer nothing else uses yet.
    pool_->submit([&mutex, &finished, &left, &buffer = *s.buffer, lo, hi] {
      try {
        buffer.create_box(lo, hi, kIdAir);
      } catch (...) {
        // Left empty: the chunk's read makes it on the server thread, or reports the failure.
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (--left == 0) finished.notify_all();
    });
  }
  std::unique_lock<std::mutex> lock(mutex);
  finished.wait(lock, [&] { return left == 0; });
}

namespace {

// Marks the generator busy for as long as it lives.
struct Busy {
  bool& flag;
  explicit Busy(bool& f) : flag(f) { flag = true; }
  ~Busy() { flag = false; }
};

}  // namespace

void Mapgen::generate_chunk(World& w, v3i minp) {
  Busy busy(generating_);
  Slot& s = slot(w, 0);
  start_chunk(w, s, minp);
  compute_here(w, s);
  commit_chunk(w, s);
}

void Mapgen::compute_here(World& w, Slot& s) {
  const auto t = std::chrono::steady_clock::now();
  compute_chunk(w, s);
  totals_.passes_here += seconds_since(t);
}

void Mapgen::generate_sections(const std::vector<v3i>& sections) {
  if (generating_) {
    error("generating " + std::to_string(sections.size()) +
          " sections refused: another chunk is being generated");
    return;
  }
  Map& map = server_.map();
  finish_queued_group();
  World& w = world();
  report_unknown_blocks(w);
  // The chunks to make, in the order of their first sections in the list.
  std::vector<v3i> chunks;
  std::unordered_set<v3i> seen;
  for (const v3i& sp : sections) {
    if (map.loaded_section(sp) || !map.section_in_limits(sp) || map.is_unreadable(sp)) continue;
    const v3i minp = chunk_min_of(w.params, section_origin(sp));
    if (seen.count(minp) || map.section_state(sp) != SectionState::NeverGenerated) continue;
    seen.insert(minp);
    chunks.push_back(minp);
  }
  if (chunks.empty()) return;
  const int threads = worker_threads();
  if (threads > 0 && (!pool_ || pool_->size() != threads)) {
    pool_.reset();
    pool_ = std::make_unique<WorkerPool>(threads);
  }
  if (threads > 0) prepare_buffers(std::min(kGenerationGroup, chunks.size()));
  Busy busy(generating_);
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<uint8_t> done(kGenerationGroup, 0);
  // Jobs on the workers use this frame: whatever ends it waits for them first.
  size_t in_flight = 0;
  struct Drain {
    std::mutex& mutex;
    std::condition_variable& finished;
    size_t& in_flight;
    ~Drain() {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return in_flight == 0; });
    }
  } drain{mutex, finished, in_flight};
  // Groups of chunks, whatever the number of threads: every chunk of a group reads the map
  // as it stood before the group, so that its output does not depend on which chunk of the
  // group a thread finishes first; the chunks are then put into the map one by one in order.
  for (size_t g = 0; g < chunks.size(); g += kGenerationGroup) {
    const size_t count = std::min(kGenerationGroup, chunks.size() - g);
    // Each chunk goes to the workers as soon as it has read the map: the passes read
    // nothing but the chunk's own slot, so the reads of the chunks after it change nothing.
    for (size_t k = 0; k < count; ++k) {
      Slot& s = slot(w, k);
      done[k] = 0;
      try {
        start_chunk(w, s, chunks[g + k]);
      } catch (const std::exception& e) {
        s.failure = e.what();
        done[k] = 1;
        continue;
      }
      if (threads == 0) {
        compute_here(w, s);
        done[k] = 1;
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++in_flight;
      }
      pool_->submit([this, &w, &s, &done, k, &mutex, &finished, &in_flight] {
        compute_chunk(w, s);
        // Notified under the lock: once the lock is free this frame may end at any time.
        std::lock_guard<std::mutex> lock(mutex);
        done[k] = 1;
        --in_flight;
        finished.notify_all();
      });
    }
    for (size_t k = 0; k < count; ++k) {
      {
        const auto t = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return done[k] != 0; });
        totals_.waits += seconds_since(t);
      }
      commit_chunk(w, *slots_[k]);
    }
  }
}

void Mapgen::queue_sections(const std::vector<v3i>& sections) {
  if (!background_) background_ = std::make_unique<Background>();
  Background& b = *background_;
  Map& map = server_.map();
  const MapgenParams& params = world().params;
  std::vector<Background::Wanted> group;
  for (const v3i& sp : sections) {
    if (map.loaded_section(sp) || !map.section_in_limits(sp) || map.is_unreadable(sp)) continue;
    const v3i minp = chunk_min_of(params, section_origin(sp));
    if (b.queued.count(minp) || map.section_state(sp) != SectionState::NeverGenerated) continue;
    b.queued.insert(minp);
    group.push_back({minp, sp});
    if (group.size() == kGenerationGroup) b.groups.push_back(std::move(group)), group.clear();
  }
  if (!group.empty()) b.groups.push_back(std::move(group));
}

size_t Mapgen::queued_chunks() const { return background_ ? background_->queued.size() : 0; }

void Mapgen::wait_for_workers() {
  if (background_) background_->drain();
}

void Mapgen::start_queued_group(World& w) {
  Background& b = *background_;
  Map& map = server_.map();
  b.flight.clear();
  b.next = 0;
  b.computing = false;
  // Chunks generated meanwhile by other means are passed over.
  for (const Background::Wanted& c : b.groups.front())
    if (!map.loaded_section(c.section) && !map.is_unreadable(c.section) &&
        map.section_state(c.section) == SectionState::NeverGenerated)
      b.flight.push_back(c);
    else
      b.queued.erase(c.minp);
  b.groups.pop_front();
  b.done.assign(b.flight.size(), 0);
  const int threads = worker_threads();
  if (threads > 0 && (!pool_ || pool_->size() != threads)) {
    pool_.reset();
    pool_ = std::make_unique<WorkerPool>(threads);
  }
  b.computing = threads > 0;
  prepare_buffers(b.flight.size());
  for (size_t k = 0; k < b.flight.size(); ++k) {
    Slot& s = slot(w, k);
    try {
      start_chunk(w, s, b.flight[k].minp);
    } catch (const std::exception& e) {
      s.failure = e.what();
      std::lock_guard<std::mutex> lock(b.mutex);
      b.done[k] = 1;
      continue;
    }
    // Without worker threads the passes run when the chunk's turn comes.
    if (!b.computing) continue;
    {
      std::lock_guard<std::mutex> lock(b.mutex);
      ++b.in_flight;
    }
    pool_->submit([this, &w, &s, &b, k] {
      compute_chunk(w, s);
      std::lock_guard<std::mutex> lock(b.mutex);
      b.done[k] = 1;
      --b.in_flight;
      b.finished.notify_all();
    });
  }
}

size_t Mapgen::generate_queued(size_t max_chunks) {
  if (!background_) return 0;
  Background& b = *background_;
  if (generating_) {
    error("generating queued chunks refused: another chunk is being generated");
    return b.queued.size();
  }
  // With a limit, the reads of a group and the commits of chunks go to different calls.
  const bool limited = max_chunks != SIZE_MAX;
  size_t put = 0;
  bool started = false;
  for (;;) {
    if (!b.active()) {
      if (b.groups.empty() || (limited && put > 0)) break;
      World& w = world();
      report_unknown_blocks(w);
      start_queued_group(w);
      started = true;
      continue;
    }
    if (put >= max_chunks || (limited && started)) break;
    if (b.computing) {
      std::lock_guard<std::mutex> lock(b.mutex);
      if (!b.done[b.next]) break;
    }
    commit_next_queued();
    ++put;
  }
  return b.queued.size();
}

void Mapgen::finish_queued_group() {
  if (!background_ || !background_->active() || generating_) return;
  Background& b = *background_;
  while (b.active()) {
    if (b.computing) {
      const size_t k = b.next;
      const auto t = std::chrono::steady_clock::now();
      std::unique_lock<std::mutex> lock(b.mutex);
      b.finished.wait(lock, [&] { return b.done[k] != 0; });
      totals_.waits += seconds_since(t);
    }
    commit_next_queued();
  }
}

void Mapgen::commit_next_queued() {
  Background& b = *background_;
  const size_t k = b.next;
  Slot& s = *slots_[k];
  if (!b.computing && !b.done[k]) {
    compute_here(*world_, s);
    b.done[k] = 1;
  }
  {
    Busy busy(generating_);
    commit_chunk(*world_, s);
  }
  b.queued.erase(b.flight[k].minp);
  ++b.next;
}

void Mapgen::start_chunk(World& w, Slot& s, v3i minp) {
  const auto t = std::chrono::steady_clock::now();
  const int32_t n = w.params.chunk_cells();
  Chunk& c = s.chunk;
  c.clear();
  c.minp = minp;
  c.maxp = minp + v3i{n - 1, n - 1, n - 1};
  c.emin = c.minp - v3i{16, 16, 16};
  c.emax = c.maxp + v3i{16, 16, 16};
  c.seed = chunk_seed(minp);
  // Read, not drawn: the general generator's sequence stays as it was.
  if (!random_base_) random_base_ = server_.random().state();
  c.random_seed = mix64(*random_base_ ^ mix64(pos_key(minp)));
  s.times = PassTimes{};
  s.failure.clear();
  read_map(w, s);
  // The light pass reads the cells over the buffer from here: the map is the server
  // thread's, and other chunks go into it while this one is lit.
  if (w.params.flags.light) read_sky_above(server_.map(), *s.buffer, w.light, s.sky_above);
  s.times.read = seconds_since(t);
  totals_.reads += s.times.read;
}

void Mapgen::compute_chunk(World& w, Slot& s) {
  try {
    fill_terrain(w, s);
    chunk_output(w, s);
    chunk_maps(s);
    if (!w.local_hooks.empty()) run_local_hooks(w, s);
    auto t = std::chrono::steady_clock::now();
    if (w.params.flags.light) {
      const Chunk& c = s.chunk;
      // Only the chunk's light goes into the map (margin cells that the chunk changed are
      // lit on the map): the margin spreads light only as far as the chunk.
      const v3i extent = s.buffer->extent(), lo = c.minp - c.emin, hi = c.maxp - c.emin;
      if (!(s.reach_extent == extent && s.reach_lo == lo && s.reach_hi == hi)) {
        distances_to_box(extent, lo, hi, s.reach);
        s.reach_extent = extent;
        s.reach_lo = lo;
        s.reach_hi = hi;
      }
      light_generated_buffer(*s.buffer, w.light, w.params.water_level, s.sky_above,
                             OpenSky{c.open_sky, c.minp, c.maxp}, s.reach.data());
    }
    s.times.light = seconds_since(t);
    t = std::chrono::steady_clock::now();
    build_sections(w, s);
    s.times.to_map = seconds_since(t);
  } catch (const std::exception& e) {
    s.failure = e.what();
  } catch (...) {
    s.failure = "unknown failure";
  }
}

void Mapgen::commit_chunk(World& w, Slot& s) {
  Chunk& c = s.chunk;
  hook_write_backs_ = 0;
  local_changes_ = c.local_changes;
  local_light_ = c.local_light;
  report_local_hooks(s);
  if (!s.failure.empty()) {
    error("generating the chunk at " + pos_text(c.minp) + " failed: " + s.failure);
    times_ = s.times;
    return;
  }
  struct Reset {
    Mapgen& m;
    ~Reset() { m.context_.reset(); }
  } reset{*this};
  const auto t0 = std::chrono::steady_clock::now();
  auto t = t0;
  to_map(w, s);
  s.times.to_map += seconds_since(t);
  t = std::chrono::steady_clock::now();
  run_hooks(w, s);
  s.times.hooks = seconds_since(t);
  t = std::chrono::steady_clock::now();
  finish(w, s);
  s.times.finish = seconds_since(t);
  times_ = s.times;
  ++totals_.chunks;
  totals_.passes += s.times.terrain + s.times.caves + s.times.biomes + s.times.ores +
                    s.times.decorations + s.times.local_hooks + s.times.light;
  totals_.commits += seconds_since(t0);
}

// Steps 1 and 2, the part that reads the map: the buffer over the chunk grown by 16, the
// sections generated before copied in, and the pending writes of the others.
void Mapgen::read_map(World&, Slot& s) {
  Map& map = server_.map();
  Registry& reg = server_.registry();
  Chunk& c = s.chunk;
  VoxelBuffer& buf = *s.buffer;
  // Every section is written below or, when never generated, cleared where the passes run
  // (fill_terrain): the server thread does not clear the whole buffer first.
  buf.create_box_unfilled(c.emin, c.emax);
  std::vector<ContentId>& ids = buf.ids();
  std::vector<uint8_t>& light = buf.light();
  std::vector<uint8_t>& states = buf.states();
  // Which sections exist, and the pending writes of those that do not: one query of the
  // map database for each, and the records of the pending writes, in one read transaction
  // (no handler runs meanwhile; it waits for no writer, such as a background save).
  MapDatabase& db = map.database();
  const bool batch = !db.in_transaction() && db.begin_read();
  std::vector<uint8_t> stored;
  const v3i smin = section_of(c.emin), smax = section_of(c.emax);
  std::vector<SectionState>& states_of = s.section_states;
  map.section_states(smin, smax, states_of);
  std::vector<uint8_t>& may_hold = s.may_hold_pending;
  map.pending_in_box(smin, smax, may_hold);
  for (int32_t z = smin.z; z <= smax.z; ++z)
    for (int32_t y = smin.y; y <= smax.y; ++y)
      for (int32_t x = smin.x; x <= smax.x; ++x) {
        const v3i sp{x, y, z};
        const size_t k = c.sections.size();
        c.sections.push_back(sp);
        const bool fresh = states_of[k] == SectionState::NeverGenerated;
        stored.push_back(fresh ? 0 : 1);
        if (fresh && may_hold[k] && map.section_in_limits(sp))
          for (const auto& [cell, write] : map.pending_writes(sp))
            c.pending.push_back(
                Chunk::Held{k, cell, reg.content_id_for_stored(write.first), write.second});
      }
  if (batch) db.commit();
  for (size_t k = 0; k < c.sections.size(); ++k) {
    const v3i sp = c.sections[k];
    SectionFill fill = SectionFill::Fresh;
    if (stored[k]) {
      // Loaded, or loaded now (forced loading); a record that cannot be read stays "ignore".
      if (Section* sec = map.load_section(sp)) {
        fill = SectionFill::Existing;
        // Rows of sixteen cells, in moves of a known size (which compilers make inline).
        const ContentId* const from_ids = sec->ids.data();
        const uint8_t* const from_light = sec->light.data();
        const uint8_t* const from_state = sec->state.data();
        for_each_row(buf, sp, [&](size_t i, int32_t cell) {
          const auto from = static_cast<size_t>(cell);
          std::memcpy(ids.data() + i, from_ids + from, 16 * sizeof(ContentId));
          std::memcpy(light.data() + i, from_light + from, 16);
          std::memcpy(states.data() + i, from_state + from, 16);
        });
      } else {
        fill = SectionFill::Unusable;
        for_each_row(buf, sp, [&](size_t i, int32_t) {
          const auto at = static_cast<std::ptrdiff_t>(i);
          std::fill_n(ids.begin() + at, 16, kIdIgnore);
          std::fill_n(light.begin() + at, 16, uint8_t{0});
          std::fill_n(states.begin() + at, 16, uint8_t{0});
        });
      }
    }
    c.fills.push_back(fill);
    c.fresh.push_back(fill == SectionFill::Fresh ? 1 : 0);
    c.touched.push_back(0);
    c.install.push_back(fill == SectionFill::Fresh && c.inside(sp) && map.section_in_limits(sp));
  }
}

// Step 2, the rest: base terrain in the never-generated sections, then their pending writes,
// which the passes that follow never overwrite.
void Mapgen::fill_terrain(World&, Slot& s) {
  Chunk& c = s.chunk;
  VoxelBuffer& buf = *s.buffer;
  std::vector<ContentId>& ids = buf.ids();
  std::vector<uint8_t>& states = buf.states();
  auto t = std::chrono::steady_clock::now();
  // The never-generated sections as an empty buffer holds them (read_map left them as the
  // buffer's last chunk did): light 0, state 0; the base terrain writes every id of them.
  std::vector<uint8_t>& light = buf.light();
  for_each_run_of_sections(
      buf, [&](size_t k) { return c.fresh[k] != 0; },
      [&](size_t at, size_t n) {
        std::memset(light.data() + at, 0, n);
        std::memset(states.data() + at, 0, n);
      });
  s.terrain->fill(buf, c.fresh);
  for (const Chunk::Held& h : c.pending) {
    const size_t i = buf.index(cell_of_index(c.sections[h.section], h.cell));
    if (c.held.empty()) c.held.assign(buf.volume(), 0);
    ids[i] = h.id;
    states[i] = h.state;
    c.held[i] = 1;
    c.held_cells.push_back(i);
    c.held_ids.push_back(ids[i]);
    c.held_states.push_back(states[i]);
  }
  // In the order of the buffer (a schematic restores only those inside its box); a cell
  // written twice keeps its writes in their order.
  if (c.held_cells.size() > 1 && !std::is_sorted(c.held_cells.begin(), c.held_cells.end())) {
    std::vector<size_t> order(c.held_cells.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return c.held_cells[a] < c.held_cells[b]; });
    std::vector<size_t> cells(order.size());
    std::vector<ContentId> held_ids(order.size());
    std::vector<uint8_t> held_states(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      cells[k] = c.held_cells[order[k]];
      held_ids[k] = c.held_ids[order[k]];
      held_states[k] = c.held_states[order[k]];
    }
    c.held_cells.swap(cells);
    c.held_ids.swap(held_ids);
    c.held_states.swap(held_states);
  }
  // The copy that the margin's changes are found by: only the sections the chunk does not
  // install are compared afterwards, so only their rows are copied (the arrays keep their
  // size from chunk to chunk, and the other rows are never read). Those compared only when
  // a pass writes into them are copied then (chunk_output); the stored sections inside the
  // chunk are always compared, and copied here.
  c.ids_before.resize(ids.size());
  c.states_before.resize(states.size());
  for_each_run_of_sections(
      buf, [&](size_t k) { return always_compared(c, k); },
      [&](size_t at, size_t n) {
        std::memcpy(c.ids_before.data() + at, ids.data() + at, n * sizeof(ContentId));
        std::memcpy(c.states_before.data() + at, states.data() + at, n);
      });
  // The whole step counts as terrain but for the base terrain's caves and climate.
  s.times.terrain = seconds_since(t);
  s.times.caves = s.terrain->last_times().caves;
  s.times.biomes = s.terrain->last_times().biomes;
  s.times.terrain -= s.times.caves + s.times.biomes;
}

// Step 3: the ores, then the decorations (and the trees of "v6").
void Mapgen::chunk_output(World& w, Slot& s) {
  static const std::vector<uint8_t> kNothingHeld;
  Chunk& c = s.chunk;
  ChunkCells cells{
      *s.buffer,       c.minp, c.maxp,    c.seed, c.held.empty() ? kNothingHeld : c.held,
      !c.held.empty(), {},     &c.touched};
  // A section of the margin that a pass is about to write into: its cells as they are now,
  // which its changes are found by.
  cells.on_touch = [&c, &buf = *s.buffer](size_t k) {
    if (c.install[k] || c.fills[k] == SectionFill::Unusable || always_compared(c, k)) return;
    const std::vector<ContentId>& ids = buf.ids();
    const std::vector<uint8_t>& states = buf.states();
    for_each_row(buf, c.sections[k], [&](size_t i, int32_t) {
      std::memcpy(c.ids_before.data() + i, ids.data() + i, 16 * sizeof(ContentId));
      std::memcpy(c.states_before.data() + i, states.data() + i, 16);
    });
  };
  if (w.biome_lists) {
    BaseTerrain& t = *s.terrain;
    cells.biome = [&t](int32_t x, int32_t y, int32_t z) { return t.biome_in_buffer(x, y, z); };
    if (t.uses_biomes()) {
      // The climates of the chunk's columns bound the biomes its cells can have (up to the
      // level over the chunk, where decorations ask for the biome above their floor).
      double h0 = std::numeric_limits<double>::infinity(), h1 = -h0, m0 = h0, m1 = -h0;
      for (int32_t z = c.minp.z; z <= c.maxp.z; ++z)
        for (int32_t x = c.minp.x; x <= c.maxp.x; ++x) {
          const BiomeData d = t.climate_in_buffer(x, z);
          h0 = std::min(h0, d.heat);
          h1 = std::max(h1, d.heat);
          m0 = std::min(m0, d.humidity);
          m1 = std::max(m1, d.humidity);
          // A climate that is not a number makes the range one that allows every biome.
          if (d.heat != d.heat || d.humidity != d.humidity) h0 = h1 = d.heat + d.humidity;
        }
      s.possible_biomes.build(w.biomes, c.minp.y, c.maxp.y + 1, h0, h1, m0, m1);
      cells.possible = &s.possible_biomes;
    }
  }
  auto t = std::chrono::steady_clock::now();
  if (!w.ores.empty()) {
    s.ore_levels.build(cells, w.block_count);
    for (size_t i = 0; i < w.ores.size(); ++i) place_ore(w.ores[i], i, cells, s.ore_levels);
  }
  s.times.ores = seconds_since(t);
  if (!w.params.flags.decorations) return;
  t = std::chrono::steady_clock::now();
  // With many rules most columns are tried many times: then each column's floors are found
  // once and kept (the memory per thread, for the next chunk); a few rules scan the columns.
  constexpr size_t kRulesForFloors = 16;
  thread_local DecorationFloors floors;
  const bool many = w.decorations.size() >= kRulesForFloors;
  if (many) floors.start(cells, w.liquids, w.ores.empty() ? nullptr : &s.ore_levels);
  const DecorationTools tools{server_.schematics(), w.liquids,     c.held_cells,
                              c.held_ids,           c.held_states, many ? &floors : nullptr};
  std::vector<v3i> ignored;
  for (size_t j = 0; j < w.decorations.size(); ++j) {
    std::vector<v3i>& notices =
        w.decorations[j].notify ? c.notices[static_cast<uint32_t>(j)] : ignored;
    place_decoration(w.decorations[j], j, cells, tools, notices);
    ignored.clear();
  }
  if (w.v6) w.v6->place(cells, w.roles);
  s.times.decorations = seconds_since(t);
}

// For the hooks: the biome of each column at its surface (clamped to the chunk) and the
// surface heights (clamped to one past the chunk).
void Mapgen::chunk_maps(Slot& s) {
  Chunk& c = s.chunk;
  BaseTerrain& t = *s.terrain;
  if (!t.has_surface()) return;
  const auto tb = std::chrono::steady_clock::now();
  const int32_t width = c.maxp.x - c.minp.x + 1;
  c.has_heightmap = true;
  c.has_biome_map = t.has_biomes();
  c.heightmap.reserve(static_cast<size_t>(width) * static_cast<size_t>(width));
  if (c.has_biome_map) c.biome_map.reserve(c.heightmap.capacity());
  for (int32_t z = c.minp.z; z <= c.maxp.z; ++z)
    for (int32_t x = c.minp.x; x <= c.maxp.x; ++x) {
      const int32_t h = t.surface_in_buffer(x, z);
      c.heightmap.push_back(std::clamp(h, c.minp.y - 1, c.maxp.y + 1));
      if (c.has_biome_map)
        c.biome_map.push_back(t.biome_in_buffer(x, std::clamp(h, c.minp.y, c.maxp.y), z));
    }
  s.times.biomes += seconds_since(tb);
}

// The chunk-local hooks, on the thread that runs the passes: each sees the buffer as the
// hooks before it left it, writes into the chunk only, and what one of them did wrong is
// noted for the server thread (which logs it) instead of logged here.
void Mapgen::run_local_hooks(World& w, Slot& s) {
  Chunk& c = s.chunk;
  const auto t = std::chrono::steady_clock::now();
  LocalChunk chunk(*s.buffer, c.minp, c.maxp, c.seed, c.random_seed,
                   c.has_biome_map ? &c.biome_map : nullptr,
                   c.has_heightmap ? &c.heightmap : nullptr, &s.local_rows);
  for (size_t i = 0; i < w.local_hooks.size(); ++i) {
    chunk.begin_hook();
    std::string failure;
    try {
      w.local_hooks[i].hook(chunk);
    } catch (const std::exception& e) {
      failure = e.what();
      if (failure.empty()) failure = "failed";
    } catch (...) {
      failure = "failed";
    }
    if (!failure.empty() || chunk.refused() > 0)
      c.local_notes.push_back({i, failure, chunk.refused(), chunk.first_refused()});
  }
  c.local_changes = chunk.changed_cells();
  c.local_light = chunk.light_asked() || chunk.open_sky();
  c.open_sky = chunk.open_sky();
  s.times.local_hooks = seconds_since(t);
}

void Mapgen::report_local_hooks(const Slot& s) {
  const Chunk& c = s.chunk;
  for (const Chunk::LocalNote& n : c.local_notes) {
    const std::string& name = n.hook < world_->local_hooks.size()
                                  ? world_->local_hooks[n.hook].name
                                  : std::string("a chunk-local hook");
    if (!n.failure.empty())
      error("the chunk-local generation hook " + name + " failed in the chunk at " +
            pos_text(c.minp) + ": " + n.failure);
    // Once per hook: a hook that writes past its chunk does so in every chunk.
    if (n.refused > 0 && refusals_logged_.insert(n.hook).second)
      error("the chunk-local generation hook " + name + " wrote outside its chunk at " +
            pos_text(n.first) + " (chunk at " + pos_text(c.minp) + ", " +
            std::to_string(n.refused) +
            " writes); writes outside the chunk are dropped, this is logged once");
  }
}

// The chunk's new sections as they go into the map, made where the passes run: copied out of
// the buffer, with the list of the ids they hold.
void Mapgen::build_sections(World& w, Slot& slot) {
  Chunk& c = slot.chunk;
  VoxelBuffer& buf = *slot.buffer;
  const std::vector<ContentId>& ids = buf.ids();
  const std::vector<uint8_t>& light = buf.light();
  const std::vector<uint8_t>& states = buf.states();
  c.built.resize(c.sections.size());
  for (size_t k = 0; k < c.sections.size(); ++k) {
    if (!c.install[k]) continue;
    // Every row is copied below.
    auto s = std::make_unique<Section>(Section::Unfilled{});
    s->pos = c.sections[k];
    // Rows of sixteen cells, copied in moves of a known size (which compilers make inline).
    ContentId* const to_ids = s->ids.data();
    uint8_t* const to_light = s->light.data();
    uint8_t* const to_state = s->state.data();
    for_each_row(buf, s->pos, [&](size_t i, int32_t cell) {
      const auto to = static_cast<size_t>(cell);
      std::memcpy(to_ids + to, ids.data() + i, 16 * sizeof(ContentId));
      std::memcpy(to_light + to, light.data() + i, 16);
      std::memcpy(to_state + to, states.data() + i, 16);
    });
    s->generated = false;
    s->content_ids();
    c.built[k] = std::move(s);
  }
  find_liquids(w, slot);
}

// The liquid cells of the chunk's new sections that may flow, in the order the end of the
// chunk queues them (sections in installing order, cells in index order): per cell the sides
// (in their order) whose neighbour lies outside the chunk's new sections, up to the first
// side inside them with room, which then decides.
void Mapgen::find_liquids(World& w, Slot& slot) {
  Chunk& c = slot.chunk;
  const VoxelBuffer& buf = *slot.buffer;
  const std::vector<ContentId>& ids = slot.buffer->ids();
  c.liquids.clear();
  auto is = [](const std::vector<uint8_t>& table, ContentId id) {
    return id < table.size() && table[id] != 0;
  };
  // Whether a cell lies in one of the chunk's new sections.
  auto installed_at = [&](v3i p) {
    if (!buf.contains(p)) return false;
    const v3i sp = section_of(p), s0 = section_of(c.emin);
    const size_t nx = static_cast<size_t>(buf.extent().x / 16),
                 ny = static_cast<size_t>(buf.extent().y / 16);
    return c.install[(static_cast<size_t>(sp.z - s0.z) * ny + static_cast<size_t>(sp.y - s0.y)) *
                         nx +
                     static_cast<size_t>(sp.x - s0.x)] != 0;
  };
  for (size_t k = 0; k < c.sections.size(); ++k) {
    if (!c.install[k]) continue;
    std::vector<Chunk::LiquidCell>& list = c.liquids.emplace_back();
    const Section& s = *c.built[k];
    const std::vector<ContentId>& held = s.content_ids();
    if (std::none_of(held.begin(), held.end(), [&](ContentId id) { return is(w.liquid_ids, id); }))
      continue;
    const v3i o = section_origin(c.sections[k]);
    // Whether the neighbour on each side of a cell on that face of the section lies in
    // one of the chunk's new sections (inside the section it always does), and the step
    // to that neighbour in the buffer.
    bool face_installed[5];
    std::ptrdiff_t step[5];
    const auto sx = static_cast<std::ptrdiff_t>(buf.extent().x),
               sxy = sx * static_cast<std::ptrdiff_t>(buf.extent().y);
    for (int d = 0; d < 5; ++d) {
      const v3i dv = kFlowSides[d];
      face_installed[d] = installed_at(o + v3i{8, 8, 8} + dv * 16);
      step[d] = dv.x + dv.y * sx + dv.z * sxy;
    }
    for (int32_t cell = 0; cell < kSectionVolume; ++cell) {
      if (!is(w.liquid_ids, s.ids[static_cast<size_t>(cell)])) continue;
      const int32_t x = cell & 15, y = (cell >> 4) & 15, z = cell >> 8;
      const size_t i = buf.index(o.x + x, o.y + y, o.z + z);
      Chunk::LiquidCell l{cell, 0, Chunk::LiquidCell::kNoRoom};
      for (int d = 0; d < 5; ++d) {
        const v3i dv = kFlowSides[d];
        const bool crosses = (dv.x != 0 && (x + dv.x) >> 4 != 0) ||
                             (dv.y != 0 && (y + dv.y) >> 4 != 0) ||
                             (dv.z != 0 && (z + dv.z) >> 4 != 0);
        if (crosses && !face_installed[d]) {
          l.outside = static_cast<uint8_t>(l.outside | (1 << d));
        } else if (is(w.room_ids,
                      ids[static_cast<size_t>(static_cast<std::ptrdiff_t>(i) + step[d])])) {
          l.first_room = static_cast<uint8_t>(d);
          break;
        }
      }
      if (l.outside != 0 || l.first_room != Chunk::LiquidCell::kNoRoom) list.push_back(l);
    }
  }
  c.liquids_known = true;
}

// Step 5: the chunk's new sections into the map (loaded, not yet generated), the changes the
// chunk's output made in the margin to the neighbours or their pending writes.
void Mapgen::to_map(World& w, Slot& slot) {
  Map& map = server_.map();
  Chunk& c = slot.chunk;
  VoxelBuffer& buf = *slot.buffer;
  v3i late_lo = c.emax, late_hi = c.emin;
  bool late = false;
  // The pending writes read at the start, by section and cell.
  std::unordered_map<uint64_t, std::pair<ContentId, uint8_t>> held_at_start;
  c.late_writes = false;
  for (const Chunk::Held& h : c.pending)
    held_at_start[uint64_t{h.section} << 16 | static_cast<uint64_t>(h.cell)] = {h.id, h.state};
  // The every-load rules of the new sections wait for step 7.
  generated_callback_ = map.on_section_generated();
  map.set_on_section_generated({});
  // Which of the chunk's sections have pending writes now (one query).
  std::vector<uint8_t>& may_hold = slot.may_hold_pending;
  const v3i cmin = section_of(c.minp), cmax = section_of(c.maxp);
  map.pending_in_box(cmin, cmax, may_hold);
  const size_t cnx = static_cast<size_t>(cmax.x - cmin.x + 1),
               cny = static_cast<size_t>(cmax.y - cmin.y + 1);
  c.installed.clear();
  c.installed_changes.clear();
  auto note_installed = [&](v3i sp) {
    const Section* in = map.loaded_section(sp);
    c.installed.push_back(sp);
    c.installed_changes.push_back(in ? in->modified.changes() : 0);
  };
  for (size_t k = 0; k < c.sections.size(); ++k) {
    const v3i sp = c.sections[k];
    if (!c.install[k] || !c.built[k]) continue;
    std::unique_ptr<Section> s = std::move(c.built[k]);
    // Writes that chunks generated after this one was read left for it (generated
    // together, they spill over their borders into each other) go in over its own output.
    // Those it read at the start are in its output already, as far as the chunk-local hooks
    // left them.
    const size_t in_box =
        (static_cast<size_t>(sp.z - cmin.z) * cny + static_cast<size_t>(sp.y - cmin.y)) * cnx +
        static_cast<size_t>(sp.x - cmin.x);
    if (!may_hold[in_box]) {
      map.install_section(sp, std::move(s), true);
      note_installed(sp);
      continue;
    }
    bool written_late = false;
    for (const auto& [cell, write] : map.pending_writes(sp)) {
      const size_t i = static_cast<size_t>(cell);
      const ContentId id = server_.registry().content_id_for_stored(write.first);
      if (s->ids[i] == id && s->state[i] == write.second) continue;
      const auto read = held_at_start.find(uint64_t{k} << 16 | static_cast<uint64_t>(cell));
      if (read != held_at_start.end() && read->second == std::make_pair(id, write.second)) continue;
      s->ids[i] = id;
      s->state[i] = write.second;
      s->id_written(id);
      const v3i p = cell_of_index(sp, cell);
      late = true;
      written_late = true;
      c.late_writes = true;
      late_lo = {std::min(late_lo.x, p.x), std::min(late_lo.y, p.y), std::min(late_lo.z, p.z)};
      late_hi = {std::max(late_hi.x, p.x), std::max(late_hi.y, p.y), std::max(late_hi.z, p.z)};
    }
    map.install_section(sp, std::move(s), true);
    map.clear_pending_writes(sp);
    note_installed(sp);
    // Its cells differ from what the worker found its liquids in: the end of the chunk
    // compares it with the buffer as it does a section the hooks wrote.
    if (written_late) c.installed_changes.back() = kWrittenLate;
  }
  map.set_on_section_generated(generated_callback_);
  const std::vector<ContentId>& ids = buf.ids();
  const std::vector<uint8_t>& states = buf.states();
  // The light of the changed cells is computed again box by box: the late writes into the
  // chunk, then the changes of each neighbouring section (a box around all of them would
  // hold the whole chunk when two sides changed, and its light would all be computed anew).
  const bool lit = w.params.flags.light && map.voxel_hooks().relight_map_box;
  if (late && lit) map.voxel_hooks().relight_map_box(nullptr, late_lo, late_hi);
  for (size_t k = 0; k < c.sections.size(); ++k) {
    const v3i sp = c.sections[k];
    if (c.fills[k] == SectionFill::Unusable) continue;
    if (c.fills[k] == SectionFill::Fresh && c.inside(sp) && map.section_in_limits(sp)) continue;
    if (!c.touched[k] && !(c.fills[k] == SectionFill::Existing && c.inside(sp))) continue;
    // A section read as never generated may have been generated since (chunks generated
    // together): then the changes go into it and are lit like those of any other.
    // (An existing one may have been unloaded while the chunk was generated in the background.)
    const bool live = (c.fills[k] == SectionFill::Existing && map.load_section(sp)) ||
                      map.loaded_section(sp) != nullptr;
    // Set once a write found the section neither loaded nor stored: the other cells then
    // become pending writes as that write did, without asking the database again each.
    bool absent = false;
    v3i lo = c.emax, hi = c.emin;
    bool relight = false;
    auto write = [&](size_t i, int32_t cell) {
      if (ids[i] == c.ids_before[i] && states[i] == c.states_before[i]) return;
      if (ids[i] == kIdIgnore) return;
      const v3i p = cell_of_index(sp, cell);
      if (absent) {
        if (map.in_limits(p) && !map.is_unreadable(sp)) map.add_pending_write(p, ids[i], states[i]);
        return;
      }
      const bool written = map.set_raw(p, ids[i], states[i]);
      if (!live && map.in_limits(p) && !map.loaded_section(sp)) absent = true;
      if (!written || !live) return;
      relight = true;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    // Rows the passes left as read are passed over whole; the cells of the others in order.
    for_each_row(buf, sp, [&](size_t i, int32_t cell) {
      if (std::memcmp(&ids[i], &c.ids_before[i], 16 * sizeof(ContentId)) == 0 &&
          std::memcmp(&states[i], &c.states_before[i], 16) == 0)
        return;
      for (int32_t x = 0; x < 16; ++x) write(i + static_cast<size_t>(x), cell + x);
    });
    if (relight && lit) map.voxel_hooks().relight_map_box(nullptr, lo, hi);
  }
}

// Step 6: the generation hooks in registration order, each protected from the others.
void Mapgen::run_hooks(World&, Slot& s) {
  Chunk& c = s.chunk;
  context_ = std::make_unique<GenerationContext>(server_.map(), c.minp, c.maxp, c.seed);
  GenerationContext& ctx = *context_;
  ctx.spare_ = std::move(hook_buffer_);
  ctx.has_heightmap_ = c.has_heightmap;
  ctx.has_biome_map_ = c.has_biome_map;
  ctx.heightmap_ = std::move(c.heightmap);
  ctx.biome_map_ = std::move(c.biome_map);
  ctx.notices_ = std::move(c.notices);
  for (size_t i = 0; i < server_.hooks().generated.size(); ++i) {
    // A copy: a hook may register more hooks.
    const auto hook = server_.hooks().generated[i];
    try {
      hook(c.minp, c.maxp, c.seed);
    } catch (const std::exception& e) {
      error("a generation hook failed in the chunk at " + pos_text(c.minp) + ": " + e.what());
    } catch (...) {
      error("a generation hook failed in the chunk at " + pos_text(c.minp));
    }
  }
  hook_write_backs_ = ctx.buffer_write_backs();
  // Kept for the next chunk; a hook that generated another chunk meanwhile took the spare.
  hook_buffer_ = ctx.buffer_ ? std::move(ctx.buffer_) : std::move(ctx.spare_);
  context_.reset();
}

// Step 7: the sections are generated; their every-load rules run; liquid cells with room to
// flow beside or below them are queued.
void Mapgen::finish(World& w, Slot& slot) {
  Chunk& c = slot.chunk;
  Map& map = server_.map();
  for (const v3i& sp : c.installed)
    if (Section* s = map.loaded_section(sp)) s->generated = true;
  if (generated_callback_)
    for (const v3i& sp : c.installed)
      if (Section* s = map.loaded_section(sp)) generated_callback_(*s);
  generated_callback_ = nullptr;
  const auto& queue = map.voxel_hooks().queue_liquids;
  if (!queue) return;
  const std::vector<uint8_t>& liquid = w.liquid_ids;
  const std::vector<uint8_t>& room = w.room_ids;
  auto is = [](const std::vector<uint8_t>& table, ContentId id) {
    return id < table.size() && table[id] != 0;
  };
  // Neighbours inside the section are read from it, the others from the neighbouring
  // sections (looked up once; read through the map where a section is not wholly inside
  // the limits, or not loaded).
  const v3i lo = map.limit_min(), hi = map.limit_max();
  auto wholly_inside = [&](v3i sp) {
    const v3i o = section_origin(sp);
    return o.x >= lo.x && o.y >= lo.y && o.z >= lo.z && o.x + 15 <= hi.x && o.y + 15 <= hi.y &&
           o.z + 15 <= hi.z;
  };
  std::vector<v3i> cells;
  // The sections' liquid cells, in the order they were put into the map: those the passes
  // found with room beside them inside the chunk are queued as they are; the others are
  // tested here against the map beside the chunk.
  const bool known = c.liquids_known;
  // Writes that chunks generated with this one left for it went in over the worker's output,
  // and the ordinary hooks ran on the map after the chunk went in: where they changed a cell
  // of a section (a liquid placed, room made beside one), what the worker found may be stale
  // for it and for the sections whose liquids look into it, and their cells are tested.
  // changed: per section of the chunk's box (x fastest), whether they changed it.
  const v3i cmin = section_of(c.minp), cmax = section_of(c.maxp);
  const v3i cn = cmax - cmin + v3i{1, 1, 1};
  auto box_slot = [&](v3i sp) -> std::ptrdiff_t {
    const v3i d = sp - cmin;
    if (d.x < 0 || d.y < 0 || d.z < 0 || d.x >= cn.x || d.y >= cn.y || d.z >= cn.z) return -1;
    return (static_cast<std::ptrdiff_t>(d.z) * cn.y + d.y) * cn.x + d.x;
  };
  std::vector<uint8_t>& changed = slot.changed_by_hooks;
  changed.assign(static_cast<size_t>(cn.x) * static_cast<size_t>(cn.y) * static_cast<size_t>(cn.z),
                 0);
  if (known && (c.late_writes || !server_.hooks().generated.empty()) && slot.buffer) {
    const std::vector<ContentId>& ids = slot.buffer->ids();
    const std::vector<uint8_t>& states = slot.buffer->states();
    for (size_t n = 0; n < c.installed.size(); ++n) {
      const Section* s = map.loaded_section(c.installed[n]);
      if (!s) continue;
      // Not written since it went in (nor late): it holds what the worker found its liquids in.
      if (n < c.installed_changes.size() && c.installed_changes[n] != kWrittenLate &&
          s->modified.changes() == c.installed_changes[n])
        continue;
      const v3i sp = c.installed[n];
      const std::ptrdiff_t at = box_slot(sp);
      if (at < 0) continue;
      bool differs = false;
      for_each_row(*slot.buffer, sp, [&](size_t i, int32_t cell) {
        const size_t k = static_cast<size_t>(cell);
        if (!differs && (std::memcmp(&s->ids[k], &ids[i], 16 * sizeof(ContentId)) != 0 ||
                         std::memcmp(&s->state[k], &states[i], 16) != 0))
          differs = true;
      });
      changed[static_cast<size_t>(at)] = differs ? 1 : 0;
    }
  }
  // Whether what the worker found of a section's liquids still holds: neither the section
  // nor a section of the chunk beside it on a side liquids flow to was changed.
  auto still_sorted = [&](v3i sp) {
    if (!known) return false;
    const std::ptrdiff_t at = box_slot(sp);
    if (at < 0 || changed[static_cast<size_t>(at)]) return false;
    for (const v3i& d : kFlowSides) {
      const std::ptrdiff_t side = box_slot(sp + d);
      if (side >= 0 && changed[static_cast<size_t>(side)]) return false;
    }
    return true;
  };
  for (size_t n = 0; n < c.installed.size(); ++n) {
    const v3i sp = c.installed[n];
    Section* s = map.loaded_section(sp);
    if (!s) continue;
    const std::vector<ContentId>& held = s->content_ids();
    if (std::none_of(held.begin(), held.end(), [&](ContentId id) { return is(liquid, id); }))
      continue;
    Section* side[5];
    bool read[5] = {false, false, false, false, false};
    for (int d = 0; d < 5; ++d) {
      const v3i np = sp + kFlowSides[d];
      side[d] = wholly_inside(np) ? map.loaded_section(np) : nullptr;
    }
    // dir: the side's index; whether the neighbour there has room.
    auto room_at = [&](int32_t k, int dir) {
      const int32_t x = k & 15, y = (k >> 4) & 15, z = k >> 8;
      const v3i dv = kFlowSides[dir];
      const int32_t nx = x + dv.x, ny = y + dv.y, nz = z + dv.z;
      if (nx >= 0 && nx < 16 && ny >= 0 && ny < 16 && nz >= 0 && nz < 16)
        return is(room, s->ids[static_cast<size_t>((nz * 16 + ny) * 16 + nx)]);
      if (Section* other = side[dir]) {
        read[dir] = true;
        const int32_t i = ((nz & 15) * 16 + (ny & 15)) * 16 + (nx & 15);
        return is(room, other->ids[static_cast<size_t>(i)]);
      }
      return is(room, map.get_id(cell_of_index(sp, k) + dv));
    };
    if (still_sorted(sp)) {
      // The sides in order, as below: up to the first side inside the chunk with room.
      for (const Chunk::LiquidCell& l : c.liquids[n]) {
        bool flows = false;
        for (int d = 0; d < 5 && !flows; ++d)
          flows = d == l.first_room || ((l.outside >> d & 1) && room_at(l.cell, d));
        if (flows) cells.push_back(cell_of_index(sp, l.cell));
      }
    } else {
      for (int32_t k = 0; k < kSectionVolume; ++k) {
        if (!is(liquid, s->ids[static_cast<size_t>(k)])) continue;
        bool flows = false;
        for (int d = 0; d < 5 && !flows; ++d) flows = room_at(k, d);
        if (flows) cells.push_back(cell_of_index(sp, k));
      }
    }
    // A read through the map marks the section as used: the same for the reads above.
    for (int d = 0; d < 5; ++d)
      if (read[d]) map.get_id(section_origin(sp + kFlowSides[d]));
  }
  if (!cells.empty()) queue(cells);
}

}  // namespace engine
