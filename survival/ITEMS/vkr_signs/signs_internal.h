// What the sign blocks, their form and their text entity share inside the package.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "survival/ITEMS/vkr_signs/character_map.h"

namespace engine {
class Server;
}

namespace survival::vkr_signs {

// The package's state, kept alive by the handlers that capture it.
struct Signs {
  engine::Server& server;
  CharacterMap characters;
};

// Where a sign's text entity stands relative to the sign block, and its yaw.
struct TextPlacement {
  engine::v3f offset;
  double yaw = 0;
};

// The standing sign of direction level 0 to 15 and its facing.
std::string standing_sign_of_level(int level);
// A standing sign's direction level (its facing times 4 plus its turn), absent for any
// other block.
std::optional<int> standing_level(const engine::Node& node);
bool is_sign(const std::string& name);

TextPlacement standing_placement(int level);
// For a wall sign hanging on the block in direction `dir` from it; absent when `dir` is
// not horizontal.
std::optional<TextPlacement> wall_placement(engine::v3i dir);

// Adds a text entity at pos + the placement's offset for the named sign block.
void add_text_entity(Signs& signs, engine::v3i pos, const TextPlacement& placement,
                     const std::string& sign_name, const std::string& text);
// Redraws the text entity of the sign at pos, or adds it when missing. With fields, their
// "text" is stored first when the sign has none yet.
void update_sign(Signs& signs, engine::v3i pos, const engine::Fields* fields = nullptr);
// Removes the text entities of pos.
void remove_text_entities(Signs& signs, engine::v3i pos);

void register_text_entity(const std::shared_ptr<Signs>& signs);

}  // namespace survival::vkr_signs
