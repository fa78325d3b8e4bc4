// The lever blocks, their placement on a support and the flip.
#include "survival/ITEMS/REDSTONE/ohmlinks_walllever/ohmlinks_walllever.h"

#include <numbers>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;

namespace {

// These two names are the lever's whole on/off state: the flip below reads the name of the clicked
// block and swaps in the other one.
constexpr const char* kOff = "ohmlinks_walllever:wall_lever_off";
constexpr const char* kOn = "ohmlinks_walllever:wall_lever_on";

// The box is optional, so it is tested before its type is read; a definition without one counts as
// a full cube.
bool full_cube(const engine::NodeDef& def) {
  return !def.box || def.box->type == engine::NodeBox::Type::Regular;
}

}  // namespace

// On a wall the step alone gives the facing. On a floor or ceiling the step is vertical, so the
// placer's yaw chooses between two facings a quarter turn apart. The ranges expect a yaw from 0 to
// 2 pi. For example, yaw pi/2 lies between pi/4 and 3 pi/4, so a floor lever gets 13; yaw 0 lies
// in neither range and gets 10.
uint8_t lever_facing(v3i d, double yaw) {
  if (d.y == 0) return engine::dir_to_facing(d);
  constexpr double pi = std::numbers::pi;
  const bool across = (yaw > pi / 4 && yaw < 3 * pi / 4) || (yaw > 5 * pi / 4 && yaw < 7 * pi / 4);
  if (d.y < 0) return across ? 13 : 10;
  return across ? 15 : 8;
}

// Each refusal returns the stack as it came in, so nothing is used up when the pointed thing is no
// block, the pointed block is unknown or the support does not qualify. The checks run in order:
// first the pointed block's own handler, then the support, then the placement and its sound.
std::optional<engine::ItemStack> place_mounted(Game& game, engine::ItemStack stack,
                                               const engine::ObjectRef& placer,
                                               const engine::PointedThing& pointed,
                                               const MountState& state) {
  engine::Server& s = game.server();
  const engine::Registry& reg = s.registry();
  if (!pointed.is_node()) return stack;
  const Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* pointed_def = reg.block(under.name);
  if (!pointed_def) return stack;
  const engine::Player* player = engine::player_of(placer);
  // A placer that is not a player gives a null player here and counts as not sneaking, so the
  // handler still runs for it.
  if (pointed_def->on_right_click && !(player && player->controls().sneak)) {
    auto handler = pointed_def->on_right_click;
    std::optional<engine::ItemStack> r = handler(pointed.under, under, placer, stack, pointed);
    // A handler that returns nothing leaves the stack as it was; an empty optional is not passed
    // on.
    return r ? r : std::optional<engine::ItemStack>(stack);
  }
  // This is the unit step from the free cell to the pointed block. Clicking the top of a block at
  // y 10 gives above y 11 and a step of -1 in y. If that block is replaceable, the support is the
  // one at y 9.
  const v3i toward = pointed.under - pointed.above;
  const v3i support_pos = pointed_def->replaceable ? pointed.under + toward : pointed.under;
  const engine::NodeDef* support = reg.block(s.map().get_block(support_pos).name);
  // An unregistered support has no definition and is refused before its groups are read; a rating
  // of 0 means the block is not in the group.
  if (!support || support->group("solid") == 0 || support->group("opaque") == 0 ||
      !full_cube(*support))
    return stack;
  // Both an absent callback and a callback that returns nothing end up as no state byte.
  std::optional<uint8_t> byte = state ? state(toward, placer) : std::nullopt;
  auto [left, placed] = s.interact().place_block_item(stack, placer, pointed, byte);
  if (placed) {
    const engine::ItemDef& item = reg.item_definition(stack.get_name());
    auto sound = item.sounds.find("place");
    if (sound != item.sounds.end() && !sound->second.name.empty()) {
      engine::SoundParams params;
      params.pos =
          engine::v3f{static_cast<float>(pointed.above.x), static_cast<float>(pointed.above.y),
                      static_cast<float>(pointed.above.z)};
      // The sound is copied before its gain is set, because the item definition is shared and must
      // keep its own gain.
      engine::SoundSpec spec = sound->second;
      spec.gain = 1;
      s.screens().play_sound(spec, params);
    }
  }
  return left;
}

std::vector<std::pair<std::string, std::string>> walllever_help_aliases() { return {{kOff, kOn}}; }

