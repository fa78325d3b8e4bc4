/*
 * Builds torch-like blocks in pairs, a floor form and a wall form, and decides where a held torch
 * may go. register_torch makes both definitions from one description and gives the floor form a
 * place handler that knows the wall form's name. That handler, place_torch, asks the pointed block
 * whether it takes a torch on the pointed face, then places one form or the other. Players thus
 * hold the floor form only: the wall form drops it, and the stack gets its name back after a wall
 * placement. The game's own torch is registered through the same function as those of other
 * packages.
 */
#include "survival/ITEMS/vkr_torches/vkr_torches.h"

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// Blocks that take a torch on every face whatever their groups.
constexpr const char* kAnyFace[] = {"vkr_nether:soul_sand", "vkr_mobspawners:spawner"};
// Unextended pistons refuse torches although solid and opaque.
constexpr const char* kPistons[] = {
    "ohmlinks_pistons:piston_normal_off",      "ohmlinks_pistons:piston_sticky_off",
    "ohmlinks_pistons:piston_up_normal_off",   "ohmlinks_pistons:piston_up_sticky_off",
    "ohmlinks_pistons:piston_down_normal_off", "ohmlinks_pistons:piston_down_sticky_off"};
// Blocks that take a torch on their top face only.
constexpr const char* kHoppers[] = {"vkr_hoppers:hopper", "vkr_hoppers:hopper_side",
                                    "vkr_hoppers:hopper_disabled",
                                    "vkr_hoppers:hopper_side_disabled"};

// Taking the array by reference lets the compiler deduce its length, so a list can grow without a
// count to update. Names must match in full.
template <size_t N>
bool listed(const char* const (&names)[N], const std::string& name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A placer that is not a player counts as not sneaking.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

// Whether the pointed block takes a torch with this wall mount (1 on its top face).
bool takes_torch(const engine::NodeDef& def, const engine::Node& node, uint8_t mount) {
  // This must come before the next test, which would accept a piston for being solid and opaque.
  if (listed(kPistons, def.name)) return false;
  // Passes for any mount, the underside included; place_torch turns that one away itself.
  if ((def.group("solid") > 0 && def.group("opaque") > 0) || listed(kAnyFace, def.name))
    return true;
  // From here on only the top face can pass, so glass or a fence refuses a torch on its side.
  if (mount != 1) return false;
  // Stairs pass upright only (facings 0 to 3); upside down they refuse torches.
  const bool upright_stair = def.group("stair") == 1 && node.state <= 3;
  return def.group("glass") > 0 || listed(kHoppers, def.name) || def.group("fence") == 1 ||
         def.group("wall") > 0 || def.group("slab_top") == 1 || upright_stair;
}

// Gives the stack the placer keeps. Each refusal returns it as it came, so a torch is used up only
// when one was placed.
std::optional<engine::ItemStack> place_torch(engine::Server& s, const std::string& wall_name,
                                             engine::ItemStack stack,
                                             const engine::ObjectRef& placer,
                                             const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  // A block name unknown to the registry has no definition to ask about faces.
  if (!def) return stack;
  // The pointed block's own right-click handler goes first and ends the placement, even if it
  // gives no stack; sneaking is the way to put a torch on such a block.
  if (!sneaking(placer) && def->on_right_click) {
    auto handler = def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }
  // The direction runs from the cell in front of the face to the pointed block. For a top face it
  // is (0, -1, 0), which gives mount 1; for an underside it gives 0, and the sides give 2 to 5.
  const uint8_t mount = engine::dir_to_wallmount(engine::v3f(pointed.under - pointed.above));
  // A replaceable block such as tall grass skips the face test, because the torch takes its cell
  // instead of leaning on it.
  if (!def->replaceable && !takes_torch(*def, under, mount)) return stack;
  if (mount == 0) return stack;  // no ceiling torches
  const std::string name = stack.get_name();
  // Works on a copy, so that the original can be returned if the placement fails.
  engine::ItemStack placed = stack;
  // Placing puts down the block the stack is named after, so the wall form needs the stack renamed
  // for a moment.
  if (mount != 1) placed.set_name(wall_name);
  auto [left, at] = s.interact().place_block_item(placed, placer, pointed, mount);
  // No position means that nothing was placed.
  if (!at) return stack;
  // Undoes the renaming: of 5 torches used on a side, 4 come back under the wall form's name and
  // must be floor torches again. An empty stack has no name to restore.
  if (!left.is_empty()) left.set_name(name);
  // The sound is looked up under the held item's name, so both forms sound alike. An item without
  // a place sound stays silent.
  const engine::ItemDef& item = s.registry().item_definition(name);
  const auto sound = item.sounds.find("place");
  if (sound != item.sounds.end()) {
    engine::SoundParams params;
    params.pos = engine::v3f(pointed.under);
    s.screens().play_sound(engine::SoundSpec{sound->second.name, 1.0, sound->second.pitch}, params);
  }
  return left;
}

// The part both forms share; register_torch adds the mesh, groups, drop and boxes that differ.
engine::NodeDef torch_form(const vkr_torches::TorchDefinition& d, const std::string& name) {
  engine::NodeDef def;
  // The leading colon is for the registration only: the block is looked up later without it.
  def.name = ":" + name;
  def.drawtype = "mesh";
  def.tiles = d.tiles;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  def.blocks_movement = false;
  def.light_source = d.light;
  def.state_mode = engine::StateMode::Wallmount;
  def.sounds = d.sounds;
  vkr_autogroup::kHardness.set(def, 0.0);
  return def;
}

}  // namespace

