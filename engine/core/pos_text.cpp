/*
 * Converts positions to text and back; text_of widens block coordinates to double and goes through
 * pos_to_text, so block and real positions share one form.
 */
#include "engine/core/pos_text.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/text.h"

namespace engine {

std::string pos_to_text(const std::array<double, 3>& p) {
  return "(" + fmt_plain(p[0]) + "," + fmt_plain(p[1]) + "," + fmt_plain(p[2]) + ")";
}

std::string text_of(v3i p) { return pos_to_text({double(p.x), double(p.y), double(p.z)}); }

std::optional<std::array<double, 3>> text_to_pos(std::string_view text) {
  std::string_view s = trim(text, kAsciiWhitespace);
  if (!s.empty() && s.front() == '(') {
    if (s.size() < 2 || s.back() != ')') return std::nullopt;
    s = s.substr(1, s.size() - 2);
  } else if (!s.empty() && s.back() == ')') {
    return std::nullopt;
  }
  std::array<double, 3> p{};
  for (size_t axis = 0; axis < 3; ++axis) {
    size_t comma = s.find(',');
    // Axes 0 and 1 must be followed by a comma and axis 2 must not, so "1,2" and "1,2,3,4" both
    // give absent.
    if ((comma == std::string_view::npos) != (axis == 2)) return std::nullopt;
    // On the last axis comma is npos, so substr takes all that is left.
    auto value = parse_decimal(trim(s.substr(0, comma), kAsciiWhitespace));
    if (!value || !std::isfinite(*value)) return std::nullopt;
    p[axis] = *value;
    s = axis == 2 ? std::string_view() : s.substr(comma + 1);
  }
  return p;
}

}  // namespace engine
