// Texts shown to players: colour escapes, the form-text escape, placeholder substitution
// and translation through optional per-language catalogues; and trimming blanks off a text.
// Part of the engine's surface for games.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The characters that trim removes. Callers differ in what counts as blank: spaces and tabs
// only; those and the line ends; or all of ASCII's white space (adding vertical tab and form
// feed).
inline constexpr std::string_view kSpacesAndTabs = " \t";
inline constexpr std::string_view kSpacesTabsLineEnds = " \t\r\n";
inline constexpr std::string_view kAsciiWhitespace = " \t\n\v\f\r";

// The text without any of `blanks` at its start, at its end, or at both ends.
std::string_view trim_start(std::string_view text, std::string_view blanks = kSpacesAndTabs);
std::string_view trim_end(std::string_view text, std::string_view blanks = kSpacesAndTabs);
std::string_view trim(std::string_view text, std::string_view blanks = kSpacesAndTabs);

// "\x1b(c:" + colour + ")" + text + "\x1b(c:)"; the closing escape returns to the default.
std::string colorize(std::string_view colour, std::string_view text);

// True for "#RGB", "#RRGGBB", "#RRGGBBAA" and the colour names colorize accepts.
bool is_colour(std::string_view colour);

// The text without any escape: "\x1b(...)" up to its ")", otherwise ESC and the byte after.
std::string strip_colors(std::string_view text);

// The number of characters of a UTF-8 text (every byte that does not continue a
// character counts one, so malformed bytes count too).
size_t text_length(std::string_view text);

// The longest start of the text of at most max_bytes bytes that ends on a character
// boundary: a multi-byte UTF-8 character at the cut is left out whole, never split.
std::string_view cut_utf8(std::string_view text, size_t max_bytes);

// Text that came from a player, made safe to show and log: line breaks and tabs become
// spaces; every other control (C0, DEL, the C1 controls U+0080 to U+009F) and the
// bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069)
// become '?', and so does every byte that is not part of a well-formed UTF-8 character;
// the engine's own escapes "\x1b(" ... ")" (colours) are kept when they hold printable ASCII.
// With keep_line_breaks (the fields of a form, where a text area holds lines) '\n' stays.
std::string clean_player_text(std::string_view text, bool keep_line_breaks = false);

// A backslash before each of \ [ ] ; , so the text can stand in a form.
std::string form_escape(std::string_view text);

// Replaces @1..@9 by the arguments and @@ by @; a placeholder without an argument and any
// other @ stay as they are. The arguments are inserted as given, never scanned again.
std::string substitute_placeholders(std::string_view text, const std::vector<std::string>& args);

// A catalogue text ("source=translation" lines) as a map from source to translation.
// In a line "@=" stands for "=", "@n" for a newline; "@@" stays "@@" (it is resolved with
// the placeholders later) and the first other "=" separates source from translation.
// Empty lines, lines starting with '#', lines without '=' and empty translations are skipped.
std::map<std::string, std::string, std::less<>> parse_catalogue(std::string_view text);

// Translates a domain's texts into one language. The catalogue is the file
// `locale/<domain>.<language>.tr` in the package folder, read once at construction; a
// missing file is normal and leaves every text as its source. Language "" is the English
// source (no file is read).
class Translator {
 public:
  Translator(std::string domain, const std::filesystem::path& package_folder, std::string language);

  // The translation of text (the text itself without an entry) with its placeholders
  // replaced by args.
  std::string operator()(std::string_view text, std::initializer_list<std::string> args = {}) const;
  std::string translate(std::string_view text, const std::vector<std::string>& args) const;

  const std::string& domain() const { return domain_; }
  const std::string& language() const { return language_; }
  size_t entries() const { return catalogue_.size(); }

 private:
  std::string domain_;
  std::string language_;
  std::map<std::string, std::string, std::less<>> catalogue_;
};

}  // namespace engine
