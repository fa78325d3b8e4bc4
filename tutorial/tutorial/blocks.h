// The package's own block families, registered by the package's load.
#pragma once

namespace tutorial {

class Game;

// The reinforced wall and glass, the weak glass, the switches, the ruler and the snatcher.
void register_lesson_blocks(Game& game);
// The item spawner with its timer and form.
void register_item_spawner(Game& game);
// The two cups and their hover-text rules.
void register_cups(Game& game);

}  // namespace tutorial
