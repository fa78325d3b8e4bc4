// The bar operations of the HUD-bar library: registering a bar, creating it for a player,
// changing, hiding and showing it, and the drawn state.
#include <cmath>

#include "engine/core/format.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int64_t kBackgroundRow = 20;  // icons in a full statbar background
// The background row and the icon row in front of it share this size and the same offset, so that
// their icons coincide.
constexpr engine::HudVec kIconSize{24, 24};

// Fills in what the elements of a bar have in common. The caller adds the text, number, scale or
// size that its kind needs.
engine::HudElement element(const std::string& kind, const Hudbar& bar, engine::HudVec alignment,
                           engine::HudVec offset) {
  engine::HudElement e;
  e.kind = kind;
  e.position = bar.position;
  e.alignment = alignment;
  e.offset = offset;
  return e;
}

}  // namespace

Zq::Zq(Game& game) : game_(game) {}

// Null and no longer valid objects both give nullptr, so the operations below need a single check.
// Validity is tested before the object is asked for its player.
engine::Player* Zq::player_of(engine::Object* object) const {
  return object && object->is_valid() ? object->as_player() : nullptr;
}

// An empty id stands for an element this bar does not have, such as the background row of a
// classic statbar. This setter and the two below then do nothing, which spares their callers the
// check.
void Zq::set_number(engine::Player& player, std::optional<int> id, int64_t n) const {
  if (id) game_.server().screens().hud_set(player, *id, "number", engine::Value(n));
}

void Zq::set_text(engine::Player& player, std::optional<int> id, const std::string& text) const {
  if (id) game_.server().screens().hud_set(player, *id, "text", engine::Value(text));
}

// Scale 0 is how image elements are hidden and 1 how they are shown; the element itself stays in
// place and keeps its id.
void Zq::set_scale(engine::Player& player, std::optional<int> id, double s) const {
  if (id) game_.server().screens().hud_set(player, *id, "scale", engine::HudVec{s, s});
}

// Turns a value into the number drawn by the row element. With a full length of 20, 1 of 3 gives
// 6.67 and so 7; with 160 it gives 53. The result is not clamped: a value above the maximum gives
// more than the full length and a negative value gives a negative one.
int64_t Zq::value_to_barlength(double value, double max) const {
  if (max == 0) return 0;
  const double length = settings.progress_bar() ? settings.max_bar_length : settings.statbar_length;
  // std::round takes halves away from zero, so 1 of 40 on a length of 20 is 0.5 and still draws 1.
  const double n = std::round(value / max * length);
  // Converting NaN or infinity to an integer is undefined behaviour, so such results become 0.
  return std::isfinite(n) ? static_cast<int64_t>(n) : 0;
}

// The format string receives label, value and maximum in this order; a custom format has to expect
// them that way.
std::string Zq::format_text(const Hudbar& bar, const std::string& label, double value,
                            double max) const {
  return engine::format_c(bar.format_string, {label, value, max});
}

// Returns a pointer to the stored bar, not a copy, or nullptr for an unknown identifier.
const Hudbar* Zq::get_hudtable(const std::string& identifier) const {
  auto it = hudtables.find(identifier);
  return it == hudtables.end() ? nullptr : &it->second;
}

std::vector<std::string> Zq::get_hudbar_identifiers() const {
  std::vector<std::string> out;
  for (const auto& [id, bar] : hudtables) out.push_back(id);
  return out;
}

