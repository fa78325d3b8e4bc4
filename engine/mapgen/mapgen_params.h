// The generator settings of a world read into one record: the generator, the water level,
// the chunk size, the generator switches and the flat generator's own settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class GeneratorKind { Singlenode, Flat, Terrain, V6 };

struct MapgenFlags {
  bool caves = true;
  bool dungeons = true;  // accepted; the platform has no dungeon generator
  bool decorations = true;
  bool light = true;
  bool biomes = true;
  bool operator==(const MapgenFlags&) const = default;
};

struct FlatFlags {
  bool lakes = false;
  bool hills = false;
  bool operator==(const FlatFlags&) const = default;
};

struct MapgenParams {
  GeneratorKind kind = GeneratorKind::Terrain;
  std::string name = "terrain";  // mg_name as written
  int water_level = 1;
  int chunksize = 5;  // sections per chunk edge, 1-10
  MapgenFlags flags;
  int flat_ground_level = 8;
  FlatFlags flat_flags;

  bool operator==(const MapgenParams&) const = default;
  int chunk_cells() const { return 16 * chunksize; }
  // The chunk origin offset: -16 * floor(chunksize / 2).
  int chunk_offset() const { return -16 * (chunksize / 2); }
};

// The generator of a mg_name; any name it does not know runs the terrain generator.
GeneratorKind generator_kind(const std::string& name);

// Applies a comma-separated switch text to the flags: each known word turns its flag on,
// "no" + word turns it off, unknown words are ignored and flags not named keep their value.
void apply_mapgen_flags(const std::string& text, MapgenFlags& flags);
void apply_flat_flags(const std::string& text, FlatFlags& flags);

// Reads the record through a lookup of the world's generator settings (key -> text).
template <class Lookup>
MapgenParams read_mapgen_params(Lookup&& get);

// A whole number from a setting text; absent for text that is not a number.
std::optional<int> setting_int(const std::optional<std::string>& text);

template <class Lookup>
MapgenParams read_mapgen_params(Lookup&& get) {
  MapgenParams p;
  if (std::optional<std::string> name = get("mg_name")) p.name = *name;
  p.kind = generator_kind(p.name);
  p.water_level = setting_int(get("water_level")).value_or(1);
  const int cs = setting_int(get("chunksize")).value_or(5);
  p.chunksize = cs < 1 ? 1 : (cs > 10 ? 10 : cs);
  if (std::optional<std::string> f = get("mg_flags")) apply_mapgen_flags(*f, p.flags);
  p.flat_ground_level = setting_int(get("mgflat_ground_level")).value_or(8);
  apply_flat_flags(get("mgflat_spflags").value_or("nolakes,nohills"), p.flat_flags);
  return p;
}

}  // namespace engine
