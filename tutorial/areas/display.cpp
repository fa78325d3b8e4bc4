// Each player's line at the right of the screen: "You are here: ..." for every area that
// holds the player's rounded position, sent only when it changes.
#include <string>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "tutorial/areas/areas.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

engine::HudElement display_element(const std::string& text) {
  engine::HudElement e;
  e.kind = "text";
  e.name = "Areas";
  e.number = 0xFFFFFF;
  e.position = {1, 0.25};
  e.offset = {-12, 17};
  e.scale = {200, 60};
  e.alignment = {-1, 1};
  e.text = text;
  return e;
}

}  // namespace

std::string Areas::display_text(engine::v3f pos) const {
  if (!tr_) return "";
  const engine::Translator& S = *tr_;
  std::string text;
  // Rounding to whole cells keeps a player at x = 12.4 inside a box that ends at 12. The lines
  // follow the order of the ids as text.
  for (const auto& [id, area] : getAreasAtPos(engine::round(pos)).first) {
    if (!text.empty()) text += "\n";
    text += engine::format_c(S("You are here: %s"), {S(area.name)});
  }
  return text;
}

void Areas::on_step() {
  engine::Server& s = game_.server();
  for (engine::Player* p : s.players().connected_players()) {
    const std::string text = display_text(p->get_pos());
    auto it = hud.find(p->name());
    if (it == hud.end()) {
      // An empty text still creates the element. When no id comes back nothing is recorded, so the
      // next step tries again.
      const std::optional<int> id = s.screens().hud_new(*p, display_element(text));
      if (id) hud[p->name()] = Display{*id, text};
    } else if (it->second.oldAreas != text) {
      s.screens().hud_set(*p, it->second.areasId, "text", engine::Value(text));
      // Remembered for the comparison in the next step; without it the same text would be sent at
      // each step.
      it->second.oldAreas = text;
    }
  }
}

// With a stale record, a player rejoining under the same name would be updated through the old
// element id and get no new line.
void Areas::on_leave(const engine::Player& player) { hud.erase(player.name()); }

}  // namespace tutorial
