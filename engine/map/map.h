// The world map: 16x16x16 sections of content ids with light and state bytes, block
// metadata with inventories, block timers, pending writes into never-generated sections,
// and the section store in the world's map database.
// Part of the engine's surface for games.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/defs.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/map/inventory.h"

namespace engine {

class Map;
class MapDatabase;
class VoxelBuffer;

// Key -> text metadata of one cell, with its block inventory. Every change (also of the
// inventory) marks the holding section modified; a pointer stays valid while the cell's
// section is loaded and its block is not replaced.
class BlockMeta {
 public:
  std::string get_string(const std::string& key) const;
  void set_string(const std::string& key, std::string_view value);  // "" removes
  int64_t get_int(const std::string& key) const;
  void set_int(const std::string& key, int64_t v);
  double get_float(const std::string& key) const;
  void set_float(const std::string& key, double v);  // plain number form
  bool contains(const std::string& key) const { return fields_.count(key) > 0; }
  std::vector<std::string> keys() const;
  const std::map<std::string, std::string>& fields() const { return fields_; }
  Inventory& inventory() { return inventory_; }
  const Inventory& inventory() const { return inventory_; }
  bool empty() const { return fields_.empty() && inventory_.empty(); }
  // {fields = {key = "text", ...}, inventory = {list = {"item string", "", ...}, ...}}
  Value to_table() const;
  bool from_table(const Value& t);  // false, changing nothing, for a malformed table
  void clear();

 private:
  friend class Map;
  std::map<std::string, std::string> fields_;
  Inventory inventory_;
  std::function<void()> on_change_;
  void changed() {
    if (on_change_) on_change_();
  }
};

struct BlockTimer {
  double timeout = 0;
  double elapsed = 0;
  bool started = false;  // only started timers are kept and saved
};

// A handle on one cell's timer. Calls on a cell that is not loaded change nothing (a
// warning is logged for writes); reads give a stopped timer.
class TimerRef {
 public:
  TimerRef(Map* map, v3i pos) : map_(map), pos_(pos) {}
  void start(double timeout);  // elapsed 0; replaces a running timer
  void set(double timeout, double elapsed);
  void stop();
  bool is_started() const;
  double get_timeout() const;
  double get_elapsed() const;

 private:
  Map* map_;
  v3i pos_;
};

// A static object stored in a section (an entity that is not active).
struct StaticObject {
  std::string kind;
  v3f pos;
  std::string data;
  double saved_at = 0;  // game time
};

enum class SectionState { NeverGenerated, Stored, Loaded, Active };

// Whether a section differs from its stored record. Each time it is set, a change is
// counted, so that a copy made while the count had some value is known to be current while
// the count keeps it. The changes of all sections are counted together as well: while that
// count keeps a value, no section changed.
class ChangeFlag {
 public:
  ChangeFlag& operator=(bool on) {
    on_ = on;
    if (on) {
      ++changes_;
      all_changes_.fetch_add(1, std::memory_order_relaxed);
    }
    return *this;
  }
  operator bool() const { return on_; }
  uint64_t changes() const { return changes_; }
  static uint64_t all_changes() { return all_changes_.load(std::memory_order_relaxed); }

 private:
  bool on_ = false;
  uint64_t changes_ = 0;
  static inline std::atomic<uint64_t> all_changes_{0};
};

// (A member that goes into the stored record and changes without `modified` being set, as
// the times do, must also be refreshed where a background save reuses an earlier copy.)
struct Section {
  Section() = default;
  // A section whose cell arrays have their full size and unspecified contents, for a maker
  // that writes every cell (a new chunk's sections, a decoded record): the arrays of
  // sections destroyed before are reused while some are kept, which spares the system
  // handing out and clearing fresh memory for each.
  struct Unfilled {};
  explicit Section(Unfilled);
  Section(const Section&) = default;
  Section(Section&&) = default;
  Section& operator=(const Section&) = default;
  Section& operator=(Section&&) = default;
  // Keeps its cell arrays for the next unfilled section while fewer than kKeptArrays are
  // kept (at 16 KiB each, a few chunks' worth), else frees them.
  ~Section();
  static constexpr size_t kKeptArrays = 1024;

