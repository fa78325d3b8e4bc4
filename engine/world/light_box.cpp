#include "engine/world/light_box.h"

#include <algorithm>

#include "engine/map/map.h"

namespace engine {

namespace {

// Directions in the order +Y, -Y, +X, -X, +Z, -Z (index 1 is straight down).
constexpr int kDown = 1;

// The light table's row of an id through a local pointer and size, which the byte stores of
// a loop cannot change (LightTable's own would be reloaded after each store).
struct LocalTable {
  explicit LocalTable(const LightTable& t) : props(t.props.data()), known(t.props.size()) {}
  uint8_t operator[](ContentId id) const { return id < known ? props[id] : props[kIdUnknown]; }
  const uint8_t* props;
  size_t known;
};

class BoxPass {
 public:
  BoxPass(VoxelBuffer& b, const LightTable& t, int water_level, v3i lo, v3i hi, bool open_sky,
          LightBoxQueues& q)
      : buf_(b),
        ids_(b.ids()),
        light_(b.light()),
        t_(t),
        water_level_(water_level),
        q_(q),
        emin_(b.emin()),
        sx_(static_cast<size_t>(b.extent().x)),
        sy_(static_cast<size_t>(b.extent().y)),
        sz_(static_cast<size_t>(b.extent().z)),
        layer_(sx_ * sy_) {
    const v3i emax = b.emax();
    const v3i a{std::max(lo.x, emin_.x), std::max(lo.y, emin_.y), std::max(lo.z, emin_.z)};
    const v3i c{std::min(hi.x, emax.x), std::min(hi.y, emax.y), std::min(hi.z, emax.z)};
    x0_ = static_cast<size_t>(a.x - emin_.x), y0_ = static_cast<size_t>(a.y - emin_.y);
    z0_ = static_cast<size_t>(a.z - emin_.z);
    x1_ = static_cast<size_t>(c.x - emin_.x), y1_ = static_cast<size_t>(c.y - emin_.y);
    z1_ = static_cast<size_t>(c.z - emin_.z);
    // The open sky lies on the box's own top row only when that row is in the buffer.
    open_top_ = open_sky && hi.y <= emax.y;
  }

  void run() {
    LightSpreader block(buf_, t_, 4, false, q_.block), sun(buf_, t_, 0, true, q_.sun);
    reset_box(block);
    clear_outward(block, false);
    clear_outward(sun, true);
    sun_columns();
    seed_sun(sun);
    block.run();
    sun.run();
  }

 private:
  struct Cell {
    size_t i, x, y, z;
  };
  Cell cell(size_t i) const {
    const size_t row = i / sx_;
    const size_t z = row / sy_;
    return {i, i - row * sx_, row - z * sy_, z};
  }
  bool in_box(size_t x, size_t y, size_t z) const {
    return x >= x0_ && x <= x1_ && y >= y0_ && y <= y1_ && z >= z0_ && z <= z1_;
  }
  bool held(size_t i) const { return ids_[i] != kIdIgnore; }
  uint8_t floor(size_t i) const { return buf_.light_floor(i).value_or(0); }

  // The sunlight a cell that carries light gets from the sky when nothing is held above it.
  int from_sky(const Cell& c, uint8_t props) const {
    int sky = emin_.y + static_cast<int32_t>(c.y) >= water_level_ ? 15 : 0;
    bool passes = true;
    if (c.y + 1 == sy_) {
      const v3i above{emin_.x + static_cast<int32_t>(c.x), emin_.y + static_cast<int32_t>(c.y) + 1,
                      emin_.z + static_cast<int32_t>(c.z)};
      Map& map = buf_.map();
      if (map.in_limits(above) && map.loaded_section(section_of(above))) {
        sky = map.get_light_byte(above) & 15;
        passes = LightTable::passes(t_[map.get_id(above)]);
      }
    }
    return (passes && sky >= 15 && LightTable::passes(props)) ? 15 : std::max(0, sky - 1);
  }
  // What a cell has on its own in the sun bank: its floor, and the sky when the box's open
  // sky or no held cell lies above it.
  int sun_source(const Cell& c, uint8_t props, int floor_sun, bool box_cell) const {
    if (!LightTable::carries(props)) return floor_sun;
    if (open_top_ && box_cell && c.y == y1_)
      return std::max(floor_sun, LightTable::passes(props) ? 15 : 14);
    if (c.y + 1 == sy_ || !held(c.i + sx_)) return std::max(floor_sun, from_sky(c, props));
    return floor_sun;
  }
  int source(bool sun, const Cell& c, uint8_t props, bool box_cell) const {
    const uint8_t f = floor(c.i);
    if (!sun) return std::max(LightTable::source(props), f >> 4);
    return sun_source(c, props, f & 15, box_cell);
  }

