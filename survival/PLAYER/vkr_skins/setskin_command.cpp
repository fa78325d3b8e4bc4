// The chat command `setskin`: the skin screen without a parameter, else the skin of the
// caller or (with the privilege `server`) of another online player.
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/game.h"

namespace survival {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The run of digits starting at `at`, as a number; too many digits give the largest one.
int64_t digit_run(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, n);
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<int64_t>::max();
  return n;
}

}  // namespace

std::optional<SetskinArgs> parse_setskin_param(const std::string& param) {
  const std::string_view text = param;
  // A word (no spaces) followed by one space and a digit.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end + 1 < text.size() && is_digit(text[end + 1]))
      return SetskinArgs{std::string(text.substr(i, end - i)), digit_run(text, end + 1)};
    i = end;
  }
  for (size_t i = 0; i < text.size(); ++i)
    if (is_digit(text[i])) return SetskinArgs{std::nullopt, digit_run(text, i)};
  return std::nullopt;
}

engine::CommandResult VkrSkins::setskin(const std::string& caller, const std::string& param) {
  engine::Server& s = game_.server();
  if (param.empty() && !caller.empty()) {
    show_formspec(caller);
    return {true, ""};
  }
  const std::optional<SetskinArgs> args = parse_setskin_param(param);
  if (!args) return {false, tr_("Insufficient or wrong parameters")};
  const std::string target_name = args->player.value_or(caller);
  engine::Player* target = s.players().player(target_name);
  if (!target) return {false, tr_("Player @1 not online!", {target_name})};
  if (target_name != caller && !s.commands().has_priv(caller, "server"))
    return {false, tr_("You need the “server” privilege to change the skin of other players!")};
  if (!set_player_skin(target, args->skin_id))
    return {false,
            tr_("Invalid skin number! Valid numbers: 0 to @1", {std::to_string(skin_count)})};
  const std::string name = skin_name(args->skin_id);
  const std::string number = "#" + std::to_string(args->skin_id);
  const std::string told = name.empty() ? tr_("Your skin has been set to: @1", {number})
                                        : tr_("Your skin has been set to: @1 (@2)", {name, number});
  if (target_name == caller) return {true, told};
  s.screens().send_chat(target_name, told);
  return {true, tr_("Skin of @1 set to: @2 (@3)", {target_name, name, number})};
}

}  // namespace survival
