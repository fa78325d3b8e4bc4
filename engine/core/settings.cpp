/*
 * Holds settings as text by key and converts them to booleans, numbers or integers when they are
 * read. A lookup tries the stored values first and the platform's default table second; the typed
 * getters then fall back to the caller's default. While recording is on, a read also notes under
 * its key how the value was used. check_values tests a whole map against the tables here, and
 * parse_conf and write_conf convert between such a map and KEY = VALUE text.
 */
#include "engine/core/settings.h"

#include <cmath>
#include <string_view>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace engine {

namespace {

struct PlatformDefault {
  const char* key;
  const char* value;
};
// The platform's own keys and the values they read as when unset.
constexpr PlatformDefault kPlatformDefaults[] = {
    {"creative_mode", "false"},
    {"enable_damage", "true"},
    {"world_limit", "31000"},
    {"active_block_range", "3"},
    {"active_object_send_range_blocks", "4"},
    {"day_length", "1200"},
    {"movement_gravity", "9.81"},
    {"movement_speed_walk", "4.0"},
    {"movement_speed_crouch", "1.35"},
    {"jump_speed", "5.0"},
    {"climb_speed", "3.0"},
    {"item_entity_ttl", "300"},
    {"default_privileges", "interact, shout"},
    {"admin_name", ""},
    {"trusted_packages", ""},
    {"map_save_interval", "10"},
    {"section_unload_timeout", "30"},
    {"language", ""},
    {"log_level", "action"},
    {"sqlite_synchronous", "normal"},
    {"chat_message_max_size", "500"},  // characters of a chat line or direct message
    {"map_compression_level", "1"},    // zlib level of saved map records
    // The periodic save's map records are written by a writer thread.
    {"map_save_in_background", "true"},
};

// Changes ASCII letters only, independent of the locale; other bytes pass through as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

constexpr std::string_view kMultiline = "\"\"\"";

// A line as a message quotes it: at most 60 bytes, control bytes as '?'.
std::string excerpt(std::string_view line) {
  std::string out;
  for (char c : line.substr(0, 60)) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control bytes
    // without this cast, turning UTF-8 text into question marks.
    const auto b = static_cast<unsigned char>(c);
    out += b < 0x20 || b == 0x7F ? '?' : c;
  }
  if (line.size() > 60) out += "...";
  return out;
}

// The platform's keys whose values are booleans; a value that is none stops the start.
constexpr const char* kPlatformBooleans[] = {
    "creative_mode",    "enable_damage",      "map_save_in_background",
    "map_accept_older", "lightning_facility", "strict_settings",
};

// Platform keys with neither a default nor a range nor a boolean value.
constexpr const char* kOtherPlatformKeys[] = {"static_spawnpoint", "seed"};

}  // namespace

// The mutex covers the notes and not values_, so nothing may change the other object's values
// during the copy. The new object needs no lock of its own yet.
Settings::Settings(const Settings& other) : values_(other.values_) {
  std::lock_guard lock(other.notes_mutex_);
  notes_ = other.notes_;
  recording_ = other.recording_.load();
}

// Goes through a local copy of the notes so that the two mutexes are never held together; two
// threads assigning a = b and b = a therefore cannot deadlock on them.
Settings& Settings::operator=(const Settings& other) {
  if (this == &other) return *this;
  values_ = other.values_;
  std::map<std::string, unsigned> notes;
  {
    std::lock_guard lock(other.notes_mutex_);
    notes = other.notes_;
  }
  std::lock_guard lock(notes_mutex_);
  notes_ = std::move(notes);
  recording_ = other.recording_.load();
  return *this;
}

void Settings::note(const std::string& key, unsigned use) const {
  // Tested before locking, so reads take no lock while recording is off.
  if (!recording_) return;
  std::lock_guard lock(notes_mutex_);
  notes_[key] |= use;
}

// Unlike note, works whether or not recording is on. Uses add up as bits, so one key can carry
// several.
void Settings::declare(const std::string& key, unsigned use) {
  std::lock_guard lock(notes_mutex_);
  notes_[key] |= use;
}

// No value means the key was never noted, as opposed to a stored set of use bits.
std::optional<unsigned> Settings::uses(const std::string& key) const {
  std::lock_guard lock(notes_mutex_);
  auto it = notes_.find(key);
  if (it == notes_.end()) return std::nullopt;
  return it->second;
}

