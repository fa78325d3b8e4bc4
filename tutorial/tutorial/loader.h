// The world loader's parts inside the package: the sectors' metadata files, the loader's
// start and the map commands.
#pragma once

#include <optional>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/value.h"

namespace tutorial {

class Game;

// A ".meta" file: the text compression of the table text {size = {x, y, z}, nodes = {...}}.
// Absent when the bytes do not decompress or hold no such record.
std::optional<engine::Value> read_sector_meta(const std::string& bytes);
std::string write_sector_meta(engine::v3i size, const engine::Value& nodes);

// The sector list, the sectors' metadata, the generator settings and the generation hook.
void load_world_loader(Game& game);
// `treset`, and `tsave` when the package may write its own folder.
void register_map_commands(Game& game);

}  // namespace tutorial
