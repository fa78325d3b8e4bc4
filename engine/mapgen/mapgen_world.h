// The generator's resolved state of a world (settings, roles, biomes, ores, decorations and
// the terrain objects with their noises), built at the first generation after loading, and
// the working record of one chunk being generated. Private to the map generator.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/mapgen/base_terrain.h"
#include "engine/mapgen/biomes.h"
#include "engine/mapgen/chunk_cells.h"
#include "engine/mapgen/decorations.h"
#include "engine/mapgen/generation_light.h"
#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/ores.h"
#include "engine/mapgen/possible_biomes.h"
#include "engine/mapgen/roles.h"
#include "engine/mapgen/v6_trees.h"

namespace engine {

struct Mapgen::World {
  MapgenParams params;
  uint64_t seed = 0;
  RoleIds roles;
  BiomeSet biomes;
  std::unique_ptr<BaseTerrain> terrain;
  std::unique_ptr<V6Trees> v6;
  std::vector<ResolvedOre> ores;
  std::vector<ResolvedDecoration> decorations;
  IdSet liquids, floodable;
  // By content id (at least up to air): a liquid; room for a liquid to flow into (air or
  // floodable).
  std::vector<uint8_t> liquid_ids, room_ids;
  LightTable light;
  // Ore and decoration biome lists apply ("flat" and "terrain" with `biomes`).
  bool biome_lists = false;
  // What the registry held when this was built.
  size_t block_count = 0, alias_count = 0;
  // The chunk-local hooks as they stood when this was built (workers read them).
  std::vector<LocalHook> local_hooks;
  // Block names of biomes, ores and decorations without a definition, in the order met
  // (aliases resolved); logged when chunks are generated.
  std::vector<std::string> unknown_blocks;
};

// The lowest cell of the chunk holding a cell.
v3i chunk_min_of(const MapgenParams& params, v3i cell);

// The sides a generated liquid may flow to, in the order they are tested: +x, -x, +z, -z,
// below.
inline constexpr v3i kFlowSides[5] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}};

// How a section of the generation buffer was filled.
enum class SectionFill : uint8_t {
  Fresh,     // never generated: base terrain and its pending writes
  Existing,  // generated before: read from the map
  Unusable,  // an unreadable record: "ignore", never written
};

struct Mapgen::Chunk {
  v3i minp, maxp, emin, emax;
  uint32_t seed = 0;
  uint64_t random_seed = 0;        // LocalChunk::random_seed
  std::vector<v3i> sections;       // covered sections, buffer order (x fastest, then y, z)
  std::vector<SectionFill> fills;  // per covered section
  std::vector<uint8_t> fresh;      // per covered section: base terrain wanted
  std::vector<uint8_t> touched;    // per covered section: the chunk's output may have changed it
  std::vector<uint8_t> install;    // per covered section: one of the chunk's, put into the map
  std::vector<std::unique_ptr<Section>> built;  // per covered section: made to be installed
  // Per section put into the map (in that order): its liquid cells that may flow, each with
  // the sides (bits of kFlowSides) to test on the map and the first side inside the chunk
  // with room (kNoRoom: none), before which those sides are tested.
  struct LiquidCell {
    static constexpr uint8_t kNoRoom = 5;
    int32_t cell;
    uint8_t outside;
    uint8_t first_room;
  };
  std::vector<std::vector<LiquidCell>> liquids;
  bool liquids_known = false, late_writes = false;
  std::vector<uint8_t> held;  // per buffer cell: holds a pending write
  std::vector<size_t> held_cells;
  std::vector<ContentId> held_ids;
  std::vector<uint8_t> held_states;
  // The buffer after filling, in the rows of the sections not installed (margin changes are
  // found by it); the other rows hold what an earlier chunk left. Kept at its size by clear().
  std::vector<ContentId> ids_before;
  std::vector<uint8_t> states_before;
  // Pending writes of the never-generated covered sections: (section index, buffer cell,
  // content id, state byte), read from the map before the passes run.
  struct Held {
    size_t section;
    int32_t cell;
    ContentId id;
    uint8_t state;
  };
  std::vector<Held> pending;
  std::map<uint32_t, std::vector<v3i>> notices;
  std::vector<v3i> installed;  // the sections of the chunk put into the map
  // Each installed section's count of changes (Section::modified) right after it went in.
  std::vector<uint64_t> installed_changes;
  // The maps the hooks get: biomes and surface heights per column.
  bool has_biome_map = false, has_heightmap = false;
  std::vector<BiomeId> biome_map;
  std::vector<int32_t> heightmap;
  // What the chunk-local hooks did: per hook that failed or wrote outside the chunk, the
  // failure, the refused writes and the first of them; the chunk's cells they changed.
  struct LocalNote {
    size_t hook;
    std::string failure;
    size_t refused = 0;
    v3i first{0, 0, 0};
  };
  std::vector<LocalNote> local_notes;
  size_t local_changes = 0;
  bool local_light = false, open_sky = false;

