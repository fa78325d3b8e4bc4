// The privilege `weather_manager` and the chat commands `weather` and `toggledownfall`.
#include <cctype>
#include <string>

#include "engine/core/random.h"
#include "engine/core/text.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ENVIRONMENT/vkr_weather/weather_internal.h"
#include "survival/game.h"

namespace survival::vkr_weather {

namespace {

// Longer durations are cut to this (some thirty thousand years), so that the end time
// cannot overflow.
constexpr int64_t kMaxDuration = 1'000'000'000'000;

// Compared by hand against ASCII ranges, so the result does not depend on the locale, and bytes of
// accented letters end a word.
bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The weather word and the duration of the command's parameter: the first run of letters
// and digits, then, after exactly one blank, a run of digits.
struct WeatherParam {
  std::string word;  // empty: the parameter holds no letter or digit
  std::optional<int64_t> duration;
};

// Traced on "  rain 5": i stops at 2 and j at 6, the word is "rain", and the blank followed by a
// digit gives 5. In "rain  30" a second blank follows the first, so no duration is read. Text
// after the digits is ignored.
WeatherParam parse(const std::string& param) {
  WeatherParam out;
  size_t i = 0;
  while (i < param.size() && !is_alnum(param[i])) ++i;
  size_t j = i;
  while (j < param.size() && is_alnum(param[j])) ++j;
  out.word = param.substr(i, j - i);
  if (j + 1 < param.size() && param[j] == ' ' && is_digit(param[j + 1])) {
    int64_t d = 0;
    // The cut is made at each digit, so `d` never passes 10^12 and the next `d * 10 + 9` stays far
    // inside 64 bits.
    for (size_t k = j + 1; k < param.size() && is_digit(param[k]); ++k)
      d = std::min(kMaxDuration, d * 10 + (param[k] - '0'));
    out.duration = d;
  }
  return out;
}

}  // namespace

void register_weather_commands(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_weather");
  engine::Commands& commands = s.commands();

  engine::PrivilegeDef priv;
  priv.description = tr("Gives ability to control weather");
  priv.give_to_singleplayer = false;
  commands.register_privilege(kWeatherManager, priv);

  engine::ChatCommand weather;
  weather.params = "(clear | rain | snow | thunder) [<duration>]";
  weather.description = tr("Changes the weather to the specified parameter.");
  weather.privs = {kWeatherManager};
  // `game` is held by reference and `vkr_weather` is read when the command runs, so both must
  // exist by then.
  weather.func = [&game, tr](const std::string&, const std::string& param) {
    if (param.empty()) return engine::CommandResult{false, tr("Error: No weather specified.")};
    const WeatherParam p = parse(param);
    if (p.word.empty()) return engine::CommandResult{false, tr("Error: Invalid parameters.")};
    std::optional<int64_t> end_time;
    if (p.duration) {
      // The parser accepts no sign, so zero is the one value refused here. The test comes before
      // the word is judged: "hail 0" gets the duration error.
      if (*p.duration < 1)
        return engine::CommandResult{false, tr("Error: Duration can't be less than 1 second.")};
      end_time = game.server().clock().game_time() + *p.duration;
    }
    // Only "clear" is translated. Other words go on unchanged, and `change_weather` decides
    // whether such a weather exists.
    const std::string name = p.word == "clear" ? std::string(kNone) : p.word;
    if (!game.vkr_weather->change_weather(name, end_time))
      return engine::CommandResult{
          false, tr("Error: Invalid weather specified. Use “clear”, “rain”, “snow” or "
                    "“thunder”.")};
    return engine::CommandResult{true, ""};
  };
  commands.register_chat_command("weather", std::move(weather));

  engine::ChatCommand toggle;
  toggle.description =
      tr("Toggles between clear weather and weather with downfall (randomly rain, thunderstorm or "
         "snow)");
  toggle.privs = {kWeatherManager};
  toggle.func = [&game](const std::string&, const std::string&) {
    VkrWeather& w = *game.vkr_weather;
    // Any weather other than clear counts as downfall and is ended.
    if (w.state != kNone) return engine::CommandResult{w.change_weather(kNone), ""};
    static constexpr const char* kDownfalls[] = {kRain, kThunder, kSnow};
    // Both bounds are included, so they must match the three entries of `kDownfalls`.
    const int64_t pick = game.server().random().next_int(0, 2);
    return engine::CommandResult{w.change_weather(kDownfalls[pick]), ""};
  };
  commands.register_chat_command("toggledownfall", std::move(toggle));
}

}  // namespace survival::vkr_weather
