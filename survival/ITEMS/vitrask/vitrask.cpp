/*
 * Registers thin panes in pairs, a flat plate that turns with its facing and a joined block with
 * arms towards its neighbours, and swaps one for the other as the surroundings change.
 * load_vitrask fills a definition for each family and passes it to register_pane, which creates
 * both blocks, their aliases, the recipe and the help link. After that the place and dig hooks
 * call update_pane, which counts the joining horizontal neighbours and picks the shape. The two
 * names must differ only by the "_flat" ending, because update_pane derives one from the other.
 */
#include "survival/ITEMS/vitrask/vitrask.h"

#include <string>

#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// What a connected pane joins besides other panes.
constexpr const char* kJoinGroups[] = {"pane", "stone", "glass", "wood", "tree"};
// The four horizontal directions in facing order: +Z, +X, -Z, -X.
constexpr v3i kDirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
// Half the plate's thickness: 1/32 on either side of the middle makes a plate 1/16 of a block
// thick.
constexpr double kHalf = 1.0 / 32;

// The colour is a key spliced into block, texture and recipe names, while the description is the
// text shown. They need not agree: "silver" is shown as Light Grey.
struct StainedRow {
  const char* colour;
  const char* description;
};

constexpr StainedRow kStained[] = {
    {"red", "Red Stained Glass Pane"},           {"green", "Green Stained Glass Pane"},
    {"blue", "Blue Stained Glass Pane"},         {"light_blue", "Light Blue Stained Glass Pane"},
    {"black", "Black Stained Glass Pane"},       {"white", "White Stained Glass Pane"},
    {"yellow", "Yellow Stained Glass Pane"},     {"brown", "Brown Stained Glass Pane"},
    {"orange", "Orange Stained Glass Pane"},     {"pink", "Pink Stained Glass Pane"},
    {"gray", "Grey Stained Glass Pane"},         {"lime", "Lime Stained Glass Pane"},
    {"silver", "Light Grey Stained Glass Pane"}, {"magenta", "Magenta Stained Glass Pane"},
    {"purple", "Purple Stained Glass Pane"},     {"cyan", "Cyan Stained Glass Pane"},
};
// The one stained colour with a help entry of its own; the others are aliased to it.
constexpr const char* kEntryColour = "yellow";

// Sets what the flat and the joined block have in common; the caller adds groups, shape, drop and
// help fields.
engine::NodeDef pane_base(const vitrask::PaneDefinition& d, const std::string& name) {
  engine::NodeDef def;
  def.name = ":" + name;
  def.description = d.description;
  def.drawtype = "nodebox";
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  // Block tiles run top, bottom, then four sides, while the definition stores sides, bottom, top,
  // hence the reversed indexes.
  def.tiles = {d.textures[2], d.textures[1], d.textures[0],
               d.textures[0], d.textures[0], d.textures[0]};
  if (d.use_texture_alpha) def.use_texture_alpha = "blend";
  def.sounds = d.sounds;
  vkr_autogroup::kBlastResistance.set(def, d.blast_resistance);
  vkr_autogroup::kHardness.set(def, d.hardness);
  return def;
}

// An unregistered block joins nothing. Both pane shapes carry the "pane" group, so reshaping a
// pane does not change whether its neighbours join it.
bool joins(engine::Server& s, v3i pos) {
  const engine::NodeDef* def = s.registry().block(s.map().get_block(pos).name);
  if (!def) return false;
  for (const char* g : kJoinGroups)
    if (def->group(g) > 0) return true;
  return false;
}

}  // namespace

