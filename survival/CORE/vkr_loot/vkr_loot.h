// Loot tables: weighted lists of possible stacks drawn into item strings with the
// caller's generator, and filling an inventory list with them in random slots.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Inventory;
class RandomSource;
}  // namespace engine

namespace survival {

class Game;

struct LootEntry {
  std::string itemstring;
  std::optional<int> amount_min, amount_max;  // given together or not at all
  std::optional<int> wear_min, wear_max;      // given together or not at all; steps of 10
  int weight = 1;
};

struct LootDefinition {
  std::optional<int> stacks_min, stacks_max;  // 1 when absent
  std::vector<LootEntry> items;
};

class VkrLoot {
 public:
  explicit VkrLoot(Game& game) : game_(game) {}
  std::vector<std::string> get_loot(const LootDefinition& def, engine::RandomSource& pr) const;
  std::vector<std::string> get_multi_loot(const std::vector<LootDefinition>& defs,
                                          engine::RandomSource& pr) const;
  // Puts the items into random slots of the list (the general random generator decides
  // the slots); what does not fit is discarded.
  void fill_inventory(engine::Inventory& inv, const std::string& listname,
                      const std::vector<std::string>& items) const;

 private:
  Game& game_;
};

void load_vkr_loot(Game& game);

}  // namespace survival
