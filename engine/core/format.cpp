/*
 * Turns numbers into text and text into numbers without consulting the process locale, by way of
 * std::to_chars and std::from_chars. The fixed form also serves the at-most-n-decimals form and
 * whole values too large for an int64. The printf-like formatter scans its format once, left to
 * right, and hands each argument to a helper chosen by the directive; string arguments of numeric
 * directives pass through the decimal reader. No state is kept between calls.
 */
#include "engine/core/format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// std::to_chars is specified as printf in the "C" locale, whatever the process locale is.
template <typename... Fmt>
std::string to_chars_string(size_t capacity, double x, Fmt... fmt) {
  std::string out(capacity, '\0');
  auto res = std::to_chars(out.data(), out.data() + out.size(), x, fmt...);
  // A buffer too small yields an empty string, not a shortened number, so each caller passes a
  // capacity that holds its longest result.
  if (res.ec != std::errc()) return std::string();
  out.resize(static_cast<size_t>(res.ptr - out.data()));
  return out;
}

// No error check is needed: the longest int64, -9223372036854775808, takes 20 of the 24
// characters.
std::string int_text(int64_t i) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, i);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string fmt_plain(double x) {
  if (x == 0) return "0";  // also -0
  return to_chars_string(64, x, std::chars_format::general, 14);
}

std::string fmt_fixed(double x, int n) {
  if (n < 0) n = 6;
  // Beyond 1100 decimals every double is exact already; C would only add zeros.
  int digits = n > 1100 ? 1100 : n;
  // The 320 extra characters cover the sign, the point and the 309 whole digits of the largest
  // double.
  std::string s =
      to_chars_string(static_cast<size_t>(digits) + 320, x, std::chars_format::fixed, digits);
  if (digits < n && std::isfinite(x)) s.append(static_cast<size_t>(n - digits), '0');
  return s;
}

std::string fmt_decimals(double x, int n) {
  if (!std::isfinite(x)) return fmt_plain(x);
  std::string s = fmt_fixed(x, n < 0 ? 0 : n > 17 ? 17 : n);
  // Only a text with a point is stripped, or 100 with n = 0 would shrink to 1. With n = 3, -0.0004
  // goes from -0.000 to -0, then to 0.
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

double round_half_even(double x) {
  if (!std::isfinite(x)) return x;
  double f = std::floor(x);
  double diff = x - f;  // exact for every double below 2^52; zero above
  double r;
  // The distance to the floor serves negative numbers too: -2.5 has floor -3 and distance 0.5, and
  // as -3 is odd the result is -2.
  if (diff < 0.5)
    r = f;
  else if (diff > 0.5)
    r = f + 1;
  else
    r = std::fmod(f, 2.0) == 0 ? f : f + 1;
  return r == 0 ? std::copysign(0.0, x) : r;
}

std::optional<double> parse_decimal(std::string_view text) {
  size_t i = 0, n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t int_begin = i;
  while (i < n && is_digit(text[i])) ++i;
  std::string_view int_part = text.substr(int_begin, i - int_begin);
  std::string_view frac_part;
  if (i < n && text[i] == '.') {
    size_t frac_begin = ++i;
    while (i < n && is_digit(text[i])) ++i;
    frac_part = text.substr(frac_begin, i - frac_begin);
  }
  if (int_part.empty() && frac_part.empty()) return std::nullopt;
  int64_t exponent = 0;
  std::string_view exp_part;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t exp_begin = i++;
    bool exp_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    size_t digits_begin = i;
    while (i < n && is_digit(text[i])) {
      // Digits past the cap are still checked but no longer added, so the value stays at or below
      // 9999999999 and cannot overflow; it serves only to tell overflow from underflow further
      // down.
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == digits_begin) return std::nullopt;
    if (exp_negative) exponent = -exponent;
    exp_part = text.substr(exp_begin, i - exp_begin);
  }
  if (i != n) return std::nullopt;

  // from_chars wants at least one digit before and after a point: write the number anew.
  std::string norm;
  norm.reserve(text.size() + 2);
  if (negative) norm += '-';
  // A leading plus sign is dropped too, since from_chars takes only a minus there: +.5 becomes 0.5
  // and 5. becomes 5.
  norm += int_part.empty() ? std::string_view("0") : int_part;
  if (!frac_part.empty()) {
    norm += '.';
    norm += frac_part;
  }
  norm += exp_part;

  double value = 0;
  auto res =
      std::from_chars(norm.data(), norm.data() + norm.size(), value, std::chars_format::general);
  if (res.ec == std::errc() && res.ptr == norm.data() + norm.size()) return value;
  if (res.ec != std::errc::result_out_of_range) return std::nullopt;

  // Out of range: overflow when the leading significant digit stands at a positive power
  // of ten, underflow otherwise (the magnitude is then far from zero either way).
  size_t lead = int_part.find_first_not_of('0');
  int64_t magnitude;
  if (lead != std::string_view::npos) {
    // A 1 followed by 400 zeros gives 401 - 0 - 1 = 400, so an infinity.
    magnitude = static_cast<int64_t>(int_part.size() - lead) - 1 + exponent;
  } else {
    size_t frac_lead = frac_part.find_first_not_of('0');
    if (frac_lead == std::string_view::npos) return negative ? -0.0 : 0.0;
    // Zeros after the point lower the power: 0.001e-400 gives -2 - 1 - 400 = -403, so a zero.
    magnitude = -static_cast<int64_t>(frac_lead) - 1 + exponent;
  }
  double result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -result : result;
}

