// The redstone lamp's two blocks, swapped by the power at their six faces.
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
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
using namespace ohmlinks_lightstone;

namespace {

// Both halves of the pair come from this one body, so they share hardness, sounds and power rules.
// Each gets just the action that leads to the other: the unlit lamp answers power coming on, the
// lit one power going off.
engine::NodeDef lamp(Game& game, bool lit) {
  engine::NodeDef d;
  d.name = lit ? kLampOn : kLampOff;
  d.tiles = {lit ? "dravo_lightstone_gray_on.png" : "dravo_lightstone_gray_off.png"};
  d.groups = {{"handy", 1}, {"ohmlink", 2}};
  d.ground_content = false;
  d.sounds = VkrSounds::node_sound_glass_defaults();
  vkr_autogroup::kHardness.set(d, 0.3);
  vkr_autogroup::kBlastResistance.set(d, 1.5);
  engine::Server& s = game.server();
  const std::string other = lit ? kLampOff : kLampOn;
  // The action runs long after this function has returned, so it holds its own copy of the other
  // block's name. The server is held by reference and must outlive the definition. Light and state
  // are carried over, so the swap changes the name alone.
  auto swap = [&s, other](v3i pos, const Node& b, const engine::Value&) {
    s.map().swap_block(pos, Node{other, b.light, b.state});
  };
  ohmlinks::Effector e;
  e.rules.list = game.ohmlink->rules.alldirs;
  if (lit) {
    // Carrying light keeps the digging-time pass from making it opaque; it stays an opaque
    // block that carries power all the same.
    d.carries_light = true;
    d.light_source = 14;
    d.groups["not_in_creative_inventory"] = 1;
    d.groups["opaque"] = 1;
    // Digging a lit lamp gives the unlit one, so the glowing block does not end up as an item.
    d.drop = engine::Drop(kLampOff);
    doc_items::kCreateEntry.set(d, false);
    e.action_off = swap;
  } else {
    const engine::Translator tr = s.translator("ohmlinks_lightstone");
    d.description = tr("Redstone Lamp");
    doc_items::kLongdesc.set(
        d, tr("Redstone lamps are simple redstone components which glow brightly (light level "
              "14) when they receive redstone power."));
    d.groups["ohmlink_effector_off"] = 1;
    e.action_on = swap;
  }
  ohmlinks::SignalDef sig;
  // This copies the effector, so its rules and action must be filled in before this point.
  sig.effector = e;
  ohmlinks::kOhmlinks.set(d, sig);
  return d;
}

}  // namespace

void load_ohmlinks_lightstone(Game& game) {
  engine::Server& s = game.server();
  s.registry().register_block(lamp(game, false));
  s.registry().register_block(lamp(game, true));
  const char* dust = "ohmlinks:redstone";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kLampOff, {{"", dust, ""}, {dust, "vkr_nether:glowstone", dust}, {"", dust, ""}}));
  // The lit lamp has no help entry of its own, so its name leads to the unlit lamp's. Without the
  // help, game.doc is null and the alias is skipped.
  if (game.doc) game.doc->add_entry_alias("nodes", kLampOff, "nodes", kLampOn);
}

}  // namespace survival
