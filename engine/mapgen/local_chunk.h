// What a chunk-local generation hook sees of a new chunk and may change in it: the chunk's
// generation buffer on the thread that generates it.
// Part of the engine's surface for games.
//
// The contract of a chunk-local hook (Mapgen::register_chunk_local_hook):
// - When: once for every new chunk, after the engine's passes (base terrain, pending writes,
//   ores, decorations) and before the chunk's light; chunk-local hooks run in registration
//   order, all of them before the first ordinary generation hook of the chunk. It runs on a
//   worker thread (on the server thread when `mapgen_threads` is 0), and the same hook runs
//   for several chunks at once on different threads.
// - What it may read: only this view. The buffer box emin ... emax holds the chunk and its
//   margin of 16 as the map stood before the chunk's group was read (sections generated
//   before are the map's, never-generated ones hold their base terrain and pending writes),
//   with the chunk's ores and decorations over it (decorations may reach into the margin);
//   the biome map, the height map, the chunk seed and the chunk's random seed. There is no
//   light yet.
// - What it may write: cells of the chunk (minp ... maxp) only. A write outside the chunk is
//   refused: dropped, and logged once per hook (on the server thread, with the chunk). The
//   light it wants: set_light floors inside the chunk, which the chunk's light never lowers,
//   and light_without_shadow.
// - What it must not do: touch the server, the map, a random generator or any state shared
//   between chunks. What it needs of the game it takes while loading (block ids); what it
//   draws it draws from generators seeded from the chunk (its chunk seed, which follows the
//   world seed, or its random seed, which does not), so that the world is the same for any
//   number of worker threads and any order of requests.
// - After the hooks the chunk is lit once, on the same thread, from the buffer (the margin as
//   far as the chunk's light reaches into it). The server thread then puts the chunk's
//   sections into the map, runs the ordinary hooks (they see the chunk-local hooks' writes in
//   the map) and ends the chunk (every-load rules, liquids that can flow queued).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_defs.h"

namespace engine {

// The copies of the rows a chunk's hooks changed, kept so that the changed cells can be
// counted. The generator keeps one per chunk slot, so that a chunk reuses the memory of the
// one before instead of allocating it again.
struct LocalChunkRows {
  // Per row of the chunk ((z - minp.z) * height + (y - minp.y)): 1 + its place in the kept
  // copies, 0 while untouched.
  std::vector<uint32_t> rows;
  std::vector<size_t> kept_rows;  // buffer index of each kept row's first cell
  std::vector<ContentId> kept_ids;
  std::vector<uint8_t> kept_states;
};

class LocalChunk {
 public:
  // `rows`: where the kept rows go (emptied first); null: memory of the view's own.
  LocalChunk(VoxelBuffer& buffer, v3i minp, v3i maxp, uint32_t chunk_seed, uint64_t random_seed,
             const std::vector<BiomeId>* biome_map, const std::vector<int32_t>* heightmap,
             LocalChunkRows* rows = nullptr);
  LocalChunk(const LocalChunk&) = delete;
  LocalChunk& operator=(const LocalChunk&) = delete;

  v3i minp() const { return minp_; }
  v3i maxp() const { return maxp_; }
  v3i emin() const { return buffer_.emin(); }
  v3i emax() const { return buffer_.emax(); }
  uint32_t chunk_seed() const { return seed_; }
  // A seed for draws that two worlds of one seed do not share (where the general random
  // generator would serve on the server thread): made from the general random generator's
  // state when the server generated its first chunk (seeded from the clock in a game, by the
  // test in a test) and the chunk's position, so that it does not depend on the order in
  // which chunks are made.
  uint64_t random_seed() const { return random_seed_; }
  // w x w biome ids and surface heights, as GenerationContext gives them (null when the
  // generator has none).
  const std::vector<BiomeId>* biome_map() const { return biome_map_; }
  const std::vector<int32_t>* heightmap() const { return heightmap_; }

  bool contains(v3i p) const { return buffer_.contains(p); }
  bool in_chunk(v3i p) const {
    return p.x >= minp_.x && p.y >= minp_.y && p.z >= minp_.z && p.x <= maxp_.x && p.y <= maxp_.y &&
           p.z <= maxp_.z;
  }
  // The buffer's cells in index order (x fastest, then y, then z) and that index.
  size_t index(int32_t x, int32_t y, int32_t z) const { return buffer_.index(x, y, z); }
  size_t index(v3i p) const { return buffer_.index(p); }
  const std::vector<ContentId>& ids() const { return buffer_.ids(); }
  const std::vector<uint8_t>& states() const { return buffer_.states(); }
  // One cell of the box; "ignore" (state 0) outside it.
  ContentId id_at(v3i p) const { return contains(p) ? buffer_.ids()[index(p)] : kIdIgnore; }
  uint8_t state_at(v3i p) const { return contains(p) ? buffer_.states()[index(p)] : 0; }

  // Writes one cell; refused (false, counted as refused) outside the chunk.
  bool set(v3i p, ContentId id, uint8_t state);
  bool set_id(v3i p, ContentId id);
  // The ids and the state bytes of the row of the chunk at height y and depth z, the cells
  // minp.x ... maxp.x, writable; empty when (y, z) lies outside the chunk.
  std::span<ContentId> ids_row(int32_t y, int32_t z);
  std::span<uint8_t> states_row(int32_t y, int32_t z);

  // Both banks of every cell of the box p1 ... p2 (clipped to the chunk) stand at least at
  // `levels` after the chunk's light (a floor, as VoxelBuffer::set_light sets it).
  void set_light(LightLevels levels, v3i p1, v3i p2);
  // The chunk is lit as if the sky over its top were open: 15 falls into its top layer
  // whatever the margin above holds.
  void light_without_shadow() { open_sky_ = true; }
  bool open_sky() const { return open_sky_; }

  // --- For the generator ------------------------------------------------------------------
  // Starts the next hook: its refused writes are counted from zero.
  void begin_hook();
  size_t refused() const { return refused_; }
  v3i first_refused() const { return first_refused_; }
  // The chunk's cells the hooks changed (ids or state bytes), counted over the rows handed
  // out and the cells set.
  size_t changed_cells() const;
  bool light_asked() const { return light_asked_; }

 private:
  void refuse(v3i p);
  // Keeps the row's ids and states as they were before any hook changed them.
  void note_row(int32_t y, int32_t z);

  VoxelBuffer& buffer_;
  v3i minp_, maxp_;
  uint32_t seed_;
  uint64_t random_seed_;
  const std::vector<BiomeId>* biome_map_;
  const std::vector<int32_t>* heightmap_;
  bool open_sky_ = false, light_asked_ = false;
  size_t refused_ = 0;
  v3i first_refused_{0, 0, 0};
  LocalChunkRows own_rows_;
  LocalChunkRows& kept_;
};

// A chunk-local generation hook.
using ChunkLocalHook = std::function<void(LocalChunk& chunk)>;

}  // namespace engine