  // Every held cell of the box starts from its own sources in both banks. Raw pointers in
  // the loops: the byte stores would otherwise make the compiler reload every array's
  // address after each one.
  void reset_box(LightSpreader& block) {
    const ContentId* const ids = ids_.data();
    uint8_t* const light = light_.data();
    const bool floors = buf_.has_light_floors();
    const LocalTable t(t_);
    for (size_t z = z0_; z <= z1_; ++z)
      for (size_t y = y0_; y <= y1_; ++y) {
        const size_t row = (z * sy_ + y) * sx_;
        // Under a held cell (not the open sky) the sun bank starts from the floor alone.
        const bool sky_row = (open_top_ && y == y1_) || y + 1 == sy_;
        for (size_t x = x0_; x <= x1_; ++x) {
          const size_t i = row + x;
          if (ids[i] == kIdIgnore) continue;
          const uint8_t props = t[ids[i]];
          const uint8_t f = floors ? floor(i) : 0;
          const int b = std::max(LightTable::source(props), f >> 4);
          const int s = sky_row || ids[i + sx_] == kIdIgnore
                            ? sun_source(Cell{i, x, y, z}, props, f & 15, true)
                            : f & 15;
          light[i] = static_cast<uint8_t>((b << 4) | s);
          if (b > 0) block.push(i, b);
        }
      }
  }

  // Full sun falls straight down the box's columns from the full-sun cells above them, top
  // row first: the spread would give these cells 15 too (the cells above all spread), so
  // they take it at once.
  void sun_columns() {
    const ContentId* const ids = ids_.data();
    uint8_t* const light = light_.data();
    const LocalTable t(t_);
    for (size_t z = z0_; z <= z1_; ++z)
      for (size_t y = y1_ + 1; y-- > y0_;) {
        if (y + 1 >= sy_) continue;
        const size_t row = (z * sy_ + y) * sx_;
        for (size_t x = x0_; x <= x1_; ++x) {
          const size_t i = row + x, up = i + sx_;
          if ((light[up] & 15) != 15 || (light[i] & 15) == 15 || ids[i] == kIdIgnore ||
              ids[up] == kIdIgnore)
            continue;
          if ((t[ids[i]] & 3) == 3 && LightTable::passes(t[ids[up]])) light[i] |= 15;
        }
      }
  }

  // The lit cells of the box spread; a full-sun cell only when a neighbour could still gain
  // from it (light never falls while it spreads, so the others would give nothing).
  void seed_sun(LightSpreader& sun) {
    const ContentId* const ids = ids_.data();
    const uint8_t* const light = light_.data();
    for (size_t z = z0_; z <= z1_; ++z)
      for (size_t y = y0_; y <= y1_; ++y) {
        const size_t row = (z * sy_ + y) * sx_;
        for (size_t x = x0_; x <= x1_; ++x) {
          const size_t i = row + x;
          const int v = light[i] & 15;
          if (v == 0 || ids[i] == kIdIgnore) continue;
          if (v < 15 || full_sun_gives(Cell{i, x, y, z})) sun.push(i, v);
        }
      }
  }
  bool full_sun_gives(const Cell& c) const {
    const bool ok[6] = {c.y + 1 < sy_, c.y > 0, c.x + 1 < sx_, c.x > 0, c.z + 1 < sz_, c.z > 0};
    const size_t to[6] = {c.i + sx_, c.i - sx_, c.i + 1, c.i - 1, c.i + layer_, c.i - layer_};
    const ContentId* const ids = ids_.data();
    const uint8_t* const light = light_.data();
    for (int d = 0; d < 6; ++d) {
      if (!ok[d]) continue;
      const size_t n = to[d];
      const int l = light[n] & 15;
      if (l == 15 || (l == 14 && d != kDown) || ids[n] == kIdIgnore) continue;
      const uint8_t p = t_[ids[n]];
      if (!LightTable::carries(p)) continue;
      const bool undimmed = d == kDown && LightTable::passes(p) && LightTable::passes(t_[ids[c.i]]);
      if (l < (undimmed ? 15 : 14)) return true;
    }
    return false;
  }

