/*
 * Parses table text into a Value and writes a Value back as one canonical line, without running
 * anything. Reading goes through a Reader, which moves one index along the text; its methods step
 * past what they match or record a message and a byte offset. Writing goes through a Writer that
 * appends to a single growing string, and serialize_fields writes the outer braces itself and
 * leaves the field values to the Writer. The two sides share the name rule, the keyword list and
 * the limits on size and depth, so a change on one side usually needs its match on the other. A
 * Reader or Writer serves one call, since its first error stays set.
 */
#include "engine/core/table_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/field_text.h"
#include "engine/core/format.h"

namespace engine {

namespace {

// Unlike std::isspace, this does not depend on the locale and takes a negative char, so bytes from
// 0x80 up are plainly not blanks.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// These words cannot stand as bare keys. The Writer puts them in brackets and Reader::field
// refuses them before '=', so both sides must go by this one list.
constexpr std::array<std::string_view, 22> kKeywords = {
    "and",      "break",  "do",   "else", "elseif", "end",  "false", "for",
    "function", "goto",   "if",   "in",   "local",  "nil",  "not",   "or",
    "repeat",   "return", "then", "true", "until",  "while"};

bool is_keyword(std::string_view s) {
  for (std::string_view k : kKeywords)
    if (s == k) return true;
  return false;
}

// Decides whether a key may be written bare. The empty string, a leading digit, a non-ASCII byte
// or a keyword makes it false, and the key is then written as ["..."].
bool is_name(std::string_view s) {
  if (s.empty() || !is_name_start(s[0])) return false;
  for (char c : s)
    if (!is_name_char(c)) return false;
  return !is_keyword(s);
}

// The -1 lets the caller tell a character that is no hex digit from the digit 0.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive descent over the grammar; the first failure is kept for the log line.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  std::optional<Value> read() {
    skip_space();
    // word() takes the longest run of letters, digits and underscores, so "return1" is one word
    // and is refused, while "return{}" and "return\"x\"" need no blank.
    if (word() != "return") return fail("expected 'return'");
    Value v;
    if (!value(v, 0)) return std::nullopt;
    skip_space();
    // The whole text must be used up: "return 1 2" and "return 1;" fail here.
    if (i_ != s_.size()) return fail("unexpected text after the value");
    return v;
  }

  const char* error() const { return error_; }
  size_t error_pos() const { return error_pos_; }

 private:
  // Returns nullopt so that read() can pass it straight on; failed() is the same for the methods
  // that return bool. Callers further up just return false, which keeps the innermost message and
  // position.
  std::nullopt_t fail(const char* what) {
    if (!error_) {
      error_ = what;
      error_pos_ = i_;
    }
    return std::nullopt;
  }
  bool failed(const char* what) {
    fail(what);
    return false;
  }

