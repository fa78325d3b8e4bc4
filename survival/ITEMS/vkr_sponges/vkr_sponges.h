// The sponges package: the dry sponge that drains the water around it, the two wet sponges
// it turns into and their drying recipes, and the package loader.
#pragma once

namespace survival {

class Game;

namespace vkr_sponges {
inline constexpr const char* kSponge = "vkr_sponges:sponge";
inline constexpr const char* kSpongeWet = "vkr_sponges:sponge_wet";
// Registered only when river water (vkrx_core) is part of the game.
inline constexpr const char* kSpongeWetRiverWater = "vkr_sponges:sponge_wet_river_water";
// The label of the timed rule that lets dry sponges drain water that reaches them (the
// label keeps its old spelling, which worlds and tools know it by).
inline constexpr const char* kAbsorbRule = "Sponge water absorbtion";
// How far the drained cube reaches from its centre on each axis.
inline constexpr int kAbsorbReach = 3;
}  // namespace vkr_sponges

// Registers the sponges, their drying recipes and the absorption rule.
void load_vkr_sponges(Game& game);

}  // namespace survival
