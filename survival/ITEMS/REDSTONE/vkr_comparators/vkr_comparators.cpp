// The comparator's four blocks (two states by two modes), what its inputs read, the
// delayed output change through the signal queue, the mode switch and the two timed rules
// that notice containers.
#include "survival/ITEMS/REDSTONE/vkr_comparators/vkr_comparators.h"

#include <array>
#include <memory>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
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
using namespace vkr_comparators;

namespace {

// The mode is kept on the block definition, and its presence is also how update_self tells a
// comparator from another block.
inline constexpr engine::CustomField<std::string> kMode{"comparator_mode"};
// This and the next field name the lit and unlit block of the same mode, so a change of power
// never changes the mode.
inline constexpr engine::CustomField<std::string> kOnstate{"comparator_onstate"};
inline constexpr engine::CustomField<std::string> kOffstate{"comparator_offstate"};
constexpr double kOutputDelay = 0.1;

// The mode must be "comp" or "sub", as the result has to match a registered block: true and "sub"
// give vkr_comparators:comparator_on_sub.
std::string block_name(bool on, const std::string& mode) {
  return std::string("vkr_comparators:comparator_") + (on ? "on_" : "off_") + mode;
}
std::string flipmode(const std::string& mode) { return mode == "comp" ? "sub" : "comp"; }

// Holds the rule tables and the logic that all four blocks share. It keeps nothing per position:
// the state of a comparator is its block name and facing in the map, plus any output change
// waiting in the signal queue. The game is held by reference and must outlive this object.
class Comparator {
 public:
  // Prepares the rules for the four facings once, so that a lookup later is a plain index.
  explicit Comparator(Game& game) : game_(game) {
    RuleList out = Value::list({make_rule(-1, 0, 0, true)});
    // The back rule must stay first, because desired_on takes the first entry as the main input
    // and the rest as side inputs.
    RuleList in = Value::list({make_rule(1, 0, 0), make_rule(0, 0, -1), make_rule(0, 0, 1)});
    for (int f = 0; f < 4; ++f) {
      // The rotation comes before the store, so facing 0 already holds rules turned once. The back
      // rule written as +X is -Z for facing 0, and the output written as -X is +Z.
      out = Ohmlink::rotate_rules_left(out);
      in = Ohmlink::rotate_rules_left(in);
      out_[f] = out;
      in_[f] = in;
    }
  }
  // One output rule; the inputs back, side, side.
  const RuleList& output_rules(const Node& b) const { return out_[b.state & 3]; }
  // The mask keeps the index inside the four tables: a state of 5 reads facing 1.
  const RuleList& input_rules(const Node& b) const { return in_[b.state & 3]; }

  // A registered container whose block inventory holds an item in any list.
  bool container_inventory_nonempty(v3i pos) {
    engine::Server& s = game_.server();
    const engine::NodeDef* def = s.registry().block(s.map().get_block(pos).name);
    // An unregistered block is no container. Otherwise a container rating other than 0 is enough,
    // whatever its value.
    if (!def || def->group("container") == 0) return false;
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    // A container position without metadata has no inventory to read and counts as empty.
    if (!meta) return false;
    for (const std::string& list : meta->inventory().lists())
      if (!meta->inventory().is_empty(list)) return true;
    return false;
  }
  bool static_signal_output(v3i pos) {
    engine::Server& s = game_.server();
    // Only the presence of a signal matters, not its strength: a rating of 3 acts the same as 1.
    return s.registry().group_rating(s.map().get_block(pos).name, "comparator_signal") > 0;
  }

  // The main input decides first and the side inputs can only veto it in subtract mode. With the
  // back and one side powered, "comp" gives true and "sub" gives false; with the back unpowered
  // both give false. The mode comes from the node passed in, so the caller must pass the block as
  // it is now.
  bool desired_on(v3i pos, const Node& b) {
    const std::vector<Value> inputs = input_rules(b).list_items();
    const v3i back = pos + ohmlinks::rule_offset(inputs[0]);
    Ohmlink& o = *game_.ohmlink;
    // Any one of the three sources is enough, and they are read from the block directly behind.
    if (!o.is_power_on(back) && !container_inventory_nonempty(back) && !static_signal_output(back))
      return false;
    const engine::NodeDef* def = game_.server().registry().block(b.name);
    if (!def || kMode.get(*def) != "sub") return true;
    // Starts at 1 to skip the back input, which was handled above. Containers and signal blocks at
    // the sides are not asked, only signal power.
    for (size_t i = 1; i < inputs.size(); ++i)
      if (o.is_power_on(pos + ohmlinks::rule_offset(inputs[i]))) return false;
    return true;
  }