// Works out the place of a bar from its slot and stores its description. Nothing is drawn here: a
// player gets the bar through init_hudbar. The settings must already be read, because position and
// offset are fixed now and not worked out again later.
void Zq::register_hudbar(const std::string& identifier, int64_t text_color,
                         const std::string& label, const HudbarTextures& textures,
                         double default_start_value, double default_start_max,
                         bool default_start_hidden, std::optional<std::string> format_string) {
  game_.server().log().action("zq.register_hudbar: " + identifier);
  const int64_t index = static_cast<int64_t>(std::floor(get_hudbar_position_index(identifier)));
  registered_slots.insert(index);
  const ZqSettings& s = settings;
  engine::HudVec position = s.pos_left, offset;
  // A smaller y is higher on the screen, so stacking upwards subtracts one margin for each slot
  // and stacking downwards adds it.
  if (s.alignment_pattern == "stack_up") {
    offset = {s.start_offset_left.x, s.start_offset_left.y - s.vmargin * index};
  } else if (s.alignment_pattern == "stack_down") {
    // Any pattern other than the two stacks fills two columns: even slots go left, odd slots
    // right. Slots 0 and 1 share the lowest row, 2 and 3 the row one margin above it, as 2 / 2 and
    // (3 - 1) / 2 are both 1.
    offset = {s.start_offset_left.x, s.start_offset_left.y + s.vmargin * index};
  } else if (index % 2 == 0) {
    offset = {s.start_offset_left.x,
              s.start_offset_left.y - s.vmargin * static_cast<double>(index / 2)};
  } else {
    position = s.pos_right;
    offset = {s.start_offset_right.x,
              s.start_offset_right.y - s.vmargin * static_cast<double>((index - 1) / 2)};
  }
  Hudbar bar;
  bar.identifier = identifier;
  bar.label = label;
  // Without a format string the bar keeps the default that Hudbar sets itself.
  if (format_string) bar.format_string = *format_string;
  bar.default_start_value = default_start_value;
  bar.default_start_max = default_start_max;
  bar.default_start_hidden = default_start_hidden;
  bar.text_color = text_color;
  bar.textures = textures;
  bar.position = position;
  bar.offset = offset;
  // Registering an identifier again replaces the whole bar, including its ids and states for each
  // player. Those players need init_hudbar again before the bar can be changed.
  hudtables[identifier] = std::move(bar);
}

// Only reports; the callers use the values all the same. The three checks are independent, so one
// call can log several lines: value 30 with maximum -1 gives two.
void Zq::log_bad_values(const std::string& head, const std::string& max_name,
                        const std::string& value_name, double value, double max) const {
  engine::Logger& log = game_.server().log();
  const std::string v = engine::fmt_plain(value), m = engine::fmt_plain(max);
  if (max < value)
    log.error(head + max_name + " (" + m + ") is smaller than " + value_name + " (" + v + ")!");
  if (max < 0) log.error(head + max_name + " (" + m + ") is smaller than 0!");
  if (value < 0) log.error(head + value_name + " (" + v + ") is smaller than 0!");
}

// Creates the elements of a bar for one player and records their ids and the starting state. It
// must succeed before change, hide, unhide or get_hudbar_state can work for that player. Left-out
// arguments fall back to the defaults given at registration.
bool Zq::init_hudbar(engine::Object* object, const std::string& identifier,
                     std::optional<double> start_value, std::optional<double> start_max,
                     std::optional<bool> start_hidden) {
  engine::Player* player = player_of(object);
  if (!player) return false;
  auto it = hudtables.find(identifier);
  if (it == hudtables.end()) {
    game_.server().log().error("[pellusk] zq.init_hudbar: unknown HUD bar identifier \"" +
                               identifier + "\"");
    return false;
  }
  Hudbar& bar = it->second;
  const double value = start_value.value_or(bar.default_start_value);
  const double max = start_max.value_or(bar.default_start_max);
  const bool hidden = start_hidden.value_or(bar.default_start_hidden);
  // Computed for a hidden bar too and kept in the state, although the element is then created with
  // 0.
  const int64_t length = value_to_barlength(value, max);
  const std::string text = hidden ? "" : format_text(bar, bar.label, value, max);
  const double x = bar.offset.x, y = bar.offset.y;

  engine::Screens& screens = game_.server().screens();
  // Ids that are not set below stay empty, which marks the element as absent for this bar.
  HudbarIds ids;
  if (settings.progress_bar()) {
    // The background starts one unit left of and above the bar, so it shows as a border. It is
    // also invisible at maximum 0, where there is nothing to fill.
    engine::HudElement bg = element("image", bar, {1, 1}, {x - 1, y - 1});
    bg.text = "pellusk_bar_background.png";
    bg.scale = (hidden || max == 0) ? engine::HudVec{0, 0} : engine::HudVec{1, 1};
    ids.bg = screens.hud_new(*player, bg);
    if (!bar.textures.icon.empty()) {
      engine::HudElement icon = element("image", bar, {-1, 1}, {x - 3, y});
      icon.text = bar.textures.icon;
      icon.scale = hidden ? engine::HudVec{0, 0} : engine::HudVec{1, 1};
      ids.icon = screens.hud_new(*player, icon);
    }
    // A hidden bar gets its elements as well, with length 0, empty text or scale 0. Showing it
    // later only changes them, and the ids stay the same.
    engine::HudElement row = element("iconrow", bar, {-1, -1}, {x, y});
    row.text = bar.textures.bar;
    row.number = hidden ? 0 : length;
    ids.bar = screens.hud_new(*player, row);
    engine::HudElement label = element("text", bar, {1, 1}, {x + 2, y - 1});
    label.text = text;
    label.number = bar.text_color;
    ids.text = screens.hud_new(*player, label);
  } else {
    // Only the modern statbar with a background texture gets this row. In other cases ids.bg stays
    // empty and later changes to it have no effect.
    if (settings.bar_type == "statbar_modern" && !bar.textures.bgicon.empty()) {
      engine::HudElement bg = element("iconrow", bar, {-1, -1}, {x, y});
      bg.text = bar.textures.bgicon;
      bg.number = hidden ? 0 : kBackgroundRow;
      bg.size = kIconSize;
      ids.bg = screens.hud_new(*player, bg);
    }
    engine::HudElement row = element("iconrow", bar, {-1, -1}, {x, y});
    row.text = bar.textures.icon;
    row.number = hidden ? 0 : length;
    row.size = kIconSize;
    ids.bar = screens.hud_new(*player, row);
  }

  const std::string& name = player->name();
  log_bad_values("[pellusk] Bad initial values of HUD bar identifier \xE2\x80\x9C" + identifier +
                     "\xE2\x80\x9D for player " + name + ". ",
                 "start_max", "start_value", value, max);
  // Ids and state are stored together. The other operations check only hudstate and then rely on
  // hudids having the player too.
  bar.hudids[name] = ids;
  bar.hudstate[name] = HudbarState{hidden, value, max, text, length};
  return true;
}

