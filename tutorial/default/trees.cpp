// The two tree generators, which write block ids into a voxel buffer's array, and the
// sapling growth rules that call them.
#include "tutorial/default/trees.h"

#include <string>

#include "engine/core/pos_text.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::ContentId;
using engine::v3i;

// A leaf box around the top trunk cell: which cells are marked for leaves.
class LeafBox {
 public:
  LeafBox(v3i lo, v3i hi) : lo_(lo), hi_(hi), marks_(size_t(volume()), false) {}
  void mark(v3i d) {
    if (inside(d)) marks_[at(d)] = true;
  }
  void mark_cube(v3i corner, int edge) {
    for (int x = 0; x < edge; ++x)
      for (int y = 0; y < edge; ++y)
        for (int z = 0; z < edge; ++z) mark(corner + v3i{x, y, z});
  }
  bool marked(v3i d) const { return inside(d) && marks_[at(d)]; }
  v3i lo() const { return lo_; }
  v3i hi() const { return hi_; }

 private:
  int volume() const { return (hi_.x - lo_.x + 1) * (hi_.y - lo_.y + 1) * (hi_.z - lo_.z + 1); }
  bool inside(v3i d) const {
    return d.x >= lo_.x && d.x <= hi_.x && d.y >= lo_.y && d.y <= hi_.y && d.z >= lo_.z &&
           d.z <= hi_.z;
  }
  size_t at(v3i d) const {
    const int sx = hi_.x - lo_.x + 1, sy = hi_.y - lo_.y + 1;
    return size_t(((d.z - lo_.z) * sy + (d.y - lo_.y)) * sx + (d.x - lo_.x));
  }
  v3i lo_, hi_;
  std::vector<bool> marks_;
};

// The trunk from pos upwards: air cells become trunk, and the lowest cell (the sapling's
// own) whatever it holds. Returns the top trunk cell.
v3i grow_trunk(std::vector<uint16_t>& data, const engine::VoxelBuffer& a, v3i pos, int height,
               ContentId trunk, ContentId air) {
  for (int dy = 0; dy < height; ++dy) {
    const v3i p = pos + v3i{0, dy, 0};
    if (!a.contains(p)) continue;
    uint16_t& cell = data[a.index(p)];
    if (cell == air || dy == 0) cell = trunk;
  }
  return pos + v3i{0, height - 1, 0};
}

// Random 2x2x2 clusters of marks: corners drawn x, then y, then z.
void mark_clusters(LeafBox& box, engine::SeededRandom& rnd, int count) {
  for (int i = 0; i < count; ++i) {
    const int x = int(rnd.next(box.lo().x, box.hi().x - 1));
    const int y = int(rnd.next(box.lo().y, box.hi().y - 1));
    const int z = int(rnd.next(box.lo().z, box.hi().z - 1));
    box.mark_cube({x, y, z}, 2);
  }
}

// Walks the box x outermost, then y, then z; `place` decides the id of each marked cell
// of the buffer that holds air or "ignore".
template <class Place>
void put_leaves(std::vector<uint16_t>& data, const engine::VoxelBuffer& a, v3i centre,
                const LeafBox& box, ContentId air, ContentId ignore, Place place) {
  for (int x = box.lo().x; x <= box.hi().x; ++x)
    for (int y = box.lo().y; y <= box.hi().y; ++y)
      for (int z = box.lo().z; z <= box.hi().z; ++z) {
        const v3i d{x, y, z};
        const v3i p = centre + d;
        if (!a.contains(p)) continue;
        uint16_t& cell = data[a.index(p)];
        if ((cell != air && cell != ignore) || !box.marked(d)) continue;
        cell = place();
      }
}

}  // namespace

