// Circuits changed by blocks that appear and vanish: the place and dig updates, the blast
// handler of paired blocks, and the overheat counter with its cooling.
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks_internal.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;
using ohmlinks::RuleList;

// Autoconnect hooks run before the signal code. The branches that follow are separate tests rather
// than alternatives, so a block that is both conductor and effector goes through both.
void Ohmlink::on_placenode(v3i pos, const Node& block) {
  execute_autoconnect_hooks_now(pos, block);

  if (is_receptor_on(block.name)) receptor_on(pos, receptor_get_rules(block));

  if (is_conductor(block.name)) {
    Powered powered = is_powered(pos);
    if (powered.powered()) {
      // Each source is passed to turnon as its offset from the placed block: a source at (5,2,3)
      // seen from a block at (4,2,3) gives the rule (1,0,0).
      for (v3i s : powered.sources) {
        v3i d = s - pos;
        turnon(pos, ohmlinks::make_rule(d.x, d.y, d.z));
      }
      receptor_on(pos, conductor_get_rules(block));
    } else if (is_conductor_on(&block)) {
      // A conductor placed in its on state without a source is swapped to its off partner; if no
      // partner is found, it stays as placed.
      if (std::optional<std::string> off = get_conductor_off(block)) swap_node_force(pos, *off);
    }
  }

  if (is_effector(block.name)) {
    std::vector<Value> inputs = flattenrules(effector_get_rules(block)).list_items();
    // One flag per input, filled in the first pass. The second pass needs the complete result,
    // because deactivate may run only when no input at all has power.
    std::vector<bool> on(inputs.size());
    bool any = false;
    for (size_t i = 0; i < inputs.size(); ++i) {
      on[i] = is_powered(pos, inputs[i]).powered();
      any = any || on[i];
      changesignal(pos, block, inputs[i], on[i] ? state.on : state.off, 1);
    }
    // With inputs powered {yes, no}, changesignal has reported on and off, activate now runs for
    // the first input only and deactivate for neither. With {no, no}, deactivate runs for both.
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (any && on[i]) activate(pos, block, inputs[i], 1);
      if (!any) deactivate(pos, block, inputs[i], 1);
    }
  }

  // An opaque block that receives spreading power passes it on to the signal blocks around it:
  // conductors that are off start a receptor_on, effectors that are off are activated unless they
  // have a redstone_torch rating.
  if (is_opaque(block.name) && is_powered(pos).spread) {
    engine::Registry& reg = server().registry();
    for (const Neighbor& n : vkr_get_neighbors(pos)) {
      if (kind_at(n.pos, false) != CellKind::Signal) continue;
      Node nb = server().map().get_block(n.pos);
      if (is_conductor_off(&nb)) {
        receptor_on(n.pos, conductor_get_rules(nb));
      } else if (is_effector_off(nb.name) && reg.group_rating(nb.name, "redstone_torch") == 0) {
        changesignal(n.pos, nb, n.link, state.on, 1);
        activate(n.pos, nb, n.link, 1);
      }
    }
  }
}

// Conductor and receptor are alternatives here, with the conductor tested first, so a block sends
// at most one off signal of its own.
void Ohmlink::on_dignode(v3i pos, const Node& block) {
  if (is_conductor_on(&block))
    receptor_off(pos, conductor_get_rules(block));
  else if (is_receptor_on(block.name))
    receptor_off(pos, receptor_get_rules(block));

  if (is_opaque(block.name)) {
    engine::Registry& reg = server().registry();
    // Neighbours may have been powered through the opaque block. Lit conductors get receptor_off
    // unconditionally, while an effector is switched off only if is_powered finds no other source
    // for it.
    for (const Neighbor& n : vkr_get_neighbors(pos)) {
      if (kind_at(n.pos, false) != CellKind::Signal) continue;  // only signal blocks react
      Node nb = server().map().get_block(n.pos);
      if (is_conductor_on(&nb)) {
        receptor_off(n.pos, conductor_get_rules(nb));
      } else if (is_effector_on(nb.name) && !is_powered(n.pos).powered() &&
                 reg.group_rating(nb.name, "ohmlink_ignore_opaque_dig") == 0) {
        changesignal(n.pos, nb, n.link, state.off, 1);
        deactivate(n.pos, nb, n.link, 1);
      }
    }
  }

  execute_autoconnect_hooks_queue(pos, block);
}

