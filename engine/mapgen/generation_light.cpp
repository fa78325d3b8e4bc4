#include "engine/mapgen/generation_light.h"

#include <algorithm>
#include <vector>

#include "engine/map/map.h"

namespace engine {

namespace {

// What a row holds after its sunlight: a cell that carries light and has no sunlight, a
// cell with sunlight of 2 or more (which can spread), a light source.
constexpr uint8_t kRowDark = 1, kRowLit = 2, kRowSource = 4;

// One row under a row of held cells: full sun falls on through a cell that carries light
// and lets sunlight through. Gives the row's kRow flags (the rows do not overlap; the loop
// has no branches).
uint8_t sun_row(const uint8_t* __restrict above, const uint8_t* __restrict props,
                uint8_t* __restrict out, size_t n) {
  uint8_t dark = 0, lit = 0, source = 0;
  // Sixteen cells at a time (rows are whole sections wide), which compilers turn into
  // vector code.
  for (size_t b = 0; b + 16 <= n; b += 16) {
    for (size_t k = 0; k < 16; ++k) {
      const uint8_t p = props[b + k];
      const uint8_t l = static_cast<uint8_t>(((above[b + k] & 15) == 15) & ((p & 3) == 3));
      out[b + k] = static_cast<uint8_t>((p & 0xF0) | (l * 15));
      dark |= static_cast<uint8_t>((p & 1) & (l ^ 1));
      lit |= l;
      source |= static_cast<uint8_t>(p & 0xF0);
    }
  }
  return static_cast<uint8_t>((dark ? kRowDark : 0) | (lit ? kRowLit : 0) |
                              (source ? kRowSource : 0));
}

// Whether a row holds an "ignore" cell, and whether its cells are all one block (loops
// without branches, which compilers turn into vector code).
struct RowIds {
  bool ignore, one_block;
};
RowIds row_ids(const ContentId* __restrict rid, size_t n) {
  uint32_t differs = 0;
  uint8_t ignore = 0;
  for (size_t x = 0; x < n; ++x) {
    differs |= static_cast<uint32_t>(rid[x] ^ rid[0]);
    ignore |= static_cast<uint8_t>(rid[x] == kIdIgnore);
  }
  return {ignore != 0, differs == 0};
}

// The light properties of a row's cells: a run of sixteen cells of one block (rock with a
// vein of ore, a floor of dirt) looks its properties up once.
void props_of_row(const ContentId* __restrict rid, const uint8_t* __restrict props_of, size_t known,
                  uint8_t* __restrict out, size_t n) {
  size_t b = 0;
  for (; b + 16 <= n; b += 16) {
    uint32_t differs = 0;
    for (size_t k = 0; k < 16; ++k) differs |= static_cast<uint32_t>(rid[b + k] ^ rid[b]);
    if (differs == 0) {
      std::fill_n(out + b, 16, props_of[rid[b] < known ? rid[b] : kIdUnknown]);
    } else {
      for (size_t k = 0; k < 16; ++k)
        out[b + k] = props_of[rid[b + k] < known ? rid[b + k] : kIdUnknown];
    }
  }
  for (; b < n; ++b) out[b] = props_of[rid[b] < known ? rid[b] : kIdUnknown];
}

}  // namespace

void read_sky_above(Map& map, const VoxelBuffer& buffer, const LightTable& table,
                    SkyOverBuffer& out) {
  const v3i emin = buffer.emin(), emax = buffer.emax();
  const size_t sx = static_cast<size_t>(buffer.extent().x);
  out.cells.assign(sx * static_cast<size_t>(buffer.extent().z), SkyOverBuffer::kOpen);
  const int32_t y = emax.y + 1;
  size_t i = 0;
  for (int32_t z = emin.z; z <= emax.z; ++z) {
    v3i last{0, 0, 0};
    const Section* s = nullptr;
    bool have = false;
    for (int32_t x = emin.x; x <= emax.x; ++x, ++i) {
      const v3i p{x, y, z};
      const v3i sp = section_of(p);
      if (!have || !(sp == last)) {
        last = sp;
        have = true;
        s = map.in_limits(p) ? map.loaded_section(sp) : nullptr;
      }
      if (!s || !map.in_limits(p)) continue;
      const int32_t cell = cell_index(p);
      const uint8_t sky = s->light[static_cast<size_t>(cell)] & 15;
      const bool passes = LightTable::passes(table[s->ids[static_cast<size_t>(cell)]]);
      out.cells[i] = static_cast<uint8_t>(sky | (passes ? SkyOverBuffer::kPasses : 0));
    }
  }
}

void light_generated_buffer(VoxelBuffer& buffer, const LightTable& table, int water_level) {
  SkyOverBuffer above;
  read_sky_above(buffer.map(), buffer, table, above);
  light_generated_buffer(buffer, table, water_level, above);
}

void distances_to_box(v3i extent, v3i lo, v3i hi, std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(extent.x) * static_cast<size_t>(extent.y) *
             static_cast<size_t>(extent.z));
  auto off = [](int32_t v, int32_t a, int32_t b) { return v < a ? a - v : v > b ? v - b : 0; };
  size_t i = 0;
  for (int32_t z = 0; z < extent.z; ++z)
    for (int32_t y = 0; y < extent.y; ++y) {
      const int32_t dyz = off(y, lo.y, hi.y) + off(z, lo.z, hi.z);
      for (int32_t x = 0; x < extent.x; ++x, ++i)
        out[i] = static_cast<uint8_t>(std::min(15, dyz + off(x, lo.x, hi.x)));
    }
}

