// The redstone torch's three variants (lit, unlit, overheated), its switching and burn-out,
// and the block of redstone.
#include "survival/ITEMS/REDSTONE/ohmlinks_torch/ohmlinks_torch.h"

#include <array>
#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_torches/vkr_torches.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using ohmlinks::make_rule;
using ohmlinks::RuleList;

namespace {

using namespace ohmlinks_torch;

// The rule lists of a torch by wall mount (0 and 1 both the floor form), made once.
struct TorchRules {
  // Both lists are indexed by the block's state: input names the support the torch listens to,
  // output the cells it powers. A state of 6 or more falls back to the floor form at index 1
  // rather than reading past the array.
  std::array<RuleList, 6> input, output;
  const RuleList& in(const Node& b) const { return input[b.state < 6 ? b.state : 1]; }
  const RuleList& out(const Node& b) const { return output[b.state < 6 ? b.state : 1]; }
};

// Writes out the floor form and the wall form for mount 3, then turns the latter for the other
// three walls. The result is shared and constant, so the callbacks of the registered blocks can
// hold on to it after loading.
std::shared_ptr<const TorchRules> make_torch_rules() {
  auto r = std::make_shared<TorchRules>();
  const RuleList floor_in = engine::Value::list({make_rule(0, -1, 0)});
  // The support below is left out: a torch that powered its own support would switch itself off.
  // The fourth argument marks the upward link as strong, so a solid block on top passes the power
  // on.
  const RuleList floor_out =
      engine::Value::list({make_rule(-1, 0, 0), make_rule(1, 0, 0), make_rule(0, 1, 0, true),
                           make_rule(0, 0, -1), make_rule(0, 0, 1)});
  // Wall mount 3: the support at -X.
  const RuleList wall_in = engine::Value::list({make_rule(-1, 0, 0)});
  // Here the support at -X is missing instead, and the cell below is powered like the sides.
  const RuleList wall_out =
      engine::Value::list({make_rule(1, 0, 0), make_rule(0, -1, 0), make_rule(0, 1, 0, true),
                           make_rule(0, 0, -1), make_rule(0, 0, 1)});
  r->input[0] = r->input[1] = floor_in;
  r->output[0] = r->output[1] = floor_out;
  r->input[3] = wall_in;
  r->output[3] = wall_out;
  // Two turns take the support from -X to +X for mount 2. One turn to the right gives -Z for mount
  // 5, and one to the left gives +Z for mount 4.
  r->input[2] = Ohmlink::rotate_rules_right(Ohmlink::rotate_rules_right(wall_in));
  r->output[2] = Ohmlink::rotate_rules_right(Ohmlink::rotate_rules_right(wall_out));
  r->input[5] = Ohmlink::rotate_rules_right(wall_in);
  r->output[5] = Ohmlink::rotate_rules_right(wall_out);
  r->input[4] = Ohmlink::rotate_rules_left(wall_in);
  r->output[4] = Ohmlink::rotate_rules_left(wall_out);
  return r;
}

enum class Variant { Lit, Unlit, Overheated };

// The length is tested first, so that size() - 5 cannot wrap around on a short name.
bool is_wall(const std::string& name) {
  return name.size() > 5 && name.compare(name.size() - 5, 5, "_wall") == 0;
}
// The block of a variant in the same form (floor or wall) as `name`.
std::string variant_of(const std::string& name, Variant v) {
  const bool wall = is_wall(name);
  switch (v) {
    case Variant::Lit: return wall ? kTorchOnWall : kTorchOn;
    case Variant::Unlit: return wall ? kTorchOffWall : kTorchOff;
    // Leaves the switch for the return below it, so a value outside the enum would also end up as
    // overheated.
    case Variant::Overheated: break;
  }
  return wall ? kTorchOverheatedWall : kTorchOverheated;
}
// Compares with both forms, so a wall torch and a floor torch of the same variant both match.
bool is_variant(const std::string& name, Variant v) {
  return name == variant_of(kTorchOn, v) || name == variant_of(kTorchOnWall, v);
}

// The torch has burnt out: a quiet hiss, a puff of smoke and the cool-off time.
void burn_out(engine::Server& s, v3i p) {
  engine::SoundParams params;
  params.pos = engine::v3f(p);
  params.distance = 6;
  s.screens().play_sound({"fire_extinguish_flame", 0.02}, params);
  engine::ParticleDef smoke;
  smoke.pos = engine::v3f(p) + engine::v3f{0, 0.2f, 0};
  smoke.velocity = {0, 0.6f, 0};
  smoke.expiration_time = 1.2;
  smoke.size = 1.5;
  smoke.texture = "tnt_smoke.png";
  s.screens().add_particle(smoke);
  // The timer ends in cool_off_ends through the overheated block's on_timer. Both callers have
  // swapped that block in before they come here.
  s.map().timer(p).start(kTorchCooloff);
}

// The lit torch's input came on: it goes dark, or burns out when switched too often.
void switch_off(Game& game, const TorchRules& rules, v3i p, const Node& b) {
  // A call for a block that is no longer lit is ignored, so the neighbours are not told a second
  // time that the power went.
  if (!is_variant(b.name, Variant::Lit)) return;
  Ohmlink& o = *game.ohmlink;
  // Asked before the swap, since the answer decides which dark block goes in. relight asks as
  // well, so switching in either direction can burn the torch out.
  const bool hot = o.do_overheat(p);
  game.server().map().swap_block(
      p, Node{variant_of(b.name, hot ? Variant::Overheated : Variant::Unlit), b.light, b.state});
  // Sent whether or not the torch burnt out, as both dark blocks give no power. The state is
  // unchanged by the swap, so the rules of the old node still fit.
  o.receptor_off(p, rules.out(b));
  if (hot) burn_out(game.server(), p);
}

// The unlit torch's input went off, or an overheated torch cooled off: it lights again,
// unless this switching overheats it once more.
void relight(Game& game, const TorchRules& rules, v3i p, const Node& b) {
  if (!is_variant(b.name, Variant::Unlit) && !is_variant(b.name, Variant::Overheated)) return;
  Ohmlink& o = *game.ohmlink;
  engine::Map& map = game.server().map();
  // When it overheats here the torch was dark already, so no receptor signal is sent and a new
  // cool-off begins.
  if (o.do_overheat(p)) {
    map.swap_block(p, Node{variant_of(b.name, Variant::Overheated), b.light, b.state});
    burn_out(game.server(), p);
    return;
  }
  // The lit block goes in before the neighbours are told, so that they find a torch that is on
  // when they look.
  map.swap_block(p, Node{variant_of(b.name, Variant::Lit), b.light, b.state});
  o.receptor_on(p, rules.out(b));
}

// The end of the cool-off: the torch becomes the unlit block, which stays dark while its
// support is powered, so that it shows the inverter's output at once; otherwise it
// relights. (The overheated block has no input to test.)
void cool_off_ends(Game& game, const TorchRules& rules, v3i p) {
  engine::Map& map = game.server().map();
  // Read from the map now, because the block may have been changed during the 120 seconds;
  // anything but an overheated torch is left alone.
  const Node b = map.get_block(p);
  if (!is_variant(b.name, Variant::Overheated)) return;
  const Node unlit{variant_of(b.name, Variant::Unlit), b.light, b.state};
  // The unlit block has to be in place before the power is asked for. If the support is powered it
  // simply stays, and its own action_off relights it when the power goes.
  map.swap_block(p, unlit);
  // Each input list holds exactly one rule, the one towards the support, so front() is the whole
  // input.
  if (game.ohmlink->is_powered(p, rules.in(unlit).list_items().front()).powered()) return;
  // Passes the block just set, not the overheated one read above. This can still overheat the
  // torch and start another cool-off.
  relight(game, rules, p, unlit);
}

// The substring must equal the part after the colon in the names of ohmlinks_torch_fields.h,
// because variant_of picks blocks by those names and not by this table.
struct TorchRow {
  Variant variant;
  const char* substring;
  const char* description;
  int light;
  const char* icon;
};
constexpr TorchRow kTorches[] = {
    {Variant::Lit, "ohmlink_torch_on", "Redstone Torch", 7, "dravo_torches_on.png"},
    {Variant::Unlit, "ohmlink_torch_off", "Redstone Torch (off)", 0, "dravo_torches_off.png"},
    {Variant::Overheated, "ohmlink_torch_overheated", "Redstone Torch (overheated)", 0,
     "dravo_torches_off.png"},
};

// Registers the three variants through the torches package, which is handed a moredef callback to
// add the signal behaviour. Lit and unlit are mirror images: power coming on darkens the one,
// power going off lights the other. Overheated has just a timer.
void register_torches(Game& game, const std::shared_ptr<const TorchRules>& rules) {
  const engine::Translator tr = game.server().translator("ohmlinks_torch");
  for (const TorchRow& row : kTorches) {
    vkr_torches::TorchDefinition d;
    d.substring = row.substring;
    d.description = tr(row.description);
    d.icon = row.icon;
    d.tiles = {row.icon};
    d.light = row.light;
    d.sounds = VkrSounds::node_sound_wood_defaults();
    // The redstone_torch rating is 1 for the lit torch and 2 for both dark ones, so the group
    // tells them apart without names.
    d.groups = {{"dig_immediate", 3},
                {"dig_by_water", 1},
                {"redstone_torch", row.variant == Variant::Lit ? 1 : 2},
                {"ohmlink_ignore_opaque_dig", 1}};
    if (row.variant != Variant::Lit) d.groups["not_in_creative_inventory"] = 1;
    if (row.variant == Variant::Lit) {
      d.longdesc =
          tr("A redstone torch is a redstone component which can be used to invert a redstone "
             "signal. It supplies its surrounding blocks with redstone power, except for the "
             "block it is attached to. A redstone torch is normally lit, but it can also be "
             "turned off by powering the block it is attached to. While unlit, a redstone torch "
             "does not power anything.");
      d.usagehelp =
          tr("Redstone torches can be placed at the side and on the top of full solid opaque "
             "blocks.");
    }
    // The callbacks run after this function has returned, so they take the pointer, the variant
    // and the shared rules by value.
    Game* g = &game;
    const Variant variant = row.variant;
    d.moredef = [g, rules, variant](engine::NodeDef& def) {
      // The directions depend on how the block is mounted, so the fixed list stays empty and a
      // function looks the rules up by the node's state.
      ohmlinks::RuleSpec out{{}, [rules](const Node& b) { return rules->out(b); }};
      ohmlinks::RuleSpec in{{}, [rules](const Node& b) { return rules->in(b); }};
      if (variant == Variant::Lit) {
        ohmlinks::SignalDef sig;
        sig.receptor = ohmlinks::Receptor{"on", out};
        ohmlinks::Effector e;
        e.rules = in;
        // Input power turns the output off, which makes the torch an inverter.
        e.action_on = [g, rules](v3i p, const Node& b, const engine::Value&) {
          switch_off(*g, *rules, p, b);
        };
        sig.effector = e;
        ohmlinks::kOhmlinks.set(def, sig);
        return;
      }
      // Reached by the two dark variants, since the lit one has returned: they drop the lit torch
      // and have no help entry of their own.
      def.drop = engine::Drop(kTorchOn);
      doc_items::kCreateEntry.set(def, false);
      if (variant == Variant::Unlit) {
        ohmlinks::SignalDef sig;
        sig.receptor = ohmlinks::Receptor{"off", out};
        ohmlinks::Effector e;
        e.rules = in;
        e.action_off = [g, rules](v3i p, const Node& b, const engine::Value&) {
          relight(*g, *rules, p, b);
        };
        sig.effector = e;
        ohmlinks::kOhmlinks.set(def, sig);
      } else {
        // With no signal definition the overheated block cannot react to its input, so flipping a
        // lever during the cool-off has no effect. If it overheats again at the end, burn_out
        // starts the timer anew.
        def.on_timer = [g, rules](v3i p, double) {
          cool_off_ends(*g, *rules, p);
          return false;
        };
      }
    };
    vkr_torches::register_torch(game, d);
  }
  // The unlit blocks open the lit torch's entry (the wall one in place of the alias the
  // registration gave it); the overheated ones have none.
  if (game.doc) {
    game.doc->add_entry_alias("nodes", kTorchOn, "nodes", kTorchOff);
    game.doc->add_entry_alias("nodes", kTorchOn, "nodes", kTorchOffWall);
  }
}

void register_redstone_block(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("ohmlinks_torch");
  engine::NodeDef def;
  def.name = kRedstoneBlock;
  def.description = tr("Block of Redstone");
  def.tiles = {"redstone_redstone_block.png"};
  def.stack_max = 64;
  def.groups = {{"pickaxey", 1}};
  def.sounds = VkrSounds::node_sound_stone_defaults();
  def.ground_content = false;
  vkr_autogroup::kHardness.set(def, 5.0);
  vkr_autogroup::kBlastResistance.set(def, 30.0);
  doc_items::kLongdesc.set(
      def, tr("A block of redstone permanently supplies redstone power to its surrounding "
              "blocks."));
  // A receptor that is on and has no effector: no input can switch it, so it needs no code for
  // changes.
  ohmlinks::SignalDef sig;
  sig.receptor = ohmlinks::Receptor{"on", {game.ohmlink->rules.alldirs, {}}};
  ohmlinks::kOhmlinks.set(def, sig);
  s.registry().register_block(def);
}

}  // namespace

// The rule lists are made once here and shared by the three variants.
void load_ohmlinks_torch(Game& game) {
  register_torches(game, make_torch_rules());
  register_redstone_block(game);
  engine::Crafting& c = game.server().crafting();
  c.register_craft(
      engine::CraftRecipe::shaped(kTorchOn, {{"ohmlinks:redstone"}, {"vkr_core:stick"}}));
  // The recipes use the unconnected wire block as the dust item. Nine make one block and one block
  // gives nine back, so crafting to and fro neither gains nor loses any.
  const char* dust = "ohmlinks:wire_00000000_off";
  c.register_craft(engine::CraftRecipe::shaped(
      kRedstoneBlock, {{dust, dust, dust}, {dust, dust, dust}, {dust, dust, dust}}));
  c.register_craft(engine::CraftRecipe::shapeless(std::string(dust) + " 9", {kRedstoneBlock}));
}

}  // namespace survival
