// The map generator: chunks generated on demand from the world seed and the registered biomes, ores
// and decorations.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/local_chunk.h"
#include "engine/mapgen/mapgen_defs.h"
#include "engine/mapgen/mapgen_params.h"

namespace engine {

class Server;
class VoxelBuffer;
class WorkerPool;
struct Section;

// Timings of the steps of the last generated chunk, in seconds (the benchmarks read them),
// which add up to the whole chunk: the reads of the map (calling thread); the engine's passes
// and the chunk-local hooks (on whichever thread ran them); then on the calling thread the
// map writes, the generation hooks and the end (every-load rules, liquids queued).
struct PassTimes {
  double read = 0, terrain = 0, caves = 0, biomes = 0, ores = 0, decorations = 0, local_hooks = 0,
         light = 0, to_map = 0, hooks = 0, finish = 0;
};

// Totals over every chunk generated so far, in seconds (the benchmarks read them): the
// engine's passes (on whichever thread ran them) and the part of them that ran on the
// calling thread (no worker threads), the reads of the map before the passes and the rest
// after them (map, hooks, the end) on the calling thread, and the time the calling thread
// waited for chunks on the worker threads. The calling thread spent reads + commits + waits
// + passes_here.
struct GenerationTotals {
  size_t chunks = 0;
  double passes = 0, passes_here = 0, reads = 0, commits = 0, waits = 0;
};

class Mapgen {
 public:
  // Installs itself as the map's generator; the host gives spawn_level and surface_height
  // to the players' spawn rule.
  explicit Mapgen(Server& server);
  ~Mapgen();
  Mapgen(const Mapgen&) = delete;
  Mapgen& operator=(const Mapgen&) = delete;

  // --- Registration (while packages load; an invalid definition throws RegistrationError,
  // a call after loading logs an error and gives absent) ---------------------------------
  std::optional<BiomeId> register_biome(BiomeDef def);
  std::optional<uint32_t> register_ore(OreDef def);
  std::optional<uint32_t> register_decoration(DecorationDef def);
  void clear_registered_biomes();
  void clear_registered_ores();
  void clear_registered_decorations();
  // Empties the schematic cache (the schematics module's).
  void clear_registered_schematics();
  // Decorations whose placements are recorded as notices for the generation hooks.
  void request_notices(const std::vector<uint32_t>& decoration_ids);
  // A generation hook that works on the chunk alone (local_chunk.h gives what it may read and
  // write); it runs on the worker threads, before light and before the ordinary hooks
  // (`ServerHooks::generated`). `name` names it in log lines.
  void register_chunk_local_hook(std::string name, ChunkLocalHook hook);

  // Biome ids: 0 "default", registered biomes 1, 2, ... in registration order.
  std::optional<BiomeId> biome_id(const std::string& name) const;
  std::optional<std::string> biome_name(BiomeId id) const;
  const std::vector<BiomeDef>& registered_biomes() const { return biomes_; }
  const std::vector<OreDef>& registered_ores() const { return ores_; }
  const std::vector<DecorationDef>& registered_decorations() const { return decorations_; }
  std::optional<uint32_t> decoration_id(const std::string& name) const;

  // --- Settings and queries -------------------------------------------------------------
  // The generator settings in effect (read again while packages load, fixed afterwards).
  const MapgenParams& params();
  // The biome at a position with its column's heat and humidity, computed as generation
  // does whether or not the chunk exists; absent for "singlenode" and "v6".
  std::optional<BiomeData> biome_data(v3i pos);
  // The height of the first air cell above the surface of a suitable column: "flat" g + 1
  // when g >= water_level; "terrain" and "v6" h + 1 when water_level <= h <= water_level + 16;
  // absent otherwise and always for "singlenode".
  std::optional<int> spawn_level(int x, int z);
  // The surface height h of a column as the base terrain lays it (absent for "singlenode").
  std::optional<int> surface_height(int x, int z);

  // --- Chunks ---------------------------------------------------------------------------
  // The lowest cell of the chunk holding a cell, and the chunk's seed.
  v3i chunk_min(v3i cell);
  v3i chunk_max(v3i cell);
  uint32_t chunk_seed(v3i minp) const;
  // Generates the chunk holding the section unless it exists (the map's generator hook).
  // False, with an error, while another chunk is being generated (never re-entrant).
  bool generate_section(v3i section);
  // Generates the chunks holding the never-generated sections of the list, in the order of
  // their first sections in it, in groups of kGenerationGroup chunks: each chunk of a group
  // reads the map as it stood before the group; the engine's passes of the group's chunks
  // run side by side on the worker threads; the writes to the map, the generation hooks and
  // the rest run on the calling thread, chunk by chunk in that order. The same list gives
  // the same map whatever the number of threads. Refused, with an error, while another
  // chunk is being generated.
  void generate_sections(const std::vector<v3i>& sections);
  // The worker threads generation uses: the platform setting `mapgen_threads`, by default
  // the number of cores the process may run on (its CPU affinity) less one; 0 runs every
  // pass on the calling thread.
  int worker_threads() const;
  static constexpr size_t kGenerationGroup = 8;
  // --- Generation in the background: the caller (the server's step) waits for no chunk ---
  // Queues the chunks holding the never-generated sections of the list behind those queued
  // before, in the order of their first sections in it; the chunks of one call are made in
  // groups of kGenerationGroup as generate_sections makes them, each group reading the map
  // as it stands when the group before it is done. Chunks queued already are passed over.
  void queue_sections(const std::vector<v3i>& sections);
  // Puts at most max_chunks queued chunks whose passes have finished into the map, in queue
  // order (their hooks and the rest run here), and starts the next group as soon as one is
  // done. Waits for no chunk still on a worker thread; without worker threads the passes of
  // the chunks it puts in run here. With a limit (max_chunks below SIZE_MAX) one call either
  // starts a group (its map reads) or puts chunks in, never both, so that a step pays for
  // the reads of a group and for a chunk's commit in different steps. Returns the number
  // of chunks still queued.
  size_t generate_queued(size_t max_chunks);
  // Chunks queued and not yet in the map.
  size_t queued_chunks() const;
  // Waits until the worker threads have finished the passes of the group in flight, so that
  // the next steps put its chunks in without waiting for them (the steps of a test run far
  // faster than the workers).
  void wait_for_workers();
  // Allocates the buffers of the first `count` slots that have none yet on the worker
  // threads, side by side, and waits for them: the first group of chunks a player makes
  // pays the memory's page faults of one buffer, not of each in turn (about 30 ms for a
  // group). Without workers it does nothing (each slot's buffer is made at its first
  // read). What is generated is the same either way.
  void prepare_buffers(size_t count);
  // During the generation hooks of a chunk: what they see; null at any other time.
  GenerationContext* generation_context() { return context_.get(); }
  bool generating() const { return generating_; }
  const PassTimes& last_pass_times() const { return times_; }
  const GenerationTotals& totals() const { return totals_; }
  // How many times the generation hooks of the last generated chunk wrote the shared
  // buffer back (0: no hook wrote it).
  size_t last_hook_write_backs() const { return hook_write_backs_; }
  // The cells of the last generated chunk that its chunk-local hooks changed, and whether
  // they asked for light of their own (floors, or light without shadow).
  size_t last_local_changes() const { return local_changes_; }
  bool last_local_light() const { return local_light_; }

