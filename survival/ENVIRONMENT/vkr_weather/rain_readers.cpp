// The rain as the farmland and the creatures see it, through the hooks they offer: farmland
// under the open sky does not dry while it rains, creatures under it are spared light damage
// in rain and snow, and the creatures' outdoor test is the weather's.
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival::vkr_weather {

void wire_rain_readers(Game& game) {
  VkrWeather& w = *game.vkr_weather;
  if (game.vkr_farming)
    game.vkr_farming->rained_on = [&w](engine::v3i pos) {
      return w.rain.raining && w.is_outdoor(engine::v3f(pos));
    };
  if (game.mobs) {
    game.mobs->is_raining = [&w] { return w.rain.raining; };
    game.mobs->is_snowing = [&w] { return w.state == kSnow; };
    game.mobs->outdoor_test = [&w](engine::v3f pos) { return w.is_outdoor(pos); };
  }
}

}  // namespace survival::vkr_weather
