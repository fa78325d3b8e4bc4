// The cauldron blocks: one row per level and water kind, the box shape they share (the
// floor box standing for the water surface), the level steps and the recipe.
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons.h"

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/game.h"

namespace survival {

namespace vkr_cauldrons {

namespace {

// One registered block. The table is the single source for names, levels and shapes, and lookups
// go through it as well.
struct CauldronRow {
  const char* suffix;  // after "vkr_cauldrons:cauldron"
  const char* description;
  int level;
  Water water;
  // Top of the floor box, and so the visible water height: 5 is the bare floor, 15 lies one
  // sixteenth under the rim.
  int floor_top;  // sixteenths above the block's bottom
};

// The empty cauldron must stay first: its floor height serves as the collision floor of every row,
// and it is registered before the filled ones that refer to it.
constexpr CauldronRow kCauldrons[] = {
    {"", "Cauldron", 0, Water::Plain, 5},
    {"_1", "Cauldron (1/3 Water)", 1, Water::Plain, 9},
    {"_2", "Cauldron (2/3 Water)", 2, Water::Plain, 12},
    {"_3", "Cauldron (3/3 Water)", 3, Water::Plain, 15},
    {"_1r", "Cauldron (1/3 River Water)", 1, Water::River, 9},
    {"_2r", "Cauldron (2/3 River Water)", 2, Water::River, 12},
    {"_3r", "Cauldron (3/3 River Water)", 3, Water::River, 15},
};

constexpr const char* kPrefix = "vkr_cauldrons:cauldron";

// A box given in sixteenths of the block, measured from its low corner.
engine::Box box16(double x1, double y1, double z1, double x2, double y2, double z2) {
  // Block boxes are centred on the block, so 0 becomes -0.5, 16 becomes 0.5 and 5 becomes -0.1875.
  auto at = [](double v) { return v / 16.0 - 0.5; };
  return engine::Box{{at(x1), at(y1), at(z1)}, {at(x2), at(y2), at(z2)}};
}

// Four walls from 5/16 up, the floor from 3/16 up to `floor_top`, and four L-shaped feet.
std::vector<engine::Box> cauldron_boxes(int floor_top) {
  std::vector<engine::Box> boxes = {
      box16(0, 5, 0, 2, 16, 16),   box16(14, 5, 0, 16, 16, 16),       box16(0, 5, 0, 16, 16, 2),
      box16(0, 5, 14, 16, 16, 16), box16(0, 3, 0, 16, floor_top, 16),
  };
  // Each corner gets two boxes that overlap into an L. For cx = 1, cz = 0 they span x 12 to 16
  // with z 0 to 2, and x 14 to 16 with z 0 to 4, both 3 high to meet the floor.
  for (int cx : {0, 1})
    for (int cz : {0, 1}) {
      const double x0 = cx ? 12 : 0, z0 = cz ? 12 : 0;
      const double xs = cx ? 14 : 0, zs = cz ? 14 : 0;  // the thin leg's side
      boxes.push_back(box16(x0, 0, zs, x0 + 4, 3, zs + 2));
      boxes.push_back(box16(xs, 0, z0, xs + 2, 3, z0 + 4));
    }
  return boxes;
}

// Only a full name matches. The pointer goes into the constant table, so it stays valid; null
// means that the block is no cauldron.
const CauldronRow* row_of(const std::string& block) {
  for (const CauldronRow& row : kCauldrons)
    if (block == std::string(kPrefix) + row.suffix) return &row;
  return nullptr;
}

std::string top_tile(const CauldronRow& row) {
  constexpr const char* kTop = "vkr_cauldrons_cauldron_top.png";
  if (row.level == 0) return std::string("vkr_cauldrons_cauldron_inner.png^") + kTop;
  const char* water = row.water == Water::River ? "default_river_water_source_animated.png"
                                                : "default_water_source_animated.png";
  // The water texture is a strip of 16 frames, of which frame 0 is cut out. The parentheses keep
  // that cut away from the rim laid on top.
  return std::string("(") + water + "^[verticalframe:16:0)^" + kTop;
}

engine::NodeDef cauldron_def(const CauldronRow& row, const engine::Translator& tr) {
  engine::NodeDef def;
  def.name = std::string(kPrefix) + row.suffix;
  def.description = tr(row.description);
  // The rating is the level plus one, 1 to 4, because a rating of 0 would be the same as not being
  // in the group. Code that reads the level from it has to subtract one.
  def.groups = {{"pickaxey", 1}, {"cauldron", row.level + 1}};
  if (row.level == 0) {
    def.groups["deco_block"] = 1;
    def.inventory_image = "vkr_cauldrons_cauldron.png";
    doc_items::kLongdesc.set(
        def, tr("Cauldrons are used to store water and slowly fill up under rain."));
    doc_items::kUsagehelp.set(
        def, tr("Place a water pucket into the cauldron to fill it with water. Place an empty "
                "bucket on a full cauldron to retrieve the water. Place a water bottle into the "
                "cauldron to fill the cauldron to one third with water. Place a glass bottle in "
                "a cauldron with water to retrieve one third of the water."));
  } else {
    // The signal equals the level, 1 to 3; the empty cauldron has no such group.
    def.groups["comparator_signal"] = row.level;
    def.groups["not_in_creative_inventory"] = 1;
    doc_items::kCreateEntry.set(def, false);
    // Without this a dug cauldron would drop itself with its water inside.
    def.drop = engine::Drop{std::string(kCauldronEmpty)};
  }
  vkr_autogroup::kHardness.set(def, 2.0);
  vkr_autogroup::kBlastResistance.set(def, 10.0);
  def.sounds = VkrSounds::node_sound_metal_defaults();
  def.drawtype = "nodebox";
  def.box = engine::NodeBox::fixed_boxes(cauldron_boxes(row.floor_top));
  // Players and objects sink through the water surface to the empty cauldron's floor.
  def.collision_box = engine::NodeBox::fixed_boxes(cauldron_boxes(kCauldrons[0].floor_top));
  // The whole cube can be pointed at, so a click into the hollow still hits the cauldron and not
  // the block behind it.
  def.selection_box = engine::NodeBox::fixed_boxes({box16(0, 0, 0, 16, 16, 16)});
  def.carries_light = true;
  def.ground_content = false;
  def.blocks_movement = true;
  def.tiles = {top_tile(row), "vkr_cauldrons_cauldron_inner.png^vkr_cauldrons_cauldron_bottom.png",
               "vkr_cauldrons_cauldron_side.png"};
  return def;
}

}  // namespace

// Water is ignored at level 0, as there is just one empty cauldron. There is no upper check: level
// 4 would give a name that no row registers, so callers must stay within 3.
std::string cauldron_name(int level, Water water) {
  if (level <= 0) return kCauldronEmpty;
  return std::string(kPrefix) + "_" + std::to_string(level) + (water == Water::River ? "r" : "");
}

std::optional<CauldronLevel> level_of(const std::string& block) {
  const CauldronRow* row = row_of(block);
  if (!row) return std::nullopt;
  return CauldronLevel{row->level, row->water};
}

// The first pour decides the water kind and later ones do not change it: plain water poured into
// "_1r" gives "_2r". A full cauldron or another block gives nothing.
std::optional<std::string> poured_into(const std::string& block, Water poured) {
  const std::optional<CauldronLevel> now = level_of(block);
  if (!now || now->level >= 3) return std::nullopt;
  return cauldron_name(now->level + 1, now->level == 0 ? poured : now->water);
}

// Taking from "_2r" leaves "_1r", and taking from "_1r" leaves the empty cauldron. The kind is
// returned separately because the empty cauldron's name no longer tells it.
std::optional<Taken> taken_from(const std::string& block) {
  const std::optional<CauldronLevel> now = level_of(block);
  if (!now || now->level == 0) return std::nullopt;
  return Taken{cauldron_name(now->level - 1, now->water), now->water};
}

}  // namespace vkr_cauldrons

void load_vkr_cauldrons(Game& game) {
  using namespace vkr_cauldrons;
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_cauldron");
  for (const CauldronRow& row : kCauldrons) {
    const engine::NodeDef& def = s.registry().register_block(cauldron_def(row, tr));
    // Filled cauldrons have no help entry of their own, so they lead to the empty one's. Without
    // the help system this is skipped and the blocks still work.
    if (row.level > 0 && game.doc)
      game.doc->add_entry_alias("nodes", kCauldronEmpty, "nodes", def.name);
  }
  const char* iron = "vkr_core:iron_ingot";
  // Seven ingots, filling both side columns and the bottom row.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kCauldronEmpty, {{iron, "", iron}, {iron, "", iron}, {iron, iron, iron}}));
}

}  // namespace survival
