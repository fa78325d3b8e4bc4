// The map of a server: its context taken from the server's registry, log, settings,
// clock, world folder and chunk size.
#include <algorithm>

#include "engine/map/map.h"
#include "engine/server.h"

namespace engine {

namespace {

MapContext context_of(Server& server) {
  int chunksize = 5;
  if (std::optional<std::string> cs = server.generator_setting("chunksize")) {
    if (std::optional<double> n = Settings::parse_number(*cs))
      chunksize = std::clamp(static_cast<int>(*n), 1, 10);
  }
  return MapContext{server.registry(), server.log(),        server.settings(),
                    server.clock(),    server.world_path(), chunksize};
}

}  // namespace

Map::Map(Server& server) : Map(context_of(server)) {}

}  // namespace engine
