// The decorative single blocks: the bone block, the slime block, the cobweb and the dead bush.
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/decorative_blocks.h"
#include "survival/game.h"

namespace survival {

namespace {

// Common start of all four blocks. Hardness and blast resistance are stored as custom fields
// through vkr_autogroup, and everything else is left for the caller to set.
engine::NodeDef base(const std::string& name, const std::string& description, double hardness,
                     double blast) {
  engine::NodeDef def;
  def.name = name;
  def.description = description;
  def.stack_max = 64;
  vkr_autogroup::kHardness.set(def, hardness);
  vkr_autogroup::kBlastResistance.set(def, blast);
  return def;
}

// For blocks that should look like a flat picture both in the inventory and in the hand.
void set_images(engine::NodeDef& def, const std::string& image) {
  def.inventory_image = image;
  def.wield_image = image;
}

// The only builder here that needs the game, because its placing handler comes from another
// package's object.
engine::NodeDef bone_block(Game& game, const engine::Translator& tr) {
  engine::NodeDef def = base("vkr_core:bone_block", tr("Bone Block"), 2, 10);
  // The first two tiles are the top and bottom ends, and the third covers the sides. That makes
  // the direction of the block visible, so it needs the facing state below.
  def.tiles = {"vkr_core_bone_block_top.png", "vkr_core_bone_block_top.png",
               "vkr_core_bone_block_side.png"};
  def.state_mode = engine::StateMode::Facing;
  def.ground_content = false;
  def.groups = {{"pickaxey", 1}, {"building_block", 1}, {"material_stone", 1}};
  def.sounds = VkrSounds::node_sound_stone_defaults();
  doc_items::kLongdesc.set(
      def, tr("Bone blocks are decorative blocks and a compact storage of bone meal."));
  // Without vkr_util the block is still registered but keeps the default placing and is not turned
  // along an axis.
  if (game.vkr_util) def.on_place = game.vkr_util->rotate_axis_handler();
  return def;
}

engine::NodeDef slime_block(const engine::Translator& tr) {
  engine::NodeDef def = base("vkr_core:slimeblock", tr("Slime Block"), 0, 0);
  def.drawtype = "nodebox";
  // A half-size cube sits inside the full cube, and both are drawn with the same blended texture,
  // so the core shows through the shell.
  def.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}},
                                          engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}});
  // Only the outer cube is selectable; the inner one is there for looks.
  def.selection_box =
      engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}});
  def.tiles = {"vkr_core_slime.png"};
  def.use_texture_alpha = "blend";
  def.carries_light = true;
  def.ground_content = false;
  // The fall damage change is in percent, so -100 takes away all of it. There is no tool group, as
  // dig_immediate 3 alone lets anything dig the block and get its drop.
  def.groups = {
      {"dig_immediate", 3}, {"bouncy", 80}, {"fall_damage_add_percent", -100}, {"deco_block", 1}};
  def.sounds = {{"footstep", {"slimenodes_step", 0.3}},
                {"dug", {"slimenodes_dug", 0.6}},
                {"place", {"slimenodes_place", 0.6}}};
  doc_items::kLongdesc.set(def, tr("Slime blocks are very bouncy and prevent fall damage."));
  return def;
}

// A plant-shaped block that slows bodies by posing as a liquid.
engine::NodeDef cobweb(const engine::Translator& tr) {
  engine::NodeDef def = base("vkr_core:cobweb", tr("Cobweb"), 4, 20);
  def.drawtype = "plantlike";
  def.visual_scale = 1.1;
  def.state_mode = engine::StateMode::Angle;
  def.tiles = {"vkr_core_web.png"};
  def.inventory_image = "vkr_core_web.png";
  def.carries_light = true;
  def.blocks_movement = false;
  // Bodies move through it as through a thick liquid that never flows.
  def.liquid.kind = engine::LiquidKind::Source;
  // Source and flowing form both name the cobweb itself, so no second block is needed. With range
  // 0 it stays in its cell, and as it is not renewable, neighbouring cobwebs create no new ones.
  def.liquid.source = def.name;
  def.liquid.flowing = def.name;
  def.liquid.viscosity = 14;
  def.liquid.range = 0;
  def.liquid.renewable = false;
  // It has no handy group, so the useful drop needs a tool with the dig ability for swordy_cobweb
  // or shearsy; a bare hand gets nothing.
  def.groups = {{"swordy_cobweb", 1},       {"shearsy", 1},       {"fake_liquid", 1},
                {"deco_block", 1},          {"dig_by_piston", 1}, {"dig_by_water", 1},
                {"destroy_by_lava_flow", 1}};
  def.drop = engine::Drop(std::string("vkr_mobitems:string"));
  // True means that shears yield the block itself in place of the string.
  vkr_item_entity::kShearsDrop.set(def, true);
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  doc_items::kLongdesc.set(def,
                           tr("Cobwebs can be walked through, but significantly slow you down."));
  return def;
}

// Hardness 0 and the handy group let a bare hand break it and still get the sticks.
engine::NodeDef dead_bush(const engine::Translator& tr) {
  engine::NodeDef def = base("vkr_core:deadbush", tr("Dead Bush"), 0, 0);
  def.drawtype = "plantlike";
  def.waving = 1;
  def.tiles = {"default_dry_shrub.png"};
  set_images(def, "default_dry_shrub.png");
  def.carries_light = true;
  def.sunlight_passes = true;
  def.blocks_movement = false;
  // Something placed on the bush takes its cell and does not go beside it.
  def.replaceable = true;
  // Fits the picture more closely than a full cube: 10/16 wide and 9/16 high, from the floor at
  // -0.5 up to 0.0625.
  def.selection_box = engine::NodeBox::fixed_boxes(
      {engine::Box{{-5.0 / 16, -0.5, -5.0 / 16}, {5.0 / 16, -0.5 + 9.0 / 16, 5.0 / 16}}});
  def.groups = {{"handy", 1},        {"shearsy", 1},
                {"flammable", 3},    {"attached_node", 1},
                {"plant", 1},        {"non_mycelium_plant", 1},
                {"dig_by_water", 1}, {"destroy_by_lava_flow", 1},
                {"deco_block", 1}};
  // At most one entry: 2 sticks half the time, else 1 stick half of the rest.
  engine::DropTable drops;
  // The order of the entries matters, since the first that hits ends the draw. Two sticks come in
  // 1/2 of the cases, one stick in 1/4 and nothing in the last 1/4; swapping the entries would
  // make the single stick the common result.
  drops.max_items = 1;
  drops.items = {engine::DropEntry{{"vkr_core:stick 2"}, 2, std::nullopt, {}},
                 engine::DropEntry{{"vkr_core:stick 1"}, 2, std::nullopt, {}}};
  def.drop = engine::Drop(drops);
  // Shears take the bush itself and bypass the stick draw.
  vkr_item_entity::kShearsDrop.set(def, true);
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  doc_items::kLongdesc.set(def, tr("Dead bushes are unremarkable plants often found in dry "
                                   "areas. They can be harvested for sticks."));
  // An explicit false lists the bush in the help from the start; the other three blocks leave the
  // field unset.
  doc_items::kHidden.set(def, false);
  return def;
}

}  // namespace

// The definitions are built and registered one after another, and none of them looks up another of
// the four.
void load_decorative_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  engine::Registry& reg = s.registry();
  reg.register_block(bone_block(game, tr));
  reg.register_block(slime_block(tr));
  reg.register_block(cobweb(tr));
  reg.register_block(dead_bush(tr));
}

}  // namespace survival
