// The glass file: glass and the stained glass colours with their recipes and help.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/glass.h"
#include "survival/game.h"

namespace survival {

namespace {

// Defines plain glass and a table of stained colours, then registers each block with its help and,
// for the stained ones, a recipe. load_nodes_glass starts the work: plain glass goes in first,
// then each row of kColours passes through add_stained_glass, and both paths take their common
// properties from glass_def. Stained glass shares a single help entry, held by the block whose id
// equals kEntryColour. The other colours suppress their own entry, and glass_help_aliases supplies
// the pairs that lead them to the shared one once the blocks are registered.
constexpr const char* kGlass = "vkr_core:glass";
// Must be an id in kColours. Registration and the alias list both compare against it, so with an
// unlisted value no block would carry the entry and the aliases would point at an unregistered
// name.
constexpr const char* kEntryColour = "yellow";

// The id forms the block name and the texture name, while the dye is a full item name that need
// not match it: "lime" is made with vkr_dye:green, and "green" with vkr_dye:dark_green.
struct StainedGlassRow {
  const char* id;
  const char* description;
  const char* dye;
  const char* colour_group;
};

// The registration order of the colours.
constexpr StainedGlassRow kColours[] = {
    {"red", "Red Stained Glass", "vkr_dye:red", "unicolor_red"},
    {"green", "Green Stained Glass", "vkr_dye:dark_green", "unicolor_dark_green"},
    {"blue", "Blue Stained Glass", "vkr_dye:blue", "unicolor_blue"},
    {"light_blue", "Light Blue Stained Glass", "vkr_dye:lightblue", "unicolor_light_blue"},
    {"black", "Black Stained Glass", "vkr_dye:black", "unicolor_black"},
    {"white", "White Stained Glass", "vkr_dye:white", "unicolor_white"},
    {"yellow", "Yellow Stained Glass", "vkr_dye:yellow", "unicolor_yellow"},
    {"brown", "Brown Stained Glass", "vkr_dye:brown", "unicolor_dark_orange"},
    {"orange", "Orange Stained Glass", "vkr_dye:orange", "unicolor_orange"},
    {"pink", "Pink Stained Glass", "vkr_dye:pink", "unicolor_light_red"},
    {"gray", "Grey Stained Glass", "vkr_dye:dark_grey", "unicolor_darkgrey"},
    {"lime", "Lime Stained Glass", "vkr_dye:green", "unicolor_green"},
    {"silver", "Light Grey Stained Glass", "vkr_dye:grey", "unicolor_grey"},
    {"magenta", "Magenta Stained Glass", "vkr_dye:magenta", "unicolor_red_violet"},
    {"purple", "Purple Stained Glass", "vkr_dye:violet", "unicolor_violet"},
    {"cyan", "Cyan Stained Glass", "vkr_dye:cyan", "unicolor_cyan"},
};

std::string stained_name(const std::string& id) { return "vkr_core:glass_" + id; }

engine::NodeDef glass_def(const std::string& name, const std::string& description,
                          const std::string& texture) {
  engine::NodeDef def;
  def.name = name;
  def.description = description;
  def.drawtype = "glasslike";
  def.tiles = {texture};
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  def.stack_max = 64;
  def.groups = {{"handy", 1}, {"glass", 1}, {"building_block", 1}, {"material_glass", 1}};
  // The dig tests rely on this drop: glass leaves nothing behind, whether dug by hand or with a
  // diamond pick.
  def.drop = engine::Drop(std::string());
  def.sounds = VkrSounds::node_sound_glass_defaults();
  vkr_autogroup::kHardness.set(def, 0.3);
  vkr_autogroup::kBlastResistance.set(def, 1.5);
  return def;
}

}  // namespace

void add_stained_glass(Game& game, const std::string& description, const std::string& dye,
                       const std::string& /*colour_group: kept off the block*/,
                       const std::string& colour_id) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  const std::string name = stained_name(colour_id);
  engine::NodeDef def = glass_def(name, description, "vkr_core_glass_" + colour_id + ".png");
  // Set for the stained blocks alone; plain glass keeps the default of the definition.
  def.use_texture_alpha = "blend";
  if (colour_id == kEntryColour) {
    doc_items::kEntryName.set(def, tr("Stained Glass"));
    doc_items::kLongdesc.set(def, tr("Stained glass is a decorative and mostly transparent "
                                     "block which comes in various different colors."));
  } else {
    doc_items::kCreateEntry.set(def, false);
  }
  s.registry().register_block(def);
  // The count is part of the output string: eight glass around one red dye give
  // "vkr_core:glass_red 8", so no glass is lost in colouring.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      name + " 8", {{kGlass, kGlass, kGlass}, {kGlass, dye, kGlass}, {kGlass, kGlass, kGlass}}));
}

// Skips the entry colour, since an entry must not be an alias of itself; 16 rows give 15 pairs,
// such as (vkr_core:glass_yellow, vkr_core:glass_red).
std::vector<std::pair<std::string, std::string>> glass_help_aliases() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const StainedGlassRow& row : kColours)
    if (std::string(row.id) != kEntryColour)
      out.emplace_back(stained_name(kEntryColour), stained_name(row.id));
  return out;
}

// The help object may be null, in which case the blocks and recipes are still registered and the
// aliases are left out.
void load_nodes_glass(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  engine::NodeDef glass = glass_def(kGlass, tr("Glass"), "default_glass.png");
  doc_items::kLongdesc.set(glass, tr("A decorative and mostly transparent block."));
  s.registry().register_block(glass);
  for (const StainedGlassRow& row : kColours)
    add_stained_glass(game, tr(row.description), row.dye, row.colour_group, row.id);
  // The other colours of stained glass open the help entry of the first colour.
  if (game.doc)
    for (const auto& [entry, alias] : glass_help_aliases())
      game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace survival
