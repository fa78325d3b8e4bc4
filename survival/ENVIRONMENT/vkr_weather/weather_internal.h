// What the pieces of the weather package share: the sky layer colours, the cloud colours
// and the load function of each piece, in the order the package loads them.
#pragma once

#include <vector>

#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"

namespace survival {

class Game;

namespace vkr_weather {

// Sky layer colours at midnight, 6:00, noon, 18:00 and midnight.
inline const std::vector<SkyRgb> kRainSkyColors = {
    {0, 0, 0}, {85, 86, 98}, {135, 135, 151}, {85, 86, 98}, {0, 0, 0}};
inline const std::vector<SkyRgb> kSnowSkyColors = {
    {0, 0, 0}, {85, 86, 86}, {135, 135, 135}, {85, 86, 86}, {0, 0, 0}};
inline const std::vector<SkyRgb> kThunderSkyColors = {
    {0, 0, 0}, {40, 40, 40}, {85, 86, 86}, {40, 40, 40}, {0, 0, 0}};
// The flash of a strike: white all day.
inline const std::vector<SkyRgb> kLightningSkyColors = {{255, 255, 255}};

inline constexpr const char* kRainClouds = "#5D5D5FE8";
inline constexpr const char* kSnowClouds = "#ADADADE8";
inline constexpr const char* kThunderClouds = "#3D3D3FE8";

// The piece loaders, in load order.
void load_skycolor(Game& game);
void load_core(Game& game);
void register_weather_commands(Game& game);
void load_snow(Game& game);
void load_rain(Game& game);
void load_rain_rules(Game& game);
void load_thunder(Game& game);
// Farmland and the creatures ask the rain through the hooks they offer.
void wire_rain_readers(Game& game);

}  // namespace vkr_weather
}  // namespace survival
