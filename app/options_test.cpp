/*
 * Tests the command-line parser directly, without starting the program: both ways of giving a
 * value, the defaults, and the error text of each kind of mistake.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace quarry {
namespace {

TEST(Options, FlagsTakeTheirValueAsTheNextWordOrAfterAnEqualsSign) {
  // Mixes both forms on purpose. "-5" passes as a seed because only a leading "--" marks a flag,
  // and "a=b=c" must split at its first '='.
  ParsedOptions p = parse_options({"--world", "w1", "--game=tutorial", "--seed", "-5", "--set",
                                   "a=b=c", "--set=map_save_interval=3", "--steps", "12",
                                   "--script", "s.txt", "--name", "ana", "--server"});
  // Fatal, because the next line dereferences the optional; the parser's error is printed on
  // failure.
  ASSERT_TRUE(p.options) << p.error;
  const Options& o = *p.options;
  EXPECT_EQ(o.world, "w1");
  EXPECT_EQ(o.game, "tutorial");
  EXPECT_EQ(o.seed, "-5");
  EXPECT_EQ(o.settings, (std::vector<std::pair<std::string, std::string>>{
                            {"a", "b=c"}, {"map_save_interval", "3"}}));
  EXPECT_EQ(o.steps, 12);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.name, "ana");
  EXPECT_TRUE(o.server);
}

// An empty argument list is valid, and the optional settings must stay absent rather than take
// some value.
TEST(Options, DefaultsNeedNoFlags) {
  ParsedOptions p = parse_options({});
  ASSERT_TRUE(p.options);
  EXPECT_EQ(p.options->world, "worlds/default");
  EXPECT_FALSE(p.options->game);
  EXPECT_FALSE(p.options->steps);
  EXPECT_FALSE(p.options->script);
  EXPECT_FALSE(p.options->server) << "a local game unless --server";
}

TEST(Options, BadFlagsGiveAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The 21-letter name is one past the limit of 20, and "--script=--name" shows that a flag-like
  // value is refused after '=' as well.
  const Case cases[] = {
      {{"--wrold", "x"}, "unknown flag \"--wrold\""},
      {{"--game", "creative"}, "--game must be survival or tutorial, not \"creative\""},
      {{"--steps", "-1"}, "--steps needs a whole number >= 0"},
      {{"--steps", "12x"}, "--steps needs a whole number >= 0"},
      {{"--set", "novalue"}, "--set needs KEY=VALUE"},
      {{"--set", "=x"}, "--set needs KEY=VALUE"},
      {{"--world"}, "--world needs a value"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--name="}, "--name needs a player name"},
      {{"--name", "bad name!"}, "--name must be 1 to 20 letters"},
      {{"--name", std::string(21, 'a')}, "--name must be 1 to 20 letters"},
      {{"--server=yes"}, "--server takes no value"},
      {{"--world", "--steps", "3"}, "--world needs a value, not the flag \"--steps\""},
      {{"--script=--name"}, "--script needs a value, not the flag \"--name\""},
      {{"--set", "--seed"}, "--set needs a value, not the flag \"--seed\""},
  };
  for (const Case& c : cases) {
    ParsedOptions p = parse_options(c.args);
    EXPECT_FALSE(p.options) << c.message;
    // Looks for a part of the message, so a case may leave out its tail, such as the quoted value.
    EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
  }
}

}  // namespace
}  // namespace quarry
