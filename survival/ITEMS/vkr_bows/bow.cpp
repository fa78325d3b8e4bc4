// The bow: held down with the place key it charges through three stages (and the player
// walks at crouching speed), released it shoots the first arrow of the main list, faster
// and harder the longer it was held. Anything that interrupts the charge puts the bow back.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_bows/bows_internal.h"
#include "survival/ITEMS/vkr_bows/vkr_bows.h"
#include "survival/game.h"

namespace survival {

namespace {

using namespace vkr_bows;

// Arrows leave this far above the feet.
constexpr double kShotHeight = 1.5;
// Lower limit for weak shots, so that even a short tap sends the arrow off.
constexpr double kMinSpeed = 4;
// One roll in this many is critical: 1 in 5 is the 20% named in the help texts.
constexpr int kCriticalChance = 5;
constexpr int kFullDamage = 9, kCriticalDamage = 10;
constexpr double kBowBurnTime = 15;

}  // namespace

// True for the three charging stages only; the plain bow does not count.
bool VkrBows::is_charging_bow(const std::string& item) {
  return std::find(std::begin(kBowStages), std::end(kBowStages), item) != std::end(kBowStages);
}

// Null without an entry. The pointer leads into charges_, so it must not be used after reset() has
// erased that player's charge.
const VkrBows::Charge* VkrBows::charge(const std::string& player) const {
  auto it = charges_.find(player);
  return it == charges_.end() ? nullptr : &it->second;
}

// Ends a charge from any state and does no harm when there is none. With `with_bows` it also turns
// every charging bow in the main list back into a plain one, not just the one in hand.
void VkrBows::reset(engine::Player& player, bool with_bows) {
  charges_.erase(player.name());
  game_.server().screens().movement_factor_remove(player, "speed", kUseBowFactor);
  if (!with_bows) return;
  std::vector<engine::ItemStack> main = player.inventory().get_list("main");
  bool changed = false;
  for (engine::ItemStack& stack : main)
    if (is_charging_bow(stack.get_name())) {
      stack.set_name(kBow);
      changed = true;
    }
  // Written back only if a bow was renamed, so a reset with nothing to do leaves the inventory
  // untouched.
  if (changed) player.inventory().set_list("main", main);
}

// Runs again and again while the key is down. The first call with a bow and an arrow starts the
// charge, later ones from the same slot advance it, and anything else ends it.
void VkrBows::hold(engine::Player& player) {
  engine::Server& s = game_.server();
  auto it = charges_.find(player.name());
  Charge* c = it == charges_.end() ? nullptr : &it->second;
  engine::ItemStack wielded = player.wielded();
  if ((!c || !c->start) && wielded.get_name() == kBow &&
      (s.creative_mode() || player.inventory().contains_item("main", engine::ItemStack(kArrow)))) {
    wielded.set_name(kBowStages[0]);
    player.set_wielded(wielded);
    s.screens().movement_factor_set(player, "speed", kUseBowFactor, bow_walking_factor);
    // The slot is stored with the time, so that a switch to another slot can be told from holding
    // on.
    charges_[player.name()] = Charge{s.clock().monotonic_us(), player.wield_index()};
    return;
  }
  if (c && c->slot && *c->slot == player.wield_index()) {
    if (c->start) {
      const uint64_t now = s.clock().monotonic_us();
      // The times are unsigned: without this check a clock reading before the start would wrap
      // round to a huge number and count as a full charge.
      const uint64_t held = now > *c->start ? now - *c->start : 0;
      // One stage at most per call, since the second test is an else. A bow held past kFullCharge
      // before its first update still shows the middle stage until the next call.
      if (wielded.get_name() == kBowStages[0] && held >= kHalfCharge)
        wielded.set_name(kBowStages[1]);
      else if (wielded.get_name() == kBowStages[1] && held >= kFullCharge)
        wielded.set_name(kBowStages[2]);
    } else if (is_charging_bow(wielded.get_name())) {
      // An entry without a start time cannot be charged further, so the bow goes back to plain.
      wielded.set_name(kBow);
    }
    player.set_wielded(wielded);
    return;
  }
  reset(player, true);
}

// Turns the time held into speed and damage, shoots, and then clears the charge. Without a
// charging bow in hand it does nothing, so letting go of the key with other items has no effect.
void VkrBows::release(engine::Player& player) {
  engine::Server& s = game_.server();
  engine::ItemStack wielded = player.wielded();
  if (!is_charging_bow(wielded.get_name())) return;
  uint64_t charge = 0;
  const Charge* c = this->charge(player.name());
  if (c && c->start) {
    const uint64_t now = s.clock().monotonic_us();
    charge = now > *c->start ? now - *c->start : 0;
  } else {
    // The shot still takes place with a charge of 0, which means the lowest speed and damage.
    s.log().warning("[vkr_bows] Player " + player.name() +
                    " fires arrow with non-numeric bow_load!");
  }
  // Capped so that the ratio stays within 0 to 1 and any longer hold meets the test for equality
  // below.
  charge = std::min(charge, kFullCharge);
  const double ratio = static_cast<double>(charge) / static_cast<double>(kFullCharge);
  double speed, damage;
  if (charge == kFullCharge) {
    speed = kMaxSpeed;
    damage = s.random().next_int(1, kCriticalChance) == 1 ? kCriticalDamage : kFullDamage;
  } else {
    speed = std::max(kMinSpeed, kMaxSpeed * ratio);
    // Half a charge gives 9 * 0.5 = 4.5, rounded down to 4; a ratio of 0.05 gives 0 and is raised
    // to 1. Short of a full charge the result stays at 8 or less.
    damage = std::max(1.0, std::floor(kFullDamage * ratio));
  }
  const bool shot = shoot_from(player, speed, damage);
  // `wielded` was read before the shot, but writing it back touches only the bow's slot. The arrow
  // was taken from another one, as bows are not in the ammo group.
  wielded.set_name(kBow);
  // Wear is added only if an arrow really left, and never in creative mode.
  if (shot && !s.creative_mode()) wielded.add_wear(kWearPerShot);
  player.set_wielded(wielded);
  reset(player, true);
}

// Returns false, with nothing shot, if the main list holds no ammunition. Creative mode skips the
// search, shoots the standard arrow and takes nothing.
bool VkrBows::shoot_from(engine::Player& player, double speed, double damage) {
  engine::Server& s = game_.server();
  std::string arrow = kArrow;
  if (!s.creative_mode()) {
    engine::Inventory& inv = player.inventory();
    const int size = inv.get_size("main");
    int slot = -1;
    for (int i = 0; i < size && slot < 0; ++i) {
      const engine::ItemStack stack = inv.get_stack("main", i);
      const engine::ItemDef* def = stack.is_empty() ? nullptr : s.registry().item(stack.get_name());
      // The group decides and not the name. The loop stops at the first match, so the lowest slot
      // is used up first.
      if (def && def->group("ammo_bow") != 0) slot = i;
    }
    // Can happen even though the charge began with an arrow, because the list may have changed
    // since.
    if (slot < 0) return false;
    engine::ItemStack ammo = inv.get_stack("main", slot);
    // The name is read before one is taken, as taking the last arrow empties the stack.
    arrow = ammo.get_name();
    ammo.take(1);
    inv.set_stack("main", slot, ammo);
  }
  shoot_arrow(arrow, player.get_pos() + engine::v3f{0, kShotHeight, 0}, player.look_dir(),
              player.yaw(), player.shared_from_this(), speed, damage);
  return true;
}

// Catches what the key events do not report, such as another slot or another item in hand during a
// charge. Runs on every server step.
void VkrBows::check_charges() {
  // Gathered first and reset afterwards, so that no inventory changes while the players are being
  // walked through.
  std::vector<engine::Player*> ended;
  for (engine::Player* p : game_.server().players().connected_players()) {
    const Charge* c = charge(p->name());
    if (!c || !c->start) continue;
    if (!is_charging_bow(p->wielded().get_name()) || !c->slot || *c->slot != p->wield_index())
      ended.push_back(p);
  }
  for (engine::Player* p : ended) reset(*p, true);
}

// Registers the bow, its charging stages, recipes and aliases, then ties the key, step, join and
// leave events to `bows`. The callbacks hold references, so `game` and `bows` must outlive them.
void register_bow(Game& game, VkrBows& bows) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_bows");

