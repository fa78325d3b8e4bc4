// The small flowers, tall grass and the fern: their blocks and the placement rule their
// place handlers share with the light and ground tests of every plant of the package.
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_flowers/flowers_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kUsage = "It can only be placed on a block on which it would also survive.";
constexpr const char* kPalette = "vkr_core_palette_grass.png";

// One small flower. The name is the part after "vkr_flowers:", and small_flower adds ".png" to the
// image. w and h go to plant_box in sixteenths of a block.
struct FlowerRow {
  const char* name;
  const char* description;
  const char* image;
  int w, h;
};

const FlowerRow kFlowers[] = {
    {"poppy", "Poppy", "vkr_flowers_poppy", 5, 5},
    {"dandelion", "Dandelion", "flowers_dandelion_yellow", 4, 3},
    {"oxeye_daisy", "Oxeye Daisy", "vkr_flowers_oxeye_daisy", 4, 4},
    {"tulip_orange", "Orange Tulip", "flowers_tulip", 3, 5},
    {"tulip_pink", "Pink Tulip", "vkr_flowers_tulip_pink", 3, 5},
    {"tulip_red", "Red Tulip", "vkr_flowers_tulip_red", 3, 6},
    {"tulip_white", "White Tulip", "vkr_flowers_tulip_white", 3, 4},
    {"allium", "Allium", "vkr_flowers_allium", 3, 6},
    {"azure_bluet", "Azure Bluet", "vkr_flowers_azure_bluet", 5, 3},
    {"blue_orchid", "Blue Orchid", "vkr_flowers_blue_orchid", 5, 7},
};

// Builds a box centred on the cell in x and z. w is half the width, and h is the top measured from
// the cell's centre, not from its floor. The poppy's 5 and 5 give -0.3125 to 0.3125 across and
// -0.5 to 0.3125 upward, so 13/16 high.
engine::NodeBox plant_box(int w, int h) {
  const double x = w / 16.0;
  return engine::NodeBox::fixed_boxes({engine::Box{{-x, -0.5, -x}, {x, h / 16.0, x}}});
}

// The placement rule of small flowers, tall grass and the fern at cell C.
PlantCondition placement_condition(Game& game) {
  // The lambda holds game by reference, so game must outlive the definitions whose place handlers
  // use this condition.
  return [&game](engine::v3i pos, const engine::Node&, const engine::ItemStack& stack) {
    engine::Server& s = game.server();
    const std::optional<engine::Node> below =
        s.map().get_block_or_absent(pos - engine::v3i{0, 1, 0});
    // With no known block below there is nothing to test, so the answer is no and carries no
    // state.
    if (!below || below->name == "ignore") return PlantVerdict{engine::Value(false), std::nullopt};
    const engine::NodeDef* def = s.registry().block(stack.get_name());
    const bool palette = def && !def->palette.empty();
    // Only a block with a palette takes its state from the ground; others get 0.
    const uint8_t state = palette ? grass_palette_index(game, below->name) : 0;
    // Small flowers rate 1 in "flower" and are held to dirt and grass blocks. Tall grass and the
    // fern lack the group, so coarse dirt and podzol suit them too. An unregistered name is
    // treated like grass.
    const bool grass_kind = !def || def->group("flower") != 1;
    const bool ok = flower_light_ok(game, pos) && flower_ground_ok(game, below->name, grass_kind);
    return PlantVerdict{engine::Value(ok), state};
  };
}

engine::NodeDef small_flower(Game& game, const engine::Translator& tr, const FlowerRow& row) {
  engine::NodeDef def;
  def.name = std::string("vkr_flowers:") + row.name;
  def.description = tr(row.description);
  const std::string image = std::string(row.image) + ".png";
  def.tiles = {image};
  def.inventory_image = image;
  def.wield_image = image;
  def.waving = 1;
  def.stack_max = 64;
  plant_common(def);
  def.selection_box = plant_box(row.w, row.h);
  // The "flower" rating has two readers: placement_condition picks the stricter ground rule by it,
  // and the pop-out rule finds its blocks through group:flower.
  def.groups = {{"dig_immediate", 3}, {"flammable", 2},        {"plant", 1},
                {"flower", 1},        {"place_flowerlike", 1}, {"non_mycelium_plant", 1},
                {"attached_node", 1}, {"dig_by_water", 1},     {"destroy_by_lava_flow", 1},
                {"dig_by_piston", 1}, {"enderman_takable", 1}, {"deco_block", 1}};
  doc_items::kLongdesc.set(def, tr("This is a small flower. Small flowers are mainly used for "
                                   "dye production and can also be potted."));
  doc_items::kUsagehelp.set(def, tr(kUsage));
  def.on_place = game.vkr_util->generate_on_place_plant_function(placement_condition(game));
  return def;
}

