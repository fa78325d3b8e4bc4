// The spawn rule: where a new or respawning player is put.
#include <algorithm>
#include <cstdlib>

#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/players/players.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr int kSearchRadius = 1000;

}  // namespace

std::optional<int> Players::spawn_level(int x, int z) const {
  return spawn_level_ ? spawn_level_(x, z) : std::nullopt;
}

v3f Players::spawn_position() {
  if (std::optional<std::string> text = server_.settings().get("static_spawnpoint")) {
    if (auto p = text_to_pos(*text)) return v3f{(*p)[0], (*p)[1], (*p)[2]};
    server_.engine_log(LogLevel::Warning, "static_spawnpoint \"" + *text + "\" is not a position");
  }
  if (spawn_level_) {
    // Outward from the origin over growing squares; within one square (z, x) order.
    for (int r = 0; r <= kSearchRadius; ++r)
      for (int z = -r; z <= r; ++z) {
        const bool edge_row = std::abs(z) == r;
        for (int x = -r; x <= r; x += (edge_row || x == r) ? 1 : 2 * r) {
          if (auto level = spawn_level_(x, z)) return v3f(v3i{x, *level, z});
          if (r == 0) break;
        }
      }
  }
  int s = surface_at_origin().value_or(0);
  return v3f(v3i{0, s + 1, 0});
}

// The highest cell of the column (0, 0) that is not air, after generating the chunk that
// holds the generator's surface there.
std::optional<int> Players::surface_at_origin() {
  Map& map = server_.map();
  int estimate = 0;
  if (surface_estimate_)
    if (auto e = surface_estimate_(0, 0)) estimate = *e;
  // The sections of the column (0, 0) in the map chunk that holds the estimate.
  int chunksize = 5;
  if (auto cs = server_.generator_setting("chunksize"))
    if (auto n = Settings::parse_number(*cs)) chunksize = std::clamp(static_cast<int>(*n), 1, 10);
  const int32_t edge = 16 * chunksize;
  const int32_t offset = -16 * (chunksize / 2);
  const int32_t chunk_min = offset + floor_div(estimate - offset, edge) * edge;
  for (int32_t sy = floor_div(chunk_min, 16); sy < floor_div(chunk_min, 16) + chunksize; ++sy)
    map.prepare_section(v3i{0, sy, 0});
  std::vector<int32_t> ys;
  for (const v3i& s : map.loaded_sections())
    if (s.x == 0 && s.z == 0) ys.push_back(s.y);
  std::sort(ys.rbegin(), ys.rend());
  for (int32_t sy : ys)
    for (int32_t y = sy * 16 + 15; y >= sy * 16; --y) {
      ContentId id = map.get_id(v3i{0, y, 0});
      if (id != kIdAir && id != kIdIgnore) return y;
    }
  return std::nullopt;
}

}  // namespace engine
