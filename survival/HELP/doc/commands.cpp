// The help's chat commands: opening the window, and revealing every entry to players who
// have the privilege for it.
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/game.h"

namespace survival {

// Registers the help's two chat commands and the privilege that guards the second. Both handlers
// pass the caller's name on to the Doc object and return success with an empty message, so what
// the player sees comes from the Doc methods. They hold a plain pointer to the Doc, which has to
// exist before this runs and to outlive the commands.
void register_doc_commands(Game& game) {
  Doc* doc = game.doc.get();
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("doc");
  engine::Commands& commands = s.commands();
  commands.register_privilege(
      "help_reveal",
      {.description = tr("Allows you to reveal all hidden help entries with /help_reveal"),
       .give_to_singleplayer = false});
  // The empty privilege list leaves this command open to players without help_reveal, unlike the
  // one below.
  commands.register_chat_command(
      "helpform",
      {.params = "",
       .description = tr("Open a window providing help entries about Terrivox and more"),
       .privs = {},
       .func = [doc](const std::string& caller, const std::string&) {
         doc->show_doc(caller);
         return engine::CommandResult{true, ""};
       }});
  commands.register_chat_command("help_reveal",
                                 {.params = "",
                                  .description = tr("Reveal all hidden help entries to you"),
                                  .privs = {"help_reveal"},
                                  .func = [doc](const std::string& caller, const std::string&) {
                                    doc->mark_all_entries_as_revealed(caller);
                                    return engine::CommandResult{true, ""};
                                  }});
}

}  // namespace survival
