// The repeater's ten blocks, the delayed output change through the signal queue, the delay
// cycle and the locking and unlocking of a repeater by the ones that point into its sides.
#include "survival/ITEMS/REDSTONE/ohmlinks_delayer/ohmlinks_delayer.h"

#include <array>
#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_torch/ohmlinks_torch_fields.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;
using ohmlinks::make_rule;
using ohmlinks::RuleList;
using namespace ohmlinks_delayer;

namespace {

// Delays in seconds, indexed by step - 1. The first also serves for locked blocks and for outputs
// queued on locking or unlocking.
constexpr double kSteps[] = {0.1, 0.2, 0.3, 0.4};
// The `redstone_repeater` rating of both locked blocks. Unlocked ones carry their step, 1 to 4, so
// a single lookup tells both whether a repeater is locked and which step it has.
constexpr int kLockedGroup = 5;

// For the unit offsets used here, 0 means at right angles, and 1 or -1 means along the same line.
int dot(v3i a, v3i b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The repeater's work: its rules by facing and the changes of its blocks.
class Delayer {
 public:
  // Prepares the rules for the four facings once. Each pass rotates before storing, so the
  // starting rules lie a quarter turn before facing 0: the output starts at -X and is stored as +Z
  // for facing 0, then +X, -Z and -X for 1, 2 and 3. The input is opposite the output throughout.
  explicit Delayer(Game& game) : game_(game) {
    RuleList out = Value::list({make_rule(-1, 0, 0, true)});
    RuleList in = Value::list({make_rule(1, 0, 0)});
    RuleList sides = Value::list({make_rule(0, 0, -1), make_rule(0, 0, 1)});
    for (int f = 0; f < 4; ++f) {
      out = Ohmlink::rotate_rules_left(out);
      in = Ohmlink::rotate_rules_left(in);
      sides = Ohmlink::rotate_rules_left(sides);
      out_[f] = out;
      in_[f] = in;
      sides_[f] = sides;
    }
  }

  // The mask keeps the index within the four prepared facings, whatever the state holds.
  const RuleList& output_rules(const Node& b) const { return out_[b.state & 3]; }
  const RuleList& input_rules(const Node& b) const { return in_[b.state & 3]; }
  // The output list holds a single rule, so its first entry gives the whole direction.
  v3i out_offset(const Node& b) const {
    return ohmlinks::rule_offset(output_rules(b).list_items().front());
  }
  v3i in_offset(const Node& b) const {
    return ohmlinks::rule_offset(input_rules(b).list_items().front());
  }

  // The input came on (off blocks) or went off (on blocks): show it at once, queue the
  // output change after the block's delay, then lock or unlock the repeater in front.
  void activate(v3i pos, const Node& b) {
    // `b` is the block before the change, so its definition names the partner to switch to and the
    // delay to use.
    const engine::NodeDef* def = reg().block(b.name);
    if (!def) return;
    // Swapping before the output changes means that the next input change already meets the block
    // with the opposite action. The state is carried over to keep the facing.
    map().set_block(pos, Node{kDelayerOnstate.get(*def), 0, b.state});
    queue_output(pos, b, true, kDelayerTime.get(*def, 0.1));
    // Locking does not wait for the delay: a repeater at step 4 locks its neighbour 0.4 s before
    // its own output comes on.
    check_lock(pos, b);
  }
  void deactivate(v3i pos, const Node& b) {
    const engine::NodeDef* def = reg().block(b.name);
    if (!def) return;
    map().set_block(pos, Node{kDelayerOffstate.get(*def), 0, b.state});
    // The old block still serves for the output rules, as the swap leaves the facing unchanged.
    queue_output(pos, b, false, kDelayerTime.get(*def, 0.1));
    check_unlock(pos, b);
  }

  // Locks the unlocked repeater that this one points into from the side.
  bool check_lock(v3i pos, const Node& b) {
    const v3i t = pos + out_offset(b);
    const Node tb = map().get_block(t);
    const int step = group(tb.name);
    // The range drops blocks that are no repeaters as well as locked ones. The product drops those
    // in line: a source pointing +X meets facing 0, whose input is -Z, with 0 and locks it; facing
    // 1, with its input at -X, gives -1 and is simply next in the chain. Head to head gives 1 and
    // is left alone too.
    if (step < 1 || step > 4 || dot(in_offset(tb), out_offset(b)) != 0) return false;
    const engine::NodeDef* def = reg().block(tb.name);
    // The locked partner has the same power state, so the output is held. A change the target had
    // already queued is not cancelled here.
    map().set_block(t, Node{kDelayerLockstate.get(*def), 0, tb.state});
    // The locked block's name and rating no longer tell the step, so it is kept in metadata for
    // check_unlock.
    if (engine::BlockMeta* meta = map().meta(t)) meta->set_int(kDelayKey, step);
    return true;
  }

  // Unlocks the locked repeater that this one points into from the side, unless another
  // powered repeater still points into it from the other side.
  bool check_unlock(v3i pos, const Node& b) {
    const v3i dir = out_offset(b);
    const v3i t = pos + dir;
    const Node tb = map().get_block(t);
    if (group(tb.name) != kLockedGroup || dot(in_offset(tb), dir) != 0) return false;
    // The cell on the far side of the target, the only other place from which a repeater can point
    // into its side. With this one at x = -1 and the target at 0, it is x = 1.
    const v3i f = t + dir;
    const Node fb = map().get_block(f);
    // A powered repeater there keeps the lock only if its output leads back to the target; one
    // that merely stands there does not. A locked but powered one counts as well.
    if (group(fb.name) > 0 && game_.ohmlink->is_receptor_on(fb.name) && f + out_offset(fb) == t)
      return false;
    // A repeater locked on being set has no stored step and comes back at step 1.
    int step = 1;
    if (const engine::BlockMeta* meta = map().find_meta(t)) {
      const std::string text = meta->get_string(kDelayKey);
      // Only a single digit from 1 to 4 is accepted, because the value goes straight into a block
      // name.
      if (text.size() == 1 && text[0] >= '1' && text[0] <= '4') step = text[0] - '0';
    }
    // The input is read afresh, since changes during the lock had no action to report them. An off
    // repeater whose input came on meanwhile returns as on.
    const bool powered =
        game_.ohmlink->is_powered(t, input_rules(tb).list_items().front()).powered();
    map().set_block(t, Node{delayer_name(powered, step), 0, tb.state});
    // Queued even if the power state is the same as before. The delay is the shortest one, 0.1 s,
    // whatever step is restored.
    queue_output(t, tb, powered, kSteps[0]);
    return true;
  }

  // A repeater set beside a powered repeater that points into its side is locked at once.
  void lock_when_set(v3i pos) {
    // Looks from the new repeater towards its neighbours, the reverse of check_lock, because a
    // neighbour that is already on will send no new change to trigger the lock.
    const Node b = map().get_block(pos);
    const RuleList& sides = sides_[b.state & 3];
    for (const Value& side : sides.list_items()) {
      const v3i s = pos + ohmlinks::rule_offset(side);
      const Node sb = map().get_block(s);
      // The neighbour must be a repeater, be powered and have its output exactly here; one that
      // passes by or points away is skipped.
      if (group(sb.name) == 0 || !game_.ohmlink->is_receptor_on(sb.name) ||
          s + out_offset(sb) != pos)
        continue;
      if (game_.ohmlink->is_powered(pos, input_rules(b).list_items().front()).powered()) {
        map().set_block(pos, Node{kOnLocked, 0, b.state});
        // The block appears as powered, so its output has to be brought on as well. In the
        // unpowered case nothing is queued, as a new block's output is still off.
        queue_output(pos, b, true, kSteps[0]);
      } else {
        map().set_block(pos, Node{kOffLocked, 0, b.state});
      }
      // One locking neighbour is enough; a second would lead to the same block.
      return;
    }
  }

  // The next delay step in the same power state; the output stays as it is.
  void cycle(v3i pos, const Node& b, const engine::ObjectRef& clicker) {
    engine::Interact& in = game_.server().interact();
    // A clicker that is missing or no player is checked under the empty name.
    const std::string name = clicker && clicker->is_player() ? clicker->player_name() : "";
    if (in.is_protected(pos, name)) {
      in.record_protection_violation(pos, name);
      return;
    }
    const int step = group(b.name);
    if (step < 1 || step > 4) return;
    // Steps 1 to 3 go up by one, and 4 wraps round: 4 % 4 + 1 = 1. The queue is not touched, so a
    // change already waiting keeps the delay it was queued with.
    map().set_block(
        pos, Node{delayer_name(game_.ohmlink->is_receptor_on(b.name), step % 4 + 1), 0, b.state});
  }

 private:
  engine::Map& map() { return game_.server().map(); }
  engine::Registry& reg() { return game_.server().registry(); }
  int group(const std::string& name) { return reg().group_rating(name, "redstone_repeater"); }
  // Queued without an overwrite key, so that every change reaches the output in turn.
  void queue_output(v3i pos, const Node& b, bool on, double delay) {
    // The rules go into the action itself, so it still reaches the right side if the block has
    // been swapped by the time it runs.
    game_.ohmlink->queue.add_action(pos, on ? "receptor_on" : "receptor_off",
                                    Value::list({output_rules(b)}), delay);
  }

  // Held by reference, so the game must outlive this object, which the callbacks of the block
  // definitions keep alive.
  Game& game_;
  std::array<RuleList, 4> out_, in_, sides_;
};

// Boxes in sixteenths of a block from the centre, for facing 0.
engine::Box box16(double x1, double x2, double y1, double y2, double z1, double z2) {
  return {{x1 / 16, y1 / 16, z1 / 16}, {x2 / 16, y2 / 16, z2 / 16}};
}

struct BlockRow {
  bool on;
  int step;  // 1 to 4; 5 locked
};

// Builds one of the ten definitions. The callbacks hold the shared Delayer and receive the node
// with each call, so no definition keeps the state of a single placed repeater.
engine::NodeDef delayer_def(Game& game, const std::shared_ptr<Delayer>& d, BlockRow row) {
  const engine::Translator tr = game.server().translator("ohmlinks_delayer");
  const bool locked = row.step == kLockedGroup;
  const char* power = row.on ? "on" : "off";
  engine::NodeDef def;
  def.name = locked ? (row.on ? kOnLocked : kOffLocked) : delayer_name(row.on, row.step);
  if (locked)
    def.description =
        row.on ? tr("Redstone Repeater (Locked, Powered)") : tr("Redstone Repeater (Locked)");
  else
    def.description = row.on ? tr("Redstone Repeater (Powered)") : tr("Redstone Repeater");
  def.drawtype = "nodebox";
  const engine::Box slab = box16(-8, 8, -8, -6, -8, 8);
  // The slab and the torch near the output are common to all ten. Locked blocks add a low
  // crossbar; the others add a second torch that moves 2/16 towards the input per step, from z
  // 0..2 at step 1 to -6..-4 at step 4.
  std::vector<engine::Box> boxes = {slab, box16(-1, 1, -6, -1, 4, 6)};
  if (locked)
    boxes.push_back(box16(-6, 6, -6, -4, -1, 1));
  else
    boxes.push_back(box16(-1, 1, -6, -1, 2 - 2 * row.step, 4 - 2 * row.step));
  def.box = engine::NodeBox::fixed_boxes(boxes);
  def.selection_box = engine::NodeBox::fixed_boxes({slab});
  def.collision_box = engine::NodeBox::fixed_boxes({slab});
  const std::string p = std::string("ohmlinks_delayer_");
  if (locked)
    def.tiles = {p + "locked_" + power + ".png",       "vkr_stairs_stone_slab_top.png",
                 p + "sides_locked_" + power + ".png", p + "sides_locked_" + power + ".png",
                 p + "front_locked_" + power + ".png", p + "end_locked_" + power + ".png"};
  else
    def.tiles = {p + power + ".png",
                 "vkr_stairs_stone_slab_top.png",
                 p + "sides_" + power + ".png",
                 p + "sides_" + power + ".png",
                 p + "ends_" + power + ".png",
                 p + "ends_" + power + ".png"};
  // Makes the node's state a facing, which the rule lookups depend on.
  def.state_mode = engine::StateMode::Facing;
  def.carries_light = true;
  def.ground_content = false;
  // The rating is what the Delayer reads back at run time as step or lock, so it must stay equal
  // to row.step.
  def.groups = {{"dig_immediate", 3}, {"dig_by_water", 1},  {"destroy_by_lava_flow", 1},
                {"dig_by_piston", 1}, {"attached_node", 1}, {"redstone_repeater", row.step}};
  def.drop = engine::Drop(kDelayerItem);
  def.sounds = VkrSounds::node_sound_stone_defaults();
  // Just the unpowered block of step 1 is meant as an item; the other nine are reached by swapping
  // and are hidden from the creative inventory and the help.
  const bool placeable = !row.on && row.step == 1;
  if (placeable) {
    def.inventory_image = def.wield_image = "ohmlinks_delayer_item.png";
    doc_items::kLongdesc.set(
        def, tr("Redstone repeaters are versatile redstone components with multiple purposes: "
                "1. They only allow signals to travel in one direction. 2. They delay the "
                "signal. 3. Optionally, they can lock their output in one state."));
    doc_items::kUsagehelp.set(
        def, tr("To power a redstone repeater, send a signal in \"arrow\" direction (the "
                "input). The signal goes out on the opposite side (the output) with a delay. "
                "To change the delay, use the redstone repeater. The delay is between 0.1 and "
                "0.4 seconds long and can be changed in steps of 0.1 seconds. It is indicated "
                "by the position of the moving redstone torch.\nTo lock a repeater, send a "
                "signal from an adjacent repeater into one of its sides. When locked, the "
                "moving redstone torch disappears, the output doesn't change and the input "
                "signal is ignored."));
    // Set on this block alone, because it is the one that gets placed by hand.
    def.on_construct = [d](v3i pos) { d->lock_when_set(pos); };
  } else {
    def.groups["not_in_creative_inventory"] = 1;
    doc_items::kCreateEntry.set(def, false);
  }

  ohmlinks::SignalDef sig;
  // The output rules come from a function because the facing is known only for a placed node.
  sig.receptor = ohmlinks::Receptor{power, {{}, [d](const Node& b) { return d->output_rules(b); }}};
  ohmlinks::Effector e;
  e.rules.fn = [d](const Node& b) { return d->input_rules(b); };
  // Locked blocks get no effector action and no right-click handler, so they ignore both their
  // input and attempts to change the delay.
  if (!locked) {
    kDelayerTime.set(def, kSteps[row.step - 1]);
    if (row.on) {
      kDelayerOffstate.set(def, delayer_name(false, row.step));
      kDelayerLockstate.set(def, std::string(kOnLocked));
      // An on block reacts only to its input going off, and an off block below only to it coming
      // on, so a repeated signal of the same kind queues nothing.
      e.action_off = [d](v3i pos, const Node& b, const Value&) { d->deactivate(pos, b); };
    } else {
      kDelayerOnstate.set(def, delayer_name(true, row.step));
      kDelayerLockstate.set(def, std::string(kOffLocked));
      e.action_on = [d](v3i pos, const Node& b, const Value&) { d->activate(pos, b); };
    }
    def.on_right_click = [d](v3i pos, const Node& b, const engine::ObjectRef& clicker,
                             engine::ItemStack stack, const engine::PointedThing&) {
      d->cycle(pos, b, clicker);
      // The clicking player's stack is handed back unchanged.
      return std::optional<engine::ItemStack>(stack);
    };
  } else {
    kDelayerTime.set(def, kSteps[0]);
  }
  sig.effector = e;
  ohmlinks::kOhmlinks.set(def, sig);
  // The dug node is passed in because it is no longer in the map; check_unlock needs only its
  // facing and position. Locked powered repeaters get this too, as they can hold a lock as well.
  if (row.on)  // a dug powered repeater may set free the one it locked
    def.after_dig = [d](v3i pos, const Node& old, const Value&, const engine::ObjectRef&) {
      d->check_unlock(pos, old);
    };
  return def;
}

}  // namespace

void load_ohmlinks_delayer(Game& game) {
  engine::Server& s = game.server();
  // One Delayer is shared by all the definitions, so the rotated rules are computed a single time.
  auto d = std::make_shared<Delayer>(game);
  // Five values of step, the last meaning locked, in two power states give the ten blocks.
  for (int step = 1; step <= kLockedGroup; ++step)
    for (bool on : {false, true}) s.registry().register_block(delayer_def(game, d, {on, step}));

  const char* torch = ohmlinks_torch::kTorchOn;
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kDelayerItem, {{torch, "ohmlinks:redstone", torch},
                     {"vkr_core:stone", "vkr_core:stone", "vkr_core:stone"}}));

  // Has to follow the registration above, since it finds the repeaters by going through the
  // registered blocks. Without the help system there is nothing to alias.
  if (game.doc)  // the other nine blocks have no entry of their own
    for (const engine::NodeDef* def : s.registry().registered_blocks())
      if (def->group("redstone_repeater") > 0 && def->name != kDelayerItem)
        game.doc->add_entry_alias("nodes", kDelayerItem, "nodes", def->name);
}

}  // namespace survival
