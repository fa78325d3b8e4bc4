// The `.tvxs` writer: keys chosen in palette order, one or two characters wide.
#include <string>

#include "engine/world/schematic.h"

namespace engine {

namespace {

// ".", a-z, A-Z, 0-9, then the other key characters in ASCII order.
std::string key_alphabet() {
  // The order decides which key an entry gets: "." has to come first, as key number 0 is kept for
  // air. The loop over ASCII adds what schematic_key_char() accepts and is not there yet, so no
  // character appears twice.
  std::string out = ".";
  for (char c = 'a'; c <= 'z'; ++c) out += c;
  for (char c = 'A'; c <= 'Z'; ++c) out += c;
  for (char c = '0'; c <= '9'; ++c) out += c;
  for (int c = 0; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    if (!schematic_key_char(ch) || out.find(ch) != std::string::npos) continue;
    out += ch;
  }
  return out;
}

// The reader splits lines at blanks, so a name holding one would be read as two tokens. The cast
// keeps bytes above 0x7F, negative where char is signed, from counting as control characters.
bool writable_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  return true;
}

}  // namespace

std::optional<std::string> schematic_text(const Schematic& s, std::string& error) {
  if (auto why = s.problem()) {
    error = *why;
    return std::nullopt;
  }
  for (const SchematicEntry& e : s.palette)
    if (!writable_name(e.name)) {
      error = "the block name \"" + e.name + "\" cannot be written (empty or with blanks)";
      return std::nullopt;
    }
  const std::string alphabet = key_alphabet();
  const size_t n = alphabet.size();
  // The palette's size stands for "no air entry". Only the first entry named air gets the dots; a
  // further one takes an ordinary key.
  size_t air = s.palette.size();
  for (size_t i = 0; i < s.palette.size(); ++i)
    if (s.palette[i].name == "air") {
      air = i;
      break;
    }
  const size_t others = s.palette.size() - (air < s.palette.size() ? 1 : 0);
  // One key of either width is kept for air even if the palette has none, hence n - 1 here and n *
  // n - 1 below.
  const int width = others <= n - 1 ? 1 : 2;
  if (others > n * n - 1) {
    error = "the palette has " + std::to_string(s.palette.size()) +
            " entries, more than keys of two characters allow";
    return std::nullopt;
  }
  std::vector<std::string> keys(s.palette.size());
  size_t next = 1;  // key number 0 is the air key
  for (size_t i = 0; i < s.palette.size(); ++i) {
    if (i == air) {
      keys[i] = std::string(static_cast<size_t>(width), '.');
      continue;
    }
    // next is written in base n: 1 gives ".a" and n gives "a.". As it starts at 1, the all-dots
    // key of air is not handed out again.
    keys[i] = width == 1 ? std::string(1, alphabet[next])
                         : std::string{alphabet[next / n], alphabet[next % n]};
    ++next;
  }

  std::string out = "tvxs 1\n";
  out += "size " + std::to_string(s.size.x) + " " + std::to_string(s.size.y) + " " +
         std::to_string(s.size.z) + "\n";
  out += "keys " + std::to_string(width) + "\n";
  if (!s.layer_probability.empty()) {
    out += "layer_probability";
    for (uint8_t p : s.layer_probability) out += " " + std::to_string(p);
    out += "\n";
  }
  out += "palette " + std::to_string(s.palette.size()) + "\n";
  for (size_t i = 0; i < s.palette.size(); ++i) {
    const SchematicEntry& e = s.palette[i];
    out += keys[i] + " " + e.name + " " + std::to_string(e.state) + " " +
           std::to_string(e.probability) + (e.force ? " force" : "") + "\n";
  }
  out.reserve(out.size() + s.volume() * static_cast<size_t>(width) +
              static_cast<size_t>(s.size.y) * (s.size.z + 1) * 2);
  // Each layer and each row in its shorter form: a layer of one block as "layer y key", a
  // row as runs "count key ..." where that is shorter than its keys side by side.
  std::string row, runs;
  for (int32_t y = 0; y < s.size.y; ++y) {
    const std::string head = "layer " + std::to_string(y);
    const uint16_t first = s.cells[s.index(0, y, 0)];
    bool uniform = true;
    for (int32_t z = 0; z < s.size.z && uniform; ++z)
      for (int32_t x = 0; x < s.size.x && uniform; ++x)
        uniform = s.cells[s.index(x, y, z)] == first;
    // The length of the rows written in full, newlines included. With one-character keys a layer
    // of 1 by 1 costs 2 either way and stays a row, while one of 2 by 1 costs 3 against 2 and
    // takes the short form.
    const size_t plain_layer = static_cast<size_t>(s.size.z) *
                               (static_cast<size_t>(s.size.x) * static_cast<size_t>(width) + 1);
    if (uniform && 1 + keys[first].size() < plain_layer) {
      out += head + " " + keys[first] + "\n";
      continue;
    }
    out += head + "\n";
    for (int32_t z = 0; z < s.size.z; ++z) {
      row.clear();
      runs.clear();
      for (int32_t x = 0; x < s.size.x;) {
        const uint16_t cell = s.cells[s.index(x, y, z)];
        int32_t n = 1;
        while (x + n < s.size.x && s.cells[s.index(x + n, y, z)] == cell) ++n;
        for (int32_t i = 0; i < n; ++i) row += keys[cell];
        if (!runs.empty()) runs += ' ';
        runs += std::to_string(n) + " " + keys[cell];
        x += n;
      }
      // At equal length the plain row wins: three cells of key a give "aaa", not "3 a", while
      // eight give "8 a". Runs hold a blank, which is how the reader tells them from a plain row.
      out += runs.size() < row.size() ? runs : row;
      out += "\n";
    }
  }
  return out;
}

}  // namespace engine
