#include "engine/core/settings.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Conf = std::map<std::string, std::string>;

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
    EXPECT_EQ(s.get_bool("flag", true), c.value.value_or(true)) << c.text;
    EXPECT_EQ(s.get_bool("flag", false), c.value.value_or(false)) << c.text;
  }
  Settings empty;
  EXPECT_TRUE(empty.get_bool("absent", true));
  EXPECT_FALSE(empty.get("absent").has_value());
}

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
    EXPECT_EQ(s.get_number("n", -1), c.value.value_or(-1)) << c.text;
  }
  Settings s(Conf{{"i", "12.9"}, {"neg", "-3.5"}, {"huge", "1e30"}});
  EXPECT_EQ(s.get_int("i", 0), 12);
  EXPECT_EQ(s.get_int("neg", 0), -3);
  EXPECT_EQ(s.get_int("huge", 5), 5);
}

TEST(SettingsTest, PlatformKeysReadTheirDefaultsWhenUnset) {
  Settings s(Conf{{"active_block_range", "5"}});
  EXPECT_EQ(s.get_int("active_block_range", 0), 5);
  EXPECT_EQ(s.get_number("day_length", 0), 1200);
  EXPECT_EQ(s.get("default_privileges"), "interact, shout");
  EXPECT_EQ(s.get("admin_name"), "");
  EXPECT_FALSE(s.get_bool("creative_mode", true));
  EXPECT_TRUE(s.get_bool("enable_damage", false));
  EXPECT_EQ(s.get_number("movement_gravity", 0), 9.81);
  EXPECT_FALSE(s.get("static_spawnpoint").has_value());
  EXPECT_FALSE(s.has("day_length"));
  s.set("day_length", "60");
  EXPECT_EQ(s.get_number("day_length", 0), 60);
}

TEST(SettingsTest, ConfTextRoundTrips) {
  std::map<std::string, std::string> values = {
      {"plain", "value with = sign"}, {"pkg:key.sub", "1"},   {"empty", ""},
      {"lines", "first\nsecond"},     {"padded", "  kept  "},
  };
  EXPECT_EQ(Settings::parse_conf(Settings::write_conf(values)), values);
  auto parsed = Settings::parse_conf("# comment\n\n  a = 1 \r\nno equals sign\n = nameless\nb=2\n");
  EXPECT_EQ(parsed, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
}  // namespace engine
