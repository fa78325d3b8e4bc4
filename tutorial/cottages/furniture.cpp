// The cottage furniture (sleeping mat, bench, table), the wagon wheel on a wall and the
// straw layer, one row each. Only the creative hand digs them.
#include "tutorial/cottages/furniture.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::Box;

enum class Shape {
  Boxes,     // a box list, turned by the facing
  WallFlat,  // flat on a wall, held by the wall mount, hanging from the block behind it
};

// The data of one block; a field that a row leaves out takes the default given here, so the bench
// blocks movement and sounds like wood. Designated initializers must follow the order of
// declaration, so moving a field here means reordering the rows.
struct FurnitureRow {
  const char* name;
  const char* description;
  Shape shape = Shape::Boxes;
  std::vector<Box> boxes = {};
  std::optional<Box> selection = std::nullopt;
  bool lets_sunlight_through = false;
  bool blocks_movement = true;
  // A function, not a set of sounds: register_rows calls it when it builds the definition.
  engine::Sounds (*sounds)() = Default::node_sound_wood_defaults;
  std::vector<std::string> tiles;
  bool held_picture = false;  // the picture is also the inventory and wield picture
  // A row that sets its own groups replaces this list entirely and has to repeat
  // creative_breakable, as the wagon wheel does.
  engine::Groups groups = {{"creative_breakable", 1}};
};

const Box kMat{{-0.48, -0.5, -0.48}, {0.48, -0.45, 0.48}};
// The mat is 0.05 high (-0.5 to -0.45), while the box for pointing at it is 0.25 high, with the
// same outline.
const Box kMatSelection{{-0.48, -0.5, -0.48}, {0.48, -0.25, 0.48}};

const std::vector<FurnitureRow>& furniture() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::vector<FurnitureRow> kRows = {
      {.name = "cottages:sleeping_mat",
       .description = "sleeping mat",
       .boxes = {kMat},
       .selection = kMatSelection,
       .lets_sunlight_through = true,
       .blocks_movement = false,
       .sounds = Default::node_sound_leaves_defaults,
       .tiles = {"cottages_sleepingmat.png"},
       .held_picture = true},
      {.name = "cottages:bench",
       .description = "simple wooden bench",
       .boxes = {Box{{-0.5, -0.15, 0.1}, {0.5, -0.05, 0.5}},
                 Box{{-0.4, -0.5, 0.2}, {-0.3, -0.15, 0.4}},
                 Box{{0.3, -0.5, 0.2}, {0.4, -0.15, 0.4}}},
       .selection = Box{{-0.5, -0.5, 0}, {0.5, 0, 0.5}},
       .tiles = {"cottages_minimal_wood.png"}},
      {.name = "cottages:table",
       .description = "table",
       .boxes = {Box{{-0.1, -0.5, -0.1}, {0.1, 0.3, 0.1}}, Box{{-0.5, 0.3, -0.5}, {0.5, 0.4, 0.5}}},
       .selection = Box{{-0.5, -0.5, -0.5}, {0.5, 0.4, 0.5}},
       .tiles = {"cottages_minimal_wood.png"}},
  };
  return kRows;
}

const std::vector<FurnitureRow>& historic() {
  // The wheel gives no boxes, because the WallFlat branch of register_rows does not read them. Its
  // attached_node group is what ties it to the wall behind.
  static const std::vector<FurnitureRow> kRows = {
      {.name = "cottages:wagon_wheel",
       .description = "wagon wheel",
       .shape = Shape::WallFlat,
       .lets_sunlight_through = true,
       .blocks_movement = false,
       .sounds = Default::node_sound_defaults,
       .tiles = {"cottages_wagonwheel.png"},
       .held_picture = true,
       .groups = {{"creative_breakable", 1}, {"attached_node", 1}}},
  };
  return kRows;
}

const std::vector<FurnitureRow>& straw() {
  static const std::vector<FurnitureRow> kRows = {
      {.name = "cottages:straw_mat",
       .description = "straw layer",
       .boxes = {kMat},
       .selection = kMatSelection,
       .lets_sunlight_through = true,
       .blocks_movement = false,
       .sounds = Default::node_sound_leaves_defaults,
       .tiles = {"cottages_ombrith_straw.png"},
       .held_picture = true},
  };
  return kRows;
}

// The selection box of a flat block on a wall, one for each kind of mount.
engine::NodeBox wall_flat_selection() {
  engine::NodeBox box;
  box.type = engine::NodeBox::Type::Wallmounted;
  // Each slab is 0.0625 thick (0.5 - 0.4375) and lies against the face that holds the block: +Y
  // for the ceiling, -Y for the floor, -X for a wall.
  box.wall_top = {Box{{-0.5, 0.4375, -0.5}, {0.5, 0.5, 0.5}}};
  box.wall_bottom = {Box{{-0.5, -0.5, -0.5}, {0.5, -0.4375, 0.5}}};
  box.wall_side = {Box{{-0.5, -0.5, -0.5}, {-0.4375, 0.5, 0.5}}};
  return box;
}

void register_rows(Game& game, const std::vector<FurnitureRow>& rows) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("cottages");
  for (const FurnitureRow& row : rows) {
    engine::NodeDef def;
    def.name = row.name;
    def.description = S(row.description);
    def.tiles = row.tiles;
    // Needs at least one picture in the row, since front() on an empty list is undefined.
    if (row.held_picture) def.inventory_image = def.wield_image = row.tiles.front();
    def.carries_light = true;
    def.sunlight_passes = row.lets_sunlight_through;
    def.blocks_movement = row.blocks_movement;
    def.groups = row.groups;
    def.sounds = row.sounds();
    // The shape picks the drawing and the meaning of the state byte together: a wall mount for
    // flat blocks, a facing for box blocks.
    if (row.shape == Shape::WallFlat) {
      def.drawtype = "signlike";
      def.state_mode = engine::StateMode::Wallmount;
      def.selection_box = wall_flat_selection();
    } else {
      def.drawtype = "nodebox";
      def.state_mode = engine::StateMode::Facing;
      def.box = engine::NodeBox::fixed_boxes(row.boxes);
      // A box block without a selection keeps the definition's default selection box.
      if (row.selection) def.selection_box = engine::NodeBox::fixed_boxes({*row.selection});
    }
    s.registry().register_block(std::move(def));
  }
}

}  // namespace

// Three entry points rather than one, because load_cottages registers the roofs between the wagon
// wheel and the straw layer.
void register_furniture(Game& game) { register_rows(game, furniture()); }
void register_historic(Game& game) { register_rows(game, historic()); }
void register_straw(Game& game) { register_rows(game, straw()); }

}  // namespace tutorial
