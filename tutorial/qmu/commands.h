// The music package's privilege and chat commands.
#pragma once

namespace tutorial {

class Game;

// The privilege `qmu` and the commands `qmu_stop`, `qmu_list`, `qmu_play`, `qmu_what`,
// `qmu_next` and `mvolume` of `game.qmu`.
void register_qmu_commands(Game& game);

}  // namespace tutorial
