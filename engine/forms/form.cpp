/*
 * Turns form text into FormElements and back. parse_form_checked walks the text one element at a
 * time: it skips blanks, reads the kind, and hands the offset of '[' to parse_args, which fills
 * the arguments and returns where to go on or where the fault is. The first fault ends the walk,
 * and the elements finished before it stay. write_element is the inverse, and both directions
 * share is_special and first_arg_whole, so a change to either alters reading and writing together.
 * The accessors treat an index out of range as an absent value.
 */
#include "engine/forms/form.h"

#include <charconv>
#include <cmath>

#include "engine/core/text.h"

namespace engine {

namespace {

bool is_special(char c) { return c == '\\' || c == '[' || c == ']' || c == ';' || c == ','; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_kind_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The first argument of these kinds is an inventory location such as "block:(1,2,3)".
bool first_arg_whole(std::string_view kind) { return kind == "list" || kind == "ring"; }

// With `bare_commas` only the comma loses its escape; brackets, semicolons and backslashes are
// still escaped, since the parser acts on them in every argument.
void write_part(std::string& out, std::string_view part, bool bare_commas) {
  for (char c : part) {
    if (is_special(c) && !(bare_commas && c == ',')) out += '\\';
    out += c;
  }
}

void write_element(std::string& out, const FormElement& e) {
  out += e.kind;
  out += '[';
  for (size_t i = 0; i < e.args.size(); ++i) {
    if (i > 0) out += ';';
    // A whole argument should hold one part: {"a", "b"} here would be written "a,b" and read back
    // as the single part "a,b".
    const bool whole = i == 0 && first_arg_whole(e.kind);
    for (size_t j = 0; j < e.args[i].size(); ++j) {
      if (j > 0) out += ',';
      write_part(out, e.args[i][j], whole);
    }
  }
  out += ']';
}

// Parses the element whose '[' is at `pos`; returns the offset past its ']' or the
// offset of the fault.
struct ElementParse {
  bool ok;
  size_t pos;
};

// `part` collects the current text and `arg` the finished parts of the current argument. A ','
// closes a part, while ';' and ']' close both. For "[a,b;c]" this gives {{"a", "b"}, {"c"}}.
ElementParse parse_args(std::string_view text, size_t pos, FormElement& e) {
  // `e.args` stays empty until the first ';', so for `list` and `ring` the commas before it fall
  // through to the ordinary characters.
  const bool whole_first = first_arg_whole(e.kind);
  std::vector<std::string> arg;
  std::string part;
  ++pos;  // past '['
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\\') {
      // A backslash at the very end has nothing to escape, and the element is unterminated anyway.
      if (pos + 1 >= text.size()) return {false, text.size()};
      const char next = text[pos + 1];
      if (is_special(next)) {
        part += next;
        pos += 2;
      } else {
        // A backslash before anything else is an ordinary character.
        part += c;
        ++pos;
      }
      continue;
    }
    if (c == '[') return {false, pos};
    if (c == ']') {
      // The last part is pushed even when empty, so "[a;]" has two arguments, the second being one
      // empty part.
      arg.push_back(std::move(part));
      e.args.push_back(std::move(arg));
      // `kind[]` has no arguments rather than one empty one.
      if (e.args.size() == 1 && e.args[0].size() == 1 && e.args[0][0].empty()) e.args.clear();
      return {true, pos + 1};
    }
    if (c == ';') {
      arg.push_back(std::move(part));
      e.args.push_back(std::move(arg));
      // A moved-from string or vector has unspecified contents, so both are cleared before they
      // are used again.
      arg.clear();
      part.clear();
    } else if (c == ',' && !(whole_first && e.args.empty())) {
      arg.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
    ++pos;
  }
  return {false, text.size()};
}

}  // namespace

// The parts are joined unescaped, so {"a,b"} and {"a", "b"} both give "a,b"; use part or items
// where the difference matters.
std::string FormElement::arg(size_t i) const {
  std::string out;
  if (i >= args.size()) return out;
  for (size_t j = 0; j < args[i].size(); ++j) {
    if (j > 0) out += ',';
    out += args[i][j];
  }
  return out;
}

std::string_view FormElement::part(size_t i, size_t j) const {
  if (i >= args.size() || j >= args[i].size()) return {};
  return args[i][j];
}

std::vector<std::string> FormElement::items(size_t i) const {
  if (i >= args.size()) return {};
  // Only a lone empty part means no items; {"a", ""} stays two items.
  if (args[i].size() == 1 && args[i][0].empty()) return {};
  return args[i];
}

std::optional<double> FormElement::number(size_t i, size_t j) const {
  const std::string_view s = trim(part(i, j), kSpacesTabsLineEnds);
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use, so the `end` check refuses "12px". It
  // also accepts "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int64_t> FormElement::integer(size_t i, size_t j) const {
  const std::string_view s = trim(part(i, j), kSpacesTabsLineEnds);
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "3.0" is refused because parsing stops at the '.', and 9223372036854775808 because it
  // overflows int64_t.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<bool> FormElement::boolean(size_t i, size_t j) const {
  const std::string_view s = trim(part(i, j), kSpacesTabsLineEnds);
  if (s == "true") return true;
  if (s == "false") return false;
  return std::nullopt;
}

bool valid_form_kind(std::string_view kind) {
  if (kind.empty()) return false;
  for (char c : kind) {
    if (!is_kind_char(c)) return false;
  }
  return true;
}

FormParse parse_form_checked(std::string_view text) {
  FormParse result;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    if (pos >= text.size()) break;
    const size_t start = pos;
    while (pos < text.size() && is_kind_char(text[pos])) ++pos;
    // The '[' must follow the kind directly: "label [x]" stops at offset 5, the blank. A kind that
    // runs to the end of the text reports the text size.
    if (pos == start || pos >= text.size() || text[pos] != '[') {
      result.error_at = pos;
      break;
    }
    FormElement e;
    e.kind = std::string(text.substr(start, pos - start));
    const ElementParse ep = parse_args(text, pos, e);
    if (!ep.ok) {
      result.error_at = ep.pos;
      break;
    }
    // `elements` and `ends` grow together, so they share indices. For "size[1,2] label[" the
    // result is one element, `ends` {9} and `error_at` 16.
    pos = ep.pos;
    result.elements.push_back(std::move(e));
    result.ends.push_back(pos);
  }
  return result;
}

std::vector<FormElement> parse_form(std::string_view text) {
  return std::move(parse_form_checked(text).elements);
}

std::string serialize_form(const std::vector<FormElement>& elements) {
  std::string out;
  for (const FormElement& e : elements) {
    if (valid_form_kind(e.kind)) write_element(out, e);
  }
  return out;
}

std::string serialize_form(const FormElement& element) {
  std::string out;
  if (valid_form_kind(element.kind)) write_element(out, element);
  return out;
}

}  // namespace engine
