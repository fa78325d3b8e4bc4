// Schematic files: loading with a cache, placing on the map or into a voxel buffer with
// rotation, replacements and the force flag, and writing a box of the map to a file.
// Part of the engine's surface for games.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/random.h"
#include "engine/world/schematic.h"
#include "engine/world/schematic_place.h"

namespace engine {

class Server;
class UnrestrictedFiles;
class VoxelBuffer;

class Schematics {
 public:
  explicit Schematics(Server& server) : server_(server) {}

  // A `.tvxs` file (relative paths from the world folder; read under the world and package
  // folders, anywhere through an unrestricted handle), cached by path. Null, with an error
  // line naming the file and the faulty line, when it cannot be read or is malformed.
  std::shared_ptr<const Schematic> load_schematic(const std::filesystem::path& path,
                                                  UnrestrictedFiles* files = nullptr);
  // The same from text (not cached).
  std::shared_ptr<const Schematic> load_schematic_text(std::string_view text);
  // Empties the cache: the next load reads the file again.
  void clear_registered_schematics() { cache_.clear(); }

  // Places on the live map with the corner as its lowest corner after rotation ("0", "90",
  // "180", "270" or "random"). No handler runs, metadata and timers stay; cells of
  // never-generated sections become pending writes; the light of the changed box is
  // recomputed and placed liquid cells are queued to flow. Probabilities draw from
  // `random`, the server's general generator when null. PARTIAL when cells were skipped for
  // lying outside the map limits; absent for an unusable schematic or rotation.
  std::optional<PlaceResult> place_schematic(v3i corner, const Schematic& schematic,
                                             std::string_view rotation = "0",
                                             const SchematicReplacements& replacements = {},
                                             bool force = false, PlaceFlags flags = {},
                                             RandomSource* random = nullptr);
  std::optional<PlaceResult> place_schematic(v3i corner, const std::filesystem::path& path,
                                             std::string_view rotation = "0",
                                             const SchematicReplacements& replacements = {},
                                             bool force = false, PlaceFlags flags = {},
                                             RandomSource* random = nullptr);
  // Places into the buffer's arrays only (the caller writes it back); PARTIAL when cells fell
  // outside the buffer's box. During generation pass the chunk's generator. Palette names
  // without a block are logged unless `report_unknown` is false (the map generator logs
  // those of its decorations once itself).
  std::optional<PlaceResult> place_schematic_on_buffer(
      VoxelBuffer& buffer, v3i corner, const Schematic& schematic, std::string_view rotation = "0",
      const SchematicReplacements& replacements = {}, bool force = false, PlaceFlags flags = {},
      RandomSource* random = nullptr, bool report_unknown = true);
  std::optional<PlaceResult> place_schematic_on_buffer(
      VoxelBuffer& buffer, v3i corner, const std::filesystem::path& path,
      std::string_view rotation = "0", const SchematicReplacements& replacements = {},
      bool force = false, PlaceFlags flags = {}, RandomSource* random = nullptr);

  // The box p1-p2 (any corner order) as a schematic, stored sections loaded: palette
  // entries in first-seen order (layer by layer, then z, then x), chance 255 or the one given
  // for that position, "ignore" cells as the entry {ignore, 0, 0}. Layer chances are keyed
  // by the layer (0 = the box's lowest y); layers not given take 255.
  std::optional<Schematic> schematic_from_box(
      v3i p1, v3i p2, const std::map<v3i, uint8_t>& probabilities = {},
      const std::map<int32_t, uint8_t>& layer_probabilities = {});
  // Writes schematic_from_box to a `.tvxs` file under the world folder (relative paths from
  // it), or anywhere through an unrestricted handle. False (logged) when refused or failed.
  bool write_schematic(v3i p1, v3i p2, const std::map<v3i, uint8_t>& probabilities,
                       const std::filesystem::path& path,
                       const std::map<int32_t, uint8_t>& layer_probabilities = {},
                       UnrestrictedFiles* files = nullptr);

 private:
  // Rotation, box and the palette check shared by both placements; absent (logged) when
  // the schematic or the rotation cannot be used.
  std::optional<PlacementBox> prepare(const char* what, v3i corner, const Schematic& schematic,
                                      std::string_view rotation, PlaceFlags flags,
                                      RandomSource& random);
  void report_unknown(const char* what, const PlacementOutcome& outcome);

  Server& server_;
  std::map<std::string, std::shared_ptr<const Schematic>> cache_;
};

}  // namespace engine
