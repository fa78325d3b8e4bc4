// The help core's load: the interface object, the players' help data from doc.tvx, the
// hooks that keep that data (join) and save it (every leave, shutdown), the window's form
// handling and its chat commands.
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/game.h"

namespace survival {

void register_doc_commands(Game& game);  // commands.cpp

void load_doc(Game& game) {
  game.doc = std::make_unique<Doc>(game);
  Doc* doc = game.doc.get();
  engine::Server& s = game.server();
  doc->load_from_file();
  s.hooks().join.push_back(
      [doc](engine::Player& p, std::optional<double>) { doc->on_join(p.name()); });
  s.hooks().leave.push_back([doc](engine::Player&, bool) { doc->save_to_file(); });
  s.hooks().shutdown.push_back([doc, &s] {
    s.log().action("[doc] Server shuts down. Player data is about to be saved.");
    doc->save_to_file();
  });
  s.hooks().form_submit.push_back(
      [doc](engine::Player& p, const std::string& formname, const engine::Fields& fields) {
        doc->process_form(p, formname, fields);
      });
  register_doc_commands(game);
}

}  // namespace survival
