// The buttons: registration of each kind, the push, and the release when the time is up.
#include "survival/ITEMS/REDSTONE/ohmlinks_button/ohmlinks_button.h"

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_walllever/ohmlinks_walllever.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;

namespace ohmlinks_button {

// Builds the block name that the swaps, the recipes and the help pairs all go through: "wood"
// pressed gives "ohmlinks_button:button_wood_on", released "ohmlinks_button:button_wood_off".
std::string button_name(const std::string& kind, bool pressed) {
  return "ohmlinks_button:button_" + kind + (pressed ? "_on" : "_off");
}

}  // namespace ohmlinks_button

namespace {

using ohmlinks_button::ButtonKind;

// `kind` goes into the block names and is stored in each definition, `material` is the recipe's
// single ingredient, and the last column picks sounds, groups, press time and the reaction to
// arrows.
constexpr ButtonKind kKinds[] = {
    {"stone", "Stone Button", "default_stone.png", "vkr_core:stone", false},
    {"wood", "Oak Button", "default_wood.png", "vkr_core:wood", true},
    {"acaciawood", "Acacia Button", "default_acacia_wood.png", "vkr_core:acaciawood", true},
    {"birchwood", "Birch Button", "vkr_core_planks_birch.png", "vkr_core:birchwood", true},
    {"darkwood", "Dark Oak Button", "vkr_core_planks_big_oak.png", "vkr_core:darkwood", true},
    {"sprucewood", "Spruce Button", "vkr_core_planks_spruce.png", "vkr_core:sprucewood", true},
    {"junglewood", "Jungle Button", "default_junglewood.png", "vkr_core:junglewood", true},
};

void play_at(engine::Server& s, const char* sound, v3i pos) {
  engine::SoundParams params;
  params.pos =
      engine::v3f{static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.z)};
  s.screens().play_sound({sound}, params);
}

// A plate on the supporting face: 8/16 wide, 4/16 tall, `depth` deep (given for a wall).
engine::NodeBox button_box(float depth) {
  engine::NodeBox b;
  b.type = engine::NodeBox::Type::Wallmounted;
  // On a wall the plate starts at the supporting face, x = -0.5, and grows outward: a depth of
  // 2/16 ends at -0.375, the pressed 1/16 at -0.4375.
  b.wall_side = {{{-0.5f, -2.0f / 16, -4.0f / 16}, {-0.5f + depth, 2.0f / 16, 4.0f / 16}}};
  b.wall_bottom = {{{-4.0f / 16, -0.5f, -2.0f / 16}, {4.0f / 16, -0.5f + depth, 2.0f / 16}}};
  // On a ceiling the depth is measured downward from 0.5, so 2/16 spans 0.375 to 0.5.
  b.wall_top = {{{-4.0f / 16, 0.5f - depth, -2.0f / 16}, {4.0f / 16, 0.5f, 2.0f / 16}}};
  return b;
}

// Serves both the right click and the `ohmlink.push_button` hook, so it checks for itself that the
// block is a released button and does nothing otherwise.
void push_button(Game& game, v3i pos, const Node& block) {
  engine::Server& s = game.server();
  Ohmlink& o = *game.ohmlink;
  // A button that is already pressed is left alone: another push neither restarts its timer nor
  // sends the signal again.
  if (o.is_receptor_on(block.name)) return;
  const engine::NodeDef* def = s.registry().block(block.name);
  if (!def) return;
  // The kind comes from the definition rather than from parsing the name; a block without one is
  // no button.
  const std::string kind = ohmlinks_button::kBasename.get(*def);
  if (kind.empty()) return;
  // `state` holds the mounting direction and is carried over, so the pressed button stays on the
  // same face and its signal rules stay the same. The swap comes before the signal, so the map
  // already shows the pressed block when power spreads.
  s.map().set_block(pos, Node{ohmlinks_button::button_name(kind, true), 0, block.state});
  o.receptor_on(pos, o.rules.wallmounted_get(block));
  play_at(s, "ohmlinks_button_push", pos);
  // Started after the swap because only the pressed variant has an `on_timer`; that callback ends
  // the press.
  s.map().timer(pos).start(ohmlinks_button::kTimer.get(*def, 1.0));
}

