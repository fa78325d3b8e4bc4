// The boxes of a block in its cell (drawn, collision or selection), turned by the block's
// facing or wall mount and joined to its neighbours for connected boxes.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace engine {

class Registry;
class Server;

enum class BoxKind { Drawn, Collision, Selection };

// The box description a kind uses: collision and selection boxes fall back to the drawn
// box, and an absent drawn box is the regular full cube.
NodeBox box_description(const NodeDef& def, BoxKind kind);

// Turns a box given for facing 0 into facing f (0-23; larger values count as 0): local +Y
// goes to the facing's top, local +Z to facing_to_dir(f).
Box rotate_box_facing(const Box& box, uint8_t facing);
// Turns a box given for wall mount 3 (support at -X) to the wall mount w (0-5; larger
// values count as 3): quarter turns about +Y for the side mounts, a quarter turn about
// +Z for the ceiling (0) and the floor (1).
Box rotate_box_wallmount(const Box& box, uint8_t wallmount);

// The facing or wall mount a state byte holds for the block's state mode, or absent when
// the mode turns nothing.
std::optional<uint8_t> facing_of_state(StateMode mode, uint8_t state);
std::optional<uint8_t> wallmount_of_state(StateMode mode, uint8_t state);

// Names of the neighbours for connected boxes, by offset from the cell (face neighbours).
using NeighbourName = std::function<std::string(v3i offset)>;

// The boxes relative to the cell centre. `neighbour` is asked only for connected boxes
// (it may be empty: nothing connects).
std::vector<Box> node_boxes(const Registry& reg, const NodeDef& def, BoxKind kind, uint8_t state,
                            const NeighbourName& neighbour = {});

// The boxes of the block standing at pos, relative to the cell centre, reading the
// neighbours from the map. Blocks without a definition ("unknown", stored names) and
// "ignore" are the full cell.
std::vector<Box> node_boxes_at(Server& server, v3i pos, const Node& node, BoxKind kind);

// The same boxes moved to the cell: absolute coordinates.
std::vector<Box> node_boxes_world(Server& server, v3i pos, const Node& node, BoxKind kind);

}  // namespace engine
