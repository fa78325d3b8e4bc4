// The daylight sensor's four blocks (normal and inverted, off and on), the timed rules
// that switch them by the light at their cell and the time of day, and the toggle.
#include "survival/ITEMS/REDSTONE/ohmlinks_solarpanel/ohmlinks_solarpanel.h"

#include <string>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using namespace ohmlinks_solarpanel;

namespace {

// The one threshold serves both conditions: 11 is dark and 12 is bright, so no light level is both
// or neither.
constexpr int kBright = 12;

// The toggled block differs in kind and in output at once: kSensorOff (normal, off) leads to
// kInvertedOn (inverted, on). The right-click handler relies on this when it sends !row.on as the
// new output, so a new row must keep to it.
struct SensorRow {
  const char* name;
  bool inverted, on;
  const char* toggled;  // the other kind with the opposite output
};
constexpr SensorRow kSensors[] = {
    {kSensorOff, false, false, kInvertedOn},
    {kSensorOn, false, true, kInvertedOff},
    {kInvertedOff, true, false, kSensorOn},
    {kInvertedOn, true, true, kSensorOff},
};

// The four rules: which block switches to which, and when.
enum class When { BrightByDay, Dark };
// A rule's `on` must agree with the output of its `to` block, since the block is set from one and
// the neighbours are told from the other.
struct RuleRow {
  const char* label;
  const char* from;
  const char* to;
  When when;
  bool on;  // the output it switches to
};
constexpr RuleRow kRules[] = {
    {"Daylight turns on solar panels", kSensorOff, kSensorOn, When::BrightByDay, true},
    {"Darkness turns off solar panels", kSensorOn, kSensorOff, When::Dark, false},
    {"Darkness turns on inverted solar panels", kInvertedOff, kInvertedOn, When::Dark, true},
    {"Daylight turns off inverted solar panels", kInvertedOn, kInvertedOff, When::BrightByDay,
     false},
};

// Tests one rule's condition at a cell. Darkness counts at any hour, while brightness counts
// strictly between 0.2 and 0.8 of the day. Light 14 at time 0.9 therefore meets neither condition,
// and a sensor beside a lamp at night keeps whatever state it has.
bool holds(engine::Server& s, v3i pos, When when) {
  const double t = s.clock().time_of_day();
  const std::optional<int> light = s.light().light_at(pos, t);
  // Without a light value neither condition holds, so the sensor stays as it is instead of being
  // taken for dark.
  if (!light) return false;
  if (when == When::Dark) return *light < kBright;
  return *light >= kBright && t > 0.2 && t < 0.8;
}

// Tells the neighbours of a new output. The rule list is the one that the blocks' receptors
// declare in sensor_def, so the cells notified are the cells powered. Both callers change the
// block first, so that the map already shows the new state when the signal goes out.
void send(Game& game, v3i pos, bool on) {
  Ohmlink& o = *game.ohmlink;
  if (on)
    o.receptor_on(pos, o.rules.pplate);
  else
    o.receptor_off(pos, o.rules.pplate);
}

engine::NodeDef sensor_def(Game& game, const SensorRow& row) {
  const engine::Translator tr = game.server().translator("ohmlinks_solarpanel");
  engine::NodeDef d;
  d.name = row.name;
  d.description = row.inverted ? tr("Inverted Daylight Sensor") : tr("Daylight Sensor");
  d.drawtype = "nodebox";
  // The top is at -2/16, so the sensor is 6/16 of a block high.
  const engine::Box box{{-0.5, -0.5, -0.5}, {0.5, -2.0 / 16, 0.5}};
  d.box = engine::NodeBox::fixed_boxes({box});
  d.selection_box = engine::NodeBox::fixed_boxes({box});
  const std::string face =
      row.inverted ? "dravo_solar_panel_inverted.png" : "dravo_solar_panel.png";
  const std::string side = "dravo_solar_panel_side.png";
  d.tiles = {face, face, side, side, side, side};
  d.carries_light = true;
  d.ground_content = false;
  d.groups = {{"handy", 1}, {"axey", 1}, {"material_wood", 1}};
  d.sounds = VkrSounds::node_sound_glass_defaults();
  vkr_autogroup::kBlastResistance.set(d, 1.0);
  vkr_autogroup::kHardness.set(d, 0.2);
  // The normal sensor in its off state is the one that stands for the item: it carries the help
  // texts, and the other three drop it, stay out of the creative inventory and get no help entry.
  if (std::string(row.name) == kSensorOff) {
    doc_items::kLongdesc.set(
        d, tr("Daylight sensors are redstone components which provide redstone power when "
              "they are in sunlight and no power otherwise. They can also be inverted."));
    doc_items::kUsagehelp.set(
        d, tr("Use the daylight sensor to toggle its state. Inverted daylight sensors provide "
              "redstone power when they are not in sunlight and no power otherwise."));
  } else {
    d.groups["not_in_creative_inventory"] = 1;
    d.drop = engine::Drop(kSensorOff);
    doc_items::kCreateEntry.set(d, false);
  }
  ohmlinks::SignalDef sig;
  sig.receptor = ohmlinks::Receptor{row.on ? "on" : "off", {game.ohmlink->rules.pplate, {}}};
  ohmlinks::kOhmlinks.set(d, sig);
  // The handler outlives this call, so it holds a copy of the row; the game is held by reference
  // and must outlive the registered block.
  d.on_right_click = [&game, row](v3i pos, const Node& b, const engine::ObjectRef& clicker,
                                  engine::ItemStack stack, const engine::PointedThing&) {
    engine::Server& s = game.server();
    // A missing clicker or one that is no player is checked against protection under the empty
    // name.
    const std::string name = clicker && clicker->is_player() ? clicker->player_name() : "";
    if (s.interact().is_protected(pos, name)) {
      s.interact().record_protection_violation(pos, name);
      return std::optional<engine::ItemStack>(stack);
    }
    // Light and state are carried over, so the name alone changes.
    s.map().swap_block(pos, Node{row.toggled, b.light, b.state});
    send(game, pos, !row.on);
    return std::optional<engine::ItemStack>(stack);
  };
  return d;
}

}  // namespace

