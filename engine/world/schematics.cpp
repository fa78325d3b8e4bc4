/*
 * Loads, places, captures and saves schematics for the server. Files are parsed into shared,
 * read-only objects cached by path. Placing checks the schematic, settles rotation and box, and
 * runs place_into_buffer() either on a buffer read from the map and written back, or on the
 * caller's own buffer. Saving goes the other way: a box of the map becomes a palette and cells,
 * then text, then a file, and the cached copy of that path is dropped. Failures are logged and
 * come back as null, absent or false.
 */
#include "engine/world/schematics.h"

#include <algorithm>
#include <tuple>

#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"

namespace engine {

namespace {

constexpr int32_t kCornerLimit = 1 << 30;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

bool box_inside(v3i lo, v3i hi, v3i outer_lo, v3i outer_hi) {
  return lo.x >= outer_lo.x && lo.y >= outer_lo.y && lo.z >= outer_lo.z && hi.x <= outer_hi.x &&
         hi.y <= outer_hi.y && hi.z <= outer_hi.z;
}

// The cells of the map that whole sections inside the limits cover (only those are stored).
std::pair<v3i, v3i> storable_box(const Map& map) {
  // first() rounds up to the start of a section, last() rounds down to the end of one. If a
  // section were 16 cells, a lower limit of -30 would give -16 and an upper limit of 30 would give
  // 15, while 31 would stay 31.
  const v3i lo = map.limit_min(), hi = map.limit_max();
  auto first = [](int32_t c) { return -floor_div(-c, kSectionSize) * kSectionSize; };
  auto last = [](int32_t c) {
    return (floor_div(c + 1, kSectionSize) - 1) * kSectionSize + kSectionSize - 1;
  };
  return {{first(lo.x), first(lo.y), first(lo.z)}, {last(hi.x), last(hi.y), last(hi.z)}};
}

}  // namespace

std::shared_ptr<const Schematic> Schematics::load_schematic(const std::filesystem::path& path,
                                                            UnrestrictedFiles* files) {
  // Normalising makes "a/./b" and "a/b" share one cache entry; write_schematic() has to build its
  // key in the same way to drop the right one.
  const std::string key = path.lexically_normal().generic_string();
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  const std::optional<std::string> text =
      files ? files->read_file(path) : server_.storage().read_file(path);
  // Failures are not cached, so a later call tries the file again.
  if (!text) {
    server_.engine_log(LogLevel::Error, "load_schematic: cannot read " + quoted(path.string()));
    return nullptr;
  }
  std::string error;
  std::optional<Schematic> s = parse_schematic(*text, error);
  if (!s) {
    server_.engine_log(LogLevel::Error, "schematic " + quoted(path.string()) + ": " + error);
    return nullptr;
  }
  // The cache and the callers own the object together, so one still in use outlives its removal
  // from the cache. It is const because all of them see the same object.
  auto shared = std::make_shared<const Schematic>(std::move(*s));
  cache_.emplace(key, shared);
  return shared;
}

std::shared_ptr<const Schematic> Schematics::load_schematic_text(std::string_view text) {
  std::string error;
  std::optional<Schematic> s = parse_schematic(text, error);
  if (!s) {
    server_.engine_log(LogLevel::Error, "schematic text: " + error);
    return nullptr;
  }
  return std::make_shared<const Schematic>(std::move(*s));
}

// The steps that both kinds of placing share; what names the caller in the log. The schematic is
// checked before the rotation, so a faulty one costs no draw, and "random" draws here, ahead of
// the draws for layers and cells.
std::optional<PlacementBox> Schematics::prepare(const char* what, v3i corner,
                                                const Schematic& schematic,
                                                std::string_view rotation, PlaceFlags flags,
                                                RandomSource& random) {
  if (auto why = schematic.problem()) {
    server_.engine_log(LogLevel::Error,
                       std::string(what) + ": the schematic cannot be placed: " + *why);
    return std::nullopt;
  }
  const std::optional<int> turns = rotation_turns(rotation, random);
  if (!turns) {
    server_.engine_log(LogLevel::Error, std::string(what) + ": unknown rotation " +
                                            quoted(std::string(rotation)) +
                                            " (\"0\", \"90\", \"180\", \"270\" or \"random\")");
    return std::nullopt;
  }
  // Far beyond every limit either way; kept small enough that the box arithmetic cannot overflow.
  corner = {std::clamp(corner.x, -kCornerLimit, kCornerLimit),
            std::clamp(corner.y, -kCornerLimit, kCornerLimit),
            std::clamp(corner.z, -kCornerLimit, kCornerLimit)};
  return placement_box(corner, schematic, *turns, flags);
}

void Schematics::report_unknown(const char* what, const PlacementOutcome& outcome) {
  for (const std::string& name : outcome.unknown_names)
    server_.engine_log(LogLevel::Warning, std::string(what) + ": no block named " + quoted(name) +
                                              "; its cells are left as they are");
}

// Placed means that the whole box lies within the storable cells, not that each cell was written:
// chances and occupied cells may leave gaps in it.
std::optional<PlaceResult> Schematics::place_schematic(v3i corner, const Schematic& schematic,
                                                       std::string_view rotation,
                                                       const SchematicReplacements& replacements,
                                                       bool force, PlaceFlags flags,
                                                       RandomSource* random) {
  RandomSource& rnd = random ? *random : server_.random();
  const auto box = prepare("place_schematic", corner, schematic, rotation, flags, rnd);
  if (!box) return std::nullopt;
  Map& map = server_.map();
  const auto [usable_lo, usable_hi] = storable_box(map);
  // The part of the box that the map can store. If there is none, lo exceeds hi on some axis:
  // nothing is read, and place_into_buffer() writes nothing within these limits.
  const v3i lo{std::max(box->min.x, usable_lo.x), std::max(box->min.y, usable_lo.y),
               std::max(box->min.z, usable_lo.z)};
  const v3i hi{std::min(box->max.x, usable_hi.x), std::min(box->max.y, usable_hi.y),
               std::min(box->max.z, usable_hi.z)};
  VoxelBuffer buffer(map);
  if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z) buffer.read_box(lo, hi);
  const PlacementOutcome outcome = place_into_buffer(buffer, server_.registry(), schematic, *box,
                                                     replacements, force, rnd, lo, hi);
  report_unknown("place_schematic", outcome);
  // Written back before the liquids are queued, so that the handler of the queue can find the new
  // blocks in the map.
  if (outcome.written > 0) buffer.write_back(true);
  const auto& queue = map.voxel_hooks().queue_liquids;
  if (queue && !outcome.liquid_cells.empty()) queue(outcome.liquid_cells);
  return box_inside(box->min, box->max, usable_lo, usable_hi) ? PlaceResult::Placed
                                                              : PlaceResult::Partial;
}