 private:
  struct World;
  struct Chunk;
  struct Slot;
  World& world();
  // The working state of a chunk on slot i (made, or remade for another world, on demand).
  Slot& slot(World& w, size_t i);
  void generate_chunk(World& w, v3i minp);
  // Steps 1 and 2 up to the base terrain: the buffer's box and what the map holds for it
  // (calling thread).
  void start_chunk(World& w, Slot& s, v3i minp);
  // Base terrain, pending writes, ores, decorations and light (any thread: reads only the
  // resolved world and the slot's own state).
  void compute_chunk(World& w, Slot& s);
  // Map, hooks and the end (calling thread).
  void commit_chunk(World& w, Slot& s);
  // compute_chunk on the calling thread, counted as such.
  void compute_here(World& w, Slot& s);
  void read_map(World& w, Slot& s);
  void fill_terrain(World& w, Slot& s);
  static bool always_compared(const Chunk& c, size_t k);
  void chunk_output(World& w, Slot& s);
  // The biome and height maps of the chunk, for the hooks.
  void chunk_maps(Slot& s);
  // The chunk's sections made from the buffer, ready to go into the map, and their liquids.
  void build_sections(World& w, Slot& s);
  void find_liquids(World& w, Slot& s);
  // The chunk-local hooks in registration order, each protected from the others.
  void run_local_hooks(World& w, Slot& s);
  // Logs what the chunk-local hooks of a chunk did wrong (refused writes once per hook).
  void report_local_hooks(const Slot& s);
  void to_map(World& w, Slot& s);
  void run_hooks(World& w, Slot& s);
  void finish(World& w, Slot& s);
  // Logs, once per name, the block names the resolved world met without a definition.
  void report_unknown_blocks(const World& w);
  bool check_open(const char* what);
  void error(const std::string& text);
  struct Background;
  // The next queued group: its chunks read the map and go to the worker threads.
  void start_queued_group(World& w);
  // Puts the rest of the group in flight into the map, waiting for its passes (before the
  // slots are used for anything else).
  void finish_queued_group();
  // Puts the next chunk of the group in flight into the map: its passes run here first when
  // no worker thread has them (with worker threads they must have finished).
  void commit_next_queued();

  Server& server_;
  std::vector<BiomeDef> biomes_;
  std::vector<OreDef> ores_;
  std::vector<DecorationDef> decorations_;
  std::set<uint32_t> notify_;
  struct LocalHook {
    std::string name;
    ChunkLocalHook hook;
  };
  std::vector<LocalHook> local_hooks_;
  std::set<size_t> refusals_logged_;  // chunk-local hooks whose refused writes were logged
  std::unique_ptr<World> world_;
  bool dirty_ = true;
  bool generating_ = false;
  std::set<std::string> role_errors_;  // each logged once
  std::set<std::string> unknown_blocks_logged_;
  std::unique_ptr<GenerationContext> context_;
  // The hooks' shared buffer, kept from one chunk to the next for its memory.
  std::unique_ptr<VoxelBuffer> hook_buffer_;
  // Working states of chunks, kept between chunks: slot 0 for chunks generated one at a
  // time, the others while chunks are generated side by side.
  std::vector<std::unique_ptr<Slot>> slots_;
  std::unique_ptr<WorkerPool> pool_;
  // The queue of background generation and its group in flight (its jobs use the slots).
  std::unique_ptr<Background> background_;
  uint64_t world_serial_ = 0;
  // The general random generator's state at the first chunk: the base of every chunk's
  // random seed.
  std::optional<uint64_t> random_base_;  // counts the resolved worlds (a slot's terrain is of one)
  PassTimes times_;
  GenerationTotals totals_;
  size_t hook_write_backs_ = 0;
  size_t local_changes_ = 0;
  bool local_light_ = false;
  // The map's section-generated callback, held back while a chunk's hooks run.
  std::function<void(Section&)> generated_callback_;
};

}  // namespace engine
