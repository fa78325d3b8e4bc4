// The HUD-bar library's settings: typed reads of `pellusk_*` server settings, the sorting
// text, and the slot index of a bar.
#include "engine/core/settings.h"

#include <cctype>
#include <cmath>

#include "engine/core/format.h"
#include "engine/server/server.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/game.h"

namespace survival {

namespace {

// The cast is needed because `std::isalnum` is undefined for negative `char` values. An underscore
// is not a word character, which is why "my_bar=1" names "bar".
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Every occurrence of word=word (words of letters and digits) whose second word is a number.
void read_sorting(const std::string& text, ZqSettings& s) {
  s.sorting.clear();
  s.sorting_reverse.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t a = i;
    while (a < text.size() && is_word_char(text[a])) ++a;
    // On a mismatch the scan moves on by one character, not by a word, so a match can start
    // anywhere later. In "my_bar=1" the starts at "m", "y" and "_" fail and the start at "b"
    // succeeds.
    if (a == i || a >= text.size() || text[a] != '=') {
      ++i;
      continue;
    }
    size_t b = a + 1;
    while (b < text.size() && is_word_char(text[b])) ++b;
    if (b == a + 1) {
      ++i;
      continue;
    }
    const std::string id = text.substr(i, a - i);
    // A second word that is no number stores nothing, but the pair is still consumed. Signs and
    // points end a word: "health=1.5" is read as 1, and "health=-1" does not match at all.
    if (std::optional<double> n = engine::parse_decimal(text.substr(a + 1, b - a - 1))) {
      s.sorting[id] = *n;
      // Two identifiers may be given the same number: both keep it in `sorting`, while the reverse
      // map remembers only the later one.
      s.sorting_reverse[*n] = id;
    }
    i = b;
  }
}

// One number setting into a field.
struct NumberRow {
  const char* key;
  // A pointer to member, so that one loop can fill different fields of the settings.
  double ZqSettings::*field;
  double def;
};

}  // namespace

// `valid_values` matters only for types other than "bool" and "number". An unreadable flag or
// number falls back to the default without a log line here; a rejected string is logged as an
// error.
engine::Value Zq::load_setting(const std::string& sname, const std::string& stype,
                               const engine::Value& defaultval,
                               const std::vector<std::string>& valid_values) const {
  engine::Server& server = game_.server();
  const std::optional<std::string> text = server.settings().get(sname);
  if (!text) return defaultval;
  if (stype == "bool") {
    std::optional<bool> b = engine::Settings::parse_bool(*text);
    return b ? engine::Value(*b) : defaultval;
  }
  if (stype == "number") {
    std::optional<double> n = engine::Settings::parse_number(*text);
    return n ? engine::Value(*n) : defaultval;
  }
  if (!valid_values.empty()) {
    for (const std::string& v : valid_values)
      if (v == *text) return engine::Value(*text);
    // The default may be a number even for a string setting, so it is formatted to suit the log
    // message.
    std::string def =
        defaultval.is_string() ? defaultval.as_string() : engine::fmt_plain(defaultval.as_number());
    server.log().error("[pellusk] Invalid value for " + sname + "! Using default value (" + def +
                       ").");
    return defaultval;
  }
  return engine::Value(*text);
}

// The bar type has to be read before the start offsets, because it decides which pair of setting
// names and defaults applies to them.
void Zq::read_settings() {
  ZqSettings& s = settings;
  auto number = [&](const std::string& key, double def) {
    return load_setting(key, "number", def).as_number(def);
  };
  auto flag = [&](const std::string& key, bool def) {
    return load_setting(key, "bool", def).as_bool(def);
  };
  s.pos_left = {number("pellusk_pos_left_x", 0.5), number("pellusk_pos_left_y", 1)};
  s.pos_right = {number("pellusk_pos_right_x", 0.5), number("pellusk_pos_right_y", 1)};
  s.bar_type = load_setting("pellusk_bar_type", "string", "statbar_modern",
                            {"progress_bar", "statbar_classic", "statbar_modern"})
                   .as_string();
  if (s.progress_bar()) {
    s.start_offset_left = {number("pellusk_start_offset_left_x", -175),
                           number("pellusk_start_offset_left_y", -86)};
    s.start_offset_right = {number("pellusk_start_offset_right_x", 15),
                            number("pellusk_start_offset_right_y", -86)};
  } else {
    s.start_offset_left = {number("pellusk_start_statbar_offset_left_x", -265),
                           number("pellusk_start_statbar_offset_left_y", -90)};
    s.start_offset_right = {number("pellusk_start_statbar_offset_right_x", 25),
                            number("pellusk_start_statbar_offset_right_y", -90)};
  }
  const NumberRow kNumbers[] = {{"pellusk_vmargin", &ZqSettings::vmargin, 28},
                                {"pellusk_tick", &ZqSettings::tick, 0.1}};
  for (const NumberRow& row : kNumbers) s.*row.field = number(row.key, row.def);
  s.forceload_default_pellusk = flag("pellusk_forceload_default_pellusk", true);
  s.alignment_pattern = load_setting("pellusk_alignment_pattern", "string", "zigzag",
                                     {"zigzag", "stack_up", "stack_down"})
                            .as_string();
  s.autohide_breath = flag("pellusk_autohide_breath", true);

  const std::optional<std::string> sorting = game_.server().settings().get("pellusk_sorting");
  // A sorting text that is present replaces the default order as a whole: "hunger=0" leaves
  // "health" and the other default names without a fixed slot.
  if (sorting) {
    read_sorting(*sorting, s);
  } else {
    s.sorting.clear();
    s.sorting_reverse.clear();
    const char* kDefault[] = {"health", "hunger", "armor", "breath", "exhaustion", "saturation"};
    for (int i = 0; i < 6; ++i) {
      // Both maps are filled together so that they stay inverses of each other, from "health" at 0
      // to "saturation" at 5.
      s.sorting[kDefault[i]] = i;
      s.sorting_reverse[i] = kDefault[i];
    }
  }
  // The bar lengths are fixed here and cannot be changed by a server setting.
  s.max_bar_length = 160;
  s.statbar_length = 20;
}

// A named bar gets its slot even if another bar has taken it. Any other bar gets the lowest index
// that is neither registered nor named: with "breath" at 0 and "bar" at 1, "health" gets 2.
// Nothing is reserved by asking, so the answer changes only once a bar is registered. The loop
// ends because both sets are finite.
double Zq::get_hudbar_position_index(const std::string& identifier) const {
  if (auto it = settings.sorting.find(identifier); it != settings.sorting.end()) return it->second;
  for (int64_t i = 0;; ++i)
    if (!registered_slots.count(i) && !settings.sorting_reverse.count(static_cast<double>(i)))
      return static_cast<double>(i);
}

}  // namespace survival
