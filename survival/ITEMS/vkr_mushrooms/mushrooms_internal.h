// The registration steps of the mushroom package.
#pragma once

namespace survival {

class Game;

void register_small_mushrooms(Game& game);
void register_huge_mushrooms(Game& game);

}  // namespace survival
