// The console's player requests (join, leave, as, pos, look, face, wield, sneak, key,
// respawn, inv, form, submit, hud, say, give) and the local player of the interactive
// console. Each request prints what the current player would see afterwards: chat, forms,
// sounds and HUD changes, in the order they were raised.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/console.h"

namespace engine {
class Player;
}

namespace quarry {

// What the current player saw since the last print: the console remembers where it
// stopped in the server's chat, form and sound records.
class PlayerView {
 public:
  explicit PlayerView(engine::Server& server);
  // Prints the new chat lines, forms, sounds and HUD changes of the console's current
  // player, in the order they were raised.
  void print_news(Console& console);
  // Forgets what happened so far (a new current player starts with a clean view).
  void skip_to_now();
  // Forgets the forms shown so far (the form request has just printed the open one).
  void skip_forms();
  // Forgets the HUD changes so far (the hud request has just printed the whole HUD).
  void skip_hud();

 private:
  engine::Server& server_;
  uint64_t chat_ = 0, forms_ = 0, sounds_ = 0, hud_ = 0;
};

// Registers the requests and the chat-command runner that acts as the current player.
// The view is shared by every request (other request sets may print through it).
std::shared_ptr<PlayerView> add_player_requests(Console& console);

// Joins the local player (--name, default "singleplayer") and makes it the current
// player; false (printed) when the join is refused. In a local game (a single-player
// server) it is the game's one single player and gets every registered privilege; on a
// server it is an ordinary player.
bool join_local_player(Console& console);

// Makes the blocks around the player ready (loaded, or generated) so that the requests
// that follow a join or a move can point at them at once.
void load_surroundings(Console& console, const engine::Player& player);

// The console's current player, or null (and a printed line) when none is online.
engine::Player* current_player(Console& console);

}  // namespace quarry
