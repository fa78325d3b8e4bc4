// The hunger package's loader: its bars, the join, respawn, punch, health-change and dig
// hooks, and the per-step regeneration and starvation check.
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"

#include "engine/core/format.h"
#include "engine/core/hooks.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/ITEMS/vkr_mobitems/vkr_mobitems.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/game.h"

namespace survival {

namespace {

// A mark falls when the summed step time exceeds this value, so two checks lie a little more than
// 8 x 0.5 = 4 s apart.
constexpr double kMarkTime = 0.5;  // the check runs at every eighth mark
constexpr int kMarksPerCheck = 8;
constexpr double kRegenFrom = 18;  // hunger at which health regenerates
constexpr double kFullHealth = 20;

struct BarRow {
  const char* identifier;
  const char* label;
  const char* icon;
  const char* bgicon;
  const char* bar;
  double value, max;
  const char* format;  // nullptr: the library's default
  bool debug_only;
};

// The hunger row's icon and bar and the exhaustion row's bar use the header constants that
// reset_bars_poison_hunger puts back, so a bar returns to its registered look after a poisoning.
// The values and maxima are those given at registration; on_join passes each player's own.
constexpr BarRow kBars[] = {
    {.identifier = "hunger",
     .label = "Food",
     .icon = VkrHunger::kHungerIcon,
     .bgicon = VkrHunger::kHungerBgicon,
     .bar = VkrHunger::kHungerBar,
     .value = 20,
     .max = 20,
     .format = nullptr,
     .debug_only = false},
    {.identifier = "saturation",
     .label = "Saturation",
     .icon = "vkr_hunger_icon_saturation.png",
     .bgicon = "vkr_hunger_bgicon_saturation.png",
     .bar = "vkr_hunger_bar_saturation.png",
     .value = 5,
     .max = 200,
     .format = "%s: %.1f/%d",
     .debug_only = true},
    {.identifier = "exhaustion",
     .label = "Exhaust.",
     .icon = "vkr_hunger_icon_exhaustion.png",
     .bgicon = "vkr_hunger_bgicon_exhaustion.png",
     .bar = VkrHunger::kExhaustionBar,
     .value = 0,
     .max = 4000,
     .format = "%s: %d/%d",
     .debug_only = true},
};

// Reads h.debug, so load_vkr_hunger has to set that flag before this call. A row without a format
// passes nullopt on.
void register_bars(Game& game, const VkrHunger& h) {
  if (!game.zq) return;
  for (const BarRow& row : kBars) {
    if (row.debug_only && !h.debug) continue;
    std::optional<std::string> format;
    if (row.format) format = h.translator()(row.format);
    game.zq->register_hudbar(row.identifier, 0xFFFFFF, h.translator()(row.label),
                             {row.bar, row.icon, row.bgicon}, row.value, row.max, false, format);
  }
}

// init_player has to come first so that the bars start from filled metadata: 20, 5 and 0 for a new
// player, the stored values for a returning one. The poison counters and the meal time are set
// even without the bar library.
void on_join(Game& game, VkrHunger& h, engine::Player& p) {
  h.init_player(p);
  if (game.zq) {
    game.zq->init_hudbar(&p, "hunger", h.get_hunger(p), 20, false);
    if (h.debug) {
      // The maximum is the player's current hunger, the limit that saturation can be raised to,
      // and not the 200 of the table.
      game.zq->init_hudbar(&p, "saturation", h.get_saturation(p), h.get_hunger(p), false);
      game.zq->init_hudbar(&p, "exhaustion", h.get_exhaustion(p), VkrHunger::EXHAUST_LVL, false);
    }
  }
  h.poison_damage[p.name()] = 0;
  h.poison_hunger[p.name()] = 0;
  h.last_eat[p.name()] = -1;
}

// Poisonings end first, then the three values go back to 20, 5 and 0. The setters get false for
// their bar update because the bars are refreshed together at the end, once every value is stored.
void on_respawn(Game& game, VkrHunger& h, engine::Player& p) {
  h.stop_poison(p);
  h.last_eat[p.name()] = -1;
  h.set_hunger(p, VkrHunger::HUNGER_MAX, false);
  h.set_saturation(p, VkrHunger::SATURATION_INIT, false);
  h.set_exhaustion(p, 0, false);
  if (game.zq) game.zq->change_hudbar(&p, "hunger", VkrHunger::HUNGER_MAX);
  h.update_saturation_hud(p, VkrHunger::SATURATION_INIT, VkrHunger::HUNGER_MAX);
  h.update_exhaustion_hud(p, 0);
}

// Called only while hunger is active, as load_vkr_hunger returns earlier otherwise. The callbacks
// hold references to game and h, so both must live as long as these hooks can run.
void install_hooks(Game& game, VkrHunger& h) {
  engine::Server& server = game.server();
  engine::Hooks& hooks = server.hooks();
  hooks.join.push_back(
      [&game, &h](engine::Player& p, std::optional<double>) { on_join(game, h, p); });
  hooks.respawn.push_back([&game, &h](engine::Player& p) {
    on_respawn(game, h, p);
    return false;
  });
  // The puncher pays, not the player who is hit. It may be null or something other than a player,
  // so both are tested before its name is read.
  hooks.punch_player.push_back([&h](engine::Player&, const engine::ObjectRef& puncher, double,
                                    const engine::ToolProfile&, engine::v3f, double) {
    if (puncher && puncher->is_player())
      h.exhaust(puncher->player_name(), VkrHunger::EXHAUST_ATTACK);
    return false;
  });
  // Only losses count, so the point that regeneration_check gives back is not charged as damage.
  hooks.health_change.push_back([&h](engine::Player& p, double change, const engine::HpReason&) {
    if (change < 0) h.exhaust(p.name(), VkrHunger::EXHAUST_DAMAGE);
  });
  hooks.dig_block.push_back(
      [&h](engine::v3i, const engine::Node&, const engine::ObjectRef& digger) {
        if (digger && digger->is_player()) h.exhaust(digger->player_name(), VkrHunger::EXHAUST_DIG);
      });
  server.scheduler().on_step([&h](double dtime) { h.step(dtime); });
}

}  // namespace

// marks_ starts at 1, so the first seven marks only count up (1 to 7, then back to 0) and the
// eighth finds 0 and runs the first check.
void VkrHunger::step(double dtime) {
  time_sum_ += dtime;
  if (time_sum_ <= kMarkTime) return;
  // The excess is dropped, not carried over: a single step of 3 s counts as one mark, not six.
  time_sum_ = 0;
  const bool check = marks_ == 0;
  marks_ = (marks_ + 1) % kMarksPerCheck;
  if (check) regeneration_check();
}

// Moves each player's health by at most one point per check. Hunger of 18 or more heals a living
// player below 20, hunger of exactly 0 hurts, and anything between leaves health alone.
void VkrHunger::regeneration_check() {
  engine::Server& server = game_.server();
  for (engine::Player* p : server.players().connected_players()) {
    if (!p->is_valid()) continue;
    const double h = get_hunger(*p);
    const double hp = p->health();
    if (h >= kRegenFrom && hp > 0 && hp < kFullHealth) {
      p->set_health(hp + 1);
      // 6000 is above the threshold of 4000, so each health point regained costs a saturation or
      // food point, even when exhaustion stood at 0.
      exhaust(p->name(), EXHAUST_REGEN);
      update_exhaustion_hud(*p, get_exhaustion(*p));
    } else if (h == 0 && hp >= 2) {
      if (game_.vkr_death_messages)
        game_.vkr_death_messages->player_damage(*p, tr_("@1 starved to death.", {p->name()}));
      // The test for at least 2 health means this step ends no lower than 1: 2 becomes 1, and at 1
      // the branch is no longer taken.
      p->set_health(hp - 1);
    }
  }
}

namespace {

// The poisonous foods: food points, poison time (s), damage and exhaustion per second,
// chance in percent (absent: always).
struct PoisonFoodRow {
  const char* name;
  double points, time, damage, exhaust;
  std::optional<double> chance;
};

// By these rates a full poisoning from rotten flesh adds 30 x 100 = 3000 exhaustion, less than the
// 4000 that take a point, while raw pufferfish adds 60 x 300 = 18000 and deals damage as well.
const PoisonFoodRow kPoisonFoods[] = {
    {"vkr_farming:potato_item_poison", 2, 4, 1, 0, 60},
    {"vkr_mobitems:rotten_flesh", 4, 30, 0, 100, 80},
    {"vkr_mobitems:chicken", 2, 30, 0, 100, 30},
    {"vkr_mobitems:spider_eye", 2, 4, 1, 0, std::nullopt},
    {"vkr_fishing:pufferfish_raw", 1, 60, 1, 300, std::nullopt},
};

}  // namespace

// The order matters: the object must exist before any callback captures it, and the debug flag
// must be read before the bars are registered.
void load_vkr_hunger(Game& game) {
  engine::Server& server = game.server();
  game.vkr_hunger = std::make_unique<VkrHunger>(game, server.damage_enabled());
  VkrHunger& h = *game.vkr_hunger;
  h.poison_random.seed_with(server.clock().wall_clock_seconds());
  // The status request of the console: the values behind the hunger bar.
  server.hooks().player_status.push_back([&h](engine::Player& p, std::vector<std::string>& lines) {
    if (!h.active) return lines.push_back("hunger off (damage is off)");
    lines.push_back("hunger " + engine::fmt_decimals(h.get_hunger(p), 3) + " of " +
                    engine::fmt_decimals(VkrHunger::HUNGER_MAX, 3));
    lines.push_back("saturation " + engine::fmt_decimals(h.get_saturation(p), 3));
  });
  // Milk (its package loads before) cures every poisoning.
  if (game.vkr_mobitems)
    game.vkr_mobitems->register_on_drink_milk([&game](engine::Player& p) {
      if (game.vkr_hunger && game.vkr_hunger->active) game.vkr_hunger->stop_poison(p);
    });
  // A player's punch on a creature is an attack (the creature framework loads before).
  if (game.mobs)
    game.mobs->register_on_punched_by_player([&game](engine::Player& p) {
      if (game.vkr_hunger) game.vkr_hunger->exhaust(p.name(), VkrHunger::EXHAUST_ATTACK);
    });
  // Set before the test of h.active, so food goes through this procedure even when hunger is off.
  server.interact().set_eat_procedure([&h](double hp_change, const std::string& replace_with,
                                           engine::ItemStack stack, const engine::ObjectRef& user,
                                           const engine::PointedThing& pointed) {
    return h.eat_procedure(hp_change, replace_with, std::move(stack), user, pointed);
  });
  // With hunger off, a join still fills the metadata and the meal time, but no bars, poisonous
  // foods or step callback are set up.
  if (!h.active) {
    server.hooks().join.push_back([&h](engine::Player& p, std::optional<double>) {
      h.init_player(p);
      h.last_eat[p.name()] = -1;
    });
    return;
  }
  h.debug = server.settings().get_bool("vkr_hunger_debug", false);
  // Has to follow the test above, since register_food stores nothing while hunger is off.
  for (const PoisonFoodRow& row : kPoisonFoods)
    h.register_food(row.name, row.points, "", row.time, row.damage, row.exhaust, row.chance);
  register_bars(game, h);
  install_hooks(game, h);
}

}  // namespace survival
