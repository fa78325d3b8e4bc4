// The wielded-item view `grasplook`: keeps the wielded-item layer of each player's model
// showing the item in the hand, turned where its transform table says.
#pragma once

#include <map>
#include <string>

namespace engine {
class ItemStack;
class Player;
}  // namespace engine

namespace survival {

class Game;

class Grasplook {
 public:
  explicit Grasplook(Game& game);

  // Item name -> texture transform of its image drawn in the model's hand.
  std::map<std::string, std::string> transform;

  // The layer that shows a wielded stack ("gearward_trans.png" for nothing).
  std::string wield_texture(const engine::ItemStack& stack) const;
  // Writes the layer into the armor's texture record and pushes the model textures when
  // the wielded item changed since the last look.
  void update(engine::Player& player);
  void player_left(const engine::Player& player) { shown_.erase(player_key(player)); }

 private:
  static std::string player_key(const engine::Player& player);
  Game& game_;
  std::map<std::string, std::string> shown_;  // player name -> item name drawn
};

// Creates `game.grasplook` and its per-step and leave hooks.
void load_grasplook(Game& game);

}  // namespace survival