engine::NodeDef grass_def(Game& game, const engine::Translator& tr, const char* name,
                          const char* description, const char* image, int h, const char* longdesc) {
  engine::NodeDef def;
  def.name = std::string("vkr_flowers:") + name;
  def.description = tr(description);
  def.tiles = {std::string(image) + ".png"};
  def.inventory_image = std::string(image) + "_inv.png";
  def.wield_image = def.inventory_image;
  def.waving = 1;
  plant_common(def);
  def.selection_box = plant_box(6, h);
  // The state holds the palette colour. A non-empty palette is also what makes placement_condition
  // look up the ground's index, so mode and palette belong together.
  def.state_mode = engine::StateMode::Colour;
  def.palette = kPalette;
  def.replaceable = true;
  // Adding a "flower" rating of 1 here would put these plants under the pop-out rule and take
  // coarse dirt and podzol away from them.
  def.groups = {{"handy", 1},
                {"shearsy", 1},
                {"flammable", 3},
                {"attached_node", 1},
                {"plant", 1},
                {"place_flowerlike", 2},
                {"non_mycelium_plant", 1},
                {"dig_by_water", 1},
                {"destroy_by_lava_flow", 1},
                {"deco_block", 1}};
  def.drop = seed_drop();
  vkr_item_entity::kShearsDrop.set(def, engine::Value(true));
  vkr_autogroup::kHardness.set(def, 0.0);
  vkr_autogroup::kBlastResistance.set(def, 0.0);
  doc_items::kLongdesc.set(def, tr(longdesc));
  doc_items::kUsagehelp.set(def, tr(kUsage));
  def.on_place = game.vkr_util->generate_on_place_plant_function(placement_condition(game));
  return def;
}

}  // namespace

// Either reading is enough: 8 with 0.0 or 14 with 0.5. Readings of 3 and 14 pass, 7 and 13 fail,
// and a missing one counts as 0. The pop-out rule asks only for 8 with 0.5, so a flower can go on
// standing where it could not be planted.
bool flower_light_ok(Game& game, engine::v3i pos) {
  engine::Light& light = game.server().light();
  return light.light_at(pos, 0.0).value_or(0) >= 8 || light.light_at(pos, 0.5).value_or(0) >= 14;
}

// Dirt and blocks rated exactly 1 in grass_block pass for both kinds; grass_kind adds coarse dirt
// and the two podzols. The pop-out rule passes false.
bool flower_ground_ok(Game& game, const std::string& ground, bool grass_kind) {
  if (ground == "vkr_core:dirt" ||
      game.server().registry().group_rating(ground, "grass_block") == 1)
    return true;
  return grass_kind && (ground == "vkr_core:coarse_dirt" || ground == "vkr_core:podzol" ||
                        ground == "vkr_core:podzol_snow");
}

// Yields 0 for an unregistered ground and for one whose index is unset or not a number. The index
// must lie within 0 to 255, since the cast does not clamp.
uint8_t grass_palette_index(Game& game, const std::string& ground) {
  const engine::NodeDef* def = game.server().registry().block(ground);
  if (!def) return 0;
  const engine::Value index = vkr_core::kGrassPaletteIndex.get(*def, engine::Value());
  return index.is_number() ? static_cast<uint8_t>(index.as_number()) : 0;
}

engine::Drop seed_drop() {
  engine::DropEntry seed;
  seed.items = {"vkr_farming:wheat_seeds"};
  seed.rarity = 8;
  engine::DropTable table;
  table.max_items = 1;
  table.items = {seed};
  return engine::Drop(table);
}

// Overwrites these fields whatever they held, so a caller that wants another value must set it
// after this call.
void plant_common(engine::NodeDef& def) {
  def.drawtype = "plantlike";
  def.sunlight_passes = true;
  def.carries_light = true;
  def.blocks_movement = false;
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  def.node_placement_prediction = "";
}

void register_small_flowers(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_flowers");
  for (const FlowerRow& row : kFlowers) s.registry().register_block(small_flower(game, tr, row));
}

void register_grasses(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_flowers");
  engine::NodeDef tallgrass = grass_def(
      game, tr, "tallgrass", "Tall Grass", "vkr_flowers_tallgrass", 4,
      "Tall grass is a small plant which often occurs on the surface of grasslands. It can be "
      "harvested for wheat seeds. By using bone meal, tall grass can be turned into double "
      "tallgrass which is two blocks high.");
  // This field is set for tall grass alone and before registration, so the definition needs a
  // variable; the fern's goes straight in.
  doc_items::kHidden.set(tallgrass, false);
  s.registry().register_block(tallgrass);
  s.registry().register_block(grass_def(
      game, tr, "fern", "Fern", "vkr_flowers_fern", 5,
      "Ferns are small plants which occur naturally in jungles and taigas. They can be harvested "
      "for wheat seeds. By using bone meal, a fern can be turned into a large fern which is two "
      "blocks high."));
}

}  // namespace survival
