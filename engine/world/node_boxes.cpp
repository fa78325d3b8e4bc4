/*
 * Works out which boxes a block occupies, starting from its definition and state byte. The
 * description for the wanted kind is chosen first, the state is decoded into a facing or a wall
 * mount, and the boxes are then turned, picked by mount or joined to neighbours according to the
 * description's type. Results are relative to the cell centre until the last step adds the
 * position. Nothing is cached, so connected boxes follow the neighbours' names at the time of the
 * call.
 */
#include "engine/world/node_boxes.h"

#include <algorithm>
#include <array>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr Box kFullCell{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};

v3f to_f(v3i v) { return v3f(v); }

v3i cross(v3i a, v3i b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Applies the rotation whose columns are the images of +X, +Y and +Z to both corners.
Box rotate_box(const Box& b, v3i ex, v3i ey, v3i ez) {
  auto apply = [&](v3f p) { return to_f(ex) * p.x + to_f(ey) * p.y + to_f(ez) * p.z; };
  // Two opposite corners are enough because the turns used here send axes to axes. A turn can swap
  // their order, so min and max are sorted again: under a half turn about +Y, x from -0.5 to -0.4
  // becomes 0.5 and 0.4.
  v3f a = apply(b.min), c = apply(b.max);
  return Box{{std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z)},
             {std::max(a.x, c.x), std::max(a.y, c.y), std::max(a.z, c.z)}};
}

// The sides of connected boxes with the direction toward the neighbour they join.
struct ConnectSide {
  const char* name;
  v3i dir;
};
// The table's order is the order in which connected boxes are appended. "front" is -Z here,
// whereas the variable front in rotate_box_facing is the image of +Z.
constexpr std::array<ConnectSide, 6> kConnectSides = {{{"top", {0, 1, 0}},
                                                       {"bottom", {0, -1, 0}},
                                                       {"front", {0, 0, -1}},
                                                       {"left", {-1, 0, 0}},
                                                       {"back", {0, 0, 1}},
                                                       {"right", {1, 0, 0}}}};

bool joins_side(const NodeDef& def, const std::string& side) {
  return def.join_sides.empty() ||
         std::find(def.join_sides.begin(), def.join_sides.end(), side) != def.join_sides.end();
}

bool joins_name(const Registry& reg, const NodeDef& def, const std::string& name) {
  // Rejected before the entries are tried, so no entry in joins can connect to these names.
  if (name.empty() || name == "ignore") return false;
  for (const std::string& j : def.joins)
    if (reg.item_matches(name, j)) return true;
  return false;
}

void append(std::vector<Box>& out, const std::vector<Box>& boxes) {
  out.insert(out.end(), boxes.begin(), boxes.end());
}

}  // namespace

// A collision or selection box that is present replaces the drawn one whole; the two are not
// merged.
NodeBox box_description(const NodeDef& def, BoxKind kind) {
  const std::optional<NodeBox>* chosen = &def.box;
  if (kind == BoxKind::Collision && def.collision_box) chosen = &def.collision_box;
  if (kind == BoxKind::Selection && def.selection_box) chosen = &def.selection_box;
  return chosen->has_value() ? **chosen : NodeBox::regular();
}

Box rotate_box_facing(const Box& box, uint8_t facing) {
  if (facing >= 24) facing = 0;
  if (facing == 0) return box;
  v3i top = facing_top(facing);
  v3i front = facing_to_dir(facing);
  // +X must go to top x front to keep the turn a rotation; with the arguments swapped the box
  // would be mirrored. For +Y and +Z left in place this gives (0,1,0) x (0,0,1) = (1,0,0).
  return rotate_box(box, cross(top, front), top, front);
}

