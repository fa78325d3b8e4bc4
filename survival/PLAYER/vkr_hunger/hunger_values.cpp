// The hunger values in player metadata: reading, limited writes, exhaustion and saturation,
// and the debug bars that show them.
#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/settings.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/game.h"

namespace survival {

VkrHunger::VkrHunger(Game& game, bool is_active)
    : active(is_active), game_(game), tr_(game.server().translator("vkr_hunger")) {}

// Values are kept as text. Missing or unreadable text gives the fallback, but a readable number is
// returned as stored, even outside the range the setters keep.
double VkrHunger::read_value(const engine::Player& player, const char* key, double fallback) const {
  std::optional<double> n = engine::Settings::parse_number(player.meta().get_string(key));
  return n ? *n : fallback;
}

void VkrHunger::write_value(engine::Player& player, const char* key, double value) {
  player.meta().set_string(key, engine::fmt_plain(value));
}

// Fills empty keys only, so returning players keep their values, and text that is present but
// unreadable stays too. It does not look at active, so the keys are also written while hunger is
// off.
void VkrHunger::init_player(engine::Player& player) {
  struct Row {
    const char* key;
    const char* value;
  };
  const Row kNew[] = {{kHungerKey, "20"}, {kSaturationKey, "5"}, {kExhaustionKey, "0"}};
  for (const Row& row : kNew)
    if (player.meta().get_string(row.key).empty()) player.meta().set_string(row.key, row.value);
}

// With hunger off the stored number is ignored and the player counts as full.
double VkrHunger::get_hunger(const engine::Player& player) const {
  return active ? read_value(player, kHungerKey, HUNGER_MAX) : HUNGER_MAX;
}

double VkrHunger::get_saturation(const engine::Player& player) const {
  return active ? read_value(player, kSaturationKey, SATURATION_INIT) : SATURATION_INIT;
}

double VkrHunger::get_exhaustion(const engine::Player& player) const {
  return active ? read_value(player, kExhaustionKey, 0) : 0;
}

// Keeps the value between 0 and HUNGER_MAX. Saturation is left alone, so after a drop it can be
// higher than the hunger until it is next set.
bool VkrHunger::set_hunger(engine::Player& player, double hunger, bool update_hudbar) {
  if (!active) return false;
  hunger = std::clamp(hunger, 0.0, HUNGER_MAX);
  write_value(player, kHungerKey, hunger);
  if (update_hudbar && game_.zq) {
    game_.zq->change_hudbar(&player, "hunger", hunger);
    // The debug saturation bar has the hunger as its maximum, so it must follow this change.
    if (debug) update_saturation_hud(player, std::nullopt, hunger);
  }
  return true;
}

// The upper limit is the hunger stored at this moment. A caller raising both must set hunger
// first: with hunger 10, a saturation of 15 is stored as 10.
bool VkrHunger::set_saturation(engine::Player& player, double saturation, bool update_hudbar) {
  if (!active) return false;
  saturation = std::clamp(saturation, 0.0, get_hunger(player));
  write_value(player, kSaturationKey, saturation);
  if (update_hudbar) update_saturation_hud(player, saturation);
  return true;
}

bool VkrHunger::set_exhaustion(engine::Player& player, double exhaustion, bool update_hudbar) {
  if (!active) return false;
  exhaustion = std::clamp(exhaustion, 0.0, EXHAUST_LVL);
  write_value(player, kExhaustionKey, exhaustion);
  if (update_hudbar) update_exhaustion_hud(player, exhaustion);
  return true;
}

// Adds exhaustion and, at the threshold, trades it for one point of saturation or, with none left,
// of hunger. Returns false when hunger is off or the player is not online.
bool VkrHunger::exhaust(const std::string& playername, double increase) {
  if (!active) return false;
  engine::Player* player = game_.server().players().player(playername);
  if (!player) return false;
  set_exhaustion(*player, get_exhaustion(*player) + increase);
  // The equality test works because set_exhaustion cuts larger sums to exactly EXHAUST_LVL. From
  // 0, an increase of 6000 becomes 4000 and costs one point; the other 2000 are lost.
  if (get_exhaustion(*player) == EXHAUST_LVL) {
    set_exhaustion(*player, 0);
    const double saturation = get_saturation(*player);
    if (saturation > 0) {
      // A fraction pays for the whole point: 0.5 drops to 0 and hunger is not touched.
      set_saturation(*player, std::max(saturation - 1, 0.0));
    } else {
      set_hunger(*player, std::max(get_hunger(*player) - 1, 0.0));
    }
    update_saturation_hud(*player, get_saturation(*player), get_hunger(*player));
  }
  update_exhaustion_hud(*player, get_exhaustion(*player));
  return true;
}

// Adds saturation up to the current hunger: 14 plus 3 at hunger 15 gives 15. Unlike exhaust, it
// logs an error when the player is not online.
bool VkrHunger::saturate(const std::string& playername, double increase, bool update_hudbar) {
  if (!active) return false;
  engine::Player* player = game_.server().players().player(playername);
  if (!player) {
    game_.server().log().error("[vkr_hunger] saturate: no player \"" + playername + "\" is online");
    return false;
  }
  const double hunger = get_hunger(*player);
  const double saturation = std::min(get_saturation(*player) + increase, hunger);
  set_saturation(*player, saturation, false);
  if (update_hudbar) update_saturation_hud(*player, get_saturation(*player), hunger);
  return true;
}

// An empty optional is passed for a number the caller did not change. The hunger goes in as the
// bar's maximum.
void VkrHunger::update_saturation_hud(engine::Player& player, std::optional<double> saturation,
                                      std::optional<double> hunger) {
  if (!debug || !game_.zq) return;
  game_.zq->change_hudbar(&player, "saturation", saturation, hunger);
}

void VkrHunger::update_exhaustion_hud(engine::Player& player, double exhaustion) {
  if (!debug || !game_.zq) return;
  game_.zq->change_hudbar(&player, "exhaustion", exhaustion);
}

}  // namespace survival
