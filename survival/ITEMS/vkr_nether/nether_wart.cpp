// Nether wart: three premature stages and the mature wart, the wart item that plants it on
// soul sand, and the growth rule that moves a stage on while it stands on soul sand.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_nether/blocks.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/game.h"

namespace survival {

namespace {

// Plant shape 3 of the cross drawing.
constexpr uint8_t kPlantShape = 3;
constexpr double kGrowthInterval = 35;
// Taken as one run in 11, a stage lasts about 35 * 11 = 385 seconds on average, and the three
// steps to the mature wart about 1155 seconds.
constexpr int kGrowthChance = 11;

// What differs between the four blocks; everything they share is set in stage_def.
struct StageRow {
  const char* name;
  const char* description;
  // Measured from the bottom of the cell: 0.375 puts the top of the box at -0.5 + 0.375 = -0.125.
  double height;  // of the selection box, in blocks
  const char* texture;
  const char* longdesc;  // nullptr: the entry of the first stage
};

// The rows name their blocks through the same constants that planting and growth use. The second
// and third stages share height and texture, so a player cannot tell them apart by sight.
constexpr StageRow kStages[] = {
    {vkr_nether::kNetherWartStages[0], "Premature Nether Wart (Stage 1)", 0.375,
     "vkr_nether_nether_wart_stage_0.png",
     "A premature nether wart has just recently been planted on soul sand. Nether wart slowly "
     "grows on soul sand in 4 stages (the second and third stages look identical). Although "
     "nether wart is home to the Nether, it grows in any dimension."},
    {vkr_nether::kNetherWartStages[1], "Premature Nether Wart (Stage 2)", 0.65,
     "vkr_nether_nether_wart_stage_1.png", nullptr},
    {vkr_nether::kNetherWartStages[2], "Premature Nether Wart (Stage 3)", 0.65,
     "vkr_nether_nether_wart_stage_1.png", nullptr},
    {vkr_nether::kNetherWartMature, "Mature Nether Wart", 0.95,
     "vkr_nether_nether_wart_stage_2.png",
     "The mature nether wart is a plant from the Nether and reached its full size and can be "
     "harvested for nether warts. It won't grow any further."},
};

// One entry of a drop list: the item string, taken in 1 of `rarity` tries.
engine::DropEntry drop_entry(std::string item, int rarity) {
  engine::DropEntry e;
  e.items = {std::move(item)};
  e.rarity = rarity;
  return e;
}

// The mature wart: at most two entries, in order: 2 warts; 2 more (1 in 3); 1 more (1 in 3).
engine::DropTable mature_drops() {
  const std::string wart = vkr_nether::kNetherWartItem;
  engine::DropTable t;
  // The cap counts entries, not warts. The first entry is certain, so one more can succeed and the
  // most a plant gives is 2 + 2 = 4.
  t.max_items = 2;
  t.items.push_back(drop_entry(wart + " 2", 1));
  // Tried in order, this gives 4 warts in 1/3 of cases. If it fails, the last entry gives 3 in 2/3
  // * 1/3 = 2/9, and the remaining 4/9 give 2. Changing the order changes these odds.
  t.items.push_back(drop_entry(wart + " 2", 3));
  t.items.push_back(drop_entry(wart + " 1", 3));
  return t;
}

// Builds the block for one row. The mature flag affects the drops alone; looks and texts come from
// the row.
engine::NodeDef stage_def(const engine::Translator& tr, const StageRow& row, bool mature) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.drawtype = "plantlike";
  def.state_mode = engine::StateMode::Plantshape;
  // Applies where the placement code fills in the state. Code that writes the block to the map
  // itself must pass the shape too, as plant does.
  def.placement_state = kPlantShape;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.blocks_movement = false;
  def.tiles = {row.texture};
  def.inventory_image = row.texture;
  def.wield_image = row.texture;
  def.selection_box = engine::NodeBox::fixed_boxes(
      {engine::Box{{-0.5, -0.5, -0.5}, {0.5, -0.5 + row.height, 0.5}}});
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  // The attached_node group makes the plant fall off as an item when the block below it goes.
  def.groups = {{"dig_immediate", 3}, {"not_in_creative_inventory", 1},
                {"plant", 1},         {"attached_node", 1},
                {"dig_by_water", 1},  {"destroy_by_lava_flow", 1},
                {"dig_by_piston", 1}};
  // A premature plant gives back the one wart it was planted with, so digging early gains nothing.
  def.drop = mature ? engine::Drop(mature_drops())
                    : engine::Drop(std::string(vkr_nether::kNetherWartItem));
  vkr_autogroup::kHardness.set(def, 0.0);
  // Rows without a text leave the field unset instead of storing an empty one.
  if (row.longdesc) doc_items::kLongdesc.set(def, tr(row.longdesc));
  return def;
}

// False for a placer that is no player, so such a placer goes through the right-click handler.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

// The wart item's place handler: plants the first stage in front of the pointed face when
// the cell below that is soul sand.
engine::ItemStack plant(Game& game, engine::ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);
  // A block that answers right-clicks, such as one that opens a screen, comes before planting
  // unless the player sneaks.
  if (!sneaking(placer) && under_def && under_def->on_right_click) {
    // Calls a copy of the handler, which stays alive for the whole call whatever happens to the
    // definition meanwhile.
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    // An empty result means the handler left the stack as it was. Either way nothing is planted.
    return result ? *result : stack;
  }
  // The soil is looked up below the planting cell, not at the pointed block. Pointing at the side
  // of a stone works when the cell beside it stands on soul sand, and the side of soul sand fails
  // over stone.
  const engine::v3i cell = pointed.above;
  const std::string soil = map.get_block(cell - engine::v3i{0, 1, 0}).name;
  if (reg.group_rating(soil, vkr_nether::kWartSoilGroup) == 0) return stack;
  // A cell holding a block unknown to the registry counts as occupied.
  const engine::NodeDef* cell_def = reg.block(map.get_block(cell).name);
  if (!cell_def || !cell_def->replaceable) return stack;
  // Without a placer the protection check gets an empty name.
  const std::string name = placer ? placer->player_name() : std::string();
  // Comes after the soil and cell checks, so a violation is recorded only for a cell that could
  // otherwise have been planted.
  if (s.interact().is_protected(cell, name)) {
    s.interact().record_protection_violation(cell, name);
    return stack;
  }
  engine::SoundParams at;
  at.pos = engine::v3f(cell);
  s.screens().play_sound(engine::SoundSpec{"default_place_node", 1.0}, at);
  map.set_block(cell, engine::Node{vkr_nether::kNetherWartStages[0], 0, kPlantShape});
  // Reached only once the wart is on the map, so a refused planting costs nothing.
  if (!s.settings().get_bool("creative_mode", false)) stack.take(1);
  return stack;
}

