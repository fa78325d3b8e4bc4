#include "engine/core/noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/hash.h"

namespace engine {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kInvSqrt2 = 0.7071067811865476;
// Coordinates whose magnitude reaches this have no usable lattice cell.
constexpr double kCoordLimit = 4611686018427387904.0;  // 2^62

// 2D gradients chosen by h & 7: the four axis directions, then the four diagonals.
constexpr double kGrad2[8][2] = {
    {1, 0},
    {-1, 0},
    {0, 1},
    {0, -1},
    {kInvSqrt2, kInvSqrt2},
    {-kInvSqrt2, kInvSqrt2},
    {kInvSqrt2, -kInvSqrt2},
    {-kInvSqrt2, -kInvSqrt2},
};

// 3D gradients chosen by h mod 12: the twelve cube-edge midpoints.
constexpr double kGrad3[12][3] = {
    {1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
    {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
};

// Everything one coordinate contributes to a lattice sample: the hash terms of the two
// lattice lines around it (the seed term may be folded into them, xor being associative),
// the offsets from both lines and the faded weight of the upper one.
struct Axis {
  uint32_t h0 = 0, h1 = 0;
  double f0 = 0, f1 = 0, fade = 0;
  bool ok = false;
};

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double lerp(double a, double b, double t) { return a + t * (b - a); }

Axis make_axis(double v, uint32_t mul, uint32_t folded = 0) {
  Axis a;
  if (!(std::fabs(v) < kCoordLimit)) return a;  // also refuses NaN
  double fl = std::floor(v);
  uint32_t i = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(fl)));
  a.h0 = (i * mul) ^ folded;
  a.h1 = ((i + 1u) * mul) ^ folded;
  a.f0 = v - fl;
  a.f1 = a.f0 - 1.0;
  a.fade = fade(a.f0);
  a.ok = true;
  return a;
}

uint32_t seed_term(int32_t seed) { return lattice_term(seed, kLatticeMulSeed); }

double corner2(uint32_t h, double fx, double fy) {
  const double* g = kGrad2[lattice_finalize(h) & 7];
  return g[0] * fx + g[1] * fy;
}

double corner3(uint32_t h, double fx, double fy, double fz) {
  const double* g = kGrad3[lattice_finalize(h) % 12];
  return g[0] * fx + g[1] * fy + g[2] * fz;
}

double base2(const Axis& ax, const Axis& ay, uint32_t st) {
  if (!ax.ok || !ay.ok) return 0.0;
  double n00 = corner2(ax.h0 ^ ay.h0 ^ st, ax.f0, ay.f0);
  double n10 = corner2(ax.h1 ^ ay.h0 ^ st, ax.f1, ay.f0);
  double n01 = corner2(ax.h0 ^ ay.h1 ^ st, ax.f0, ay.f1);
  double n11 = corner2(ax.h1 ^ ay.h1 ^ st, ax.f1, ay.f1);
  double low = lerp(n00, n10, ax.fade);
  double high = lerp(n01, n11, ax.fade);
  return std::clamp(lerp(low, high, ay.fade) * kSqrt2, -1.0, 1.0);
}

double base3(const Axis& ax, const Axis& ay, const Axis& az, uint32_t st) {
  if (!ax.ok || !ay.ok || !az.ok) return 0.0;
  uint32_t z0 = az.h0 ^ st, z1 = az.h1 ^ st;
  double n000 = corner3(ax.h0 ^ ay.h0 ^ z0, ax.f0, ay.f0, az.f0);
  double n100 = corner3(ax.h1 ^ ay.h0 ^ z0, ax.f1, ay.f0, az.f0);
  double n010 = corner3(ax.h0 ^ ay.h1 ^ z0, ax.f0, ay.f1, az.f0);
  double n110 = corner3(ax.h1 ^ ay.h1 ^ z0, ax.f1, ay.f1, az.f0);
  double n001 = corner3(ax.h0 ^ ay.h0 ^ z1, ax.f0, ay.f0, az.f1);
  double n101 = corner3(ax.h1 ^ ay.h0 ^ z1, ax.f1, ay.f0, az.f1);
  double n011 = corner3(ax.h0 ^ ay.h1 ^ z1, ax.f0, ay.f1, az.f1);
  double n111 = corner3(ax.h1 ^ ay.h1 ^ z1, ax.f1, ay.f1, az.f1);
  double y0 = lerp(lerp(n000, n100, ax.fade), lerp(n010, n110, ax.fade), ay.fade);
  double y1 = lerp(lerp(n001, n101, ax.fade), lerp(n011, n111, ax.fade), ay.fade);
  return std::clamp(lerp(y0, y1, az.fade), -1.0, 1.0);
}

// The axis terms of the points start + i * step, i < out.size(), of one octave: each point
// scaled as get() scales it, by the octave's frequency and then by the spread.
void axes_along(std::vector<Axis>& out, double start, double step, double frequency, double spread,
                uint32_t mul, uint32_t folded = 0) {
  for (size_t i = 0; i < out.size(); ++i) {
    double v = start + static_cast<double>(i) * step;
    out[i] = make_axis(v * frequency / spread, mul, folded);
  }
}

// A run of points along x that share one lattice cell (or lie in none: ok false).
struct Span {
  size_t begin, end;
  bool ok;
};

// Splits the x axis terms into runs of one lattice cell, and lays out their terms as
// arrays for the runs' loops.
void split_runs(const std::vector<Axis>& xs, std::vector<double>& xf0, std::vector<double>& xf1,
                std::vector<double>& xfade, std::vector<Span>& spans) {
  spans.clear();
  for (size_t i = 0; i < xs.size(); ++i) {
    const Axis& ax = xs[i];
    xf0[i] = ax.f0;
    xf1[i] = ax.f1;
    xfade[i] = ax.fade;
    if (spans.empty() || spans.back().ok != ax.ok ||
        (ax.ok && xs[spans.back().begin].h0 != ax.h0)) {
      spans.push_back(Span{i, i + 1, ax.ok});
    } else {
      spans.back().end = i + 1;
    }
  }
}

}  // namespace