  void skip_space() {
    while (i_ < s_.size() && is_space(s_[i_])) ++i_;
  }
  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }

  // A name-like word at the current position (empty when there is none).
  std::string_view word() {
    size_t b = i_;
    if (i_ < s_.size() && is_name_start(s_[i_]))
      while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
    return s_.substr(b, i_ - b);
  }

  // depth is the number of tables around this value: 0 at the top, and table() receives one more.
  // On failure the whole read is given up, so out need not be restored.
  bool value(Value& out, int depth) {
    skip_space();
    if (i_ >= s_.size()) return failed("unexpected end of text");
    char c = s_[i_];
    if (c == '"') {
      std::string str;
      if (!string(str)) return false;
      out = Value(std::move(str));
      return true;
    }
    if (c == '{') return table(out, depth + 1);
    if (c == '-' || is_digit(c)) {
      double d;
      if (!number(d)) return false;
      out = Value(d);
      return true;
    }
    size_t b = i_;
    std::string_view w = word();
    if (w == "nil" || w == "true" || w == "false") {
      out = w == "nil" ? Value() : Value(w == "true");
      return true;
    }
    // Steps back so that the reported byte is the start of the word, not its end.
    i_ = b;
    return failed(w.empty() ? "unexpected character" : "a name is not a value");
  }

  // Checks the shape by hand before converting: an optional minus, at least one digit, then an
  // optional fraction and exponent that each need a digit. So ".5", "5." and "1e+" are refused.
  bool number(double& out) {
    size_t b = i_;
    if (at('-')) ++i_;
    size_t digits = i_;
    while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    if (i_ == digits) return failed("malformed number");
    if (at('.')) {
      size_t frac = ++i_;
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
      if (i_ == frac) return failed("malformed number");
    }
    if (at('e') || at('E')) {
      ++i_;
      if (at('+') || at('-')) ++i_;
      size_t exp = i_;
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
      if (i_ == exp) return failed("malformed number");
    }
    // A number must not run into a name or a second point. In "0x10" the digits end after "0" and
    // the 'x' is refused here; "1.2.3" fails at its second point.
    if (i_ < s_.size() && (is_name_char(s_[i_]) || s_[i_] == '.'))
      return failed("malformed number");
    auto d = parse_decimal(s_.substr(b, i_ - b));
    if (!d) return failed("malformed number");
    out = *d;
    return true;
  }

  bool string(std::string& out) {
    ++i_;  // opening quote
    while (i_ < s_.size()) {
      // A byte other than a quote or backslash is taken as it is, including a raw newline or NUL.
      char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported as an unterminated string.
      if (i_ >= s_.size()) break;
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
          // Exactly two hex digits are needed, and both positions are checked against the end
          // first. "\x41" gives 4 * 16 + 1 = 65, the letter A.
          int hi = i_ < s_.size() ? hex_value(s_[i_]) : -1;
          int lo = i_ + 1 < s_.size() ? hex_value(s_[i_ + 1]) : -1;
          if (hi < 0 || lo < 0) return failed("malformed \\x escape");
          out += static_cast<char>(hi * 16 + lo);
          i_ += 2;
          break;
        }
        default: {
          if (!is_digit(e)) return failed("unknown escape");
          int code = e - '0';
          // Takes at most two digits after the first, so "\1234" is byte 123 followed by the
          // character '4'. Three digits can reach 999, hence the check against 255.
          for (int k = 0; k < 2 && i_ < s_.size() && is_digit(s_[i_]); ++k)
            code = code * 10 + (s_[i_++] - '0');
          if (code > 255) return failed("decimal escape above 255");
          out += static_cast<char>(code);
        }
      }
    }
    return failed("unterminated string");
  }

  bool table(Value& out, int depth) {
    // The outermost table has depth 1, so 64 nested tables pass and the 65th fails. This also
    // bounds the recursion on hostile nesting.
    if (depth > kTableTextMaxDepth) return failed("tables nested deeper than 64");
    ++i_;  // opening brace
    out = Value::table();
    // Positional fields are stored after the keyed ones, so they win over an explicit key
    // for the same index, as in the language this text form comes from.
    std::vector<Value> positional;
    skip_space();
    while (!at('}')) {
      // A separator is accepted only after a field, so "{1,}" reads but "{,}" and "{1,,2}" fail
      // inside field().
      if (!field(out, positional, depth)) return false;
      skip_space();
      if (at(',') || at(';')) {
        ++i_;
        skip_space();
      } else if (!at('}')) {
        return failed(i_ >= s_.size() ? "unexpected end of text" : "expected ',' or '}'");
      }
    }
    ++i_;  // closing brace
    // Indexes count from 1, and a nil keeps its place: "{nil, 2}" stores 2 under key 2.
    for (size_t k = 0; k < positional.size(); ++k)
      out.set(Key(static_cast<double>(k + 1)), std::move(positional[k]));
    return true;
  }

  // Reads one of three forms: "[key] = value", "name = value" or a bare value. The first two go
  // into t at once, while a bare value waits in positional until the closing brace.
  bool field(Value& t, std::vector<Value>& positional, int depth) {
    if (i_ >= s_.size()) return failed("unexpected end of text");
    if (at('[')) {
      ++i_;
      Value k;
      if (!value(k, depth)) return false;
      if (k.is_nil()) return failed("nil key");
      if (!k.is_number() && !k.is_string()) return failed("a key must be a number or a string");
      if (k.is_number() && std::isnan(k.as_number())) return failed("NaN key");
      skip_space();
      if (!at(']')) return failed("expected ']'");
      ++i_;
      skip_space();
      if (!at('=')) return failed("expected '='");
      ++i_;
      Value v;
      if (!value(v, depth)) return false;
      t.set(k.is_number() ? Key(k.as_number()) : Key(k.as_string()), std::move(v));
      return true;
    }
    if (is_name_start(s_[i_])) {
      size_t b = i_;
      std::string_view w = word();
      // These three words are values, so they fall through to the positional case. "{true = 1}"
      // therefore reads true as an entry and then fails at the '='.
      if (w != "nil" && w != "true" && w != "false") {
        if (is_keyword(w)) return failed("a keyword is not a name");
        skip_space();
        if (!at('=')) {
          i_ = b;
          return failed("a name is not a value");
        }
        ++i_;
        Value v;
        if (!value(v, depth)) return false;
        t.set(Key(std::string(w)), std::move(v));
        return true;
      }
      i_ = b;
    }
    Value v;
    if (!value(v, depth)) return false;
    positional.push_back(std::move(v));
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  const char* error_ = nullptr;
  size_t error_pos_ = 0;
};

