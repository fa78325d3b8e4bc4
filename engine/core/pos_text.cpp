#include "engine/core/pos_text.h"

#include <cmath>

#include "engine/core/format.h"

namespace engine {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string pos_to_text(const std::array<double, 3>& p) {
  return "(" + fmt_plain(p[0]) + "," + fmt_plain(p[1]) + "," + fmt_plain(p[2]) + ")";
}

std::optional<std::array<double, 3>> text_to_pos(std::string_view text) {
  std::string_view s = trim(text);
  if (!s.empty() && s.front() == '(') {
    if (s.size() < 2 || s.back() != ')') return std::nullopt;
    s = s.substr(1, s.size() - 2);
  } else if (!s.empty() && s.back() == ')') {
    return std::nullopt;
  }
  std::array<double, 3> p{};
  for (size_t axis = 0; axis < 3; ++axis) {
    size_t comma = s.find(',');
    if ((comma == std::string_view::npos) != (axis == 2)) return std::nullopt;
    auto value = parse_decimal(trim(s.substr(0, comma)));
    if (!value || !std::isfinite(*value)) return std::nullopt;
    p[axis] = *value;
    s = axis == 2 ? std::string_view() : s.substr(comma + 1);
  }
  return p;
}

}  // namespace engine
