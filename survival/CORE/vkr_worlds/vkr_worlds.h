// Dimensions and layers: heights to dimension names and layer numbers, the void and its
// deadly part, where compasses and clocks work, and the per-player dimension watch.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {
class Player;
}

namespace survival {

class Game;
struct VkrVars;

class VkrWorlds {
 public:
  using Listener = std::function<void(engine::Player&, const std::string& dimension)>;

  explicit VkrWorlds(Game& game) : game_(game) {}

  // Layer above the dimension's bottom and the dimension name; no layer in the void.
  std::pair<std::optional<double>, std::string> y_to_layer(double y) const;
  std::string pos_to_dimension(engine::v3f pos) const { return y_to_layer(pos.y).second; }
  // World height of a layer; absent for "void" and unknown names. "" means the overworld.
  std::optional<double> layer_to_y(double layer, const std::string& dimension = "") const;
  // (in the void, in its deadly part).
  std::pair<bool, bool> is_in_void(engine::v3f pos) const;
  bool has_weather(engine::v3f pos) const;
  bool compass_works(engine::v3f pos) const;
  bool clock_works(engine::v3f pos) const { return compass_works(pos); }

  void register_on_dimension_change(Listener fn) {
    registered_on_dimension_change.push_back(std::move(fn));
  }
  // Tells every listener and records the player's last known dimension.
  void dimension_change(engine::Player& player, const std::string& dimension);
  std::optional<std::string> last_dimension(const std::string& player_name) const;

  std::vector<Listener> registered_on_dimension_change;

  // The dimension poll (every 1 s) and the join record; installed by the package loader.
  void poll(double dtime);
  void on_join(engine::Player& player);

 private:
  const VkrVars& vars() const;
  Game& game_;
  double poll_sum_ = 0;
  std::map<std::string, std::string> last_;
};

void load_vkr_worlds(Game& game);

}  // namespace survival