  // Shows the desired state at once; the output follows 0.1 s later through the signal
  // queue, whose pending actions are saved at shutdown.
  void update_self(v3i pos, const std::optional<Node>& given = {}) {
    engine::Map& map = game_.server().map();
    // Callers that were handed the node pass it on; the others let it be read from the map.
    const Node b = given ? *given : map.get_block(pos);
    const engine::NodeDef* def = game_.server().registry().block(b.name);
    // A position that does not hold a comparator is left alone.
    if (!def || !kMode.has(*def)) return;
    Ohmlink& o = *game_.ohmlink;
    const bool current = o.is_receptor_on(b.name);
    const bool desired = desired_on(pos, b);
    // Without this return the timed rules would queue another output action for every comparator
    // each second, even when nothing had changed.
    if (desired == current) return;
    // Light and state are carried over so that the comparator keeps its facing, on which both rule
    // tables depend.
    map.swap_block(pos, Node{desired ? kOnstate.get(*def) : kOffstate.get(*def), b.light, b.state});
    // The action matches the block just shown. For an unlit comparator whose back input gets
    // power, the lit block appears now and receptor_on goes out along the output rule after the
    // delay.
    o.queue.add_action(pos, desired ? "receptor_on" : "receptor_off",
                       Value::list({output_rules(b)}), kOutputDelay, output_rules(b));
  }

  // The other mode in the same state, then the output follows the new mode at once.
  void switch_mode(v3i pos, const Node& b, const engine::ObjectRef& clicker) {
    engine::Server& s = game_.server();
    // A clicker that is not a player is checked under the empty name.
    const std::string name = clicker && clicker->is_player() ? clicker->player_name() : "";
    if (s.interact().is_protected(pos, name)) {
      s.interact().record_protection_violation(pos, name);
      return;
    }
    const engine::NodeDef* def = s.registry().block(b.name);
    if (!def) return;
    const bool on = game_.ohmlink->is_receptor_on(b.name);
    // The on or off state is kept for the moment, even if the new mode would decide otherwise; the
    // call below corrects it.
    s.map().swap_block(pos, Node{block_name(on, flipmode(kMode.get(*def))), b.light, b.state});
    // No node is passed, because b still names the old mode. From on_comp with a powered side
    // input the swap gives on_sub, and this call then turns it into off_sub and queues
    // receptor_off.
    update_self(pos);
  }

