/*
 * Registers an empty flower pot, a potted block for each row of a plant table, and the crafting
 * recipe of the pot. The table drives everything: its rows name the potted blocks, choose their
 * pictures and drops, and translate between held plant and block in both directions. A click on
 * the empty pot swaps in the potted block, and a click on a potted block drops the plant and sets
 * the empty pot again. The contents are held in the block name alone, with no metadata. Plant
 * blocks have to be registered before the loader runs, since it reads their tiles.
 */
#include "survival/ITEMS/vkr_flowerpots/vkr_flowerpots.h"

#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// The id ends the potted block's name and also selects the special looks of cactus and fern. The
// plant is the full item name, used both to recognise the held item and to give it back.
struct PlantRow {
  const char* id;
  const char* plant;
  const char* description;
};

// A new row is enough to make a plant pottable, dug and retrieved. Ids and plants must each stay
// unique: the lookups return the first match, so a repeated plant would never reach its second
// row. Changing an id changes the name of a registered block.
constexpr PlantRow kPlants[] = {
    {"dandelion", "vkr_flowers:dandelion", "Dandelion Flower Pot"},
    {"poppy", "vkr_flowers:poppy", "Poppy Flower Pot"},
    {"blue_orchid", "vkr_flowers:blue_orchid", "Blue Orchid Flower Pot"},
    {"allium", "vkr_flowers:allium", "Allium Flower Pot"},
    {"azure_bluet", "vkr_flowers:azure_bluet", "Azure Bluet Flower Pot"},
    {"tulip_red", "vkr_flowers:tulip_red", "Red Tulip Flower Pot"},
    {"tulip_pink", "vkr_flowers:tulip_pink", "Pink Tulip Flower Pot"},
    {"tulip_white", "vkr_flowers:tulip_white", "White Tulip Flower Pot"},
    {"tulip_orange", "vkr_flowers:tulip_orange", "Orange Tulip Flower Pot"},
    {"oxeye_daisy", "vkr_flowers:oxeye_daisy", "Oxeye Daisy Flower Pot"},
    {"mushroom_brown", "vkr_mushrooms:mushroom_brown", "Brown Mushroom Flower Pot"},
    {"mushroom_red", "vkr_mushrooms:mushroom_red", "Red Mushroom Flower Pot"},
    {"sapling", "vkr_core:sapling", "Oak Sapling Flower Pot"},
    {"acaciasapling", "vkr_core:acaciasapling", "Acacia Sapling Flower Pot"},
    {"junglesapling", "vkr_core:junglesapling", "Jungle Sapling Flower Pot"},
    {"darksapling", "vkr_core:darksapling", "Dark Oak Sapling Flower Pot"},
    {"sprucesapling", "vkr_core:sprucesapling", "Spruce Sapling Flower Pot"},
    {"birchsapling", "vkr_core:birchsapling", "Birch Sapling Flower Pot"},
    {"deadbush", "vkr_core:deadbush", "Dead Bush Flower Pot"},
    {"fern", "vkr_flowers:fern", "Fern Flower Pot"},
    {"cactus", "vkr_core:cactus", "Cactus Flower Pot"},
};

// The single place where the name is built, used for registration, planting and lookup alike. The
// row \"poppy\" gives \"vkr_flowerpots:flower_pot_poppy\".
std::string potted_name(const PlantRow& row) {
  return std::string(vkr_flowerpots::kPottedPrefix) + row.id;
}

// Compares the whole item name, so a plant without a row gives null, which the caller treats as
// nothing to do. The pointer leads into the constant table and stays valid for the whole run.
const PlantRow* row_of_plant(const std::string& item) {
  for (const PlantRow& row : kPlants)
    if (item == row.plant) return &row;
  return nullptr;
}

// The reverse lookup goes through potted_name instead of cutting off the prefix. The empty pot's
// own name lacks the final underscore and matches no row.
const PlantRow* row_of_potted(const std::string& block) {
  for (const PlantRow& row : kPlants)
    if (block == potted_name(row)) return &row;
  return nullptr;
}