void write_number(double d, std::string& out) {
  if (std::isinf(d)) {
    out += d > 0 ? "1e999" : "-1e999";
    return;
  }
  // 40 bytes are ample: the shortest form of a double takes at most 24 characters, and the whole
  // numbers written here take at most 17.
  char buf[40];
  std::to_chars_result res;
  // Up to 2^53 whole numbers are written as plain digits, and the cast to int64_t cannot overflow.
  // The cast would turn -0 into 0, which is why that case comes first.
  if (d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0) {
    if (d == 0 && std::signbit(d)) {
      out += "-0";  // keeps the sign through a round trip
      return;
    }
    res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d));
  } else {
    res = std::to_chars(buf, buf + sizeof buf, d);  // shortest text that reads back exactly
  }
  out.append(buf, res.ptr);
}

void write_string(std::string_view s, std::string& out) {
  out += '"';
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      out += '\\';
      out += static_cast<char>('0' + b / 100);
      out += static_cast<char>('0' + b / 10 % 10);
      out += static_cast<char>('0' + b % 10);
    } else {
      out += c;
    }
  }
  out += '"';
}

bool is_nan_value(const Value& v) { return v.is_number() && std::isnan(v.as_number()); }

class Writer {
 public:
  explicit Writer(Logger* log) : log_(log) {}

  bool value(const Value& v, std::string& out, int depth) {
    switch (v.type()) {
      case Value::Type::Nil: out += "nil"; break;
      case Value::Type::Bool: out += v.as_bool() ? "true" : "false"; break;
      case Value::Type::Number:
        // Reached when the whole value is NaN; entries with a NaN value are filtered out by
        // table() and serialize_fields before they call this.
        if (std::isnan(v.as_number())) return fail("NaN value");
        write_number(v.as_number(), out);
        break;
      case Value::Type::String: write_string(v.as_string(), out); break;
      case Value::Type::Table: return table(*v.table_ptr(), out, depth + 1);
    }
    // Tested after each scalar rather than once at the end, so a text that outgrows the limit is
    // dropped early.
    if (out.size() > kTableTextMaxBytes) return fail("text over 16 MiB");
    return true;
  }

  const char* error() const { return error_; }

 private:
  bool fail(const char* what) {
    if (!error_) error_ = what;
    return false;
  }

