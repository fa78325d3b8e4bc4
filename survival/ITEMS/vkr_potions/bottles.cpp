// The bottles' place handlers: filling a glass bottle from a water source or a cauldron,
// and pouring a water bottle into a cauldron (a bottle that pours nowhere is drunk).
#include "survival/ITEMS/vkr_potions/bottles.h"

#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons.h"
#include "survival/ITEMS/vkr_potions/vkr_potions.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"

namespace survival::vkr_potions {

namespace {

using vkr_cauldrons::Water;

// The tests compare gain and distance exactly, so a change here needs one there.
constexpr double kSoundGain = 0.5;
constexpr double kSoundDistance = 16;

// Everything but river water gives the plain water bottle.
const char* bottle_of(Water water) {
  return water == Water::River ? kRiverWaterBottle : kWaterBottle;
}

void play_at(engine::Server& s, const char* sound, engine::v3i pos) {
  engine::SoundParams at;
  at.pos = engine::v3f(pos);
  at.distance = kSoundDistance;
  s.screens().play_sound(engine::SoundSpec{sound, kSoundGain}, at);
}

// Unless the player sneaks, a pointed block with a right-click handler gets the click: its
// result (the unchanged stack when it gives none). Absent when the click is not taken.
std::optional<engine::ItemStack> right_click_first(engine::Server& s,
                                                   const engine::ItemStack& stack,
                                                   const engine::ObjectRef& user,
                                                   const engine::PointedThing& pointed) {
  // A user that is no player cannot sneak, so for it the block's handler still goes first.
  engine::Player* p = engine::player_of(user);
  if (p && p->controls().sneak) return std::nullopt;
  const engine::Node node = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(node.name);
  if (!def || !def->on_right_click) return std::nullopt;
  std::optional<engine::ItemStack> r =
      def->on_right_click(pointed.under, node, user, stack, pointed);
  // A handler that returns nothing has still taken the click. Passing its empty result on would
  // read as "not taken", and the caller would go on to fill or pour.
  return r ? *r : stack;
}

// The protection check of the pointed block; a refusal is recorded.
bool refused(engine::Server& s, engine::v3i pos, const engine::ObjectRef& user) {
  // Without a user the check is made for the empty name.
  const std::string name = user ? user->player_name() : std::string();
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

}  // namespace

// Works in two steps: find out which water the pointed block gives, lowering a cauldron on the
// way, then hand over the filled bottle. Every early return gives the stack back unchanged, except
// where the block's own right-click handler decides the result.
engine::ItemStack fill_glass_bottle(engine::Server& s, engine::ItemStack stack,
                                    const engine::ObjectRef& user,
                                    const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  if (std::optional<engine::ItemStack> clicked = right_click_first(s, stack, user, pointed))
    return *clicked;
  const engine::Node node = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(node.name);
  if (!def) return stack;
  std::optional<Water> got;
  // Flowing water fails the second test, so it fills nothing. A source is not altered, which is
  // why this branch makes no protection check.
  if (def->group("water") != 0 && def->liquid.kind == engine::LiquidKind::Source) {
    got = node.name == kRiverWaterSource ? Water::River : Water::Plain;
  } else if (node.name.starts_with("vkr_cauldrons:")) {
    if (refused(s, pointed.under, user)) return stack;
    // An empty cauldron gives no value, so got stays unset and the bottle stays empty.
    if (std::optional<vkr_cauldrons::Taken> taken = vkr_cauldrons::taken_from(node.name)) {
      // Only the name changes, by one level, as from "_3" to "_2"; the block's state is carried
      // over.
      s.map().swap_block(pointed.under, engine::Node{taken->lowered, 0, node.state});
      got = taken->water;
    }
  }
  if (!got) return stack;
  play_at(s, kFillSound, pointed.under);
  const engine::ItemStack filled(bottle_of(*got));
  engine::Player* p = engine::player_of(user);
  // In creative mode the glass bottle is kept, and a filled one is added only if the main list has
  // none, so repeated clicks do not pile up bottles.
  if (s.creative_mode()) {
    if (p && !p->inventory().contains_item("main", filled))
      p->inventory().add_item(s.registry(), "main", filled);
    return stack;
  }
  // The last bottle is replaced in the hand, so this case needs no room in the inventory.
  if (stack.get_count() <= 1) return filled;
  stack.take(1);
  if (!p) return stack;
  // From a stack of five, four stay in the hand and the filled one goes to the main list. What
  // does not fit is dropped at the player's position, and a failed drop is logged.
  const engine::ItemStack left = p->inventory().add_item(s.registry(), "main", filled);
  if (!left.is_empty() && !s.entities().spawn_item(p->get_pos(), left))
    s.log().warning("[vkr_potions] lost " + left.to_string() + " of " + p->name());
  return stack;
}

// The result tells the caller whether to drink: a value, even the unchanged stack, means the click
// was used up, and an absent one means that the bottle may be drunk.
std::optional<engine::ItemStack> pour_water_bottle(engine::Server& s, Water water,
                                                   engine::ItemStack stack,
                                                   const engine::ObjectRef& user,
                                                   const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return std::nullopt;
  if (std::optional<engine::ItemStack> clicked = right_click_first(s, stack, user, pointed))
    return *clicked;
  const engine::Node node = s.map().get_block(pointed.under);
  // Asked before the protection check, so a full cauldron or another block leads to drinking and
  // records no violation.
  const std::optional<std::string> raised = vkr_cauldrons::poured_into(node.name, water);
  if (!raised) return std::nullopt;
  // Returns the stack and not an absent value, so a refused pour does not turn into a drink.
  if (refused(s, pointed.under, user)) return stack;
  s.map().swap_block(pointed.under, engine::Node{*raised, 0, node.state});
  play_at(s, kPourSound, pointed.under);
  if (s.creative_mode()) return stack;
  return engine::ItemStack(kGlassBottle);
}

}  // namespace survival::vkr_potions