int32_t effective_noise_seed(int32_t seed, SeedMode mode, uint64_t world_seed) {
  if (mode == SeedMode::Direct) return seed;
  return static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(world_seed));
}

double gradient_noise2d(double x, double y, int32_t seed) {
  return base2(make_axis(x, kLatticeMulX), make_axis(y, kLatticeMulY), seed_term(seed));
}

double gradient_noise3d(double x, double y, double z, int32_t seed) {
  return base3(make_axis(x, kLatticeMulX), make_axis(y, kLatticeMulY), make_axis(z, kLatticeMulZ),
               seed_term(seed));
}

double noise_bound(const NoiseSpec& spec) {
  double sum = 0;
  for (const auto& o : noise_detail::octaves_of(spec, 0)) sum += std::fabs(o.amplitude);
  return std::fabs(spec.offset) + std::fabs(spec.scale) * sum;
}

namespace noise_detail {

// Frequencies and amplitudes as running products, which round the same way everywhere.
std::vector<Octave> octaves_of(const NoiseSpec& spec, int32_t effective_seed) {
  int count = std::clamp(spec.octaves, 0, kMaxNoiseOctaves);
  std::vector<Octave> out;
  out.reserve(static_cast<size_t>(count));
  double frequency = 1.0, amplitude = 1.0;
  for (int o = 0; o < count; ++o) {
    int32_t seed =
        static_cast<int32_t>(static_cast<uint32_t>(effective_seed) + static_cast<uint32_t>(o));
    out.push_back({frequency, amplitude, seed});
    frequency *= spec.lacunarity;
    amplitude *= spec.persistence;
  }
  return out;
}

}  // namespace noise_detail

// Noise2D

Noise2D::Noise2D(const NoiseSpec& spec, SeedMode mode, uint64_t world_seed)
    : spec_(spec),
      seed_(effective_noise_seed(spec.seed, mode, world_seed)),
      octaves_(noise_detail::octaves_of(spec, seed_)) {}

double Noise2D::get(double x, double y) const {
  double total = 0.0;
  for (const auto& o : octaves_) {
    Axis ax = make_axis(x * o.frequency / spec_.spread_x, kLatticeMulX);
    Axis ay = make_axis(y * o.frequency / spec_.spread_y, kLatticeMulY);
    total += o.amplitude * base2(ax, ay, seed_term(o.seed));
  }
  return spec_.offset + spec_.scale * total;
}

