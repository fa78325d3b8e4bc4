// 3D noise sampled on a coarse lattice anchored at multiples of the step, with trilinear
// interpolation between the points: every cell gets the same value whatever box the
// lattice was sampled for.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/noise.h"

namespace engine {

class Lattice {
 public:
  // The longest row for_each_row_above passes at once.
  static constexpr int32_t kMaxRowBlends = 16;

  // Samples the noise at the lattice points (multiples of step_xz across, step_y up) that
  // enclose every cell of lo..hi (inclusive).
  void sample(const Noise3D& noise, v3i lo, v3i hi, int step_xz, int step_y);
  // The interpolated value at a cell inside the sampled box.
  double at(int32_t x, int32_t y, int32_t z) const;

  // Calls fn(x, y, z, n, values) for the cells of lo..hi (inside the sampled box) whose
  // lattice cell has a corner above `floor`, in rows along x of n cells (x ... x + n - 1,
  // at most kMaxRowBlends, inside one lattice cell) with their values; cells of the other
  // lattice cells cannot exceed it (interpolation stays within the corner values) and are
  // skipped. Rows come lattice cell by lattice cell.
  template <class Fn>
  void for_each_row_above(double floor, v3i lo, v3i hi, Fn&& fn) const;

  // The values of one column of cells (x, z) inside the sampled box, the same as at()
  // gives: the corners and the blends across are taken once per lattice cell.
  class Column {
   public:
    Column(const Lattice& lattice, int32_t x, int32_t z);
    double at(int32_t y);
    // The lowest cell of the lattice cell that holds y, and a bound that no value at() gives
    // inside it exceeds (its largest corner and a margin above the rounding of the blends).
    int32_t cell_bottom(int32_t y) const {
      return l_.origin_.y + floor_div(y - l_.origin_.y, l_.step_y_) * l_.step_y_;
    }
    double upper_bound(int32_t y) const;
    // The same below: no value inside the lattice cell of y is smaller.
    double lower_bound(int32_t y) const;
    int32_t cell_top(int32_t y) const { return cell_bottom(y) + l_.step_y_ - 1; }

   private:
    const Lattice& l_;
    int i_, k_;
    double tx_, tz_, inv_y_;
    int j_ = 0;
    int32_t y_lo_ = 0;
    bool have_ = false;
    double y0z0_ = 0, y1z0_ = 0, y0z1_ = 0, y1z1_ = 0;
  };

 private:
  size_t point(int i, int j, int k) const {
    return (static_cast<size_t>(k) * static_cast<size_t>(ny_) + static_cast<size_t>(j)) *
               static_cast<size_t>(nx_) +
           static_cast<size_t>(i);
  }
  // The eight corners of a lattice cell in the order (x, y, z) = 000, 100, 010, 110, 001,
  // 101, 011, 111.
  void corners(int i, int j, int k, double c[8]) const {
    const size_t p = point(i, j, k), dx = 1, dy = static_cast<size_t>(nx_),
                 dz = static_cast<size_t>(nx_) * static_cast<size_t>(ny_);
    const double* v = values_.data();
    c[0] = v[p];
    c[1] = v[p + dx];
    c[2] = v[p + dy];
    c[3] = v[p + dx + dy];
    c[4] = v[p + dz];
    c[5] = v[p + dx + dz];
    c[6] = v[p + dy + dz];
    c[7] = v[p + dx + dy + dz];
  }

