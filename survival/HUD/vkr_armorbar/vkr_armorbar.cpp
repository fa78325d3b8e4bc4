/*
 * Turns the armor records of `game.armor` into the value of one HUD bar. Loading registers the
 * bar, then hooks that create it for a joining player and report it in the status request, and a
 * step callback that polls all connected players. The records are only read here; what is drawn is
 * kept by the `Zq` library, which skips redraws that would change nothing.
 */
#include "survival/HUD/vkr_armorbar/vkr_armorbar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kBar = "armor";
constexpr double kTick = 0.1;
constexpr double kFullWear = 65535;
constexpr double kPieces = 4;

// Looks the record up without creating one; no armor system, no record and a count of 0 all mean
// nothing is worn.
bool wears_armor(const Game& game, const std::string& name) {
  if (!game.armor) return false;
  auto it = game.armor->def().find(name);
  return it != game.armor->def().end() && it->second.count > 0;
}

void on_join(Game& game, engine::Player& player) {
  const std::optional<double> value = armor_bar_value(game, player.name());
  game.zq->init_hudbar(&player, kBar, value.value_or(0), 100, !wears_armor(game, player.name()));
}

void redraw(Game& game, engine::Player& player) {
  const Hudbar* bar = game.zq->get_hudtable(kBar);
  // The state exists only once the bar was created for this player, so anyone without it is
  // skipped.
  if (!bar || !bar->hudstate.count(player.name())) return;
  // Returning before the change leaves the last value in the state of a hidden bar.
  if (!wears_armor(game, player.name())) {
    game.zq->hide_hudbar(&player, kBar);
    return;
  }
  // The value is set before the bar is shown, so it does not reappear with an outdated one.
  game.zq->change_hudbar(&player, kBar, armor_bar_value(game, player.name()).value_or(0));
  game.zq->unhide_hudbar(&player, kBar);
}

}  // namespace

// One fresh piece gives 65535 / (4 x 65535) = 25. Four pieces with a summed wear of 131070 give
// (262140 - 131070) / 262140 = 50. The clamp holds more than four pieces at 100.
std::optional<double> armor_bar_value(const Game& game, const std::string& player) {
  if (!game.armor) return std::nullopt;
  auto it = game.armor->def().find(player);
  if (it == game.armor->def().end()) return std::nullopt;
  const ArmorState& st = it->second;
  if (st.count <= 0) return 0.0;
  const double left = (st.count * kFullWear - st.state) / (kPieces * kFullWear) * 100;
  return std::clamp(std::round(left), 0.0, 100.0);
}

void load_vkr_armorbar(Game& game) {
  if (!game.zq) return;
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_armorbar");
  game.zq->register_hudbar(kBar, 0xFFFFFF, tr("Armor"),
                           {"vkr_armorbar_bar_armor.png", "vkr_armorbar_icon_armor.png",
                            "vkr_armorbar_bgicon_armor.png"},
                           0, 100, true, tr("%s: %d%%"));
  s.hooks().join.push_back([&game](engine::Player& p, std::optional<double>) { on_join(game, p); });
  // The status request of the console: what the bar shows.
  s.hooks().player_status.push_back([&game](engine::Player& p, std::vector<std::string>& lines) {
    if (!wears_armor(game, p.name())) return lines.push_back("armor: nothing worn");
    lines.push_back("armor " +
                    engine::fmt_decimals(armor_bar_value(game, p.name()).value_or(0), 3) +
                    "% (the durability worn, of a full set)");
  });
  // Shared ownership keeps one accumulator alive for the callback and any copies of it. It is
  // reset to 0 instead of being reduced by the tick, so a long step causes one redraw, not
  // several.
  auto timer = std::make_shared<double>(0);
  s.scheduler().on_step([&game, timer](double dtime) {
    *timer += dtime;
    if (*timer < kTick) return;
    *timer = 0;
    for (engine::Player* p : game.server().players().connected_players())
      if (p->is_valid()) redraw(game, *p);
  });
}

}  // namespace survival
