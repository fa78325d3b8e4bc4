// Panes: glass panes, stained glass panes and iron bars, thin plates that join their
// neighbours when blocks are placed or dug beside them, and the registration behind them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace engine {
class Server;
}

namespace survival {

class Game;

namespace vitrask {

// One pane family: `vitrask:<name>_flat` (the placed plate) and `vitrask:<name>` (joined).
struct PaneDefinition {
  engine::Groups groups;
  std::optional<std::string> drop;  // absent: the flat pane; "": nothing
  std::string description;
  std::optional<bool> create_entry;
  std::string entry_name, longdesc, usagehelp;
  std::string inventory_image;
  std::string textures[3];  // sides, bottom, top
  bool use_texture_alpha = false;
  engine::Sounds sounds;
  double blast_resistance = 0, hardness = 0;
  std::vector<std::vector<std::string>> recipe;  // a shaped grid; empty: none
};

// Registers both blocks, the older names `vitrask:<name>_1` to `_15` and the recipe. With
// the help package in the game the joined pane opens the flat pane's help entry, unless the
// definition asks for no entry.
void register_pane(Game& game, const std::string& name, const PaneDefinition& def);
// Reshapes the pane at pos (nothing for other blocks) after its neighbours changed.
void update_pane(engine::Server& server, engine::v3i pos);

}  // namespace vitrask

// Registers the iron bars, the glass pane and the 16 stained panes, and the place and dig
// hooks that reshape panes.
void load_vitrask(Game& game);

}  // namespace survival