  engine::ItemDef bow;
  bow.name = kBow;
  bow.kind = engine::ItemKind::Tool;
  bow.description = tr("Bow");
  bow.inventory_image = "vkr_bows_bow.png";
  bow.stack_max = 1;
  // Still enough to put the bow into an item frame.
  bow.range = 1;
  bow.groups = {{"weapon", 1}, {"weapon_ranged", 1}};
  // Punching with a bow neither digs nor hits.
  bow.on_use = [](engine::ItemStack stack, const engine::ObjectRef&, const engine::PointedThing&) {
    return std::optional<engine::ItemStack>(stack);
  };
  doc_items::kDurability.set(bow, engine::Value(static_cast<double>(VkrBows::kDurability)));
  doc_items::kLongdesc.set(
      bow, tr("Bows are ranged weapons to shoot arrows at your foes.") + "\n" +
               tr("The speed and damage of the arrow increases the longer you charge. The "
                  "regular damage of the arrow is between 1 and 9. At full charge, there's also "
                  "a 20% of a critical hit, dealing 10 damage instead."));
  doc_items::kUsagehelp.set(
      bow, tr("To use the bow, you first need to have at least one arrow anywhere in your "
              "inventory (unless in Creative Mode). Hold down the right mouse button to charge, "
              "release to shoot."));
  s.registry().register_tool(bow);

