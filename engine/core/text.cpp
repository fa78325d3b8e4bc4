#include "engine/core/text.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace engine {

std::string_view trim_start(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

std::string_view trim_end(std::string_view text, std::string_view blanks) {
  const size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text, std::string_view blanks) {
  return trim_end(trim_start(text, blanks), blanks);
}

namespace {

constexpr char kEsc = '\x1b';

constexpr std::array<std::string_view, 11> kColourNames = {"white", "black",   "grey",  "dark_grey",
                                                           "red",   "green",   "blue",  "yellow",
                                                           "cyan",  "magenta", "orange"};

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Removes the catalogue escapes "@=" and "@n"; keeps "@@" and every other "@x" pair.
std::string unescape_catalogue(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '@' && i + 1 < s.size()) {
      char e = s[++i];
      if (e == '=') {
        out += '=';
      } else if (e == 'n') {
        out += '\n';
      } else {
        out += '@';
        out += e;
      }
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string colorize(std::string_view colour, std::string_view text) {
  std::string out;
  out.reserve(colour.size() + text.size() + 10);
  out += kEsc;
  out += "(c:";
  out += colour;
  out += ')';
  out += text;
  out += kEsc;
  out += "(c:)";
  return out;
}

bool is_colour(std::string_view colour) {
  if (!colour.empty() && colour[0] == '#') {
    size_t n = colour.size() - 1;
    if (n != 3 && n != 6 && n != 8) return false;
    for (char c : colour.substr(1))
      if (!is_hex(c)) return false;
    return true;
  }
  for (std::string_view name : kColourNames)
    if (colour == name) return true;
  return false;
}

size_t text_length(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view cut_utf8(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = max_bytes;
  // Back up over continuation bytes to the start of the character at the cut.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string strip_colors(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kEsc) {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '(') {
      size_t close = text.find(')', i + 2);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    ++i;  // ESC and the byte after it (if any)
  }
  return out;
}

std::string form_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '[' || c == ']' || c == ';' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

std::string substitute_placeholders(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '@' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char d = text[i + 1];
    if (d == '@') {
      out += '@';
      ++i;
    } else if (d >= '1' && d <= '9' && static_cast<size_t>(d - '1') < args.size()) {
      out += args[static_cast<size_t>(d - '1')];
      ++i;
    } else {
      out += c;  // a placeholder without argument or another '@' stays
    }
  }
  return out;
}

std::map<std::string, std::string, std::less<>> parse_catalogue(std::string_view text) {
  std::map<std::string, std::string, std::less<>> entries;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte order mark
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    // The separator: the first '=' that is not part of an "@x" pair.
    size_t sep = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '@') {
        ++i;
      } else if (line[i] == '=') {
        sep = i;
        break;
      }
    }
    if (sep == std::string_view::npos || sep + 1 == line.size()) continue;
    entries.insert_or_assign(unescape_catalogue(line.substr(0, sep)),
                             unescape_catalogue(line.substr(sep + 1)));
  }
  return entries;
}

Translator::Translator(std::string domain, const std::filesystem::path& package_folder,
                       std::string language)
    : domain_(std::move(domain)), language_(std::move(language)) {
  if (language_.empty()) return;
  std::ifstream in(package_folder / "locale" / (domain_ + "." + language_ + ".tr"),
                   std::ios::binary);
  if (!in) return;  // no catalogue for this language
  std::ostringstream text;
  text << in.rdbuf();
  catalogue_ = parse_catalogue(text.str());
}

std::string Translator::operator()(std::string_view text,
                                   std::initializer_list<std::string> args) const {
  return translate(text, std::vector<std::string>(args));
}

std::string Translator::translate(std::string_view text,
                                  const std::vector<std::string>& args) const {
  auto it = catalogue_.find(text);
  return substitute_placeholders(it == catalogue_.end() ? text : std::string_view(it->second),
                                 args);
}

namespace {

// The length of the well-formed UTF-8 character at text[i] and its code point; 0 when the
// bytes there are not one (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a code point past U+10FFFF).
size_t utf8_char(std::string_view text, size_t i, uint32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t n;
  uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, code = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, code = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, code = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// Code points that steer a terminal or the direction of the text shown after them: the C1
// controls (CSI, OSC, NEL among them) and the bidirectional embeddings, overrides and
// isolates.
bool steering_code_point(uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string clean_player_text(std::string_view text, bool keep_line_breaks) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '(') {
      // The engine's own escapes hold printable ASCII only.
      size_t end = i + 2;
      while (end < text.size() && text[end] != ')' &&
             static_cast<unsigned char>(text[end]) >= 0x20 &&
             static_cast<unsigned char>(text[end]) < 0x7f)
        ++end;
      if (end < text.size() && text[end] == ')') {
        out.append(text.substr(i, end + 1 - i));
        i = end;
        continue;
      }
    }
    if (c >= 0x80) {
      // A byte that begins no well-formed character may be read as a C1 control by a
      // terminal that is not in UTF-8 mode: it is replaced like one.
      uint32_t code = 0;
      const size_t n = utf8_char(text, i, code);
      if (n == 0 || steering_code_point(code)) {
        out += '?';
        if (n > 0) i += n - 1;
      } else {
        out.append(text.substr(i, n));
        i += n - 1;
      }
      continue;
    }
    if (c == '\n' && keep_line_breaks)
      out += '\n';
    else if (c == '\n' || c == '\r' || c == '\t')
      out += ' ';
    else if (c < 0x20 || c == 0x7f)
      out += '?';
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace engine
