// The demonstration blocks, one row each (sticky, bouncy, conglomerate, frame, spikes,
// loudspeaker), the loudspeaker's hover text and music switch, and the test liquids.
#include "tutorial/supplemental/blocks.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"
#include "tutorial/qmu/qmu.h"

namespace tutorial {

namespace {

using engine::Box;

// Registers the demonstration blocks from a table and the test liquids from a loop. For each row
// of rows(), register_demonstration_blocks fills a block definition, lets shape() adjust how it is
// drawn and passed through, adds the loudspeaker's handlers where the row asks for them, and then
// hands the definition to the registry. A timed rule repeats the loudspeaker's hover text with the
// same string as its construct handler. register_test_liquids builds a flowing and a source form
// for each viscosity, and both forms name each other.
enum class Shape { Cube, WallFlat, Spikes };

// The defaults describe a stone-sounding cube that is in the group creative_breakable and drops
// itself. A row that sets groups replaces the whole default map, so it must repeat
// creative_breakable to keep it, as the sticky and bouncy rows do; the conglomerate leaves it out
// and has only cracky 3.
struct DemoRow {
  const char* name;
  const char* description;
  Shape shape = Shape::Cube;
  engine::Groups groups = {{"creative_breakable", 1}};
  std::optional<engine::Drop> drop = std::nullopt;                  // absent: the block itself
  engine::Sounds (*sounds)() = Default::node_sound_stone_defaults;  // null: no sound table
  std::vector<std::string> tiles;
  bool held_picture = false;  // the picture is also the inventory and wield picture
  int damage_per_second = 0;
  std::optional<Box> selection = std::nullopt;  // the spikes' selection and collision box
  bool loudspeaker = false;                     // the hover text and the music switch
};

// One piece of rock always, and four more each with a chance of 1 in 5.
engine::DropTable conglomerate_drop() {
  engine::DropTable t;
  engine::DropEntry always;
  always.items = {"supplemental:rock"};
  t.items.push_back(always);
  // Each extra piece is its own entry with its own draw, so a dig yields 1 to 5 pieces, on average
  // 1 + 4 / 5 = 1.8.
  for (int i = 0; i < 4; ++i) {
    engine::DropEntry maybe;
    maybe.items = {"supplemental:rock"};
    maybe.rarity = 5;
    t.items.push_back(maybe);
  }
  return t;
}

const std::vector<DemoRow>& rows() {
  // Built once, on the first call; later calls return the same table. The initializers must follow
  // the order of DemoRow's fields, as designated initializers require in C++.
  static const std::vector<DemoRow> kRows = {
      {.name = "supplemental:sticky",
       .description = "sticky stone brick",
       .groups = {{"creative_breakable", 1}, {"disable_jump", 1}},
       .tiles = {"default_stone_brick.png^supplemental_splat.png", "default_stone_brick.png",
                 "default_stone_brick.png", "default_stone_brick.png", "default_stone_brick.png",
                 "default_stone_brick.png"}},
      {.name = "supplemental:bouncy",
       .description = "bouncy block",
       .groups = {{"creative_breakable", 1}, {"bouncy", 70}, {"fall_damage_add_percent", -100}},
       .tiles = {"supplemental_bouncy.png"}},
      {.name = "supplemental:conglomerate",
       .description = "conglomerate",
       .groups = {{"cracky", 3}},
       .drop = conglomerate_drop(),
       .tiles = {"supplemental_conglomerate.png"}},
      {.name = "supplemental:frame",
       .description = "picture frame",
       .shape = Shape::WallFlat,
       .groups = {{"creative_breakable", 1}, {"attached_node", 1}},
       .sounds = Default::node_sound_defaults,
       .tiles = {"supplemental_frame.png"},
       .held_picture = true},
      {.name = "supplemental:spikes",
       .description = "short spikes",
       .shape = Shape::Spikes,
       .sounds = nullptr,
       .tiles = {"supplemental_spikes_small.png"},
       .held_picture = true,
       .damage_per_second = 1,
       .selection = Box{{-0.5, -0.5, -0.5}, {0.5, 0.1, 0.5}}},
      {.name = "supplemental:spikes_large",
       .description = "long spikes",
       .shape = Shape::Spikes,
       .sounds = nullptr,
       .tiles = {"supplemental_spikes_large.png"},
       .held_picture = true,
       .damage_per_second = 2},
      {.name = "supplemental:loudspeaker",
       .description = "loudspeaker",
       .sounds = Default::node_sound_wood_defaults,
       .tiles = {"supplemental_loudspeaker.png"},
       .loudspeaker = true},
  };
  return kRows;
}

// The boxes are slabs 0.5 - 0.4375 = 0.0625 (1/16) of a cell thick, against the top, the bottom
// and, for walls, the -X side of the cell.
engine::NodeBox wall_flat_selection() {
  engine::NodeBox box;
  box.type = engine::NodeBox::Type::Wallmounted;
  box.wall_top = {Box{{-0.5, 0.4375, -0.5}, {0.5, 0.5, 0.5}}};
  box.wall_bottom = {Box{{-0.5, -0.5, -0.5}, {0.5, -0.4375, 0.5}}};
  box.wall_side = {Box{{-0.5, -0.5, -0.5}, {-0.4375, 0.5, 0.5}}};
  return box;
}

// Changes only what differs from a plain cube, so Shape::Cube leaves the definition as it was.
void shape(engine::NodeDef& def, const DemoRow& row) {
  switch (row.shape) {
    case Shape::Cube: break;
    case Shape::WallFlat:
      def.drawtype = "signlike";
      def.state_mode = engine::StateMode::Wallmount;
      def.selection_box = wall_flat_selection();
      def.carries_light = true;
      def.sunlight_passes = true;
      def.blocks_movement = false;
      break;
    case Shape::Spikes:
      def.drawtype = "plantlike";
      def.carries_light = true;
      def.sunlight_passes = true;
      def.blocks_movement = false;
      // Only the short spikes give a box: it spans the full cell in x and z and reaches from -0.5
      // to 0.1, so it is 0.6 high. The long spikes keep the boxes the definition starts with.
      if (row.selection)
        def.selection_box = def.collision_box = engine::NodeBox::fixed_boxes({*row.selection});
      break;
  }
}

// The loudspeaker: its hover text, and a right-click switches the music when the music
// package has songs.
void make_loudspeaker(engine::NodeDef& def, Game& game, const std::string& hover) {
  engine::Server& s = game.server();
  // The server is captured by reference and must outlive the handler, while the text is captured
  // by value because the caller's string is gone after registration.
  def.on_construct = [&s, hover](engine::v3i pos) {
    if (engine::BlockMeta* meta = s.map().meta(pos)) meta->set_string("infotext", hover);
  };
  def.on_right_click = [&game](engine::v3i, const engine::Node&, const engine::ObjectRef& clicker,
                               engine::ItemStack,
                               const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    engine::Player* player = engine::player_of(clicker);
    // game.qmu is tested at each click, not at registration, so the order in which the packages
    // load does not matter here. A clicker that is not a player has no effect.
    if (player && game.qmu) game.qmu->switch_music(*player);
    return std::nullopt;
  };
}

}  // namespace

void register_demonstration_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("supplemental");
  // Translated once and copied into both the construct handler and the timed rule, so the two
  // write the same text.
  const std::string hover = S("loudspeaker (rightclick to toggle music)");
  for (const DemoRow& row : rows()) {
    engine::NodeDef def;
    def.name = row.name;
    def.description = S(row.description);
    def.groups = row.groups;
    def.tiles = row.tiles;
    // Takes the first tile, so a row with held_picture must have at least one.
    if (row.held_picture) def.inventory_image = def.wield_image = row.tiles.front();
    // Without a drop in the row, def.drop stays at its default and the block drops itself.
    if (row.drop) def.drop = *row.drop;
    // A null pointer, as for both kinds of spikes, leaves the definition's own sounds in place.
    if (row.sounds) def.sounds = row.sounds();
    def.damage_per_second = row.damage_per_second;
    shape(def, row);
    if (row.loudspeaker) make_loudspeaker(def, game, hover);
    // The definition is moved away here, so everything that changes it has to come before.
    s.registry().register_block(std::move(def));
  }
  // A loudspeaker placed without its construct handler (from a stored world) gets its
  // hover text within 5 seconds.
  engine::TimedRule rule;
  rule.label = "supplemental loudspeaker hover text";
  rule.nodes = {"supplemental:loudspeaker"};
  rule.interval = 5;
  rule.chance = 1;
  // Writing the same text again changes nothing, so the rule can run repeatedly on loudspeakers
  // that already have it.
  rule.action = [&s, hover](engine::v3i pos, const engine::Node&, int, int) {
    if (engine::BlockMeta* meta = s.map().meta(pos)) meta->set_string("infotext", hover);
  };
  s.rules().register_timed_rule(std::move(rule));
}

