// Chat lines to one player or to all, recorded per receiving player.
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

bool Screens::send_chat(const std::string& name, const std::string& text) {
  // A screen exists only between join and leave, so without one the player is offline and nothing
  // is recorded.
  if (!screen(name)) return false;
  chat_log_.push(ChatLine{name, text, server_.clock().game_time_precise(), next_order()});
  return true;
}

// Goes through send_chat for each receiver, so a broadcast to three players adds three lines, each
// with its own order number.
void Screens::broadcast_chat(const std::string& text) {
  for (const auto& player : server_.players().connected_players()) send_chat(player->name(), text);
}

std::vector<std::string> Screens::chat_lines(const std::string& name) const {
  std::vector<std::string> out;
  for (const ChatLine& line : chat_log_.items())
    if (line.to == name) out.push_back(line.text);
  return out;
}

}  // namespace engine