void vitrask::register_pane(Game& game, const std::string& name, const PaneDefinition& d) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const std::string flat_name = "vitrask:" + name + "_flat", joined_name = "vitrask:" + name;
  // Both shapes share this drop, so by default a joined pane also gives back the flat item.
  const engine::Drop drop = engine::Drop(d.drop.value_or(flat_name));

  engine::NodeDef flat = pane_base(d, flat_name);
  // The family's groups are assigned first, as the assignment would wipe out groups added earlier.
  flat.groups = d.groups;
  flat.groups["pane"] = 1;
  flat.groups["deco_block"] = 1;
  flat.state_mode = engine::StateMode::Facing;
  // At facing 0 the plate spans the cell along X and is thin along Z, which update_pane relies on
  // when it picks a facing.
  flat.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -kHalf}, {0.5, 0.5, kHalf}}});
  flat.join_sides = {"left", "right"};
  flat.inventory_image = d.inventory_image;
  flat.wield_image = d.inventory_image;
  flat.drop = drop;
  if (d.create_entry) doc_items::kCreateEntry.set(flat, *d.create_entry);
  if (!d.entry_name.empty()) doc_items::kEntryName.set(flat, d.entry_name);
  if (!d.longdesc.empty()) doc_items::kLongdesc.set(flat, d.longdesc);
  if (!d.usagehelp.empty()) doc_items::kUsagehelp.set(flat, d.usagehelp);
  reg.register_block(flat);

  engine::NodeDef joined = pane_base(d, joined_name);
  joined.groups = d.groups;
  joined.groups["pane"] = 1;
  joined.groups["not_in_creative_inventory"] = 1;
  engine::NodeBox box;
  box.type = engine::NodeBox::Type::Connected;
  // A thin centre post. Each arm below starts at the post's face and ends at the cell's edge, so
  // the boxes meet without overlapping.
  box.fixed = {engine::Box{{-kHalf, -0.5, -kHalf}, {kHalf, 0.5, kHalf}}};
  box.connect["front"] = {engine::Box{{-kHalf, -0.5, -0.5}, {kHalf, 0.5, -kHalf}}};
  box.connect["left"] = {engine::Box{{-0.5, -0.5, -kHalf}, {-kHalf, 0.5, kHalf}}};
  box.connect["back"] = {engine::Box{{-kHalf, -0.5, kHalf}, {kHalf, 0.5, 0.5}}};
  box.connect["right"] = {engine::Box{{kHalf, -0.5, -kHalf}, {0.5, 0.5, kHalf}}};
  joined.box = box;
  // Uses the same groups as joins(), so the arms drawn and the shape update_pane picks follow one
  // rule.
  for (const char* g : kJoinGroups) joined.joins.push_back(std::string("group:") + g);
  joined.drop = drop;
  doc_items::kCreateEntry.set(joined, false);
  reg.register_block(joined);

  for (int i = 1; i <= 15; ++i)
    reg.register_alias(joined_name + "_" + std::to_string(i), flat_name);
  if (!d.recipe.empty())
    s.crafting().register_craft(engine::CraftRecipe::shaped(flat_name + " 16", d.recipe));
  // An unset create_entry counts as yes, so only an explicit false skips the link.
  if (game.doc && d.create_entry.value_or(true))
    game.doc->add_entry_alias("nodes", flat_name, "nodes", joined_name);
}

// Works from the current neighbours alone, so it may run again at any time and does nothing once
// the shape fits.
void vitrask::update_pane(engine::Server& s, v3i pos) {
  const engine::Node node = s.map().get_block(pos);
  if (s.registry().group_rating(node.name, "pane") == 0) return;
  // Reduces either shape to the joined name: "vitrask:bar_flat" becomes "vitrask:bar", which stays
  // as it is.
  std::string base = node.name;
  if (base.size() > 5 && base.compare(base.size() - 5, 5, "_flat") == 0)
    base.resize(base.size() - 5);
  // Starting from the present state lets a pane without joining neighbours keep its facing.
  int count = 0, last = node.state, first = -1;
  for (int d = 0; d < 4; ++d)
    if (joins(s, pos + kDirs[d])) {
      ++count;
      if (first < 0) first = d;
      last = d;
    }
  // One neighbour, or two opposite ones, keep the plate flat and in line with them. Neighbours at
  // +Z and -Z are directions 0 and 2, so the state is (2 + 1) % 4 = 3, an odd facing that runs
  // along Z. Directions 0 and 3 differ by 3, a corner, and so take the joined block, as do three
  // or four neighbours.
  engine::Node result{base + "_flat", node.light, 0};
  if (count == 0)
    result.state = static_cast<uint8_t>(last);
  else if (count == 1 || (count == 2 && last - first == 2))
    result.state = static_cast<uint8_t>((last + 1) % 4);
  else
    result = engine::Node{base, node.light, 0};
  // Writes only a real change, so an unchanged pane causes no map update.
  if (result.name != node.name || result.state != node.state) s.map().set_block(pos, result);
}

