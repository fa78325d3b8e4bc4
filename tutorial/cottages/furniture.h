// The cottage furniture, the wagon wheel and the straw layer.
#pragma once

namespace tutorial {

class Game;

// The sleeping mat, the bench and the table.
void register_furniture(Game& game);
// The wagon wheel.
void register_historic(Game& game);
// The straw layer.
void register_straw(Game& game);

}  // namespace tutorial
