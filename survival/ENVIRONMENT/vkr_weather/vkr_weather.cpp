// The weather package's loader: its pieces in their order, which is also the order of their
// per-step callbacks (sky colour, end check, snow, rain, thunder).
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"

#include <memory>

#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/game.h"

namespace survival {

void load_vkr_weather(Game& game) {
  game.vkr_weather = std::make_unique<VkrWeather>(game);
  vkr_weather::load_skycolor(game);
  vkr_weather::load_core(game);  // restores the stored weather
  vkr_weather::load_snow(game);
  vkr_weather::load_rain(game);
  vkr_weather::load_thunder(game);
  // Every record is registered now: a restored weather without one cannot go on.
  game.vkr_weather->drop_unknown_restored_weather();
  vkr_weather::wire_rain_readers(game);
}

}  // namespace survival