// The protection check of the pot's cell; a refusal is recorded.
bool refused(engine::Server& s, v3i pos, const engine::ObjectRef& clicker) {
  // A click without a clicker is still checked, under an empty player name.
  const std::string name = clicker ? clicker->player_name() : std::string();
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

// A plant held against the empty pot goes into it; any other item does nothing.
engine::ItemStack put_plant(engine::Server& s, v3i pos, const engine::Node& node,
                            const engine::ObjectRef& clicker, engine::ItemStack stack) {
  // Protection comes before the plant lookup, so a click with an unsuitable item on a protected
  // pot is recorded as a violation too.
  if (refused(s, pos, clicker)) return stack;
  const PlantRow* row = row_of_plant(stack.get_name());
  if (!row) return stack;
  // The light and state values of the clicked block are carried over; only the name changes.
  s.map().swap_block(pos, engine::Node{potted_name(*row), node.light, node.state});
  // Outside creative mode one plant is used up: a stack of 3 returns as 2, and a single plant
  // leaves an empty stack.
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

// A click on a potted plant gives the plant back and empties the pot.
engine::ItemStack take_plant(engine::Server& s, v3i pos, const engine::Node& node,
                             const engine::ObjectRef& clicker, engine::ItemStack stack) {
  if (refused(s, pos, clicker)) return stack;
  const PlantRow* row = row_of_potted(node.name);
  if (!row) return stack;
  // The item appears half a block above the cell's centre, clear of the pot, whose box ends 0.1
  // below the centre. A failed spawn is logged, and the pot is emptied in either case.
  if (!s.entities().spawn_item(engine::v3f(pos) + engine::v3f{0, 0.5, 0},
                               engine::ItemStack(row->plant)))
    s.log().warning(std::string("[vkr_flowerpots] could not drop ") + row->plant + " at " +
                    std::to_string(pos.x) + "," + std::to_string(pos.y) + "," +
                    std::to_string(pos.z));
  s.map().set_block(pos, engine::Node{vkr_flowerpots::kFlowerPot, 0, 0});
  return stack;
}

// The shape and sound shared by empty and potted blocks. The shared box means that planting does
// not change what a player can select or bump into.
engine::NodeDef pot_base(const std::string& name) {
  engine::NodeDef def;
  def.name = name;
  def.drawtype = "mesh";
  def.mesh = "flowerpot.obj";
  def.visual_scale = 0.5;
  // Coordinates are relative to the cell's centre: the box is 0.4 wide and 0.4 high and stands on
  // the cell's floor at -0.5.
  def.box = engine::NodeBox::fixed_boxes({{{-0.2, -0.5, -0.2}, {0.2, -0.1, 0.2}}});
  def.selection_box = def.box;
  def.collision_box = def.box;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  def.sounds = VkrSounds::node_sound_stone_defaults();
  return def;
}

}  // namespace

void load_vkr_flowerpots(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_flowerpots");

  engine::NodeDef pot = pot_base(vkr_flowerpots::kFlowerPot);
  pot.description = tr("Flower Pot");
  pot.tiles = {"vkr_flowerpots_flowerpot.png"};
  pot.inventory_image = "vkr_flowerpots_flowerpot_inventory.png";
  pot.wield_image = "vkr_flowerpots_flowerpot_inventory.png";
  // The flower_pot rating tells the two kinds apart: 1 is empty, 2 is planted. The attached_node
  // group makes the pot fall when the block under it is dug.
  pot.groups = {{"dig_immediate", 3},
                {"deco_block", 1},
                {"attached_node", 1},
                {"dig_by_piston", 1},
                {"flower_pot", 1}};
  doc_items::kLongdesc.set(pot, tr("Flower pots are decorative blocks in which flowers and other "
                                   "small plants can be placed."));
  doc_items::kUsagehelp.set(
      pot, tr("Just place a plant on the flower pot. Flower pots can hold small flowers (not "
              "higher than 1 block), saplings, ferns, dead bushes, mushrooms and cacti. "
              "Rightclick a potted plant to retrieve the plant."));
  // The handler keeps a reference to the server, so the server must outlive the registered block.
  // The stack it returns becomes the player's wielded stack.
  pot.on_right_click = [&s](v3i pos, const engine::Node& node, const engine::ObjectRef& clicker,
                            engine::ItemStack stack,
                            const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    return put_plant(s, pos, node, clicker, std::move(stack));
  };
  s.registry().register_block(pot);

  for (const PlantRow& row : kPlants) {
    engine::NodeDef potted = pot_base(potted_name(row));
    potted.description = tr(row.description);
    if (std::string(row.id) == "cactus") {
      potted.mesh = "flowerpot_with_long_cube.obj";
      potted.tiles = {"vkr_flowerpots_cactus.png"};
    } else {
      // The plant's picture drawn over the pot's from the top left corner.
      std::string plant_tile = "vkr_flowers_fern_inv.png";
      // The fern keeps the inventory picture set above. Other plants use the first tile of their
      // registered block, so the lookup depends on the plant packages having been loaded already.
      if (std::string(row.id) != "fern") {
        const engine::NodeDef* plant = s.registry().block(row.plant);
        plant_tile = plant && !plant->tiles.empty() ? plant->tiles.front() : "";
      }
      // Later parts are drawn over earlier ones, so the pot has to come first. For the fern the
      // text ends in \"0,0=vkr_flowers_fern_inv.png\".
      potted.tiles = {"[combine:32x32:0,0=vkr_flowerpots_flowerpot.png:0,0=" + plant_tile};
    }
    potted.groups = {{"dig_immediate", 3},
                     {"attached_node", 1},
                     {"dig_by_piston", 1},
                     {"not_in_creative_inventory", 1},
                     {"flower_pot", 2}};
    // Potted blocks get no help entry of their own; the alias added after registration leads to
    // the empty pot's entry instead.
    doc_items::kCreateEntry.set(potted, false);
    // Both items sit in one entry, so digging yields pot and plant together, not one or the other.
    engine::DropEntry both;
    both.items = {vkr_flowerpots::kFlowerPot, row.plant};
    engine::DropTable drop;
    drop.items = {both};
    potted.drop = engine::Drop(drop);
    potted.on_right_click = [&s](v3i pos, const engine::Node& node,
                                 const engine::ObjectRef& clicker, engine::ItemStack stack,
                                 const engine::PointedThing&) -> std::optional<engine::ItemStack> {
      return take_plant(s, pos, node, clicker, std::move(stack));
    };
    s.registry().register_block(potted);
    if (game.doc)
      game.doc->add_entry_alias("nodes", vkr_flowerpots::kFlowerPot, "nodes", potted.name);
  }

  // Three bricks in a V: two in the upper corners and one in the middle of the row below.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      vkr_flowerpots::kFlowerPot,
      {{"vkr_core:brick", "", "vkr_core:brick"}, {"", "vkr_core:brick", ""}}));
}

}  // namespace survival
