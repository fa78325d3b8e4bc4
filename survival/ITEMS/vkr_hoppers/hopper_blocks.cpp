// The four hopper blocks (downward and sideways, enabled and disabled by power): their
// shape, stored form, guards and notices, the contents thrown out when dug, the place
// handler that turns a placement against a side into a side hopper, and the recipe.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_hoppers/hoppers_internal.h"
#include "survival/ITEMS/vkr_hoppers/vkr_hoppers.h"
#include "survival/game.h"

namespace survival {

using engine::Box;
using engine::ItemStack;
using engine::Node;
using engine::v3i;
using namespace vkr_hoppers;

namespace {

// One row describes one block; hopper_block() reads the flags to choose shape, groups and signal
// action. The rows form two pairs whose switch_to names point at each other, so a hopper that
// loses power returns to the block it was.
struct HopperRow {
  const char* name;
  const char* description;
  bool side;
  bool disabled;
  // The block the signal swaps to: on power for the enabled ones, when it ends otherwise.
  const char* switch_to;
};
constexpr HopperRow kRows[] = {
    {kHopper, "Hopper", false, false, kHopperDisabled},
    {kHopperDisabled, "Disabled Hopper", false, true, kHopper},
    {kHopperSide, "Side Hopper", true, false, kHopperSideDisabled},
    {kHopperSideDisabled, "Disabled Side Hopper", true, true, kHopperSide},
};

// The spout and outlet boxes are shared by the drawn shape and the selection box, so a change here
// keeps the two in step.
const Box kSpout{{-0.3, -0.3, -0.3}, {0.3, 0.0, 0.3}};
const Box kOutletDown{{-0.1, -0.5, -0.1}, {0.1, -0.3, 0.1}};
// Towards -X before the facing turns it.
const Box kOutletSide{{-0.5, -0.3, -0.1}, {0.1, -0.1, 0.1}};

// Only the last box depends on the kind of hopper; the funnel and the spout are the same for both.
std::vector<Box> shape(bool side) {
  return {
      {{-0.5, 0.0, -0.5}, {-0.4, 0.5, 0.5}},  // funnel walls
      {{0.4, 0.0, -0.5}, {0.5, 0.5, 0.5}},
      {{-0.5, 0.0, -0.5}, {0.5, 0.5, -0.4}},
      {{-0.5, 0.0, 0.4}, {0.5, 0.5, 0.5}},
      {{-0.5, 0.0, -0.5}, {0.5, 0.1, 0.5}},  // funnel floor
      kSpout,
      side ? kOutletSide : kOutletDown,
  };
}

// Builds the form text that on_construct stores in each hopper's metadata. A block already
// standing keeps the text it was given, so a change here shows only in hoppers constructed
// afterwards.
std::string hopper_form(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_hoppers");
  engine::FormBuilder f;
  f.size(9, 7)
      .bgimage(0, 0, 9, 7, "vkr_hoppers_inventory.png")
      .append(game.vkr_vars ? game.vkr_vars->inventory_header : "");
  f.label(0, 0, tr("Hopper"));
  f.list("current_block", "main", 2, 0.5, 5, 1);
  f.label(0, 2, tr("Inventory"));
  // The last number is the first slot shown: these three rows are the player's slots 9 to 35, and
  // the single row below them is slots 0 to 8.
  f.list("current_player", "main", 0, 2.5, 9, 3, 9);
  f.list("current_player", "main", 0, 5.74, 9, 1);
  f.ring("current_block", "main").ring("current_player", "main");
  return f.text();
}

// Gives "" for a null reference and for an object that is not a player, so callers can pass on
// whatever placer or user they were handed.
std::string name_of(const engine::ObjectRef& player) {
  return player && player->is_player() ? player->player_name() : "";
}

// Not a pure test: a refusal is also recorded as a protection violation, so call it once for each
// attempt.
bool refused(engine::Server& s, v3i pos, const engine::ObjectRef& player) {
  const std::string name = name_of(player);
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

void notice(engine::Server& s, const engine::ObjectRef& player, const char* what, v3i pos) {
  s.log().action(name_of(player) + " " + what + " " + engine::text_of(pos));
}

// Throws each stored stack at the cell, moved by -0.5 to 0.5 in steps of 0.1 in x and z.
void throw_contents(engine::Server& s, v3i pos, const engine::Value& old_meta) {
  // The items come from the metadata handed to after_dig, not from the map, where the dug block no
  // longer holds them. Each stack is stored there as text and has to be made into an item stack
  // again.
  const engine::Value stacks = old_meta.get(std::string("inventory")).get(std::string("main"));
  for (const engine::Value& text : stacks.list_items()) {
    if (!text.is_string() || text.as_string().empty()) continue;
    const ItemStack stack = s.registry().make_stack(text.as_string());
    if (stack.is_empty()) continue;
    // The cast keeps the division from being done in whole numbers, which would leave only 0 and
    // 1. A draw of 3 gives 0.3 - 0.5 = -0.2.
    const double a = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    const double b = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    s.entities().spawn_item(engine::v3f(pos) + engine::v3f{a, 0, b}, stack);
  }
}

// The place handler of the hopper item: a side hopper whose outlet points into the pointed
// block when a side was pointed at, else the downward hopper.
std::optional<ItemStack> place_hopper(engine::Server& s, ItemStack stack,
                                      const engine::ObjectRef& placer,
                                      const engine::PointedThing& pointed) {
  if (pointed.kind != engine::PointedThing::Kind::Node) return stack;
  const Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  if (!def) return stack;
  const engine::Player* player = engine::player_of(placer);
  // A block with its own right-click action, such as one that opens a form, goes first, and no
  // hopper is placed then. A sneaking player skips that action and places against the block; a
  // placer that is not a player skips it too.
  if (player && !player->controls().sneak && def->on_right_click) {
    std::optional<ItemStack> result =
        def->on_right_click(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }
  // The difference points from the cell the hopper will fill into the block pointed at. With under
  // at x = 4 and above at x = 5, dx is -1, so the facing is 0 and the outlet points towards -X.
  const int dx = pointed.under.x - pointed.above.x;
  const int dz = pointed.under.z - pointed.above.z;
  std::string block = kHopper;
  // Stays unset when a top or bottom face was pointed at, as dx and dz are both 0 then, and the
  // downward hopper is kept. The numbers must agree with kFront in hopper_rules.cpp, which turns
  // the same facing back into the outlet cell.
  std::optional<uint8_t> facing;
  if (dx == -1) facing = 0;
  if (dx == 1) facing = 2;
  if (dz == -1) facing = 3;
  if (dz == 1) facing = 1;
  if (facing) block = kHopperSide;
  // The stack is renamed so that the side block is the one placed, though the player holds the
  // plain hopper item.
  ItemStack copy = stack;
  copy.set_name(block);
  ItemStack left = s.interact().place_block_item(copy, placer, pointed, facing).first;
  // What is left goes back to the player's hand and has to be the plain hopper again, or the rest
  // of the stack would turn into side hoppers.
  if (!left.is_empty()) left.set_name(kHopper);
  return left;
}

// Builds the full definition of one row. The handlers capture the server and the game by
// reference, so both must outlive the registered blocks.
engine::NodeDef hopper_block(Game& game, const HopperRow& row) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_hoppers");
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.drawtype = "nodebox";
  def.tiles = {"vkr_hoppers_hopper_inside.png^vkr_hoppers_hopper_top.png"};
  for (int i = 0; i < 5; ++i) def.tiles.push_back("vkr_hoppers_hopper_outside.png");
  def.box = engine::NodeBox::fixed_boxes(shape(row.side));
  // Three boxes are enough for selecting: the funnel counts as one solid block here instead of
  // walls and a floor.
  def.selection_box = engine::NodeBox::fixed_boxes(
      {{{-0.5, 0.0, -0.5}, {0.5, 0.5, 0.5}}, kSpout, row.side ? kOutletSide : kOutletDown});
  if (row.side) {
    def.state_mode = engine::StateMode::Facing;
    // Container group 2 is one of the values for which exchange_side() moves an item the ordinary
    // way, so a hopper can feed another hopper.
    def.groups = {{"pickaxey", 1}, {"container", 2}, {"not_in_creative_inventory", 1}};
  } else {
    def.inventory_image = "vkr_hoppers_item.png";
    def.wield_image = "vkr_hoppers_item.png";
    def.groups = {{"pickaxey", 1}, {"container", 2}, {"deco_block", 1}};
    if (row.disabled) def.groups["not_in_creative_inventory"] = 1;
  }
  // The other three forms drop the plain hopper, so digging a side or a disabled one gives back
  // the item that can be placed either way.
  if (std::string(row.name) != kHopper) def.drop = engine::Drop(kHopper);
  if (std::string(row.name) != kHopper && std::string(row.name) != kHopperSide)
    doc_items::kCreateEntry.set(def, false);
  def.carries_light = true;
  def.ground_content = false;
  def.sounds = VkrSounds::node_sound_metal_defaults();
  vkr_autogroup::kHardness.set(def, 3);
  vkr_autogroup::kBlastResistance.set(def, 24);

  // Switching swaps the name only: facing, items and placer stay.
  ohmlinks::Effector effector;
  // The timed rules list only the two enabled names, so changing the name is what stops a hopper
  // and starts it again. The state is passed on because a side hopper's outlet direction is stored
  // in it.
  const auto swap = [&s, to = std::string(row.switch_to)](v3i pos, const Node& block,
                                                          const engine::Value&) {
    s.map().swap_block(pos, Node{to, block.light, block.state});
  };
  // Each form listens only for the change that leaves it: an enabled hopper for power coming on, a
  // disabled one for power going off.
  if (row.disabled)
    effector.action_off = swap;
  else
    effector.action_on = swap;
  ohmlinks::SignalDef signal;
  signal.effector = effector;
  ohmlinks::kOhmlinks.set(def, signal);

  def.on_construct = [&game, &s](v3i pos) {
    engine::BlockMeta* meta = s.map().meta(pos);
    if (!meta) return;
    meta->set_string("formspec", hopper_form(game));
    meta->inventory().set_size("main", kSlots);
  };
  def.after_place = [&s](v3i pos, const engine::ObjectRef& placer, const ItemStack&,
                         const engine::PointedThing&) {
    // The hopper rules read this name to decide which containers the hopper may reach. A placer
    // that is not a player is stored as "".
    if (engine::BlockMeta* meta = s.map().meta(pos)) meta->set_string(kPlacerKey, name_of(placer));
    return false;
  };
  def.allow_move = [&s](v3i pos, const std::string&, int, const std::string&, int, int count,
                        const engine::ObjectRef& player) {
    // The answer is the number of items allowed: 0 refuses the whole move, the full count lets it
    // through.
    return refused(s, pos, player) ? 0 : count;
  };
  def.allow_put = [&s](v3i pos, const std::string&, int, const ItemStack& stack,
                       const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : stack.get_count();
  };
  // Taking has the same parameters and the same protection rule as putting, so one handler serves
  // both.
  def.allow_take = def.allow_put;
  def.on_move = [&s](v3i pos, const std::string&, int, const std::string&, int, int,
                     const engine::ObjectRef& player) {
    notice(s, player, "moves stuff in vkr_hoppers at", pos);
  };
  def.on_put = [&s](v3i pos, const std::string&, int, const ItemStack&,
                    const engine::ObjectRef& player) {
    notice(s, player, "moves stuff to vkr_hoppers at", pos);
  };
  def.on_take = [&s](v3i pos, const std::string&, int, const ItemStack&,
                     const engine::ObjectRef& player) {
    notice(s, player, "takes stuff from vkr_hoppers at", pos);
  };
  def.after_dig = [&s](v3i pos, const Node&, const engine::Value& old_meta,
                       const engine::ObjectRef&) { throw_contents(s, pos, old_meta); };
  // Only the enabled downward hopper gets the help texts and the place handler, as it is the item
  // the recipe makes and the other forms drop.
  if (std::string(row.name) == kHopper) {
    doc_items::kLongdesc.set(
        def,
        tr("Hoppers are containers with 5 inventory slots. They collect dropped items from "
           "above, take items from a container above and attempt to put its items it into an "
           "adjacent container. Hoppers can go either downwards or sideways. Hoppers interact "
           "with chests, droppers, dispensers, shulker boxes, furnaces and hoppers.") +
            "\n\n" + tr("Hoppers interact with containers the following way:") + "\n" +
            tr("• Furnaces: Hoppers from above will put items into the source slot. Hoppers "
               "from below take items from the output slot. They also take items from the fuel "
               "slot when they can't be used as a fuel. Sideway hoppers that point to the "
               "furnace put items into the fuel slot") +
            "\n" + tr("• Ender chests: No interaction.") + "\n" +
            tr("• Other containers: Normal interaction.") + "\n\n" +
            tr("Hoppers can be disabled when supplied with redstone power. Disabled hoppers "
               "don't move items."));
    doc_items::kUsagehelp.set(
        def, tr("To place a hopper vertically, place it on the floor or a ceiling. To place it "
                "sideways, place it at the side of a block. Use the hopper to access its "
                "inventory."));
    def.on_place = [&s](ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) {
      return place_hopper(s, std::move(stack), placer, pointed);
    };
  }
  return def;
}

}  // namespace

void register_hopper_blocks(Game& game) {
  engine::Server& s = game.server();
  for (const HopperRow& row : kRows) s.registry().register_block(hopper_block(game, row));
  s.registry().register_alias("vkr_hoppers:hopper_item", kHopper);
  // The help package may be absent, in which case game.doc is null and the entry alias is left
  // out.
  if (game.doc) game.doc->add_entry_alias("nodes", kHopper, "nodes", kHopperSide);
  const std::string i = "vkr_core:iron_ingot";
  // Five iron ingots around a chest make one hopper; the empty strings are cells that stay free.
  s.crafting().register_craft(
      engine::CraftRecipe::shaped(kHopper, {{i, "", i}, {i, "vkr_chests:chest", i}, {"", i, ""}}));
}

}  // namespace survival
