// What pistons do: extend, retract, take their pusher or base along when one of them goes,
// turn up or down when placed, and which of their blocks the block mover may move.
#include <cmath>
#include <numbers>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/support.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pistons/piston_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;

// The remainder maps a state of 4 or more onto the four facings too: state 10 gives 2, toward +Z.
v3i piston_facedir_direction(const Node& block) {
  switch (block.state % 4) {
    case 0: return {0, 0, -1};
    case 1: return {-1, 0, 0};
    case 2: return {0, 0, 1};
    default: return {1, 0, 0};
  }
}

namespace pistons {

namespace {

using vkr_farming::kSoil;
using vkr_farming::kSoilWet;

void play(engine::Server& s, const char* name, v3i pos) {
  engine::SoundSpec spec{name};
  spec.gain = 0.3;
  engine::SoundParams params;
  params.pos = engine::v3f(pos);
  params.distance = 31;
  s.screens().play_sound(spec, params);
}

// A block without metadata reads as the empty name, the same as one that no player placed.
std::string placer_of(engine::Map& map, v3i pos) {
  const engine::BlockMeta* m = map.find_meta(pos);
  return m ? m->get_string(kPistonPlacer) : "";
}

// An empty name writes nothing, so this cannot clear a name that is already stored.
void set_placer(engine::Map& map, v3i pos, const std::string& name) {
  if (name.empty()) return;
  if (engine::BlockMeta* m = map.meta(pos)) m->set_string(kPistonPlacer, name);
}

}  // namespace

// The retracted and the extended block both carry the variant's record, so the lookup works from
// either; a pusher carries only the name of its extended block.
const PistonRecord* record_of(engine::Server& server, const std::string& name) {
  const engine::NodeDef* def = server.registry().block(name);
  return def ? kOhmlinksPiston.get(*def) : nullptr;
}

v3i push_direction(const PistonRecord& record, const Node& block) {
  return record.vertical != 0 ? v3i{0, record.vertical, 0} : piston_facedir_direction(block);
}

// The push comes first because it is the step that can refuse: until it succeeds nothing here has
// been written, and the piston stays retracted. The placer is read before the block is replaced
// and written again afterwards, so that the later retraction asks protection under the same name.
void piston_on(Game& game, v3i pos, const Node& block) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  Ohmlink& o = *game.ohmlink;
  const PistonRecord* rec = record_of(s, block.name);
  if (!rec) return;
  const v3i dir = push_direction(*rec, block);
  const v3i front = pos + dir;
  const std::string placer = placer_of(map, pos);
  std::optional<ohmlinks::MvpsMove> move = o.mvps_push(front, dir, PISTON_MAXIMUM_PUSH, placer);
  if (!move) return;

  map.set_block(pos, Node{rec->onname, 0, block.state});
  set_placer(map, pos, placer);
  // The push has emptied this cell. The pusher takes the piston's state because piston_remove_base
  // and the horizontal stopper tests work out its base from it.
  map.set_block(front, Node{rec->pusher, 0, block.state});
  // For a downward piston this is the block just pushed, two cells under the piston. For an upward
  // one it is the piston itself, which is no farmland.
  const v3i below = front + v3i{0, -1, 0};
  const std::string under = map.get_block(below).name;
  if (under == kSoil || under == kSoilWet) map.set_block(below, Node{"vkr_core:dirt", 0, 0});

  // The follow-up work on the row and the carrying of objects come once the extended block and its
  // pusher are in place.
  o.mvps_process_stack(move->stack);
  o.mvps_move_objects(front, dir, move->old_stack);
  play(s, "piston_extend", pos);
}

// Swaps the block first, then makes sure the pusher is gone, and pulls last, because the pulled
// block needs the pusher's cell. `block` is the extended block as it was, and its state still
// gives the direction after the swap.
void piston_off(Game& game, v3i pos, const Node& block) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const PistonRecord* rec = record_of(s, block.name);
  if (!rec) return;
  const std::string placer = placer_of(map, pos);
  // Replacing the extended block takes its pusher away (its after-destruct handler); the
  // second request below then finds none.
  map.set_block(pos, Node{rec->offname, 0, block.state});
  set_placer(map, pos, placer);
  piston_remove_pusher(game, pos, block);
  if (rec->sticky) {
    const v3i dir = push_direction(*rec, block);
    // The pull starts two cells ahead and moves backwards: a piston at z = 8 pushing toward +Z
    // brings the block at z = 10 to z = 9.
    game.ohmlink->mvps_pull_single(pos + dir * 2, -dir, PISTON_MAXIMUM_PUSH, placer);
  }
}

// Works from `old`, since the cell at pos may already hold another block. The name check in front
// keeps unrelated blocks and ends the mutual removal: taking the pusher runs piston_remove_base,
// which stops because the extended block is no longer at pos.
void piston_remove_pusher(Game& game, v3i pos, const Node& old) {
  engine::Server& s = game.server();
  const PistonRecord* rec = record_of(s, old.name);
  if (!rec) return;
  const v3i front = pos + push_direction(*rec, old);
  if (s.map().get_block(front).name != rec->pusher) return;
  s.map().remove_block(front);
  s.support().check_support_around(front);
  play(s, "piston_retract", pos);
}

