// HUD elements, display switches and the hotbar of each player's screen.
#include <cmath>

#include "engine/players/player.h"
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

// The match is exact, so "Text", "statbar" and an empty kind are all refused.
bool valid_hud_kind(const std::string& kind) {
  return kind == "image" || kind == "text" || kind == "iconrow";
}

namespace {

// Returns a pointer into the element itself, so that set_hud_field can write in place; nullptr
// tells it to try the next lookup. "kind" is in none of the three lookups, so an element keeps the
// kind it was created with.
HudVec* vec_field(HudElement& e, const std::string& field) {
  if (field == "position") return &e.position;
  if (field == "offset") return &e.offset;
  if (field == "alignment") return &e.alignment;
  if (field == "scale") return &e.scale;
  if (field == "size") return &e.size;
  return nullptr;
}

int64_t* number_field(HudElement& e, const std::string& field) {
  if (field == "number") return &e.number;
  if (field == "item") return &e.item;
  if (field == "direction") return &e.direction;
  if (field == "z_index") return &e.z_index;
  return nullptr;
}

std::string* text_field(HudElement& e, const std::string& field) {
  if (field == "name") return &e.name;
  if (field == "text") return &e.text;
  return nullptr;
}

}  // namespace

// Returns the new element's id, or nullopt when the player has no screen or the kind is unknown;
// only the unknown kind is logged as a warning.
std::optional<int> Screens::hud_new(Player& player, const HudElement& def) {
  PlayerScreen* s = screen(player);
  if (!s) return std::nullopt;
  if (!valid_hud_kind(def.kind)) {
    server_.engine_log(LogLevel::Warning, "hud_new: unknown HUD kind \"" + def.kind + "\"");
    return std::nullopt;
  }
  // The counter belongs to this player's screen and moves on only after the checks, so a refused
  // element uses up no id. Deleting never lowers it, which keeps old ids from being given out
  // again.
  int id = s->next_hud++;
  s->hud[id] = def;
  hud_log_.push(HudEvent{HudEvent::Kind::Added, player.name(), id, "", def,
                         server_.clock().game_time_precise(), next_order()});
  return id;
}

// True means the value was accepted, not that anything changed: setting number to 0 when it is 0
// returns true and logs nothing, while setting it to 5 logs a Changed event with the updated
// element.
bool Screens::hud_set(Player& player, int id, const std::string& field, const Value& value) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  auto it = s->hud.find(id);
  if (it == s->hud.end()) return false;
  // Must be a copy taken before the write, because set_hud_field alters the stored element in
  // place and the comparison below needs the old state.
  const HudElement before = it->second;
  if (!set_hud_field(it->second, field, value)) return false;
  if (!(it->second == before))
    hud_log_.push(HudEvent{HudEvent::Kind::Changed, player.name(), id, field, it->second,
                           server_.clock().game_time_precise(), next_order()});
  return true;
}

// The field's name decides which type the value must have. The element is written only after its
// value has passed the checks, so a refusal leaves it as it was.
bool Screens::set_hud_field(HudElement& e, const std::string& field, const Value& value) {
  if (HudVec* v = vec_field(e, field)) {
    const Value& x = value.get("x");
    const Value& y = value.get("y");
    // Both coordinates must be finite numbers; if one is unfit, neither is written.
    if (x.is_number() && y.is_number() && std::isfinite(x.as_number()) &&
        std::isfinite(y.as_number())) {
      *v = HudVec{x.as_number(), y.as_number()};
      return true;
    }
  } else if (int64_t* n = number_field(e, field)) {
    // The finite check comes first so that NaN or infinity never reaches the conversion to an
    // integer.
    if (value.is_number() && std::isfinite(value.as_number())) {
      *n = value.as_int();
      return true;
    }
  } else if (std::string* t = text_field(e, field)) {
    if (value.is_string()) {
      *t = value.as_string();
      return true;
    }
  } else {
    server_.engine_log(LogLevel::Warning, "hud_set: unknown HUD field \"" + field + "\"");
    return false;
  }
  // Reached when the field exists but its value failed the check in any of the three branches; an
  // unknown field has already returned above.
  server_.engine_log(LogLevel::Warning, "hud_set: a value of the wrong type for \"" + field + "\"");
  return false;
}

// Packs the vector into an x/y table and passes it to the general overload, so the finite check,
// the comparison and the logging apply here too.
bool Screens::hud_set(Player& player, int id, const std::string& field, HudVec value) {
  Value t = Value::table();
  t.set("x", value.x);
  t.set("y", value.y);
  return hud_set(player, id, field, t);
}

bool Screens::hud_delete(Player& player, int id) {
  PlayerScreen* s = screen(player);
  if (!s || !s->hud.erase(id)) return false;
  // Forgets the id when the element it refers to is deleted, so wield_hud does not go on naming an
  // element that is gone.
  if (s->wield_hud == id) s->wield_hud.reset();
  // The event carries an empty element, so a reader of the log has to match a removal to its
  // element by player and id.
  hud_log_.push(HudEvent{HudEvent::Kind::Removed,
                         player.name(),
                         id,
                         "",
                         {},
                         server_.clock().game_time_precise(),
                         next_order()});
  return true;
}

// The result is a copy; changing it does not affect the screen, which takes changes through
// hud_set.
std::optional<HudElement> Screens::hud_read(const Player& player, int id) const {
  const PlayerScreen* s = screen(player);
  if (!s) return std::nullopt;
  auto it = s->hud.find(id);
  if (it == s->hud.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<int, HudElement>> Screens::hud_list(const Player& player) const {
  std::vector<std::pair<int, HudElement>> out;
  if (const PlayerScreen* s = screen(player))
    for (const auto& [id, e] : s->hud) out.emplace_back(id, e);
  return out;
}

bool Screens::set_display_switches(Player& player, const DisplaySwitches& switches) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  s->switches = switches;
  return true;
}

// A player without a screen gets the default switches, so the result alone does not tell whether a
// screen exists.
DisplaySwitches Screens::display_switches(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->switches : DisplaySwitches{};
}

bool Screens::set_hotbar_size(Player& player, int n) {
  // The screen is needed only as proof that the player has one; the size itself is kept on the
  // player.
  if (!screen(player)) return false;
  if (n < 1 || n > 32) {
    server_.engine_log(LogLevel::Warning,
                       "set_hotbar_size: " + std::to_string(n) + " is not within 1 ... 32");
    return false;
  }
  player.set_hotbar_size(n);
  // Slots count from 0, so the last one is n - 1: with slot 7 wielded, a size of 4 moves the wield
  // to slot 3. Enlarging the hotbar later does not move it back.
  if (player.wield_index() >= n) player.set_wield_index(n - 1);
  return true;
}

bool Screens::set_hotbar_background(Player& player, const std::string& image) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  s->hotbar_background = image;
  return true;
}

bool Screens::set_hotbar_selection(Player& player, const std::string& image) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  s->hotbar_selection = image;
  return true;
}

std::string Screens::hotbar_background(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->hotbar_background : std::string();
}

std::string Screens::hotbar_selection(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->hotbar_selection : std::string();
}

}  // namespace engine
