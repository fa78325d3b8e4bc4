// The sea blocks package: the sea lantern, prismarine, prismarine bricks, dark prismarine,
// the prismarine shard and crystals, their recipes, and the package loader.
#pragma once

namespace survival {

class Game;

namespace vkr_ocean {
inline constexpr const char* kSeaLantern = "vkr_ocean:sea_lantern";
inline constexpr const char* kPrismarine = "vkr_ocean:prismarine";
inline constexpr const char* kPrismarineBrick = "vkr_ocean:prismarine_brick";
inline constexpr const char* kPrismarineDark = "vkr_ocean:prismarine_dark";
inline constexpr const char* kShard = "vkr_ocean:prismarine_shard";
inline constexpr const char* kCrystals = "vkr_ocean:prismarine_crystals";
}  // namespace vkr_ocean

// Registers the sea blocks, the two crafting items and their recipes.
void load_vkr_ocean(Game& game);

}  // namespace survival
