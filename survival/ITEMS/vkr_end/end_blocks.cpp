// The End's building and decorative blocks: one table of rows, one loop that registers
// them, then the end rod's placement and the recipes.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_end/registration.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::Box;
using engine::v3i;

// One group of a block. A null name marks an unused slot: rows list fewer than five groups, the
// rest of the array is zero-filled, and block_def skips those slots.
struct GroupValue {
  const char* name;
  int value;
};

enum class Sound { Stone, Glass };
// The long description: the shared building-block text or the row's own text.
enum class Help { Building, Own };

// One block as data. The defaults describe a plain stone-sounding building block, so a row states
// only what differs. A row with Help::Own must also give longdesc, because block_def passes that
// pointer straight to the translator. Designated initializers have to follow the order of the
// members here, so moving a member means reordering the rows that name it.
struct BlockRow {
  const char* name;
  const char* description;
  // Five is a hard limit, and the dragon egg already uses all five slots.
  GroupValue groups[5];
  // An absent value leaves the property unset on the definition, which is not the same as setting
  // it to 0. The end rod gives neither this nor a blast resistance.
  std::optional<double> hardness = std::nullopt;
  std::optional<double> blast_resistance = std::nullopt;
  Sound sounds = Sound::Stone;
  bool ground_content = false;
  Help help = Help::Building;
  const char* longdesc = nullptr;
  // Runs last in block_def, so it can overwrite what the row's plain members have set.
  void (*special)(Game&, engine::NodeDef&) = nullptr;
  // Top, bottom and side pictures; none: the block's own name on every face.
  const char* tiles[3] = {};
};

constexpr GroupValue kPick{"pickaxey", 1};
constexpr GroupValue kBuilding{"building_block", 1};
constexpr GroupValue kStoneMaterial{"material_stone", 1};
constexpr GroupValue kPurpur{"purpur_block", 1};

// A box in sixteenths of a block, with the block's bottom at 0 and its centre at 8.
Box sixteenths(double x0, double y0, double z0, double x1, double y1, double z1) {
  // Dividing by 16 turns sixteenths into blocks, and the 0.5 moves the origin to the block's
  // centre: 0 becomes -0.5, 8 becomes 0 and 16 becomes 0.5.
  return Box{{x0 / 16 - 0.5, y0 / 16 - 0.5, z0 / 16 - 0.5},
             {x1 / 16 - 0.5, y1 / 16 - 0.5, z1 / 16 - 0.5}};
}

// A centred square slab `width` wide and `thick` high, from height `bottom` (sixteenths).
Box slab(double width, double bottom, double thick) {
  // Width 12 runs from 2 to 14, leaving the same margin on both sides. The range serves for x and
  // z alike.
  const double a = 8 - width / 2, b = 8 + width / 2;
  return sixteenths(a, bottom, a, b, bottom + thick, b);
}

// False for a placer that is no player, so callers need not check for that first.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

// The end rod's facing for a placement in front of the pointed face: the face's own
// direction, except on a top face, where the rod stands up turned toward the placer's way.
uint8_t rod_facing(const engine::ObjectRef& placer, const engine::PointedThing& pointed) {
  // The step from the pointed block to the cell in front of it. The side and bottom faces return
  // fixed values below; a top face passes through the tests to the end.
  const v3i face = pointed.above - pointed.under;
  if (face.y < 0) return 20;
  if (face.x < 0) return 16;
  if (face.x > 0) return 12;
  if (face.z < 0) return 8;
  if (face.z > 0) return 4;
  // Without a placer there is no direction to measure, so the rod gets the plain upright state 0.
  if (!placer) return 0;
  // The vector runs from the placer to the cell. With the placer at the origin and the cell at (2,
  // 3, 0) it points mainly to +X, which gives 1.
  return engine::dir_to_facing(engine::v3f(pointed.above) - placer->get_pos());
}

void make_end_stone(Game& game, engine::NodeDef& def) {
  // The lambda holds a reference to the game, so the game must outlive the definition. The End
  // package is looked up when a block is dug, not at registration.
  def.after_dig = [&game](v3i pos, const engine::Node&, const engine::Value&,
                          const engine::ObjectRef&) {
    game.vkr_end->check_detach_chorus_plant(pos);
  };
}