  v3i pos;  // section key
  std::vector<ContentId> ids = std::vector<ContentId>(kSectionVolume, kIdAir);
  std::vector<uint8_t> light = std::vector<uint8_t>(kSectionVolume, 0);
  std::vector<uint8_t> state = std::vector<uint8_t>(kSectionVolume, 0);
  std::map<int32_t, BlockMeta> meta;     // cell index -> metadata
  std::map<int32_t, BlockTimer> timers;  // cell index -> timer
  std::vector<StaticObject> static_objects;
  double timestamp = 0;        // game time of the last save
  bool generated = true;       // false while its chunk is being generated
  ChangeFlag modified;         // set by every writer of the stored parts
  double last_access = 0;      // game time of the last read or write
  double inactive_since = -1;  // game time when it last became inactive (-1: unknown)
  bool active = false;         // inside the active area (update_active_sections)
  // It became active or inactive since its last save, so its stored times are out of date.
  bool activity_changed = false;
  // Unloading's bookkeeping (the map's own): what the section waits for, and the last use
  // it waits under while it waits for its time.
  uint8_t unload_wait = 0;
  double unload_noted = 0;

  // The content ids that may be among the cells: every id a cell holds is listed (each once),
  // so that a search for some blocks skips the sections that list none of them. Worked out
  // from the cells when asked; every writer of `ids` reports the id it wrote (id_written),
  // or that the cells were replaced wholesale (ids_changed).
  const std::vector<ContentId>& content_ids() const;
  // The same list as bits: bit (id % 256) is set for each id listed, so that a test for a
  // set of ids with its own bits (`id_bits_of`) finds most sections that hold none of them
  // without a look at the list.
  using IdBits = std::array<uint64_t, 4>;
  const IdBits& content_id_bits() const {
    content_ids();
    return id_bits_;
  }
  static void add_id_bit(IdBits& bits, ContentId id) {
    bits[(id >> 6) & 3] |= uint64_t{1} << (id & 63);
  }
  static bool bits_meet(const IdBits& a, const IdBits& b) {
    return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
  }
  void id_written(ContentId id) {
    if (content_ids_known_ &&
        std::find(content_ids_.begin(), content_ids_.end(), id) == content_ids_.end()) {
      content_ids_.push_back(id);
      add_id_bit(id_bits_, id);
      lists_changed();
    }
  }
  void ids_changed() {
    content_ids_known_ = false;
    lists_changed();
  }
  // Counts the changes of any section's list (an id added, the cells replaced), in every
  // map and generation buffer, so that what was worked out from the lists of many sections
  // is known to hold while the count keeps its value.
  static uint64_t content_lists_version() { return lists_version_.load(std::memory_order_relaxed); }

 private:
  static void lists_changed() { lists_version_.fetch_add(1, std::memory_order_relaxed); }
  static inline std::atomic<uint64_t> lists_version_{0};
  mutable std::vector<ContentId> content_ids_;
  mutable IdBits id_bits_ = {};
  mutable bool content_ids_known_ = false;
};

// What the map needs of its server: registry, log, settings, game clock and world folder.
struct MapContext {
  Registry& registry;
  Logger& log;
  const Settings& settings;
  const Clock& clock;
  std::filesystem::path world_path;  // map.sqlite lives here; empty: an in-memory database
  int chunksize = 5;                 // generator setting, for the world limits
};

// Sections whose active state changed in one update, in (z, y, x) order.
struct ActiveChanges {
  std::vector<std::pair<v3i, double>>
      activated;  // with the seconds it was inactive (timers caught up)
  std::vector<v3i> deactivated;
};

// Entry points of the world simulation used by voxel buffers; empty functions do nothing.
struct VoxelHooks {
  // Recomputes the light of a box inside the buffer (honouring the buffer's set_light floors).
  std::function<void(VoxelBuffer& buffer, v3i p1, v3i p2, bool shadow)> compute_light;
  // Recomputes the light of the map in a box that a write-back changed; the buffer that
  // wrote (null for other writers) keeps the light levels set_light put into it.
  std::function<void(const VoxelBuffer* buffer, v3i p1, v3i p2)> relight_map_box;
  // Queues liquid cells for the liquid ticks.
  std::function<void(const std::vector<v3i>& cells)> queue_liquids;
};

class Map {
 public:
  explicit Map(MapContext context);
  ~Map();
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Block access. Reads never load a section.
  Node get_block(v3i p);  // {"ignore",0,0} when not loaded or outside the limits
  std::optional<Node> get_block_or_absent(v3i p);
  ContentId get_id(v3i p);  // kIdIgnore when not loaded
  uint8_t get_state(v3i p);
  uint8_t get_light_byte(v3i p);
  // Loads a stored section first; a never-generated cell takes a pending write. Then the old
  // block's on_destruct, the write (metadata and timer cleared), the old after_destruct, the
  // new on_construct, then the block-changed callback, which hears of the block the write
  // replaced (as on_destruct left it; after_destruct gets the block from before on_destruct).
  // False outside the limits, for "ignore", or for a section whose stored record is unreadable.
  bool set_block(v3i p, const Node& node);
  // The same by content id, for callers that write many cells of ids they hold (no name
  // look-up per cell).
  bool set_block(v3i p, ContentId id, uint8_t state);
  // Name and state byte only: metadata, timer and light byte stay; no handler; nothing at all
  // when both are equal already.
  bool swap_block(v3i p, const Node& node);
  bool remove_block(v3i p) { return set_block(p, Node{"air", 0, 0}); }
  void set_blocks(const std::vector<v3i>& list, const Node& node);
  void run_construct(v3i p);
  // Raw writes of id/state (no handlers, no light or liquid updates): voxel write-back, generation.
  // Loads a stored section; a never-generated cell takes a pending write.
  bool set_raw(v3i p, ContentId id, uint8_t state, std::optional<uint8_t> light = std::nullopt);
  void set_light_byte(v3i p, uint8_t light);

