// The climbing-blocks file: the ladder and the vines, which hang on the side of a block, with
// their own placement and (for the vines) a dig handler that takes the vines hanging below.
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/climbing.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// The thickness is 0.0625 of a block, so the side plate runs from -0.5 to -0.4375 on x.
constexpr double kPlate = 1.0 / 16;

// Blocks a ladder never leans on, beside the groups `glass`, `leaves` and `slab`.
constexpr const char* kLadderRefusedNames[] = {kLadder, "vkr_core:ice", "vkr_nether:glowstone",
                                               "vkr_ocean:sea_lantern"};
// Membership is any rating but zero, so a slab is refused whatever its `slab` value.
constexpr const char* kLadderRefusedGroups[] = {"glass", "leaves", "slab"};

// A plate 1/16 thick lying against the wall it hangs on, full width and height (also the
// platform's usual selection box of wall-mounted blocks).
engine::NodeBox wall_plate() {
  // The plate is given once for the ceiling, once for the floor and once for a wall. The wall box
  // is written for the -x side, and the platform turns it to the side on which the block is
  // mounted.
  engine::NodeBox plate;
  plate.type = engine::NodeBox::Type::Wallmounted;
  plate.wall_top = {engine::Box{{-0.5, 0.5 - kPlate, -0.5}, {0.5, 0.5, 0.5}}};
  plate.wall_bottom = {engine::Box{{-0.5, -0.5, -0.5}, {0.5, -0.5 + kPlate, 0.5}}};
  plate.wall_side = {engine::Box{{-0.5, -0.5, -0.5}, {-0.5 + kPlate, 0.5, 0.5}}};
  return plate;
}

// A placer that is null or not a player gives no player here and counts as not sneaking.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

// The pointed block's right-click handler, when it has one and the placer does not sneak.
std::optional<engine::ItemStack> right_click_first(const engine::NodeDef& under_def,
                                                   const engine::Node& under,
                                                   engine::ItemStack& stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed) {
  // An empty result tells the caller to go on with placing. Any stack, even an unchanged one,
  // means that the click was used up and the caller must return it at once.
  if (!under_def.on_right_click || !placer || sneaking(placer)) return std::nullopt;
  // The call goes through a copy, which stays valid until the handler returns even if the handler
  // changes the block's definition.
  auto handler = under_def.on_right_click;
  std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
  // A handler that returns nothing still counts as having taken the click, so the stack is handed
  // back as it stands after the call.
  return result ? *result : stack;
}

// Places the climbing block against the pointed side (the platform turns its wall mount
// toward the pointed block) and plays its place sound only when it was placed.
engine::ItemStack place_on_side(Game& game, engine::ItemStack stack,
                                const engine::ObjectRef& placer,
                                const engine::PointedThing& pointed) {
  // Callers must have checked that a block is pointed at and that the pointed face is a side;
  // neither is tested again here.
  engine::Server& s = game.server();
  // The item's name has to be read before the stack is moved into the placing call below.
  const engine::ItemDef& item = s.registry().item_definition(stack.get_name());
  const auto sound = item.sounds.find("place");
  // An item with no "place" sound leaves this empty and is placed in silence.
  const std::optional<engine::SoundSpec> spec =
      sound == item.sounds.end() ? std::nullopt : std::optional<engine::SoundSpec>(sound->second);
  // `left` is the stack after the attempt and is returned either way; `placed_at` is empty when
  // nothing was placed.
  auto [left, placed_at] = s.interact().place_block_item(std::move(stack), placer, pointed);
  if (placed_at && spec) {
    engine::SoundParams at;
    at.pos = engine::v3f(pointed.above);
    // Name and pitch come from the item's sound, while the middle value is fixed at 1.0 whatever
    // the item gives.
    s.screens().play_sound(engine::SoundSpec{spec->name, 1.0, spec->pitch}, at);
  }
  return left;
}

