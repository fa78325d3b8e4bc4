// The rail blocks: the shared rail properties, the normal, powered, activator and detector
// rails with their lit variants and signal parts, their recipes and help texts.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/ENTITIES/vkr_minecarts/minecarts_internal.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

namespace {

using namespace vkr_minecarts;

// Shared first part of the rails' usage texts; the special rails append their own sentence after a
// line break.
constexpr const char* kUsage =
    "Place them on the ground to build your railway, the rails will automatically connect to "
    "each other and will turn into curves, T-junctions, crossings and slopes as needed.";

// The four textures of a rail family: straight, curved, T-junction, crossing.
std::vector<std::string> rail_textures(const std::string& kind, bool lit) {
  std::vector<std::string> out;
  for (const char* shape : {"", "_curved", "_t_junction", "_crossing"})
    out.push_back("vkr_minecarts_rail_" + kind + shape + (lit ? "_powered" : "") + ".png");
  return out;
}

// The rules of powered and activator rails: the six face neighbours with spread, then the
// rails one block up or down along the track.
ohmlinks::RuleList long_rail_rules() {
  std::vector<engine::Value> rules;
  for (const engine::v3i f :
       {engine::v3i{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}})
    rules.push_back(ohmlinks::make_rule(f.x, f.y, f.z, true));
  for (const engine::v3i f : {engine::v3i{1, 1, 0},
                              {1, -1, 0},
                              {-1, 1, 0},
                              {-1, -1, 0},
                              {0, 1, 1},
                              {0, -1, 1},
                              {0, 1, -1},
                              {0, -1, -1}})
    rules.push_back(ohmlinks::make_rule(f.x, f.y, f.z));
  return engine::Value::list(std::move(rules));
}

// A powered or activator rail family: a conductor between the off and the lit block.
void register_conducting_rail(VkrMinecarts& mc, const ohmlinks::RuleList& rules,
                              const std::string& kind, const char* off, const char* on,
                              const char* description, const char* longdesc, const char* usage2,
                              std::optional<double> accel_off, std::optional<double> accel_on,
                              bool creative) {
  const std::string usage = std::string(kUsage) + "\n" + usage2;
  mc.register_rail(
      off, rail_textures(kind, false),
      [=](engine::NodeDef& d) {
        d.description = description;
        doc_items::kLongdesc.set(d, std::string(longdesc));
        doc_items::kUsagehelp.set(d, usage);
        // Without a value the field stays unset rather than being set to zero.
        if (accel_off) kRailAcceleration.set(d, *accel_off);
        ohmlinks::Conductor c;
        c.state = "off";
        c.rules = {rules, {}};
        c.onstate = on;
        ohmlinks::SignalDef sig;
        sig.conductor = std::move(c);
        ohmlinks::kOhmlinks.set(d, sig);
      },
      creative);
  mc.register_rail(
      on, rail_textures(kind, true),
      [=](engine::NodeDef& d) {
        doc_items::kCreateEntry.set(d, false);
        if (accel_on) kRailAcceleration.set(d, *accel_on);
        ohmlinks::Conductor c;
        c.state = "on";
        c.rules = {rules, {}};
        c.offstate = off;
        ohmlinks::SignalDef sig;
        sig.conductor = std::move(c);
        ohmlinks::kOhmlinks.set(d, sig);
        // A lit rail drops the off block, so digging a powered track never yields the lit variant.
        d.drop = std::string(off);
      },
      false);
}

// Unlike the conducting rails, these two blocks are signal sources: receptors that are "off" and
// "on" over the same rules. Nothing here switches between them; that is the work of
// switch_detector, which swaps the block when a cart comes or goes.
void register_detector_rail(VkrMinecarts& mc, const ohmlinks::RuleList& pplate) {
  const std::string usage =
      std::string(kUsage) +
      "\nTo detect a minecart and provide redstone power, connect it to redstone trails or "
      "redstone mechanisms and send any minecart over the rail.";
  mc.register_rail(
      kDetectorRail, rail_textures("detector", false),
      [=](engine::NodeDef& d) {
        d.description = "Detector Rail";
        doc_items::kLongdesc.set(
            d, std::string("Rails can be used to build transport tracks for minecarts. A "
                           "detector rail is able to detect a minecart above it and powers "
                           "redstone mechanisms."));
        doc_items::kUsagehelp.set(d, usage);
        ohmlinks::SignalDef sig;
        sig.receptor = ohmlinks::Receptor{"off", {pplate, {}}};
        ohmlinks::kOhmlinks.set(d, sig);
      },
      true);
  mc.register_rail(
      kDetectorRailOn, rail_textures("detector", true),
      [=](engine::NodeDef& d) {
        doc_items::kCreateEntry.set(d, false);
        ohmlinks::SignalDef sig;
        sig.receptor = ohmlinks::Receptor{"on", {pplate, {}}};
        ohmlinks::kOhmlinks.set(d, sig);
        d.drop = std::string(kDetectorRail);
      },
      false);
}

// An empty string leaves a grid slot free, and the number after a name is the yield: six iron
// ingots around one stick make 16 plain rails, while the powered and detector recipes make 6.
void register_recipes(engine::Server& s) {
  const std::string iron = "vkr_core:iron_ingot", gold = "vkr_core:gold_ingot",
                    stick = "vkr_core:stick", redstone = "ohmlinks:redstone",
                    plate = "ohmlinks_pressureplates:pressure_plate_stone_off";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      std::string(kRail) + " 16", {{iron, "", iron}, {iron, stick, iron}, {iron, "", iron}}));
  s.crafting().register_craft(
      engine::CraftRecipe::shaped(std::string(kGoldenRail) + " 6",
                                  {{gold, "", gold}, {gold, stick, gold}, {gold, redstone, gold}}));
  s.crafting().register_craft(
      engine::CraftRecipe::shaped(std::string(kDetectorRail) + " 6",
                                  {{iron, "", iron}, {iron, plate, iron}, {iron, redstone, iron}}));
}

}  // namespace

