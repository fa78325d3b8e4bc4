// Wool and carpets: one row per kind walked over the colour table, then their recipes.
#include "survival/ITEMS/vkr_wool/vkr_wool.h"
#include "survival/HELP/doc/doc.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/game.h"

namespace survival {

namespace {

// The colour whose blocks carry the help entry of their kind; it is also the wool that the
// other colours are dyed from.
constexpr const char* kEntryColour = "white";
constexpr const char* kWhiteWool = "vkr_wool:white";
constexpr const char* kString = "vkr_mobitems:string";
// A carpet is one sixteenth of a block thick: its box runs from the bottom face at -8/16 up to
// -7/16.
constexpr double kCarpetTop = -7.0 / 16.0;

// Each row is combined with each colour. The `wool` and `carpet` groups set in the rows are also
// what kFuels burns by, so a change to either group must be made in both tables.
struct KindRow {
  const char* suffix;  // the item name after the colour id
  const char* kind;    // the description's kind word
  engine::Groups groups;
  double hardness;
  double blast_resistance;
  bool carpet;
  const char* longdesc;
};

// In registration order within each colour.
const KindRow kKinds[] = {
    {.suffix = "",
     .kind = "Wool",
     .groups =
         {{"handy", 1}, {"shearsy_wool", 1}, {"flammable", 1}, {"wool", 1}, {"building_block", 1}},
     .hardness = 0.8,
     .blast_resistance = 4,
     .carpet = false,
     .longdesc = "Wool is a decorative block which comes in many different colors."},
    {.suffix = "_carpet",
     .kind = "Carpet",
     .groups = {{"handy", 1},
                {"carpet", 1},
                {"attached_node", 1},
                {"dig_by_water", 1},
                {"deco_block", 1}},
     .hardness = 0.1,
     .blast_resistance = 0.5,
     .carpet = true,
     .longdesc = "Carpets are thin floor covers which come in many different colors."},
};

struct FuelRow {
  const char* group;
  double burn_time;
};
constexpr FuelRow kFuels[] = {{"group:wool", 5}, {"group:carpet", 3}};

// An empty suffix names the wool block itself; "light_blue" with "_carpet" gives
// vkr_wool:light_blue_carpet.
std::string wool_name(const char* colour, const char* suffix) {
  return std::string("vkr_wool:") + colour + suffix;
}

// Builds the definition and leaves registering to the caller. Colour word and kind word are joined
// before translation, so the translator is given the whole phrase and not its two halves.
engine::NodeDef wool_def(Game& game, const KindRow& kind, const BlockColour& colour) {
  const engine::Translator tr = game.server().translator("vkr_wool");
  engine::NodeDef def;
  def.name = wool_name(colour.id, kind.suffix);
  def.description = tr(std::string(colour.word) + " " + kind.kind);
  def.groups = kind.groups;
  def.stack_max = 64;
  def.tiles = {colour.wool_image};
  def.ground_content = false;
  def.sounds = VkrSounds::node_sound_defaults();
  vkr_autogroup::kHardness.set(def, kind.hardness);
  vkr_autogroup::kBlastResistance.set(def, kind.blast_resistance);
  // Since a carpet does not block movement, update_wall does not count it as a neighbour of a
  // wall.
  if (kind.carpet) {
    def.drawtype = "nodebox";
    def.box =
        engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, kCarpetTop, 0.5}}});
    def.wield_image = colour.wool_image;
    def.wield_scale = {1, 1, 0.5};
    def.blocks_movement = false;
    def.carries_light = true;
    def.sunlight_passes = true;
  }
  // Both are C strings, so one is turned into a std::string to compare the text and not the
  // addresses.
  if (std::string(colour.id) == kEntryColour) {
    doc_items::kEntryName.set(def, tr(kind.kind));
    doc_items::kLongdesc.set(def, tr(kind.longdesc));
  } else {
    // These blocks reach the white one's entry through the pairs of wool_help_aliases, which has
    // to leave out the same colour.
    doc_items::kCreateEntry.set(def, false);
  }
  return def;
}

// For cyan, its dye and one white wool in any arrangement give vkr_wool:cyan, and two of that side
// by side give three vkr_wool:cyan_carpet. White takes part in the carpet recipe but not in the
// dyeing.
void register_recipes(Game& game) {
  engine::Crafting& crafting = game.server().crafting();
  for (const BlockColour& c : kBlockColours) {
    const std::string wool = wool_name(c.id, "");
    // White wool comes from string only, and coloured wool is dyed from white wool only.
    if (wool != kWhiteWool)
      crafting.register_craft(engine::CraftRecipe::shapeless(wool, {c.dye, kWhiteWool}));
    crafting.register_craft(
        engine::CraftRecipe::shaped(wool_name(c.id, "_carpet") + " 3", {{wool, wool}}));
  }
  crafting.register_craft(
      engine::CraftRecipe::shaped(kWhiteWool, {{kString, kString}, {kString, kString}}));
  for (const FuelRow& f : kFuels)
    crafting.register_craft(engine::CraftRecipe::fuel(f.group, f.burn_time));
}

void add_help_aliases(Game& game) {
  if (!game.doc) return;  // no help in the game, nothing to point at
  for (const auto& [entry, alias] : wool_help_aliases())
    game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace

// Needs no game, only the two tables. With 16 colours it gives 2 x 15 = 30 pairs, the wool ones
// first; the red carpet appears as (vkr_wool:white_carpet, vkr_wool:red_carpet).
std::vector<std::pair<std::string, std::string>> wool_help_aliases() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const KindRow& kind : kKinds)
    for (const BlockColour& colour : kBlockColours)
      if (std::string(colour.id) != kEntryColour)
        out.emplace_back(wool_name(kEntryColour, kind.suffix), wool_name(colour.id, kind.suffix));
  return out;
}

// game.doc must be set before this runs, or the aliases are skipped without notice.
void load_vkr_wool(Game& game) {
  engine::Registry& reg = game.server().registry();
  // Colour is the outer loop, so the wool and the carpet of one colour are registered one after
  // the other.
  for (const BlockColour& colour : kBlockColours)
    for (const KindRow& kind : kKinds) reg.register_block(wool_def(game, kind, colour));
  register_recipes(game);
  add_help_aliases(game);
}

}  // namespace survival
