/*
 * Lets a test act on a running server by player name and read back what that player was shown. The
 * join overload on Server does the real work, and the TestWorld overload and join_at build on it.
 * The readers query the server's screens object and return copies that a test can compare
 * directly.
 */
#include "engine/testing/player_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/server/commands.h"

namespace engine::testing {

Player& join(Server& server, const std::string& name) {
  JoinResult r = server.players().join(name);
  if (!r.player) {
    ADD_FAILURE() << "join of " << name << " refused: " << r.refusal;
    // ADD_FAILURE only records the failure and lets the code go on; without a player there is
    // nothing to return a reference to, so the throw ends the call.
    throw std::runtime_error("join refused: " + r.refusal);
  }
  return *r.player;
}

Player& join(TestWorld& world, const std::string& name) { return join(world.server(), name); }

Player& join_at(TestWorld& world, const std::string& name, v3f pos) {
  Player& p = join(world, name);
  p.set_pos(pos);
  p.set_yaw(0);
  p.set_pitch(0);
  return p;
}

std::vector<std::string> chat_of(Server& server, const std::string& name) {
  return server.screens().chat_lines(name);
}

std::string form_text_of(Server& server, const std::string& name) {
  const OpenForm* f = server.screens().open_form(name);
  // No open form reads as an empty string, just like a form whose text is empty.
  return f ? f->text : "";
}

std::string form_name_of(Server& server, const std::string& name) {
  const OpenForm* f = server.screens().open_form(name);
  return f ? f->name : "";
}

std::vector<std::pair<int, HudElement>> hud_of(Server& server, const Player& player) {
  return server.screens().hud_list(player);
}

std::vector<std::string> sounds_heard_by(Server& server, const std::string& name) {
  std::vector<std::string> out;
  for (const SoundEvent& e : server.screens().sounds_heard(name)) out.push_back(e.spec.name);
  return out;
}

void grant(Server& server, const std::string& name, const std::vector<std::string>& privs) {
  server.commands().grant(name, PrivSet(privs.begin(), privs.end()));
}

}  // namespace engine::testing