// One growth step, only while the stage stands on soul sand.
void grow(engine::Server& s, engine::v3i pos, const engine::Node& node) {
  // The rule's neighbour condition is also met by soul sand beside the plant, so the block
  // directly below has to be checked here.
  const std::string below = s.map().get_block(pos - engine::v3i{0, 1, 0}).name;
  if (s.registry().group_rating(below, vkr_nether::kWartSoilGroup) == 0) return;
  for (size_t i = 0; i < std::size(vkr_nether::kNetherWartStages); ++i) {
    if (node.name != vkr_nether::kNetherWartStages[i]) continue;
    // Starts from a copy of the present node, so the plant shape in its state carries over and
    // only the name changes.
    engine::Node next = node;
    // Index 0 leads to 1, 1 to 2, and 2, the last of the array, to the mature wart.
    next.name = i + 1 < std::size(vkr_nether::kNetherWartStages)
                    ? vkr_nether::kNetherWartStages[i + 1]
                    : vkr_nether::kNetherWartMature;
    s.map().swap_block(pos, next);
    return;
  }
}

}  // namespace

// Registers the four blocks, then the item that plants them, then the rule that grows them. The
// handlers keep references to the game and the server, which must therefore outlive them.
void register_nether_wart(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_nether");
  // The name is turned into a string so that the comparison is by text and not by pointer.
  for (const StageRow& row : kStages)
    s.registry().register_block(
        stage_def(tr, row, std::string(row.name) == vkr_nether::kNetherWartMature));

  engine::ItemDef item;
  item.name = vkr_nether::kNetherWartItem;
  item.description = tr("Nether Wart");
  item.groups["craftitem"] = 1;
  item.inventory_image = "vkr_nether_nether_wart.png";
  item.wield_image = item.inventory_image;
  doc_items::kLongdesc.set(
      item, tr("Nether warts are plants home to the Nether. They can be planted on soul sand and "
               "grow in 4 stages."));
  doc_items::kUsagehelp.set(item,
                            tr("Place this item on soul sand to plant it and watch it grow."));
  item.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing& pointed) {
    // Returns a stack in every case, also when nothing was planted; the stack is then simply
    // unchanged.
    return std::optional<engine::ItemStack>(plant(game, std::move(stack), placer, pointed));
  };
  s.registry().register_craft_item(item);

  engine::TimedRule rule;
  rule.label = vkr_nether::kWartGrowthRule;
  // The mature wart is not in this array, so the rule does not act on it and growth ends there.
  rule.nodes.assign(std::begin(vkr_nether::kNetherWartStages),
                    std::end(vkr_nether::kNetherWartStages));
  // Keeps the rule away from plants with no soul sand near them; grow then makes the stricter test
  // of the block below.
  rule.neighbors = {std::string("group:") + vkr_nether::kWartSoilGroup};
  rule.interval = kGrowthInterval;
  rule.chance = kGrowthChance;
  rule.action = [&s](engine::v3i pos, const engine::Node& node, int, int) { grow(s, pos, node); };
  s.rules().register_timed_rule(rule);
}

}  // namespace survival
