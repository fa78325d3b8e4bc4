// A tiny game for the executable's own tests: one package "quarry_test" with one block.
#pragma once

#include <string>
#include <vector>

#include "engine/server/server.h"

namespace quarry::testdata {

// The package "quarry_test": the block "quarry_test:block" (group test_group 1) and a
// block with a 10-second timer, "quarry_test:timer", that logs when it fires and then
// plays the sound "quarry_test_tick" for everybody. Loading prints "[MOD] quarry_test
// loaded" to standard output.
std::vector<engine::PackageSpec> test_game_packages(const std::string& game);

}  // namespace quarry::testdata