engine::ItemStack place_ladder(Game& game, engine::ItemStack stack, const engine::ObjectRef& placer,
                               const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  // The refusal comes before the right-click, so a refused block's handler is not run from here.
  // place_vine asks in the other order.
  if (!def || ladder_refuses(game, under.name)) return stack;
  if (auto clicked = right_click_first(*def, under, stack, placer, pointed)) return *clicked;
  // Equal heights mean a side face. With the pointed block at y 5, the cell in front is at y 6 for
  // the top and y 4 for the bottom, and both give the stack back unchanged.
  if (pointed.above.y != pointed.under.y) return stack;
  return place_on_side(game, std::move(stack), placer, pointed);
}

engine::ItemStack place_vine(Game& game, engine::ItemStack stack, const engine::ObjectRef& placer,
                             const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  if (!def) return stack;
  // The handler is asked before the support test, so a block that can be clicked reacts even when
  // vines could not hang on it.
  if (auto clicked = right_click_first(*def, under, stack, placer, pointed)) return *clicked;
  const VkrCore& core = *game.vkr_core;
  // The support rule is a hook on the core package. While it is unset, vines can be placed
  // nowhere; game.vkr_core itself must be set, as it is used without a test.
  if (!core.supports_vines || !core.supports_vines(under.name)) return stack;
  if (pointed.above.y != pointed.under.y) return stack;
  return place_on_side(game, std::move(stack), placer, pointed);
}

// Digs the vine, then the vine below it while that one hung only from the vine just dug.
bool dig_vine(Game& game, v3i pos, const engine::Node& node, const engine::ObjectRef& digger) {
  // Works downward one cell per turn and returns true once at least the first vine was dug. With
  // vines at y 10, 9 and 8 and a wall beside y 8 only, digging y 10 also takes y 9 and leaves y 8.
  engine::Server& s = game.server();
  bool dug = false;
  engine::Node current = node;
  // The loop has no limit of its own. Each turn removes one vine, and it ends at the first cell
  // below that is no vine, is still supported or cannot be dug.
  for (v3i p = pos;; p = p + v3i{0, -1, 0}) {
    const v3i below_pos = p + v3i{0, -1, 0};
    const engine::Node below = s.map().get_block(below_pos);
    // If the first dig is refused, this returns false and nothing has changed. If a later one is
    // refused, the result is true and the rest of the column stays.
    if (!s.interact().default_dig(p, current, digger)) return dug;
    dug = true;
    const VkrCore& core = *game.vkr_core;
    // Without the support hook only the vine that was aimed at is dug.
    if (below.name != kVineBlock || !core.check_vines_supported) return dug;
    // The cell is read again because the dig just made may itself have changed or removed the vine
    // below. The support test also has to wait until now, when the upper vine is gone and can no
    // longer count as a support.
    const engine::Node now = s.map().get_block(below_pos);
    if (now.name != kVineBlock || core.check_vines_supported(below_pos, now)) return dug;
    current = now;
  }
}

using PlaceFn = engine::ItemStack (*)(Game&, engine::ItemStack, const engine::ObjectRef&,
                                      const engine::PointedThing&);
using DigFn = bool (*)(Game&, v3i, const engine::Node&, const engine::ObjectRef&);

// One climbing block: a wall-mounted sign-like picture that players climb.
struct ClimbRow {
  const char* name;
  // This and `longdesc` are source texts; climbing_def passes them through the translator.
  const char* description;
  const char* image;  // tile, inventory and wield image
  bool walkable;      // also collides as a full wall plate (the ladder)
  bool replaceable;
  bool ground_content;
  engine::Groups groups;
  VkrSounds::Table (*sounds)(VkrSounds::Table);
  bool drops_nothing;  // shears still give the block itself
  double hardness, blast_resistance;
  const char* longdesc;
  // The handlers are plain functions that are given the game on each call, so the table can be
  // static data with no game bound to it.
  PlaceFn place;
  DigFn dig;  // nullptr: the platform's dig
};