// Stores the new values and looks, then sends just what differs from the drawn state. Values are
// compared with the stored ones, so calling it on each update with an unchanged value sends
// nothing.
bool Zq::change_hudbar(engine::Object* object, const std::string& identifier,
                       std::optional<double> new_value, std::optional<double> new_max_value,
                       const HudbarLooks& looks) {
  // Comes before the player check, so a call that changes nothing succeeds even with a null
  // object.
  if (!new_value && !new_max_value && looks.empty()) return true;
  engine::Player* player = player_of(object);
  if (!player) return false;
  auto it = hudtables.find(identifier);
  Hudbar* bar = it == hudtables.end() ? nullptr : &it->second;
  const std::string& name = player->name();
  // The count() is needed because operator[] below would silently create an empty state for a
  // player who never got the bar.
  if (!bar || !bar->hudstate.count(name)) {
    game_.server().log().error("[pellusk] zq.change_hudbar: the HUD bar \"" + identifier +
                               "\" was not created for player " + name);
    return false;
  }
  HudbarState& state = bar->hudstate[name];
  const HudbarIds& ids = bar->hudids[name];

  bool value_changed = false, max_changed = false;
  // The state takes the new value even while the bar is hidden; unhide_hudbar draws from it.
  if (new_value && *new_value != state.value) {
    state.value = *new_value;
    value_changed = true;
  }
  if (new_max_value && *new_max_value != state.max) {
    state.max = *new_max_value;
    max_changed = true;
  }

  engine::Screens& screens = game_.server().screens();
  if (settings.progress_bar()) {
    if (looks.icon) set_text(*player, ids.icon, *looks.icon);
    if (looks.bar) set_text(*player, ids.bar, *looks.bar);
    if (looks.label) {
      // The label belongs to the bar and is shared by all its players. The others see the new one
      // when their own text is next made.
      bar->label = *looks.label;
      // A hidden bar keeps its text empty; showing it draws the new label.
      if (!state.hidden) {
        state.text = format_text(*bar, bar->label, state.value, state.max);
        set_text(*player, ids.text, state.text);
      }
    }
    if (looks.text_color && ids.text)
      screens.hud_set(*player, *ids.text, "number", engine::Value(*looks.text_color));
  } else {
    // A statbar draws its row from the icon texture, so the icon goes to the element that holds
    // the bar. The bar texture, label and text colour have no use here and are ignored.
    if (looks.icon) set_text(*player, ids.bar, *looks.icon);
    if (looks.bgicon) set_text(*player, ids.bg, *looks.bgicon);
  }

  // Checks the state after the change, so a new value alone is still compared with the maximum in
  // force.
  log_bad_values("[pellusk] Bad call to zq.change_hudbar, identifier: \xE2\x80\x9C" + identifier +
                     "\xE2\x80\x9D, player name: \xE2\x80\x9C" + name + "\xE2\x80\x9D. ",
                 "new_max_value", "new_value", state.value, state.max);

  if (!state.hidden) {
    if (max_changed && settings.progress_bar()) set_scale(*player, ids.bg, state.max == 0 ? 0 : 1);
    if (value_changed || max_changed) {
      const int64_t length = value_to_barlength(state.value, state.max);
      // Different values can round to the same length: with a length of 20 and maximum 40, both 1
      // and 1.4 draw 1. Nothing is sent then.
      if (length != state.barlength) {
        set_number(*player, ids.bar, length);
        state.barlength = length;
      }
      if (settings.progress_bar()) {
        // Compared apart from the length, since the text can change while the rounded length does
        // not.
        const std::string text = format_text(*bar, bar->label, state.value, state.max);
        if (text != state.text) {
          set_text(*player, ids.text, text);
          state.text = text;
        }
      }
    }
  }
  return true;
}

