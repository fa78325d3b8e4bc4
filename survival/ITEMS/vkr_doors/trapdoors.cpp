// Trapdoors: the placement in the lower or upper part of the cell, and the toggle between
// the closed and the open block by right-click or signal.
#include <cmath>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_doors/vkr_doors.h"
#include "survival/ITEMS/vkr_doors/vkr_doors_parts.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;

namespace {

// Each trapdoor is a pair of registered blocks, one closed and one open, and using it swaps the
// block in its cell for the other. `register_trapdoor` builds both definitions and hands their
// handlers one shared record of names and sounds, so a right-click and a signal both end in
// `toggle`. Placing takes another path: the closed block's `on_place` runs `place_trapdoor`, which
// may first give the click to the pointed block and otherwise places with the state byte from
// `placed_state`. That byte holds both the facing and the upper or lower position, and `toggle`
// carries it over at each swap.
struct Trapdoor {
  std::string closed, open;
  std::string sound_open, sound_close;
};

// Reads the present state from the block in the map, by its "trapdoor" rating (1 closed, 2 open),
// so the same callback serves both blocks. Light and state are copied into the new block; without
// the state an upper trapdoor would lose its facing and its place in the cell.
void toggle(engine::Server& s, const Trapdoor& t, v3i pos) {
  const Node node = s.map().get_block(pos);
  const bool is_open = s.registry().group_rating(node.name, "trapdoor") == 2;
  vkr_doors::play_at(s, is_open ? t.sound_close : t.sound_open, pos, 0.3, 16);
  s.map().set_block(pos, Node{is_open ? t.closed : t.open, node.light, node.state});
}

// The state byte of a trapdoor placed at the pointed face: a facing, turned upside down
// (20 + f with 21 and 23 exchanged) when it hangs in the upper part of its cell.
uint8_t placed_state(const engine::ObjectRef& placer, const engine::PointedThing& pointed) {
  uint8_t f = 0;
  if (placer) f = engine::dir_to_facing(engine::v3f(pointed.above) - placer->get_pos());
  double h = 0;
  if (!(pointed.under == pointed.above)) {
    const double y = pointed.intersection_point.y;
    h = y - std::floor(y);
  }
  // Cells are centred on whole coordinates, so a fraction between 0 and 0.5 is the upper half: a
  // side hit at y 5.3 gives h = 0.3 and hangs the trapdoor up, while 4.7 gives 0.7 and keeps it
  // low. An underside hit lies at a fraction of 0.5, which is why it has its own test.
  const bool upper = pointed.above.y < pointed.under.y || (h > 0 && h < 0.5);
  if (!upper) return f;
  static constexpr uint8_t kUpsideDown[] = {20, 23, 22, 21};
  return kUpsideDown[f % 4];
}

std::optional<engine::ItemStack> place_trapdoor(engine::Server& s, engine::ItemStack stack,
                                                const engine::ObjectRef& placer,
                                                const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  // Any block is placed so: a pointed block's right-click handler takes the click unless
  // the player sneaks.
  const Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  const engine::Player* player = engine::player_of(placer);
  // Without a player behind the placer there is no sneak key to read, so the handler is skipped
  // and the block is placed directly.
  if (def && def->on_right_click && player && !player->controls().sneak) {
    auto handler = def->on_right_click;
    std::optional<engine::ItemStack> r = handler(pointed.under, under, placer, stack, pointed);
    return r ? r : std::optional<engine::ItemStack>(stack);
  }
  return s.interact().place_block_item(stack, placer, pointed, placed_state(placer, pointed)).first;
}

}  // namespace