// Each row becomes one registered block, so another climbing block needs only a row here and a
// placement function.
const ClimbRow kClimbRows[] = {
    {.name = kLadder,
     .description = "Ladder",
     .image = "default_ladder.png",
     .walkable = true,
     .replaceable = false,
     .ground_content = false,
     .groups =
         {{"handy", 1}, {"axey", 1}, {"attached_node", 1}, {"deco_block", 1}, {"dig_by_piston", 1}},
     .sounds = VkrSounds::node_sound_wood_defaults,
     .drops_nothing = false,
     .hardness = 0.4,
     .blast_resistance = 2.0,
     .longdesc = "A piece of ladder which allows you to climb vertically. Ladders can only be "
                 "placed on the side of solid blocks and not on glass, leaves, ice, slabs, "
                 "glowstone, nor sea lanterns.",
     .place = place_ladder,
     .dig = nullptr},
    {.name = kVineBlock,
     .description = "Vines",
     .image = "vkr_core_vine.png",
     .walkable = false,
     .replaceable = true,
     .ground_content = true,
     .groups = {{"handy", 1},
                {"axey", 1},
                {"shearsy", 1},
                {"swordy", 1},
                {"flammable", 2},
                {"deco_block", 1},
                {"destroy_by_lava_flow", 1},
                {"dig_by_piston", 1}},
     .sounds = VkrSounds::node_sound_leaves_defaults,
     .drops_nothing = true,
     .hardness = 0.2,
     .blast_resistance = 1.0,
     .longdesc = "Vines are climbable blocks which can be placed on the sides of solid "
                 "full-cube blocks. Vines slowly grow and spread.",
     .place = place_vine,
     .dig = dig_vine},
};

engine::NodeDef climbing_def(Game& game, const engine::Translator& tr, const ClimbRow& row) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.stack_max = 64;
  def.drawtype = "signlike";
  def.tiles = {row.image};
  def.inventory_image = row.image;
  def.wield_image = row.image;
  def.carries_light = true;
  def.sunlight_passes = true;
  // `walkable` decides two things together: whether the block stops movement and, below, whether
  // it gets the plate as its shape. Both must agree for the ladder to be solid only along its
  // wall.
  def.blocks_movement = row.walkable;
  def.climbable = true;
  def.replaceable = row.replaceable;
  def.ground_content = row.ground_content;
  def.state_mode = engine::StateMode::Wallmount;
  const engine::NodeBox plate = wall_plate();
  if (row.walkable) {
    def.box = plate;
    def.collision_box = plate;
  }
  // Vines get the plate only here, so they can be pointed at although bodies pass through them.
  def.selection_box = plate;
  def.node_placement_prediction = "";
  def.groups = row.groups;
  if (row.drops_nothing) def.drop = engine::Drop(std::string());
  def.sounds = row.sounds({});
  if (row.drops_nothing) vkr_item_entity::kShearsDrop.set(def, true);
  vkr_autogroup::kHardness.set(def, row.hardness);
  vkr_autogroup::kBlastResistance.set(def, row.blast_resistance);
  doc_items::kLongdesc.set(def, tr(row.longdesc));
  // The function pointer is copied out of the row, but the game is held by reference and must
  // outlive the definition.
  def.on_place = [&game, place = row.place](engine::ItemStack stack,
                                            const engine::ObjectRef& placer,
                                            const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(place(game, std::move(stack), placer, pointed));
  };
  // With no row function the definition's own dig handler is left untouched, which is the ladder's
  // case.
  if (row.dig)
    def.on_dig = [&game, dig = row.dig](v3i pos, const engine::Node& node,
                                        const engine::ObjectRef& digger) {
      return dig(game, pos, node, digger);
    };
  return def;
}

}  // namespace

// Names are compared whole, with the package part, before the groups are tried; one match is
// enough. The placing of ladders relies on this for all its refusals by block kind.
bool ladder_refuses(Game& game, const std::string& name) {
  const engine::Registry& reg = game.server().registry();
  for (const char* n : kLadderRefusedNames)
    if (name == n) return true;
  for (const char* g : kLadderRefusedGroups)
    if (reg.group_rating(name, g) != 0) return true;
  return false;
}

// Registering does not touch game.vkr_core; the handlers look it up when a vine is placed or dug,
// so its hooks may be set after this call.
void load_nodes_climb(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_core");
  for (const ClimbRow& row : kClimbRows)
    game.server().registry().register_block(climbing_def(game, tr, row));
}

}  // namespace survival
