// The `.tvxs` reader: header, size, key width, layer probabilities, palette, then the
// layers row by row; the first fault ends the reading with the line it was found on.
#include <charconv>
#include <map>

#include "engine/core/text.h"
#include "engine/world/schematic.h"

namespace engine {

namespace {

constexpr int32_t kMaxAxis = 65535;

// Splits at spaces and tabs; several blanks in a row count as one separator and yield no empty
// token. The tokens are views into the given text, so that text has to outlive them.
std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Accepts s only as one whole decimal number from lo to hi, both included. from_chars skips no
// blanks and takes no plus sign, and stopping short of the end is refused too, so "+5", "5x" and
// an empty string are all absent, as is a value too big for 64 bits.
std::optional<int64_t> number(std::string_view s, int64_t lo, int64_t hi) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Walks the meaningful lines (not blank, not comments) with their 1-based numbers.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // The next meaningful line, trimmed; absent at the end (number() is then one past the last).
  std::optional<std::string_view> next() {
    while (pos_ < text_.size()) {
      const size_t end = text_.find('\n', pos_);
      const size_t stop = end == std::string_view::npos ? text_.size() : end;
      // Trimming the carriage return lets text with CRLF line ends read like text with plain ones.
      const std::string_view line = trim_end(trim_start(text_.substr(pos_, stop - pos_)), " \t\r");
      pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      // Counted before the skip below, so that blank and comment lines keep the number in step
      // with the text.
      ++number_;
      if (line.empty() || line.front() == '#') continue;
      return line;
    }
    // Only the first call at the end moves the number: after a text of two lines it is 3, and
    // further calls leave it at 3.
    if (!ended_) {
      ended_ = true;
      ++number_;  // the end of the text counts as the line after the last
    }
    return std::nullopt;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
  bool ended_ = false;
};

// Reads one text once, each step taking lines from the shared lines_ cursor and filling s_. A step
// that fails stores its message with fail() and returns false without reading on, so lines_ still
// stands on the faulty line when run() puts the number in front.
class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(text) {}

  // The order matters: fields() sets width_ and entries_ for palette() and s_.size for layers(),
  // while palette() fills keys_, in which the rows are looked up. The && chain stops at the first
  // step to fail. On success error is left as it was and s_ is moved out, so a Parser serves for
  // one run.
  std::optional<Schematic> run(std::string& error) {
    const bool ok = header() && fields() && palette() && layers() && end();
    if (!ok) {
      error = "line " + std::to_string(lines_.number()) + ": " + error_;
      return std::nullopt;
    }
    return std::move(s_);
  }

 private:
  bool fail(std::string text) {
    error_ = std::move(text);
    return false;
  }
  // The next meaningful line, or a failure naming what was expected at the end of the text.
  bool take(std::string_view& line, const std::string& expected) {
    auto l = lines_.next();
    if (!l) return fail("the text ends where " + expected + " is expected");
    line = *l;
    return true;
  }

  bool header() {
    std::string_view line;
    if (!take(line, "the header \"tvxs 1\"")) return false;
    const auto t = tokens(line);
    if (t.size() != 2 || t[0] != "tvxs")
      return fail("expected the header \"tvxs 1\", found " + quote(line));
    if (t[1] != "1")
      return fail("unsupported version " + quote(t[1]) + " (this reader knows version 1)");
    return true;
  }

