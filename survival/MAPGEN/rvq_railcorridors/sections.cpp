// Corridor sections: the digging cube, floor platforms, wooden supports and pillars, rails
// with their damage, torches, loot chests, side rails with carts, cobwebs and spawners.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/MAPGEN/rvq_railcorridors/props.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/game.h"

namespace survival {

using engine::ContentId;
using engine::v3i;

namespace {

// Builds one corridor section per call. create_corridor_section turns the request into step
// vectors, has dig_corridor_section hollow a chain of cubes with floors and supports, then walks
// the line again to furnish it and returns the next waypoint. Digging comes first because
// furnishing reads the floor and posts it left. Carts are only queued in cart_list; spawn_carts
// adds them later. The layout draws share the corridor generator, so changing their order or
// number changes what the same seed builds.
constexpr v3i kUp{0, 1, 0};

v3i along(int axis, bool sign, int32_t n) {
  const int32_t d = sign ? -n : n;
  return axis == 0 ? v3i{d, 0, 0} : v3i{0, 0, d};
}

// The facing (0 +Z, 1 +X, 2 -Z, 3 -X) of a horizontal unit vector.
uint8_t facing_of(v3i d) {
  if (d.z > 0) return 0;
  if (d.x > 0) return 1;
  if (d.z < 0) return 2;
  return 3;
}

}  // namespace

// Fills the cube of width 2r + 1 around c. One cell left unset makes the result false, which
// dig_corridor_section treats as a blocked way after its first cube.
bool RvqRailcorridors::Cube(v3i c, int r, ContentId fill, bool air_only, ContentId wood,
                            ContentId post) {
  const Props& pr = *props_;
  engine::Map& map = game_.server().map();
  const bool solid_fill = pr.walkable(fill) && pr.full_cube(fill) && !pr.liquid(fill);
  bool all = true;
  std::vector<v3i> neighbours;
  for (int32_t x = c.x - r; x <= c.x + r; ++x) {
    for (int32_t z = c.z - r; z <= c.z + r; ++z) {
      // Air and cobwebs keep what hangs from the ceiling and what stands on the floor.
      bool top_free = true;
      // The top layer stays when the cell above the cube is liquid, attached or undefined: digging
      // there could let liquid in or take away a block's support.
      if (!solid_fill) {
        const ContentId above = id_at({x, c.y + r + 1, z});
        top_free = pr.defined(above) && !pr.attached(above) && !pr.liquid(above);
      }
      bool attached_above = false;
      // Going from the top down lets attached_above describe the cell just visited, so the block
      // under an attached one is kept as its possible support.
      for (int32_t y = c.y + r; y >= c.y - r; --y) {
        const v3i p{x, y, z};
        const ContentId here = id_at(p);
        bool may_change = true;
        if (!solid_fill) {
          if (y == c.y + r && !top_free) may_change = false;
          if (attached_above) may_change = false;
          attached_above = pr.attached(here);
        }
        bool set = false;
        if (may_change) {
          const bool cross = x == c.x || z == c.z;
          if (air_only) {
            set = here == engine::kIdAir && set_id(p, fill);
          } else if (post != engine::kIdUnknown && cross && here == post) {
            // Posts on the two centre lines are replaced directly, past the tests of set_id, so
            // that a new corridor can cut through an old support.
            set = map.set_block(p, fill, 0);
          } else if (wood != engine::kIdUnknown && cross && here == wood) {
            const ContentId above = id_at(p + kUp);
            // A beam is cut only if something walkable other than the same wood lies above it;
            // otherwise it stays and the cube counts as not fully dug.
            if (pr.walkable(above) && above != wood) {
              set = map.set_block(p, fill, 0);
              if (set && fill == engine::kIdAir)
                for (const v3i d : {v3i{1, 0, 0}, v3i{-1, 0, 0}, v3i{0, 0, 1}, v3i{0, 0, -1}})
                  neighbours.push_back(p + d);
            }
          } else {
            set = set_id(p, fill);
          }
        }
        if (!set) all = false;
      }
    }
  }
  // Torches beside a cut beam may have hung on it, so they are cleared too.
  for (const v3i& n : neighbours) {
    const ContentId id = id_at(n);
    if (id != engine::kIdUnknown && (id == pr.torch_wall || id == pr.torch_floor))
      map.set_block(n, fill, 0);
  }
  return all;
}

// The floor goes one below p.y, and only where NeedsPlatform asks for it. A falling block there is
// replaced by dirt instead of the given block.
void RvqRailcorridors::Platform(v3i p, int r, ContentId block) {
  engine::Map& map = game_.server().map();
  for (int32_t z = p.z - r; z <= p.z + r; ++z)
    for (int32_t x = p.x - r; x <= p.x + r; ++x) {
      const auto [needed, falling] = NeedsPlatform({x, p.y, z});
      if (!needed) continue;
      const ContentId id = falling ? props_->dirt : block;
      if (id == engine::kIdUnknown) continue;
      map.set_block({x, p.y - 1, z}, id, 0);
    }
}

void RvqRailcorridors::WoodSupport(v3i p, ContentId wood, ContentId post, bool torches, int axis) {
  const Props& pr = *props_;
  const v3i cross = axis == 0 ? v3i{0, 0, 1} : v3i{1, 0, 0};
  const v3i sides[] = {p + cross, p - cross};
  // Air in all three cells two above means there is no ceiling to hold, so no posts are built and
  // torches go near the floor.
  if (id_at(sides[0] + v3i{0, 2, 0}) == engine::kIdAir &&
      id_at(sides[1] + v3i{0, 2, 0}) == engine::kIdAir &&
      id_at(p + v3i{0, 2, 0}) == engine::kIdAir) {
    if (torches)
      for (const v3i& s : sides) {
        const v3i two_below = s - v3i{0, 2, 0};
        const v3i at = pr.walkable(id_at(two_below)) ? s - kUp : two_below;
        set_id(at, pr.torch_floor, 1, true);
      }
    return;
  }
  bool complete[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    const v3i s = sides[i];
    // The chain stops at the first cell that cannot be set, and one failed side also rules out the
    // middle plank. With axis 0 and p = (10, -20, 5), posts stand at z 4 and 6, y -21 and -20,
    // under planks at y -19.
    complete[i] = set_id(s - kUp, post) && set_id(s, post) && set_id(s + kUp, wood, 0, false, true);
  }
  bool middle = false;
  if (complete[0] && complete[1]) middle = set_id(p + kUp, wood);
  // The floor lies deeper here, so finished sides get their posts lengthened by one cell.
  if (id_at(p - v3i{0, 2, 0}) == engine::kIdAir)
    for (int i = 0; i < 2; ++i)
      if (complete[i]) set_id(sides[i] - v3i{0, 2, 0}, post);
  if (torches && middle) {
    const v3i plank = p + kUp;
    const v3i a = axis == 0 ? v3i{1, 0, 0} : v3i{0, 0, 1};
    // Wall mounts: +X 3, -X 2, +Z 5, -Z 4.
    const uint8_t plus = axis == 0 ? 3 : 5, minus = axis == 0 ? 2 : 4;
    set_id(plank + a, pr.torch_wall, plus, true);
    set_id(plank - a, pr.torch_wall, minus, true);
  }
}

// The pillars stand on the four diagonal neighbours of q and grow upwards from q.y; a height of 0
// builds none.
void RvqRailcorridors::WoodBulk(v3i q, int height, const std::string& wood) {
  const ContentId id = id_of(wood);
  for (int level = 0; level < height; ++level)
    for (const v3i d : {v3i{1, 0, 1}, v3i{-1, 0, 1}, v3i{1, 0, -1}, v3i{-1, 0, -1}})
      set_id(q + d + v3i{0, level, 0}, id, 0, false, true);
}

bool RvqRailcorridors::PlaceRail(v3i p, int damage) {
  // Both ends of the draw count, so damage 30 skips the rail for 31 of 101 values and 100 skips it
  // always. Damage 0 makes no draw.
  if (damage > 0 && corridor_random().next(0, 100) <= damage) return false;
  return set_id(p, props_->rail);
}

bool RvqRailcorridors::PlaceChest(v3i p, uint8_t facing) {
  if (!set_id(p, props_->chest, facing)) return false;
  engine::BlockMeta* meta = game_.server().map().meta(p);
  // Loot has its own generator, so filling a chest does not shift the corridor draws.
  if (meta && game_.vkr_loot)
    game_.vkr_loot->fill_inventory(meta->inventory(), "main", get_treasures(*treasure_));
  return true;
}

bool RvqRailcorridors::TryPlaceCobweb(v3i p, bool check, v3i side) {
  if (check) {
    // Unloaded cells read "ignore", which blocks nothing here.
    bool held = false;
    for (const v3i n : {p + side, p + kUp, p - kUp})
      if (props_->walkable(id_at(n))) held = true;
    if (!held) return false;
  }
  return set_id(p, props_->cobweb);
}

// Digs at start + dig * k for k from 0 to n, and returns whether that worked and the index where
// it stopped. Straight steps are 3 long, so the cubes touch: n = 4 gives centres 0, 3, 6, 9 and
// 12.
std::pair<bool, int> RvqRailcorridors::dig_corridor_section(v3i start, v3i dig, int n,
                                                            ContentId wood, ContentId post,
                                                            bool previous_sloped) {
  const bool torches = chance(settings.probability_torches_in_segment);
  const bool straight = dig.y == 0;
  // Unknown ids turn off the special cutting of posts and beams in Cube on slopes.
  const ContentId cut_wood = straight ? wood : engine::kIdUnknown;
  const ContentId cut_post = straight ? post : engine::kIdUnknown;
  const int axis = dig.x != 0 ? 0 : 2;
  const v3i unit = axis == 0 ? v3i{dig.x > 0 ? 1 : -1, 0, 0} : v3i{0, 0, dig.z > 0 ? 1 : -1};
  const v3i cross = axis == 0 ? v3i{0, 0, 1} : v3i{1, 0, 0};
  for (int k = 0; k < n; ++k) {
    const v3i p = start + dig * k;
    const bool ok = Cube(p, 1, engine::kIdAir, false, cut_wood, cut_post);
    // A failed first cube is let pass; with chaos on, failures never end the section.
    if (!settings.chaos && k > 0 && !ok) return {false, k};
    if (straight && k == 0 && previous_sloped) {
      for (int32_t a = -1; a <= 1; ++a) Platform(p + unit * a - kUp, 0, wood);
    } else if (straight) {
      Platform(p - kUp, 1, wood);
    } else {
      // The next cube down the slope clears this column to p.y - 2, so the floor goes in at p.y -
      // 3, one lower than on the straight.
      for (int32_t a = -1; a <= 1; ++a) Platform(p + cross * a - v3i{0, 2, 0}, 0, wood);
    }
    if (straight && k % 2 == 1) WoodSupport(p, wood, post, torches, axis);
  }
  const v3i last = start + dig * n;
  const bool ok = Cube(last, 1, engine::kIdAir, false, cut_wood, cut_post);
  if (!settings.chaos && !ok) return {false, n};
  if (straight) Platform(last - kUp, 1, wood);
  return {true, n};
}

RvqRailcorridors::SectionResult RvqRailcorridors::create_corridor_section(const Section& sec) {
  if (!props_ || props_->block_count != game_.server().registry().block_count()) index_blocks();
  const Props& pr = *props_;
  // The light of the section's cells is worked out once, over the box around them (a batch
  // over a whole system would relight the box around all of its corridors).
  engine::Light::Batch batch(game_.server().light());
  engine::RandomSource& rng = corridor_random();
  const ContentId wood = id_of(sec.wood.wood), post = id_of(sec.wood.post);
  const v3i unit = along(sec.axis, sec.sign, 1);
  const v3i vertical = sec.slopes ? v3i{0, sec.up ? 1 : -1, 0} : v3i{0, 0, 0};
  const v3i dig = sec.slopes ? unit + vertical : unit * 3;
  const v3i rail = unit + vertical;
  const bool down = sec.slopes && !sec.up;

  v3i start = sec.waypoint;
  // The chain starts one cell further on when going down; the same shift is added to `next` at the
  // end.
  if (down) {
    Cube(sec.waypoint, 1, engine::kIdAir, false, engine::kIdUnknown, engine::kIdUnknown);
    start += unit;
  }
  const int n = static_cast<int>(rng.next(4, 6));
  const auto [ok, dug] = dig_corridor_section(start, dig, n, wood, post, sec.previous_sloped);

  int chest_step = 0, cart_step = 0;  // 0: none
  if (ok && !sec.slopes) {
    const int earliest = sec.mark == SectionMark::First ? 2 : 1;
    if (chance(settings.probability_chest))
      chest_step = static_cast<int>(rng.next(earliest, n + 1));
    if (!carts.empty() && chance(settings.probability_cart))
      cart_step = static_cast<int>(rng.next(earliest, n + 1));
  }
  int steps = sec.slopes ? n : 3 * n;
  // A line blocked at cube 2 is furnished for 6 cells on the straight, or 2 on a slope.
  if (!settings.chaos && !ok) steps = sec.slopes ? dug : 3 * dug;

  bool spawner_placed = sec.spawner_placed;
  const bool spawners = settings.place_mob_spawners && pr.spawner != engine::kIdUnknown;
  const bool cobwebs = settings.place_cobwebs && pr.cobweb != engine::kIdUnknown;
  const v3i side_a{-rail.z, 0, rail.x}, side_b{rail.z, 0, -rail.x};
  for (int i = 1; i <= steps; ++i) {
    v3i p = sec.waypoint + rail * i - kUp;
    // The track drops a cell where its floor is air, unless a rail lies three below. Going up from
    // waypoint y 0, step 3 starts at y 2, but the cube before it opened y 1, so the rail goes
    // there. A chest or cart due here waits a step.
    if (id_at(p - kUp) == engine::kIdAir && id_at(p - v3i{0, 3, 0}) != pr.rail) {
      p = p - kUp;
      if (chest_step == i) ++chest_step;
      if (cart_step == i) ++cart_step;
    }
    if (chest_step == i) {
      const v3i side = rng.next(1, 2) == 1 ? side_a : side_b;
      const v3i c = p + side;
      // A post or the dirt room moves the chest to the next step, with a new draw for the side. A
      // failed PlaceChest is not retried.
      if (id_at(c) == post || in_dirt_room(p))
        ++chest_step;
      else
        PlaceChest(c, facing_of(side));
    }
    if (cart_step == i) {
      const v3i side = rng.next(1, 2) == 1 ? side_a : side_b;
      const v3i c = p + side;
      if (id_at(c) == post) {
        ++cart_step;
      } else if (IsRailSurface(c - kUp) && PlaceRail(c, sec.damage)) {
        const int kind = static_cast<int>(cart_->next(1, static_cast<int64_t>(carts.size())));
        cart_list.push_back({c, kind});
      }
    }
    if (!spawner_placed && spawners) {
      const double major = major_.get(p.x, p.y, p.z);
      // set_id is tested last, so nothing is placed unless both noises pass. A major value of 0.4
      // gives webs of radius 1, 0.6 radius 2, in air cells only.
      if (major > 0.3 && minor_.get(p.x, p.y, p.z) > 0.5 && set_id(p, pr.spawner)) {
        if (cobwebs)
          Cube(p, major > 0.5 ? 2 : 1, pr.cobweb, true, engine::kIdUnknown, engine::kIdUnknown);
        on_construct_spawner(p);
        spawner_placed = true;
      }
    }
    if (IsRailSurface(p - kUp)) PlaceRail(p, sec.damage);
    if (cobwebs) {
      for (const v3i& side : {side_a, side_b}) {
        if (rng.next(1, 5) != 1) continue;
        const int h = static_cast<int>(rng.next(0, 2));
        const v3i c = p + side + kUp * h;
        // Height 0 is track level, where a web needs no walkable neighbour.
        if (major_.get(c.x, c.y, c.z) > 0.05 && minor_.get(c.x, c.y, c.z) > 0.1)
          TryPlaceCobweb(c, h != 0, side);
      }
    }
  }

  v3i next = sec.waypoint + dig * n;
  // Going up with n = 4 from y 0, the last cube is at y 4, the next waypoint at y 3 and its rail
  // at y 2.
  if (sec.slopes) {
    if (sec.up)
      next = next - kUp;
    else
      next += unit;
    Platform(next - kUp, 0, wood);
    if (IsRailSurface(next - v3i{0, 2, 0})) PlaceRail(next - kUp, sec.damage);
  }
  if (!ok) return {std::nullopt, spawner_placed};
  return {next, spawner_placed};
}

void RvqRailcorridors::spawn_carts() {
  engine::Server& s = game_.server();
  for (const CartEntry& e : cart_list) {
    // Later building may have replaced the side rail since the cart was queued.
    if (props_ && id_at(e.pos) != props_->rail) continue;
    if (e.kind < 1 || static_cast<size_t>(e.kind) > carts.size()) continue;
    const std::string kind = carts[static_cast<size_t>(e.kind - 1)];
    s.log().info("[rvq_railcorridors] Cart spawn attempt: " + engine::text_of(e.pos));
    s.entities().spawn_entity(engine::v3f(e.pos), kind);
    // The delayed check needs its own copies, because cart_list is emptied before it runs.
    const v3i pos = e.pos;
    // Whether the cart stands is checked 3 s later; the check lives in memory only.
    s.scheduler().defer(3.0, [this, &s, pos, kind] {
      for (const engine::ObjectRef& o : s.entities().objects_in_radius(engine::v3f(pos), 1.0)) {
        if (!o || o->is_player() || o->kind_name() != kind) continue;
        s.log().info("[rvq_railcorridors] Cart spawn succeeded: " + engine::text_of(pos));
        if (on_construct_cart) on_construct_cart(pos, o);
        return;
      }
      s.log().info("[rvq_railcorridors] Cart spawn FAILED: " + engine::text_of(pos));
    });
  }
  cart_list.clear();
}

}  // namespace survival