// The mirror of piston_remove_pusher: it goes from the pusher to its extended block's name, then
// to the record, and steps back against the push direction. Removing the base calls
// piston_remove_pusher, which finds the pusher gone and stops, so a single sound is played.
void piston_remove_base(Game& game, v3i pos, const Node& old_pusher) {
  engine::Server& s = game.server();
  const engine::NodeDef* def = s.registry().block(old_pusher.name);
  if (!def) return;
  const std::string extended = kCorrespondingPiston.get(*def);
  const PistonRecord* rec = record_of(s, extended);
  if (!rec) return;
  const v3i base = pos - push_direction(*rec, old_pusher);
  if (s.map().get_block(base).name != rec->onname) return;
  s.map().remove_block(base);
  s.support().check_support_around(base);
  play(s, "piston_retract", pos);
}

bool piston_orientate(Game& game, v3i pos, const engine::ObjectRef& placer) {
  if (!placer) return false;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const Node node = map.get_block(pos);
  const PistonRecord* rec = record_of(s, node.name);
  if (!rec) return false;
  const engine::Player* player = engine::player_of(placer);
  // A placer that is not a player counts as looking level. Positive pitch looks down, and then the
  // piston pushes up toward the placer.
  const double degrees = player ? player->pitch() * 180 / std::numbers::pi : 0;
  // A look of exactly 55 degrees keeps the piston horizontal, also after the round trip
  // through radians.
  constexpr double kSteep = 55 + 1e-9;
  // Only horizontal records name upright variants, so a piston that is already vertical is left as
  // it is.
  if (degrees > kSteep && !rec->piston_up.empty())
    map.set_block(pos, Node{rec->piston_up, 0, 0});
  else if (degrees < -kSteep && !rec->piston_down.empty())
    map.set_block(pos, Node{rec->piston_down, 0, 0});
  // Written after the possible swap, so that the name ends up on the block that stays.
  set_placer(map, pos, placer->is_player() ? placer->player_name() : "");
  return false;
}

namespace {

// Looks at the entries directly before and after `index` in the row; a null `state` accepts any
// facing. Both ends are checked before the access, since `index - 1` would wrap round at 0.
bool neighbour_is(const ohmlinks::MvpsStack& stack, size_t index, const std::string& name,
                  const uint8_t* state) {
  auto matches = [&](size_t i) {
    return stack[i].node.name == name && (!state || stack[i].node.state == *state);
  };
  return (index > 0 && matches(index - 1)) || (index + 1 < stack.size() && matches(index + 1));
}

}  // namespace

// A stopper test returns true to refuse the move. Retracted pistons get none here, so they move
// like ordinary blocks.
void register_stoppers(Game& game) {
  engine::Server& s = game.server();
  Ohmlink& o = *game.ohmlink;
  auto corresponding = [&s](const Node& block) {
    const engine::NodeDef* def = s.registry().block(block.name);
    return def ? kCorrespondingPiston.get(*def) : std::string();
  };
  // A pusher moves only next to its own extended block (horizontal: with its facing).
  auto pusher_stopper = [corresponding](const Node& block, v3i, const ohmlinks::MvpsStack& stack,
                                        size_t i) {
    return !neighbour_is(stack, i, corresponding(block), &block.state);
  };
  auto pusher_up_down_stopper = [corresponding](const Node& block, v3i,
                                                const ohmlinks::MvpsStack& stack, size_t i) {
    return !neighbour_is(stack, i, corresponding(block), nullptr);
  };
  // An extended piston moves only with its pusher, in a row along its own axis.
  auto piston_stopper = [&s](const Node& block, v3i, const ohmlinks::MvpsStack& stack, size_t i) {
    const PistonRecord* rec = record_of(s, block.name);
    if (!rec) return true;
    // Finds the pusher by position, not by its place in the row, because the row may run across
    // the piston's axis. A piston facing -X in a row pushed toward +Z has its pusher beside the
    // row, so no entry matches and the move is refused.
    const v3i pusher = stack[i].pos + piston_facedir_direction(block);
    if (s.map().get_block(pusher).name != rec->pusher) return true;
    for (const ohmlinks::MvpsEntry& e : stack)
      if (e.pos == pusher && e.node.state == block.state) return false;
    return true;
  };
  auto piston_up_down_stopper = [&s](const Node& block, v3i, const ohmlinks::MvpsStack& stack,
                                     size_t i) {
    const PistonRecord* rec = record_of(s, block.name);
    return !rec || !neighbour_is(stack, i, rec->pusher, nullptr);
  };
  // These names are spelled out by hand and have to agree with on_name and pusher_name in
  // pistons.cpp.
  for (const char* kind : {"normal", "sticky"}) {
    const std::string k = kind;
    o.register_mvps_stopper("ohmlinks_pistons:piston_pusher_" + k, pusher_stopper);
    o.register_mvps_stopper("ohmlinks_pistons:piston_up_pusher_" + k, pusher_up_down_stopper);
    o.register_mvps_stopper("ohmlinks_pistons:piston_down_pusher_" + k, pusher_up_down_stopper);
    o.register_mvps_stopper("ohmlinks_pistons:piston_" + k + "_on", piston_stopper);
    o.register_mvps_stopper("ohmlinks_pistons:piston_up_" + k + "_on", piston_up_down_stopper);
    o.register_mvps_stopper("ohmlinks_pistons:piston_down_" + k + "_on", piston_up_down_stopper);
  }
}

}  // namespace pistons
}  // namespace survival