// The block is read before removal because both on_dignode and the drops need it, and removed
// before on_dignode so that the power checks there no longer find it in the map.
std::vector<engine::ItemStack> Ohmlink::on_blastnode(v3i pos) {
  engine::Map& map = server().map();
  Node node = map.get_block(pos);
  map.remove_block(pos);
  on_dignode(pos, node);
  std::vector<engine::ItemStack> drops;
  for (const std::string& item : server().interact().drops_for(node, ""))
    drops.push_back(server().registry().make_stack(item));
  return drops;
}

// Counts one switch at this position and returns true when the limit is reached. With overheat_max
// 8 and no cooling in between, the eighth call returns true and clears the entry, so counting
// starts again from zero.
bool Ohmlink::do_overheat(v3i pos) {
  uint64_t key = engine::pos_key(pos);
  double& count = heat_[key];
  count += 1;
  if (count >= overheat_max) {
    server().log().action("Node overheats at " + engine::text_of(pos));
    heat_.erase(key);
    return true;
  }
  return false;
}

void Ohmlink::do_cooldown(v3i pos) { heat_.erase(engine::pos_key(pos)); }

double Ohmlink::get_heat(v3i pos) const {
  auto it = heat_.find(engine::pos_key(pos));
  return it == heat_.end() ? 0 : it->second;
}

// Zero or negative counts remove the entry, so that heat_ holds only positions that are still
// warm; a missing entry reads as 0 in get_heat.
void Ohmlink::set_heat(v3i pos, double count) {
  if (count > 0)
    heat_[engine::pos_key(pos)] = count;
  else
    heat_.erase(engine::pos_key(pos));
}

void Ohmlink::cool(double dt) {
  cooling_timer_ += dt;
  if (cooling_timer_ < cooldown_granularity) return;
  // The amount follows the time really elapsed, so a long step cools more. With overheat_max 8,
  // cooldown_time 3 and 0.5 s elapsed it is about 1.33, which brings a count of 7 to zero in six
  // passes.
  double amount = overheat_max / cooldown_time * cooling_timer_;
  cooling_timer_ = 0;
  for (auto it = heat_.begin(); it != heat_.end();) {
    it->second -= amount;
    if (it->second <= 0)
      it = heat_.erase(it);
    else
      ++it;
  }
}

// Old entries are all taken out before any new one is written. If A moves to B while B moves to C,
// writing at once could overwrite B's count before it was read.
void Ohmlink::move_hot_nodes(const std::vector<MovedNode>& moved) {
  std::vector<std::pair<uint64_t, double>> noted;
  for (const MovedNode& m : moved) {
    uint64_t from = engine::pos_key(m.oldpos);
    auto it = heat_.find(from);
    if (it == heat_.end()) continue;
    noted.emplace_back(engine::pos_key(m.pos), it->second);
    heat_.erase(it);
  }
  for (const auto& [key, count] : noted) heat_[key] = count;
}

namespace ohmlinks {

void register_placement_services(Ohmlink& o) {
  engine::Server& server = o.server();
  server.hooks().place_block.push_back([&o](v3i pos, const Node& placed, const engine::ObjectRef&,
                                            const Node&, const engine::ItemStack&,
                                            const engine::PointedThing&) {
    o.on_placenode(pos, placed);
    return false;
  });
  server.hooks().dig_block.push_back(
      [&o](v3i pos, const Node& node, const engine::ObjectRef&) { o.on_dignode(pos, node); });
  server.scheduler().on_step([&o](double dt) { o.cool(dt); });
}

}  // namespace ohmlinks
}  // namespace survival
