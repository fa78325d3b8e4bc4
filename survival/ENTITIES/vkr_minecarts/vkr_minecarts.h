// Rails and minecarts: the rail registration, the rail-direction functions that carts
// follow, the cart placing operation and the seat calls of the player model.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts_fields.h"

namespace engine {
class Entity;
class Player;
struct Controls;
}  // namespace engine

namespace survival {

class Game;

class VkrMinecarts {
 public:
  explicit VkrMinecarts(Game& game) : game_(game) {}

  static constexpr double speed_max = 10;
  static constexpr double check_float_time = 15;

  // Registers one rail block with the shared rail properties; `extra` lays its own fields
  // over them. A creative flag of false hides it from the creative inventory.
  void register_rail(const std::string& name, const std::vector<std::string>& textures,
                     const std::function<void(engine::NodeDef&)>& extra, bool creative);

  // ---- The rail-direction functions.
  // The direction the track of rail type `railtype` leads from the cell of `pos` for a cart
  // travelling (or wanting to go) along `dir`: a unit vector along x or z, its vertical
  // part +1 on a rising and -1 on a falling slope; zero when there is no way on. Straight on
  // first, then left, then right (a held left or right key of the driver tries that turn
  // first); turns only for a cart that comes along the track (a rail behind it). The switch
  // value is handed back unchanged.
  std::pair<engine::v3f, int> get_rail_direction(engine::v3f pos, engine::v3f dir,
                                                 const engine::Controls* ctrl, int switch_value,
                                                 int railtype) const;
  // The unit vector along the axis of v's largest part, with its sign (horizontal axes win
  // ties); zero for the zero vector.
  static engine::v3f velocity_to_dir(engine::v3f v);
  static int get_sign(double z) { return z > 0 ? 1 : z < 0 ? -1 : 0; }
  // Whether a rail block is at pos (of that rail type when one is given).
  bool is_rail(engine::v3i pos, std::optional<int> railtype = std::nullopt) const;

  // Places the cart of the stack's item on the pointed rail (or the rail in front of the
  // pointed face); the stack less one item outside creative mode, absent when nothing was
  // placed.
  std::optional<engine::ItemStack> place_minecart(engine::ItemStack stack,
                                                  const engine::PointedThing& pointed,
                                                  const engine::ObjectRef& placer);

  // The player model facility's record of seated players and its animations; filled by the
  // facility, which loads later; empty while it is not in the game.
  struct PlayerModel {
    std::function<void(const std::string& player, bool seated)> set_attached;
    std::function<void(engine::Player& player, const std::string& animation, double speed)>
        set_animation;
  };
  PlayerModel player_model;

  Game& game() { return game_; }

 private:
  Game& game_;
};

// Creates `game.vkr_minecarts` and registers the rails, the carts and their recipes.
void load_vkr_minecarts(Game& game);

}  // namespace survival
