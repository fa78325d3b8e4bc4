// Pointing along a segment: the blocks and objects it hits in order of distance, exact
// voxel traversal of the cells it passes through, and line of sight between two points.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/defs.h"

namespace engine {

class Server;

// Visits the cells the segment a-b passes through in order, the cell holding a first and
// the cell holding b last; at an edge or corner crossing the axes step x, then y, then z.
// The visitor returns false to stop the walk.
void traverse_cells(v3f a, v3f b, const std::function<bool(v3i)>& visit);

// Where a segment from `from` along `delta` (from + t * delta, 0 <= t <= 1) enters a box:
// the parameter t, the point on the face and the face's outward normal. Absent when it
// misses, when the box lies behind or beyond, and when `from` is already inside the box.
struct BoxHit {
  double t = 0;
  v3f point;
  v3i normal;
};
std::optional<BoxHit> segment_box_hit(v3f from, v3f delta, const Box& box);

// The pointed things along from-to, nearest first: blocks by their selection boxes (hit
// when pointable, or when a liquid and `liquids` is set) and, with `objects`, pointable
// objects by their selection boxes. Each carries its intersection point and face normal;
// for a block `above` is the cell in front of the hit face. Equal distances keep blocks
// in cell order before objects in id order.
std::vector<PointedThing> raycast(Server& server, v3f from, v3f to, bool objects = true,
                                  bool liquids = false);

// Whether the segment a-b runs through "air" only, the cell holding a included; when not,
// the first cell that blocks it.
struct SightResult {
  bool clear = true;
  std::optional<v3i> blocking;
};
SightResult line_of_sight(Server& server, v3f a, v3f b);

}  // namespace engine
