// The console's player requests (join, leave, as, pos, look, face, wield, sneak, key,
// respawn, status, inv, form, submit, close, hud, say, give) and the local player of the
// interactive console. Each request prints what the current player would see afterwards: chat,
// forms, sounds and HUD changes, in the order they were raised.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/console.h"
#include "engine/forms/form.h"

namespace engine {
class Inventory;
class Player;
}  // namespace engine

namespace quarry {

// What each player saw since the console last printed it: the console remembers, per
// player, where it stopped in the server's chat, form, sound and HUD records.
class PlayerView {
 public:
  explicit PlayerView(engine::Server& server);
  // Prints the new chat lines, forms, sounds and HUD changes of the console's current
  // player, in the order they were raised.
  void print_news(Console& console);
  // The same for any player (what reached it since it was last printed): a join prints
  // what the join raised, `as NAME` what NAME received while another player was current.
  // Each line starts with `prefix`.
  void print_news_of(Console& console, const std::string& name, const std::string& prefix = "");
  // The player's news start now (a join: what it raises from here on is news).
  void start(const std::string& name);
  // Forgets the player's forms shown so far (the form request has just printed the open one).
  void skip_forms(const std::string& name);
  // Forgets the player's HUD changes so far (the hud request has just printed the whole HUD).
  void skip_hud(const std::string& name);

 private:
  struct Marks {
    uint64_t chat = 0, forms = 0, sounds = 0, hud = 0;
  };
  Marks now() const;
  Marks& marks(const std::string& name);

  engine::Server& server_;
  std::map<std::string, Marks> marks_;
};

// A form's title: "form \"NAME\"", or "form at (x,y,z) (BLOCK)" for a block's stored form.
std::string form_title(Console& console, const std::string& name, std::optional<engine::v3i> block);
// Prints a form as text a person reads: the title line, then its elements (readable_form);
// the lists show what the player sees in them now. Every line starts with `prefix`.
void print_form(Console& console, const std::string& title,
                const std::vector<engine::FormElement>& elements, std::optional<engine::v3i> block,
                engine::Player* player, const std::string& prefix = "");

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

// A request that acts as the current player, then prints what the player saw.
using PlayerRequest = std::function<void(Console&, engine::Player&, const RequestLine&)>;
RequestHandler as_player(std::shared_ptr<PlayerView> view, PlayerRequest fn);

// The requests of what a player sees (console_screens.cpp): inv, form, submit, close.
void add_screen_requests(Console& console, std::shared_ptr<PlayerView> view);
// The status request (console_status.cpp): health, breath, armor, the wielded tool's wear
// and what the game's status hooks add.
void add_status_request(Console& console, std::shared_ptr<PlayerView> view);
// A list's lines: "TITLE (N slots, width W)", then "  i: item count" for each stack.
void print_list(Console& console, const engine::Inventory& inv, const std::string& list,
                const std::string& title = "");

}  // namespace quarry
