// Readers of the tutorial's shipped data files: the long texts, the signs and the
// teleport locations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

// texts.txt: each text begins with a line "=== <id>" and runs to the next; '#' lines
// before the first text are comments; blank lines at a text's end are dropped.
std::map<std::string, std::string> parse_texts(const std::string& file, engine::Logger& log);

struct SignRow {
  std::string id, caption;
};
// signs.txt: "<id> = <caption>" lines in registration order; '#' and blank lines skipped.
std::vector<SignRow> parse_signs(const std::string& file, engine::Logger& log);

struct LocationRow {
  std::string id;
  Location location;
};
// locations.txt: "<id> <x> <y> <z> <yaw> [<pitch>]" lines in menu order.
std::vector<LocationRow> parse_locations(const std::string& file, engine::Logger& log);

}  // namespace tutorial
