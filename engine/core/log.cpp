/*
 * Each line is first recorded in memory, then written to a standard stream if the threshold
 * allows, then handed from the record to the sinks in the order they were added. Log lines go to
 * standard error, while print and reply share one path to standard output. The stderr_ switch
 * silences both streams, but neither the record nor the sinks.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

// Matching is exact and case-sensitive; an unknown name gives nullopt, so callers can tell it from
// None.
std::optional<LogLevel> parse_log_level(std::string_view name) {
  if (name == "none" || name == "") return LogLevel::None;
  if (name == "error") return LogLevel::Error;
  if (name == "warning") return LogLevel::Warning;
  if (name == "action") return LogLevel::Action;
  if (name == "info") return LogLevel::Info;
  if (name == "verbose") return LogLevel::Verbose;
  return std::nullopt;
}

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::None: return "none";
    case LogLevel::Error: return "error";
    case LogLevel::Warning: return "warning";
    case LogLevel::Action: return "action";
    case LogLevel::Info: return "info";
    case LogLevel::Verbose: return "verbose";
  }
  return "none";
}

void Logger::log(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text), false});
  // Lower values are more severe: at threshold Warning (2), Error (1) passes and Action (3) does
  // not.
  if (stderr_ && level != LogLevel::None && level <= threshold_) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(log_level_name(level).size()),
                 log_level_name(level).data(), static_cast<int>(text.size()), text.data());
  }
  for (auto& s : sinks_) s(lines_.back());
}

void Logger::print(std::string_view text) { output(text, false); }

void Logger::reply(std::string_view text) { output(text, true); }

void Logger::output(std::string_view text, bool reply) {
  lines_.push_back({LogLevel::None, std::string(text), true, reply});
  if (stderr_ && (reply || threshold_ >= LogLevel::Action)) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  for (auto& s : sinks_) s(lines_.back());
}

bool Logger::contains(std::string_view text, std::optional<LogLevel> level) const {
  return count(text, level) > 0;
}

// Without a level every line is searched; LogLevel::None selects only lines stored at that level,
// as print and reply store theirs.
size_t Logger::count(std::string_view text, std::optional<LogLevel> level) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if ((!level || l.level == *level) && l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