  // A held cell outside the box next to a cleared cell that had `removed`: when its light may
  // have come from there and it has less on its own, it is cleared too; either way what it
  // keeps spreads again.
  void visit(LightSpreader& bank, bool sun, const Cell& c, int removed, bool below) {
    const int l = bank.get(c.i);
    if (l == 0) return;
    const uint8_t props = t_[ids_[c.i]];
    const bool dependent =
        LightTable::carries(props) && (l < removed || (sun && below && removed == 15 && l == 15));
    if (dependent) {
      const int s = source(sun, c, props, false);
      if (s < l) {
        bank.put(c.i, s);
        q_.removed.emplace_back(c.i, static_cast<uint8_t>(l));
        if (s > 0) bank.push(c.i, s);
        return;
      }
    }
    bank.push(c.i, l);
  }

  // The cells around the box: each box cell counts as having held full light, so what may
  // have depended on it outside is cleared (and so on outward), and the cells around shine in.
  void clear_outward(LightSpreader& bank, bool sun) {
    q_.removed.clear();
    struct Face {
      int axis, sign;
    };
    static constexpr Face kFaces[6] = {{1, 1}, {1, -1}, {0, 1}, {0, -1}, {2, 1}, {2, -1}};
    const size_t size[3] = {sx_, sy_, sz_};
    const size_t step[3] = {1, sx_, layer_};
    for (int d = 0; d < 6; ++d) {
      const Face f = kFaces[d];
      size_t lo[3] = {x0_, y0_, z0_}, hi[3] = {x1_, y1_, z1_};
      const size_t a = static_cast<size_t>(f.axis);
      if (f.sign > 0) {
        if (hi[a] + 1 >= size[a]) continue;
        lo[a] = hi[a];
      } else {
        if (lo[a] == 0) continue;
        hi[a] = lo[a];
      }
      for (size_t z = lo[2]; z <= hi[2]; ++z)
        for (size_t y = lo[1]; y <= hi[1]; ++y)
          for (size_t x = lo[0]; x <= hi[0]; ++x) {
            const size_t q = (z * sy_ + y) * sx_ + x;
            const size_t n = f.sign > 0 ? q + step[a] : q - step[a];
            if (!held(n)) continue;
            size_t nc[3] = {x, y, z};
            nc[a] = f.sign > 0 ? nc[a] + 1 : nc[a] - 1;
            const Cell c{n, nc[0], nc[1], nc[2]};
            if (held(q))
              visit(bank, sun, c, 15, d == kDown);
            else if (const int v = bank.get(n); v > 0)
              bank.push(n, v);
          }
    }
    for (size_t k = 0; k < q_.removed.size(); ++k) {
      const auto [i, removed] = q_.removed[k];
      const Cell c = cell(i);
      const bool ok[6] = {c.y + 1 < sy_, c.y > 0, c.x + 1 < sx_, c.x > 0, c.z + 1 < sz_, c.z > 0};
      const Cell to[6] = {{i + sx_, c.x, c.y + 1, c.z},    {i - sx_, c.x, c.y - 1, c.z},
                          {i + 1, c.x + 1, c.y, c.z},      {i - 1, c.x - 1, c.y, c.z},
                          {i + layer_, c.x, c.y, c.z + 1}, {i - layer_, c.x, c.y, c.z - 1}};
      for (int d = 0; d < 6; ++d) {
        if (!ok[d]) continue;
        const Cell& n = to[d];
        // Box cells already hold their own light and spread it.
        if (!held(n.i) || in_box(n.x, n.y, n.z)) continue;
        visit(bank, sun, n, removed, d == kDown);
      }
    }
  }

  VoxelBuffer& buf_;
  std::vector<ContentId>& ids_;
  std::vector<uint8_t>& light_;
  const LightTable& t_;
  int water_level_;
  LightBoxQueues& q_;
  v3i emin_;
  size_t sx_, sy_, sz_, layer_;
  size_t x0_ = 0, y0_ = 0, z0_ = 0, x1_ = 0, y1_ = 0, z1_ = 0;
  bool open_top_ = false;
};

}  // namespace

void light_buffer_box(VoxelBuffer& buffer, const LightTable& table, int water_level, v3i lo, v3i hi,
                      bool open_sky, LightBoxQueues& queues) {
  BoxPass(buffer, table, water_level, lo, hi, open_sky, queues).run();
}

}  // namespace engine