  // Metadata and timers (absent / invalid for cells not loaded).
  BlockMeta* meta(v3i p);  // creates empty metadata for a loaded cell (warning when not loaded)
  const BlockMeta* find_meta(v3i p);
  TimerRef timer(v3i p) { return TimerRef(this, p); }
  BlockTimer* timer_state(v3i p, bool create);
  // Test seam: runs the block's on_timer at once with the timer's elapsed time (0 without a
  // timer), applying the restart rules. False when not loaded or the block has no on_timer.
  bool fire_timer(v3i p);
  // One step of the block timers of the given sections (visited in (z, y, x) order).
  void step_timers(double dtime, const std::vector<v3i>& active_sections);
  // Catch-up: adds T seconds to the elapsed time of every timer of the section.
  void add_inactive_time(Section& s, double T);
  // Marks exactly these loaded sections active: newly active ones get their timer catch-up
  // (the game time since they became inactive), the others become inactive now.
  ActiveChanges update_active_sections(const std::vector<v3i>& active);

  // Sections.
  SectionState section_state(v3i section);
  // The states of the sections of the box smin ... smax (section keys; x fastest, then y, then
  // z), as section_state gives them one by one, with one query of the database for all the
  // sections not in memory.
  void section_states(v3i smin, v3i smax, std::vector<SectionState>& out);
  Section* loaded_section(v3i section);  // nullptr when not in memory
  // Loads a stored section from the database (forced loading); nullptr when never generated,
  // outside the limits, or when its record cannot be read (then is_unreadable is true).
  Section* load_section(v3i section);
  // Loads the section, or generates it when it was never generated (through the generator
  // set with set_generator, else the built-in flat default); nullptr outside the limits or
  // for an unreadable record.
  Section* prepare_section(v3i section);
  // The hook area loading uses to have a never-generated section generated: it installs the
  // section (and its chunk's others) and returns true, or false when generation failed.
  void set_generator(std::function<bool(v3i section)> fn) { generator_ = std::move(fn); }
  // The hook that generates many never-generated sections at once (their chunks in the
  // order of the list); without it they are generated one by one.
  void set_batch_generator(std::function<void(const std::vector<v3i>& sections)> fn) {
    batch_generator_ = std::move(fn);
  }
  // prepare_section for each section of the list, in its order; the never-generated ones
  // go to the batch generator first. False when any of them could not be prepared.
  bool prepare_sections(const std::vector<v3i>& sections);
  // Whether prepare_sections hands never-generated sections to the batch generator.
  bool batch_generation() const { return generator_ && batch_generator_; }
  // A stored record that could not be read this run: left untouched, never generated over.
  bool is_unreadable(v3i section) const { return unreadable_.count(section) > 0; }
  bool in_limits(v3i p) const;
  // A position (of an object or player) whose cell is inside the limits; false when not finite.
  bool position_in_limits(v3f p) const;
  bool section_in_limits(v3i section) const;
  v3i limit_min() const { return limit_min_; }
  v3i limit_max() const { return limit_max_; }
  std::vector<v3i> loaded_sections() const;  // (z, y, x) order
  // Changes whenever a section is loaded, installed or dropped: what was computed from
  // the set of loaded sections still holds while it keeps its value.
  uint64_t sections_version() const { return sections_version_; }
  void mark_modified(v3i p);  // p is a cell position
  // While off, reads (get_block, get_id) leave a section's last use as it was, so that
  // the liquid tick looking at its queued cells does not keep a left area loaded; writes
  // always count.
  void set_reads_count_as_use(bool on) { reads_count_as_use_ = on; }
  bool reads_count_as_use() const { return reads_count_as_use_; }
  void mark_section_modified(v3i section);

