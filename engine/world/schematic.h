// A schematic in memory (size, palette, layer probabilities, cells) with its `.tvxs` text
// form: the parser, the writer and the checks of both.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

// One palette entry: the block, its state byte, the chance 0-255 of placing it (255 always,
// 0 never) and whether it replaces whatever the cell holds.
struct SchematicEntry {
  std::string name;
  uint8_t state = 0;
  uint8_t probability = 255;
  bool force = false;
  bool operator==(const SchematicEntry&) const = default;
};

// The most cells a schematic may have (files, code and boxes written alike).
constexpr int64_t kMaxSchematicCells = 4'194'304;

struct Schematic {
  v3i size{0, 0, 0};
  std::vector<SchematicEntry> palette;
  // The chance 0-255 of each layer y = 0 ... sy - 1 (empty: every layer 255).
  std::vector<uint8_t> layer_probability;
  // The palette index of each cell, at index(x, y, z).
  std::vector<uint16_t> cells;

  // (z * sy + y) * sx + x: x fastest, then y, then z.
  size_t index(int32_t x, int32_t y, int32_t z) const {
    return (static_cast<size_t>(z) * static_cast<size_t>(size.y) + static_cast<size_t>(y)) *
               static_cast<size_t>(size.x) +
           static_cast<size_t>(x);
  }
  size_t volume() const {
    return static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * static_cast<size_t>(size.z);
  }
  // A schematic of that size whose every cell holds the one entry.
  static Schematic filled(v3i size, SchematicEntry entry);
  // Why it cannot be used (bad size, cell count, palette index or layer count); absent
  // when sound.
  std::optional<std::string> problem() const;
  bool operator==(const Schematic&) const = default;
};

// A character a key may use: printable ASCII other than blank and '#'.
constexpr bool schematic_key_char(char c) { return c > ' ' && c <= '~' && c != '#'; }

// Reads the `.tvxs` text. On failure absent, with `error` naming the line ("line 7: ...").
std::optional<Schematic> parse_schematic(std::string_view text, std::string& error);

// The `.tvxs` text of a schematic: key "." for the first "air" entry, then a-z, A-Z, 0-9
// and the other allowed characters in palette order, two characters per key when one does
// not suffice; a layer of one block as "layer y key" and a row as runs "count key ..."
// where that is shorter. Absent (with `error`) for an unsound schematic or a palette too
// large.
std::optional<std::string> schematic_text(const Schematic& schematic, std::string& error);

}  // namespace engine