void register_test_liquids(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("supplemental");
  // Fills in the number after translation, so a translated text must keep "%i" to show it. Only
  // the first "%i" is replaced; text without one is returned unchanged.
  auto with_number = [](std::string text, int v) {
    const size_t at = text.find("%i");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(v));
    return text;
  };
  for (int v = 0; v <= 7; ++v) {
    const std::string digit = std::to_string(v);
    const std::string source = "supplemental:liquidsource" + digit;
    const std::string flowing = "supplemental:liquid" + digit;
    const std::string picture = "supplemental_testliquid" + digit + ".png";
    // The flowing form is registered first, so its definition names a source block that is
    // registered only in the next pass.
    for (const bool is_source : {false, true}) {
      engine::NodeDef def;
      def.name = is_source ? source : flowing;
      def.description =
          with_number(S(is_source ? "test liquid source %i" : "flowing test liquid %i"), v);
      def.tiles = {picture};
      // The picture is repeated for the three visible faces of the cube.
      def.inventory_image = "[inventorycube{" + picture + "{" + picture + "{" + picture;
      // Runs from "120" at viscosity 0 to "225" at 7 (120 + 15 * 7), which stays within the 0 to
      // 255 of an alpha value.
      def.use_texture_alpha = std::to_string(120 + 15 * v);
      def.liquid.kind = is_source ? engine::LiquidKind::Source : engine::LiquidKind::Flowing;
      def.liquid.source = source;
      def.liquid.flowing = flowing;
      def.liquid.viscosity = v;
      def.carries_light = true;
      def.blocks_movement = false;
      // With pointable off, the player points through the liquid at what lies behind it;
      // replaceable lets a placed block take its cell.
      def.pointable = false;
      def.diggable = false;
      def.replaceable = true;
      def.drop = std::string();
      def.drowning = 1;
      def.sounds = Default::node_sound_water_defaults();
      if (is_source) {
        def.drawtype = "liquid";
        def.special_tiles = {picture};
      } else {
        def.drawtype = "flowingliquid";
        def.state_mode = engine::StateMode::LiquidLevel;
        def.special_tiles = {picture, picture};
        // Only the flowing form gets this group, so the creative list shows one entry for each
        // viscosity, the source.
        def.groups = {{"not_in_creative_inventory", 1}};
      }
      s.registry().register_block(std::move(def));
    }
  }
}

}  // namespace tutorial
