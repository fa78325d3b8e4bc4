// The HUD-bar library `zq`: status bars drawn as HUD elements in fixed slots above the
// hotbar, registered once under an identifier, created per player and redrawn only where
// a change differs from what is drawn.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/players/hud.h"

namespace engine {
class Object;
class Player;
}  // namespace engine

namespace survival {

class Game;

// The library's settings, read once at load from the server settings `pellusk_*`.
struct ZqSettings {
  engine::HudVec pos_left{0.5, 1}, pos_right{0.5, 1};
  std::string bar_type = "statbar_modern";  // "progress_bar", "statbar_classic", "statbar_modern"
  engine::HudVec start_offset_left{-265, -90}, start_offset_right{25, -90};
  double vmargin = 28;
  double tick = 0.1;
  bool forceload_default_pellusk = true;
  std::string alignment_pattern = "zigzag";  // "zigzag", "stack_up", "stack_down"
  bool autohide_breath = true;
  // Bar identifier -> slot index, and back.
  std::map<std::string, double> sorting;
  std::map<double, std::string> sorting_reverse;
  double max_bar_length = 160;  // progress bar
  double statbar_length = 20;   // both statbar types
  bool progress_bar() const { return bar_type == "progress_bar"; }
};

// The three optional images of a bar ("" for none).
struct HudbarTextures {
  std::string bar, icon, bgicon;
};

// What a player's bar shows: the values, whether it is hidden, and what was drawn last.
struct HudbarState {
  bool hidden = false;
  double value = 0, max = 0;
  std::string text;
  int64_t barlength = 0;
};

// The ids of a player's HUD elements of one bar (which exist depends on the bar type).
struct HudbarIds {
  std::optional<int> bg, icon, bar, text;
};

// One registered bar.
struct Hudbar {
  std::string identifier;
  std::string label;
  std::string format_string = "%s: %d/%d";
  double default_start_value = 0, default_start_max = 0;
  bool default_start_hidden = false;
  int64_t text_color = 0xFFFFFF;
  HudbarTextures textures;
  engine::HudVec position, offset;
  std::map<std::string, HudbarIds> hudids;      // player name -> element ids
  std::map<std::string, HudbarState> hudstate;  // player name -> state
};

// Looks that a change may give a bar; absent fields stay.
struct HudbarLooks {
  std::optional<std::string> icon, bgicon, bar, label;
  std::optional<int64_t> text_color;
  bool empty() const { return !icon && !bgicon && !bar && !label && !text_color; }
};

class Zq {
 public:
  explicit Zq(Game& game);

  ZqSettings settings;
  std::map<std::string, Hudbar> hudtables;
  std::set<int64_t> registered_slots;  // slot indices a bar took
  std::set<std::string> players;       // names of the players whose built-in bars are set up
  bool builtin_bars = false;           // "health" and "breath" were registered at load

  // While packages load: takes the bar's slot, fixes its place and stores the record (a
  // second registration of an identifier replaces the first).
  void register_hudbar(const std::string& identifier, int64_t text_color, const std::string& label,
                       const HudbarTextures& textures, double default_start_value,
                       double default_start_max, bool default_start_hidden,
                       std::optional<std::string> format_string = std::nullopt);
  // Creates the bar's elements and state for a player; absent values take the bar's
  // defaults. False when `player` is no player (or the identifier is not registered).
  bool init_hudbar(engine::Object* player, const std::string& identifier,
                   std::optional<double> start_value = std::nullopt,
                   std::optional<double> start_max = std::nullopt,
                   std::optional<bool> start_hidden = std::nullopt);
  // Changes what is given and redraws only what differs from the drawn state; a call with
  // nothing to change returns true at once.
  bool change_hudbar(engine::Object* player, const std::string& identifier,
                     std::optional<double> new_value = std::nullopt,
                     std::optional<double> new_max_value = std::nullopt,
                     const HudbarLooks& looks = {});
  bool hide_hudbar(engine::Object* player, const std::string& identifier);
  bool unhide_hudbar(engine::Object* player, const std::string& identifier);
  std::optional<HudbarState> get_hudbar_state(engine::Object* player,
                                              const std::string& identifier) const;
  std::vector<std::string> get_hudbar_identifiers() const;

  // A server setting of type "string", "bool" or "number"; absent or unreadable gives the
  // default, and so does a string outside the valid values (logged).
  engine::Value load_setting(const std::string& sname, const std::string& stype,
                             const engine::Value& defaultval,
                             const std::vector<std::string>& valid_values = {}) const;
  int64_t value_to_barlength(double value, double max) const;
  const Hudbar* get_hudtable(const std::string& identifier) const;
  double get_hudbar_position_index(const std::string& identifier) const;

  // Fills `settings` from the server settings (at load).
  void read_settings();
  // The formatted text of a bar for a label, value and maximum.
  std::string format_text(const Hudbar& bar, const std::string& label, double value,
                          double max) const;

 private:
  engine::Player* player_of(engine::Object* object) const;
  void set_number(engine::Player& player, std::optional<int> id, int64_t n) const;
  void set_text(engine::Player& player, std::optional<int> id, const std::string& text) const;
  void set_scale(engine::Player& player, std::optional<int> id, double s) const;
  void log_bad_values(const std::string& head, const std::string& max_name,
                      const std::string& value_name, double value, double max) const;

  Game& game_;
};

// Pixels between the bottom of the screen and the wielded-item name: above the highest row
// of bars, for the number of registered bars.
double wield_name_offset(const Zq& zq);

void load_pellusk(Game& game);

}  // namespace survival
