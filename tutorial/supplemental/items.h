// The crafting materials of the lessons and their two recipes.
#pragma once

namespace tutorial {

class Game;

// The piece of rock, wheat, flour and the four sheets of paper.
void register_craft_materials(Game& game);
// Four wheat to flour (shapeless); three sheets of paper in a column to a book.
void register_lesson_recipes(Game& game);

}  // namespace tutorial
