// The miscellaneous-blocks file: bone block, slime block, cobweb, dead bush, and the three
// technical blocks of the world layout (barrier, realm barrier, void) with their placement rules.
#include <limits>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_core/glass.h"
#include "survival/MISC/vkr_privs/vkr_privs.h"
#include "survival/game.h"

namespace survival {

namespace {

// Shared by the barrier and the realm barrier; the void block passes infinity instead.
constexpr double kTechnicalBlastResistance = 18000003;
// Used for the item images of both barriers and for the particle shown after placing one.
constexpr const char* kBarrierImage = "vkr_core_barrier.png";

// Starts every block of this file with the fields they share. Hardness and blast resistance go
// into custom fields, and the technical blocks come through here too, with a hardness of -1.
engine::NodeDef base(const std::string& name, const std::string& description, double hardness,
                     double blast) {
  engine::NodeDef def;
  def.name = name;
  def.description = description;
  def.stack_max = 64;
  def.custom.set("_vkr_hardness", hardness);
  def.custom.set("_vkr_blast_resistance", blast);
  return def;
}

void set_images(engine::NodeDef& def, const std::string& image) {
  def.inventory_image = image;
  def.wield_image = image;
}

// Takes the game besides the translator because its place handler comes from another package.
engine::NodeDef bone_block(Game& game, const engine::Translator& tr) {
  engine::NodeDef def = base("vkr_core:bone_block", tr("Bone Block"), 2, 10);
  // The first two images cover the ends and the third one the sides, which is why the direction of
  // the block can be seen.
  def.tiles = {"vkr_core_bone_block_top.png", "vkr_core_bone_block_top.png",
               "vkr_core_bone_block_side.png"};
  def.state_mode = engine::StateMode::Facing;
  def.ground_content = false;
  def.groups = {{"pickaxey", 1}, {"building_block", 1}, {"material_stone", 1}};
  def.sounds = VkrSounds::node_sound_stone_defaults();
  def.custom.set("_doc_items_longdesc",
                 tr("Bone blocks are decorative blocks and a compact storage of bone meal."));
  // Without vkr_util the block keeps the default placement and is not turned to the clicked face.
  // That package must therefore be set in the game before this loader runs.
  if (game.vkr_util) def.on_place = game.vkr_util->rotate_axis_handler();
  return def;
}

// Drawn as a small cube inside a full one, with blended textures so that the inner cube shows
// through.
engine::NodeDef slime_block(const engine::Translator& tr) {
  engine::NodeDef def = base("vkr_core:slimeblock", tr("Slime Block"), 0, 0);
  def.drawtype = "nodebox";
  // The inner cube reaches from -0.25 to 0.25, half a block wide; the second box fills the whole
  // cell.
  def.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}},
                                          engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}});
  // Just the outer cube, so pointing at the block outlines the full cell and not the inner cube as
  // well.
  def.selection_box =
      engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}});
  def.tiles = {"vkr_core_slime.png"};
  def.use_texture_alpha = "blend";
  def.carries_light = true;
  def.ground_content = false;
  // Adding -100 percent takes away the whole fall damage, as the help text below promises.
  def.groups = {
      {"dig_immediate", 3}, {"bouncy", 80}, {"fall_damage_add_percent", -100}, {"deco_block", 1}};
  def.sounds = {{"footstep", {"slimenodes_step", 0.3}},
                {"dug", {"slimenodes_dug", 0.6}},
                {"place", {"slimenodes_place", 0.6}}};
  def.custom.set("_doc_items_longdesc",
                 tr("Slime blocks are very bouncy and prevent fall damage."));
  return def;
}

// A plant-like block that poses as a liquid to slow down whoever walks through it. Blocking
// movement is therefore turned off.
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
  // Source and flowing form both name this block, so no second block is needed for the pair.
  def.liquid.source = def.name;
  def.liquid.flowing = def.name;
  // Twice the viscosity of 7 that lava has, so it slows bodies more than lava does.
  def.liquid.viscosity = 14;
  // With range 0 and no renewal, the web neither spreads into other cells nor multiplies.
  def.liquid.range = 0;
  def.liquid.renewable = false;
  // The last two groups make the web a target of the timed rules for water and lava: water digs
  // it, while lava destroys it.
  def.groups = {{"swordy_cobweb", 1},       {"shearsy", 1},       {"fake_liquid", 1},
                {"deco_block", 1},          {"dig_by_piston", 1}, {"dig_by_water", 1},
                {"destroy_by_lava_flow", 1}};
  // Digging gives string instead of the web itself.
  def.drop = engine::Drop(std::string("vkr_mobitems:string"));
  def.custom.set("_vkr_shears_drop", true);
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  def.custom.set("_doc_items_longdesc",
                 tr("Cobwebs can be walked through, but significantly slow you down."));
  return def;
}