// A platform key has to appear in at least one of the four tables. They overlap only in part:
// mapgen_threads has a range but no default, and seed is in the last list alone.
bool Settings::is_platform_key(const std::string& key) {
  if (platform_default(key)) return true;
  for (const Range& r : numeric_ranges())
    if (key == r.key) return true;
  for (const char* k : kPlatformBooleans)
    if (key == k) return true;
  for (const char* k : kOtherPlatformKeys)
    if (key == k) return true;
  return false;
}

// Returns the first problem found, or "" when there is none. Keys missing from the map are
// skipped, so defaults are not tested here.
std::string Settings::check_values(const std::map<std::string, std::string>& values) {
  if (std::string bad = check_ranges(values); !bad.empty()) return bad;
  for (const char* key : kPlatformBooleans) {
    auto it = values.find(key);
    if (it != values.end() && !parse_bool(it->second))
      return std::string(key) + " = " + it->second +
             " is not a boolean (true or false; also yes/no, on/off, 1/0)";
  }
  if (auto it = values.find("log_level"); it != values.end() && !parse_log_level(it->second))
    return "log_level = " + it->second +
           " is not a log level (none, error, warning, action, info or verbose)";
  return "";
}

// An optional keeps a key whose default is empty, such as language, apart from a key the platform
// does not know.
std::optional<std::string> Settings::platform_default(const std::string& key) {
  for (const PlatformDefault& d : kPlatformDefaults)
    if (key == d.key) return std::string(d.value);
  return std::nullopt;
}

// Both bounds are inclusive, and the fourth field asks for a whole number. The table is built on
// the first call and shared afterwards.
const std::vector<Settings::Range>& Settings::numeric_ranges() {
  // Bounds that keep the work and memory of a step small enough for the server to run:
  // the active area grows with the cube of its range.
  static const std::vector<Range> ranges = {
      {"world_limit", 16, 31000, true},
      {"active_block_range", 0, 8, true},
      {"active_object_send_range_blocks", 0, 32, true},
      {"day_length", 1, 1e7, false},
      {"movement_gravity", 0, 1000, false},
      {"movement_speed_walk", 0, 1000, false},
      {"movement_speed_crouch", 0, 1000, false},
      {"jump_speed", 0, 1000, false},
      {"climb_speed", 0, 1000, false},
      {"item_entity_ttl", -1, 1e9, false},
      {"map_save_interval", 0.05, 1e6, false},
      {"section_unload_timeout", 0, 1e6, false},
      {"chat_message_max_size", 1, 1e6, true},
      {"map_compression_level", -1, 9, true},
      {"mapgen_threads", 0, 64, true},
      {"mapgen_chunks_per_step", 0, 1024, true},
  };
  return ranges;
}

std::string Settings::check_ranges(const std::map<std::string, std::string>& values) {
  for (const Range& r : numeric_ranges()) {
    auto it = values.find(r.key);
    if (it == values.end()) continue;
    const std::optional<double> n = parse_number(it->second);
    const std::string range = fmt_plain(r.min) + " to " + fmt_plain(r.max);
    // For active_block_range, 2.5 fails here because its floor is 2, while 9 passes as a whole
    // number and is caught by the bounds below.
    if (!n || (r.whole && *n != std::floor(*n)))
      return std::string(r.key) + " = " + it->second + " is not " +
             (r.whole ? "a whole number" : "a number") + " (" + range + ")";
    if (!(*n >= r.min && *n <= r.max))
      return std::string(r.key) + " = " + it->second + " is outside " + range;
  }
  return "";
}

std::optional<std::string> Settings::get(const std::string& key) const {
  note(key, kReadAsText);
  return value(key);
}

// Looks up without noting a use, so that a typed getter records its own kind of read and not a
// text read as well.
std::optional<std::string> Settings::value(const std::string& key) const {
  auto it = values_.find(key);
  if (it != values_.end()) return it->second;
  return platform_default(key);
}

std::optional<bool> Settings::parse_bool(const std::string& text) {
  std::string t = lower(trim(text, kAsciiWhitespace));
  if (t == "true" || t == "yes" || t == "on" || t == "1") return true;
  if (t == "false" || t == "no" || t == "off" || t == "0") return false;
  return std::nullopt;
}

