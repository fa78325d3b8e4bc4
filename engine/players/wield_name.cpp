// The wielded-item name display: a HUD text that shows an item's description for 2 s
// whenever the wielded item's name changes.
#include <cmath>

#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr double kWieldNameSeconds = 2;
constexpr double kDefaultWieldNameOffset = 80;

// The first line of the shown description, without colour escapes.
std::string shown_name(const Registry& reg, const ItemStack& stack) {
  // An empty hand gives an empty text, which blanks the display.
  if (stack.is_empty()) return "";
  // The stack's own description wins, then the item definition's, then the bare item name.
  std::string d = stack.meta().get_string("description");
  if (d.empty()) d = reg.item_definition(stack.get_name()).description;
  if (d.empty()) d = stack.get_name();
  d = d.substr(0, d.find('\n'));
  return strip_colors(d);
}

}  // namespace

std::optional<int> Screens::wield_name_hud(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->wield_hud : std::nullopt;
}

void Screens::wield_name(Player& player) {
  PlayerScreen* s = screen(player);
  if (!s) return;
  const double now = server_.clock().game_time_precise();
  ItemStack wield = player.wielded();
  if (wield.get_name() == s->wield_name) {
    // The value -1 means that no hide is pending, so the text is blanked once and later calls with
    // the same item do nothing.
    if (s->wield_hide_at >= 0 && now >= s->wield_hide_at) {
      s->wield_hide_at = -1;
      if (s->wield_hud) hud_set(player, *s->wield_hud, "text", Value(""));
    }
    return;
  }
  // Stored before the early returns below, so one change of item is handled once.
  s->wield_name = wield.get_name();
  double offset = wield_offset_ ? wield_offset_(player) : kDefaultWieldNameOffset;
  if (!std::isfinite(offset)) offset = kDefaultWieldNameOffset;
  // The offset callback runs outside code that may remove the player, so validity and the screen
  // state are looked up again before s is used.
  if (!player.is_valid() || !(s = screen(player))) return;
  std::string text = shown_name(server_.registry(), wield);
  if (!s->wield_hud) {
    HudElement e;
    e.kind = "text";
    e.name = "engine:wield_name";
    e.position = {0.5, 1};
    e.alignment = {0, -1};
    e.number = 0xFFFFFF;
    s->wield_hud = hud_new(player, e);
    if (!s->wield_hud) return;
  }
  hud_set(player, *s->wield_hud, "offset", HudVec{0, -offset});
  hud_set(player, *s->wield_hud, "text", Value(text));
  // A change at game time 10 is hidden by the first call at 12 or later; another change before
  // that restarts the two seconds.
  s->wield_hide_at = now + kWieldNameSeconds;
}

}  // namespace engine
