// The lessons' own blocks: the reinforced wall and glass, the weak glass, the day/night
// and waterfall switches, the ruler and the apple snatcher.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/blocks.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

using engine::NodeDef;
using engine::v3i;

// The drawing choice for a row: lesson_block_def changes the definition for Glass and leaves Cube
// at the engine's defaults.
enum class Look { Cube, Glass };
enum class Sound { None, Stone, Glass };
enum class Click { None, Day, Night, WaterfallOn, WaterfallOff };

// A row names only what differs from these defaults. Setting groups replaces the whole default
// rather than adding to it: weak glass ends up with cracky and oddly_breakable_by_hand but without
// creative_breakable.
struct LessonBlockRow {
  const char* name;
  const char* description;
  const char* image;
  Look look = Look::Cube;
  engine::Groups groups = {{"creative_breakable", 1}};
  bool drops_nothing = false;
  Sound sound = Sound::None;
  Click click = Click::None;
};

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid after registration.
const std::vector<LessonBlockRow>& rows() {
  static const std::vector<LessonBlockRow> kRows = {
      {.name = "tutorial:wall",
       .description = "reinforced wall",
       .image = "default_stone_brick.png",
       .sound = Sound::Stone},
      {.name = "tutorial:reinforced_glass",
       .description = "reinforced glass",
       .image = "tutorial_reinforced_glass.png",
       .look = Look::Glass,
       .sound = Sound::Glass},
      {.name = "tutorial:weak_glass",
       .description = "weak glass",
       .image = "tutorial_weak_glass.png",
       .look = Look::Glass,
       .groups = {{"cracky", 3}, {"oddly_breakable_by_hand", 1}},
       .drops_nothing = true,
       .sound = Sound::Glass},
      {.name = "tutorial:day",
       .description = "day/night switch (day)",
       .image = "tutorial_day.png",
       .click = Click::Day},
      {.name = "tutorial:night",
       .description = "day/night switch (night)",
       .image = "tutorial_night.png",
       .click = Click::Night},
      {.name = "tutorial:waterfall_on",
       .description = "waterfall switch (on)",
       .image = "tutorial_waterfall_on.png",
       .click = Click::WaterfallOn},
      {.name = "tutorial:waterfall_off",
       .description = "waterfall switch (off)",
       .image = "tutorial_waterfall_off.png",
       .click = Click::WaterfallOff},
  };
  return kRows;
}

// The waterfall switches rewrite the dam and the two fixed switch positions, so that both
// switches show whether the water runs, whichever of them (or another one) was pressed.
void set_waterfall(engine::Server& s, bool dammed) {
  // Both ends belong to the dam. With the bounds the test uses, x 33 to 46, that makes 14 cells in
  // one row at a fixed y and z.
  for (int x = Tutorial::dam_x_min; x <= Tutorial::dam_x_max; ++x) {
    const v3i cell{x, Tutorial::dam_y, Tutorial::dam_z};
    if (dammed)
      s.map().set_block(cell, {"tutorial:wall", 0, 0});
    else
      s.map().remove_block(cell);
  }
  // The block shown names the state of the water, not what a click will do: waterfall_on stands
  // while the water runs, and clicking it builds the dam and puts waterfall_off in its place.
  const char* shown = dammed ? "tutorial:waterfall_off" : "tutorial:waterfall_on";
  // Only these two positions are rewritten. A switch placed anywhere else works the same way but
  // keeps its own block after the click.
  for (v3i pos : Tutorial::waterfall_switches) s.map().set_block(pos, {shown, 0, 0});
}

// Carries out a click on a switch. The day and night blocks replace themselves at pos, while the
// waterfall switches ignore pos and act on the fixed positions.
void on_click(engine::Server& s, Click click, v3i pos, const engine::Node& node) {
  switch (click) {
    case Click::Day:
      s.clock().set_time_of_day(0);
      // The new block takes over the old one's state value, so a switch keeps it through any
      // number of clicks.
      s.map().swap_block(pos, {"tutorial:night", 0, node.state});
      break;
    case Click::Night:
      s.clock().set_time_of_day(0.5);
      s.map().swap_block(pos, {"tutorial:day", 0, node.state});
      break;
    case Click::WaterfallOn: set_waterfall(s, true); break;
    case Click::WaterfallOff: set_waterfall(s, false); break;
    case Click::None: break;
  }
}

