// Loot tables: weighted lists of possible stacks drawn into item strings with the
// caller's generator, and filling an inventory list with them in random slots.
#pragma once

#include <optional>
#include <span>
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

// A loot entry written as a row of a table: the pool it belongs to (1-based), its item (""
// is the blank draw, which fills no slot), its weight and its count range (0, 0: one item,
// no count drawn).
struct LootRow {
  int pool = 1;
  const char* item;
  int weight;
  int amount_min = 0, amount_max = 0;
};

// How many stacks a pool of a table draws.
struct LootStacks {
  int min, max;
};

LootEntry loot_entry(const LootRow& row);
// The first `pools` pools of a table: pool p draws stacks[p - 1] stacks from its rows, in
// the rows' order; rows of later pools are left out.
std::vector<LootDefinition> loot_pools(std::span<const LootStacks> stacks,
                                       std::span<const LootRow> rows, int pools);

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