void load_vitrask(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vitrask");
  // Two rows of three of the same material.
  auto grid = [](const std::string& m) {
    return std::vector<std::vector<std::string>>{{m, m, m}, {m, m, m}};
  };

  vitrask::PaneDefinition bars;
  bars.description = tr("Iron Bars");
  bars.longdesc = tr("Iron bars neatly connect to their neighbors as you build them.");
  bars.textures[0] = bars.textures[1] = "vitrask_pane_iron.png";
  bars.textures[2] = "vitrask_top_iron.png";
  bars.inventory_image = bars.textures[0];
  bars.groups = {{"pickaxey", 1}};
  bars.sounds = VkrSounds::node_sound_metal_defaults();
  bars.blast_resistance = 30;
  bars.hardness = 5;
  bars.recipe = grid("vkr_core:iron_ingot");
  vitrask::register_pane(game, "bar", bars);

  vitrask::PaneDefinition glass;
  glass.description = tr("Glass Pane");
  glass.longdesc = tr(
      "Glass panes are thin layers of glass which neatly connect to their neighbors as you build "
      "them.");
  glass.textures[0] = glass.textures[1] = "default_glass.png";
  glass.textures[2] = "vitrask_top_glass_natural.png";
  glass.inventory_image = glass.textures[0];
  glass.groups = {{"handy", 1}, {"material_glass", 1}};
  glass.use_texture_alpha = true;
  glass.sounds = VkrSounds::node_sound_glass_defaults();
  glass.drop = "";
  glass.blast_resistance = 1.5;
  glass.hardness = 0.3;
  glass.recipe = grid("vkr_core:glass");
  vitrask::register_pane(game, "pane_natural", glass);

  for (const StainedRow& row : kStained) {
    const std::string colour = row.colour;
    // Starts as a copy of the glass pane, keeping its groups, sounds, drop and strength; only what
    // depends on the colour is replaced.
    vitrask::PaneDefinition d = glass;
    d.description = tr(row.description);
    d.textures[0] = d.textures[1] = "vkr_core_glass_" + colour + ".png";
    d.textures[2] = "vitrask_top_glass_" + colour + ".png";
    d.inventory_image = d.textures[0];
    d.recipe = grid("vkr_core:glass_" + colour);
    if (colour == kEntryColour) {
      d.entry_name = tr("Stained Glass Pane");
      d.longdesc =
          tr("Stained glass panes are thin layers of stained glass which neatly connect to their "
             "neighbors as you build them. They come in many different colors.");
    } else {
      // The copied glass text has to go. Refusing an entry also makes register_pane skip its help
      // link, so both shapes are linked to the yellow entry below.
      d.longdesc.clear();
      d.create_entry = false;
    }
    vitrask::register_pane(game, "pane_" + colour, d);
    // The other colours open the yellow pane's entry.
    if (game.doc && colour != kEntryColour) {
      const std::string entry = std::string("vitrask:pane_") + kEntryColour + "_flat";
      game.doc->add_entry_alias("nodes", entry, "nodes", "vitrask:pane_" + colour + "_flat");
      game.doc->add_entry_alias("nodes", entry, "nodes", "vitrask:pane_" + colour);
    }
  }

  // A new pane can change its own shape and those of its four horizontal neighbours, but no
  // further, since a reshaped pane still joins as before.
  s.hooks().place_block.push_back([&s](v3i pos, const engine::Node&, const engine::ObjectRef&,
                                       const engine::Node&, const engine::ItemStack&,
                                       const engine::PointedThing&) {
    vitrask::update_pane(s, pos);
    for (const v3i& d : kDirs) vitrask::update_pane(s, pos + d);
    return false;
  });
  // The dug cell itself needs no reshaping, only the panes that may have lost a neighbour.
  s.hooks().dig_block.push_back([&s](v3i pos, const engine::Node&, const engine::ObjectRef&) {
    for (const v3i& d : kDirs) vitrask::update_pane(s, pos + d);
  });
}

}  // namespace survival
