// The plain base blocks: stone and ores, soil, trunk, leaves, grass, ladder, planks,
// water, torch, cobblestone and apple, one table row each, in the order of registration.
#include "tutorial/default/blocks.h"

#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::Box;
using engine::NodeDef;

// Chosen per row and turned into drawing, light, movement and selection settings by shape(). Cube
// changes nothing, so such a block keeps the defaults of NodeDef.
enum class Shape { Cube, Trunk, Leaves, Plant, Ladder, Torch, Apple };
enum class Sound { General, Stone, Dirt, GrassyDirt, Sand, Wood, Leaves };

// The rows fill this with designated initializers, which C++ wants in the order of declaration. A
// field moved here means reordering the rows that name it; a field left out of a row takes the
// default given here.
struct BlockRow {
  const char* name;
  const char* description;
  Shape shape = Shape::Cube;
  bool ground_content = true;
  engine::Groups groups;
  std::optional<const char*> drop = std::nullopt;  // absent: the block itself
  Sound sound = Sound::General;
  // A single picture serves all faces. Three are top, bottom and sides for the trunk and the
  // grassy dirt, but floor, ceiling and wall for the torch.
  std::vector<std::string> tiles;
  // Plant, Ladder and Torch also use this as the picture of the item in the hand.
  std::string inventory_image = "";
};

// The table is built on the first call and kept. The position of a row decides when it is
// registered, so a new row shifts the ones after it.
const std::vector<BlockRow>& rows() {
  static const std::vector<BlockRow> kRows = {
      {.name = "default:stone",
       .description = "stone",
       .groups = {{"cracky", 3}, {"stone", 1}},
       .drop = "default:cobble",
       .sound = Sound::Stone,
       .tiles = {"default_stone.png"}},
      {.name = "default:stone_with_coal",
       .description = "coal ore",
       .groups = {{"cracky", 3}},
       .drop = "default:coal_lump",
       .sound = Sound::Stone,
       .tiles = {"default_stone.png^default_mineral_coal.png"}},
      {.name = "default:stone_with_iron",
       .description = "iron ore",
       .groups = {{"cracky", 2}},
       .drop = "default:iron_lump",
       .sound = Sound::Stone,
       .tiles = {"default_stone.png^default_mineral_iron.png"}},
      {.name = "default:stone_with_gold",
       .description = "gold ore",
       .groups = {{"cracky", 2}},
       .drop = "default:gold_lump",
       .sound = Sound::Stone,
       .tiles = {"default_stone.png^default_mineral_gold.png"}},
      {.name = "default:stone_with_diamond",
       .description = "diamond ore",
       .groups = {{"cracky", 1}},
       .drop = "default:diamond",
       .sound = Sound::Stone,
       .tiles = {"default_stone.png^default_mineral_diamond.png"}},
      {.name = "default:dirt_with_grass",
       .description = "dirt with grass",
       .groups = {{"creative_breakable", 1}},
       .drop = "default:dirt",
       .sound = Sound::GrassyDirt,
       .tiles = {"default_grass.png", "default_dirt.png",
                 "default_dirt.png^default_grass_side.png"}},
      {.name = "default:dirt",
       .description = "dirt",
       .groups = {{"creative_breakable", 1}},
       .sound = Sound::Dirt,
       .tiles = {"default_dirt.png"}},
      {.name = "default:sand",
       .description = "sand",
       .groups = {{"creative_breakable", 1}, {"falling_node", 1}},
       .sound = Sound::Sand,
       .tiles = {"default_sand.png"}},
      {.name = "default:tree",
       .description = "tree trunk",
       .shape = Shape::Trunk,
       .ground_content = false,
       .groups = {{"creative_breakable", 1}},
       .sound = Sound::Wood,
       .tiles = {"default_tree_top.png", "default_tree_top.png", "default_tree.png"}},
      {.name = "default:leaves",
       .description = "leaves",
       .shape = Shape::Leaves,
       .ground_content = false,
       .groups = {{"creative_breakable", 1}},
       .sound = Sound::Leaves,
       .tiles = {"default_leaves.png"}},
      {.name = "default:grass_5",
       .description = "grass",
       .shape = Shape::Plant,
       .groups = {{"creative_breakable", 1}},
       .sound = Sound::Leaves,
       .tiles = {"default_grass_5.png"},
       .inventory_image = "default_grass_5.png"},
      {.name = "default:ladder",
       .description = "ladder",
       .shape = Shape::Ladder,
       .ground_content = false,
       .groups = {{"attached_node", 1}, {"creative_breakable", 1}},
       .sound = Sound::Wood,
       .tiles = {"default_ladder.png"},
       .inventory_image = "default_ladder.png"},
      {.name = "default:wood",
       .description = "wooden planks",
       .groups = {{"choppy", 2}, {"wood", 1}},
       .sound = Sound::Wood,
       .tiles = {"default_wood.png"}},
  };
  return kRows;
}

