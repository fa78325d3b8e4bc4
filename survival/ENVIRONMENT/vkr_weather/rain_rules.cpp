// The timed block rules of the rain: outdoor fire goes out, cauldrons fill, farmland gets
// wet, while it rains or thunders.
#include <map>
#include <string>

#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/game.h"

namespace survival::vkr_weather {

namespace {

// The next water level of each cauldron that rain can fill (full ones are not listed).
const std::map<std::string, std::string> kCauldronFill = {
    {"vkr_cauldrons:cauldron", "vkr_cauldrons:cauldron_1"},
    {"vkr_cauldrons:cauldron_1", "vkr_cauldrons:cauldron_2"},
    {"vkr_cauldrons:cauldron_2", "vkr_cauldrons:cauldron_3"},
    {"vkr_cauldrons:cauldron_1r", "vkr_cauldrons:cauldron_2r"},
    {"vkr_cauldrons:cauldron_2r", "vkr_cauldrons:cauldron_3r"},
};

using RainAction = void (*)(Game& game, engine::v3i pos, const engine::Node& node);

// One row of the table in load_rain_rules. Its fields are copied into an engine::TimedRule there,
// and the action is wrapped in the weather check, so an action itself may assume that it rains on
// an outdoor block.
struct RainRule {
  const char* label;
  std::vector<std::string> nodes;
  double interval;
  int chance;
  RainAction action;
};

void put_out_fire(Game& game, engine::v3i pos, const engine::Node&) {
  engine::Server& s = game.server();
  s.map().remove_block(pos);
  engine::SoundParams where;
  where.pos = engine::v3f(pos);
  where.distance = 8;
  s.screens().play_sound(engine::SoundSpec{"fire_extinguish_flame", 0.1}, where);
}

void fill_cauldron(Game& game, engine::v3i pos, const engine::Node& node) {
  // The lookup goes by the name the rule was called with: cauldron_1r leads to cauldron_2r, then
  // to cauldron_3r, which is no key, so a full cauldron is left as it is. River and plain water
  // never mix, as each chain stays within its own names.
  auto it = kCauldronFill.find(node.name);
  if (it != kCauldronFill.end()) game.server().map().set_block(pos, engine::Node{it->second, 0, 0});
}

void wet_farmland(Game& game, engine::v3i pos, const engine::Node&) {
  game.server().map().set_block(pos, engine::Node{vkr_farming::kSoilWet, 0, 0});
}

// Taking the names from the keys of kCauldronFill keeps the rule's node list and the fill steps in
// agreement: a new entry in the map is enough to have rain fill that block.
std::vector<std::string> cauldron_names() {
  std::vector<std::string> out;
  for (const auto& [from, to] : kCauldronFill) out.push_back(from);
  return out;
}

}  // namespace

void load_rain_rules(Game& game) {
  VkrWeather& w = *game.vkr_weather;
  // Read once, at load. With the setting off no rule is registered at all, so turning the flag on
  // later has no effect on a running game.
  if (!w.allow_abm) return;
  const RainRule rules[] = {
      {.label = "Rain extinguishes fire",
       .nodes = {vkr_fire::kFire},
       .interval = 2,
       .chance = 2,
       .action = put_out_fire},
      {.label = "Rain fills cauldrons with water",
       .nodes = cauldron_names(),
       .interval = 56,
       .chance = 1,
       .action = fill_cauldron},
      {.label = "Rain hydrates farmland",
       .nodes = {vkr_farming::kSoil},
       .interval = 22,
       .chance = 3,
       .action = wet_farmland},
  };
  for (const RainRule& row : rules) {
    engine::TimedRule rule;
    rule.label = row.label;
    rule.nodes = row.nodes;
    rule.interval = row.interval;
    rule.chance = row.chance;
    // Copied out of the row because the registered closure outlives the local table.
    const RainAction action = row.action;
    // Rain and place are checked at each call, not at registration, so one set of rules serves all
    // weather. The closure holds game and w by reference, so both must live as long as the rules
    // do.
    rule.action = [&game, &w, action](engine::v3i pos, const engine::Node& node, int, int) {
      if (w.rain.raining && w.is_outdoor(engine::v3f(pos))) action(game, pos, node);
    };
    game.server().rules().register_timed_rule(std::move(rule));
  }
}

}  // namespace survival::vkr_weather
