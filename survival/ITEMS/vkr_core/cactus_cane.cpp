// The cactus file: the cactus and the sugar cane, two plant columns that may stand only on
// their own soils (the cane only by water).
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/cactus_cane.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

constexpr double kSixteenth = 1.0 / 16;

// Takes corners in sixteenths of a block measured from the cell's centre, so -8 and 8 are the
// cell's faces at -0.5 and 0.5, and 7 becomes 0.4375.
engine::Box box16(double x1, double y1, double z1, double x2, double y2, double z2) {
  return engine::Box{{x1 * kSixteenth, y1 * kSixteenth, z1 * kSixteenth},
                     {x2 * kSixteenth, y2 * kSixteenth, z2 * kSixteenth}};
}

// The rating must be exactly 1; a block with another `sand` rating is not accepted.
bool is_sand(const engine::Registry& reg, const std::string& name) {
  return reg.group_rating(name, "sand") == 1;
}

// A cactus stands on sand, red sand or another cactus.
PlantVerdict cactus_rule(Game& game, v3i cell) {
  // Only the cell below decides. The second part of the verdict stays empty on each path, here and
  // in the cane's rule.
  engine::Server& s = game.server();
  const engine::Node below = s.map().get_block(cell + v3i{0, -1, 0});
  // "ignore" is what the platform gives for a cell that is not loaded; the ground there is
  // unknown, so placing is refused.
  if (below.name == "ignore") return {engine::Value(false), std::nullopt};
  return {engine::Value(below.name == kCactus || is_sand(s.registry(), below.name)), std::nullopt};
}

