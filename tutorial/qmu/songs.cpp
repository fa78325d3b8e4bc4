// Reading the song list and the plain numbers that the list and the commands accept.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "tutorial/qmu/qmu.h"

namespace tutorial {

namespace {

// Turns the lines of a song list into Song records and checks plain decimal numbers. parse_songs
// skips empty lines and those starting with '#', stores what read_entry accepts, and keeps every
// other line unchanged as misformatted. read_entry cuts a line into three words and passes the
// numeric parts to read_plain_number, which checks the characters itself before the engine's
// parser runs.
bool is_space(char c) { return engine::kAsciiWhitespace.find(c) != std::string_view::npos; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Empty text gives false, so ":30" and "3:" are refused for the missing part.
bool all_of(std::string_view text, bool (*pred)(char)) {
  if (text.empty()) return false;
  for (char c : text)
    if (!pred(c)) return false;
  return true;
}

bool digit_or_point(char c) { return is_digit(c) || c == '.'; }

// The white-space separated words of a line.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::optional<Song> read_entry(std::string_view line) {
  // Nothing may stand before the sound name or after the gain.
  if (line.empty() || is_space(line.front()) || is_space(line.back())) return std::nullopt;
  const std::vector<std::string_view> w = words(line);
  if (w.size() != 3) return std::nullopt;
  // The split is at the first colon; a second one would land in the seconds and fail the character
  // check there.
  const size_t colon = w[1].find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view minutes = w[1].substr(0, colon), seconds = w[1].substr(colon + 1);
  // read_plain_number would accept a sign, so this check is what refuses "-1:30" or a gain of
  // "+1".
  if (!all_of(minutes, is_digit) || !all_of(seconds, digit_or_point) ||
      !all_of(w[2], digit_or_point))
    return std::nullopt;
  const std::optional<double> m = read_plain_number(minutes), s = read_plain_number(seconds),
                              gain = read_plain_number(w[2]);
  if (!m || !s || !gain) return std::nullopt;
  Song song;
  song.name = std::string(w[0]);
  // "3:25.5" gives 3 * 60 + 25.5 = 205.5. The seconds have no upper limit, so "1:90" gives 150.
  song.length = *m * 60 + *s;
  song.lengthhr = std::string(w[1]);
  song.gain = *gain;
  return song;
}

}  // namespace

std::optional<double> read_plain_number(std::string_view text) {
  text = engine::trim(text, engine::kAsciiWhitespace);
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  bool any_digit = false;
  int points = 0;
  for (char c : digits) {
    if (is_digit(c)) {
      any_digit = true;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // Refuses "", "-" and "." for having no digit and "1.2.3" for its two points; ".5" and "5." pass
  // this check.
  if (!any_digit || points > 1) return std::nullopt;
  const std::optional<double> v = engine::parse_decimal(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

SongList parse_songs(const std::vector<std::string>& lines) {
  SongList out;
  for (const std::string& line : lines) {
    // The empty test comes first because front() needs a character. A line of spaces is not empty
    // and ends up as misformatted.
    if (line.empty() || line.front() == '#') continue;
    if (std::optional<Song> song = read_entry(line)) {
      out.songs.push_back(std::move(*song));
    } else {
      out.misformatted.push_back(line);
    }
  }
  return out;
}

}  // namespace tutorial