Box rotate_box_wallmount(const Box& box, uint8_t wallmount) {
  switch (wallmount) {
    case 0:  // -X goes to +Y
      return rotate_box(box, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    case 1:  // -X goes to -Y
      return rotate_box(box, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    case 4:  // one quarter turn about +Y (+Z -> +X)
      return rotate_box(box, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    // A half turn: -X goes to +X.
    case 2: return rotate_box(box, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    // -X goes to -Z.
    case 5: return rotate_box(box, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    default: return box;
  }
}

std::optional<uint8_t> facing_of_state(StateMode mode, uint8_t state) {
  uint8_t f = 0;
  if (mode == StateMode::Facing)
    f = state;
  else if (mode == StateMode::ColourFacing)
    f = state & 0x1F;
  else
    return std::nullopt;
  return f < 24 ? f : 0;
}

std::optional<uint8_t> wallmount_of_state(StateMode mode, uint8_t state) {
  if (mode == StateMode::Wallmount) return state;
  // Values 6 and 7 can come out of the mask, and a plain Wallmount byte is passed on whole;
  // rotate_box_wallmount leaves boxes unturned for those.
  if (mode == StateMode::ColourWallmount) return static_cast<uint8_t>(state & 0x07);
  return std::nullopt;
}

std::vector<Box> node_boxes(const Registry& reg, const NodeDef& def, BoxKind kind, uint8_t state,
                            const NeighbourName& neighbour) {
  const NodeBox nb = box_description(def, kind);
  const std::optional<uint8_t> facing = facing_of_state(def.state_mode, state);
  const std::optional<uint8_t> wall = wallmount_of_state(def.state_mode, state);
  std::vector<Box> out;
  switch (nb.type) {
    case NodeBox::Type::Regular: out.push_back(kFullCell); break;
    case NodeBox::Type::Fixed:
      for (const Box& b : nb.fixed) {
        if (facing)
          out.push_back(rotate_box_facing(b, *facing));
        else if (wall)
          out.push_back(rotate_box_wallmount(b, *wall));
        else
          out.push_back(b);
      }
      break;
    case NodeBox::Type::Wallmounted: {
      // Without a wall mount in the state the floor set is used. The top and bottom sets are
      // stored in their final place, while the side set is stored for a support at -X and has to
      // be turned.
      const uint8_t w = wall.value_or(1);
      if (w == 0)
        append(out, nb.wall_top);
      else if (w == 1)
        append(out, nb.wall_bottom);
      else
        for (const Box& b : nb.wall_side) out.push_back(rotate_box_wallmount(b, w));
      break;
    }
    case NodeBox::Type::Connected:
      append(out, nb.fixed);
      // Calling an empty std::function throws, so this test must come before the loop.
      if (!neighbour) break;
      for (const ConnectSide& side : kConnectSides) {
        auto it = nb.connect.find(side.name);
        // Sides without boxes or not allowed to join are skipped before the neighbour is asked,
        // which saves a map read when called from node_boxes_at.
        if (it == nb.connect.end() || !joins_side(def, side.name)) continue;
        if (joins_name(reg, def, neighbour(side.dir))) append(out, it->second);
      }
      break;
  }
  return out;
}

std::vector<Box> node_boxes_at(Server& server, v3i pos, const Node& node, BoxKind kind) {
  if (node.name == "ignore") return {kFullCell};
  const NodeDef* def = server.registry().block(node.name);
  if (!def) return {kFullCell};
  Map& map = server.map();
  // The block itself comes from node and not from the map, so a caller can ask about one that is
  // not placed yet. The lambda's references stay valid because node_boxes uses it during the call
  // and does not keep it.
  return node_boxes(server.registry(), *def, kind, node.state,
                    [&](v3i offset) { return map.get_block(pos + offset).name; });
}

std::vector<Box> node_boxes_world(Server& server, v3i pos, const Node& node, BoxKind kind) {
  std::vector<Box> boxes = node_boxes_at(server, pos, node, kind);
  // Cell centres lie on whole coordinates: a full cell at x 3 spans 2.5 to 3.5.
  const v3f c(pos);
  for (Box& b : boxes) {
    b.min += c;
    b.max += c;
  }
  return boxes;
}

}  // namespace engine