// Fills one definition with everything the two states share, then lets `variant` add what differs
// between released and pressed.
void register_button(Game& game, const ButtonKind& k) {
  engine::Server& s = game.server();
  Ohmlink& o = *game.ohmlink;
  const double time = k.wood ? 1.5 : 1.0;
  const std::string pressed = ohmlinks_button::button_name(k.kind, true);
  const std::string released = ohmlinks_button::button_name(k.kind, false);

  engine::NodeDef common;
  common.name = "ohmlinks_button:button_" + std::string(k.kind);
  common.drawtype = "nodebox";
  common.tiles = {k.texture};
  common.inventory_image = common.wield_image =
      std::string(k.texture) + "^ohmlinks_button_wield_mask.png^[makealpha:255,126,126";
  common.state_mode = engine::StateMode::Wallmount;
  common.carries_light = true;
  common.sunlight_passes = true;
  common.blocks_movement = false;
  common.ground_content = false;
  common.node_placement_prediction = "";
  common.sounds =
      k.wood ? VkrSounds::node_sound_wood_defaults() : VkrSounds::node_sound_stone_defaults();
  if (k.wood)
    common.groups = {{"material_wood", 1}, {"handy", 1}, {"axey", 1}};
  else
    common.groups = {{"material_stone", 1}, {"handy", 1}, {"pickaxey", 1}};
  // Must follow the assignments above, which replace the whole group table. With `dig_by_piston`
  // at 1, a button in the path of a block mover is dug instead of moved.
  for (const char* g : {"attached_node", "dig_by_water", "destroy_by_lava_flow", "dig_by_piston"})
    common.groups[g] = 1;
  if (k.wood) common.groups["button_push_by_arrow"] = 1;
  vkr_autogroup::kHardness.set(common, 0.5);
  vkr_autogroup::kBlastResistance.set(common, 2.5);
  // Kind and press time are stored in the shared definition, where `push_button` reads them back
  // knowing only the block's name.
  ohmlinks_button::kBasename.set(common, std::string(k.kind));
  ohmlinks_button::kTimer.set(common, time);

  // The callbacks outlive this call, so the kind and both names are captured by value; the game,
  // server and signal objects are held by reference and must outlive the registered blocks.
  auto variant = [&o, &game, &s, k, pressed, released](bool on) {
    auto apply = [&o, &game, &s, k, pressed, released, on](engine::NodeDef& d) {
      ohmlinks::SignalDef sig;
      // The output rules are a function of the placed block, since they depend on the face it is
      // mounted on.
      sig.receptor = ohmlinks::Receptor{
          on ? "on" : "off", {{}, [&o](const Node& b) { return o.rules.wallmounted_get(b); }}};
      ohmlinks::kOhmlinks.set(d, sig);
      d.box = button_box(on ? 1.0f / 16 : 2.0f / 16);
      d.groups["button"] = on ? 2 : 1;
      if (on) {
        d.groups["not_in_creative_inventory"] = 1;
        d.description = "";
        doc_items::kCreateEntry.set(d, false);
        // Runs when the press time is up. Returning true keeps the button pressed for another
        // round of the timer, false ends it.
        d.on_timer = [&game, &s, k, pressed, released](v3i pos, double) {
          const Node node = s.map().get_block(pos);
          // Another block may have taken this cell since the push; it must not be turned into a
          // button.
          if (node.name != pressed) return false;
          if (k.wood) {
            // An arrow within one node holds a wooden button down. This is checked only when the
            // timer fires, every 1.5 s, so the release can come up to that long after the arrow is
            // gone.
            for (const engine::ObjectRef& obj :
                 s.entities().objects_in_radius(engine::v3f(pos), 1.0))
              if (obj && obj->kind_name() == ohmlinks_button::kArrow) return true;
          }
          // As in the push, the block changes first and the signal follows; `node` is the copy
          // read before the swap, and its unchanged `state` yields the same rules that were
          // switched on.
          s.map().set_block(pos, Node{released, 0, node.state});
          play_at(s, "ohmlinks_button_pop", pos);
          game.ohmlink->receptor_off(pos, game.ohmlink->rules.wallmounted_get(node));
          return false;
        };
      } else {
        d.description = k.description;
        // Repeats the values of `time` as words for the help text; change both together.
        const std::string seconds = k.wood ? "1.5 seconds" : "1 second";
        std::string text = std::string("A ") + (k.wood ? "wooden" : "stone") +
                           " button is a redstone component made out of " +
                           (k.wood ? "wood" : "stone") +
                           " which can be pushed to provide redstone power. When pushed, it "
                           "powers adjacent redstone components for " +
                           seconds + ".";
        if (k.wood) text += " It can also be pushed by arrows.";
        doc_items::kLongdesc.set(d, text);
        doc_items::kUsagehelp.set(d, std::string("Use the button to push it."));
        d.on_right_click = [&game](v3i pos, const Node& node, const engine::ObjectRef&,
                                   engine::ItemStack stack, const engine::PointedThing&) {
          push_button(game, pos, node);
          // Hands the held stack back unchanged: pushing uses up nothing.
          return std::optional<engine::ItemStack>(stack);
        };
        d.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                             const engine::PointedThing& pointed) {
          return place_mounted(game, std::move(stack), placer, pointed, {});
        };
      }
    };
    return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
  };
  // The names registered here must agree with `button_name`, since the swaps look the blocks up by
  // its result.
  o.register_node(common.name, common, variant(false), variant(true));
  s.crafting().register_craft(engine::CraftRecipe::shapeless(released, {k.material}));
  if (k.wood) s.crafting().register_craft(engine::CraftRecipe::fuel(released, 5));
}

}  // namespace

// Each pair is the released block, which owns the help entry, followed by the pressed one. The
// other wooden kinds have no pair here.
std::vector<std::pair<std::string, std::string>> button_help_aliases() {
  return {
      {ohmlinks_button::button_name("wood", false), ohmlinks_button::button_name("wood", true)},
      {ohmlinks_button::button_name("stone", false), ohmlinks_button::button_name("stone", true)}};
}

// Needs `game.ohmlink` to be set already, as it is used without a check; `game.doc` may be null,
// and then the help aliases are skipped.
void load_ohmlinks_button(Game& game) {
  for (const ButtonKind& k : kKinds) register_button(game, k);
  // Lets other code push a button by position and block, with the same checks, sound and timer as
  // a click.
  game.ohmlink->push_button = [&game](v3i pos, const Node& block) {
    push_button(game, pos, block);
  };
  if (game.doc)  // the variants have no help entry of their own
    for (const auto& [entry, alias] : button_help_aliases())
      game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace survival
