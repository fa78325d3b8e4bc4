// The per-player sky, clouds and daylight override.
#include <cmath>

#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

// Everything is checked before the store, so a refused sky leaves the previous one whole.
bool Screens::set_sky(Player& player, const SkyParams& sky) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  if (sky.type != "regular" && sky.type != "plain" && sky.type != "skybox") {
    server_.engine_log(LogLevel::Warning, "set_sky: unknown sky type \"" + sky.type + "\"");
    return false;
  }
  if (!is_colour(sky.base_color)) {
    server_.engine_log(LogLevel::Warning, "set_sky: \"" + sky.base_color + "\" is not a colour");
    return false;
  }
  s->sky = sky;
  return true;
}

// Without a screen the default sky is returned, the same as for a player whose sky was never
// changed.
SkyParams Screens::get_sky(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->sky : SkyParams{};
}

bool Screens::set_clouds(Player& player, const CloudParams& clouds) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  // One NaN or infinite number refuses the whole set; the clouds are never partly updated.
  bool finite = std::isfinite(clouds.density) && std::isfinite(clouds.height) &&
                std::isfinite(clouds.thickness) && std::isfinite(clouds.speed_x) &&
                std::isfinite(clouds.speed_z);
  if (!finite || !is_colour(clouds.color)) {
    server_.engine_log(LogLevel::Warning, "set_clouds: a bad colour or number");
    return false;
  }
  s->clouds = clouds;
  return true;
}

CloudParams Screens::get_clouds(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->clouds : CloudParams{};
}

// A ratio of nullopt is valid input and removes the override.
bool Screens::set_daylight_override(Player& player, std::optional<double> ratio) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  // Needed before the clamp, because fmax ignores a NaN argument: fmax(0.0, NaN) is 0, so NaN
  // would turn into a ratio of 0.
  if (ratio && std::isnan(*ratio)) return false;
  // Clamps to 0 ... 1: 1.5 becomes 1 and -0.2 becomes 0, and infinities end at the nearer limit.
  if (ratio) ratio = std::fmin(1.0, std::fmax(0.0, *ratio));
  s->daylight = ratio;
  return true;
}

std::optional<double> Screens::daylight_override(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->daylight : std::nullopt;
}

}  // namespace engine
