// Digging times: turns each block's hardness and digging groups into generated dig
// groups pointing into shared time lists, which the tools put into their profiles, and
// marks blocks `solid` and `opaque`; the tool materials, and which tool harvests a block.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"

namespace engine {
struct NodeDef;
}  // namespace engine

namespace survival {

class Game;

class VkrAutogroup {
 public:
  // Generated dig group name -> times in seconds; a block's group value is the 1-based
  // position of its own time in the list.
  std::map<std::string, std::vector<double>> digtimes;
  // The same lists of zeros, for the creative-mode hand.
  std::map<std::string, std::vector<double>> creativetimes;

  // The 20 generated dig group names.
  static const std::vector<std::string>& group_names();
  // One digging time: factor 1.5 for an eligible rating (else 5), t = H * factor / divisor,
  // 0 at or below 0.05, else rounded up to the next multiple of 0.05.
  static double dig_time(double hardness, int actual_rating, int expected_rating, double divisor);
  // Runs the pass over every block registered so far.
  void run_pass(Game& game);
};

void load_vkr_autogroup(Game& game);

}  // namespace survival
