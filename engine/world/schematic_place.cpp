/*
 * Turns a schematic and a corner into block writes in a voxel buffer. A rotation name first
 * becomes a number of quarter turns, from which placement_box() works out the covered cells;
 * place_into_buffer() then uses that box and its turns to move each cell and turn its state byte.
 * A random rotation and the chances draw from the generator handed in, so the order of the draws
 * is part of the result.
 */
#include "engine/world/schematic_place.h"

#include <algorithm>

namespace engine {

namespace {

// A chance of 254 passes on 0-253, which is 254 draws out of 255. 255 and 0 are settled without a
// draw and leave the generator where it was.
bool passes(uint8_t chance, RandomSource& random) {
  if (chance == 255) return true;
  if (chance == 0) return false;
  return random.next(0, 254) < chance;
}

bool inside(v3i p, v3i lo, v3i hi) {
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// What one palette entry places: the block (absent: nothing), its turned state byte, and
// whether it is a liquid.
struct Resolved {
  std::optional<ContentId> id;
  uint8_t state = 0;
  bool liquid = false;
};

}  // namespace

std::optional<int> rotation_turns(std::string_view rotation, RandomSource& random) {
  static constexpr std::string_view kNames[] = {"0", "90", "180", "270"};
  for (int i = 0; i < 4; ++i)
    if (rotation == kNames[i]) return i;
  if (rotation == "random") return static_cast<int>(random.next(0, 3));
  return std::nullopt;
}

// size is the size before turning. turns is first brought into 0-3, so -1 counts as 3. In a
// schematic of 3 by 2 cells (x by z) one turn takes (2, 0) to (0, 0) and (0, 1) to (1, 2), inside
// the turned box of 2 by 3.
v3i rotate_schematic_cell(v3i c, v3i size, int turns) {
  switch (((turns % 4) + 4) % 4) {
    case 1: return {c.z, c.y, size.x - 1 - c.x};
    case 2: return {size.x - 1 - c.x, c.y, size.z - 1 - c.z};
    case 3: return {size.z - 1 - c.z, c.y, c.x};
    default: return c;
  }
}

// The colour modes hold the direction in the low 5 or 3 bits and the colour above it. Directions
// above 23 or 5 are out of range for turning, and such a byte is returned unchanged.
uint8_t turn_state(StateMode mode, uint8_t state, int turns) {
  switch (mode) {
    case StateMode::Facing: return state < 24 ? rotate_facing_y(state, turns) : state;
    case StateMode::ColourFacing: {
      const uint8_t f = state & 0x1F;
      return f < 24 ? static_cast<uint8_t>((state & 0xE0) | rotate_facing_y(f, turns)) : state;
    }
    case StateMode::Wallmount: return state < 6 ? rotate_wallmount_y(state, turns) : state;
    case StateMode::ColourWallmount: {
      const uint8_t w = state & 0x07;
      return w < 6 ? static_cast<uint8_t>((state & 0xF8) | rotate_wallmount_y(w, turns)) : state;
    }
    default: return state;
  }
}

// max is the last covered cell, not one past it: a size of 5 centred on corner 10 covers 8-12. An
// odd number of turns swaps x and z before the centring.
PlacementBox placement_box(v3i corner, const Schematic& s, int turns, PlaceFlags flags) {
  const v3i size = turns % 2 ? v3i{s.size.z, s.size.y, s.size.x} : s.size;
  v3i lo = corner;
  if (flags.centre_x) lo.x -= size.x / 2;
  if (flags.centre_y) lo.y -= size.y / 2;
  if (flags.centre_z) lo.z -= size.z / 2;
  return PlacementBox{lo, lo + size - v3i{1, 1, 1}, turns};
}

PlacementOutcome place_into_buffer(VoxelBuffer& buffer, Registry& registry, const Schematic& s,
                                   const PlacementBox& box,
                                   const SchematicReplacements& replacements, bool force,
                                   RandomSource& random, v3i usable_min, v3i usable_max) {
  PlacementOutcome out;
  // Names to ids once per placement.
  std::vector<Resolved> resolved(s.palette.size());
  for (size_t i = 0; i < s.palette.size(); ++i) {
    const SchematicEntry& e = s.palette[i];
    auto rep = replacements.find(e.name);
    const std::string name =
        registry.resolve_alias(rep == replacements.end() ? e.name : rep->second);
    const NodeDef* def = registry.block(name);
    if (!def) {
      if (std::find(out.unknown_names.begin(), out.unknown_names.end(), name) ==
          out.unknown_names.end())
        out.unknown_names.push_back(name);
      // resolved[i] keeps no id, which makes the cell loop skip this entry's cells.
      continue;
    }
    const ContentId id = registry.content_id(name);
    if (id == kIdIgnore) continue;
    resolved[i] = Resolved{id, turn_state(def->state_mode, e.state, box.turns),
                           def->liquid.kind != LiquidKind::None};
  }
  const v3i lo{std::max(usable_min.x, buffer.emin().x), std::max(usable_min.y, buffer.emin().y),
               std::max(usable_min.z, buffer.emin().z)};
  const v3i hi{std::min(usable_max.x, buffer.emax().x), std::min(usable_max.y, buffer.emax().y),
               std::min(usable_max.z, buffer.emax().z)};
  std::vector<ContentId>& ids = buffer.ids();
  std::vector<uint8_t>& states = buffer.states();
  for (int32_t y = 0; y < s.size.y; ++y) {
    if (!s.layer_probability.empty() &&
        !passes(s.layer_probability[static_cast<size_t>(y)], random))
      continue;
    for (int32_t z = 0; z < s.size.z; ++z)
      for (int32_t x = 0; x < s.size.x; ++x) {
        const uint16_t entry = s.cells[s.index(x, y, z)];
        // The draw comes before the tests for a missing block and for the limits, so clipping or
        // an unknown name does not shift the draws of later cells.
        if (!passes(s.palette[entry].probability, random)) continue;
        const Resolved& r = resolved[entry];
        if (!r.id) continue;
        const v3i p = box.min + rotate_schematic_cell({x, y, z}, s.size, box.turns);
        if (!inside(p, lo, hi)) continue;
        const size_t i = buffer.index(p);
        const ContentId now = ids[i];
        if (!(force || s.palette[entry].force || now == kIdAir || now == kIdIgnore)) continue;
        ids[i] = *r.id;
        states[i] = r.state;
        ++out.written;
        if (r.liquid) out.liquid_cells.push_back(p);
      }
  }
  return out;
}

}  // namespace engine