std::optional<PlaceResult> Schematics::place_schematic(
    v3i corner, const std::filesystem::path& path, std::string_view rotation,
    const SchematicReplacements& replacements, bool force, PlaceFlags flags, RandomSource* random) {
  const auto s = load_schematic(path);
  if (!s) return std::nullopt;
  return place_schematic(corner, *s, rotation, replacements, force, flags, random);
}

// Changes the buffer only: writing it back to the map is up to the caller, and the liquid cells in
// the outcome are not queued here. The limits are the buffer's own edges, which also decide
// between Placed and Partial.
std::optional<PlaceResult> Schematics::place_schematic_on_buffer(
    VoxelBuffer& buffer, v3i corner, const Schematic& schematic, std::string_view rotation,
    const SchematicReplacements& replacements, bool force, PlaceFlags flags, RandomSource* random,
    bool report_unknown_names) {
  RandomSource& rnd = random ? *random : server_.random();
  const auto box = prepare("place_schematic_on_buffer", corner, schematic, rotation, flags, rnd);
  if (!box) return std::nullopt;
  const PlacementOutcome outcome =
      place_into_buffer(buffer, server_.registry(), schematic, *box, replacements, force, rnd,
                        buffer.emin(), buffer.emax());
  if (report_unknown_names) report_unknown("place_schematic_on_buffer", outcome);
  return box_inside(box->min, box->max, buffer.emin(), buffer.emax()) ? PlaceResult::Placed
                                                                      : PlaceResult::Partial;
}

std::optional<PlaceResult> Schematics::place_schematic_on_buffer(
    VoxelBuffer& buffer, v3i corner, const std::filesystem::path& path, std::string_view rotation,
    const SchematicReplacements& replacements, bool force, PlaceFlags flags, RandomSource* random) {
  const auto s = load_schematic(path);
  if (!s) return std::nullopt;
  return place_schematic_on_buffer(buffer, corner, *s, rotation, replacements, force, flags,
                                   random);
}

