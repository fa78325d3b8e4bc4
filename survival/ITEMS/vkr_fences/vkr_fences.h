// Fences, which join their neighbours through connected boxes, and fence gates, which open
// and close: the interface object `vkr_fences` with its registration functions.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_fences/vkr_fences_fields.h"

namespace survival {

class Game;

class VkrFences {
 public:
  explicit VkrFences(Game& game) : game_(game) {}

  // Each names its blocks after the package that is loading: `<package>:<id>` for the
  // fence, `<package>:<id>_gate` and `..._gate_open` for the gate.
  std::string register_fence(const std::string& id, const std::string& fence_name,
                             const std::string& texture, const engine::Groups& groups,
                             double hardness, double blast_resistance,
                             const std::vector<std::string>& connects_to,
                             const engine::Sounds& sounds);
  std::pair<std::string, std::string> register_fence_gate(
      const std::string& id, const std::string& fence_gate_name, const std::string& texture,
      const engine::Groups& groups, double hardness, double blast_resistance,
      const engine::Sounds& sounds, const std::string& sound_open = "doors_fencegate_open",
      const std::string& sound_close = "doors_fencegate_close", double sound_gain_open = 0.3,
      double sound_gain_close = 0.3);
  std::tuple<std::string, std::string, std::string> register_fence_and_fence_gate(
      const std::string& id, const std::string& fence_name, const std::string& fence_gate_name,
      const std::string& texture_fence, const engine::Groups& groups, double hardness,
      double blast_resistance, const std::vector<std::string>& connects_to,
      const engine::Sounds& sounds, const std::string& sound_open = "doors_fencegate_open",
      const std::string& sound_close = "doors_fencegate_close", double sound_gain_open = 0.3,
      double sound_gain_close = 0.3, const std::string& texture_fence_gate = "");

 private:
  Game& game_;
};

// Creates `vkr_fences` and registers the wooden fences and gates and the nether brick
// fence with their recipes.
void load_vkr_fences(Game& game);

}  // namespace survival
