/*
 * Builds one-entry schematics and checks any schematic for soundness, reporting the first problem
 * found as text.
 */
#include "engine/world/schematic.h"

namespace engine {

// Index 0 names the only palette entry. A size outside the limits leaves cells empty instead of
// failing, so callers learn of it from problem().
Schematic Schematic::filled(v3i size, SchematicEntry entry) {
  Schematic s;
  s.size = size;
  s.palette.push_back(std::move(entry));
  if (size.x > 0 && size.y > 0 && size.z > 0 &&
      int64_t{size.x} * size.y * size.z <= kMaxSchematicCells)
    s.cells.assign(s.volume(), 0);
  return s;
}

std::optional<std::string> Schematic::problem() const {
  // Comes first because volume() casts each side to size_t, where a negative one would turn huge.
  if (size.x < 1 || size.y < 1 || size.z < 1) return "the size must be at least 1 on every axis";
  const int64_t cells_wanted = int64_t{size.x} * size.y * size.z;
  if (cells_wanted > kMaxSchematicCells)
    return "the size has " + std::to_string(cells_wanted) + " cells, more than " +
           std::to_string(kMaxSchematicCells);
  if (cells.size() != volume())
    return "it has " + std::to_string(cells.size()) + " cells, its size needs " +
           std::to_string(volume());
  if (palette.empty()) return "the palette is empty";
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i] >= palette.size()) return "cell " + std::to_string(i) + " names no palette entry";
  // An empty list passes; otherwise each y layer needs its own value.
  if (!layer_probability.empty() && layer_probability.size() != static_cast<size_t>(size.y))
    return "it has " + std::to_string(layer_probability.size()) + " layer probabilities for " +
           std::to_string(size.y) + " layers";
  return std::nullopt;
}

}  // namespace engine