// The signal core is dereferenced without a test, so it has to exist by now; the help package is
// optional and is tested below.
void load_ohmlinks_walllever(Game& game) {
  engine::Server& server = game.server();
  Ohmlink& o = *game.ohmlink;

  engine::NodeDef common;
  common.name = "ohmlinks_walllever:wall_lever";
  common.description = "Lever";
  common.drawtype = "mesh";
  common.tiles = {"dravo_wall_lever_lever_light_on.png"};
  common.inventory_image = common.wield_image = "dravo_wall_lever.png";
  // The state byte is read as a facing, which is why placement stores the result of lever_facing
  // in it.
  common.state_mode = engine::StateMode::Facing;
  common.carries_light = true;
  common.sunlight_passes = true;
  common.blocks_movement = false;
  common.ground_content = false;
  engine::NodeBox selection;
  selection.type = engine::NodeBox::Type::Fixed;
  // Coordinates are fractions of a block measured from its centre: the box is 6/16 wide, 8/16 high
  // and reaches from 2/16 to the +Z side at 8/16.
  selection.fixed = {{{-3.0f / 16, -4.0f / 16, 2.0f / 16}, {3.0f / 16, 4.0f / 16, 8.0f / 16}}};
  common.selection_box = selection;
  common.sounds = VkrSounds::node_sound_stone_defaults();
  common.groups = {{"handy", 1},
                   {"dig_by_water", 1},
                   {"destroy_by_lava_flow", 1},
                   {"dig_by_piston", 1},
                   {"attached_node_facedir", 1}};
  vkr_autogroup::kHardness.set(common, 0.5);
  vkr_autogroup::kBlastResistance.set(common, 2.5);

  // Any player may flip a lever.
  auto flip = [&o, &server](v3i pos, const Node& node, const engine::ObjectRef&,
                            engine::ItemStack stack,
                            const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    const bool was_on = node.name == kOn;
    // Light and state are carried over, so the lever keeps its facing when it flips.
    Node next{was_on ? kOff : kOn, node.light, node.state};
    // The swap comes before the signal calls, so the map already holds the new block when the
    // circuit is told of the change.
    server.map().swap_block(pos, next);
    ohmlinks::RuleList rules = o.rules.buttonlike_get(next);
    if (was_on)
      o.receptor_off(pos, rules);
    else
      o.receptor_on(pos, rules);
    engine::SoundParams params;
    params.pos = engine::v3f{static_cast<float>(pos.x), static_cast<float>(pos.y),
                             static_cast<float>(pos.z)};
    server.screens().play_sound({"ohmlinks_lever"}, params);
    // Flipping uses up nothing, so the stack goes back unchanged.
    return stack;
  };
  common.on_right_click = flip;

  // Builds the part of the definition in which the two blocks differ. The inner function takes
  // `on` by value because it outlives this call.
  auto variant = [&o](bool on) {
    auto apply = [&o, on](engine::NodeDef& d) {
      ohmlinks::SignalDef sig;
      // The rules are given as a function of the block, not as a fixed list, because the direction
      // a lever powers depends on its state byte.
      sig.receptor = ohmlinks::Receptor{
          on ? "on" : "off", {{}, [&o](const Node& b) { return o.rules.buttonlike_get(b); }}};
      ohmlinks::kOhmlinks.set(d, sig);
      d.mesh = on ? "dravo_wall_lever_on.obj" : "dravo_wall_lever_off.obj";
      if (on) {
        // Players get the off lever from the creative inventory and the help; the on lever exists
        // just as a state of a placed one.
        d.groups["not_in_creative_inventory"] = 1;
        doc_items::kCreateEntry.set(d, false);
      } else {
        d.node_placement_prediction = "";
        doc_items::kLongdesc.set(d, std::string("A lever is a redstone component which can be "
                                                "flipped on and off. It supplies redstone power "
                                                "to adjacent blocks while it is in the \"on\" "
                                                "state."));
        doc_items::kUsagehelp.set(d, std::string("Use the lever to flip it on or off."));
      }
    };
    return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
  };
  ohmlinks::NodeVariant off = variant(false);
  auto off_apply = off.apply;
  // The plain apply is saved first and called from the wrapper, so the off lever gets the shared
  // fields and then its place handler. The on lever gets no place handler here.
  off.apply = [off_apply, &game](engine::NodeDef& d) {
    off_apply(d);
    d.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                         const engine::PointedThing& pointed) {
      return place_mounted(
          game, std::move(stack), placer, pointed, [](v3i toward, const engine::ObjectRef& who) {
            // Without a placer the yaw counts as 0, which gives facing 10 on a floor and 8 on a
            // ceiling.
            return std::optional<uint8_t>(lever_facing(toward, who ? who->yaw() : 0.0));
          });
    };
  };
  o.register_node(common.name, common, off, variant(true));

  // The pattern is one column of two rows, the stick above the cobble, and yields the off lever.
  server.crafting().register_craft(
      engine::CraftRecipe::shaped(kOff, {{"vkr_core:stick"}, {"vkr_core:cobble"}}));
  if (game.doc)  // the variants have no help entry of their own
    for (const auto& [entry, alias] : walllever_help_aliases())
      game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace survival
