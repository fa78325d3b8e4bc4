// Collision of moving boxes with the blocks of the map: the per-content-id collision shapes
// and movement traits, the axis-by-axis swept move with step height and bouncing, and the
// result an entity's step handler receives.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/registry.h"
#include "engine/map/cell_reader.h"

namespace engine {

class Server;

// One contact of a move: the axis (0 x, 1 y, 2 z), the cell whose box stopped the body and
// the velocity before and after the contact.
struct Collision {
  enum class Axis : uint8_t { X = 0, Y = 1, Z = 2 };
  Axis axis = Axis::Y;
  v3i node_pos;
  v3f old_velocity, new_velocity;
};

struct MoveResult {
  bool touching_ground = false;
  bool collides = false;
  std::vector<Collision> collisions;
};

// What the movement code reads of a block, indexed by content id once.
struct NodeTraits {
  enum class Shape : uint8_t { None, Full, Boxes, Connected };
  Shape shape = Shape::Full;
  bool oversize = false;  // some box reaches beyond the cell
  bool climbable = false;
  bool liquid = false;
  bool disable_jump = false;
  bool destroys_items = false;  // groups lava, fire, destroys_items
  int bouncy = 0;
  int fall_damage_add_percent = 0;
  int move_resistance = 0;  // the larger of liquid viscosity and slowdown
  int damage_per_second = 0;
  int drowning = 0;
};

// A body to move: its position (feet or centre, as its box is given), velocity after this
// step's acceleration, collision box relative to the position and step height.
struct Body {
  v3f pos;
  v3f velocity;
  Box box;
  double step_height = 0;
  bool touching_ground = false;  // as left by the previous move
};

class Physics {
 public:
  explicit Physics(Server& server);

  // Moves the body by the displacement axis by axis (Y, X, Z) against the collision boxes
  // of the blocks that block movement. A contact stops the body at the box face and sets
  // that velocity component to 0 (or bounces it off a `bouncy` block). First a body whose
  // bottom lies inside a block that grew under it is lifted onto that block, when its top is
  // at most max(step height, 0.5) above the bottom and the lifted box overlaps no block.
  MoveResult move(Body& body, v3f displacement);
  // The same into `out` (its collision list reused), for the per-step moves of many bodies.
  void move(Body& body, v3f displacement, MoveResult& out);

  // The traits of a content id, and of the block at a cell ("ignore" when not loaded).
  const NodeTraits& traits(ContentId id);
  ContentId id_at(v3i p);
  const NodeTraits& traits_at(v3i p) { return traits(id_at(p)); }

  // The collision boxes of the block at a cell in world coordinates (appended).
  void cell_boxes(v3i p, std::vector<Box>& out);

 private:
  struct Sweep {
    double allowed = 0;  // the part of the displacement that can be made
    bool hit = false;
    double face = 0;  // the obstacle face the body stops at
    v3i cell;
    int bouncy = 0;
  };
  struct ShapeCache {
    std::vector<std::vector<Box>> by_state;  // relative boxes per state byte, lazily filled
    std::vector<bool> filled;
  };

  void ensure_index();
  const std::vector<Box>& relative_boxes(ContentId id, uint8_t state);
  void gather(const Box& region);
  Sweep sweep(const Box& b, int axis, double d) const;
  template <int Axis>
  Sweep sweep_on(const Box& b, double d) const;
  // The highest top of the gathered boxes that hold the bottom of the box inside them (a
  // block that grew under it); absent when none does.
  std::optional<double> grown_under(const Box& b) const;
  // Whether a gathered box overlaps the box by more than a push-out.
  bool overlaps_any(const Box& b) const;

  Server& server_;
  size_t indexed_blocks_ = 0;
  std::vector<NodeTraits> traits_;
  std::vector<ShapeCache> shapes_;
  NodeTraits full_;            // unknown names and "ignore"
  bool any_oversize_ = false;  // some block's boxes reach beyond its cell
  // Cells of a chunk still being generated are solid and unknown to movement.
  CellReader cells_;
  // Obstacles of the current move: boxes with their cells and bounciness.
  struct Obstacle {
    Box box;
    v3i cell;
    int bouncy;
  };
  std::vector<Obstacle> obstacles_;
  // The sections under the current gather, in (z, y, x) order, and whether any block they
  // hold stops movement (null: not loaded, its cells read "ignore").
  struct GatherSection {
    const Section* section;
    bool stops;
  };
  std::vector<GatherSection> gather_sections_;
  std::vector<Box> scratch_;
};

}  // namespace engine