// Turns one table row into a full definition. Fields the row does not ask for stay at the NodeDef
// defaults, so a new kind of look, sound or click needs a branch here as well as an enum value.
NodeDef lesson_block_def(engine::Server& s, const LessonBlockRow& row) {
  const engine::Translator S = s.translator("tutorial");
  NodeDef def;
  def.name = row.name;
  def.description = S(row.description);
  def.tiles = {row.image};
  def.groups = row.groups;
  if (row.look == Look::Glass) {
    def.drawtype = "glasslike";
    def.carries_light = true;
    def.sunlight_passes = true;
    // Draws the item as a cube with the same image on its three visible faces, for weak glass
    // "[inventorycube{tutorial_weak_glass.png{tutorial_weak_glass.png{tutorial_weak_glass.png".
    def.inventory_image =
        "[inventorycube{" + std::string(row.image) + "{" + row.image + "{" + row.image;
  }
  if (row.drops_nothing) def.drop = std::string();
  if (row.sound == Sound::Stone) def.sounds = Default::node_sound_stone_defaults();
  if (row.sound == Sound::Glass) def.sounds = Default::node_sound_glass_defaults();
  // Only switches get a handler. It holds the server by reference, so the server must outlive the
  // registered definition, and it returns the stack unchanged, so a click uses up nothing in the
  // player's hand.
  if (row.click != Click::None)
    def.on_right_click = [&s, click = row.click](v3i pos, const engine::Node& node,
                                                 const engine::ObjectRef&, engine::ItemStack stack,
                                                 const engine::PointedThing&) {
      on_click(s, click, pos, node);
      return std::optional<engine::ItemStack>(stack);
    };
  return def;
}

NodeDef ruler_def(engine::Server& s) {
  NodeDef def;
  def.name = "tutorial:ruler";
  def.description = s.translator("tutorial")("ruler");
  def.drawtype = "signlike";
  def.tiles = {"tutorial_ruler.png"};
  def.inventory_image = def.wield_image = "tutorial_ruler.png";
  def.carries_light = true;
  def.state_mode = engine::StateMode::Wallmount;
  def.sunlight_passes = true;
  def.blocks_movement = false;
  engine::NodeBox box;
  box.type = engine::NodeBox::Type::Wallmounted;
  // On a wall the selectable part is a strip along one edge, 0.1 thick, the full height and 7/16
  // wide (z from 1/16 to 0.5). On ceiling and floor it is a 0.1 thick plate over the whole face.
  box.wall_side = {engine::Box{{-0.5, -0.5, 1.0 / 16}, {-0.4, 0.5, 0.5}}};
  box.wall_top = {engine::Box{{-0.5, 0.4, -0.5}, {0.5, 0.5, 0.5}}};
  box.wall_bottom = {engine::Box{{-0.5, -0.5, -0.5}, {0.5, -0.4, 0.5}}};
  def.selection_box = box;
  def.groups = {{"creative_breakable", 1}, {"attached_node", 1}};
  return def;
}

engine::ItemDef snatcher_def(engine::Server& s) {
  engine::ItemDef def;
  def.name = "tutorial:snatcher";
  def.description = s.translator("tutorial")("apple snatcher");
  def.inventory_image = def.wield_image = "tutorial_snatcher.png";
  def.wield_scale = {1, 1, 1};
  // Lets the player point at blocks that the bare hand cannot reach, such as the apple at z 8 in
  // the test.
  def.range = 10;
  def.tool = engine::ToolProfile{};  // no dig abilities and no hit damage of its own
  return def;
}

}  // namespace

void register_lesson_blocks(Game& game) {
  engine::Server& s = game.server();
  for (const LessonBlockRow& row : rows()) s.registry().register_block(lesson_block_def(s, row));
  s.registry().register_block(ruler_def(s));
  s.registry().register_tool(snatcher_def(s));
}

}  // namespace tutorial
