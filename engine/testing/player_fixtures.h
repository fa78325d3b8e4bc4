// Test fixtures for players: joining (a refusal fails the test), and readers of what a
// player saw: chat lines, the open form, HUD elements and the sounds heard.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/testing/fixtures.h"

namespace engine::testing {

// Joins the player; a refusal is a test failure (and throws, ending the test).
Player& join(Server& server, const std::string& name);
Player& join(TestWorld& world, const std::string& name);
// Joins and puts the player at pos, looking along +Z.
Player& join_at(TestWorld& world, const std::string& name, v3f pos);

// The chat lines the player received, in order.
std::vector<std::string> chat_of(Server& server, const std::string& name);
// The text of the player's open form ("" when only the inventory form is open) and its name.
std::string form_text_of(Server& server, const std::string& name);
std::string form_name_of(Server& server, const std::string& name);
std::vector<std::pair<int, HudElement>> hud_of(Server& server, const Player& player);
// The names of the sounds the player heard, in order.
std::vector<std::string> sounds_heard_by(Server& server, const std::string& name);

// Grants privileges to a player (a multi-player world gives only default_privileges).
void grant(Server& server, const std::string& name, const std::vector<std::string>& privs);

}  // namespace engine::testing
