// Logging with levels: lines at or above the threshold go to standard error, and
// every line is kept in the logger's record, which tests read.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { None = 0, Error = 1, Warning = 2, Action = 3, Info = 4, Verbose = 5 };

std::optional<LogLevel> parse_log_level(std::string_view name);
std::string_view log_level_name(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
  bool output = false;  // a print() or reply() line (standard output), not a log line
  bool reply = false;   // a reply() line: the console's answer to a request
};

class Logger {
 public:
  void log(LogLevel level, std::string_view text);
  void error(std::string_view text) { log(LogLevel::Error, text); }
  void warning(std::string_view text) { log(LogLevel::Warning, text); }
  void action(std::string_view text) { log(LogLevel::Action, text); }
  void info(std::string_view text) { log(LogLevel::Info, text); }
  void verbose(std::string_view text) { log(LogLevel::Verbose, text); }
  // A package's line for standard output, also recorded. It is written out while the
  // threshold lets "action" lines through, so that the log level quiets it as well.
  void print(std::string_view text);
  // The console's answer to a request (what a player or operator asked to see), also
  // recorded; written out at every log level.
  void reply(std::string_view text);

  // Lines at or above this level are written to standard error (default Action).
  void set_threshold(LogLevel level) { threshold_ = level; }
  LogLevel threshold() const { return threshold_; }
  // Extra sinks (the console prints action lines and above to standard output).
  void set_stderr_enabled(bool on) { stderr_ = on; }
  void add_sink(std::function<void(const LogLine&)> sink) { sinks_.push_back(std::move(sink)); }

  const std::vector<LogLine>& lines() const { return lines_; }
  // True when some recorded line of that level (or any level for None) contains text.
  bool contains(std::string_view text, std::optional<LogLevel> level = std::nullopt) const;
  size_t count(std::string_view text, std::optional<LogLevel> level = std::nullopt) const;
  void clear() { lines_.clear(); }

 private:
  void output(std::string_view text, bool reply);

  LogLevel threshold_ = LogLevel::Action;
  bool stderr_ = true;
  std::vector<LogLine> lines_;
  std::vector<std::function<void(const LogLine&)>> sinks_;
};

}  // namespace engine