void VkrDoors::register_trapdoor(const std::string& name, const TrapdoorDefinition& def) {
  engine::Server& s = game_.server();
  // Both checks come before the loop, so a bad definition throws with neither block registered.
  if (!def.groups) throw engine::RegistrationError("[vkr_doors] trapdoor " + name + ": no groups");
  if (def.tile_front.empty())
    throw engine::RegistrationError("[vkr_doors] trapdoor " + name + ": no tile_front");
  // Shared ownership keeps the record alive in the handlers of both blocks after this function
  // returns.
  auto t = std::make_shared<Trapdoor>();
  t->closed = name;
  t->open = name + "_open";
  t->sound_open = def.sound_open.value_or("doors_door_open");
  t->sound_close = def.sound_close.value_or("doors_door_close");
  const std::string side = def.tile_side.value_or(def.tile_front);

  for (const bool open : {false, true}) {
    engine::NodeDef n;
    n.name = open ? t->open : t->closed;
    n.drawtype = "nodebox";
    n.carries_light = true;
    n.sunlight_passes = true;
    n.state_mode = engine::StateMode::Facing;
    n.ground_content = false;
    n.groups = *def.groups;
    // `toggle` tells the two blocks apart by this rating alone. It is set after the caller's
    // groups are copied, so it overrides a "trapdoor" entry among them.
    n.groups["trapdoor"] = open ? 2 : 1;
    n.groups["deco_block"] = 1;
    n.groups["ohmlink_ignore_opaque_dig"] = 1;
    if (def.hardness) vkr_autogroup::kHardness.set(n, *def.hardness);
    if (def.blast_resistance) vkr_autogroup::kBlastResistance.set(n, *def.blast_resistance);
    n.sounds = def.sounds.value_or(engine::Sounds{});
    ohmlinks::Effector effector;
    // The closed block takes this as `action_on` and the open one as `action_off`, so each block
    // reacts only to the signal change that moves it to the other state.
    auto run = [&s, t](v3i pos, const Node&, const engine::Value&) { toggle(s, *t, pos); };
    if (open) {
      n.groups["not_in_creative_inventory"] = 1;
      // The open panel stands upright against the +z side, 3/16 thick (5/16 to 8/16); the closed
      // one below is as thick but lies on the cell's floor.
      n.box = engine::NodeBox::fixed_boxes({{{-0.5f, -0.5f, 5.0f / 16}, {0.5f, 0.5f, 0.5f}}});
      n.climbable = true;
      n.tiles = {side + "^[transformR90", side + "^[transformR270", side, side, def.tile_front,
                 def.tile_front};
      n.drop = t->closed;
      // The open block gets no help entry of its own; the alias after the loop leads its name to
      // the closed block's entry.
      doc_items::kCreateEntry.set(n, false);
      effector.action_off = run;
    } else {
      n.box = engine::NodeBox::fixed_boxes({{{-0.5f, -0.5f, -0.5f}, {0.5f, -5.0f / 16, 0.5f}}});
      n.tiles = {def.tile_front, def.tile_front + "^[transformFY", side, side, side, side};
      n.description = def.description;
      n.inventory_image = def.inventory_image;
      n.wield_image = def.wield_image;
      n.stack_max = 64;
      const std::string how =
          def.only_redstone_can_open
              ? "This trapdoor can only be opened or closed by redstone power."
              : "This trapdoor can be opened or closed by hand or redstone power.";
      doc_items::kLongdesc.set(
          n, def.longdesc.value_or(
                 "Trapdoors are horizontal barriers which can be opened or closed and climbed "
                 "like a ladder when open. They occupy the upper or lower part of a block, "
                 "depending on how they have been placed. " +
                 how));
      if (def.usagehelp)
        doc_items::kUsagehelp.set(n, *def.usagehelp);
      else if (!def.only_redstone_can_open)
        doc_items::kUsagehelp.set(
            n, std::string("To open or close this trapdoor, rightclick it or send a redstone "
                           "signal to it."));
      n.on_place = [&s](engine::ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) {
        return place_trapdoor(s, std::move(stack), placer, pointed);
      };
      effector.action_on = run;
    }
    n.selection_box = n.box;
    // A trapdoor for redstone only gets no right-click handler, so `place_trapdoor` aimed at one
    // finds nothing to call and goes on to place.
    if (!def.only_redstone_can_open)
      n.on_right_click = [&s, t](v3i pos, const Node&, const engine::ObjectRef&,
                                 engine::ItemStack stack,
                                 const engine::PointedThing&) -> std::optional<engine::ItemStack> {
        toggle(s, *t, pos);
        return stack;
      };
    ohmlinks::SignalDef sig;
    sig.effector = std::move(effector);
    ohmlinks::kOhmlinks.set(n, sig);
    s.registry().register_block(std::move(n));
  }
  if (game_.doc) game_.doc->add_entry_alias("nodes", t->closed, "nodes", t->open);
}

}  // namespace survival
