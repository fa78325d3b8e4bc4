// The music package's load: the package folder, the song list, and with songs the
// package's state, hooks, privilege and commands.
#include "tutorial/qmu/qmu.h"

#include <memory>
#include <string>

#include "engine/core/defs.h"
#include "engine/core/log.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "tutorial/game.h"
#include "tutorial/qmu/commands.h"

namespace tutorial {

// Anything that must stop the start is thrown before `game.qmu` or a hook exists. Badly formed
// lines cost a warning each, and the other songs still load.
void load_qmu(Game& game) {
  engine::Server& s = game.server();
  const std::optional<std::filesystem::path> modpath = s.package_path("qmu");
  if (!modpath) throw engine::RegistrationError("qmu mod folder has to be named 'qmu'!");
  const std::optional<std::vector<std::string>> lines =
      s.storage().read_lines(*modpath / "songs.txt");
  if (!lines)
    throw engine::RegistrationError("Error opening songs.txt: " + s.storage().last_file_error());
  SongList list = parse_songs(*lines);
  for (const std::string& line : list.misformatted)
    s.log().warning("[qmu] Misformatted song entry in songs.txt: " + line);
  // Leaves `game.qmu` null and registers no hook, privilege or command, so code that uses
  // `game.qmu` has to allow for null.
  if (list.songs.empty()) {
    s.log().print("[qmu]no songs registered, not doing anything");
    return;
  }

  // Created before the hooks and commands, which hold references to the object. Replacing or
  // resetting `game.qmu` later would leave them dangling.
  game.qmu = std::make_unique<Qmu>(game, *modpath, std::move(list.songs));
  Qmu& q = *game.qmu;
  // Set before the join hook and the commands can run, as mvolume uses the pointer without a null
  // check.
  q.storage = &s.storage().storage("qmu");
  s.hooks().join.push_back([&q](engine::Player& p, std::optional<double>) { q.on_join(p); });
  s.scheduler().on_step([&q](double dtime) { q.on_step(dtime); });
  register_qmu_commands(game);
  // The switch answers its field from any form.
  s.hooks().form_submit.push_back(
      [&q](engine::Player& p, const std::string&, const engine::Fields& fields) {
        q.on_form_submit(p, fields);
      });
}

}  // namespace tutorial
