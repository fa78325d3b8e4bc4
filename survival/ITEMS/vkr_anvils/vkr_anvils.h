// The anvil: a workstation that repairs tools and armor and names items, wearing through
// three damage levels; a falling block that may be damaged by its fall. The interface
// object `vkr_anvils`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"

namespace engine {
class Registry;
class Server;
}  // namespace engine

namespace survival {

class Game;

inline constexpr const char* kAnvil = "vkr_anvils:anvil";
inline constexpr const char* kAnvilDamage1 = "vkr_anvils:anvil_damage_1";
inline constexpr const char* kAnvilDamage2 = "vkr_anvils:anvil_damage_2";

class VkrAnvils {
 public:
  // Bytes kept of a typed name.
  static constexpr size_t MAX_NAME_LENGTH = 30;
  // Wear of a used-up tool; a tool's "health" is MAX_WEAR - wear.
  static constexpr int MAX_WEAR = 65535;
  // Health bonus when two equal tools are combined: 12 % of MAX_WEAR, rounded up.
  static constexpr int SAME_TOOL_REPAIR_BOOST = 7865;
  // Health restored by 1, 2, 3 or 4 material items (index 0 unused).
  static constexpr std::array<int, 5> MATERIAL_TOOL_REPAIR_BOOST = {0, 16384, 32768, 49152, 65535};
  static constexpr const char* NAME_COLOR = "#FFFF4C";
  // Chance in percent that a result taken damages the anvil.
  static constexpr int kUseDamageChance = 12;

  explicit VkrAnvils(Game& game);

  // The draw of the use and fall damage: a whole number from lo to hi (the general
  // generator's).
  std::function<int64_t(int64_t lo, int64_t hi)> random;

  // How many of n material items a tool at `wear` uses: 0 at wear 0, else up to min(4, n),
  // stopping at the first count that restores at least the wear.
  static int materials_used(int wear, int n);

  // What the two input stacks and the typed name give (empty for nothing).
  engine::ItemStack result(const engine::ItemStack& a, const engine::ItemStack& b,
                           const std::string& name) const;
  // Puts what the anvil's inputs and stored name give into its output slot.
  void update_output(engine::v3i pos);
  // Moves the anvil at pos one damage level down; the very damaged anvil is destroyed
  // instead (its inputs thrown out). True when it was destroyed.
  bool damage_anvil(engine::v3i pos);
  // Damages the anvil with the use chance; true when that destroyed it.
  bool use_damage(engine::v3i pos);
  // The anvil screen with the name in its field.
  std::string form(const std::string& name) const;
  // The tool and material slots (0 or 1) of the inputs when one is a tool with a repair
  // material (whether the other matches it or not).
  std::optional<std::pair<int, int>> tool_and_material(const engine::ItemStack& a,
                                                       const engine::ItemStack& b) const;

 private:
  bool is_tool(const engine::ItemStack& s) const;
  bool matches(const std::string& material, const engine::ItemStack& s) const;

  Game& game_;
  engine::Server& server_;
};

// Creates `game.vkr_anvils`, registers the three anvil blocks, their help and the recipe.
void load_vkr_anvils(Game& game);

}  // namespace survival