void make_pillar(Game& game, engine::NodeDef& def) {
  def.state_mode = engine::StateMode::Facing;
  // If the utility package is absent, on_place is left as it was, and the pillar is still
  // registered.
  if (game.vkr_util) def.on_place = game.vkr_util->rotate_axis_handler();
}

void make_end_rod(Game& game, engine::NodeDef& def) {
  def.drawtype = "nodebox";
  // A base plate 4 wide and 1 high, and a rod 2 wide up to the top.
  def.box =
      engine::NodeBox::fixed_boxes({sixteenths(6, 0, 6, 10, 1, 10), sixteenths(7, 1, 7, 9, 16, 9)});
  // Collision and selection use one column 4 wide over the full height, simpler than the two drawn
  // boxes.
  def.collision_box = engine::NodeBox::fixed_boxes({sixteenths(6, 0, 6, 10, 16, 10)});
  def.selection_box = def.collision_box;
  def.state_mode = engine::StateMode::Facing;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.light_source = 14;
  // The row gives no tiles, so block_def has already set a single picture from the block's name.
  // This list of six replaces it.
  def.tiles = {"vkr_end_end_rod_top.png",  "vkr_end_end_rod_bottom.png",
               "vkr_end_end_rod_side.png", "vkr_end_end_rod_side.png",
               "vkr_end_end_rod_side.png", "vkr_end_end_rod_side.png"};
  // Returns the stack the placer holds afterwards. A pointed block's own right-click action comes
  // first, and only without one, or when it is bypassed, is the rod placed with the state from
  // rod_facing.
  def.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                         const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    if (!pointed.is_node()) return stack;
    engine::Server& s = game.server();
    const engine::Node under = s.map().get_block(pointed.under);
    const engine::NodeDef* under_def = s.registry().block(under.name);
    // The handler is tried only for a player who is not sneaking. Sneaking lets a player put a rod
    // on a clickable block, and a placer that is no player goes straight to placing.
    if (engine::player_of(placer) && !sneaking(placer) && under_def && under_def->on_right_click) {
      auto handler = under_def->on_right_click;
      std::optional<engine::ItemStack> result =
          handler(pointed.under, under, placer, stack, pointed);
      // A handler that returns no stack leaves the held one unchanged.
      return result ? *result : stack;
    }
    return s.interact()
        .place_block_item(std::move(stack), placer, pointed, rod_facing(placer, pointed))
        .first;
  };
}

void make_dragon_egg(Game&, engine::NodeDef& def) {
  def.drawtype = "nodebox";
  // Nine centred slabs from the bottom up: (width, thickness) in sixteenths.
  constexpr double kSlabs[][2] = {{12, 1}, {16, 4}, {14, 3}, {12, 2}, {10, 2},
                                  {8, 1},  {6, 1},  {4, 1},  {2, 1}};
  std::vector<Box> boxes;
  double bottom = 0;
  // The running bottom goes 0, 1, 5, 8, 10, 12, 13, 14, 15 and ends at 16. The thicknesses must
  // keep adding up to 16 for the egg to reach exactly the top of its block.
  for (const auto& [width, thick] : kSlabs) {
    boxes.push_back(slab(width, bottom, thick));
    bottom += thick;
  }
  def.box = engine::NodeBox::fixed_boxes(std::move(boxes));
  // The selection is a regular full block, although the drawn egg is stepped.
  def.selection_box = engine::NodeBox::regular();
  def.carries_light = true;
  def.light_source = 1;
}

