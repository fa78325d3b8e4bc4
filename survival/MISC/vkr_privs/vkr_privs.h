// The privilege `maphack`, which placing barriers, command blocks and creature spawners asks for.
#pragma once

namespace survival {

class Game;

inline constexpr const char* kMaphack = "maphack";

// Registers `maphack` (given to the single player and the admin as the platform gives privileges).
void load_vkr_privs(Game& game);

}  // namespace survival
