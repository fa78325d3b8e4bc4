/*
 * Checks number formatting, rounding and reading, and the text form of positions, mostly from
 * tables of input and expected result that a loop walks, printing the input when a case fails.
 * Doubles are compared exactly, so the tables can hold ties, binary neighbours and range limits
 * where a small change in method shows. One test switches the process locale for a while; the
 * others change no shared state.
 */
#include "engine/core/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"

namespace engine {
namespace {

const double kInf = std::numeric_limits<double>::infinity();

TEST(Format, PlainNumberForm) {
  // Fourteen significant digits are the limit: 12345678901234 still prints in full, while
  // 123456789012345 has fifteen, goes to exponent form and drops its final 5, an exact tie, to the
  // even 4.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.5, "0.5"},
      {1, "1"},
      {1e-05, "1e-05"},
      {-0.0, "0"},
      {0, "0"},
      {123456789012345678.0, "1.2345678901235e+17"},
      {12345678901234.0, "12345678901234"},
      {123456789012345.0, "1.2345678901234e+14"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.33333333333333"},
      {-2.5, "-2.5"},
      {0.0001, "0.0001"},
      {1e300, "1e+300"},
      {-1.5e-7, "-1.5e-07"},
      {100, "100"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(fmt_plain(x), expected) << x;
}

TEST(Format, FixedForm) {
  struct Case {
    double x;
    int n;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0.125, 2, "0.12"},  // an exact tie goes to even
      {0.375, 2, "0.38"},
      {2.675, 2, "2.67"},  // the binary value lies below the half
      {1.005, 2, "1.00"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-1.25, 1, "-1.2"},
      {-0.04, 1, "-0.0"},
      {1.0 / 3, 4, "0.3333"},
      {12, 1, "12.0"},
      {1e20, 1, "100000000000000000000.0"},
      {0.1, 20, "0.10000000000000000555"},
      {1.5, -1, "1.500000"},
      {-kInf, 2, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_fixed(c.x, c.n), c.expected) << c.x << " " << c.n;
  // The largest double has 309 whole digits; the point and two decimals add 3.
  EXPECT_EQ(fmt_fixed(std::numeric_limits<double>::max(), 2).size(), 309u + 3);
  EXPECT_EQ(fmt_fixed(5e-324, 1080).substr(0, 8), "0.000000");
  EXPECT_EQ(fmt_fixed(1, 1200), "1." + std::string(1200, '0'));
}

// The texts the console shows people: no float noise, no trailing zeros, no "-0".
TEST(Format, AtMostNDecimals) {
  struct Case {
    double x;
    int n;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {50.249999999999, 3, "50.25"},
      {-28988.0122625, 3, "-28988.012"},
      {2.0, 3, "2"},
      {0.1 + 0.2, 3, "0.3"},
      {-0.0004, 3, "0"},
      {-0.0, 3, "0"},
      {1e20, 3, "100000000000000000000"},
      {7.25, 0, "7"},
      {kInf, 3, "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_decimals(c.x, c.n), c.expected) << c.x << " " << c.n;
}

TEST(Format, RoundHalfEven) {
  // 0.49999999999999994 is the double just below a half: adding 0.5 and taking the floor would
  // give 1.
  const std::vector<std::pair<double, double>> cases = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-1.5, -2},
      {-2.5, -2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {0.49999999999999994, 0},
      {4503599627370497.0, 4503599627370497.0},  // 2^52 + 1: already whole
      {4503599627370495.5, 4503599627370496.0},  // the last half below 2^52
      {1e300, 1e300},
      {kInf, kInf},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(round_half_even(x), expected) << x;
  // Zero equals minus zero in the table's comparison, so the sign needs signbit, and NaN, unequal
  // to itself, needs isnan.
  EXPECT_TRUE(std::signbit(round_half_even(-0.5)));
  EXPECT_TRUE(std::signbit(round_half_even(-0.0)));
  EXPECT_TRUE(std::isnan(round_half_even(std::nan(""))));
}

TEST(Format, ParseDecimal) {
  // The two texts built from 400 zeros leave the double range by their digits alone, without an
  // exponent, and so reach both ways of computing the magnitude.
  const std::vector<std::pair<std::string, double>> good = {
      {"0", 0},
      {"-1", -1},
      {"+2", 2},
      {"1.5", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"-.25", -0.25},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"2.5e+1", 25},
      {"1e999", kInf},
      {"-1e999", -kInf},
      {"1e-999", 0},
      {"0.1", 0.1},
      {"007", 7},
      {"1" + std::string(400, '0'), kInf},
      {"0." + std::string(400, '0') + "1", 0},
      {"1e99999999999999999999", kInf},
  };
  for (const auto& [text, expected] : good) {
    auto v = parse_decimal(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(*v, expected) << text;
  }
  EXPECT_TRUE(std::signbit(*parse_decimal("-1e-999")));
  // from_chars alone would take inf and nan, and would stop after the 1 of 1f; the reader must
  // refuse all three. Blanks are refused here, though format_c trims them from its arguments.
  const std::vector<std::string> bad = {"",    "-",     "+",   ".",     "e5",   "1e",
                                        "1e+", "1.2.3", " 1",  "1 ",    "0x10", "inf",
                                        "nan", "1,5",   "--1", "1e5.5", "1f"};
  for (const auto& text : bad) EXPECT_FALSE(parse_decimal(text)) << text;
}

TEST(Format, FormatC) {
  struct Case {
    std::string fmt;
    std::vector<FormatArg> args;
    std::string expected;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows that whole numbers are
  // not converted on the way. 0.0005 rounds up to 0.001 since its binary value lies just above the
  // half. The %d inserted by %s is not read as a directive again.
  const std::vector<Case> cases = {
      {"%s has %d items", {"bag", 3}, "bag has 3 items"},
      {"%i/%d", {2.9, -2.9}, "2/-2"},
      {"%.2f m", {1.005}, "1.00 m"},
      {"%.1f", {3}, "3.0"},
      {"%.0f|%.3f", {2.5, 0.0005}, "2|0.001"},
      {"%f", {1.5}, "1.500000"},
      {"100%%", {}, "100%"},
      {"%s %s %s", {1.5, int64_t{-12}, std::string("x")}, "1.5 -12 x"},
      {"%s and %s", {"a"}, "a and %s"},
      {"%d", {"12"}, "12"},
      {"%.1f", {" 2.25 "}, "2.2"},
      {"%d then %s", {"abc", "next"}, "%d then next"},
      {"%x %5d %-s %.f", {1, 2}, "%x %5d %-s %.f"},
      {"50%", {}, "50%"},
      {"%d", {1e20}, "100000000000000000000"},
      {"%d", {int64_t{9007199254740993}}, "9007199254740993"},
      {"%s", {"%d"}, "%d"},
      {"", {1}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_c(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(Format, IndependentOfTheProcessLocale) {
  const char* comma_locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  // The name is copied because a later setlocale call may overwrite the string it returned.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* set = nullptr;
  for (const char* name : comma_locales)
    if ((set = std::setlocale(LC_ALL, name))) break;
  if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
  // The results are taken while the comma locale is active and compared only after the old one is
  // back, so that a failed comparison cannot leave it set for later tests.
  std::string plain = fmt_plain(2.5), fixed = fmt_fixed(2.5, 1), c = format_c("%.1f", {2.5}),
              decimals = fmt_decimals(2.5, 3);
  auto parsed = parse_decimal("2.5");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(plain, "2.5");
  EXPECT_EQ(fixed, "2.5");
  EXPECT_EQ(c, "2.5");
  EXPECT_EQ(decimals, "2.5");
  EXPECT_EQ(parsed, 2.5);
}

TEST(PosText, Write) {
  EXPECT_EQ(pos_to_text({1, -2.5, 0}), "(1,-2.5,0)");
  EXPECT_EQ(pos_to_text({-0.0, 1e-05, 1.0 / 3}), "(0,1e-05,0.33333333333333)");
}

TEST(PosText, Read) {
  using P = std::array<double, 3>;
  // The parentheses may be left out, but only both together; blanks and tabs may surround a
  // number.
  const std::vector<std::pair<std::string, P>> good = {
      {"(1,2,3)", {1, 2, 3}},
      {"1,2,3", {1, 2, 3}},
      {" ( -1.5 , 2e2,\t.5 ) ", {-1.5, 200, 0.5}},
      {"(0,-0,+7)", {0, 0, 7}},
      {"(1,-2.5,0)", {1, -2.5, 0}},
  };
  for (const auto& [text, expected] : good) EXPECT_EQ(text_to_pos(text), expected) << text;
  // (1e999,0,0) is refused although parse_decimal reads 1e999 as an infinity: a position takes
  // finite numbers only.
  const std::vector<std::string> bad = {"",          "()",      "(1,2)",      "(1,2,3,4)",
                                        "1 2 3",     "(1,2,3",  "1,2,3)",     "((1,2,3))",
                                        "(1,,3)",    "(a,b,c)", "(1,2,3)x",   "(1e999,0,0)",
                                        "(nan,0,0)", "(1;2;3)", "(1, 2 3, 4)"};
  for (const auto& text : bad) EXPECT_FALSE(text_to_pos(text)) << text;
  // The three numbers come back exactly because each has no more than fourteen significant digits;
  // 1/3 would not, as the Write test shows it cut.
  auto back = text_to_pos(pos_to_text({0.1, -123.456, 1e10}));
  EXPECT_EQ(back, (P{0.1, -123.456, 1e10}));
}

}  // namespace
}  // namespace engine
