// The interaction requests of a player: primary, dig_finish, dig and secondary, with the
// checks a server makes of a client's requests and the routing to use, punch and place.
#include <cmath>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/interact_rights.h"
#include "engine/players/player.h"
#include "engine/players/reach.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/raycast.h"

namespace engine {

namespace {

// A block without metadata and one whose formspec is empty both count as having no form.
bool has_stored_form(Map& map, v3i pos) {
  const BlockMeta* meta = map.find_meta(pos);
  return meta && !meta->get_string("formspec").empty();
}

const NodeDef* block_def(Server& server, v3i pos) {
  return server.registry().block(server.map().get_block(pos).name);
}

}  // namespace

bool Interact::may_interact(Player& player, const char* request) {
  if (auto why = interaction_refusal(server_, player)) return refuse(player, request, *why);
  return true;
}

// An absent result leaves the slot as it is, while an empty stack clears it. The slot is the one
// the caller noted before running the handler, so a handler that changes the wield index does not
// redirect the result.
void Interact::write_back(Player& player, int slot, const std::optional<ItemStack>& result) {
  if (!result) return;
  player.inventory().set_stack(player.wield_list(), slot, *result);
}

// ---- primary: use, or punch and start a dig, or punch an object.

bool Interact::primary(Player& player, PointedThing pointed) {
  if (!may_interact(player, "primary")) return false;
  const ItemStack stack = player.wielded();
  const ItemDef& def = server_.registry().item_definition(stack.get_name());
  // A use handler may be handed a cell that is not loaded; a punch or dig may not.
  if (auto why = check_pointed(player, pointed, static_cast<bool>(def.on_use)))
    return refuse(player, "primary", *why);
  ObjectRef self = ref_of(player);
  const int slot = player.wield_index();
  if (def.on_use) {
    // Called through a copy, so the callable stays alive even if the definition is changed while
    // it runs.
    OnUse use = def.on_use;
    write_back(player, slot, use(stack, self, pointed));
    return true;
  }
  if (pointed.is_node()) {
    const Node node = server_.map().get_block(pointed.under);
    punch_block(pointed.under, node, self, pointed);
    // Comes after the punch and reads the block again, so the dig is recorded against whatever the
    // punch left there.
    start_dig(player, pointed.under);
    return true;
  }
  if (pointed.is_object()) punch_object(player, pointed.object);
  return true;
}

void Interact::start_dig(Player& player, v3i pos) {
  // Dropped before the checks, so punching something that cannot be dug also ends an earlier dig.
  player.dig.reset();
  // The punch that ran just before may have killed the player or made them leave.
  if (!player.is_valid() || player.is_dead()) return;
  const Node node = server_.map().get_block(pos);
  if (!player_dig_params(player, node).params.diggable) return;
  DigState d;
  d.pos = pos;
  // Name and state are kept so that check_dig can tell whether the block was replaced or altered
  // meanwhile.
  d.node_name = node.name;
  d.node_state = node.state;
  d.started_at = server_.clock().game_time_precise();
  d.wield_name = player.wielded().get_name();
  player.dig = d;
}

// What stands in the way of finishing a dig at pos now; absent when it may finish.
std::optional<std::string> Interact::check_dig(Player& player, v3i pos, bool need_started) {
  std::optional<Node> node = server_.map().get_block_or_absent(pos);
  if (!node || node->name == "ignore") return "block not loaded";
  if (need_started) {
    // A dig started at one position does not count toward another.
    if (!player.dig || !(player.dig->pos == pos)) return "no dig started there";
    if (player.dig->node_name != node->name || player.dig->node_state != node->state)
      return "block changed since the dig started";
  }
  const double range = player_reach(server_, player);
  if (!(distance(player.eye_pos(), v3f(pos)) <= range + 1)) return "block out of reach";
  const PlayerDig how = player_dig_params(player, *node);
  if (!how.params.diggable) return "not diggable with the wielded item";
  if (need_started) {
    // The required time is worked out with the item wielded now, not the one wielded at the start.
    // With a dig time of 0.6 s, the request passes once about 0.55 s have gone by.
    const double elapsed = server_.clock().game_time_precise() - player.dig->started_at;
    if (!(elapsed + 0.05 >= how.params.time)) return "dig finished too early";
  } else if (how.params.time > 0) {
    // With no start time there is nothing to measure, so only a block with a dig time of zero
    // passes.
    return "block does not dig at once";
  }
  return std::nullopt;
}

bool Interact::dig_finish(Player& player, v3i pos) {
  if (!may_interact(player, "dig_finish")) return false;
  if (auto why = check_dig(player, pos, true)) return refuse(player, "dig_finish", *why);
  // Cleared only after check_dig has read it, and before the dig handlers run, so one start serves
  // one finish.
  player.dig.reset();
  return finish(player, pos, server_.map().get_block(pos));
}

bool Interact::dig(Player& player, v3i pos) {
  if (!may_interact(player, "dig")) return false;
  if (auto why = check_dig(player, pos, false)) return refuse(player, "dig", *why);
  // The punch half: as if the player pointed at the block's centre from the eye.
  PointedThing pointed = PointedThing::node(pos, pos);
  // The ray only refines the pointed thing. If it hits pos, that hit supplies the neighbouring
  // cell and the exact point; otherwise the plain pair (pos, pos) stays.
  for (const PointedThing& p : raycast(server_, player.eye_pos(), v3f(pos), false, true))
    if (p.is_node() && p.under == pos) {
      pointed = p;
      break;
    }
  ObjectRef self = ref_of(player);
  const Node node = server_.map().get_block(pos);
  punch_block(pos, node, self, pointed);
  player.dig.reset();
  // The punch may have changed or removed the block, or killed the player.
  if (player.is_dead() || !player.is_valid()) return true;
  const Node now = server_.map().get_block(pos);
  // A block that the punch altered, or that no longer passes the checks, is left standing. The
  // request still counts as done because the punch took place.
  if (!(now == node) || check_dig(player, pos, false)) return true;
  return finish(player, pos, now);
}

bool Interact::finish(Player& player, v3i pos, const Node& node) {
  return run_on_dig(pos, node, ref_of(player));
}

// ---- secondary: stored form, place, right-click an object, secondary use.

bool Interact::secondary(Player& player, PointedThing pointed) {
  if (!may_interact(player, "secondary")) return false;
  if (auto why = check_pointed(player, pointed)) return refuse(player, "secondary", *why);
  ObjectRef self = ref_of(player);
  const int slot = player.wield_index();
  const ItemStack stack = player.wielded();
  const ItemDef& def = server_.registry().item_definition(stack.get_name());
  const bool sneaking = player.controls().sneak;

  if (pointed.is_node()) {
    const NodeDef* under = block_def(server_, pointed.under);
    const bool right_click = under && under->on_right_click && !sneaking;
    // Sneaking turns off both the stored form and the block's right-click handler, and a block
    // with such a handler does not get its stored form opened here.
    const bool stored_form = !sneaking && !(under && under->on_right_click) &&
                             has_stored_form(server_.map(), pointed.under);
    if (stored_form) return open_stored_form(player, pointed.under);
    // An empty hand goes on only when the block has a right-click handler to run; that request
    // then takes the same placing path as a held item.
    if (stack.is_empty() && !right_click) return refuse(player, "secondary", "nothing to place");
    if (def.on_place) {
      // Copied for the same reason as the use handler in primary.
      OnPlace place = def.on_place;
      write_back(player, slot, place(stack, self, pointed));
    } else {
      write_back(player, slot, default_place(stack, self, pointed));
    }
    return true;
  }
  if (pointed.is_object()) {
    pointed.object->right_click(self);
    return true;
  }
  // Reached only when pointing at nothing, since the node and object branches have returned.
  if (def.on_secondary_use) {
    OnUse use = def.on_secondary_use;
    write_back(player, slot, use(stack, self, pointed));
  }
  return true;
}

bool Interact::open_stored_form(Player& player, v3i pos) {
  server_.screens().open_stored_form(player, pos);
  return true;
}

}  // namespace engine