 private:
  Game& game_;
  // Both arrays are indexed by the facing, 0 to 3, and are not changed after construction.
  std::array<RuleList, 4> out_, in_;
};

// Takes sixteenths of a block as pairs per axis and reorders them into the two corners of a box.
// The slab below, with y from -8 to -6, spans -0.5 to -0.375 and is 2/16 thick.
engine::Box box16(double x1, double x2, double y1, double y2, double z1, double z2) {
  return {{x1 / 16, y1 / 16, z1 / 16}, {x2 / 16, y2 / 16, z2 / 16}};
}

// Builds one of the four definitions. The callbacks each hold a copy of the shared pointer, which
// keeps the comparator logic alive as long as the definitions exist.
engine::NodeDef comparator_def(Game& game, const std::shared_ptr<Comparator>& c, bool on,
                               const std::string& mode) {
  const engine::Translator tr = game.server().translator("vkr_comparators");
  engine::NodeDef def;
  def.name = block_name(on, mode);
  std::string extra;
  // The parts are joined in a fixed order: a powered subtracting block reads "Redstone Comparator
  // (Subtract, Powered)", and the unpowered compare block gets no brackets at all.
  if (mode == "sub") extra = "Subtract";
  if (on) extra += extra.empty() ? "Powered" : ", Powered";
  def.description = tr("Redstone Comparator") + (extra.empty() ? "" : " (" + extra + ")");
  def.drawtype = "nodebox";
  const engine::Box slab = box16(-8, 8, -8, -6, -8, 8);
  // The second box is the front torch, whose top is 1/16 lower in compare mode, so the mode can be
  // seen from the shape.
  def.box =
      engine::NodeBox::fixed_boxes({slab, box16(-1, 1, -6, mode == "comp" ? -4 : -3, 4, 6),
                                    box16(-4, -2, -6, -1, -5, -3), box16(2, 4, -6, -1, -5, -3)});
  def.selection_box = engine::NodeBox::fixed_boxes({slab});
  def.collision_box = engine::NodeBox::fixed_boxes({slab});
  const std::string state = on ? "on" : "off";
  // Lays the mode's picture over that of the power state: prefix "vkr_comparators_" with on and
  // comp gives vkr_comparators_on.png^vkr_comparators_comp.png.
  auto layer = [&](const std::string& prefix) {
    return prefix + state + ".png^" + prefix + mode + ".png";
  };
  def.tiles = {layer("vkr_comparators_"),       "vkr_stairs_stone_slab_top.png",
               layer("vkr_comparators_sides_"), layer("vkr_comparators_sides_") + "^[transformFX",
               layer("vkr_comparators_ends_"),  layer("vkr_comparators_ends_")};
  def.state_mode = engine::StateMode::Facing;
  def.carries_light = true;
  def.ground_content = false;
  def.groups = {{"dig_immediate", 3},
                {"dig_by_water", 1},
                {"destroy_by_lava_flow", 1},
                {"dig_by_piston", 1},
                {"attached_node", 1}};
  // All four blocks drop the unpowered compare block, so a dug comparator loses its mode.
  def.drop = engine::Drop(kComparator);
  def.sounds = VkrSounds::node_sound_stone_defaults();
  kMode.set(def, mode);
  kOnstate.set(def, block_name(true, mode));
  kOffstate.set(def, block_name(false, mode));
  // Only the block that players carry gets the item picture and the help text; the other three are
  // hidden from the creative inventory and get no help entry of their own.
  if (def.name == kComparator) {
    def.inventory_image = def.wield_image = "vkr_comparators_item.png";
    doc_items::kLongdesc.set(
        def, tr("Redstone comparators are multi-purpose redstone components. They can transmit a "
                "redstone signal, detect whether a block contains any items and compare multiple "
                "signals."));
    doc_items::kUsagehelp.set(
        def, tr("A redstone comparator has 1 main input, 2 side inputs and 1 output. The output is "
                "in arrow direction, the main input is in the opposite direction. The other 2 "
                "sides are the side inputs.\nThe main input can powered in 2 ways: First, it can "
                "be powered directly by redstone power like any other component. Second, it is "
                "powered if, and only if a container (like a chest) is placed in front of it and "
                "the container contains at least one item.\nThe side inputs are only powered by "
                "normal redstone power. The redstone comparator can operate in two modes: "
                "Transmission mode and subtraction mode. It starts in transmission mode and the "
                "mode can be changed by using the block.\n\nTransmission mode:\nThe front torch "
                "is unlit and lowered. The output is powered if, and only if the main input is "
                "powered. The two side inputs are ignored.\n\nSubtraction mode:\nThe front torch "
                "is lit. The output is powered if, and only if the main input is powered and none "
                "of the side inputs is powered."));
  } else {
    def.groups["not_in_creative_inventory"] = 1;
    doc_items::kCreateEntry.set(def, false);
  }
  ohmlinks::SignalDef sig;
  // The rules are given as a function because the output side depends on the facing of the placed
  // block.
  sig.receptor = ohmlinks::Receptor{state, {{}, [c](const Node& b) { return c->output_rules(b); }}};
  ohmlinks::Effector e;
  e.rules.fn = [c](const Node& b) { return c->input_rules(b); };
  // A signal change at an input leads to a full new evaluation, so the change's value and kind are
  // not needed.
  e.action_change = [c](v3i pos, const Node& b, const Value&, const std::string&) {
    c->update_self(pos, b);
  };
  sig.effector = e;
  ohmlinks::kOhmlinks.set(def, sig);
  // Notices an input that was already powered before placement. The timed rule for off comparators
  // would miss a lever, as it needs a container or signal block nearby.
  def.on_construct = [c](v3i pos) { c->update_self(pos); };
  def.on_right_click = [c](v3i pos, const Node& b, const engine::ObjectRef& clicker,
                           engine::ItemStack stack, const engine::PointedThing&) {
    c->switch_mode(pos, b, clicker);
    // The held stack is handed back unchanged, since using the comparator costs no item.
    return std::optional<engine::ItemStack>(stack);
  };
  return def;
}

}  // namespace

void load_vkr_comparators(Game& game) {
  engine::Server& s = game.server();
  // One instance serves all four blocks and both timed rules.
  auto c = std::make_shared<Comparator>(game);
  for (const char* mode : {"comp", "sub"})
    for (bool on : {false, true}) s.registry().register_block(comparator_def(game, c, on, mode));

  auto update = [c](v3i pos, const Node& b, int, int) { c->update_self(pos, b); };
  // Off comparators only where a container or signal block stands around them; on ones
  // always, so that they notice a container that was dug or emptied.
  for (bool on : {false, true}) {
    engine::TimedRule rule;
    rule.label = on ? "Comparator signal input check (comparator is on)"
                    : "Comparator signal input check (comparator is off)";
    rule.nodes = {block_name(on, "comp"), block_name(on, "sub")};
    if (!on) rule.neighbors = {"group:container", "group:comparator_signal"};
    // A change in a container sends no signal, so it is noticed at the next run, about a second
    // later at most. A chance of 1 leaves no matching block out.
    rule.interval = 1;
    rule.chance = 1;
    rule.action = update;
    s.rules().register_timed_rule(rule);
  }

  const char* torch = ohmlinks_torch::kTorchOn;
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kComparator, {{"", torch, ""},
                    {torch, "vkr_nether:quartz", torch},
                    {"vkr_core:stone", "vkr_core:stone", "vkr_core:stone"}}));
  // The help system is optional; without it the aliases are skipped and the blocks work the same.
  if (game.doc)
    for (const char* alias : {kOnComp, kOffSub, kOnSub})
      game.doc->add_entry_alias("nodes", kComparator, "nodes", alias);
}

}  // namespace survival
