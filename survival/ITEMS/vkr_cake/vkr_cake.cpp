// The cake: seven blocks from the whole cake down to the last slice. A right-click eats a
// slice through the hunger package's eating and leaves the block with one slice fewer.
#include "survival/ITEMS/vkr_cake/vkr_cake.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/support.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// Registers one block for each number of slices left, so a cake's state is its block name and
// needs no metadata. cake_def builds each block and gives it a right-click handler that remembers
// its slice count n. A click runs eat_slice, which lets the hunger package's procedure feed the
// player and then puts down the block for n - 1 or removes the last one. load_vkr_cake registers
// the blocks, then adds the help aliases and the recipe that name them.
constexpr const char* kCake = "vkr_cake:cake";
constexpr int kSlices = 7;
constexpr double kSliceFood = 2;

// The block with n slices left.
std::string cake_name(int n) {
  // The whole cake has no suffix: 7 gives "vkr_cake:cake" and 6 gives "vkr_cake:cake_6". n must be
  // 1 to 7, since other numbers name no registered block.
  return n == kSlices ? kCake : std::string(kCake) + "_" + std::to_string(n);
}

std::string description(int n) {
  if (n == kSlices) return "Cake";
  if (n == 1) return "Cake (1 Slice Left)";
  return "Cake (" + std::to_string(n) + " Slices Left)";
}

// The result is nullopt on every path, because the food is the block and not the item in the
// clicker's hand.
std::optional<engine::ItemStack> eat_slice(Game& game, int n, engine::v3i pos,
                                           const engine::ObjectRef& clicker) {
  engine::Server& s = game.server();
  const std::string name = clicker ? clicker->player_name() : std::string();
  // Tested before eating, so a refused click changes neither the hunger nor the block.
  if (s.interact().is_protected(pos, name)) {
    s.interact().record_protection_violation(pos, name);
    return std::nullopt;
  }
  const std::string self = cake_name(n);
  const std::string rest = n > 1 ? cake_name(n - 1) : std::string();
  // The procedure works on a temporary stack of this cake block. Getting the same name back means
  // that nothing was eaten; otherwise the stack has been exchanged for the rest.
  const engine::ItemStack left = s.interact().eat_procedure()(
      kSliceFood, rest, engine::ItemStack(self), clicker, engine::PointedThing{});
  // In survival a player with a full hunger bar leaves the cake whole. Creative mode ignores the
  // outcome, so each permitted click takes a slice.
  if (left.get_name() == self && !s.creative_mode()) return std::nullopt;
  if (n > 1) {
    s.map().set_block(pos, engine::Node{rest, 0, 0});
  } else {
    s.map().remove_block(pos);
    // A smaller cake still occupies the position, so the surroundings need a new support check
    // only when the last slice is gone.
    s.support().check_support_around(pos);
  }
  return std::nullopt;
}

engine::NodeDef cake_def(Game& game, const engine::Translator& tr, int n) {
  engine::NodeDef def;
  def.name = cake_name(n);
  def.description = tr(description(n));
  def.drawtype = "nodebox";
  // Each slice is 2/16 wide and goes from the +x side: n = 7 ends at 7/16, the full width, and n =
  // 1 at -5/16, a strip starting at -7/16.
  const double x2 = (-7 + 2 * n) / 16.0;
  def.box =
      engine::NodeBox::fixed_boxes({engine::Box{{-7.0 / 16, -0.5, -7.0 / 16}, {x2, 0, 7.0 / 16}}});
  def.selection_box = def.box;
  def.carries_light = true;
  // Two ratings follow n: the whole cake has cake 7 and comparator_signal 14, the last slice 1 and
  // 2.
  def.groups = {
      {"handy", 1},         {"food", 2}, {"no_eat_delay", 1},         {"attached_node", 1},
      {"dig_by_piston", 1}, {"cake", n}, {"comparator_signal", 2 * n}};
  def.drop = engine::Drop(std::string());
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  vkr_hunger::kFoodParticles.set(def, false);
  vkr_hunger::kSaturation.set(def, 0.4);
  vkr_autogroup::kBlastResistance.set(def, 2.5);
  vkr_autogroup::kHardness.set(def, 0.5);
  if (n == kSlices) {
    def.stack_max = 1;
    def.inventory_image = "cake.png";
    def.wield_image = "cake.png";
    def.tiles = {"cake_top.png", "cake_bottom.png", "cake_side.png"};
    doc_items::kLongdesc.set(
        def, tr("Cakes can be placed and eaten to restore hunger points. A cake has 7 slices. "
                "Each slice restores 2 hunger points and 0.4 saturation points. Cakes will be "
                "destroyed when dug or when the block below them is broken."));
    doc_items::kUsagehelp.set(def, tr("Place the cake anywhere, then rightclick it to eat a "
                                      "single slice. You can't eat from the cake when your "
                                      "hunger bar is full."));
  } else {
    // The rests exist only as placed, partly eaten cakes, so they are hidden from the creative
    // inventory and get no help entry; the loader points them to the whole cake's.
    def.groups["not_in_creative_inventory"] = 1;
    def.tiles = {"cake_top.png",  "cake_bottom.png", "cake_inner.png",
                 "cake_side.png", "cake_side.png",   "cake_side.png"};
    doc_items::kCreateEntry.set(def, false);
  }
  def.on_right_click = [&game, n](engine::v3i pos, const engine::Node&,
                                  const engine::ObjectRef& clicker, engine::ItemStack,
                                  const engine::PointedThing&) {
    return eat_slice(game, n, pos, clicker);
  };
  return def;
}

}  // namespace

void load_vkr_cake(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_cake");
  for (int n = kSlices; n >= 1; --n) s.registry().register_block(cake_def(game, tr, n));
  // The cake's rests open the whole cake's help entry.
  if (game.doc)
    for (int n = kSlices - 1; n >= 1; --n)
      game.doc->add_entry_alias("nodes", kCake, "nodes", cake_name(n));
  const std::string m = "vkr_mobitems:milk_bucket", w = "vkr_farming:wheat_item";
  const std::string sugar = "vkr_core:sugar";
  // One replacement pair stands for each milk bucket, so the three used give three empty buckets
  // back.
  s.crafting().register_craft(
      engine::CraftRecipe::shaped(kCake, {{m, m, m}, {sugar, "vkr_throwing:egg", sugar}, {w, w, w}},
                                  {{m, "vkr_buckets:bucket_empty"},
                                   {m, "vkr_buckets:bucket_empty"},
                                   {m, "vkr_buckets:bucket_empty"}}));
}

}  // namespace survival
