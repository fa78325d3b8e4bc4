// The sky-colour manager: sky layers and their colours over the day, the refresh of each
// player's sky and daylight by dimension, the fade to a new layer, and the clouds of joining
// and respawning players.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kEndSky = "vkr_playerplus_end_sky.png";
constexpr const char* kNetherSky = "#300808";
constexpr const char* kBlack = "#000000";
constexpr double kEndDaylight = 0.5;
// Added to the computed light in a downfall, so that a light of 0 at midnight still gives 0.15.
constexpr double kLowestDaylight = 0.15;
// The overworld layer of the clouds, their drift and thickness.
constexpr double kCloudLayer = 127;
constexpr double kCloudSpeedX = -2, kCloudSpeedZ = 0;
constexpr double kCloudThickness = 4;

std::string to_hex(SkyRgb c) {
  // Exactly the "#", six digits and the closing zero. The masks keep each channel to two digits,
  // so the text can't outgrow it.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA" (the alpha is not part of a sky colour).
std::optional<SkyRgb> from_hex(const std::string& text) {
  // The size is tested first, so an empty text is turned down before its first character is read.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hex_digit(text[1 + i]);
    if (v[i] < 0) return std::nullopt;
  }
  // Two digits make one channel: "#5D5D5F" gives 5 * 16 + 13 = 93, 93 and 5 * 16 + 15 = 95.
  return SkyRgb{v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]};
}

engine::SkyParams plain_sky(const std::string& color, bool clouds) {
  engine::SkyParams sky;
  sky.type = "plain";
  sky.base_color = color;
  sky.clouds = clouds;
  return sky;
}

}  // namespace

// Layers form a stack whose last name is the one shown. Colours are kept by name, so adding a
// known name again replaces its colours and puts the name on top.
void SkyColor::add_layer(const std::string& layer_name, std::vector<SkyRgb> layer_color,
                         bool instant_update) {
  colors[layer_name] = std::move(layer_color);
  layer_names.push_back(layer_name);
  // Must come after the push: the fade takes the new top layer as its goal and needs at least two
  // layers.
  if (!instant_update) init_transition();
  force_update = true;
}

// Only the name leaves the stack; the colours stay in the map. Removing the top layer shows the
// one beneath at the next refresh, without a fade, and an unknown name changes nothing.
void SkyColor::remove_layer(const std::string& layer_name) {
  for (auto it = layer_names.begin(); it != layer_names.end(); ++it) {
    if (*it != layer_name) continue;
    layer_names.erase(it);
    force_update = true;
    // The erase has made the iterator invalid, so the loop can't go on from here.
    return;
  }
}

std::optional<std::string> SkyColor::current_layer_name() const {
  if (layer_names.empty()) return std::nullopt;
  return layer_names.back();
}

std::vector<SkyRgb> SkyColor::retrieve_layer() const {
  if (layer_names.empty()) return {};
  auto it = colors.find(layer_names.back());
  return it == colors.end() ? std::vector<SkyRgb>{} : it->second;
}

std::optional<SkyRgb> SkyColor::current_sky_layer_color() const {
  const std::vector<SkyRgb> layer = retrieve_layer();
  if (layer.empty()) return std::nullopt;
  // The day is read in whole thousandths, so noon is 500, and is then placed between min_val and
  // max_val.
  const double now = std::floor(game_.server().clock().time_of_day() * 1000);
  return Utils::convert_to_rgb(min_val, max_val, now, layer);
}