  // size, keys and layer_probability in any order, up to the palette line.
  bool fields() {
    bool have_size = false, have_keys = false;
    std::optional<int> layer_line;
    std::vector<std::string_view> layer_values;
    while (true) {
      std::string_view line;
      if (!take(line, "\"palette n\"")) return false;
      const auto t = tokens(line);
      if (t[0] == "size") {
        if (have_size) return fail("a second size line");
        if (t.size() != 4) return fail("expected \"size sx sy sz\", found " + quote(line));
        int32_t v[3];
        for (int i = 0; i < 3; ++i) {
          auto n = number(t[1 + i], 1, kMaxAxis);
          if (!n)
            return fail("size " + quote(t[1 + i]) + " is not a whole number 1-" +
                        std::to_string(kMaxAxis));
          v[i] = static_cast<int32_t>(*n);
        }
        s_.size = {v[0], v[1], v[2]};
        // Checked here, before layers() allocates the cells; starting in 64 bits keeps the product
        // of three axes from overflowing.
        const int64_t volume = int64_t{v[0]} * v[1] * v[2];
        if (volume > kMaxSchematicCells)
          return fail("the size has " + std::to_string(volume) + " cells, more than " +
                      std::to_string(kMaxSchematicCells));
        have_size = true;
      } else if (t[0] == "keys") {
        if (have_keys) return fail("a second keys line");
        auto n = t.size() == 2 ? number(t[1], 1, 2) : std::nullopt;
        if (!n) return fail("expected \"keys 1\" or \"keys 2\", found " + quote(line));
        width_ = static_cast<int>(*n);
        have_keys = true;
      } else if (t[0] == "layer_probability") {
        if (layer_line) return fail("a second layer_probability line");
        if (t.size() < 2) return fail("layer_probability needs one value per layer");
        for (size_t i = 1; i < t.size(); ++i) {
          auto n = number(t[i], 0, 255);
          if (!n) return fail("layer probability " + quote(t[i]) + " is not a whole number 0-255");
          s_.layer_probability.push_back(static_cast<uint8_t>(*n));
        }
        // Kept for the message at the palette line. The count can only be checked there, as the
        // size line may come after this one.
        layer_line = lines_.number();
      } else if (t[0] == "palette") {
        if (!have_size) return fail("the palette comes before the size line");
        if (!s_.layer_probability.empty() &&
            s_.layer_probability.size() != static_cast<size_t>(s_.size.y))
          return fail("the layer_probability line (line " + std::to_string(*layer_line) + ") has " +
                      std::to_string(s_.layer_probability.size()) + " values for " +
                      std::to_string(s_.size.y) + " layers");
        // Without a keys line width_ is still 1. Two characters allow 93 * 93 = 8649 keys, few
        // enough for the uint16_t indices in keys_ and the cells.
        const int64_t max_entries = width_ == 1 ? 93 : 93 * 93;
        auto n = t.size() == 2 ? number(t[1], 1, max_entries) : std::nullopt;
        if (!n)
          return fail("expected \"palette n\" with n 1-" + std::to_string(max_entries) +
                      ", found " + quote(line));
        entries_ = static_cast<int>(*n);
        return true;
      } else {
        return fail("unknown line " + quote(line));
      }
    }
  }

  // An entry's position in the text becomes its index in s_.palette, which is the number the cells
  // store.
  bool palette() {
    for (int i = 0; i < entries_; ++i) {
      std::string_view line;
      if (!take(line, "palette entry " + std::to_string(i + 1) + " of " + std::to_string(entries_)))
        return false;
      const auto t = tokens(line);
      if (t.size() < 4 || t.size() > 5)
        return fail("expected a palette entry \"key name state probability [force]\", found " +
                    quote(line));
      // Rows of keys side by side are cut at fixed steps of width_, so each key must have exactly
      // that length.
      if (t[0].size() != static_cast<size_t>(width_))
        return fail("key " + quote(t[0]) + " is not " + std::to_string(width_) + " character" +
                    (width_ == 1 ? "" : "s") + " long");
      for (char c : t[0])
        if (!schematic_key_char(c))
          return fail("key " + quote(t[0]) + " uses a character keys may not use");
      if (keys_.count(std::string(t[0]))) return fail("key " + quote(t[0]) + " is used twice");
      SchematicEntry e;
      e.name = std::string(t[1]);
      auto state = number(t[2], 0, 255);
      if (!state) return fail("state " + quote(t[2]) + " is not a whole number 0-255");
      auto prob = number(t[3], 0, 255);
      if (!prob) return fail("probability " + quote(t[3]) + " is not a whole number 0-255");
      if (t.size() == 5 && t[4] != "force")
        return fail("expected \"force\" or nothing after the probability, found " + quote(t[4]));
      e.state = static_cast<uint8_t>(*state);
      e.probability = static_cast<uint8_t>(*prob);
      e.force = t.size() == 5;
      keys_.emplace(std::string(t[0]), static_cast<uint16_t>(s_.palette.size()));
      s_.palette.push_back(std::move(e));
    }
    return true;
  }