void Default::grow_tree(std::vector<uint16_t>& data, const engine::VoxelBuffer& a, v3i pos,
                        bool is_apple_tree, int64_t seed) const {
  const TreeIds& id = tree_ids;
  engine::SeededRandom rnd(seed);
  const int height = int(rnd.next(4, 5));
  const v3i top = grow_trunk(data, a, pos, height, id.tree, id.air);
  LeafBox box({-2, -1, -2}, {2, 2, 2});
  box.mark_cube({-1, -1, -1}, 3);
  mark_clusters(box, rnd, 8);
  put_leaves(data, a, top, box, id.air, id.ignore, [&]() -> ContentId {
    if (is_apple_tree && rnd.next(1, 100) <= 10) return id.apple;
    return id.leaves;
  });
}

void Default::grow_jungletree(std::vector<uint16_t>& data, const engine::VoxelBuffer& a, v3i pos,
                              int64_t seed) const {
  const TreeIds& id = tree_ids;
  engine::SeededRandom rnd(seed);
  for (int x = -1; x <= 1; ++x)
    for (int z = -1; z <= 1; ++z) {
      if (rnd.next(1, 3) < 2) continue;
      const v3i below = pos + v3i{x, -1, z}, level = pos + v3i{x, 0, z};
      if (a.contains(below) && data[a.index(below)] == id.air)
        data[a.index(below)] = id.jungletree;
      else if (a.contains(level) && data[a.index(level)] == id.air)
        data[a.index(level)] = id.jungletree;
    }
  const int height = int(rnd.next(8, 12));
  const v3i top = grow_trunk(data, a, pos, height, id.jungletree, id.air);
  LeafBox box({-3, -2, -3}, {3, 2, 3});
  box.mark_cube({-1, -1, -1}, 3);
  mark_clusters(box, rnd, 30);
  put_leaves(data, a, top, box, id.air, id.ignore, [&] { return id.jungleleaves; });
}

void register_trees(Game& game) {
  Default* d = game.default_.get();
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  // The jungle names are registered by no tutorial package: their ids are the platform's
  // placeholder, which must not stop the start.
  d->tree_ids.tree = reg.content_id("default:tree");
  d->tree_ids.leaves = reg.content_id("default:leaves");
  d->tree_ids.apple = reg.content_id("default:apple");
  d->tree_ids.jungletree = reg.content_id("default:jungletree");
  d->tree_ids.jungleleaves = reg.content_id("default:jungleleaves");

  struct SaplingRow {
    const char* sapling;
    int below_y;  // lowest y of the buffer, relative to the sapling
    const char* log_text;
    bool jungle;
  };
  static constexpr SaplingRow kSaplings[] = {
      {"default:sapling", 0, "A sapling grows into a tree at ", false},
      {"default:junglesapling", -1, "A jungle sapling grows into a tree at ", true},
  };
  for (const SaplingRow& row : kSaplings) {
    engine::TimedRule rule;
    rule.label = std::string(row.sapling) + " growth";
    rule.nodes = {row.sapling};
    rule.interval = 10;
    rule.chance = 50;
    rule.action = [d, &s, row](v3i pos, const engine::Node&, int, int) {
      const engine::Node under = s.map().get_block(pos - v3i{0, 1, 0});
      if (s.registry().group_rating(under.name, "soil") == 0) return;
      s.log().action(row.log_text + engine::text_of(pos));
      engine::VoxelBuffer buffer(s.map());
      buffer.read_box(pos + v3i{-16, row.below_y, -16}, pos + v3i{16, 16, 16});
      std::vector<uint16_t> data;
      buffer.read_ids(data);
      if (row.jungle) {
        d->grow_jungletree(data, buffer, pos, s.random().next_int(1, 100000));
      } else {
        const bool apple = s.random().next_int(1, 4) == 1;
        d->grow_tree(data, buffer, pos, apple, s.random().next_int(1, 100000));
      }
      buffer.write_ids(data);
      buffer.write_back(true);
      buffer.mark_sent();
    };
    s.rules().register_timed_rule(std::move(rule));
  }
}

}  // namespace tutorial