namespace {

// The numeric value of an argument for a numeric directive; absent for a non-number string.
std::optional<double> arg_number(const FormatArg& a) {
  if (const auto* d = std::get_if<double>(&a.v)) return *d;
  if (const auto* i = std::get_if<int64_t>(&a.v)) return static_cast<double>(*i);
  std::string_view s = std::get<std::string>(a.v);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return parse_decimal(s);
}

std::optional<std::string> format_int(const FormatArg& a) {
  // A whole number skips the double, which would turn 9007199254740993 into 9007199254740992.
  if (const auto* i = std::get_if<int64_t>(&a.v)) return int_text(*i);
  auto d = arg_number(a);
  // NaN has no whole value, so the directive stays as written; an infinity passes on and prints as
  // inf.
  if (!d || std::isnan(*d)) return std::nullopt;
  double t = std::trunc(*d);
  // Whole numbers that fit an int64 print exactly; larger ones as their exact whole value.
  if (t >= -9223372036854775808.0 && t < 9223372036854775808.0)
    return int_text(static_cast<int64_t>(t));
  return fmt_fixed(t, 0);
}

std::string format_string(const FormatArg& a) {
  if (const auto* s = std::get_if<std::string>(&a.v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&a.v)) return int_text(*i);
  return fmt_plain(std::get<double>(a.v));
}

}  // namespace

std::string format_c(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return format_c(fmt, std::vector<FormatArg>(args));
}

std::string format_c(std::string_view fmt, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(fmt.size());
  auto next = args.begin();
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    size_t start = i++;
    if (i >= fmt.size()) {
      out += '%';
      break;
    }
    char d = fmt[i];
    if (d == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::optional<std::string> piece;
    bool known = true;
    int precision = 6;
    if (d == '.') {
      size_t digits_begin = ++i;
      int p = 0;
      // At most three digits are read, which bounds the precision at 999; a fourth digit stands
      // where the f is expected and makes the directive unsupported, as does %.f without digits.
      while (i < fmt.size() && is_digit(fmt[i]) && i - digits_begin < 3)
        p = p * 10 + (fmt[i++] - '0');
      if (i == digits_begin || i >= fmt.size() || fmt[i] != 'f') {
        known = false;
      } else {
        precision = p;
        d = 'f';
      }
    }
    if (known && (d == 's' || d == 'd' || d == 'i' || d == 'f')) {
      ++i;
      if (next != args.end()) {
        // The argument is used up even when it turns out not to be a number, so the next directive
        // takes the one after it.
        const FormatArg& a = *next++;
        if (d == 's') {
          piece = format_string(a);
        } else if (d == 'f') {
          if (auto x = arg_number(a)) piece = fmt_fixed(*x, precision);
        } else {
          piece = format_int(a);
        }
      }
    } else {
      // Unsupported directive: keep the '%' and go on with the next character as text.
      i = start + 1;
    }
    // Without a piece the source text from start to i is copied: the whole directive when its
    // argument was missing or unusable, the bare % when it was unsupported.
    if (piece)
      out += *piece;
    else
      out.append(fmt.substr(start, i - start));
  }
  return out;
}

}  // namespace engine
