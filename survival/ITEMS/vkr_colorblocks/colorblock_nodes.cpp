// The coloured block definitions: one row per kind, walked over the colour table.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_colorblocks/colorblocks_internal.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/game.h"

namespace survival {

namespace {

// The colour whose blocks carry the help entry of their kind.
constexpr const char* kEntryColour = "yellow";
constexpr const char* kPackagePrefix = "vkr_colorblocks:";

// What a kind needs beyond its row: Glazed gets six turned tiles and a facing state, Powder gets
// the water-aware place handler and the name of its concrete, None gets nothing more.
enum class Special { None, Glazed, Powder };

// One kind of block, from which `coloured_def` makes a definition per colour. The rows use
// designated initialisers, which C++ requires in declaration order, so moving a field here means
// moving it in every row.
struct KindRow {
  const char* prefix;        // the item name before the colour id
  const char* kind;          // the description's kind word
  // Kept apart from `prefix` because the two can differ: red terracotta is the item
  // `hardened_clay_red` but uses the image `hardened_clay_stained_red.png`.
  const char* image_prefix;  // the image name before the colour id (".png" follows)
  engine::Groups groups;
  double hardness;
  double blast_resistance;
  bool ground_content;
  // Called with an empty table when a definition is built, so a block gets the plain default
  // sounds of its material.
  VkrSounds::Table (*sounds)(VkrSounds::Table);
  Special special;
  // This name and `longdesc` reach only the yellow block of the kind, so they describe the kind
  // and not one colour.
  const char* entry_name;
  const char* longdesc;
};

// Shared by the uncoloured block and the stained row. It has to stay above `kKinds`, whose first
// row copies it during initialisation; objects in one source file are initialised from top to
// bottom.
const engine::Groups kTerracottaGroups = {
    {"pickaxey", 1}, {"hardened_clay", 1}, {"building_block", 1}, {"material_stone", 1}};

// In registration order within each colour.
const KindRow kKinds[] = {
    {.prefix = "hardened_clay_",
     .kind = "Terracotta",
     .image_prefix = "hardened_clay_stained_",
     .groups = kTerracottaGroups,
     .hardness = 1.25,
     .blast_resistance = 21,
     .ground_content = true,
     .sounds = VkrSounds::node_sound_stone_defaults,
     .special = Special::None,
     .entry_name = "Colored Terracotta",
     .longdesc = "Colored terracotta is a decorative block which comes in many different colors."},
    {.prefix = "glazed_terracotta_",
     .kind = "Glazed Terracotta",
     .image_prefix = "vkr_colorblocks_glazed_terracotta_",
     .groups = {{"handy", 1},
                {"pickaxey", 1},
                {"glazed_terracotta", 1},
                {"building_block", 1},
                {"material_stone", 1}},
     .hardness = 1.4,
     .blast_resistance = 7,
     .ground_content = false,
     .sounds = VkrSounds::node_sound_stone_defaults,
     .special = Special::Glazed,
     .entry_name = "Glazed Terracotta",
     .longdesc = "Glazed terracotta is a decorative block with a complex pattern. It can be "
                 "rotated by placing "
                 "it in different "
                 "directions."},
    {.prefix = "concrete_powder_",
     .kind = "Concrete Powder",
     .image_prefix = "vkr_colorblocks_concrete_powder_",
     .groups = {{"handy", 1},
                {"shovely", 1},
                {"concrete_powder", 1},
                {"building_block", 1},
                {"falling_node", 1},
                {"material_sand", 1}},
     .hardness = 0.5,
     .blast_resistance = 2.5,
     .ground_content = false,
     .sounds = VkrSounds::node_sound_sand_defaults,
     .special = Special::Powder,
     .entry_name = "Concrete Powder",
     .longdesc =
         "Concrete powder is used for creating concrete, but it can also be used as decoration "
         "itself. "
         "It comes in "
         "different colors. Concrete powder turns into concrete of the same color when it comes in "
         "contact with water."},
    {.prefix = "concrete_",
     .kind = "Concrete",
     .image_prefix = "vkr_colorblocks_concrete_",
     .groups = {{"handy", 1},
                {"pickaxey", 1},
                {"concrete", 1},
                {"building_block", 1},
                {"material_stone", 1}},
     .hardness = 1.8,
     .blast_resistance = 9,
     .ground_content = false,
     .sounds = VkrSounds::node_sound_stone_defaults,
     .special = Special::None,
     .entry_name = "Concrete",
     .longdesc =
         "Concrete is a decorative block which comes in many different colors. It is notable for "
         "having a very strong and "
         "clean color."},
};

// Joins the package prefix, kind prefix and colour id: `concrete_powder_` and `light_blue` give
// `vkr_colorblocks:concrete_powder_light_blue`. The kind prefix must bring its own trailing
// underscore.
std::string block_name(const char* prefix, const char* colour) {
  return std::string(kPackagePrefix) + prefix + colour;
}

// Fills what the uncoloured and the coloured blocks have in common. Hardness and blast resistance
// are stored through the vkr_autogroup fields; tiles, sounds and help texts are left to the
// caller.
engine::NodeDef base_def(const std::string& name, const std::string& description,
                         const engine::Groups& groups, double hardness, double blast_resistance) {
  engine::NodeDef def;
  def.name = name;
  def.description = description;
  def.groups = groups;
  def.stack_max = 64;
  vkr_autogroup::kHardness.set(def, hardness);
  vkr_autogroup::kBlastResistance.set(def, blast_resistance);
  return def;
}

// The glazed pattern on top, bottom, +X, -X, +Z and -Z: unturned, unturned, 180, unturned,
// 270 and 90 degrees counter-clockwise.
std::vector<std::string> glazed_tiles(const std::string& image) {
  // Every face uses the same image file; the turns are texture modifiers appended to its name, so
  // no rotated images are needed.
  return {image,
          image,
          image + "^[transformR180",
          image,
          image + "^[transformR270",
          image + "^[transformR90"};
}

// Builds the definition in layers: the common base, then the row's image and sounds, then the
// extras of its special kind, and last the help fields, which depend on the colour alone.
engine::NodeDef coloured_def(Game& game, const KindRow& kind, const BlockColour& colour) {
  const engine::Translator tr = game.server().translator("vkr_colorblocks");
  engine::NodeDef def =
      base_def(block_name(kind.prefix, colour.id), tr(std::string(colour.word) + " " + kind.kind),
               kind.groups, kind.hardness, kind.blast_resistance);
  const std::string image = std::string(kind.image_prefix) + colour.id + ".png";
  def.tiles = {image};
  def.ground_content = kind.ground_content;
  def.sounds = kind.sounds({});
  // Replaces the single tile set above. The facing state is what lets a placed block be rotated,
  // as its help text promises.
  if (kind.special == Special::Glazed) {
    def.tiles = glazed_tiles(image);
    def.state_mode = engine::StateMode::Facing;
  } else if (kind.special == Special::Powder) {
    def.on_place = concrete_powder_place_handler(game);
    // Only a name is stored: powder precedes concrete in `kKinds`, so the concrete is not
    // registered yet. The hardening code looks the name up when it is needed and does nothing if
    // no such block exists. The literal must match the prefix of the concrete row.
    vkr_colorblocks::kHardenTo.set(def, block_name("concrete_", colour.id));
  }
  // Turned into a string so that the text is compared and not two pointers.
  if (std::string(colour.id) == kEntryColour) {
    doc_items::kEntryName.set(def, tr(kind.entry_name));
    doc_items::kLongdesc.set(def, tr(kind.longdesc));
  } else {
    // Without an entry of its own, the block relies on the pair that `colorblocks_help_aliases`
    // gives for it, which applies the same colour test.
    doc_items::kCreateEntry.set(def, false);
  }
  return def;
}

}  // namespace

void register_colorblock_nodes(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_colorblocks");
  // The uncoloured block has no colour id or special kind, so it is built here outside the table.
  // Its 1.25 and 21 repeat the stained row's numbers; a change meant for all terracotta has to be
  // made in both places.
  engine::NodeDef plain = base_def(std::string(kPackagePrefix) + "hardened_clay", tr("Terracotta"),
                                   kTerracottaGroups, 1.25, 21);
  plain.tiles = {"hardened_clay.png"};
  plain.sounds = VkrSounds::node_sound_stone_defaults();
  doc_items::kLongdesc.set(
      plain, tr("Terracotta is a basic building material. It comes in many different colors."));
  s.registry().register_block(plain);
  // Colours run outside and kinds inside, so all the kinds of one colour are registered together
  // before the next colour begins.
  for (const BlockColour& colour : kBlockColours)
    for (const KindRow& kind : kKinds)
      s.registry().register_block(coloured_def(game, kind, colour));
}

// Pairs the yellow block of a kind, first, with another colour of that kind, second, such as
// `concrete_yellow` with `concrete_red`, both with the package prefix. Yellow is left out because
// it carries the entry itself, and uncoloured terracotta because it has its own.
std::vector<std::pair<std::string, std::string>> colorblocks_help_aliases() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const KindRow& kind : kKinds)
    for (const BlockColour& colour : kBlockColours)
      if (std::string(colour.id) != kEntryColour)
        out.emplace_back(block_name(kind.prefix, kEntryColour), block_name(kind.prefix, colour.id));
  return out;
}

}  // namespace survival