const BlockRow kBlocks[] = {
    {.name = vkr_end::kEndStone,
     .description = "End Stone",
     .groups = {kPick, kBuilding, kStoneMaterial},
     .hardness = 3,
     .blast_resistance = 45,
     .ground_content = true,
     .special = make_end_stone},
    {.name = vkr_end::kEndBricks,
     .description = "End Stone Bricks",
     .groups = {kPick, kBuilding, kStoneMaterial},
     .hardness = 0.8,
     .blast_resistance = 4},
    {.name = vkr_end::kPurpurBlock,
     .description = "Purpur Block",
     .groups = {kPick, kBuilding, kStoneMaterial, kPurpur},
     .hardness = 1.5,
     .blast_resistance = 30},
    {.name = vkr_end::kPurpurPillar,
     .description = "Purpur Pillar",
     .groups = {kPick, kBuilding, kStoneMaterial, kPurpur},
     .hardness = 1.5,
     .blast_resistance = 30,
     .special = make_pillar,
     .tiles = {"vkr_end_purpur_pillar_top.png", "vkr_end_purpur_pillar_top.png",
               "vkr_end_purpur_pillar.png"}},
    {.name = vkr_end::kEndRod,
     .description = "End Rod",
     .groups = {{"dig_immediate", 3}, {"deco_block", 1}, {"destroy_by_lava_flow", 1}},
     .sounds = Sound::Glass,
     .help = Help::Own,
     .longdesc = "End rods are decorative light sources.",
     .special = make_end_rod},
    {.name = vkr_end::kDragonEgg,
     .description = "Dragon Egg",
     .groups = {{"handy", 1},
                {"falling_node", 1},
                {"deco_block", 1},
                {"not_in_creative_inventory", 1},
                {"dig_by_piston", 1}},
     .hardness = 3,
     .blast_resistance = 45,
     .help = Help::Own,
     .longdesc = "A dragon egg is a decorative item which can be placed.",
     .special = make_dragon_egg},
};

// The picture name of a block: its item name with the colon as an underscore.
std::string picture(const std::string& name) {
  std::string out = name;
  // The name must contain a colon, as the index is used unchecked. For example,
  // "vkr_end:end_bricks" becomes "vkr_end_end_bricks.png".
  out[out.find(':')] = '_';
  return out + ".png";
}

// Turns a row into a definition in a fixed order: the plain members first, the row's special
// function at the end.
engine::NodeDef block_def(Game& game, const engine::Translator& tr, const BlockRow& row) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  for (const GroupValue& g : row.groups)
    if (g.name) def.groups[g.name] = g.value;
  def.ground_content = row.ground_content;
  // Only the first picture is tested, and then all three are copied as strings, so a row that
  // names one must name three.
  if (row.tiles[0])
    def.tiles.assign(std::begin(row.tiles), std::end(row.tiles));
  else
    def.tiles = {picture(row.name)};
  def.sounds = row.sounds == Sound::Glass ? VkrSounds::node_sound_glass_defaults()
                                          : VkrSounds::node_sound_stone_defaults();
  if (row.hardness) vkr_autogroup::kHardness.set(def, *row.hardness);
  if (row.blast_resistance) vkr_autogroup::kBlastResistance.set(def, *row.blast_resistance);
  // A row's own text needs no help package. The shared building text is read from it, so without
  // that package such a block simply has no long description.
  if (row.help == Help::Own)
    doc_items::kLongdesc.set(def, tr(row.longdesc));
  else if (game.doc && game.doc->sub.items)
    doc_items::kLongdesc.set(def, game.doc->sub.items->temp.build);
  if (row.special) row.special(game, def);
  return def;
}

void register_recipes(engine::Crafting& crafting) {
  using R = engine::CraftRecipe;
  // Both 2 by 2 recipes turn four items into four blocks. The rod recipe is a column, a blaze rod
  // above one popped fruit, and yields four rods.
  const std::string stone = vkr_end::kEndStone, popped = vkr_end::kChorusFruitPopped;
  crafting.register_craft(
      R::shaped(std::string(vkr_end::kEndBricks) + " 4", {{stone, stone}, {stone, stone}}));
  crafting.register_craft(
      R::shaped(std::string(vkr_end::kPurpurBlock) + " 4", {{popped, popped}, {popped, popped}}));
  crafting.register_craft(
      R::shaped(std::string(vkr_end::kEndRod) + " 4", {{"vkr_mobitems:blaze_rod"}, {popped}}));
}

}  // namespace

// Special functions store references to the game inside the registered definitions, so the caller
// must keep this game alive as long as its registry is in use.
void register_end_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_end");
  for (const BlockRow& row : kBlocks) s.registry().register_block(block_def(game, tr, row));
  register_recipes(s.crafting());
}

}  // namespace survival