// Spreads the colours evenly over the range and blends the two neighbours of the value. With three
// colours over 0 to 1000, a value of 250 gives pos 0.25 * 2 + 1 = 1.5, halfway between the first
// and the second.
SkyRgb SkyColor::Utils::convert_to_rgb(double minval, double maxval, double current_val,
                                       const std::vector<SkyRgb>& colors) {
  if (colors.empty()) return {};
  const double n = static_cast<double>(colors.size());
  // Written as a negation so that NaN bounds are caught too, along with an empty range that would
  // divide by zero.
  if (!(maxval > minval)) return colors.front();
  double pos = (current_val - minval) / (maxval - minval) * (n - 1) + 1;
  pos = std::fmin(n, std::fmax(1.0, pos));  // NaN and values outside the range: the ends
  const size_t lower = static_cast<size_t>(std::floor(pos));
  // At the upper end pos equals n and has no neighbour above; the last colour is then used twice
  // with a fraction of 0. Positions count from 1, hence the - 1 in the lookups.
  const size_t upper = std::min(lower + 1, colors.size());
  const double fraction = pos - static_cast<double>(lower);
  const SkyRgb& a = colors[lower - 1];
  const SkyRgb& b = colors[upper - 1];
  auto channel = [fraction](int from, int to) {
    return static_cast<int>(std::floor(from + fraction * (to - from)));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

std::vector<engine::Player*> SkyColor::Utils::get_players(
    const std::vector<engine::Player*>& players) const {
  // An empty list stands for everybody connected, so a caller with a particular player in mind
  // must pass that player.
  if (!players.empty()) return players;
  return game_.server().players().connected_players();
}

// Takes the sky of the first connected player as the one on show. Gives nothing if nobody is
// connected or the base colour is not in hex form, and then no fade starts.
std::optional<SkyRgb> SkyColor::Utils::get_current_bg_color() const {
  const std::vector<engine::Player*> players = game_.server().players().connected_players();
  if (players.empty()) return std::nullopt;
  return from_hex(game_.server().screens().get_sky(*players.front()).base_color);
}

void SkyColor::update_sky_color(const std::vector<engine::Player*>& players) {
  engine::Screens& screens = game_.server().screens();
  const std::optional<SkyRgb> color = current_sky_layer_color();
  const std::optional<std::string> top = current_layer_name();
  const double time_of_day = game_.server().clock().time_of_day();
  for (engine::Player* p : utils.get_players(players)) {
    const std::string dimension = game_.vkr_worlds->pos_to_dimension(p->get_pos());
    if (dimension == "overworld") {
      // No layer, or one without colours: sky and daylight go back to the engine's defaults, which
      // is how the end of a downfall clears them.
      if (!color) {
        screens.set_sky(*p, engine::SkyParams{});
        screens.set_daylight_override(*p, std::nullopt);
        continue;
      }
      screens.set_sky(*p, plain_sky(to_hex(*color), true));
      // Tested before the light factor, so a flash is fully bright even in the dark of a storm.
      if (top == vkr_weather::kLightningSky) {
        screens.set_daylight_override(*p, 1.0);
      } else if (const std::optional<double> f = weather_.get_current_light_factor()) {
        double light = time_of_day * 2 * *f;
        if (light > 1) light = 2 - light;
        screens.set_daylight_override(*p, light * *f + kLowestDaylight);
      } else {
        screens.set_daylight_override(*p, std::nullopt);
      }
    } else if (dimension == "end") {
      engine::SkyParams sky;
      sky.type = "skybox";
      sky.base_color = kBlack;
      sky.textures.assign(6, kEndSky);
      sky.clouds = false;
      screens.set_sky(*p, sky);
      screens.set_daylight_override(*p, kEndDaylight);
    } else if (dimension == "nether") {
      screens.set_sky(*p, plain_sky(kNetherSky, false));
      screens.set_daylight_override(*p, std::nullopt);
    } else {
      // The void keeps the daylight of the last refresh.
      screens.set_sky(*p, plain_sky(kBlack, false));
    }
  }
}

// Sets up a fade from the colour on show to that of the top layer. A single layer gets no fade and
// appears with the forced refresh. During a running fade the start is the blend shown at that
// moment, so the sky doesn't jump.
void SkyColor::init_transition() {
  if (!smooth_transitions || layer_names.size() < 2) return;
  const std::optional<SkyRgb> start = utils.get_current_bg_color();
  const std::optional<SkyRgb> end = current_sky_layer_color();
  if (!start || !end) return;
  transition_colors = {*start, *end};
  transition_timer = 0;
  transition_in_progress = true;
}

void SkyColor::update_transition_sky_color() {
  // Hundredths of a second; the small allowance keeps a sum of step times such as 7.5 from
  // reading as 749.
  const double elapsed = std::floor(transition_timer * 100 + 1e-6);
  const double length = transition_time * 100;
  // The last colour is not drawn here. The refresh that add_layer asked for is still pending and
  // draws the new layer in the next step, daylight included.
  if (elapsed >= length) {
    stop_transition();
    return;
  }
  // The two colours span 0 to length: with a transition time of 15, a timer of 7.5 reads as 750 of
  // 1500 and gives the middle of both.
  const std::string color = to_hex(Utils::convert_to_rgb(0, length, elapsed, transition_colors));
  engine::Screens& screens = game_.server().screens();
  for (engine::Player* p : game_.server().players().connected_players())
    if (game_.vkr_worlds->pos_to_dimension(p->get_pos()) == "overworld")
      screens.set_sky(*p, plain_sky(color, true));
}

void SkyColor::stop_transition() {
  transition_in_progress = false;
  transition_colors.clear();
  transition_timer = 0;
}

// Does at most one kind of work per step: a running fade comes first, then a forced refresh, then
// the regular one. A refresh asked for during a fade therefore waits until the fade is over.
void SkyColor::step(double dtime) {
  // With nobody connected the timers stand still and a forced refresh stays pending for the first
  // player to come.
  if (!active || game_.server().players().connected_players().empty()) return;
  if (transition_in_progress) {
    transition_timer += dtime;
    update_transition_sky_color();
    return;
  }
  if (force_update) {
    update_sky_color();
    force_update = false;
    return;
  }
  since_refresh_ += dtime;
  if (since_refresh_ >= update_interval) {
    update_sky_color();
    since_refresh_ = 0;
  }
}

// Sets only the clouds at once; the sky follows with the forced refresh of a later step, which
// covers all players.
void SkyColor::on_join(engine::Player& player) {
  if (active) force_update = true;
  engine::Screens& screens = game_.server().screens();
  // Starts from the player's present clouds, so that fields not set below, and the colour outside
  // a downfall, keep their values.
  engine::CloudParams clouds = screens.get_clouds(player);
  clouds.height = game_.vkr_worlds->layer_to_y(kCloudLayer).value_or(clouds.height);
  clouds.speed_x = kCloudSpeedX;
  clouds.speed_z = kCloudSpeedZ;
  clouds.thickness = kCloudThickness;
  if (std::optional<std::string> color = weather_.downfall_clouds_color()) clouds.color = *color;
  screens.set_clouds(player, clouds);
}

void SkyColor::on_dimension_change(engine::Player& player, const std::string&) {
  // Refreshes this player alone and at once. The dimension is found from the position, so the
  // player must have been moved already.
  update_sky_color({&player});
}

namespace vkr_weather {

// Hooks the manager into the server. The closures keep a reference to the skycolor inside
// game.vkr_weather, so that object must stay in place while the server runs.
void load_skycolor(Game& game) {
  SkyColor& sky = game.vkr_weather->skycolor;
  engine::Server& s = game.server();
  s.scheduler().on_step([&sky](double dtime) { sky.step(dtime); });
  s.hooks().join.push_back([&sky](engine::Player& p, std::optional<double>) { sky.on_join(p); });
  // A respawn gets the same clouds and forced refresh as a join.
  s.hooks().respawn.push_back([&sky](engine::Player& p) {
    sky.on_join(p);
    return false;  // the player is placed elsewhere
  });
  game.vkr_worlds->register_on_dimension_change(
      [&sky](engine::Player& p, const std::string& dimension) {
        sky.on_dimension_change(p, dimension);
      });
}

}  // namespace vkr_weather

}  // namespace survival