// After the planks: the water, then these.
const std::vector<BlockRow>& rows_after_water() {
  // A separate table only so that register_water can run between the two.
  static const std::vector<BlockRow> kRows = {
      {.name = "default:torch",
       .description = "torch",
       .shape = Shape::Torch,
       .ground_content = false,
       .groups = {{"attached_node", 1}, {"creative_breakable", 1}},
       .tiles = {"default_torch_on_floor_animated.png", "default_torch_on_ceiling_animated.png",
                 "default_torch_animated.png"},
       .inventory_image = "default_torch_on_floor.png"},
      {.name = "default:cobble",
       .description = "cobblestone",
       .groups = {{"cracky", 3}, {"stone", 2}},
       .sound = Sound::Stone,
       .tiles = {"default_cobble.png"}},
      {.name = "default:apple",
       .description = "apple",
       .shape = Shape::Apple,
       .groups = {{"dig_immediate", 3}},
       .sound = Sound::Leaves,
       .tiles = {"default_apple.png"},
       .inventory_image = "default_apple.png"},
  };
  return kRows;
}

// The sets are built on each call, so every block gets its own copy to keep in its definition.
engine::Sounds sounds_of(Sound s) {
  switch (s) {
    case Sound::General: return Default::node_sound_defaults();
    case Sound::Stone: return Default::node_sound_stone_defaults();
    case Sound::Dirt: return Default::node_sound_dirt_defaults();
    case Sound::GrassyDirt: {
      // Grassy dirt hands its own footstep, at gain 0.25, to the dirt set instead of spelling out
      // a whole set.
      engine::Sounds t{{"footstep", {"default_grass_footstep", 0.25}}};
      return Default::node_sound_dirt_defaults(t);
    }
    case Sound::Sand: return Default::node_sound_sand_defaults();
    case Sound::Wood: return Default::node_sound_wood_defaults();
    case Sound::Leaves: return Default::node_sound_leaves_defaults();
  }
  // Reached only by a value outside the enum; the cases above cover all seven sounds.
  return {};
}

// Leaves: the sapling in 1 of 20 digs, otherwise the leaves, never both.
engine::DropTable leaves_drop() {
  engine::DropTable t;
  // At most one entry is given, and entries are tried in order, so the sapling has to stand first.
  // With the leaves in front, which have no rarity set, the sapling would never get its turn.
  t.max_items = 1;
  engine::DropEntry sapling;
  sapling.items = {"default:sapling"};
  sapling.rarity = 20;
  engine::DropEntry leaves;
  leaves.items = {"default:leaves"};
  t.items = {sapling, leaves};
  return t;
}