// A cane stands on a cane, or on its soil with water or frosted ice at one of the soil's
// four side faces.
PlantVerdict reeds_rule(Game& game, v3i cell) {
  engine::Server& s = game.server();
  const engine::Registry& reg = s.registry();
  const v3i soil_pos = cell + v3i{0, -1, 0};
  const engine::Node soil = s.map().get_block(soil_pos);
  if (soil.name == "ignore") return {engine::Value(false), std::nullopt};
  // This comes before the water search, so only the lowest cane needs water: a cane at y 6 on a
  // cane at y 5 is accepted whatever lies beside either.
  if (soil.name == kReeds) return {engine::Value(true), std::nullopt};
  if (reg.group_rating(soil.name, "soil_sugarcane") == 0)
    return {engine::Value(false), std::nullopt};
  // The offsets are applied to the soil and not to the cane's cell. For a cane at (0, 5, 0) the
  // cells looked at are (0, 4, 1), (0, 4, -1), (1, 4, 0) and (-1, 4, 0), so water level with the
  // cane itself or diagonal to the soil does not count.
  constexpr v3i kSides[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
  for (const v3i d : kSides) {
    const std::string n = s.map().get_block(soil_pos + d).name;
    // Any rating but zero will do, so the kinds of water need not share one value.
    if (reg.group_rating(n, "water") != 0 || reg.group_rating(n, "frosted_ice") != 0)
      return {engine::Value(true), std::nullopt};
  }
  return {engine::Value(false), std::nullopt};
}

engine::NodeDef cactus(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_core");
  engine::NodeDef def;
  def.name = kCactus;
  def.description = tr("Cactus");
  def.stack_max = 64;
  def.drawtype = "nodebox";
  def.tiles = {"vkr_core_cactus_top.png", "vkr_core_cactus_bottom.png", "vkr_core_cactus_side.png"};
  // The first box is the body, 14/16 wide and full height. The other four have no thickness: they
  // lie on the body's sides at 7/16 but run the full width of the cell, so the side picture
  // reaches past the body's corners to the cell's edges.
  def.box = engine::NodeBox::fixed_boxes({box16(-7, -8, -7, 7, 8, 7), box16(-8, -8, -7, 8, 8, -7),
                                          box16(-8, -8, 7, 8, 8, 7), box16(-7, -8, -8, -7, 8, 8),
                                          box16(7, -8, -8, 7, 8, 8)});
  // The collision top is at 7/16 while the drawn top is at 8/16, so something resting on the
  // cactus reaches 1/16 into the cactus's own cell. The selection box keeps the full height.
  def.collision_box = engine::NodeBox::fixed_boxes({box16(-7, -8, -7, 7, 7, 7)});
  def.selection_box = engine::NodeBox::fixed_boxes({box16(-7, -8, -7, 7, 8, 7)});
  def.carries_light = true;
  def.sunlight_passes = true;
  def.node_placement_prediction = "";
  def.groups = {{"handy", 1},      {"attached_node", 1}, {"plant", 1},
                {"deco_block", 1}, {"dig_by_piston", 1}, {"enderman_takable", 1}};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  vkr_autogroup::kHardness.set(def, 0.4);
  vkr_autogroup::kBlastResistance.set(def, 2.0);
  doc_items::kLongdesc.set(
      def,
      tr("This is a piece of cactus commonly found in dry areas, especially deserts. Over time, "
         "cacti will grow up to 3 blocks high on sand or red sand. A cactus hurts living beings "
         "touching it with a damage of 1 HP every half second. When a cactus block is broken, all "
         "cactus blocks connected above it will break as well."));
  doc_items::kUsagehelp.set(
      def, tr("A cactus can only be placed on top of another cactus or any sand."));
  // Without vkr_util the block is still registered, but with no placement handler, and cactus_rule
  // is then not asked. The handler holds a reference to the game, which must outlive the
  // definition.
  if (game.vkr_util)
    def.on_place = game.vkr_util->generate_on_place_plant_function(
        [&game](v3i cell, const engine::Node&, const engine::ItemStack&) {
          return cactus_rule(game, cell);
        });
  return def;
}

engine::NodeDef reeds(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_core");
  engine::NodeDef def;
  def.name = kReeds;
  def.description = tr("Sugar Canes");
  def.stack_max = 64;
  def.drawtype = "plantlike";
  def.tiles = {"default_papyrus.png"};
  def.inventory_image = "vkr_core_reeds.png";
  def.wield_image = "vkr_core_reeds.png";
  def.carries_light = true;
  def.sunlight_passes = false;
  def.blocks_movement = false;
  // Bodies pass through the cane, so this box serves pointing only: 12/16 wide and as tall as the
  // cell.
  def.selection_box = engine::NodeBox::fixed_boxes({box16(-6, -8, -6, 6, 8, 6)});
  def.node_placement_prediction = "";
  def.groups = {{"dig_immediate", 3}, {"craftitem", 1},          {"deco_block", 1},
                {"plant", 1},         {"non_mycelium_plant", 1}, {"dig_by_piston", 1}};
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  vkr_autogroup::kHardness.set(def, 0.0);
  vkr_autogroup::kBlastResistance.set(def, 0.0);
  doc_items::kLongdesc.set(
      def, tr("Sugar canes are a plant which has some uses in crafting. Sugar canes will "
              "slowly grow up to 3 blocks when they are next to water and are placed on a "
              "grass block, dirt, sand, red sand, podzol or coarse dirt. When a sugar cane "
              "is broken, all sugar canes connected above will break as well."));
  doc_items::kUsagehelp.set(
      def, tr("Sugar canes can only be placed top of other sugar canes and on top of blocks "
              "on which they would grow."));
  // As with the cactus, the soil rule takes effect only through this handler, so it depends on
  // vkr_util being set before the blocks are registered.
  if (game.vkr_util)
    def.on_place = game.vkr_util->generate_on_place_plant_function(
        [&game](v3i cell, const engine::Node&, const engine::ItemStack&) {
          return reeds_rule(game, cell);
        });
  return def;
}

}  // namespace

// The paper and sugar recipes of the core package use the cane under the name registered here.
void load_nodes_cactuscane(Game& game) {
  engine::Registry& reg = game.server().registry();
  reg.register_block(cactus(game));
  reg.register_block(reeds(game));
}

}  // namespace survival
