// Loading the signal core: the interface object, the settings, the presets, the action
// queue with its saved state, the queue functions and the check of multi-state conductors.
#include <algorithm>

#include "engine/core/registry.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// A multi-state conductor whose states list lacks its own name cannot be switched.
void check_multistate(Ohmlink& o) {
  for (const engine::NodeDef* def : o.server().registry().registered_blocks()) {
    const ohmlinks::SignalDef* s = ohmlinks::kOhmlinks.get(*def);
    if (!s || !s->conductor || s->conductor->states.empty()) continue;
    const std::vector<std::string>& states = s->conductor->states;
    if (std::find(states.begin(), states.end(), def->name) == states.end())
      throw engine::RegistrationError(Ohmlink::states_error(def->name, states));
  }
}

}  // namespace

void load_ohmlinks(Game& game) {
  engine::Server& server = game.server();
  game.ohmlink = std::make_unique<Ohmlink>(game);
  Ohmlink& o = *game.ohmlink;

  o.queue.resumetime = o.setting("resumetime", 4.0);
  o.overheat_max = o.setting("overheat_max", 8.0);
  o.cooldown_time = o.setting("cooldown_time", 3.0);
  o.cooldown_granularity = o.setting("cooldown_granularity", 0.5);

  make_presets(o.rules);

  // The saved queue; the file is emptied at once, so that a stop without shutdown does not
  // run the same actions a second time at the next start.
  bool had_file = server.storage().file_exists(ohmlinks::kQueueFile);
  o.queue.set_actions(ohmlinks::read_queue_file(server));
  if (had_file) ohmlinks::write_queue_file(server, {});
  server.scheduler().on_step([&o](double dt) { o.queue.step(dt); });
  server.hooks().shutdown.push_back(
      [&o, &server] { ohmlinks::write_queue_file(server, o.queue.actions()); });
  server.hooks().all_loaded.push_back([&o, &server] {
    check_multistate(o);
    o.queue.check_restored(server);
  });

  ohmlinks::register_queue_functions(o);

  server.log().print("[OK] Ohmlinks");

  ohmlinks::register_placement_services(o);
}

}  // namespace survival