  // The stages are separate items, hidden from the creative inventory and the craft guide. They
  // get no help entry of their own but lead to the bow's.
  for (int stage = 0; stage < 3; ++stage) {
    engine::ItemDef def;
    def.name = kBowStages[stage];
    def.kind = engine::ItemKind::Tool;
    def.description = tr("Bow");
    def.inventory_image = "vkr_bows_bow_" + std::to_string(stage) + ".png";
    def.stack_max = 1;
    def.range = 0;
    def.groups = {{"not_in_creative_inventory", 1}, {"not_in_craft_guide", 1}};
    doc_items::kCreateEntry.set(def, false);
    // No block's right-click: a charging bow never goes into an item frame.
    def.on_place = [](engine::ItemStack stack, const engine::ObjectRef&,
                      const engine::PointedThing&) {
      return std::optional<engine::ItemStack>(stack);
    };
    // Dropped, it ends the charge and lies as a plain bow.
    def.on_discard = [&game, &bows](engine::ItemStack stack, const engine::ObjectRef& dropper,
                                    engine::v3f pos) {
      // `false`, because the dropped stack is renamed right here and the main list is left alone
      // while the drop is under way. A dropper that is no player has no charge to end.
      if (engine::Player* p = engine::player_of(dropper)) bows.reset(*p, false);
      stack.set_name(kBow);
      // If the item entity module is absent, the engine's own drop is used.
      if (game.vkr_item_entity) return game.vkr_item_entity->discard(stack, dropper, pos);
      return game.server().inventories().default_discard(stack, dropper, pos);
    };
    s.registry().register_tool(def);
    if (game.doc) game.doc->add_entry_alias("tools", kBow, "tools", kBowStages[stage]);
  }

  const char* stick = "vkr_core:stick";
  const char* string = "vkr_mobitems:string";
  // The shape is not symmetric, so the mirrored pattern is registered as a second recipe.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kBow, {{"", stick, string}, {stick, "", string}, {"", stick, string}}));
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kBow, {{string, stick, ""}, {string, "", stick}, {string, stick, ""}}));
  s.crafting().register_craft(engine::CraftRecipe::fuel(kBow, kBowBurnTime));
  s.registry().register_alias("vkr_throwing:bow", kBow);
  s.registry().register_alias("vkr_throwing:arrow", kArrow);

  engine::Screens& screens = s.screens();
  screens.on_key_hold("RMB", [&bows](engine::Player& p, double) { bows.hold(p); });
  screens.on_key_release("RMB", [&bows](engine::Player& p, double) { bows.release(p); });
  // Hold and release only come from the key, so this step covers charges that end in between.
  s.scheduler().on_step([&bows](double) { bows.check_charges(); });
  engine::Hooks& hooks = s.hooks();
  // A charge cut short by a restart leaves charging bows in the list and maybe the factor.
  hooks.join.push_back([&bows](engine::Player& p, std::optional<double>) { bows.reset(p, true); });
  // Leaving in the middle of a charge puts the bow back and drops the entry, which is kept by
  // player name.
  hooks.leave.push_back([&bows](engine::Player& p, bool) { bows.reset(p, true); });
}

}  // namespace survival
