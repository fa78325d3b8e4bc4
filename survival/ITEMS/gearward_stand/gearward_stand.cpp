/*
 * Defines the armor stand block with its recipe and load rule, and handles what players do to it.
 * The four lists in the block's metadata hold the pieces, and the display entity is only a picture
 * of them, so code that changes a list calls `refresh_armor_stand` afterwards. Right-clicks and
 * the inventory guards for putting and taking pass through `may_change` first. When the stand
 * goes, the pieces are dropped while the lists can still be read, and the display is cleared once
 * the block is gone.
 */
#include "survival/ITEMS/gearward_stand/gearward_stand.h"

#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/gearward_stand/stand_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kStackMax = 16;

// A null reference gives the empty name, so the protection check can run without a player.
std::string name_of(const engine::ObjectRef& player) { return player ? player->player_name() : ""; }

// True when the player may change the stand; else the violation is recorded.
bool may_change(engine::Server& s, engine::v3i pos, const engine::ObjectRef& player) {
  const std::string name = name_of(player);
  if (!s.interact().is_protected(pos, name)) return true;
  // A refusal has a side effect: each refused call records one more violation, so ask once per
  // action.
  s.interact().record_protection_violation(pos, name);
  return false;
}

// Puts the wielded piece on its empty list, else takes the top piece off (into an empty
// hand, or onto a stack of the same item that has room). Gives the stack left in hand.
engine::ItemStack on_right_click(Game& game, engine::v3i pos, const engine::ObjectRef& clicker,
                                 engine::ItemStack wielded) {
  engine::Server& s = game.server();
  if (!may_change(s, pos, clicker)) return wielded;
  engine::BlockMeta* meta = s.map().find_meta(pos) ? s.map().meta(pos) : nullptr;
  // Looking at the first list is enough, because `on_construct` creates all four together.
  if (!meta || !meta->inventory().has_list(kStandLists[0])) return wielded;
  engine::Inventory& inv = meta->inventory();
  for (const char* list : kStandLists) {
    // A list's name is also the armor group of the pieces it accepts, so a rating of 0 means the
    // item does not belong there.
    if (s.registry().group_rating(wielded.get_name(), list) == 0) continue;
    // A taken list ends the attempt to put on and falls through to taking. A second helmet held
    // against a stand with a helmet ends up here.
    if (!inv.is_empty(list)) break;
    // `take(1)` leaves the rest in `wielded`: of 5 heads held, one goes on the stand and 4 are
    // returned.
    inv.set_stack(list, 0, wielded.take(1));
    refresh_armor_stand(game, pos);
    return wielded;
  }
  engine::Player* player = engine::player_of(clicker);
  // The order of `kStandLists` decides which piece is the top one. The loop ends at the first
  // piece found, even if it can't be taken.
  for (const char* list : kStandLists) {
    const engine::ItemStack piece = inv.get_stack(list, 0);
    if (piece.is_empty()) continue;
    // A clicker that is no player can put a piece on but has no hand to take one into.
    if (!player) return wielded;
    if (wielded.is_empty()) {
      player->set_wielded(piece);
      inv.set_stack(list, 0, engine::ItemStack());
    } else if (wielded.get_name() == piece.get_name() &&
               wielded.get_count() < s.registry().stack_max(wielded)) {
      // With 4 heads held, the one on the stand makes 5. At the stack maximum, or with another
      // item in hand, neither branch runs and the piece stays on its list.
      wielded.set_count(wielded.get_count() + 1);
      player->set_wielded(wielded);
      inv.set_stack(list, 0, engine::ItemStack());
    }
    refresh_armor_stand(game, pos);
    // The hand is read again because `set_wielded` changed it; after the empty-hand branch the
    // local `wielded` is still empty, and returning that would misreport the hand.
    return player->wielded();
  }
  refresh_armor_stand(game, pos);
  return wielded;
}

// Each piece becomes a dropped item within half a block of the stand on x and z.
void drop_pieces(Game& game, engine::v3i pos) {
  engine::Server& s = game.server();
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  if (!meta) return;
  for (const char* list : kStandLists) {
    const engine::ItemStack piece = meta->inventory().get_stack(list, 0);
    if (piece.is_empty()) continue;
    // The cast comes before the division, as whole-number division would lose the tenths. A draw
    // of 0 gives -0.5, 5 gives 0 and 7 gives 0.2.
    const double dx = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    const double dz = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    s.entities().spawn_item(engine::v3f(pos) + engine::v3f(dx, 0, dz), piece);
  }
}

