// quarry: opens a world, loads its game and runs the server loop with a console.
#include "app/games.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  quarry::Games games;  // declared first: it outlives the server that run() makes
  return quarry::run(args, quarry::GameSource{quarry::is_game, [&games](const std::string& game) {
                                                return games.packages(game);
                                              }});
}