// A small plant that gives sticks when dug and that other blocks can be placed over.
engine::NodeDef dead_bush(const engine::Translator& tr) {
  engine::NodeDef def = base("vkr_core:deadbush", tr("Dead Bush"), 0, 0);
  def.drawtype = "plantlike";
  def.waving = 1;
  def.tiles = {"default_dry_shrub.png"};
  set_images(def, "default_dry_shrub.png");
  def.carries_light = true;
  def.sunlight_passes = true;
  def.blocks_movement = false;
  // Placing a block against the bush puts it into this cell instead of the one next to it.
  def.replaceable = true;
  // Ten sixteenths wide and nine high, standing on the floor of the cell: the top lies at -0.5 +
  // 0.5625 = 0.0625.
  def.selection_box = engine::NodeBox::fixed_boxes(
      {engine::Box{{-5.0 / 16, -0.5, -5.0 / 16}, {5.0 / 16, -0.5 + 9.0 / 16, 5.0 / 16}}});
  // Being an attached_node, the bush comes off when the block that carries it is gone. It is also
  // open to both the water and the lava rule.
  def.groups = {{"handy", 1},        {"shearsy", 1},
                {"flammable", 3},    {"attached_node", 1},
                {"plant", 1},        {"non_mycelium_plant", 1},
                {"dig_by_water", 1}, {"destroy_by_lava_flow", 1},
                {"deco_block", 1}};
  // At most one entry: 2 sticks half the time, else 1 stick half of the rest.
  engine::DropTable drops;
  // The limit of one makes the order of the entries matter. The chances are 1/2 for two sticks,
  // 1/4 for one and 1/4 for nothing, or 1.25 sticks on average.
  drops.max_items = 1;
  drops.items = {engine::DropEntry{{"vkr_core:stick 2"}, 2, std::nullopt, {}},
                 engine::DropEntry{{"vkr_core:stick 1"}, 2, std::nullopt, {}}};
  def.drop = engine::Drop(drops);
  def.custom.set("_vkr_shears_drop", true);
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  def.custom.set("_doc_items_longdesc", tr("Dead bushes are unremarkable plants often found in dry "
                                           "areas. They can be harvested for sticks."));
  def.custom.set("_doc_items_hidden", false);
  return def;
}

// The common part of the three invisible technical blocks.
engine::NodeDef technical(const std::string& name, const std::string& description, double blast) {
  engine::NodeDef def = base(name, description, -1, blast);
  // Nothing is drawn, but the block still stops bodies unless the caller turns blocks_movement
  // off, as the void block does.
  def.drawtype = "airlike";
  def.tiles = {"blank.png"};
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  def.drop = engine::Drop(std::string());
  return def;
}

// The barrier's place handler: a right-click handler of the pointed block first, then only
// holders of `maphack` place it; the placer alone then sees a particle at the barrier.
engine::OnPlace barrier_place(Game& game) {
  // The handler holds a reference to the game, so the game must outlive the registered definition.
  return [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                 const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    if (!pointed.is_node()) return std::nullopt;
    engine::Server& s = game.server();
    engine::Player* player = engine::player_of(placer);
    const engine::Node under = s.map().get_block(pointed.under);
    const engine::NodeDef* under_def = s.registry().block(under.name);
    // A sneaking player skips the handler and can build against a clickable block. A placer that
    // is no player cannot sneak, so the handler runs for it. The definition is tested first
    // because the pointed block may be unknown to the registry.
    if (under_def && under_def->on_right_click && !(player && player->controls().sneak)) {
      std::optional<engine::ItemStack> result =
          under_def->on_right_click(pointed.under, under, placer, stack, pointed);
      // A handler that gives nothing back leaves the stack as it was.
      return result ? *result : stack;
    }
    const std::string name = player ? player->name() : "";
    // Checked after the right-click, so players without the privilege can still use a clickable
    // block with a barrier in hand.
    if (!s.commands().has_priv(name, kMaphack)) {
      if (player) s.screens().send_chat(name, kBarrierDenied);
      return stack;
    }
    auto [left, placed] = s.interact().place_block_item(stack, placer, pointed);
    // No particle appears when the placement failed or when no player did it. The barrier itself
    // is airlike, so this picture is what tells the placer where it went.
    if (placed && player) {
      engine::ParticleDef particle;
      particle.pos = engine::v3f(*placed);
      particle.expiration_time = 1;
      particle.size = 8;
      particle.texture = kBarrierImage;
      particle.glow = 14;
      particle.player = name;
      s.screens().add_particle(particle);
    }
    return left;
  };
}