// Builds the definition in a fixed order: shared properties first, then the caller's extra
// function, then registration. Because extra comes late, it can override anything set here, such
// as the rail type group or the drop. It is called before this method returns, and an empty one is
// skipped.
void VkrMinecarts::register_rail(const std::string& name, const std::vector<std::string>& textures,
                                 const std::function<void(engine::NodeDef&)>& extra,
                                 bool creative) {
  engine::NodeDef d;
  d.name = name;
  d.drawtype = "raillike";
  d.tiles = textures;
  // The check guards front(), which must not be called on an empty vector.
  if (!textures.empty()) d.inventory_image = d.wield_image = textures.front();
  d.ground_content = false;
  d.carries_light = true;
  d.sunlight_passes = true;
  d.blocks_movement = false;
  // A slab one sixteenth of a block high on the cell's bottom, from -0.5 to -0.4375.
  d.selection_box =
      engine::NodeBox::fixed_boxes({{{-0.5, -0.5, -0.5}, {0.5, -0.5 + 1.0 / 16, 0.5}}});
  d.stack_max = 64;
  d.sounds = VkrSounds::node_sound_metal_defaults();
  vkr_autogroup::kHardness.set(d, 0.7);
  vkr_autogroup::kBlastResistance.set(d, 3.5);
  d.groups = {{"handy", 1},
              {"pickaxey", 1},
              {"attached_node", 1},
              {"rail", 1},
              {"connect_to_raillike", 1},
              {"dig_by_water", 1},
              {"destroy_by_lava_flow", 1},
              {"transport", 1}};
  if (!creative) d.groups["not_in_creative_inventory"] = 1;
  // The carts near a rail that goes check their rails on their next step.
  Game& game = game_;
  // The callback is kept in the registry long after this call, so it holds the Game itself, which
  // must outlive the block definitions. Objects that are not entities, and entities whose kind
  // does not begin with the cart prefix, are passed over.
  d.after_destruct = [&game](engine::v3i pos, const engine::Node&) {
    for (const engine::ObjectRef& o : game.server().entities().objects_in_radius(pos, 1))
      if (engine::Entity* e = o->entity(); e && e->kind_name().rfind(kPrefix, 0) == 0)
        e->set_field(minecarts::kLastFloatCheck, check_float_time);
  };
  if (extra) extra(d);
  game_.server().registry().register_block(std::move(d));
}

// Needs game.vkr_minecarts to be set already, which load_vkr_minecarts does just before the call.
void register_rails(Game& game) {
  VkrMinecarts& mc = *game.vkr_minecarts;
  const std::string usage = kUsage;
  mc.register_rail(
      kRail,
      {"default_rail.png", "default_rail_curved.png", "default_rail_t_junction.png",
       "default_rail_crossing.png"},
      [&usage](engine::NodeDef& d) {
        d.description = "Rail";
        doc_items::kLongdesc.set(
            d, std::string("Rails can be used to build transport tracks for minecarts. Normal "
                           "rails slightly slow down minecarts due to friction."));
        doc_items::kUsagehelp.set(d, usage);
      },
      true);
  const ohmlinks::RuleList rules = long_rail_rules();
  register_conducting_rail(
      mc, rules, "golden", kGoldenRail, kGoldenRailOn, "Powered Rail",
      "Rails can be used to build transport tracks for minecarts. Powered rails are able to "
      "accelerate and brake minecarts.",
      "Without redstone power, the rail will brake minecarts. To make this rail accelerate "
      "minecarts, power it with redstone power.",
      -3, 4, true);
  // Neither state gets an acceleration value, and the false keeps the off block out of the
  // creative inventory as well as the lit one.
  register_conducting_rail(
      mc, rules, "activator", kActivatorRail, kActivatorRailOn, "Activator Rail",
      "Rails can be used to build transport tracks for minecarts. Activator rails are used to "
      "activate special minecarts.",
      "To make this rail activate minecarts, power it with redstone power and send a minecart "
      "over this piece of rail.",
      std::nullopt, std::nullopt, false);
  // The rule list is copied into the definitions now, so rules that appear in game.ohmlink later
  // would not reach the detector rails; without it they get an empty list.
  register_detector_rail(mc, game.ohmlink ? game.ohmlink->rules.pplate : ohmlinks::RuleList{});
  register_recipes(game.server());
  // The lit powered rail has its own help entry turned off, so its name is tied to the entry of
  // the off block. This is skipped when the help system is absent.
  if (game.doc) game.doc->add_entry_alias("nodes", kGoldenRail, "nodes", kGoldenRailOn);
}

}  // namespace survival
