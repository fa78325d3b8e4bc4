#include "app/testdata/test_game.h"

#include "engine/core/format.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/storage.h"

namespace quarry::testdata {

std::vector<engine::PackageSpec> test_game_packages(const std::string& game) {
  engine::PackageSpec p;
  p.name = "quarry_test";
  p.load = [](engine::Server& server) {
    engine::NodeDef block;
    block.name = "quarry_test:block";
    block.description = "Test Block";
    block.groups = {{"test_group", 1}};
    server.registry().register_block(block);

    engine::NodeDef timed;
    timed.name = "quarry_test:timer";
    timed.description = "Timer Block";
    engine::Server* s = &server;
    timed.on_construct = [s](engine::v3i p) { s->map().timer(p).start(10); };
    timed.on_timer = [s](engine::v3i p, double elapsed) {
      s->log().action("timer fired at game time " +
                      engine::fmt_plain(s->clock().game_time_precise()));
      s->screens().play_sound({"quarry_test_tick"});
      return false;
    };
    server.registry().register_block(timed);
    // What a package prints to standard output when it has loaded (the log level governs it).
    server.log().print("[MOD] quarry_test loaded");

    // A world file of the game's own, written at shutdown as the games write theirs.
    server.hooks().shutdown.push_back(
        [s] { s->storage().write_file("quarry_test.tvx", "return {saved = true}"); });
  };
  return {p};
}

}  // namespace quarry::testdata
