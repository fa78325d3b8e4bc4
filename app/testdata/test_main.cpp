// The quarry program with the test game instead of the real games (for the app's tests).
#include "app/run.h"
#include "app/testdata/test_game.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return quarry::run(args, quarry::GameSource{[](const std::string& g) {
                                                return g == "survival" || g == "tutorial";
                                              },
                                              quarry::testdata::test_game_packages});
}