engine::NodeDef stand_def(Game& game) {
  // The callbacks below outlive this function. They hold references to the game and its server,
  // not to locals, so both must live as long as the registered definition.
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("gearward_stand");
  engine::NodeDef def;
  def.name = kArmorStand;
  def.description = tr("Armor Stand");
  doc_items::kLongdesc.set(
      def, tr("An armor stand is a decorative object which can display different pieces of "
              "armor. Anything "
              "which players can wear as armor can also be put on an armor stand."));
  doc_items::kUsagehelp.set(
      def, tr("Just place an armor item on the armor stand. To take the top piece of armor "
              "from the armor "
              "stand, select your hand and use the place key on the armor stand."));
  def.drawtype = "mesh";
  def.mesh = "gearward_stand.obj";
  def.tiles = {"default_wood.png", "vkr_stairs_stone_slab_top.png"};
  def.inventory_image = "gearward_stand_item.png";
  def.wield_image = "gearward_stand_item.png";
  def.carries_light = true;
  def.state_mode = engine::StateMode::Facing;
  def.blocks_movement = false;
  def.ground_content = false;
  def.stack_max = kStackMax;
  // The box reaches 1.4 above the block's center, so the part of the display that rises over the
  // block can be clicked too.
  def.selection_box = engine::NodeBox::fixed_boxes({{{-0.5, -0.5, -0.5}, {0.5, 1.4, 0.5}}});
  def.groups = {{"handy", 1}, {"deco_block", 1}, {"dig_by_piston", 1}, {"attached_node", 1}};
  vkr_autogroup::kHardness.set(def, 2);
  def.sounds = VkrSounds::node_sound_wood_defaults();
  def.on_construct = [&s](engine::v3i pos) {
    engine::Inventory& inv = s.map().meta(pos)->inventory();
    // One slot per list: the other code reads and writes index 0 only.
    for (const char* list : kStandLists) inv.set_size(list, 1);
  };
  def.after_place = [&s](engine::v3i pos, const engine::ObjectRef&, const engine::ItemStack&,
                         const engine::PointedThing&) {
    // Gives a newly placed stand its display at once, without waiting for a refresh or the next
    // load.
    s.entities().spawn_entity(engine::v3f(pos), kArmorStandEntity);
    return false;
  };
  // Runs before the block is removed, while its metadata still holds the pieces.
  def.on_destruct = [&game](engine::v3i pos) { drop_pieces(game, pos); };
  def.after_destruct = [&game](engine::v3i pos, const engine::Node&) {
    // Must run after the removal: the refresh then finds no stand and takes the display away. Run
    // earlier, it would still see a stand and keep one.
    refresh_armor_stand(game, pos);
  };
  def.on_right_click = [&game](engine::v3i pos, const engine::Node&,
                               const engine::ObjectRef& clicker, engine::ItemStack stack,
                               const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    return on_right_click(game, pos, clicker, std::move(stack));
  };
  def.allow_put = [&s](engine::v3i pos, const std::string& list, int,
                       const engine::ItemStack& stack, const engine::ObjectRef& player) {
    if (!may_change(s, pos, player)) return 0;
    // At most one item, and only on the list whose group the item carries: a helmet is accepted
    // for `armor_head` and refused for `armor_feet`.
    return s.registry().group_rating(stack.get_name(), list) > 0 ? 1 : 0;
  };
  def.allow_take = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack& stack,
                        const engine::ObjectRef& player) {
    return may_change(s, pos, player) ? stack.get_count() : 0;
  };
  // Moves between lists are refused outright; this callback is not given the stack, so it could
  // not check the group by it.
  def.allow_move = [](engine::v3i, const std::string&, int, const std::string&, int, int,
                      const engine::ObjectRef&) { return 0; };
  auto refresh = [&game](engine::v3i pos, const std::string&, int, const engine::ItemStack&,
                         const engine::ObjectRef&) { refresh_armor_stand(game, pos); };
  def.on_put = refresh;
  def.on_take = refresh;
  return def;
}

}  // namespace

void load_gearward_stand(Game& game) {
  engine::Server& s = game.server();
  s.registry().register_block(stand_def(game));
  register_stand_entity(game);
  constexpr const char* kStick = "vkr_core:stick";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kArmorStand,
      {{kStick, kStick, kStick}, {"", kStick, ""}, {kStick, "vkr_stairs:slab_stone", kStick}}));
  engine::LoadRule rule;
  rule.name = kArmorStandRule;
  rule.label = "Respawn armor stand entities";
  rule.nodes = {kArmorStand};
  // Displays can be lost or doubled between loads, so the rule repeats at every load and brings
  // the stand back to one.
  rule.run_at_every_load = true;
  rule.action = [&game](engine::v3i pos, const engine::Node&, double) {
    refresh_armor_stand(game, pos);
  };
  s.rules().register_load_rule(std::move(rule));
}

}  // namespace survival
