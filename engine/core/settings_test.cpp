/*
 * Exercises the settings store with tables of input texts and expected results. The same text goes
 * through the static parsers and through the typed reads of a Settings object, so a parse failure
 * and the fallback to the caller's default are checked together. Other tests write configuration
 * text and parse it back, look at the messages for lines or values that are refused, and follow
 * the notes kept about which keys were read. Each test builds its own objects, so the tests do not
 * depend on their order.
 */
#include "engine/core/settings.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Conf = std::map<std::string, std::string>;

// Case and surrounding blanks do not matter (" Yes " is true, "OFF" is false), but the whole word
// must match: "truex" is no boolean, and neither is the number 2.
TEST(SettingsTest, BooleanTexts) {
  struct Case {
    const char* text;
    std::optional<bool> value;
  };
  const Case cases[] = {
      {"true", true},
      {"yes", true},
      {"on", true},
      {"1", true},
      {" Yes ", true},
      {"false", false},
      {"no", false},
      {"off", false},
      {"0", false},
      {"OFF", false},
      {"", std::nullopt},
      {"2", std::nullopt},
      {"maybe", std::nullopt},
      {"truex", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Settings::parse_bool(c.text), c.value) << c.text;
    Settings s(Conf{{"flag", c.text}});
    // Reading with both defaults tells a parsed value from a fallback: "off" gives false both
    // times, while "maybe" gives true and then false.
    EXPECT_EQ(s.get_bool("flag", true), c.value.value_or(true)) << c.text;
    EXPECT_EQ(s.get_bool("flag", false), c.value.value_or(false)) << c.text;
  }
  Settings empty;
  EXPECT_TRUE(empty.get_bool("absent", true));
  EXPECT_FALSE(empty.get("absent").has_value());
}

// The whole text must be one finite decimal number. "nan", "inf", "0x10" and "1e999" are listed
// because strtod-like parsers accept them or turn them into infinity.
TEST(SettingsTest, NumberTexts) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {" -2e3 ", -2000},
      {"+4", 4},
      {".5", 0.5},
      {"7.", 7},
      {"1E2", 100},
      {"\t3\t", 3},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
      {"12abc", std::nullopt},
      {"", std::nullopt},
      {"1 2", std::nullopt},
      {"e5", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Settings::parse_number(c.text), c.value) << c.text;
    Settings s(Conf{{"n", c.text}});
    // No case parses to -1, so getting -1 here can only mean the default was used.
    EXPECT_EQ(s.get_number("n", -1), c.value.value_or(-1)) << c.text;
  }
  // get_int cuts towards zero: 12.9 gives 12 and -3.5 gives -3, where rounding down would give -4.
  // 1e30 does not fit in int64_t, so the default 5 comes back.
  Settings s(Conf{{"i", "12.9"}, {"neg", "-3.5"}, {"huge", "1e30"}});
  EXPECT_EQ(s.get_int("i", 0), 12);
  EXPECT_EQ(s.get_int("neg", 0), -3);
  EXPECT_EQ(s.get_int("huge", 5), 5);
}

TEST(SettingsTest, PlatformKeysReadTheirDefaultsWhenUnset) {
  Settings s(Conf{{"active_block_range", "5"}});
  EXPECT_EQ(s.get_int("active_block_range", 0), 5);
  // The platform default wins over the default passed by the caller: 1200, not 0. The checks below
  // also pass a default that differs from the expected value, to show the same.
  EXPECT_EQ(s.get_number("day_length", 0), 1200);
  EXPECT_EQ(s.get("default_privileges"), "interact, shout");
  EXPECT_EQ(s.get("admin_name"), "");
  EXPECT_FALSE(s.get_bool("creative_mode", true));
  EXPECT_TRUE(s.get_bool("enable_damage", false));
  EXPECT_EQ(s.get_number("movement_gravity", 0), 9.81);
  // A platform key need not have a default; this one stays absent until it is set.
  EXPECT_FALSE(s.get("static_spawnpoint").has_value());
  // has() looks at stored values only, so a key that reads as 1200 through its default still
  // counts as not set.
  EXPECT_FALSE(s.has("day_length"));
  s.set("day_length", "60");
  EXPECT_EQ(s.get_number("day_length", 0), 60);
}

