// The sixteen coloured beds, their recipes and help texts, the names of older worlds, and
// the package loader.
#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_beds/beds_internal.h"
#include "survival/ITEMS/vkr_beds/vkr_beds.h"
#include "survival/game.h"

namespace survival {

namespace beds_internal {

// Cuts whichever suffix the name ends with. "vkr_beds:bed_red_top" has 20 characters and "_top"
// has 4, so the first 16 remain. Both halves of one bed give the same result, which makes it
// usable for comparing them.
std::string bed_of(const std::string& block) {
  for (const char* suffix : {vkr_beds::kFootSuffix, vkr_beds::kHeadSuffix}) {
    const std::string end = suffix;
    // The strict size comparison comes first: it keeps the unsigned subtraction from wrapping on
    // short names, and a name that is nothing but a suffix falls through to "".
    if (block.size() > end.size() && block.compare(block.size() - end.size(), end.size(), end) == 0)
      return block.substr(0, block.size() - end.size());
  }
  return "";
}

std::string usagehelp(const engine::Translator& tr) {
  return tr(
      "To use a bed, stand close to it and right-click the bed to sleep in it. Sleeping only "
      "works when the sun sets, at night or during a thunderstorm. The bed must also be clear of "
      "any danger.");
}

// Two settings are read independently, so there are four possible texts. Both fall back to true,
// which describes a world with respawning at beds and night skipping. The text reflects the
// settings at the time of the call.
std::string longdesc(engine::Server& s, const engine::Translator& tr) {
  std::string text = tr("Beds allow you to sleep at night and make the time pass faster.") + "\n";
  if (!s.settings().get_bool("enable_bed_respawn", true))
    text +=
        tr("You have heard of other worlds in which a bed would set the start point for your "
           "next life. But this world is not one of them.");
  else
    text +=
        tr("By using a bed, you set the starting point for your next life. If you die, you "
           "will start your next life at this bed, unless it is obstructed or destroyed.");
  text += "\n";
  if (!s.settings().get_bool("enable_bed_night_skip", true))
    text += tr("In this world, going to bed won't skip the night, but it will skip thunderstorms.");
  else
    text +=
        tr("Sleeping allows you to skip the night. The night is skipped when all players in "
           "this world went to sleep. The night is skipped after sleeping for a few seconds. "
           "Thunderstorms can be skipped in the same manner.");
  return text;
}

}  // namespace beds_internal

namespace {

// One row of the colour table. The id goes into block names and image names alike, while wool and
// dye are full item names because they do not always follow the id.
struct Colour {
  const char* id;
  const char* description;
  const char* wool;
  const char* dye;
};

// Six dyes are named differently from their bed: grey, silver, green, purple, lime and light_blue.
// Deriving the dye from the id would go wrong, for instance "vkr_dye:green" belongs to the lime
// bed and the green bed takes "vkr_dye:dark_green".
constexpr Colour kColours[] = {
    {"red", "Red Bed", "vkr_wool:red", "vkr_dye:red"},
    {"blue", "Blue Bed", "vkr_wool:blue", "vkr_dye:blue"},
    {"cyan", "Cyan Bed", "vkr_wool:cyan", "vkr_dye:cyan"},
    {"grey", "Grey Bed", "vkr_wool:grey", "vkr_dye:dark_grey"},
    {"silver", "Light Grey Bed", "vkr_wool:silver", "vkr_dye:grey"},
    {"black", "Black Bed", "vkr_wool:black", "vkr_dye:black"},
    {"yellow", "Yellow Bed", "vkr_wool:yellow", "vkr_dye:yellow"},
    {"green", "Green Bed", "vkr_wool:green", "vkr_dye:dark_green"},
    {"magenta", "Magenta Bed", "vkr_wool:magenta", "vkr_dye:magenta"},
    {"orange", "Orange Bed", "vkr_wool:orange", "vkr_dye:orange"},
    {"purple", "Purple Bed", "vkr_wool:purple", "vkr_dye:violet"},
    {"brown", "Brown Bed", "vkr_wool:brown", "vkr_dye:brown"},
    {"pink", "Pink Bed", "vkr_wool:pink", "vkr_dye:pink"},
    {"lime", "Lime Bed", "vkr_wool:lime", "vkr_dye:green"},
    {"light_blue", "Light Blue Bed", "vkr_wool:light_blue", "vkr_dye:lightblue"},
    {"white", "White Bed", "vkr_wool:white", "vkr_dye:white"},
};

// Heights count from the cell's centre, so a top at 0.06 makes the bed 0.56 of a block high.
constexpr double kMattressTop = 0.06;
// Serves as the inner edge of the legs and, negated, as the mattress's underside. 5/16 is 0.3125,
// which leaves legs 3/16 wide and 3/16 high up to the cell's border at 0.5.
constexpr double kLeg = 5.0 / 16;

// Builds the definition for one colour. Help texts and sounds stay unset, so register_bed falls
// back to the package's texts and the wood preset.
BedDef colour_bed(const engine::Translator& tr, const Colour& c) {
  const std::string id = c.id;
  BedDef def;
  def.description = tr(c.description);
  def.inventory_image = def.wield_image = "vkr_beds_bed_" + id + ".png";
  // One help entry stands for the whole set: red carries it under the plain name "Bed", and
  // load_vkr_beds points the halves of the other colours to it.
  if (id == "red") {
    def.entry_name = tr("Bed");
  } else {
    def.create_entry = false;
  }
  const auto png = [&](const std::string& stem) { return stem + id + ".png"; };
  // Top, bottom, right, left (the right mirrored), back, front.
  def.tiles_bottom = {png("vkr_beds_bed_top_bottom_") + "^[transformR90",
                      "default_wood.png^vkr_beds_bed_bottom_bottom.png",
                      png("vkr_beds_bed_side_bottom_r_"),
                      png("vkr_beds_bed_side_bottom_r_") + "^[transformFX",
                      png("vkr_beds_bed_side_top_"),
                      png("vkr_beds_bed_side_bottom_")};
  def.tiles_top = {png("vkr_beds_bed_top_top_") + "^[transformR90",
                   "default_wood.png^vkr_beds_bed_bottom_top.png",
                   png("vkr_beds_bed_side_top_r_"),
                   png("vkr_beds_bed_side_top_r_") + "^[transformFX",
                   png("vkr_beds_bed_side_top_"),
                   png("vkr_beds_bed_side_bottom_")};
  // Drawn for facing 0: the foot's legs at -Z, the head's at +Z.
  const engine::Box mattress{{-0.5, -kLeg, -0.5}, {0.5, kMattressTop, 0.5}};
  // Each half has two legs at its outer end and none at the seam, so the joined bed stands on
  // four.
  def.nodebox_bottom = std::vector<engine::Box>{mattress,
                                                {{-0.5, -0.5, -0.5}, {-kLeg, -kLeg, -kLeg}},
                                                {{kLeg, -0.5, -0.5}, {0.5, -kLeg, -kLeg}}};
  def.nodebox_top = std::vector<engine::Box>{
      mattress, {{-0.5, -0.5, kLeg}, {-kLeg, -kLeg, 0.5}}, {{kLeg, -0.5, kLeg}, {0.5, -kLeg, 0.5}}};
  // A single box down to the floor closes the gap between the legs for pointing and for
  // collisions.
  const engine::Box whole{{-0.5, -0.5, -0.5}, {0.5, kMattressTop, 0.5}};
  def.selectionbox_bottom = def.selectionbox_top = whole;
  def.collisionbox_bottom = def.collisionbox_top = whole;
  // Two rows of three: wool of the bed's own colour above, anything of the wood group below.
  def.recipe = {{c.wool, c.wool, c.wool}, {"group:wood", "group:wood", "group:wood"}};
  return def;
}

}  // namespace

// The settings are declared and game.vkr_beds is created before the loop, which registers through
// that object.
void load_vkr_beds(Game& game) {
  engine::Server& s = game.server();
  s.settings().declare("enable_bed_respawn", engine::Settings::kReadAsBool);
  s.settings().declare("enable_bed_night_skip", engine::Settings::kReadAsBool);
  game.vkr_beds = std::make_unique<VkrBeds>(game);
  const engine::Translator tr = s.translator("vkr_beds");
  for (const Colour& c : kColours) {
    const std::string bed = std::string(vkr_beds::kBedPrefix) + c.id;
    game.vkr_beds->register_bed(bed, colour_bed(tr, c));
    // A white bed and a dye give the bed of the dye's colour.
    s.crafting().register_craft(
        engine::CraftRecipe::shapeless(vkr_beds::foot_name(bed), {vkr_beds::kWhiteFoot, c.dye}));
    // Red is skipped because it is the target of the aliases. It is also the first row, so its
    // blocks are registered before another colour refers to them.
    if (game.doc && std::string(c.id) != "red")
      for (const std::string& half : {vkr_beds::foot_name(bed), vkr_beds::head_name(bed)})
        game.doc->add_entry_alias("nodes", vkr_beds::kRedFoot, "nodes", half);
  }
  // The two halves are separate blocks, so each old name needs its own alias.
  s.registry().register_alias("beds:bed_bottom", vkr_beds::kRedFoot);
  s.registry().register_alias("beds:bed_top", vkr_beds::kRedHead);
}

}  // namespace survival