  v3i origin_{0, 0, 0};
  int step_xz_ = 4, step_y_ = 4;
  int nx_ = 0, ny_ = 0, nz_ = 0;
  std::vector<double> values_;
};

inline double lattice_lerp(double a, double b, double t) { return a + t * (b - a); }

// The interpolation of one cell from its lattice cell's corners (the order of corners()).
inline double trilerp(const double c[8], double tx, double ty, double tz) {
  const double y0z0 = lattice_lerp(c[0], c[1], tx);
  const double y1z0 = lattice_lerp(c[2], c[3], tx);
  const double y0z1 = lattice_lerp(c[4], c[5], tx);
  const double y1z1 = lattice_lerp(c[6], c[7], tx);
  return lattice_lerp(lattice_lerp(y0z0, y1z0, ty), lattice_lerp(y0z1, y1z1, ty), tz);
}

inline Lattice::Column::Column(const Lattice& lattice, int32_t x, int32_t z)
    : l_(lattice),
      i_(floor_div(x - lattice.origin_.x, lattice.step_xz_)),
      k_(floor_div(z - lattice.origin_.z, lattice.step_xz_)) {
  const double inv_xz = 1.0 / l_.step_xz_;
  tx_ = (x - l_.origin_.x - i_ * l_.step_xz_) * inv_xz;
  tz_ = (z - l_.origin_.z - k_ * l_.step_xz_) * inv_xz;
  inv_y_ = 1.0 / l_.step_y_;
}

// The steps of trilerp(), the blends across kept per lattice cell (and the cell's span of
// heights, so that a walk up or down a column divides once per lattice cell).
inline double Lattice::Column::at(int32_t y) {
  if (!have_ || y < y_lo_ || y >= y_lo_ + l_.step_y_) {
    const int j = floor_div(y - l_.origin_.y, l_.step_y_);
    double c[8];
    l_.corners(i_, j, k_, c);
    y0z0_ = lattice_lerp(c[0], c[1], tx_);
    y1z0_ = lattice_lerp(c[2], c[3], tx_);
    y0z1_ = lattice_lerp(c[4], c[5], tx_);
    y1z1_ = lattice_lerp(c[6], c[7], tx_);
    j_ = j;
    y_lo_ = l_.origin_.y + j * l_.step_y_;
    have_ = true;
  }
  const double ty = (y - l_.origin_.y - j_ * l_.step_y_) * inv_y_;
  return lattice_lerp(lattice_lerp(y0z0_, y1z0_, ty), lattice_lerp(y0z1_, y1z1_, ty), tz_);
}

inline double Lattice::Column::upper_bound(int32_t y) const {
  double c[8];
  l_.corners(i_, floor_div(y - l_.origin_.y, l_.step_y_), k_, c);
  double top = c[0];
  for (int n = 1; n < 8; ++n) top = c[n] > top ? c[n] : top;
  return top + 1e-9 * (1.0 + (top < 0 ? -top : top));
}

inline double Lattice::Column::lower_bound(int32_t y) const {
  double c[8];
  l_.corners(i_, floor_div(y - l_.origin_.y, l_.step_y_), k_, c);
  double low = c[0];
  for (int n = 1; n < 8; ++n) low = c[n] < low ? c[n] : low;
  return low - 1e-9 * (1.0 + (low < 0 ? -low : low));
}

template <class Fn>
void Lattice::for_each_row_above(double floor, v3i lo, v3i hi, Fn&& fn) const {
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return;
  const int i0 = floor_div(lo.x - origin_.x, step_xz_), i1 = floor_div(hi.x - origin_.x, step_xz_);
  const int j0 = floor_div(lo.y - origin_.y, step_y_), j1 = floor_div(hi.y - origin_.y, step_y_);
  const int k0 = floor_div(lo.z - origin_.z, step_xz_), k1 = floor_div(hi.z - origin_.z, step_xz_);
  const double inv_xz = 1.0 / step_xz_, inv_y = 1.0 / step_y_;
  double c[8];
  // The blends across x of the four edges, per column of the lattice cell: the same steps
  // as trilerp() takes, taken once instead of for every cell of a column.
  double y0z0[kMaxRowBlends], y1z0[kMaxRowBlends], y0z1[kMaxRowBlends], y1z1[kMaxRowBlends];
  double values[kMaxRowBlends];
  for (int k = k0; k <= k1; ++k)
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        corners(i, j, k, c);
        double top = c[0];
        for (int n = 1; n < 8; ++n) top = c[n] > top ? c[n] : top;
        if (!(top > floor)) continue;
        const int32_t bx = origin_.x + i * step_xz_, by = origin_.y + j * step_y_,
                      bz = origin_.z + k * step_xz_;
        const int32_t xa0 = bx > lo.x ? bx : lo.x,
                      xb = bx + step_xz_ - 1 < hi.x ? bx + step_xz_ - 1 : hi.x;
        const int32_t ya = by > lo.y ? by : lo.y,
                      yb = by + step_y_ - 1 < hi.y ? by + step_y_ - 1 : hi.y;
        const int32_t za = bz > lo.z ? bz : lo.z,
                      zb = bz + step_xz_ - 1 < hi.z ? bz + step_xz_ - 1 : hi.z;
        // A lattice cell wider than the row buffers goes in pieces along x.
        for (int32_t xa = xa0; xa <= xb; xa += kMaxRowBlends) {
          const int32_t nx = xb - xa + 1 < kMaxRowBlends ? xb - xa + 1 : kMaxRowBlends;
          for (int32_t n = 0; n < nx; ++n) {
            const double tx = (xa + n - bx) * inv_xz;
            y0z0[n] = lattice_lerp(c[0], c[1], tx);
            y1z0[n] = lattice_lerp(c[2], c[3], tx);
            y0z1[n] = lattice_lerp(c[4], c[5], tx);
            y1z1[n] = lattice_lerp(c[6], c[7], tx);
          }
          for (int32_t z = za; z <= zb; ++z) {
            const double tz = (z - bz) * inv_xz;
            for (int32_t y = ya; y <= yb; ++y) {
              const double ty = (y - by) * inv_y;
              for (int32_t n = 0; n < nx; ++n)
                values[n] = lattice_lerp(lattice_lerp(y0z0[n], y1z0[n], ty),
                                         lattice_lerp(y0z1[n], y1z1[n], ty), tz);
              fn(xa, y, z, nx, static_cast<const double*>(values));
            }
          }
        }
      }
}

}  // namespace engine
