// Locale-independent number formatting and reading: the plain and fixed number forms,
// half-even rounding, a small printf-like formatter and a strict decimal reader.
// Part of the engine's surface for games.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The plain number form: as C's "%.14g" in the "C" locale (0.5, 1, 1e-05); -0 gives "0".
std::string fmt_plain(double x);

// As C's "%.*f" in the "C" locale: the exact binary value rounded to n decimals, ties to
// even. A negative n means 6, as in C.
std::string fmt_fixed(double x, int n);

// At most n decimals (0 to 17), as fmt_fixed without the trailing zeros and point, for
// texts people read: 50.249999999999 with 3 gives "50.25", 2.0 gives "2", -0.0004 gives
// "0". Infinities and NaN as fmt_plain.
std::string fmt_decimals(double x, int n);

// Rounds to the nearest whole number, a half to the even neighbour (whatever the
// floating-point rounding mode is); keeps the sign of zero, passes infinities and NaN.
double round_half_even(double x);

// Reads a whole decimal number: optional sign, digits with an optional fraction (either
// part may be empty, not both), optional exponent. No blanks, no hex, no inf/nan. A value
// beyond the double range reads as an infinity, one below it as a zero of that sign.
std::optional<double> parse_decimal(std::string_view text);

// One argument of format_c: a string, a number or a whole number.
struct FormatArg {
  std::variant<std::string, double, int64_t> v;
  FormatArg(std::string s) : v(std::move(s)) {}
  FormatArg(std::string_view s) : v(std::string(s)) {}
  FormatArg(const char* s) : v(std::string(s)) {}
  FormatArg(double d) : v(d) {}
  FormatArg(float f) : v(static_cast<double>(f)) {}
  template <std::integral I>
  requires(!std::same_as<I, bool>) FormatArg(I i) : v(static_cast<int64_t>(i)) {}
};

// printf-like formatting in the "C" locale with %s, %i, %d, %f, %.Nf and %%.
// %s writes numbers in the plain form; %i/%d truncate a fractional number toward zero;
// a string argument of a numeric directive is read as a decimal number. Each directive
// takes the next argument; one without a usable argument (missing, or a string that is
// not a number) is kept as written, as is any other directive; surplus arguments are
// ignored.
std::string format_c(std::string_view fmt, std::initializer_list<FormatArg> args);
std::string format_c(std::string_view fmt, const std::vector<FormatArg>& args);

}  // namespace engine
