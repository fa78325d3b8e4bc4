// The platform's generator settings, stored with a new world unless a server setting
// gives another value. (The seed follows its own rule.)
#pragma once

#include <optional>
#include <span>
#include <string>

namespace engine {

struct GeneratorDefault {
  const char* key;
  const char* value;
};

std::span<const GeneratorDefault> generator_defaults();
// The platform default of a generator setting, absent for a key without one.
std::optional<std::string> generator_default(const std::string& key);

}  // namespace engine
