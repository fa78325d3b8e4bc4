#include "engine/core/world_files.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/format.h"
#include "engine/core/settings.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"

namespace engine {

namespace {

std::optional<double> read_number(const std::map<std::string, std::string>& conf,
                                  const std::string& key, Logger& log) {
  auto it = conf.find(key);
  if (it == conf.end()) return std::nullopt;
  auto v = parse_decimal(trim(it->second, kSpacesTabsLineEnds));
  if (!v || !std::isfinite(*v)) {
    log.warning("[engine] environment.conf: unreadable " + key + " \"" + it->second + "\"");
    return std::nullopt;
  }
  return v;
}

}  // namespace

std::optional<uint64_t> seed_from_text(std::string_view text) {
  text = trim(text, kSpacesTabsLineEnds);
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative || (!digits.empty() && digits.front() == '+')) digits.remove_prefix(1);
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool whole = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
  if (whole && (!negative || value <= (uint64_t{1} << 63)))
    return negative ? uint64_t{0} - value : value;
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string exact_number_text(double x) {
  if (!std::isfinite(x)) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  if (ec != std::errc()) return fmt_plain(x);
  return std::string(buf, end);
}

std::string write_world_conf(const WorldConf& conf) {
  return Settings::write_conf({{"game", conf.game}, {"created", std::to_string(conf.created)}});
}

std::optional<WorldConf> read_world_conf(const std::string& text, Logger& log) {
  auto conf = Settings::parse_conf(text);
  WorldConf out;
  auto game = conf.find("game");
  if (game == conf.end() || trim(game->second, kSpacesTabsLineEnds).empty()) {
    log.error("[engine] world.conf names no game");
    return std::nullopt;
  }
  out.game = std::string(trim(game->second, kSpacesTabsLineEnds));
  if (auto c = conf.find("created"); c != conf.end()) {
    auto v = parse_decimal(trim(c->second, kSpacesTabsLineEnds));
    if (v && std::isfinite(*v)) out.created = static_cast<int64_t>(*v);
  }
  return out;
}

std::string write_environment(const Environment& env) {
  std::map<std::string, std::string> conf{
      {"game_time", exact_number_text(env.game_time)},
      {"time_of_day", exact_number_text(env.time_of_day)},
      {"day_count", std::to_string(env.day_count)},
  };
  Value t = Value::table();
  for (const auto& [name, time] : env.introduced) t.set(Key(name), Value(time));
  conf["introduced_load_rules"] = serialize(t).value_or("return {}");
  return Settings::write_conf(conf);
}

Environment read_environment(const std::string& text, Logger& log) {
  auto conf = Settings::parse_conf(text);
  Environment env;
  if (auto v = read_number(conf, "game_time", log); v && *v >= 0) env.game_time = *v;
  if (auto v = read_number(conf, "time_of_day", log)) env.time_of_day = *v - std::floor(*v);
  if (auto v = read_number(conf, "day_count", log); v && *v >= 0)
    env.day_count = static_cast<int64_t>(*v);
  if (auto it = conf.find("introduced_load_rules"); it != conf.end()) {
    auto t = deserialize(trim(it->second, kSpacesTabsLineEnds), &log);
    if (!t || !t->is_table()) {
      log.warning("[engine] environment.conf: unreadable introduced_load_rules");
    } else {
      for (const auto& [key, value] : *t->table_ptr())
        if (key.is_string() && value.is_number() && std::isfinite(value.as_number()))
          env.introduced[key.string()] = value.as_number();
    }
  }
  return env;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // A folder opens as a stream that reads nothing: say what it is instead.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = "is a directory";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  return ss.str();
}

bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* error) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      if (error) *error = std::strerror(errno);
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      if (error) *error = std::strerror(errno);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