// Per octave the column and row terms are computed once; along a row the corner gradients
// are chosen once per lattice cell, so each point costs only its dot products and blends.
// The arithmetic is the one of get(), term by term, so the bits agree.
void Noise2D::fill(double x0, double y0, int nx, int ny, double step, double* out) const {
  if (nx <= 0 || ny <= 0 || out == nullptr) return;
  const size_t w = static_cast<size_t>(nx), h = static_cast<size_t>(ny);
  std::fill(out, out + w * h, 0.0);
  std::vector<Axis> xs(w), ys(h);
  // The x terms apart, and the runs of points along x that share a lattice cell (or have
  // none): within a run the corner gradients are the same, and the points' values take the
  // same steps as get() does, one loop over the run's points.
  std::vector<double> xf0(w), xf1(w), xfade(w);
  std::vector<Span> spans;
  for (const auto& o : octaves_) {
    axes_along(xs, x0, step, o.frequency, spec_.spread_x, kLatticeMulX);
    axes_along(ys, y0, step, o.frequency, spec_.spread_y, kLatticeMulY, seed_term(o.seed));
    split_runs(xs, xf0, xf1, xfade, spans);
    const double amplitude = o.amplitude;
    for (size_t j = 0; j < h; ++j) {
      const Axis& ay = ys[j];
      double* row = out + j * w;
      if (!ay.ok) {
        for (size_t i = 0; i < w; ++i) row[i] += amplitude * 0.0;
        continue;
      }
      for (const Span& sp : spans) {
        if (!sp.ok) {
          for (size_t i = sp.begin; i < sp.end; ++i) row[i] += amplitude * 0.0;
          continue;
        }
        const Axis& ax = xs[sp.begin];
        const double* g00 = kGrad2[lattice_finalize(ax.h0 ^ ay.h0) & 7];
        const double* g10 = kGrad2[lattice_finalize(ax.h1 ^ ay.h0) & 7];
        const double* g01 = kGrad2[lattice_finalize(ax.h0 ^ ay.h1) & 7];
        const double* g11 = kGrad2[lattice_finalize(ax.h1 ^ ay.h1) & 7];
        const double a0 = g00[0], a1 = g00[1] * ay.f0, b0 = g10[0], b1 = g10[1] * ay.f0;
        const double c0 = g01[0], c1 = g01[1] * ay.f1, d0 = g11[0], d1 = g11[1] * ay.f1;
        const double fy = ay.fade;
        for (size_t i = sp.begin; i < sp.end; ++i) {
          const double n00 = a0 * xf0[i] + a1;
          const double n10 = b0 * xf1[i] + b1;
          const double n01 = c0 * xf0[i] + c1;
          const double n11 = d0 * xf1[i] + d1;
          const double low = n00 + xfade[i] * (n10 - n00);
          const double high = n01 + xfade[i] * (n11 - n01);
          double v = (low + fy * (high - low)) * kSqrt2;
          v = v < -1.0 ? -1.0 : (1.0 < v ? 1.0 : v);
          row[i] += amplitude * v;
        }
      }
    }
  }
  for (size_t k = 0; k < w * h; ++k) out[k] = spec_.offset + spec_.scale * out[k];
}

// Noise3D

Noise3D::Noise3D(const NoiseSpec& spec, SeedMode mode, uint64_t world_seed)
    : spec_(spec),
      seed_(effective_noise_seed(spec.seed, mode, world_seed)),
      octaves_(noise_detail::octaves_of(spec, seed_)) {}

double Noise3D::get(double x, double y, double z) const {
  double total = 0.0;
  for (const auto& o : octaves_) {
    Axis ax = make_axis(x * o.frequency / spec_.spread_x, kLatticeMulX);
    Axis ay = make_axis(y * o.frequency / spec_.spread_y, kLatticeMulY);
    Axis az = make_axis(z * o.frequency / spec_.spread_z, kLatticeMulZ);
    total += o.amplitude * base3(ax, ay, az, seed_term(o.seed));
  }
  return spec_.offset + spec_.scale * total;
}