  // Empties every list, keeping their storage for the next chunk.
  void clear() {
    sections.clear();
    fills.clear();
    fresh.clear();
    touched.clear();
    install.clear();
    built.clear();
    liquids.clear();
    liquids_known = late_writes = false;
    held.clear();
    held_cells.clear();
    held_ids.clear();
    held_states.clear();
    pending.clear();
    notices.clear();
    installed.clear();
    has_biome_map = has_heightmap = false;
    biome_map.clear();
    heightmap.clear();
    local_notes.clear();
    local_changes = 0;
    local_light = open_sky = false;
  }

  bool inside(v3i section) const {
    const v3i o = section_origin(section);
    return o.x >= minp.x && o.y >= minp.y && o.z >= minp.z && o.x <= maxp.x && o.y <= maxp.y &&
           o.z <= maxp.z;
  }
};

// The working state of one chunk being generated, kept for its storage: the chunk's lists,
// its buffer, a base terrain of its own (the passes keep per-chunk maps in it) and the ore
// levels. Slots are used by one thread at a time.
struct Mapgen::Slot {
  Chunk chunk;
  std::unique_ptr<VoxelBuffer> buffer;
  std::unique_ptr<BaseTerrain> terrain;
  uint64_t world_serial = 0;  // the resolved world the terrain was made for
  LevelBlocks ore_levels;
  LocalChunkRows local_rows;
  PossibleBiomes possible_biomes;  // of the chunk's cells, for biome lists  // the chunk-local
                                   // hooks' kept rows, memory kept for the next chunk
  SkyOverBuffer sky_above;         // the map over the buffer's top, read with the rest of the map
  std::vector<SectionState> section_states;  // of the covered sections, while reading
  // Per buffer cell, the steps to the chunk (light_generated_buffer's reach), for a buffer of
  // this extent with the chunk at lo ... hi.
  std::vector<uint8_t> reach;
  v3i reach_extent{0, 0, 0}, reach_lo{0, 0, 0}, reach_hi{0, 0, 0};
  std::vector<uint8_t> may_hold_pending;
  // Per section of the chunk, at its end: whether the ordinary hooks changed it.
  std::vector<uint8_t> changed_by_hooks;
  PassTimes times;
  // Set by the passes when they failed (the chunk is then not put into the map).
  std::string failure;
};

// Background generation: groups of chunks waiting their turn, and the group in flight,
// whose chunks are on slots 0, 1, ... in order.
struct Mapgen::Background {
  struct Wanted {
    v3i minp;
    v3i section;  // the section of the list the chunk was queued for
  };
  std::deque<std::vector<Wanted>> groups;
  std::unordered_set<v3i> queued;  // every chunk queued or in flight, by minp
  std::vector<Wanted> flight;      // the group in flight
  size_t next = 0;                 // the first of its chunks not yet in the map
  bool computing = false;          // its passes were given to the worker threads
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<uint8_t> done;  // per chunk of the group: its passes have finished
  size_t in_flight = 0;       // jobs on the worker threads
  bool active() const { return next < flight.size(); }
  // Waits for every job on the worker threads (the slots and this state outlive them).
  void drain() {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return in_flight == 0; });
  }
};

}  // namespace engine