  bool table(const Table& t, std::string& out, int depth) {
    if (depth > kTableTextMaxDepth) return fail("tables nested deeper than 64");
    // path_ holds just the tables now being written, from the outermost inwards. Meeting one again
    // is a cycle, while a table used twice side by side is written twice, because it was popped in
    // between.
    for (const Table* p : path_)
      if (p == &t) return fail("cycle");
    // A NaN key breaks the map's ordering (find would match it for any key): refuse first.
    for (const auto& entry : t)
      if (entry.first.is_number() && std::isnan(entry.first.number())) return fail("NaN key");
    path_.push_back(&t);
    out += '{';
    bool first = true;
    auto separate = [&] {
      if (!first) out += ", ";
      first = false;
    };
    // Positional run: 1..n with neither a gap nor a left-out entry.
    size_t n = 0;
    for (;;) {
      auto it = t.find(Key(static_cast<double>(n + 1)));
      // The run ends here without a warning; the loop below meets a NaN entry again and logs it
      // once. With keys 1 and 3 the run has n = 1, and the other entry is written as "[3] = ...".
      if (it == t.end() || it->second.is_nil() || is_nan_value(it->second)) break;
      separate();
      if (!value(it->second, out, depth)) return false;
      ++n;
    }
    for (const auto& [k, v] : t) {
      if (k.is_number()) {
        double d = k.number();
        // Skips what the positional run has already written. Keys such as 0.5, -1 or n + 2 are not
        // in that run and get brackets.
        if (d >= 1 && d <= static_cast<double>(n) && d == std::trunc(d)) continue;
      }
      if (v.is_nil()) continue;
      if (is_nan_value(v)) {
        if (log_) log_->warning("[engine] serialize: an entry with a NaN value is left out");
        continue;
      }
      separate();
      if (k.is_string() && is_name(k.string())) {
        out += k.string();
      } else {
        out += '[';
        if (k.is_number())
          write_number(k.number(), out);
        else
          write_string(k.string(), out);
        out += ']';
      }
      out += " = ";
      if (!value(v, out, depth)) return false;
    }
    out += '}';
    path_.pop_back();
    return true;
  }

  Logger* log_;
  std::vector<const Table*> path_;
  const char* error_ = nullptr;
};

}  // namespace

std::optional<Value> deserialize(std::string_view text, Logger* log) {
  // Refused by size before any parsing, so an oversized text costs no work.
  if (text.size() > kTableTextMaxBytes) {
    if (log) log->warning("[engine] deserialize: table text over 16 MiB refused");
    return std::nullopt;
  }
  Reader reader(text);
  auto v = reader.read();
  if (!v && log)
    log->warning(std::string("[engine] deserialize: malformed table text at byte ") +
                 std::to_string(reader.error_pos()) + ": " + reader.error());
  return v;
}

std::optional<std::string> serialize(const Value& v, Logger* log) {
  std::string out = "return ";
  Writer writer(log);
  if (!writer.value(v, out, 0)) {
    if (log)
      log->error(std::string("[engine] serialize: cannot write table text: ") + writer.error());
    return std::nullopt;
  }
  return out;
}

// Gives the text serialize would give for a table of these fields, without building that table.
// Equal names are not merged here, so the caller must pass distinct ones, and the values must stay
// alive during the call.
std::optional<std::string> serialize_fields(std::span<const NamedField> fields, Logger* log) {
  // The table's order of string keys: bytewise.
  const NamedField* order[32];
  std::vector<const NamedField*> many;
  const NamedField** sorted = order;
  // Up to 32 fields are sorted in the stack array; a longer list needs the vector. Pointers are
  // sorted, so the caller's fields keep their order.
  if (fields.size() > std::size(order)) {
    many.resize(fields.size());
    sorted = many.data();
  }
  for (size_t i = 0; i < fields.size(); ++i) sorted[i] = &fields[i];
  std::sort(sorted, sorted + fields.size(),
            [](const NamedField* a, const NamedField* b) { return a->name < b->name; });
  std::string out = "return {";
  Writer writer(log);
  bool first = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    const NamedField& f = *sorted[i];
    // A null pointer counts as nil, and both leave the field out.
    if (!f.value || f.value->is_nil()) continue;
    if (is_nan_value(*f.value)) {
      if (log) log->warning("[engine] serialize: an entry with a NaN value is left out");
      continue;
    }
    if (!first) out += ", ";
    first = false;
    if (is_name(f.name)) {
      out += f.name;
    } else {
      out += '[';
      write_string(f.name, out);
      out += ']';
    }
    out += " = ";
    // Depth 1 stands for the outer table whose brace was written above, so a nested table counts
    // as depth 2, just as in serialize.
    if (!writer.value(*f.value, out, 1)) {
      if (log)
        log->error(std::string("[engine] serialize: cannot write table text: ") + writer.error());
      return std::nullopt;
    }
  }
  out += '}';
  return out;
}

}  // namespace engine
