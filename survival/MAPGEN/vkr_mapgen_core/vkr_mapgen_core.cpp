#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"

#include <memory>

#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

MapgenMode read_mapgen_mode(const Game& game) {
  const engine::Server& server = game.server();
  MapgenMode mode;
  mode.mg_name = server.generator_setting("mg_name").value_or("");
  mode.superflat_classic = mode.mg_name == "flat" &&
                           server.generator_setting("vkr_superflat_classic").value_or("") == "true";
  return mode;
}

void write_generator_switches(Game& game, const MapgenMode& mode) {
  engine::Server& server = game.server();
  // The platform's own dungeons stay off: the game carves its own.
  if (mode.superflat_classic) {
    server.set_generator_setting("mg_flags", "nocaves,nodungeons,nodecorations,light");
    server.set_generator_setting("mgflat_spflags", "nolakes,nohills");
  } else {
    server.set_generator_setting("mg_flags", "caves,nodungeons,decorations,light");
  }
}

void load_vkr_mapgen_core(Game& game) {
  const MapgenMode mode = read_mapgen_mode(game);
  game.vkr_mapgen_core = std::make_unique<VkrMapgenCore>(game, mode);
  game.vkr_mapgen_core->blocks = look_up_core_block_ids(game);
  register_generator_aliases(game);
  register_overworld_ores(game, mode);
  install_decoration_fixes(game);
  // A "v6" world gets no biome decorations: its own rules, before the switches.
  if (mode.mg_name == "v6") register_mgv6_decorations(game);
  write_generator_switches(game, mode);
  // The first generation hook: hooks that place blocks of the same chunk on the live map
  // are registered after it, since its write-back would overwrite them.
  register_core_pass(game);
}

}  // namespace survival
