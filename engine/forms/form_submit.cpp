/*
 * Checks submitted fields against what a form could have sent. The form is first reduced to a list
 * of named submitters, each with its value rule and the item and column counts the rule needs.
 * Each field is then tried against the submitters of its name, and the reserved names serve as a
 * fallback. Text values are limited in length and repaired, while indexes, checkboxes and cells
 * are either accepted exactly as sent or dropped.
 */
#include "engine/forms/form_submit.h"

#include <optional>
#include <string_view>

namespace engine {

namespace {

enum class ValueRule { Text, ListIndex, TabIndex, Checkbox, TableCell };

// Where a submitting element keeps its name and, for lists, its items.
struct SubmitterRow {
  std::string_view kind;
  size_t name_arg;
  ValueRule rule;
  // 0 stands for no items, which works because no row keeps its items in argument 0.
  size_t items_arg;
};

// The numbers are argument positions as the form text orders them: in button[0,0;1,1;ok;OK] the
// name "ok" is argument 2, while tabs and checkboxes carry no size and have it at 1.
constexpr SubmitterRow kSubmitters[] = {
    {"button", 2, ValueRule::Text, 0},      {"exitbutton", 2, ValueRule::Text, 0},
    {"imagebutton", 3, ValueRule::Text, 0}, {"exitimagebutton", 3, ValueRule::Text, 0},
    {"itembutton", 3, ValueRule::Text, 0},  {"field", 2, ValueRule::Text, 0},
    {"textarea", 2, ValueRule::Text, 0},    {"textlist", 2, ValueRule::ListIndex, 3},
    {"tabs", 1, ValueRule::TabIndex, 2},    {"checkbox", 1, ValueRule::Checkbox, 0},
    {"table", 2, ValueRule::TableCell, 3},
};

constexpr std::string_view kReservedFields[] = {"quit", "key_enter", "enter_field"};

struct Submitter {
  std::string name;
  ValueRule rule;
  size_t items = 0;    // list items, tab captions or table cells
  size_t columns = 1;  // tables only
};

std::vector<Submitter> submitters_of(const std::vector<FormElement>& form) {
  std::vector<Submitter> out;
  size_t columns = 1;
  for (const FormElement& e : form) {
    // The count stays in force for later tables until another `tablecols` replaces it. One without
    // arguments counts as 1, so `columns` is never 0.
    if (e.kind == "tablecols") columns = e.arg_count() > 0 ? e.arg_count() : 1;
    for (const SubmitterRow& row : kSubmitters) {
      if (e.kind != row.kind) continue;
      std::string name = e.arg(row.name_arg);
      if (name.empty()) break;  // unnamed elements (a read-only textarea) send nothing
      const size_t items = row.items_arg > 0 ? e.items(row.items_arg).size() : 0;
      out.push_back({std::move(name), row.rule, items, columns});
      break;
    }
  }
  return out;
}

// A whole number >= 1 written as plain digits without a leading zero.
std::optional<size_t> positive(std::string_view s) {
  // At most 18 digits keeps v below 10^18, so the multiplication below cannot overflow a 64-bit
  // size_t.
  if (s.empty() || s.size() > 18 || s[0] == '0') return std::nullopt;
  size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<size_t>(c - '0');
  }
  return v;
}

// The rest of "select:…" / "activate:…".
std::optional<std::string_view> event_argument(std::string_view value) {
  for (std::string_view prefix : {std::string_view("select:"), std::string_view("activate:")}) {
    // substr clamps the length, so a value shorter than the prefix compares unequal instead of
    // throwing.
    if (value.substr(0, prefix.size()) == prefix) return value.substr(prefix.size());
  }
  return std::nullopt;
}

bool valid_table_cell(std::string_view rest, size_t cells, size_t columns) {
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  const auto r = positive(rest.substr(0, colon));
  // A second colon ends up in this part and fails the digit check, so "1:1:1" is refused.
  const auto c = positive(rest.substr(colon + 1));
  // No valid row number exceeds the cell count, and bounding r here keeps the product below from
  // growing out of range on a huge row.
  if (!r || !c || *c > columns || *r > cells) return false;
  // Cells are numbered row by row, and the last row may be partial: with 7 cells in 3 columns, 3:1
  // is cell 7 and passes, 3:2 would be cell 8 and fails.
  return (*r - 1) * columns + *c <= cells;
}

// Length of the valid UTF-8 sequence starting at s[i], 0 when it is not one.
size_t utf8_sequence(std::string_view s, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return 1;
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // This must come before the continuation bytes are read, since a sequence cut off by the end of
  // the text would be read past its end.
  if (i + len > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  }
  return len;
}

// Every byte that is not part of a valid UTF-8 sequence becomes '?' (same length).
std::string replace_bad_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t len = utf8_sequence(s, i);
    if (len == 0) {
      out += '?';
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::optional<std::string> checked_text(std::string_view value) {
  // The limit is tested on the raw bytes and still holds afterwards, because the replacement keeps
  // the length.
  if (value.size() > kMaxFormTextBytes) return std::nullopt;
  return replace_bad_utf8(value);
}

std::optional<std::string> checked_value(const Submitter& s, const std::string& value) {
  switch (s.rule) {
    case ValueRule::Text: return checked_text(value);
    case ValueRule::ListIndex: {
      const auto rest = event_argument(value);
      const auto n = rest ? positive(*rest) : std::nullopt;
      if (n && *n <= s.items) return value;
      return std::nullopt;
    }
    case ValueRule::TabIndex: {
      const auto n = positive(value);
      if (n && *n <= s.items) return value;
      return std::nullopt;
    }
    case ValueRule::Checkbox:
      if (value == "true" || value == "false") return value;
      return std::nullopt;
    case ValueRule::TableCell: {
      const auto rest = event_argument(value);
      if (rest && valid_table_cell(*rest, s.items, s.columns)) return value;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool reserved(std::string_view name) {
  for (std::string_view r : kReservedFields) {
    if (name == r) return true;
  }
  return false;
}

}  // namespace

SubmitCheck check_submission(const std::vector<FormElement>& form,
                             const std::map<std::string, std::string>& fields) {
  const std::vector<Submitter> submitters = submitters_of(form);
  SubmitCheck result;
  for (const auto& [name, value] : fields) {
    std::optional<std::string> ok;
    for (const Submitter& s : submitters) {
      if (s.name != name) continue;
      ok = checked_value(s, value);
      if (ok) break;
    }
    // A reserved name needs no element; if an element does carry it but refuses the value, the
    // value is still taken as text.
    if (!ok && reserved(name)) ok = checked_text(value);
    if (ok) {
      result.accepted.emplace(name, std::move(*ok));
    } else {
      result.dropped.push_back(name);
    }
  }
  return result;
}

}  // namespace engine