// A place handler that never places and tells the player why, in red.
engine::OnPlace refuse_place(Game& game, const char* message) {
  // Keeps the pointer and not a copy of the text, so the message must live as long as the handler.
  // Both callers pass named constants.
  return [&game, message](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    if (engine::Player* player = engine::player_of(placer))
      game.server().screens().send_chat(player->name(), engine::colorize("#FF0000", message));
    // The stack goes back unchanged, so a refused try costs no item.
    return stack;
  };
}

// Stays solid, as the common part leaves blocks_movement alone. The image shows in hand and
// inventory, while the placed block uses the blank tile.
engine::NodeDef barrier(Game& game, const engine::Translator& tr) {
  engine::NodeDef def = technical("vkr_core:barrier", tr("Barrier"), kTechnicalBlastResistance);
  set_images(def, kBarrierImage);
  def.groups = {{"creative_breakable", 1}, {"not_in_creative_inventory", 1}, {"not_solid", 1}};
  def.node_placement_prediction = "";
  def.on_place = barrier_place(game);
  def.custom.set("_doc_items_longdesc",
                 tr("Barriers are invisble walkable blocks. They are used to create boundaries of "
                    "adventure maps and the "
                    "like. Monsters and animals won't appear on barriers, and fences do not "
                    "connect to barriers. Other "
                    "blocks can be built on barriers like on any other block."));
  def.custom.set("_doc_items_usagehelp", tr("When you hold a barrier in hand, you reveal all "
                                            "placed barriers in a short distance around you."));
  return def;
}

// Differs from the plain barrier in that no player can place it by hand, point at it or find it in
// the help.
engine::NodeDef realm_barrier(Game& game, const engine::Translator& tr) {
  engine::NodeDef def =
      technical("vkr_core:realm_barrier", tr("Realm Barrier"), kTechnicalBlastResistance);
  // The modifiers tint the barrier image magenta at about half strength (127 of 255) and mirror it
  // sideways, so the two items can be told apart.
  set_images(def, std::string(kBarrierImage) + "^[colorize:#FF00FF:127^[transformFX");
  def.pointable = false;
  def.damage_per_second = 8;
  def.node_placement_prediction = "";
  def.groups = {{"not_in_creative_inventory", 1}, {"not_solid", 1}};
  def.on_place = refuse_place(game, kRealmBarrierDenied);
  def.custom.set("_doc_items_create_entry", false);
  return def;
}

// Unlike the two barriers, this block lets bodies enter it.
engine::NodeDef void_block(Game& game, const engine::Translator& tr) {
  // Explosions never remove it.
  engine::NodeDef def =
      technical("vkr_core:void", tr("Void"), std::numeric_limits<double>::infinity());
  set_images(def, "vkr_core_void.png");
  def.blocks_movement = false;
  def.pointable = false;
  // This and the next line keep the cell from being overwritten by a placed block or by a liquid
  // flowing in. Neither would otherwise be stopped by a block that does not block movement.
  def.replaceable = false;
  def.floodable = false;
  def.node_placement_prediction = "";
  def.groups = {{"not_in_creative_inventory", 1}};
  def.on_place = refuse_place(game, kVoidDenied);
  def.custom.set("_doc_items_create_entry", false);
  return def;
}

}  // namespace

// Builds each definition in full and then registers it. The handlers made here keep a reference to
// the game, and the bone block reads vkr_util at this moment, not later.
void load_nodes_misc(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  engine::Registry& reg = s.registry();
  reg.register_block(bone_block(game, tr));
  reg.register_block(slime_block(tr));
  reg.register_block(cobweb(tr));
  reg.register_block(dead_bush(tr));
  reg.register_block(barrier(game, tr));
  reg.register_block(realm_barrier(game, tr));
  reg.register_block(void_block(game, tr));
}

}  // namespace survival
