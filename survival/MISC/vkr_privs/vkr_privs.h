// The privilege `maphack`, which placing barriers, command blocks and creature spawners asks for.
#pragma once

#include "survival/MISC/vkr_privs/vkr_privs_fields.h"

namespace survival {

class Game;

// Registers `maphack` (given to the single player and the admin as the platform gives privileges).
void load_vkr_privs(Game& game);

}  // namespace survival
