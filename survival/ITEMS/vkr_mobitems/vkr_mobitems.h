// The items that creatures drop: meats and other foods, milk that cures poisoning, and the
// craft items, with their recipes; the interface object `vkr_mobitems`.
#pragma once

#include <functional>
#include <vector>

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

inline constexpr const char* kMilkBucket = "vkr_mobitems:milk_bucket";

class VkrMobitems {
 public:
  // Told of a player who drank milk (in creative mode: who tried to), in the order added;
  // the hunger, which loads later, ends the poisonings.
  void register_on_drink_milk(std::function<void(engine::Player& player)> hook) {
    on_drink_milk_.push_back(std::move(hook));
  }
  void drank_milk(engine::Player& player) const {
    for (const std::function<void(engine::Player&)>& hook : on_drink_milk_) hook(player);
  }

 private:
  std::vector<std::function<void(engine::Player&)>> on_drink_milk_;
};

// Creates `game.vkr_mobitems`, registers the foods, milk, the craft items and their recipes.
void load_vkr_mobitems(Game& game);

}  // namespace survival