TEST(SettingsTest, ConfTextRoundTrips) {
  // Values that a plain "key = value" line would damage: a second '=', a line break inside the
  // value, and blanks at both ends.
  std::map<std::string, std::string> values = {
      {"plain", "value with = sign"}, {"pkg:key.sub", "1"},   {"empty", ""},
      {"lines", "first\nsecond"},     {"padded", "  kept  "},
  };
  EXPECT_EQ(Settings::parse_conf(Settings::write_conf(values)), values);
  // Keys and values are trimmed, including the '\r' of a Windows line end. Without a problems list
  // the two bad lines are dropped silently.
  auto parsed = Settings::parse_conf("# comment\n\n  a = 1 \r\nno equals sign\n = nameless\nb=2\n");
  EXPECT_EQ(parsed, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

// Lines that are neither blank, a comment nor "key = value" are skipped, and each is named
// by its line number so that the operator can find it.
TEST(SettingsTest, ConfLinesThatAreNoSettingAreNamedByLine) {
  std::vector<std::string> problems;
  const auto parsed = Settings::parse_conf(
      "a = 1\nday_length 100\n# fine\n = nameless\n\nb = 2\nlong = \"\"\"\nnever closed\n",
      &problems);
  // A value whose closing quotes are missing is still kept, with the text up to the end and
  // without the last line break.
  EXPECT_EQ(parsed,
            (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"long", "never closed"}}));
  // Blank and comment lines count towards the numbers, so the nameless line is 4. An unclosed
  // value is reported at the line that opens it, 7, not where the text ends.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "line 2: \"day_length 100\" is not KEY = VALUE; skipped",
                          "line 4: \"= nameless\" has no key before the '='; skipped",
                          "line 7: the value of long opened with \"\"\" is never closed; it runs "
                          "to the end"}));
  problems.clear();
  Settings::parse_conf("a = 1\r\n# c\n\n", &problems);
  EXPECT_TRUE(problems.empty());
}

// The platform's booleans and the log level must read as what they are: a typo stops the
// start instead of silently meaning the default.
TEST(SettingsTest, PlatformValuesMustReadAsTheirKind) {
  struct Case {
    Conf values;
    std::string problem;  // "" when fine
  };
  const Case cases[] = {
      {{{"map_save_in_background", "maybe"}},
       "map_save_in_background = maybe is not a boolean (true or false; also yes/no, on/off, "
       "1/0)"},
      {{{"map_accept_older", "yes"}}, ""},
      {{{"creative_mode", "On"}, {"enable_damage", "0"}}, ""},
      {{{"strict_settings", "sure"}}, "strict_settings = sure is not a boolean"},
      {{{"log_level", "verbos"}}, "log_level = verbos is not a log level"},
      {{{"log_level", "none"}}, ""},
      {{{"active_block_range", "200"}}, "active_block_range = 200 is outside 0 to 8"},
      {{{"some_game_flag", "maybe"}}, ""},  // the game's own keys are checked once it has loaded
  };
  for (const Case& c : cases) {
    const std::string got = Settings::check_values(c.values);
    // A refusal only has to start with the expected text, so a case may leave out the tail of the
    // message, as the one for strict_settings does.
    if (c.problem.empty())
      EXPECT_EQ(got, "") << c.values.begin()->first;
    else
      EXPECT_EQ(got.rfind(c.problem, 0), 0u) << got;
  }
}

// The keys that code reads are noted with how they were read, until recording stops;
// declared keys are known as well.
TEST(SettingsTest, ReadKeysAreNotedUntilRecordingStops) {
  Settings s(Conf{{"flag", "true"}});
  // Holding a value is not a read: the key is unknown to the notes until something asks for it.
  EXPECT_FALSE(s.uses("flag"));
  s.get_bool("flag", false);
  s.get_number("speed", 1);
  s.get_int("count", 1);
  s.get("text");
  s.has("asked");
  // Reads of one key add up as bits: kReadAsBool (2) and kReadAsText (1) give 3.
  s.get_bool("both", false);
  s.get("both");
  s.declare("later", Settings::kReadAsBool);
  s.stop_recording();
  // This read comes after the stop, so the key must stay unknown, unlike "asked", which is known
  // with 0 uses.
  s.get_bool("after", false);
  struct Case {
    const char* key;
    std::optional<unsigned> uses;
  };
  const Case cases[] = {
      {"flag", Settings::kReadAsBool},
      {"speed", Settings::kReadAsNumber},
      {"count", Settings::kReadAsNumber},
      {"text", Settings::kReadAsText},
      {"asked", 0u},
      {"both", Settings::kReadAsBool | Settings::kReadAsText},
      {"later", Settings::kReadAsBool},
      {"after", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(s.uses(c.key), c.uses) << c.key;
  EXPECT_TRUE(Settings::is_platform_key("map_accept_older"));
  EXPECT_TRUE(Settings::is_platform_key("mapgen_threads"));
  EXPECT_TRUE(Settings::is_platform_key("static_spawnpoint"));
  EXPECT_FALSE(Settings::is_platform_key("no_such_setting"));
}

}  // namespace
}  // namespace engine