// Hides the bar without removing its elements. Value and maximum stay in the state for
// unhide_hudbar. Hiding a hidden bar succeeds and sends nothing.
bool Zq::hide_hudbar(engine::Object* object, const std::string& identifier) {
  engine::Player* player = player_of(object);
  if (!player) return false;
  auto it = hudtables.find(identifier);
  if (it == hudtables.end() || !it->second.hudstate.count(player->name())) return false;
  HudbarState& state = it->second.hudstate[player->name()];
  const HudbarIds& ids = it->second.hudids[player->name()];
  if (state.hidden) return true;
  // Each kind of element is blanked its own way: images by scale, text by an empty string, icon
  // rows by number 0.
  if (settings.progress_bar()) {
    set_scale(*player, ids.icon, 0);
    set_scale(*player, ids.bg, 0);
    set_text(*player, ids.text, "");
  } else if (settings.bar_type == "statbar_modern") {
    set_number(*player, ids.bg, 0);
  }
  set_number(*player, ids.bar, 0);
  state.hidden = true;
  return true;
}

// Redraws the bar from the stored state instead of restoring what was drawn before, because
// changes made while it was hidden were only stored. Hidden at 19 and changed to 5, it comes back
// with 5.
bool Zq::unhide_hudbar(engine::Object* object, const std::string& identifier) {
  engine::Player* player = player_of(object);
  if (!player) return false;
  auto it = hudtables.find(identifier);
  if (it == hudtables.end() || !it->second.hudstate.count(player->name())) return false;
  Hudbar& bar = it->second;
  HudbarState& state = bar.hudstate[player->name()];
  const HudbarIds& ids = bar.hudids[player->name()];
  if (!state.hidden) return true;
  if (settings.progress_bar()) {
    set_scale(*player, ids.icon, 1);
    // At maximum 0 the background stays invisible, as it does in init_hudbar and change_hudbar.
    if (state.max != 0) set_scale(*player, ids.bg, 1);
    state.text = format_text(bar, bar.label, state.value, state.max);
    set_text(*player, ids.text, state.text);
  } else if (settings.bar_type == "statbar_modern") {
    set_number(*player, ids.bg, kBackgroundRow);
  }
  // The stored length may date from before the hiding. Without renewing it, a later change back to
  // that old length would look like no change and not be drawn.
  state.barlength = value_to_barlength(state.value, state.max);
  set_number(*player, ids.bar, state.barlength);
  state.hidden = false;
  return true;
}

// Returns a copy, so later changes to the bar do not show in it. Empty if the player, the bar or
// the player's state for it is missing.
std::optional<HudbarState> Zq::get_hudbar_state(engine::Object* object,
                                                const std::string& identifier) const {
  engine::Player* player = player_of(object);
  if (!player) return std::nullopt;
  const Hudbar* bar = get_hudtable(identifier);
  if (!bar) return std::nullopt;
  auto it = bar->hudstate.find(player->name());
  if (it == bar->hudstate.end()) return std::nullopt;
  return it->second;
}

}  // namespace survival