// Adds what the shape implies to a definition that register_row has already filled. The inventory
// picture must be set by then, because three shapes copy it. Some handlers hold a reference to the
// server, so it has to outlive the registered definitions.
void shape(NodeDef& def, Shape shape, engine::Server& s) {
  switch (shape) {
    case Shape::Cube: break;
    case Shape::Trunk:
      def.state_mode = engine::StateMode::Facing;
      def.on_place = [&s](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
        // place_oriented returns a pair, and only its first half, the stack, is what on_place
        // hands back.
        return s.interact().place_oriented(std::move(stack), placer, pointed).first;
      };
      break;
    case Shape::Leaves:
      def.drawtype = "allfaces_optional";
      def.waving = 1;
      def.visual_scale = 1.3;
      def.carries_light = true;
      // This replaces whatever drop the row gave, so a drop written in a Leaves row would have no
      // effect.
      def.drop = leaves_drop();
      break;
    case Shape::Plant:
      def.drawtype = "plantlike";
      def.wield_image = def.inventory_image;
      def.carries_light = true;
      def.sunlight_passes = true;
      def.blocks_movement = false;
      break;
    case Shape::Ladder:
      def.drawtype = "signlike";
      def.wield_image = def.inventory_image;
      def.carries_light = true;
      def.state_mode = engine::StateMode::Wallmount;
      // A player has to be able to enter the ladder's space to climb it, so it must not block
      // movement.
      def.blocks_movement = false;
      def.climbable = true;
      {
        engine::NodeBox box;
        box.type = engine::NodeBox::Type::Wallmounted;
        // Coordinates run from -0.5 to 0.5 around the middle of the block. Each box is a plate 0.5
        // - 0.4375 = 0.0625 thick, a sixteenth of a block, lying against the ceiling, the floor or
        // a wall.
        box.wall_top = {Box{{-0.5, 0.4375, -0.5}, {0.5, 0.5, 0.5}}};
        box.wall_bottom = {Box{{-0.5, -0.5, -0.5}, {0.5, -0.4375, 0.5}}};
        box.wall_side = {Box{{-0.5, -0.5, -0.5}, {-0.4375, 0.5, 0.5}}};
        def.selection_box = box;
      }
      break;
    case Shape::Torch:
      def.drawtype = "torchlike";
      def.wield_image = def.inventory_image;
      def.carries_light = true;
      def.sunlight_passes = true;
      def.state_mode = engine::StateMode::Wallmount;
      def.blocks_movement = false;
      def.light_source = LIGHT_MAX - 1;
      {
        engine::NodeBox box;
        box.type = engine::NodeBox::Type::Wallmounted;
        // Hanging or standing, the torch's box is 0.2 wide and 0.6 high: from -0.1 up to the
        // ceiling at 0.5, or from the floor at -0.5 up to 0.1. On a wall it is 0.3 deep and starts
        // at the wall's face.
        box.wall_top = {Box{{-0.1, -0.1, -0.1}, {0.1, 0.5, 0.1}}};
        box.wall_bottom = {Box{{-0.1, -0.5, -0.1}, {0.1, 0.1, 0.1}}};
        box.wall_side = {Box{{-0.5, -0.3, -0.1}, {-0.2, 0.3, 0.1}}};
        def.selection_box = box;
      }
      break;
    case Shape::Apple:
      def.drawtype = "plantlike";
      def.visual_scale = 1.0;
      def.carries_light = true;
      def.sunlight_passes = true;
      def.blocks_movement = false;
      // The box fills only the lower half of the block, 0.4 wide, so an aim above the middle
      // passes over the apple.
      def.selection_box = engine::NodeBox::fixed_boxes({Box{{-0.2, -0.5, -0.2}, {0.2, 0, 0.2}}});
      // One apple gives one point of health, for example from 10 to 11.
      def.on_use = s.interact().eat_handler(1, "");
      // A placed apple is marked with state byte 1 (nothing reads it).
      def.after_place = [&s](engine::v3i pos, const engine::ObjectRef& placer,
                             const engine::ItemStack&, const engine::PointedThing&) {
        // The block is written a second time to set the byte. The placer is tested for null before
        // it is asked whether it is a player, and an apple placed by anything else stays unmarked.
        if (placer && placer->is_player()) s.map().set_block(pos, {"default:apple", 0, 1});
        return false;
      };
      break;
  }
}

// Copies the row first, then applies the shape and registers last. The shape has to come after the
// copy, since it reads the inventory picture and may replace the drop.
void register_row(Game& game, const BlockRow& row) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("default");
  NodeDef def;
  def.name = row.name;
  def.description = S(row.description);
  def.groups = row.groups;
  def.ground_content = row.ground_content;
  def.tiles = row.tiles;
  def.inventory_image = row.inventory_image;
  def.sounds = sounds_of(row.sound);
  // A row without a drop leaves def.drop unset, which is not the same as setting an empty string:
  // unset gives the block itself.
  if (row.drop) def.drop = std::string(*row.drop);
  shape(def, row.shape, s);
  // The definition is moved into the registry, so def must not be used after this.
  s.registry().register_block(std::move(def));
}

