// The pressure plates: registration of each kind and the check that presses and releases.
#include "survival/ITEMS/REDSTONE/ohmlinks_pressureplates/ohmlinks_pressureplates.h"

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs_fields.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;

namespace ohmlinks_pressureplates {

// For example, kind "wood" gives "ohmlinks_pressureplates:pressure_plate_wood_off" when released.
// register_plate and check_plate build the same names by hand from the basename, so a change to
// the prefix or the two suffixes has to be made in all three places.
std::string plate_name(const std::string& kind, bool pressed) {
  return "ohmlinks_pressureplates:pressure_plate_" + kind + (pressed ? "_on" : "_off");
}

}  // namespace ohmlinks_pressureplates

namespace {

// The pointers refer to string literals, so copying a PlateKind into a callback, as register_plate
// does, is cheap and leaves nothing dangling.
struct PlateKind {
  const char* kind;
  const char* description;
  const char* texture;
  const char* material;
  bool wood;  // pressed by anything; else by players and creatures only
};

constexpr PlateKind kKinds[] = {
    {"wood", "Oak Pressure Plate", "default_wood.png", "vkr_core:wood", true},
    {"acaciawood", "Acacia Pressure Plate", "default_acacia_wood.png", "vkr_core:acaciawood", true},
    {"birchwood", "Birch Pressure Plate", "vkr_core_planks_birch.png", "vkr_core:birchwood", true},
    {"darkwood", "Dark Oak Pressure Plate", "vkr_core_planks_big_oak.png", "vkr_core:darkwood",
     true},
    {"sprucewood", "Spruce Pressure Plate", "vkr_core_planks_spruce.png", "vkr_core:sprucewood",
     true},
    {"junglewood", "Jungle Pressure Plate", "default_junglewood.png", "vkr_core:junglewood", true},
    {"stone", "Stone Pressure Plate", "default_stone.png", "vkr_core:stone", false},
};

// A plate without a record, which is how the wooden ones are registered, accepts every object.
// With a record, one matching key is enough. An object with no entity behind it can only match as
// a player, and an entity that isn't flagged as a mob, such as a dropped item, fails on the stone
// plate.
bool presses(const Value& record, const engine::ObjectRef& obj) {
  if (!record.is_table() || record["any"].truthy()) return true;
  if (record["player"].truthy() && obj->is_player()) return true;
  if (record["mob"].truthy())
    if (engine::Entity* e = obj->entity()) return vkr_mobs::kIsMob.get(*e);
  return false;
}

// The check of one plate: true runs it again after the interval.
bool check_plate(Game& game, v3i pos) {
  engine::Server& s = game.server();
  Ohmlink& o = *game.ohmlink;
  const Node node = s.map().get_block(pos);
  const engine::NodeDef* def = s.registry().block(node.name);
  // Returning false ends the timer. That happens when the block is unknown or carries no basename,
  // for instance because something else now occupies the position.
  if (!def) return false;
  const std::string base = ohmlinks_pressureplates::kBasename.get(*def);
  if (base.empty()) return false;
  const Value record = ohmlinks_pressureplates::kActivatedBy.get(*def);
  const std::vector<engine::ObjectRef> objects =
      s.entities().objects_in_radius(engine::v3f(pos), 1.0);
  if (o.is_receptor_on(node.name)) {
    bool held = false;
    for (const engine::ObjectRef& obj : objects)
      if (obj && presses(record, obj)) held = true;
    // The whole list is scanned before releasing, so one object leaving doesn't release a plate
    // that another still holds.
    if (!held) {
      // The basename is the part shared by both states, so the swap only exchanges the suffix. The
      // same rule set, pplate, is passed on press and release so that both reach the same
      // neighbours.
      s.map().set_block(pos, Node{base + "_off", 0, 0});
      o.receptor_off(pos, o.rules.pplate);
    }
  } else {
    for (const engine::ObjectRef& obj : objects) {
      if (!obj || !presses(record, obj)) continue;
      const double y = obj->get_pos().y;
      // Both bounds are excluded: for a plate at y = 10 an object at 9.5 presses it, but one at
      // exactly 9 or 10 does not.
      if (y > pos.y - 1 && y < pos.y) {
        s.map().set_block(pos, Node{base + "_on", 0, 0});
        o.receptor_on(pos, o.rules.pplate);
        // One object is enough. Going on would set the block and send the signal again for each
        // further object.
        break;
      }
    }
  }
  return true;
}

// The box is 14/16 wide and rises from the bottom face of the block at -0.5. A height of 1/16 puts
// its top at -0.4375, and 1/32 puts it at -0.46875.
engine::NodeBox plate_box(float height) {
  engine::NodeBox b;
  b.type = engine::NodeBox::Type::Fixed;
  b.fixed = {{{-7.0f / 16, -0.5f, -7.0f / 16}, {7.0f / 16, -0.5f + height, 7.0f / 16}}};
  return b;
}

// Builds what both states share in one definition, then lets two small callbacks add the
// differences. The callbacks keep references to the game, its server and its ohmlink object, so
// these must outlive the registered blocks.
void register_plate(Game& game, const PlateKind& k) {
  engine::Server& s = game.server();
  Ohmlink& o = *game.ohmlink;
  const std::string base = "ohmlinks_pressureplates:pressure_plate_" + std::string(k.kind);
  engine::NodeDef common;
  common.name = base;
  common.drawtype = "nodebox";
  common.tiles = {k.texture};
  common.inventory_image = common.wield_image = k.texture;
  common.carries_light = true;
  common.blocks_movement = false;
  common.ground_content = false;
  common.sounds =
      k.wood ? VkrSounds::node_sound_wood_defaults() : VkrSounds::node_sound_stone_defaults();
  if (k.wood)
    common.groups = {{"axey", 1}, {"material_wood", 1}};
  else
    common.groups = {{"pickaxey", 1}, {"material_stone", 1}};
  common.groups["attached_node"] = 1;
  common.groups["dig_by_piston"] = 1;
  vkr_autogroup::kHardness.set(common, 0.5);
  vkr_autogroup::kBlastResistance.set(common, 2.5);
  // Set on the shared definition so that check_plate can find the partner state from either one.
  ohmlinks_pressureplates::kBasename.set(common, base);
  // "any" is left unset here, which makes presses test the player and mob keys one by one.
  if (!k.wood) {
    Value record = Value::table();
    record.set("player", true);
    record.set("mob", true);
    ohmlinks_pressureplates::kActivatedBy.set(common, record);
  }
  // Starts the cycle of checks; after that the true returned by check_plate keeps it going at the
  // same interval.
  common.on_construct = [&s](v3i pos) {
    s.map().timer(pos).start(ohmlinks_pressureplates::kInterval);
  };
  common.on_timer = [&game](v3i pos, double) { return check_plate(game, pos); };

  // k is captured by value because it is a reference parameter, while the inner callback is handed
  // on inside the returned NodeVariant.
  auto variant = [&o, k](bool on) {
    auto apply = [&o, k, on](engine::NodeDef& d) {
      ohmlinks::SignalDef sig;
      sig.receptor = ohmlinks::Receptor{on ? "on" : "off", {o.rules.pplate, {}}};
      ohmlinks::kOhmlinks.set(d, sig);
      d.box = plate_box(on ? 1.0f / 32 : 1.0f / 16);
      d.selection_box = d.box;
      // The group value tells the states apart: 1 is released, 2 is pressed.
      d.groups["pressure_plate"] = on ? 2 : 1;
      // Only the released plate gets a description and help text. The pressed one is hidden from
      // the creative inventory and gets no help entry, which is why load_ohmlinks_pressureplates
      // adds an alias for it.
      if (on) {
        d.groups["not_in_creative_inventory"] = 1;
        doc_items::kCreateEntry.set(d, false);
      } else {
        d.description = k.description;
        doc_items::kLongdesc.set(
            d, std::string(k.wood ? "A wooden pressure plate is a redstone component which "
                                    "supplies its surrounding blocks with redstone power while "
                                    "any movable object (including dropped items, players and "
                                    "mobs) rests on top of it."
                                  : "A stone pressure plate is a redstone component which "
                                    "supplies its surrounding blocks with redstone power while "
                                    "a player or mob stands on top of it. It is not triggered "
                                    "by anything else."));
      }
    };
    return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
  };
  o.register_node(base, common, variant(false), variant(true));
  const std::string released = base + "_off";
  // One row of two blocks of the material yields the released plate; the pressed state has no
  // recipe.
  s.crafting().register_craft(engine::CraftRecipe::shaped(released, {{k.material, k.material}}));
  if (k.wood) s.crafting().register_craft(engine::CraftRecipe::fuel(released, 15));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> pressureplate_help_aliases() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const PlateKind& k : kKinds)
    out.emplace_back(ohmlinks_pressureplates::plate_name(k.kind, false),
                     ohmlinks_pressureplates::plate_name(k.kind, true));
  return out;
}

void load_ohmlinks_pressureplates(Game& game) {
  for (const PlateKind& k : kKinds) register_plate(game, k);
  if (game.doc)  // the variants have no help entry of their own
    for (const auto& [entry, alias] : pressureplate_help_aliases())
      game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace survival