// As Noise2D::fill: per octave the axis terms once, and along each x row the eight corner
// gradients once per lattice cell.
void Noise3D::fill_lattice(double x0, double y0, double z0, int nx, int ny, int nz, double step_x,
                           double step_y, double step_z, double* out) const {
  if (nx <= 0 || ny <= 0 || nz <= 0 || out == nullptr) return;
  const size_t cx = static_cast<size_t>(nx), cy = static_cast<size_t>(ny),
               cz = static_cast<size_t>(nz);
  const size_t count = cx * cy * cz;
  std::fill(out, out + count, 0.0);
  std::vector<Axis> xs(cx), ys(cy), zs(cz);
  // As in Noise2D::fill: the x terms apart and the runs of points along x in one lattice
  // cell (or in none), each run one loop with its corner gradients.
  std::vector<double> xf0(cx), xf1(cx), xfade(cx);
  std::vector<Span> spans;
  for (const auto& o : octaves_) {
    axes_along(xs, x0, step_x, o.frequency, spec_.spread_x, kLatticeMulX);
    axes_along(ys, y0, step_y, o.frequency, spec_.spread_y, kLatticeMulY);
    axes_along(zs, z0, step_z, o.frequency, spec_.spread_z, kLatticeMulZ, seed_term(o.seed));
    split_runs(xs, xf0, xf1, xfade, spans);
    const double amplitude = o.amplitude;
    double* row = out;
    for (size_t k = 0; k < cz; ++k)
      for (size_t j = 0; j < cy; ++j, row += cx) {
        const Axis& ay = ys[j];
        const Axis& az = zs[k];
        if (!ay.ok || !az.ok) {
          for (size_t i = 0; i < cx; ++i) row[i] += amplitude * 0.0;
          continue;
        }
        const uint32_t y0z0 = ay.h0 ^ az.h0, y1z0 = ay.h1 ^ az.h0, y0z1 = ay.h0 ^ az.h1,
                       y1z1 = ay.h1 ^ az.h1;
        const double fy = ay.fade, fz = az.fade;
        // The corner gradients of a lattice cell; the next cell along x shares its four
        // upper corners (its lower x term is this one's upper), which are not hashed again.
        const double* g[8] = {};
        bool carried = false;
        uint32_t carried_h = 0;
        for (const Span& sp : spans) {
          if (!sp.ok) {
            for (size_t i = sp.begin; i < sp.end; ++i) row[i] += amplitude * 0.0;
            carried = false;
            continue;
          }
          const Axis& ax = xs[sp.begin];
          if (carried && ax.h0 == carried_h) {
            g[0] = g[1];
            g[2] = g[3];
            g[4] = g[5];
            g[6] = g[7];
          } else {
            g[0] = kGrad3[lattice_finalize(ax.h0 ^ y0z0) % 12];
            g[2] = kGrad3[lattice_finalize(ax.h0 ^ y1z0) % 12];
            g[4] = kGrad3[lattice_finalize(ax.h0 ^ y0z1) % 12];
            g[6] = kGrad3[lattice_finalize(ax.h0 ^ y1z1) % 12];
          }
          g[1] = kGrad3[lattice_finalize(ax.h1 ^ y0z0) % 12];
          g[3] = kGrad3[lattice_finalize(ax.h1 ^ y1z0) % 12];
          g[5] = kGrad3[lattice_finalize(ax.h1 ^ y0z1) % 12];
          g[7] = kGrad3[lattice_finalize(ax.h1 ^ y1z1) % 12];
          carried = true;
          carried_h = ax.h1;
          // Per corner: the x gradient, and the y and z terms (added in get()'s order).
          double gx[8], ty[8], tz[8];
          const double fys[2] = {ay.f0, ay.f1}, fzs[2] = {az.f0, az.f1};
          for (int c = 0; c < 8; ++c) {
            gx[c] = g[c][0];
            ty[c] = g[c][1] * fys[(c >> 1) & 1];
            tz[c] = g[c][2] * fzs[c >> 2];
          }
          for (size_t i = sp.begin; i < sp.end; ++i) {
            const double f0 = xf0[i], f1 = xf1[i], fx = xfade[i];
            const double n000 = gx[0] * f0 + ty[0] + tz[0];
            const double n100 = gx[1] * f1 + ty[1] + tz[1];
            const double n010 = gx[2] * f0 + ty[2] + tz[2];
            const double n110 = gx[3] * f1 + ty[3] + tz[3];
            const double n001 = gx[4] * f0 + ty[4] + tz[4];
            const double n101 = gx[5] * f1 + ty[5] + tz[5];
            const double n011 = gx[6] * f0 + ty[6] + tz[6];
            const double n111 = gx[7] * f1 + ty[7] + tz[7];
            const double a = n000 + fx * (n100 - n000), b = n010 + fx * (n110 - n010);
            const double c = n001 + fx * (n101 - n001), d = n011 + fx * (n111 - n011);
            const double v0 = a + fy * (b - a), v1 = c + fy * (d - c);
            double v = v0 + fz * (v1 - v0);
            v = v < -1.0 ? -1.0 : (1.0 < v ? 1.0 : v);
            row[i] += amplitude * v;
          }
        }
      }
  }
  for (size_t k = 0; k < count; ++k) out[k] = spec_.offset + spec_.scale * out[k];
}

}  // namespace engine
