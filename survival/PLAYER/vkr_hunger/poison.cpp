// Ending food poisonings: the poison counters and the normal looks of the bars they change.
#include "engine/players/player.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/game.h"

namespace survival {

// Passes no value and no maximum, only the two textures, so the call asks for a change of looks
// and not of the health shown.
void VkrHunger::reset_bars_poison_damage(engine::Player& player) {
  if (!game_.zq) return;
  HudbarLooks looks;
  looks.icon = "pellusk_icon_health.png";
  looks.bar = "pellusk_bar_health.png";
  game_.zq->change_hudbar(&player, "health", std::nullopt, std::nullopt, looks);
}

// The exhaustion bar is touched only in debug mode because register_bars registers it only then.
void VkrHunger::reset_bars_poison_hunger(engine::Player& player) {
  if (!game_.zq) return;
  HudbarLooks looks;
  looks.icon = kHungerIcon;
  looks.bar = kHungerBar;
  game_.zq->change_hudbar(&player, "hunger", std::nullopt, std::nullopt, looks);
  if (debug) {
    HudbarLooks exhaustion;
    exhaustion.bar = kExhaustionBar;
    game_.zq->change_hudbar(&player, "exhaustion", std::nullopt, std::nullopt, exhaustion);
  }
}

// Sets the counters to 0 without testing for a running poisoning, so on_respawn and the milk
// handler can call it for a healthy player too.
void VkrHunger::stop_poison(engine::Player& player) {
  if (!active) return;
  poison_damage[player.name()] = 0;
  poison_hunger[player.name()] = 0;
  reset_bars_poison_damage(player);
  reset_bars_poison_hunger(player);
}

}  // namespace survival
