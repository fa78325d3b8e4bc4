/*
 * Converts between yaw angles, direction vectors and the small facing and wall-mount codes. The
 * private tables define what each code means, and the Y rotations go through them: decode a code
 * to vectors, turn those, then search for the code that matches.
 */
#include "engine/core/geometry.h"

#include <numbers>

namespace engine {

double dir_to_yaw(v3f d) {
  // The negated x makes yaw grow from +Z toward -X. For +X, atan2(-1, 0) is -pi/2, which the next
  // step lifts to 3*pi/2.
  double y = std::atan2(-d.x, d.z);
  if (y < 0) y += 2 * std::numbers::pi;
  return y;
}

v3f yaw_to_dir(double yaw) { return {-std::sin(yaw), 0, std::cos(yaw)}; }

v3f look_dir(double yaw, double pitch) {
  return {-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

namespace {

constexpr v3i PX{1, 0, 0}, NX{-1, 0, 0}, PY{0, 1, 0}, NY{0, -1, 0}, PZ{0, 0, 1}, NZ{0, 0, -1};
// Four entries per top axis, in kFacingTop order, so f / 4 and f % 4 address both tables
// consistently.
constexpr std::array<v3i, 24> kFacingDir = {PZ, PX, NZ, NX, NY, PX, PY, NX, PY, PX, NY, NX,
                                            PZ, NY, NZ, PY, PZ, PY, NZ, NY, PZ, NX, NZ, PX};
constexpr std::array<v3i, 6> kFacingTop = {PY, PZ, NZ, PX, NX, NY};
constexpr std::array<v3i, 6> kWallDir = {PY, NY, PX, NX, PZ, NZ};

}  // namespace

v3i facing_to_dir(uint8_t f) { return kFacingDir[f % 24]; }
v3i facing_top(uint8_t f) { return kFacingTop[(f % 24) / 4]; }
v3i wallmount_to_dir(uint8_t w) { return kWallDir[w % 6]; }

uint8_t dir_to_facing(v3f d, bool is6d) {
  if (is6d && std::abs(d.y) > std::abs(d.x) && std::abs(d.y) > std::abs(d.z))
    return d.y > 0 ? 8 : 4;
  // The comparison is strict, so a tie between x and z goes to the Z axis.
  if (std::abs(d.x) > std::abs(d.z)) return d.x < 0 ? 3 : 1;
  return d.z < 0 ? 2 : 0;
}

uint8_t dir_to_wallmount(v3f d) {
  if (std::abs(d.y) > std::abs(d.x) && std::abs(d.y) > std::abs(d.z)) return d.y < 0 ? 1 : 0;
  if (std::abs(d.x) > std::abs(d.z)) return d.x < 0 ? 3 : 2;
  return d.z < 0 ? 5 : 4;
}

v3i rotate_dir_y(v3i d, int turns) {
  // Brings negative turns into 0..3: -1 becomes 3.
  turns = ((turns % 4) + 4) % 4;
  for (int i = 0; i < turns; ++i) d = {d.z, d.y, -d.x};
  return d;
}

uint8_t rotate_facing_y(uint8_t f, int turns) {
  f %= 24;
  v3i top = rotate_dir_y(facing_top(f), turns);
  v3i front = rotate_dir_y(facing_to_dir(f), turns);
  // Top and front together identify one facing. Facing 4 (top +Z, front -Y) turned once has top
  // +X, front -Y, which is 13.
  for (uint8_t g = 0; g < 24; ++g)
    if (facing_top(g) == top && facing_to_dir(g) == front) return g;
  return f;
}

uint8_t rotate_wallmount_y(uint8_t w, int turns) {
  v3i d = rotate_dir_y(wallmount_to_dir(w), turns);
  for (uint8_t g = 0; g < 6; ++g)
    if (kWallDir[g] == d) return g;
  return w;
}

}  // namespace engine