// Both corners belong to the box and may come in any order. probabilities is keyed by map
// position, layer_probabilities by height above the lowest layer: for a box that starts at y 10,
// layer 0 is y 10.
std::optional<Schematic> Schematics::schematic_from_box(
    v3i p1, v3i p2, const std::map<v3i, uint8_t>& probabilities,
    const std::map<int32_t, uint8_t>& layer_probabilities) {
  const v3i lo{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)};
  const v3i hi{std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)};
  // Corners at 3 and 5 span 3 cells. The subtraction is done in 64 bits because the distance
  // between two int32_t values may not fit in 32.
  const int64_t sx = int64_t{hi.x} - lo.x + 1, sy = int64_t{hi.y} - lo.y + 1,
                sz = int64_t{hi.z} - lo.z + 1;
  if (sx * sy * sz > kMaxSchematicCells) {
    server_.engine_log(LogLevel::Error, "write_schematic: the box has " +
                                            std::to_string(sx * sy * sz) + " cells, more than " +
                                            std::to_string(kMaxSchematicCells));
    return std::nullopt;
  }
  Registry& registry = server_.registry();
  VoxelBuffer buffer(server_.map());
  buffer.read_box(lo, hi);
  Schematic s;
  s.size = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(sz)};
  s.cells.assign(s.volume(), 0);
  // The palette index for each combination of block, state and chance; one block with two chances
  // becomes two entries.
  std::map<std::tuple<ContentId, uint8_t, uint8_t>, uint16_t> seen;
  for (int32_t y = 0; y < s.size.y; ++y)
    for (int32_t z = 0; z < s.size.z; ++z)
      for (int32_t x = 0; x < s.size.x; ++x) {
        const v3i p = lo + v3i{x, y, z};
        const size_t i = buffer.index(p);
        const ContentId id = buffer.ids()[i];
        uint8_t state = buffer.states()[i], chance = 255;
        if (auto it = probabilities.find(p); it != probabilities.end()) chance = it->second;
        // Ignore cells all share one entry with chance 0, which place_into_buffer() passes over
        // without a draw.
        if (id == kIdIgnore) state = chance = 0;
        // The index offered is that of the next palette entry. It is stored only if the
        // combination is new, and the push_back below must then follow to make it valid.
        auto [it, fresh] =
            seen.try_emplace({id, state, chance}, static_cast<uint16_t>(s.palette.size()));
        if (fresh) {
          // Indices are 16 bits wide; the palette stops at 65535 entries, with 65534 as the
          // highest index.
          if (s.palette.size() == 0xFFFF) {
            server_.engine_log(LogLevel::Error,
                               "write_schematic: the box holds too many different blocks");
            return std::nullopt;
          }
          s.palette.push_back(SchematicEntry{registry.content_name(id), state, chance, false});
        }
        s.cells[s.index(x, y, z)] = it->second;
      }
  if (!layer_probabilities.empty()) {
    // Layers without a value of their own get 255 and pass without a draw. With no values given at
    // all the list stays empty, which placing treats the same way.
    s.layer_probability.assign(static_cast<size_t>(s.size.y), 255);
    for (const auto& [layer, chance] : layer_probabilities) {
      if (layer < 0 || layer >= s.size.y) {
        server_.engine_log(LogLevel::Warning,
                           "write_schematic: layer " + std::to_string(layer) +
                               " lies outside the box; its probability is ignored");
        continue;
      }
      s.layer_probability[static_cast<size_t>(layer)] = chance;
    }
  }
  return s;
}

// Stops at the first step to fail, so a box that is too large or a palette that has no text form
// leaves the file untouched. The cache entry is dropped only once the new file is written.
bool Schematics::write_schematic(v3i p1, v3i p2, const std::map<v3i, uint8_t>& probabilities,
                                 const std::filesystem::path& path,
                                 const std::map<int32_t, uint8_t>& layer_probabilities,
                                 UnrestrictedFiles* files) {
  const std::optional<Schematic> s = schematic_from_box(p1, p2, probabilities, layer_probabilities);
  if (!s) return false;
  std::string error;
  const std::optional<std::string> text = schematic_text(*s, error);
  if (!text) {
    server_.engine_log(LogLevel::Error, "write_schematic " + quoted(path.string()) + ": " + error);
    return false;
  }
  const bool ok =
      files ? files->write_file(path, *text) : server_.storage().write_file(path, *text);
  if (!ok) {
    server_.engine_log(LogLevel::Error, "write_schematic: cannot write " + quoted(path.string()));
    return false;
  }
  cache_.erase(path.lexically_normal().generic_string());  // a later load reads the new file
  return true;
}

}  // namespace engine
