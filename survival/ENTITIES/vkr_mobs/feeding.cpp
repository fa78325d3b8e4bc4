// Feeding a creature its follow item: healing, readiness to mate, taming and a child's
// faster growth.
#include <algorithm>

#include "engine/core/item_stack.h"
#include "engine/players/player.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

constexpr double kFeedHealing = 4;
constexpr double kChildGrowthPerFeed = 20;

}  // namespace

// Returns false only when the held item is not one the creature follows; true tells the caller
// that the click was used.
bool Mobs::feed_tame(Mob& m, engine::Player& clicker, int feed_count, bool breed, bool tame) {
  if (m.def->follow.empty() || !follow_holding(m, clicker)) return false;
  if (!is_creative(clicker.name())) {
    engine::ItemStack held = clicker.wielded();
    held.take(1);
    clicker.set_wielded(held);
  }

  // Capped at the maximum: 18 of 20 becomes 20, not 22.
  m.health = std::min(m.health + kFeedHealing, m.def->hp_max);
  m.object->set_health(m.health);
  update_tag(m);

  // For a child the timer measures growth, so feeding never counts towards taming or mating.
  if (m.child()) {
    m.hornytimer += kChildGrowthPerFeed;
    return true;
  }
  m.food += 1;
  if (m.food >= feed_count) {
    m.food = 0;
    // A running timer blocks mating only; the counter still resets and taming still happens.
    if (breed && m.hornytimer == 0) m.horny = true;
    m.gotten = false;
    if (tame) {
      m.tamed = true;
      // An existing owner is kept.
      if (m.owner().empty()) m.owner_own = clicker.name();
    }
    mob_sound(m, m.def->sounds.random, true);
  }
  return true;
}

}  // namespace survival
