// The layout of corridor systems: the per-chunk decision and tries, the dirt room and its
// first corridors, and the corridor lines that turn, slope and fork.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/map/cell_reader.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/MAPGEN/rvq_railcorridors/props.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/game.h"

namespace survival {

using engine::v3i;

namespace {

// The major and minor cobweb noises share this shape and differ only in seed and spread.
engine::NoiseSpec cobweb_noise(int32_t seed, double spread) {
  engine::NoiseSpec n;
  n.spread_x = n.spread_y = n.spread_z = spread;
  n.seed = seed;
  n.octaves = 3;
  n.persistence = 0.6;
  return n;
}

// One step along the axis (0 x, 2 z) in the sign's direction (true: negative).
v3i along(int axis, bool sign, int32_t n) {
  const int32_t d = sign ? -n : n;
  return axis == 0 ? v3i{d, 0, 0} : v3i{0, 0, d};
}

// The side offset ignores the corridor's sign, so negating n gives the mirrored place on the other
// side of the axis.
v3i across(int axis, int32_t n) { return axis == 0 ? v3i{0, 0, n} : v3i{n, 0, 0}; }

}  // namespace

// pools_ is filled from v6, and members are initialised in the order of their declaration, so v6
// has to stay declared ahead of pools_.
RvqRailcorridors::RvqRailcorridors(Game& game)
    : v6(read_mapgen_mode(game).mg_name == "v6"),
      game_(game),
      major_(cobweb_noise(934, 500), engine::SeedMode::Direct),
      minor_(cobweb_noise(834, 50), engine::SeedMode::Direct),
      pools_(treasure_pools(v6)) {}

RvqRailcorridors::~RvqRailcorridors() = default;

// Each purpose has its own stream, so an extra draw for the room or a treasure does not shift the
// corridor layout. The seed is widened to 64 bits first: a chunk seed of 100 gives the carts -554
// instead of wrapping round.
void RvqRailcorridors::make_generators(uint32_t chunk_seed) {
  const int64_t s = chunk_seed;
  corridor_ = std::make_unique<engine::Pcg32>(s);
  room_ = std::make_unique<engine::Pcg32>(s + 25);
  cart_ = std::make_unique<engine::Pcg32>(s - 654);
  treasure_ = std::make_unique<engine::Pcg32>(s + 777);
}

// Reseeding at the start makes the result independent of the chunks generated earlier. A chunk
// outside the height band returns before its first corridor draw. Failed tries keep drawing from
// the same stream, so each of the ten gets new numbers, and the first success ends the loop.
void RvqRailcorridors::generate(v3i minp, v3i maxp, uint32_t chunk_seed) {
  make_generators(chunk_seed);
  if (!(minp.y < height_max && maxp.y > height_min)) return;
  if (!chance(settings.probability_railcaves_in_mapchunk)) return;

  engine::Server& s = game_.server();
  engine::RandomSource& pr = corridor_random();
  for (int attempt = 1; attempt <= 10; ++attempt) {
    int64_t y = pr.next(minp.y + 5, maxp.y - 5);
    // The chunk may reach past the band, so the drawn height is pulled back to at least 5 cells
    // inside it.
    y = std::clamp<int64_t>(y, height_min + 5, height_max - 5);
    const v3i start{minp.x + (maxp.x - minp.x) / 2, static_cast<int32_t>(y),
                    minp.z + (maxp.z - minp.z) / 2};
    s.log().verbose("[rvq_railcorridors] Attempting to start rail corridor system at " +
                    engine::text_of(start));
    if (std::optional<v3i> at = create_corridor_system(start)) {
      s.log().info("[rvq_railcorridors] Generated rail corridor system at " + engine::text_of(*at));
      return;
    }
    s.log().info("[rvq_railcorridors] Rail corridor system generation attempt failed at " +
                 engine::text_of(start) + " (try " + std::to_string(attempt) + ")");
  }
}

std::optional<v3i> RvqRailcorridors::create_corridor_system(v3i start) {
  engine::RandomSource& pr = corridor_random();
  const bool chaos = settings.chaos;
  const int size = static_cast<int>(pr.next(3, chaos ? 9 : 6));
  // The corners lie one cell inside the walls: for size 4 they are 3 cells from the start on both
  // axes. The start and all four must be ground before anything is changed.
  const v3i corners[] = {{size - 1, 0, size - 1},
                         {-size + 1, 0, size - 1},
                         {size - 1, 0, -size + 1},
                         {-size + 1, 0, -size + 1}};
  if (!IsGround(start)) return std::nullopt;
  for (const v3i& c : corners)
    if (!IsGround(start + c)) return std::nullopt;

  // The name has to be read now, because the start cell lies in the room's floor and
  // create_dirt_room turns it to dirt.
  const std::string start_block = game_.server().registry().content_name(reader_->id(start));
  const int height = std::min(size, static_cast<int>(pr.next(4, 7)));
  const int floor_offset = pr.next(0, 100) < 50 ? 0 : 1;
  const int dirt_mode = static_cast<int>(pr.next(1, 2));
  const bool decorated = pr.next(1, 1000) == 1000;
  {
    // The light of the room's cells is worked out once, over the room's box.
    engine::Light::Batch batch(game_.server().light());
    create_dirt_room(start, size, height, dirt_mode, decorated);
  }
  // From here on, start is the height of the corridor waypoints, 2 or 3 cells above the room's
  // floor.
  start.y += 2 + floor_offset;

  int damage = 0;
  if (chance(settings.probability_damage)) damage = static_cast<int>(pr.next(10, 50));

  Wood wood;
  if (nodes.corridor_woods_function) {
    wood = nodes.corridor_woods_function(start, start_block);
  } else if (!nodes.corridor_woods.empty()) {
    // The draw is compared with a running sum: with chances of 900 and 100, r = 900 takes the
    // first wood and r = 901 the second. The last entry stands in when the sum stays below r.
    const int64_t r = pr.next(1, 1000);
    int sum = 0;
    wood = nodes.corridor_woods.back();
    for (const Wood& w : nodes.corridor_woods) {
      sum += w.chance;
      if (sum >= r) {
        wood = w;
        break;
      }
    }
  }

  int count = 2;
  for (int i = 0; i < 2; ++i)
    if (pr.next(0, 100) < 70) ++count;
  if (chaos && size > 4 && pr.next(0, 100) < 50) ++count;
  // Five corridors are never centred, since the first and the fifth need opposite side offsets.
  const bool centred = count <= 4 && pr.next(1, 20) >= 11;
  const int d = floor_offset == 1 && height <= 4 ? 4 : 3;
  const int distance = size - static_cast<int>(pr.next(1, d));

  // The room's own corridors are charged in advance; forks at any depth share what is left.
  lines_left_ = kMaxLinesPerSystem - count;
  depth_logged_ = lines_logged_ = false;
  struct Direction {
    int axis;
    bool sign;
  };
  std::vector<Direction> dirs = {{0, false}, {0, true}, {2, false}, {2, true}};
  Direction first{};
  int first_side = 0;
  for (int i = 0; i < std::min(4, count); ++i) {
    const size_t pick = static_cast<size_t>(pr.next(1, static_cast<int64_t>(dirs.size())) - 1);
    const Direction dir = dirs[pick];
    int side = 0;
    if (count == 5 && i == 0) {
      // At least 2 cells off the middle, so that the mirrored fifth line does not fall on this
      // one. Five corridors need a size above 4, so size 5 gives an offset of 2 or 3.
      side = static_cast<int>(pr.next(2, size - 2));
      if (pr.next(1, 2) == 1) side = -side;
    } else if (!centred && size != 3) {
      side = static_cast<int>(pr.next(-size + 2, size - 2));
    }
    if (i == 0) {
      first = dir;
      first_side = side;
    }
    const v3i at = start + along(dir.axis, dir.sign, distance) + across(dir.axis, side);
    const int length = static_cast<int>(pr.next(settings.way_min, settings.way_max));
    // A line is laid out completely, forks included, before the next direction is drawn from the
    // same stream.
    create_corridor_line(at, dir.axis, dir.sign, length, wood, damage, false, 0);
    // Removing the direction keeps the first four corridors from sharing one.
    dirs.erase(dirs.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  if (count == 5) {
    const v3i at =
        start + along(first.axis, first.sign, distance) + across(first.axis, -first_side);
    const int length = static_cast<int>(pr.next(settings.way_min, settings.way_max));
    create_corridor_line(at, first.axis, first.sign, length, wood, damage, false, 0);
  }
  spawn_carts();
  return start;
}

// The room is 2r + 1 cells wide and h + 2 high, shell included. It reads props_ directly, which
// the caller's IsGround tests have already filled.
void RvqRailcorridors::create_dirt_room(v3i p, int r, int h, int dirt_mode, bool decorated) {
  room_min = {p.x - r, p.y, p.z - r};
  room_max = {p.x + r, p.y + h + 1, p.z + r};
  const Props& pr = *props_;
  for (int32_t x = room_min.x; x <= room_max.x; ++x) {
    for (int32_t z = room_min.z; z <= room_max.z; ++z) {
      for (int32_t y = room_max.y; y >= room_min.y; --y) {
        const v3i c{x, y, z};
        const bool side = x == room_min.x || x == room_max.x || z == room_min.z || z == room_max.z;
        const bool floor = y == room_min.y, top = y == room_max.y;
        if (side || floor || top) {
          // In mode 2 the walls keep their blocks, and the top becomes dirt only where its own
          // block could fall into the room.
          const bool dirt = dirt_mode == 1 || floor || (top && pr.in_falling_group(id_at(c)));
          if (dirt) set_id(c, pr.dirt);
          continue;
        }
        // If the rail is refused, for instance because it is not registered, the cell falls
        // through to being dug out.
        if (decorated && y == room_min.y + 1 && room_->next(1, 3) == 2 && set_id(c, pr.rail))
          continue;
        set_id(c, engine::kIdAir);
      }
    }
  }
}

// Each round settles the slope, builds one section, then forks or turns. A slope has to be
// announced by an earlier section: announced at section 2, it comes at 3 and clears the
// announcement, so the next can come at 5 at the earliest. Where a platform is needed, a pending
// announcement waits.
void RvqRailcorridors::create_corridor_line(v3i waypoint, int axis, bool sign, int length,
                                            const Wood& wood, int damage, bool spawner_placed,
                                            int depth) {
  engine::RandomSource& pr = corridor_random();
  bool slopes = false, announced = false, previous = false, up = false;
  for (int i = 1; i <= length; ++i) {
    previous = slopes;
    const bool needs_platform = NeedsPlatform(waypoint - v3i{0, 2, 0}).first;
    if (announced && !needs_platform) {
      slopes = true;
      if (waypoint.y >= height_max - 12)
        up = false;
      else if (waypoint.y <= height_min + 12)
        up = true;
      else
        up = pr.next(1, 2) == 1;
    } else {
      slopes = false;
    }
    const bool passes = chance(settings.probability_up_or_down);
    if (passes && i != 1 && !announced && !needs_platform) {
      // The last section announces nothing, as no section would follow to carry the slope.
      if (i < length) announced = true;
    } else if (!needs_platform) {
      announced = false;
    }

    Section sec;
    sec.waypoint = waypoint;
    sec.axis = axis;
    sec.sign = sign;
    sec.slopes = slopes;
    sec.slope_announced = announced;
    sec.previous_sloped = previous;
    sec.up = up;
    sec.wood = wood;
    // Final is tested first, so a line of length 1 is Final and not First.
    sec.mark = i == length ? SectionMark::Final : i == 1 ? SectionMark::First : SectionMark::Middle;
    sec.damage = damage;
    sec.spawner_placed = spawner_placed;
    const SectionResult res = section_builder ? section_builder(sec) : create_corridor_section(sec);
    spawner_placed = res.spawner_placed;
    // Without a next waypoint the line ends here, with neither a fork nor a turn.
    if (!res.next) return;
    waypoint = *res.next;

    if (chance(settings.probability_fork)) {
      const bool crossing = pr.next(0, 3) < 3;
      const int branches = crossing ? 3 : 2;
      engine::Logger& log = game_.server().log();
      // A fork left out for depth or for lines does not end the line, which goes on to the turn
      // below. The flags keep each message to one per system.
      if (depth >= kMaxForkDepth) {
        if (!depth_logged_)
          log.info("[rvq_railcorridors] Corridor fork at " + engine::text_of(waypoint) +
                   " left out: forks nest at most " + std::to_string(kMaxForkDepth) + " deep");
        depth_logged_ = true;
      } else if (lines_left_ < branches) {
        if (!lines_logged_)
          log.info("[rvq_railcorridors] Corridor fork at " + engine::text_of(waypoint) +
                   " left out: a corridor system holds at most " +
                   std::to_string(kMaxLinesPerSystem) + " lines");
        lines_logged_ = true;
      } else {
        // The lines are taken off before the recursion, so that nested forks cannot spend them
        // again.
        lines_left_ -= branches;
        struct Direction {
          int axis;
          bool sign;
        };
        const int other = axis == 0 ? 2 : 0;
        // The way back is not offered. A crossing uses all three directions, any other fork two of
        // them.
        std::vector<Direction> candidates = {{other, sign}, {other, !sign}, {axis, sign}};
        for (int b = 0; b < branches; ++b) {
          const size_t pick =
              static_cast<size_t>(pr.next(1, static_cast<int64_t>(candidates.size())) - 1);
          const Direction dir = candidates[pick];
          const int len = static_cast<int>(pr.next(settings.way_min, settings.way_max));
          create_corridor_line(waypoint, dir.axis, dir.sign, len, wood, damage, spawner_placed,
                               depth + 1);
          candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        if (crossing && !in_dirt_room(waypoint)) WoodBulk(waypoint - v3i{0, 1, 0}, 4, wood.wood);
        // The branches replace the remaining sections of this line.
        return;
      }
    }
    // Without a fork, the next section always turns onto the other axis, to a side drawn at
    // random.
    axis = axis == 0 ? 2 : 0;
    sign = pr.next(1, 2) == 1;
  }
}

}  // namespace survival
