// The status request: what the HUD bars of a player stand for, as text: health, breath,
// the armor groups, the wielded item (a tool's wear as a share of its uses), then the
// lines the game's status hooks add (hunger, saturation, armor).
#include <cmath>

#include "app/console_players.h"
#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/players/player.h"

namespace quarry {

using engine::Player;

namespace {

// "12%": the share of a tool's uses that its wear (0 ... 65535) has used up.
std::string wear_text(int wear) {
  return engine::fmt_decimals(std::round(wear * 1000.0 / 65536.0) / 10.0, 1) + "%";
}

void status_request(Console& c, Player& p, const RequestLine& l) {
  if (l.words.size() != 1) return c.print("usage: status");
  c.print("status of " + p.name() + (p.is_dead() ? " (dead: respawn to play on)" : ""));
  c.print("  health " + engine::fmt_decimals(p.health(), 3) + " of " +
          engine::fmt_decimals(p.get_properties().max_health, 3));
  c.print("  breath " + engine::fmt_decimals(p.breath(), 3) + " of " +
          engine::fmt_decimals(Player::kMaxBreath, 3));
  std::string armor;
  for (const auto& [group, rating] : p.armor())
    armor += (armor.empty() ? "" : ", ") + group + " " + engine::fmt_decimals(rating, 3);
  c.print("  armor groups " + (armor.empty() ? std::string("(none)") : armor) +
          " (100: full damage)");
  const engine::ItemStack held = p.wielded();
  std::string wield = "  wield " + std::to_string(p.wield_index()) + ": " +
                      (held.is_empty() ? std::string("(empty)") : held.to_string());
  if (!held.is_empty() && c.server().registry().tool(held.get_name()))
    wield += ", worn " + wear_text(held.get_wear()) + " of its uses";
  c.print(wield);
  std::vector<std::string> lines;
  for (const auto& hook : c.server().hooks().player_status)
    if (hook) hook(p, lines);
  for (const std::string& line : lines) c.print("  " + line);
}

}  // namespace

void add_status_request(Console& console, std::shared_ptr<PlayerView> view) {
  console.add_request("status",
                      {"status",
                       "print the current player's health, breath, armor, the wielded tool's "
                       "wear and the game's own values (hunger, saturation)",
                       as_player(view, status_request)});
}

}  // namespace quarry