// Infinities and NaN count as no number, so callers need not test for them.
std::optional<double> Settings::parse_number(const std::string& text) {
  auto d = parse_decimal(trim(text, kAsciiWhitespace));
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

// The caller's default applies when there is neither a stored value nor a platform default: with
// nothing set, enable_damage reads as true even if def is false. It also applies when the text
// found is no boolean; the platform default is not tried again then.
bool Settings::get_bool(const std::string& key, bool def) const {
  note(key, kReadAsBool);
  auto text = value(key);
  if (!text) return def;
  return parse_bool(*text).value_or(def);
}

double Settings::get_number(const std::string& key, double def) const {
  note(key, kReadAsNumber);
  auto text = value(key);
  if (!text) return def;
  return parse_number(*text).value_or(def);
}

int64_t Settings::get_int(const std::string& key, int64_t def) const {
  note(key, kReadAsNumber);
  auto text = value(key);
  if (!text) return def;
  auto d = parse_number(*text);
  if (!d) return def;
  // Cuts towards zero: 3.9 becomes 3 and -3.9 becomes -3.
  double t = std::trunc(*d);
  // The bounds are -2^63 and 2^63, both exact as doubles. The upper one is excluded because it is
  // one more than int64_t holds, and casting a value out of range is undefined.
  if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return def;
  return static_cast<int64_t>(t);
}

// Bad lines are skipped and reported if problems is not null; parsing goes on after them. When a
// key occurs twice, the later value wins.
std::map<std::string, std::string> Settings::parse_conf(const std::string& text,
                                                        std::vector<std::string>* problems) {
  std::map<std::string, std::string> out;
  std::string_view rest = text;
  int line_number = 0;
  auto problem = [&](const std::string& why) {
    if (problems) problems->push_back("line " + std::to_string(line_number) + ": " + why);
  };
  // Every line is taken through here, including those inside a multi-line value, which keeps
  // line_number right for messages. Without a further newline the rest of the text is the last
  // line.
  auto next_line = [&rest, &line_number]() {
    ++line_number;
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  while (!rest.empty()) {
    std::string_view line = trim(next_line(), kAsciiWhitespace);
    if (line.empty() || line.front() == '#') continue;
    // Only the first '=' separates, so "a = b = c" gives key "a" and value "b = c". A '#' after
    // the value is part of it.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problem("\"" + excerpt(line) + "\" is not KEY = VALUE; skipped");
      continue;
    }
    std::string key(trim(line.substr(0, eq), kAsciiWhitespace));
    std::string_view value = trim(line.substr(eq + 1), kAsciiWhitespace);
    if (key.empty()) {
      problem("\"" + excerpt(line) + "\" has no key before the '='; skipped");
      continue;
    }
    if (value != kMultiline) {
      out[key] = std::string(value);
      continue;
    }
    // A value of several lines: the lines up to one that holds only """.
    std::string joined;
    // A flag rather than a test for empty text, so that a blank first line keeps its newline.
    bool first = true;
    bool closed = false;
    // Remembered because line_number has moved to the end by the time a missing close is noticed.
    const int opened_at = line_number;
    while (!rest.empty()) {
      std::string_view l = next_line();
      if (trim(l, kAsciiWhitespace) == kMultiline) {
        closed = true;
        break;
      }
      if (!first) joined += '\n';
      // Added untrimmed, so indentation and lines starting with '#' stay part of the value.
      joined += l;
      first = false;
    }
    if (!closed && problems)
      problems->push_back("line " + std::to_string(opened_at) + ": the value of " + key +
                          " opened with \"\"\" is never closed; it runs to the end");
    out[key] = std::move(joined);
  }
  return out;
}

// Writes keys in the map's sorted order, so equal maps give equal text.
std::string Settings::write_conf(const std::map<std::string, std::string>& values) {
  std::string out;
  for (const auto& [key, value] : values) {
    // A key that could not be read back is left out.
    if (key.empty() || key != trim(key, kAsciiWhitespace) || key.front() == '#' ||
        key.find_first_of("=\n\r") != std::string::npos)
      continue;
    // Outer whitespace needs the long form because parse_conf trims values that stand on the key's
    // line.
    bool multiline = value.find_first_of("\n\r") != std::string::npos ||
                     value != trim(value, kAsciiWhitespace) || value == kMultiline;
    if (!multiline) {
      out += key + " = " + value + "\n";
    } else {
      // The newline before the closing quotes is not part of the value: "a\nb" is written as two
      // lines between the quotes, and parse_conf joins them without a trailing newline.
      out += key + " = \"\"\"\n" + value + "\n\"\"\"\n";
    }
  }
  return out;
}

}  // namespace engine
