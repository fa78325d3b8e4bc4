// The Nether's blocks and items: glowstone, quartz, netherrack, magma, soul sand, the
// brick and quartz building blocks, nether lava and the nether wart crop. The package
// offers no functions; other packages use its item names, groups and block hooks.
#pragma once

#include <span>
#include <utility>

namespace survival {

class Game;

namespace vkr_nether {
inline constexpr const char* kGlowstone = "vkr_nether:glowstone";
inline constexpr const char* kGlowstoneDust = "vkr_nether:glowstone_dust";
inline constexpr const char* kQuartzOre = "vkr_nether:quartz_ore";
inline constexpr const char* kQuartz = "vkr_nether:quartz";
inline constexpr const char* kNetherrack = "vkr_nether:netherrack";
inline constexpr const char* kNetherbrick = "vkr_nether:netherbrick";
inline constexpr const char* kMagma = "vkr_nether:magma";
inline constexpr const char* kSoulSand = "vkr_nether:soul_sand";
inline constexpr const char* kNetherLavaSource = "vkr_nether:nether_lava_source";
inline constexpr const char* kNetherLavaFlowing = "vkr_nether:nether_lava_flowing";
inline constexpr const char* kNetherWartItem = "vkr_nether:nether_wart_item";
inline constexpr const char* kNetherWartMature = "vkr_nether:nether_wart";
// The growth stages before the mature wart, in order.
inline constexpr const char* kNetherWartStages[] = {
    "vkr_nether:nether_wart_0", "vkr_nether:nether_wart_1", "vkr_nether:nether_wart_2"};
// The block group that nether wart is planted on and grows on.
inline constexpr const char* kWartSoilGroup = "soil_nether_wart";
// The label of the wart's growth rule.
inline constexpr const char* kWartGrowthRule = "Nether wart growth";

// The package's help aliases, (entry, alias) in the block category on both sides.
std::span<const std::pair<const char*, const char*>> help_aliases();
}  // namespace vkr_nether

// Registers the blocks, items and recipes, the wart's growth rule and the nether lava (a
// copy of the registered lava, whose absence stops the start).
void load_vkr_nether(Game& game);

}  // namespace survival
