// What the banner blocks and the pattern crafting share inside the package.
#pragma once

namespace survival {

class Game;

namespace vkr_banners {

// Registers the pattern recipes and the craft and craft-preview hooks that put layers on
// banners and copy them.
void register_patterns(Game& game);

}  // namespace vkr_banners

}  // namespace survival
