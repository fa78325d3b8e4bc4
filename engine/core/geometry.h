// Positions, cells, sections and directions: vector types and the facing and wall-mount
// conventions shared by the whole engine.
// Part of the engine's surface for games.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

// A cell position (whole coordinates are cell centres).
struct v3i {
  int32_t x = 0, y = 0, z = 0;
  constexpr v3i() = default;
  constexpr v3i(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
  constexpr v3i operator+(v3i o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr v3i operator-(v3i o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr v3i operator-() const { return {-x, -y, -z}; }
  constexpr v3i operator*(int32_t s) const { return {x * s, y * s, z * s}; }
  constexpr v3i& operator+=(v3i o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr bool operator==(const v3i&) const = default;
  // (z, y, x) order: the order sections and cells are visited in.
  constexpr bool operator<(const v3i& o) const {
    if (z != o.z) return z < o.z;
    if (y != o.y) return y < o.y;
    return x < o.x;
  }
};

// A real position or vector (object positions, velocities).
struct v3f {
  double x = 0, y = 0, z = 0;
  constexpr v3f() = default;
  constexpr v3f(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  constexpr v3f(v3i p) : x(p.x), y(p.y), z(p.z) {}
  constexpr v3f operator+(v3f o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr v3f operator-(v3f o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr v3f operator-() const { return {-x, -y, -z}; }
  constexpr v3f operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr v3f operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr v3f& operator+=(v3f o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr v3f& operator-=(v3f o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr v3f& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const v3f&) const = default;
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr double dot(v3f o) const { return x * o.x + y * o.y + z * o.z; }
  v3f normalize() const {
    double l = length();
    return l == 0 ? v3f{} : *this / l;
  }
};

inline double distance(v3f a, v3f b) { return (a - b).length(); }

// The cell of a position: floor(p + 0.5) per axis (a half rounds up). Beyond the int32
// range it saturates (NaN gives the lowest), so that far positions stay far and defined.
inline int32_t cell_coord(double c) {
  const double f = std::floor(c + 0.5);
  if (!(f >= -2147483648.0)) return INT32_MIN;
  if (f >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(f);
}
inline v3i cell_of(v3f p) { return {cell_coord(p.x), cell_coord(p.y), cell_coord(p.z)}; }
inline v3f floor(v3f p) { return {std::floor(p.x), std::floor(p.y), std::floor(p.z)}; }
// round: half away from zero, per axis.
inline v3f round(v3f p) { return {std::round(p.x), std::round(p.y), std::round(p.z)}; }

constexpr int32_t kSectionSize = 16;
constexpr int32_t kSectionVolume = 16 * 16 * 16;

constexpr int32_t floor_div(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int32_t floor_mod(int32_t a, int32_t b) { return a - floor_div(a, b) * b; }

// Section key: floor(p / 16) per axis.
constexpr v3i section_of(v3i p) {
  return {floor_div(p.x, 16), floor_div(p.y, 16), floor_div(p.z, 16)};
}
// Cell index inside its section: (z * 16 + y) * 16 + x, x fastest.
constexpr int32_t cell_index(v3i p) {
  return (floor_mod(p.z, 16) * 16 + floor_mod(p.y, 16)) * 16 + floor_mod(p.x, 16);
}
constexpr v3i section_origin(v3i section) { return section * 16; }
constexpr v3i cell_of_index(v3i section, int32_t index) {
  return section_origin(section) + v3i{index % 16, (index / 16) % 16, index / 256};
}

// Position key for caches and visited sets (cells within the limits).
constexpr uint64_t pos_key(v3i p) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(p.x + 32768)) << 32) |
         (static_cast<uint64_t>(static_cast<uint32_t>(p.y + 32768) & 0xFFFF) << 16) |
         (static_cast<uint64_t>(static_cast<uint32_t>(p.z + 32768) & 0xFFFF));
}
constexpr v3i pos_unkey(uint64_t k) {
  return {static_cast<int32_t>(k >> 32) - 32768, static_cast<int32_t>((k >> 16) & 0xFFFF) - 32768,
          static_cast<int32_t>(k & 0xFFFF) - 32768};
}

// The six face directions in the fixed order +Y, -Y, +X, -X, +Z, -Z.
constexpr std::array<v3i, 6> kFaceDirs = {v3i{0, 1, 0},  v3i{0, -1, 0}, v3i{1, 0, 0},
                                          v3i{-1, 0, 0}, v3i{0, 0, 1},  v3i{0, 0, -1}};

// Yaw: 0 looks along +Z, growing counter-clockwise seen from above (pi/2 looks along -X).
double dir_to_yaw(v3f dir);
v3f yaw_to_dir(double yaw);
// Look direction from yaw and pitch (positive pitch looks down).
v3f look_dir(double yaw, double pitch);

// Facing 0-23: axis a = f / 4 (top along +Y, +Z, -Z, +X, -X, -Y), turn r = f % 4.
v3i facing_to_dir(uint8_t facing);
// Horizontal facing 0-3 from a vector's dominant horizontal axis (+Z 0, +X 1, -Z 2, -X 3);
// with is6d the dominant axis of all three picks a facing whose +Z points along it.
uint8_t dir_to_facing(v3f dir, bool is6d = false);
// The facing's top direction (the axis a).
v3i facing_top(uint8_t facing);
// Wall mount 0-5: the direction toward the supporting block: 0 +Y, 1 -Y, 2 +X, 3 -X, 4 +Z, 5 -Z.
v3i wallmount_to_dir(uint8_t wallmount);
uint8_t dir_to_wallmount(v3f dir);
// Quarter turns about +Y (+Z -> +X per turn).
uint8_t rotate_facing_y(uint8_t facing, int quarter_turns);
uint8_t rotate_wallmount_y(uint8_t wallmount, int quarter_turns);
v3i rotate_dir_y(v3i dir, int quarter_turns);

// Axis-aligned box in block units, relative to a cell centre (or absolute, as used).
struct Box {
  v3f min, max;
  bool operator==(const Box&) const = default;
};

}  // namespace engine

template <>
struct std::hash<engine::v3i> {
  size_t operator()(const engine::v3i& p) const noexcept {
    uint64_t h = static_cast<uint32_t>(p.x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<uint32_t>(p.y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
    h ^= static_cast<uint32_t>(p.z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};
