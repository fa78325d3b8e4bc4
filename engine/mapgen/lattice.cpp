/*
 * Turns 3D noise into a grid of coarse samples and blends the eight around a cell into its value,
 * so sample() must run before at().
 */
#include "engine/mapgen/lattice.h"

namespace engine {

void Lattice::sample(const Noise3D& noise, v3i lo, v3i hi, int step_xz, int step_y) {
  step_xz_ = step_xz;
  step_y_ = step_y;
  // The extra point past hi gives the last cell an upper corner: for x from -13 to 22 at step 4,
  // the points run from -4 to 6, so the origin is -16 and nx_ is 11.
  const int i0 = floor_div(lo.x, step_xz), i1 = floor_div(hi.x, step_xz) + 1;
  const int j0 = floor_div(lo.y, step_y), j1 = floor_div(hi.y, step_y) + 1;
  const int k0 = floor_div(lo.z, step_xz), k1 = floor_div(hi.z, step_xz) + 1;
  origin_ = {i0 * step_xz, j0 * step_y, k0 * step_xz};
  nx_ = i1 - i0 + 1;
  ny_ = j1 - j0 + 1;
  nz_ = k1 - k0 + 1;
  values_.resize(static_cast<size_t>(nx_) * static_cast<size_t>(ny_) * static_cast<size_t>(nz_));
  noise.fill_lattice(origin_.x, origin_.y, origin_.z, nx_, ny_, nz_, step_xz, step_y, step_xz,
                     values_.data());
}

double Lattice::at(int32_t x, int32_t y, int32_t z) const {
  const int i = floor_div(x - origin_.x, step_xz_);
  const int j = floor_div(y - origin_.y, step_y_);
  const int k = floor_div(z - origin_.z, step_xz_);
  double c[8];
  corners(i, j, k, c);
  const double inv_xz = 1.0 / step_xz_, inv_y = 1.0 / step_y_;
  return trilerp(c, (x - origin_.x - i * step_xz_) * inv_xz, (y - origin_.y - j * step_y_) * inv_y,
                 (z - origin_.z - k * step_xz_) * inv_xz);
}

}  // namespace engine