std::pair<std::string, std::string> vkr_torches::register_torch(Game& game,
                                                                const TorchDefinition& d) {
  engine::Server& s = game.server();
  // The prefix comes from the package being loaded, so register_torch has to be called while the
  // caller's package loads.
  const std::string package = s.registry().current_package();
  const std::string floor_name = package + ":" + d.substring;
  const std::string wall_name = floor_name + "_wall";
  engine::Groups groups = d.groups;
  // Overwrites the caller's values for these groups with 1.
  for (const char* g :
       {"attached_node", "torch", "dig_by_water", "destroy_by_lava_flow", "dig_by_piston"})
    groups[g] = 1;

  engine::NodeDef floor = torch_form(d, floor_name);
  floor.mesh = d.mesh_floor;
  floor.groups = groups;
  floor.description = d.description;
  floor.inventory_image = d.icon;
  floor.wield_image = d.icon;
  floor.node_placement_prediction = "";
  // Set on both forms, so a torch dug from a wall gives the item that can be placed anywhere
  // again.
  floor.drop = engine::Drop(floor_name);
  floor.selection_box = engine::NodeBox{};
  floor.selection_box->type = engine::NodeBox::Type::Wallmounted;
  // A box 2/16 wide and 9/16 high, from the cell's bottom at -0.5 up to 1/16.
  floor.selection_box->wall_bottom = {{{-1 / 16., -0.5, -1 / 16.}, {1 / 16., 1 / 16., 1 / 16.}}};
  floor.selection_box->wall_top = {{{-1 / 16., -1 / 16., -1 / 16.}, {1 / 16., 0.5, 1 / 16.}}};
  floor.selection_box->wall_side = floor.selection_box->wall_bottom;
  if (!d.longdesc.empty()) doc_items::kLongdesc.set(floor, d.longdesc);
  if (!d.usagehelp.empty()) doc_items::kUsagehelp.set(floor, d.usagehelp);
  // The handler keeps a reference to the server, which must outlive the block, but a copy of the
  // name, which is a local here.
  floor.on_place = [&s, wall_name](engine::ItemStack stack, const engine::ObjectRef& placer,
                                   const engine::PointedThing& pointed) {
    return place_torch(s, wall_name, std::move(stack), placer, pointed);
  };

  engine::NodeDef wall = torch_form(d, wall_name);
  wall.mesh = d.mesh_wall;
  wall.groups = groups;
  // Tells the forms apart by group: 1 on the floor, 2 on a wall. It has to follow the copy of the
  // groups, which holds 1.
  wall.groups["torch"] = 2;
  wall.drop = engine::Drop(floor_name);
  wall.selection_box = engine::NodeBox{};
  wall.selection_box->type = engine::NodeBox::Type::Wallmounted;
  wall.selection_box->wall_bottom = {{{-0.1, -0.5, -0.1}, {0.1, 0.1, 0.1}}};
  wall.selection_box->wall_top = {{{-0.1, -0.1, -0.1}, {0.1, 0.5, 0.1}}};
  wall.selection_box->wall_side = {{{-0.5, -0.5, -0.1}, {-0.2, 0.1, 0.1}}};

  // Runs once for each form, after all the settings above, so it can override even the drop and
  // the groups.
  if (d.moredef) {
    d.moredef(floor);
    d.moredef(wall);
  }
  s.registry().register_block(floor);
  s.registry().register_block(wall);
  // The help package is optional; without it there is no entry to point to.
  if (game.doc) game.doc->add_entry_alias("nodes", floor_name, "nodes", wall_name);
  return {floor_name, wall_name};
}

void load_vkr_torches(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_torches");
  vkr_torches::TorchDefinition torch;
  torch.substring = "torch";
  torch.description = tr("Torch");
  torch.longdesc =
      tr("Torches are light sources which can be placed at the side or on the top of most blocks.");
  torch.icon = "default_torch_on_floor.png";
  torch.tiles = {"default_torch_on_floor_animated.png^[verticalframe:16:3.3"};
  torch.light = 14;
  torch.groups = {{"dig_immediate", 3}, {"torch", 1}, {"deco_block", 1}};
  torch.sounds = VkrSounds::node_sound_wood_defaults();
  torch.moredef = [](engine::NodeDef& def) { doc_items::kHidden.set(def, false); };
  vkr_torches::register_torch(game, torch);
  // Coal above a stick gives four torches; the group lets charcoal serve as well as coal.
  s.crafting().register_craft(
      engine::CraftRecipe::shaped("vkr_torches:torch 4", {{"group:coal"}, {"vkr_core:stick"}}));
}

}  // namespace survival
