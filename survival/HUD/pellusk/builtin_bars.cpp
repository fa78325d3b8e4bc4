// The HUD-bar library's loader and its two built-in bars, "health" and "breath": their
// registration, the join, leave, health-change and respawn hooks, and the per-step redraw.
#include <algorithm>
#include <cmath>

#include "engine/core/hooks.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kFullBreath = 11;  // the platform's full breath
constexpr double kBreathMax = 10;   // what the breath bar shows at most
// In seconds; the longest time between two redraws, apart from the length of a step, even if the
// tick setting is larger.
constexpr double kUpdateAtLeast = 4;

struct BuiltinRow {
  const char* identifier;
  const char* label;
  const char* bar;
  const char* icon;
  const char* bgicon;
  double value, max;
  bool hidden;
};

// The slots come from get_hudbar_position_index, asked for each row in this order. Breath starts
// hidden here, but on_join passes its own hidden flag for both bars.
constexpr BuiltinRow kBuiltins[] = {
    {.identifier = "health",
     .label = "Health",
     .bar = "pellusk_bar_health.png",
     .icon = "pellusk_icon_health.png",
     .bgicon = "pellusk_bgicon_health.png",
     .value = 20,
     .max = 20,
     .hidden = false},
    {.identifier = "breath",
     .label = "Breath",
     .bar = "pellusk_bar_breath.png",
     .icon = "pellusk_icon_breath.png",
     .bgicon = "pellusk_bgicon_breath.png",
     .value = 10,
     .max = 10,
     .hidden = true},
};

// Full breath is 11 but the bar ends at 10, so both 10 and 11 draw a full bar.
double shown_breath(const engine::Player& p) { return std::min(p.breath(), kBreathMax); }

// Hides only at exactly full breath. At 10 the bar is drawn full but still shown.
bool breath_autohidden(const Zq& zq, const engine::Player& p) {
  return p.breath() == kFullBreath && zq.settings.autohide_breath;
}

// Replaces the platform's own health and breath bars by those of the library. The switches are
// read first and written back, so the player's other switches keep their values.
void on_join(Game& game, engine::Player& p) {
  Zq& zq = *game.zq;
  engine::Screens& screens = game.server().screens();
  engine::DisplaySwitches switches = screens.display_switches(p);
  switches.health_bar = false;
  switches.breath_bar = false;
  screens.set_display_switches(p, switches);
  if (!zq.builtin_bars) return;
  const bool damage = game.server().damage_enabled();
  // Without damage the bars are created hidden, so that they exist for later calls. The maximum is
  // left to the registered default.
  zq.init_hudbar(&p, "health", p.health(), std::nullopt, !damage);
  zq.init_hudbar(&p, "breath", shown_breath(p), std::nullopt, !damage || breath_autohidden(zq, p));
  // Marks the player as set up; update_players and the health hook pass over anyone not in this
  // set.
  zq.players.insert(p.name());
}

// The regular redraw of every set-up player's built-in bars.
void update_players(Game& game) {
  Zq& zq = *game.zq;
  const bool damage = game.server().damage_enabled();
  // Without damage there is work only if the bars were forced to load; they are then kept hidden.
  if (!zq.builtin_bars || !(damage || zq.settings.forceload_default_pellusk)) return;
  for (const std::string& name : zq.players) {
    engine::Player* p = game.server().players().player(name);
    if (!p) continue;
    if (damage) {
      // Called on each update, but showing a visible bar or hiding a hidden one returns at once,
      // so only real changes are sent.
      zq.unhide_hudbar(p, "health");
      if (breath_autohidden(zq, *p)) {
        zq.hide_hudbar(p, "breath");
      } else {
        zq.unhide_hudbar(p, "breath");
        zq.change_hudbar(p, "breath", shown_breath(*p));
      }
      zq.change_hudbar(p, "health", p->health());
    } else {
      zq.hide_hudbar(p, "health");
      zq.hide_hudbar(p, "breath");
    }
  }
}

// Two time sums: the tick and the at-least-every-4-s update.
struct UpdateTimer {
  double tick_sum = 0, long_sum = 0;
};

}  // namespace

// Height at which the wielded item's name clears the bars. Two columns need half as many rows,
// rounded up: three bars in "zigzag" take 2 rows, in a stack 3. All registered bars count, hidden
// ones too.
double wield_name_offset(const Zq& zq) {
  const double n = static_cast<double>(zq.hudtables.size());
  const double rows = zq.settings.alignment_pattern == "zigzag" ? std::ceil(n / 2) : n;
  return -zq.settings.start_offset_left.y + zq.settings.vmargin * rows;
}

void load_pellusk(Game& game) {
  game.zq = std::make_unique<Zq>(game);
  Zq& zq = *game.zq;
  engine::Server& server = game.server();
  // Must come before the registrations below, which place the bars by these settings.
  zq.read_settings();

  if (server.damage_enabled() || zq.settings.forceload_default_pellusk) {
    for (const BuiltinRow& row : kBuiltins)
      zq.register_hudbar(row.identifier, 0xFFFFFF, row.label, {row.bar, row.icon, row.bgicon},
                         row.value, row.max, row.hidden);
    zq.builtin_bars = true;
  }

  engine::Hooks& hooks = server.hooks();
  hooks.join.push_back([&game](engine::Player& p, std::optional<double>) { on_join(game, p); });
  hooks.leave.push_back([&game](engine::Player& p, bool) { game.zq->players.erase(p.name()); });
  hooks.health_change.push_back([&game](engine::Player& p, double change, const engine::HpReason&) {
    Zq& zq = *game.zq;
    // Health can change for a player whose bars were not created; change_hudbar would log an error
    // for that.
    if (!zq.players.count(p.name())) return;
    // The hooks run before the change is applied: draw the health it leads to.
    const double max = p.get_properties().max_health;
    // Fractions are cut towards zero, then the result is kept between 0 and the maximum: 10 with
    // -2.5 gives 7, 5 with -7.5 gives 0.
    const double after = std::clamp(std::trunc(p.health() + change), 0.0, max);
    zq.change_hudbar(&p, "health", after);
  });
  hooks.respawn.push_back([&game](engine::Player& p) {
    Zq& zq = *game.zq;
    if (!zq.builtin_bars) return false;
    zq.change_hudbar(&p, "health", p.health());
    zq.hide_hudbar(&p, "breath");
    return false;
  });

  // Shared ownership keeps the sums alive in the step callback after this function has returned.
  auto timer = std::make_shared<UpdateTimer>();
  server.scheduler().on_step([&game, timer](double dtime) {
    timer->tick_sum += dtime;
    timer->long_sum += dtime;
    const bool tick = timer->tick_sum > game.zq->settings.tick;
    const bool long_due = timer->long_sum > kUpdateAtLeast;
    // Either timer alone is enough. With a tick of 10 s the redraw still happens after a little
    // more than 4 s.
    if (!tick && !long_due) return;
    if (tick) timer->tick_sum = 0;
    update_players(game);
    if (long_due) timer->long_sum = 0;
  });

  // Computed at each request, so bars registered after this point are counted too.
  server.screens().set_wield_name_offset(
      [&game](engine::Player&) { return wield_name_offset(*game.zq); });
}

}  // namespace survival