  // Pending writes into never-generated sections, kept in memory and written with each save.
  bool add_pending_write(v3i p, ContentId id, uint8_t state);
  // Cell index -> (block name, state byte), in cell order.
  std::vector<std::pair<int32_t, std::pair<std::string, uint8_t>>> pending_writes(v3i section);
  // For every section of the box smin ... smax (order as section_states): 1 when it may hold
  // pending writes (kept in memory or stored), 0 when pending_writes would give none; one
  // query of the database.
  void pending_in_box(v3i smin, v3i smax, std::vector<uint8_t>& out);
  void clear_pending_writes(v3i section);
  // Installs a freshly generated section (from the map generator): marked modified and
  // inactive; then the section-generated callback runs.
  // `ids_listed`: the section's content_ids() is already current (its maker listed them).
  Section& install_section(v3i section, std::unique_ptr<Section> s, bool ids_listed = false);

  // Saving: the modified sections (everything: all loaded ones) and the pending writes, in
  // one transaction, after the saving callback has seen every loaded section.
  // Waits for a background save that is still running first.
  bool save(bool everything);
  // The save at shutdown: the same for the modified sections; of those whose stored times
  // are out of date (active ones, and those that became active or inactive since they were
  // last saved) only the times are written, beside their record; the others are stored as
  // they are.
  bool save_for_shutdown();
  // The periodic save without the wait: copies the modified sections and the changed
  // pending writes, and a writer thread stores the copies in one transaction over a second
  // connection to the database. Until it has finished, the copied sections stay loaded and
  // nothing else writes to the database. False when nothing was started (one is running,
  // or the map has no file: an in-memory database has no second connection).
  bool start_background_save();
  bool background_save_running() const { return background_ != nullptr; }
  // When the running background save has finished: takes in its outcome (a failure marks
  // its sections modified again) and returns it; absent while it still runs or when none
  // runs.
  std::optional<bool> poll_background_save();
  // Waits for the running background save and returns its outcome (true when none runs).
  bool wait_background_save();
  struct BackgroundSave;  // the running save's copies (map_background_save.h)
  // Saves the section when modified (after the saving callback) and drops it; false (and the
  // section stays) when it could not be saved.
  bool unload_section(v3i section);
  // Unloads inactive sections outside every keep range (Chebyshev distance in sections from
  // the centres) unused for section_unload_timeout seconds. Returns how many were dropped.
  size_t unload_unused(const std::vector<v3i>& keep_centres, int keep_range);
  MapDatabase& database();

  // Called for each section freshly loaded from disk (load-time rules, static objects).
  void set_on_section_loaded(std::function<void(Section&)> fn) { on_loaded_ = std::move(fn); }
  // Called for each freshly generated section once installed (every-load rules).
  void set_on_section_generated(std::function<void(Section&)> fn) { on_generated_ = std::move(fn); }
  // The map generator holds the callback back while a chunk's hooks run, then calls it.
  const std::function<void(Section&)>& on_section_generated() const { return on_generated_; }
  // Called before a section is saved or unloaded (the object store writes its entities).
  void set_on_section_saving(std::function<void(Section&, bool unloading)> fn) {
    on_saving_ = std::move(fn);
  }
  // Called after every block change (light, liquids, support: the world simulation hooks in).
  void set_on_block_changed(std::function<void(v3i, ContentId old_id, ContentId new_id)> fn) {
    on_changed_ = std::move(fn);
  }
  VoxelHooks& voxel_hooks() { return voxel_hooks_; }
  Registry& registry() { return ctx_.registry; }
  Logger& log() { return ctx_.log; }
  double now() const { return ctx_.clock.game_time_precise(); }

