// The command line of the quarry executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarry {

struct Options {
  std::filesystem::path world = "worlds/default";
  std::optional<std::string> game;  // survival or tutorial; absent: the world's game
  std::optional<std::string> seed;  // used only when the world is created
  std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE, in order
  std::optional<int64_t> steps;
  std::optional<std::filesystem::path> script;
  std::optional<std::string> name;  // the console's local player
  // A server: no player is a single player (players have the privileges an operator
  // gave them). Without it the world runs as a local game.
  bool server = false;
  bool help = false;
};

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // set when options is absent
};

// Flags as `--flag VALUE` or `--flag=VALUE`; a bad or unknown flag gives an error text.
ParsedOptions parse_options(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace quarry