// Water source and flowing water share everything but their kind, pictures and groups.
void register_water(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("default");
  // Captures by reference, which holds because the lambda is called only within this function.
  auto water = [&](bool source) {
    NodeDef def;
    def.name = source ? "default:water_source" : "default:water_flowing";
    def.description = S(source ? "water source" : "flowing water");
    // Not pointable and replaceable work together: the aim passes through the water to the block
    // behind it, and a block placed against that one takes the water's place.
    def.pointable = false;
    def.diggable = false;
    def.replaceable = true;
    def.blocks_movement = false;
    def.carries_light = true;
    // Set but empty, so water gives nothing.
    def.drop = std::string();
    def.drowning = 1;
    def.liquid.kind = source ? engine::LiquidKind::Source : engine::LiquidKind::Flowing;
    // Both kinds name the same pair. Flowing water is registered before the source it names, so
    // the link is by name and cannot be checked at this point.
    def.liquid.source = "default:water_source";
    def.liquid.flowing = "default:water_flowing";
    def.liquid.viscosity = WATER_VISC;
    def.use_texture_alpha = std::to_string(WATER_ALPHA);
    def.post_effect_color = "#6464C840";  // alpha 64, red 100, green 100, blue 200
    def.inventory_image = "[inventorycube{default_water.png{default_water.png{default_water.png";
    def.sounds = Default::node_sound_water_defaults();
    // The lava-cooling rules look for the water group, so both kinds have to keep it. The
    // assignment replaces the whole map, which is why the additions for flowing water come after
    // it.
    def.groups = {{"water", 3}, {"liquid", 3}, {"puts_out_fire", 1}, {"freezes", 1}};
    if (source) {
      def.drawtype = "liquid";
      def.tiles = {"default_water_source_animated.png"};
      def.special_tiles = {"default_water_source_animated.png"};
    } else {
      def.drawtype = "flowingliquid";
      // Flowing water keeps its level in the state byte; the source leaves the mode at its
      // default.
      def.state_mode = engine::StateMode::LiquidLevel;
      def.tiles = {"default_water.png"};
      def.special_tiles = {"default_water_flowing_animated.png",
                           "default_water_flowing_animated.png"};
      // listed() refuses an item with this group at 1, so the creative list shows the source but
      // not the flowing kind.
      def.groups["not_in_creative_inventory"] = 1;
      def.groups["melt_around"] = 1;
    }
    s.registry().register_block(std::move(def));
  };
  // Flowing water goes in before the source; swapping the calls would change the order of
  // registration.
  water(false);
  water(true);
}

}  // namespace

void register_base_blocks(Game& game) {
  for (const BlockRow& row : rows()) register_row(game, row);
  register_water(game);
  for (const BlockRow& row : rows_after_water()) register_row(game, row);
}

// Has to run after the packages have registered their items: an item that is added later has
// already been struck from the tables by then.
void drop_unregistered_drops(Game& game) {
  engine::Registry& reg = game.server().registry();
  // The names are gathered first, so that no block is overridden while the registry's list is
  // still being walked.
  std::vector<std::string> names;
  // Only drop tables of this package are picked. A plain drop such as default:cobble is not
  // checked against the registry, and std::get below would throw on it.
  for (const engine::NodeDef* def : reg.registered_blocks())
    if (def->origin_package == "default" && def->drop &&
        std::holds_alternative<engine::DropTable>(*def->drop))
      names.push_back(def->name);
  for (const std::string& name : names) {
    reg.override_item(name, [&reg](engine::ItemDef& item) {
      // The cast holds because the names were taken from registered blocks.
      auto& def = static_cast<engine::NodeDef&>(item);
      auto& table = std::get<engine::DropTable>(*def.drop);
      std::vector<engine::DropEntry> kept;
      for (engine::DropEntry& entry : table.items) {
        std::vector<std::string> items;
        for (const std::string& it : entry.items) {
          // An entry may be an item string with a count, such as "default:leaves 2", so the name
          // is taken from the parsed stack before the lookup, while the full string is what is
          // kept.
          const std::string item_name = reg.make_stack(it).get_name();
          if (reg.item(item_name)) items.push_back(it);
        }
        // An entry kept without items could still be drawn and use up max_items, so that the dig
        // gave nothing. For the leaves, the sapling's entry goes and the plain leaves entry
        // remains.
        if (!items.empty()) {
          entry.items = std::move(items);
          kept.push_back(std::move(entry));
        }
      }
      // Only the entries change; max_items and the rarity of the kept ones stay as they were.
      table.items = std::move(kept);
    });
  }
}

}  // namespace tutorial