void load_ohmlinks_solarpanel(Game& game) {
  engine::Server& s = game.server();
  for (const SensorRow& row : kSensors) s.registry().register_block(sensor_def(game, row));
  for (const RuleRow& r : kRules) {
    engine::TimedRule rule;
    rule.label = r.label;
    rule.nodes = {r.from};
    rule.interval = 1;
    rule.chance = 1;
    // Run with interval 1 and chance 1, a sensor is looked at about once a second with no random
    // skipping. The rule row is copied into the action, which is kept after loading ends.
    rule.action = [&game, r](v3i pos, const Node& b, int, int) {
      if (!holds(game.server(), pos, r.when)) return;
      // The new block is not among this rule's nodes, so the signal goes out once per change and
      // not again at each check.
      game.server().map().set_block(pos, Node{r.to, 0, b.state});
      send(game, pos, r.on);
    };
    s.rules().register_timed_rule(rule);
  }

  const char* glass = "vkr_core:glass";
  const char* quartz = "vkr_nether:quartz";
  const char* slab = "group:wood_slab";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kSensorOff, {{glass, glass, glass}, {quartz, quartz, quartz}, {slab, slab, slab}}));
  s.crafting().register_craft(engine::CraftRecipe::fuel(kSensorOff, 15));
  // Help is optional. When it is loaded, the three blocks without an entry of their own lead to
  // the normal sensor's.
  if (game.doc)
    for (const char* alias : {kSensorOn, kInvertedOff, kInvertedOn})
      game.doc->add_entry_alias("nodes", kSensorOff, "nodes", alias);
}

}  // namespace survival