void light_generated_buffer(VoxelBuffer& buffer, const LightTable& table, int water_level,
                            const SkyOverBuffer& above, const OpenSky& open_sky,
                            const uint8_t* reach) {
  std::vector<ContentId>& ids = buffer.ids();
  std::vector<uint8_t>& light = buffer.light();
  const v3i emin = buffer.emin(), emax = buffer.emax();
  const size_t sx = static_cast<size_t>(buffer.extent().x),
               sy = static_cast<size_t>(buffer.extent().y);
  const size_t layer = sx * sy;
  LightBuckets sun_buckets, block_buckets;
  LightSpreader sun(buffer, table, 0, true, sun_buckets),
      block(buffer, table, 4, false, block_buckets);
  sun.only_reaching(reach);
  block.only_reaching(reach);
  const size_t sz = static_cast<size_t>(buffer.extent().z);
  // Per row ((z - emin.z) * sy + (y - emin.y)): its kRow flags.
  std::vector<uint8_t> rows(sy * sz, 0);

  // Sunlight straight down each column, block light at its sources; row by row in memory
  // order (raw pointers: stores of light bytes could otherwise alias every vector's insides).
  const ContentId* const idp = ids.data();
  uint8_t* const lp = light.data();
  const uint8_t* const props_of = table.props.data();
  const size_t known = table.props.size();
  const bool has_above = above.cells.size() == sx * static_cast<size_t>(buffer.extent().z);
  // A cell under the sky (above it the map, or a cell not held): what the sky gives it.
  auto under_sky = [&](size_t i, uint8_t props, int32_t x, int32_t y, int32_t z) {
    int sky = y >= water_level ? 15 : 0;
    bool sky_passes = true;
    if (y == emax.y && has_above) {
      const uint8_t a =
          above.cells[static_cast<size_t>(z - emin.z) * sx + static_cast<size_t>(x - emin.x)];
      if (a != SkyOverBuffer::kOpen) {
        sky = a & 15;
        sky_passes = (a & SkyOverBuffer::kPasses) != 0;
      }
    }
    const int s =
        (sky_passes && sky >= 15 && LightTable::passes(props)) ? 15 : std::max(0, sky - 1);
    if (s > 0 && s < 15) sun.push(i, s);
    return s;
  };
  std::vector<uint8_t> row_props(sx);
  uint8_t* const pr = row_props.data();
  for (int32_t z = emin.z; z <= emax.z; ++z) {
    bool ignore_above = false;  // the row above holds an "ignore" cell
    for (int32_t y = emax.y; y >= emin.y; --y) {
      const size_t row = buffer.index(emin.x, y, z);
      const ContentId* const rid = idp + row;
      uint8_t* const rl = lp + row;
      // The top row of a chunk lit under an open sky: its cells take the sky's 15.
      const bool open_row =
          open_sky.on && y == open_sky.maxp.y && z >= open_sky.minp.z && z <= open_sky.maxp.z;
      const RowIds held = row_ids(rid, sx);
      // Every cell of the row and of the row above it is held.
      const bool plain = y < emax.y && !open_row && !held.ignore && !ignore_above;
      ignore_above = held.ignore;
      if (!plain) {
        for (size_t x = 0; x < sx; ++x) {
          const size_t i = row + x;
          if (rid[x] == kIdIgnore) continue;
          const uint8_t props = props_of[rid[x] < known ? rid[x] : kIdUnknown];
          int s = 0;
          const int32_t cx = emin.x + static_cast<int32_t>(x);
          if (open_row && cx >= open_sky.minp.x && cx <= open_sky.maxp.x) {
            if (LightTable::carries(props)) s = LightTable::passes(props) ? 15 : 14;
            if (s > 0 && s < 15) sun.push(i, s);
          } else if (y == emax.y || rid[x + sx] == kIdIgnore) {
            if (LightTable::carries(props)) s = under_sky(i, props, cx, y, z);
          } else {
            s = ((rl[x + sx] & 15) == 15 && (props & 3) == 3) ? 15 : 0;
          }
          rl[x] = static_cast<uint8_t>((props & 0xF0) | s);
          if (LightTable::carries(props) && s == 0)
            rows[(z - emin.z) * sy + (y - emin.y)] |= kRowDark;
          if (s > 1) rows[(z - emin.z) * sy + (y - emin.y)] |= kRowLit;
          if (props & 0xF0) block.push(i, LightTable::source(props));
        }
        continue;
      }
      // The common row, in loops without branches: full sun falls on through a cell that
      // carries light and lets sunlight through.
      // A row of one block (air over the ground, rock under it) looks its properties up once.
      if (held.one_block)
        std::fill_n(pr, sx, props_of[rid[0] < known ? rid[0] : kIdUnknown]);
      else
        props_of_row(rid, props_of, known, pr, sx);
      const uint8_t flags = sun_row(rl + sx, pr, rl, sx);
      rows[static_cast<size_t>(z - emin.z) * sy + static_cast<size_t>(y - emin.y)] = flags;
      if (flags & kRowSource)
        for (size_t x = 0; x < sx; ++x)
          if (pr[x] & 0xF0) block.push(row + x, LightTable::source(pr[x]));
    }
  }
  // Floors that hooks set: no bank below them, and they shine on.
  if (buffer.has_light_floors())
    for (size_t i = 0; i < ids.size(); ++i) {
      const std::optional<uint8_t> f = buffer.light_floor(i);
      if (!f || idp[i] == kIdIgnore) continue;
      const int fs = *f & 15, fb = *f >> 4;
      const int s = std::max(lp[i] & 15, fs), b = std::max(lp[i] >> 4, fb);
      lp[i] = static_cast<uint8_t>(b << 4 | s);
      if (s == fs && s > 1) sun.push(i, s);
      if (b == fb && b > 1) block.push(i, b);
      if (s > 1) rows[i / sx] |= kRowLit;
    }
  // The lit cells beside the dark ones spread into them: only rows with a dark cell and a lit
  // row beside them (or themselves lit) have any.
  auto lit_row = [&](size_t y, size_t z) { return (rows[z * sy + y] & kRowLit) != 0; };
  for (size_t z = 0; z < sz; ++z)
    for (size_t y = 0; y < sy; ++y) {
      if (!(rows[z * sy + y] & kRowDark)) continue;
      if (!lit_row(y, z) && !(y + 1 < sy && lit_row(y + 1, z)) && !(y > 0 && lit_row(y - 1, z)) &&
          !(z + 1 < sz && lit_row(y, z + 1)) && !(z > 0 && lit_row(y, z - 1)))
        continue;
      const size_t row = (z * sy + y) * sx;
      for (size_t x = 0; x < sx; ++x) {
        const size_t q = row + x;
        if (idp[q] == kIdIgnore || (lp[q] & 15) != 0 ||
            !LightTable::carries(props_of[idp[q] < known ? idp[q] : kIdUnknown]))
          continue;
        const bool ok[6] = {y + 1 < sy, y > 0, x + 1 < sx, x > 0, z + 1 < sz, z > 0};
        const size_t to[6] = {q + sx, q - sx, q + 1, q - 1, q + layer, q - layer};
        for (int d = 0; d < 6; ++d) {
          if (!ok[d] || idp[to[d]] == kIdIgnore) continue;
          const int v = lp[to[d]] & 15;
          if (v > 1) sun.push(to[d], v);
        }
      }
    }
  sun.run();
  block.run();
}

}  // namespace engine