 private:
  friend class TimerRef;
  // The pending writes of one never-generated section, read from the database on first use.
  struct PendingEntry {
    std::map<int32_t, std::pair<std::string, uint8_t>> writes;
    bool dirty = false;       // differs from the database
    bool unreadable = false;  // the stored record is damaged: left as it is, no new writes
  };
  enum class Write { Loaded, Pending, Refused };
  // The section of a cell for a write: loaded, or loaded from the database now; nullptr when
  // never generated (how says `kind`).
  Section* section_for_write(v3i p, Write& kind);
  Section* find_loaded(v3i section);
  void wire(Section& s);
  void wire_meta(Section& s, BlockMeta& m);
  BlockTimer* timer_for_write(v3i p);
  void note_timer_write(v3i p);
  bool run_timer(v3i p, Section* s, int32_t index);
  void generate_default(v3i section);
  PendingEntry* pending_entry(v3i section, bool create);
  // Writes the sections' records, and for those of `times_only` (unchanged since they were
  // stored) only their stored times, in one transaction with the changed pending writes.
  bool write_sections(const std::vector<Section*>& list,
                      const std::vector<Section*>& times_only = {});
  // Saves the records of the sections `wanted` picks, and the times of those that only
  // `times_wanted` picks.
  bool save_where(bool (*wanted)(const Section& s),
                  bool (*times_wanted)(const Section& s) = nullptr);
  bool take_in_background_save();
  bool in_background_save(v3i section) const;
  // Unloading: a loaded section waits for its unload time in unload_queue_ (by the last use
  // noted, which may be older than its last use: it is looked at again when it comes up), or,
  // once its time has come, in a list of what else keeps it: being active, lying in a keep
  // range, or a background save that still writes it. It is looked at again only when that
  // may have ended.
  enum UnloadWait : uint8_t { kWaitTime, kWaitActive, kWaitKept, kWaitWriting, kWaitGoing };
  struct UnloadNote {
    double last_use;
    v3i section;
    bool operator>(const UnloadNote& o) const { return last_use > o.last_use; }
  };
  void note_for_unload(Section& s);
  void log_error(const std::string& text);
  void log_warning(const std::string& text);

  MapContext ctx_;
  v3i limit_min_, limit_max_;
  std::unordered_map<v3i, std::unique_ptr<Section>> sections_;
  uint64_t sections_version_ = 0;
  std::priority_queue<UnloadNote, std::vector<UnloadNote>, std::greater<>> unload_queue_;
  std::unordered_set<v3i> waiting_active_, waiting_kept_, waiting_writing_;
  std::vector<v3i> deactivated_since_unload_;  // sections that left the active area
  std::vector<v3i> active_sections_;           // marked active by update_active_sections, sorted
  std::vector<v3i> keep_centres_;              // of the last unload pass, sorted
  int keep_range_ = -1;
  std::set<v3i> timer_sections_;     // sections that may hold timers, (z, y, x) order
  Section* last_section_ = nullptr;  // cache of the last looked-up section
  bool reads_count_as_use_ = true;
  size_t dropped_since_trim_ = 0;  // sections unloaded since the allocator was last trimmed
  std::set<v3i> unreadable_;
  std::map<v3i, PendingEntry> pending_;
  std::unique_ptr<MapDatabase> db_;
  // The sections whose stored times are kept beside their record (MapDatabase::Times).
  std::unordered_set<v3i> stored_times_;
  // The background save's own connection and its log, whose lines are handed on to the
  // server's log on the server thread.
  Logger writer_log_;
  std::unique_ptr<MapDatabase> writer_db_;
  std::unique_ptr<BackgroundSave> background_;
  // Copy buffers kept between background saves (map_background_save.h).
  class SaveCopyPool;
  std::unique_ptr<SaveCopyPool> copy_pool_;
  std::function<bool(v3i)> generator_;
  std::optional<ContentId> default_stone_;
  // The cells whose on_timer runs now (nested calls stack up), each with whether its
  // handler started or stopped that cell's timer.
  std::vector<std::pair<v3i, bool>> timer_watch_;
  std::function<void(Section&)> on_loaded_;
  std::function<void(Section&)> on_generated_;
  std::function<void(const std::vector<v3i>&)> batch_generator_;
  std::function<void(Section&, bool)> on_saving_;
  std::function<void(v3i, ContentId, ContentId)> on_changed_;
  VoxelHooks voxel_hooks_;
};

}  // namespace engine