  // Takes the layers strictly from 0 to size.y - 1; a skipped, repeated or swapped layer fails on
  // its number. Success means that each cell was given the index of a key, so the zero fill does
  // not act as a default block.
  bool layers() {
    s_.cells.assign(s_.volume(), 0);
    for (int32_t y = 0; y < s_.size.y; ++y) {
      std::string_view line;
      if (!take(line, "\"layer " + std::to_string(y) + "\"")) return false;
      const auto t = tokens(line);
      auto n = t.size() >= 2 && t[0] == "layer" ? number(t[1], 0, kMaxAxis) : std::nullopt;
      if (t.size() > 3 || !n || *n != y)
        return fail("expected \"layer " + std::to_string(y) + "\", found " + quote(line));
      if (t.size() == 3) {
        // A layer of one block: no rows follow.
        std::optional<uint16_t> entry = key(t[2]);
        if (!entry) return false;
        for (int32_t z = 0; z < s_.size.z; ++z)
          for (int32_t x = 0; x < s_.size.x; ++x) s_.cells[s_.index(x, y, z)] = *entry;
        continue;
      }
      for (int32_t z = 0; z < s_.size.z; ++z) {
        if (!take(line, "row " + std::to_string(z) + " of layer " + std::to_string(y)))
          return false;
        if (!row(line, y, z)) return false;
      }
    }
    return true;
  }

  // The palette index of a key; a failure naming it when it is not in the palette.
  std::optional<uint16_t> key(std::string_view k) {
    auto it = keys_.find(std::string(k));
    if (it == keys_.end()) {
      fail("key " + quote(k) + " is not in the palette");
      return std::nullopt;
    }
    return it->second;
  }

  // One row: sx keys side by side, or runs "count key count key ..." (a row with blanks).
  bool row(std::string_view line, int32_t y, int32_t z) {
    const std::string where = "row " + std::to_string(z) + " of layer " + std::to_string(y);
    const auto t = tokens(line);
    if (t.size() == 1) {
      const size_t row_chars = static_cast<size_t>(s_.size.x) * static_cast<size_t>(width_);
      if (line.size() != row_chars)
        return fail(where + " has " + std::to_string(line.size()) + " characters, expected " +
                    std::to_string(row_chars));
      for (int32_t x = 0; x < s_.size.x; ++x) {
        // With two-character keys, cell x = 3 is read from characters 6 and 7, counted from 0.
        std::optional<uint16_t> entry =
            key(line.substr(static_cast<size_t>(x) * width_, static_cast<size_t>(width_)));
        if (!entry) return false;
        s_.cells[s_.index(x, y, z)] = *entry;
      }
      return true;
    }
    if (t.size() % 2 != 0)
      return fail(where + ": runs come in pairs \"count key\", found " + quote(line));
    int32_t x = 0;
    for (size_t i = 0; i < t.size(); i += 2) {
      // Tested before the count is read, as the allowed range would otherwise be 1-0.
      if (x == s_.size.x)
        return fail(where + " has more runs than its " + std::to_string(s_.size.x) + " cells");
      // The bound is what is left of the row, so x++ below cannot run past its end: with sx 16 and
      // 10 cells filled, a count may be 1-6.
      auto count = number(t[i], 1, s_.size.x - x);
      if (!count)
        return fail(where + ": run length " + quote(t[i]) + " is not a whole number 1-" +
                    std::to_string(s_.size.x - x));
      std::optional<uint16_t> entry = key(t[i + 1]);
      if (!entry) return false;
      for (int64_t k = 0; k < *count; ++k) s_.cells[s_.index(x++, y, z)] = *entry;
    }
    if (x != s_.size.x)
      return fail(where + " has runs of " + std::to_string(x) + " cells, expected " +
                  std::to_string(s_.size.x));
    return true;
  }

  bool end() {
    if (auto line = lines_.next()) return fail("text after the last layer: " + quote(*line));
    return true;
  }

  Lines lines_;
  Schematic s_;
  int width_ = 1;
  int entries_ = 0;
  std::map<std::string, uint16_t> keys_;
  std::string error_;
};

}  // namespace

// The text is only viewed while reading; the names in the result are copies, so the text may go
// away afterwards. error is set only when the result is absent.
std::optional<Schematic> parse_schematic(std::string_view text, std::string& error) {
  return Parser(text).run(error);
}

}  // namespace engine
