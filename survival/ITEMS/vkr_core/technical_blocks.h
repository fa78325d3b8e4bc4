// The technical blocks of the world layout: the barrier, the realm barrier and the void.
#pragma once

namespace survival {

class Game;

// The chat texts of a refused placement (the barrier's without `maphack`, the realm
// barrier's and the void's always; the last two are sent coloured red).
inline constexpr const char* kBarrierDenied =
    "Placement denied. You need the “maphack” privilege to place barriers.";
inline constexpr const char* kRealmBarrierDenied = "You can't just place a realm barrier by hand!";
inline constexpr const char* kVoidDenied = "You can't just place the void by hand!";

// Registers the three blocks (the second part of the package's miscellaneous-blocks file).
void load_technical_blocks(Game& game);

}  // namespace survival
