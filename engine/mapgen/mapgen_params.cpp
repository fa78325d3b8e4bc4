/*
 * Parses setting texts for read_mapgen_params. Both flag functions share one splitter, which hands
 * each trimmed word and its on or off sense to a callback that sets the matching flag in the
 * caller's record. Nothing here reports an error: an unknown generator name gives the terrain
 * generator, an unknown word changes nothing, and an unusable number comes back absent so that the
 * caller picks the default.
 */
#include "engine/mapgen/mapgen_params.h"

#include <cmath>
#include <string_view>

#include "engine/core/settings.h"
#include "engine/core/text.h"

namespace engine {

namespace {

// Calls set(word, on) for every word of a comma-separated switch text.
template <class Set>
void for_each_switch(const std::string& text, Set&& set) {
  std::string_view rest(text);
  while (true) {
    const size_t comma = rest.find(',');
    std::string_view word = trim(rest.substr(0, comma));
    if (!word.empty()) {
      // The length test keeps a bare "no" as a word of its own; "nocaves" becomes "caves" with
      // off.
      const bool off = word.size() > 2 && word.substr(0, 2) == "no";
      set(std::string(off ? word.substr(2) : word), !off);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace

GeneratorKind generator_kind(const std::string& name) {
  if (name == "singlenode") return GeneratorKind::Singlenode;
  if (name == "flat") return GeneratorKind::Flat;
  if (name == "v6") return GeneratorKind::V6;
  return GeneratorKind::Terrain;
}

void apply_mapgen_flags(const std::string& text, MapgenFlags& flags) {
  struct Switch {
    const char* word;
    bool MapgenFlags::*flag;
  };
  static constexpr Switch kSwitches[] = {
      {"caves", &MapgenFlags::caves},
      {"dungeons", &MapgenFlags::dungeons},
      {"decorations", &MapgenFlags::decorations},
      {"light", &MapgenFlags::light},
      {"biomes", &MapgenFlags::biomes},
  };
  for_each_switch(text, [&](const std::string& word, bool on) {
    for (const Switch& s : kSwitches)
      if (word == s.word) flags.*(s.flag) = on;
  });
}

void apply_flat_flags(const std::string& text, FlatFlags& flags) {
  for_each_switch(text, [&](const std::string& word, bool on) {
    if (word == "lakes") flags.lakes = on;
    if (word == "hills") flags.hills = on;
  });
}

std::optional<int> setting_int(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::optional<double> n = Settings::parse_number(*text);
  // The bound of 1e9 keeps the cast below within the range of int.
  if (!n || !std::isfinite(*n) || std::fabs(*n) > 1e9) return std::nullopt;
  // Rounds down, not toward zero: "-0.5" gives -1.
  return static_cast<int>(std::floor(*n));
}

}  // namespace engine
