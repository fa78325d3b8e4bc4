/*
 * Drives the console one request line at a time and compares the lines it printed, mostly word for
 * word, so a changed message breaks a test here. A request goes through run_line() to the server
 * of a test world, and its output lands in the world's printed() list, from which the helper cuts
 * the new part. Each test builds its own world, so nothing carries over between tests, but within
 * a test the requests share one world and clock. Several tables therefore depend on the order of
 * their rows.
 */
#include "app/console.h"

#include <gtest/gtest.h>

#include "app/testdata/test_game.h"
#include "engine/map/map.h"
#include "engine/testing/fixtures.h"

namespace quarry {
namespace {

using engine::testing::TestWorld;

// A console on a world of the test game; run() gives the lines a request printed.
struct Session {
  // Declared before the console, which is built from this world's server: members are initialised
  // in this order and destroyed in reverse, so the console goes first.
  std::unique_ptr<TestWorld> world =
      std::make_unique<TestWorld>(testdata::test_game_packages("survival"));
  std::unique_ptr<Console> console = std::make_unique<Console>(world->server());

  std::vector<std::string> run(const std::string& line) {
    // printed() holds the output of the whole session, so its size before the request marks where
    // this request's lines start. With 7 lines before and 9 after, the result is the last 2; a
    // silent request gives an empty list.
    const size_t before = world->printed().size();
    console->run_line(line);
    std::vector<std::string> all = world->printed();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  }
  // The console is dropped before the world restarts and a new one is built on the server the
  // world has afterwards. The function returns void because ASSERT_TRUE leaves it with a plain
  // return.
  void restart() {
    console.reset();
    ASSERT_TRUE(world->restart());
    console = std::make_unique<Console>(world->server());
  }
};

using Lines = std::vector<std::string>;

TEST(Console, SetnodeThenNodeAcrossARestart) {
  Session s;
  ASSERT_TRUE(s.world->ok());
  EXPECT_EQ(s.run("setnode 5 5 5 quarry_test:block 3"), Lines{"(5,5,5) set to quarry_test:block"});
  s.run("quit");
  EXPECT_TRUE(s.console->quit_requested());
  s.restart();
  const Lines out = s.run("node 5 5 5");
  ASSERT_EQ(out.size(), 1u);
  // rfind with position 0 matches only at the start of the line, so this is a prefix test; the
  // light value after it is left open.
  EXPECT_EQ(out[0].rfind("(5,5,5) quarry_test:block light=", 0), 0u) << out[0];
  EXPECT_NE(out[0].find(" state=3"), std::string::npos) << out[0];
}

// node names the two values of the stored light byte and the light a player sees there
// now, which follows the time of day.
TEST(Console, NodePrintsTheStoredLightAndTheLightSeenNow) {
  Session s;
  s.run("setnode 5 5 5 quarry_test:block");
  struct Case {
    const char* time;
    const char* printed;
  };
  // Only the last light value differs between the rows: the stored sun light stays 15 at midnight,
  // while the light seen falls from 15 to 4.
  const Case cases[] = {
      {"time 12:00", "(5,6,5) air light=15 (sun 15, block 0, seen now 15) state=0"},
      {"time 0:00", "(5,6,5) air light=15 (sun 15, block 0, seen now 4) state=0"},
  };
  for (const Case& c : cases) {
    s.run(c.time);
    EXPECT_EQ(s.run("node 5 6 5"), Lines{c.printed}) << c.time;
  }
}

TEST(Console, NodeWithMetadataPrintsTheTableAndTheTimer) {
  Session s;
  s.run("setnode 1 2 3 quarry_test:timer");  // starts a 10 s timer
  // The text is put straight into the map's metadata, so the request under test only has to read
  // it. No step runs in between, which is why the timer still shows elapsed 0.
  s.world->server().map().meta({1, 2, 3})->set_string("infotext", "hello");
  const Lines out = s.run("node -m 1 2 3");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], "meta: return {fields = {infotext = \"hello\"}, inventory = {}}");
  EXPECT_EQ(out[2], "timer: timeout 10, elapsed 0");
}

TEST(Console, DefPrintsTheDefinitionOrUnknownItem) {
  Session s;
  const Lines out = s.run("def quarry_test:block");
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], "quarry_test:block (block)");
  EXPECT_EQ(out[1], "  description: Test Block");
  EXPECT_EQ(out[2], "  groups: test_group=1");
  EXPECT_EQ(s.run("def quarry_test:nothing"),
            Lines{"unknown item quarry_test:nothing (find quarry_test:nothing lists the items "
                  "whose name or description holds it)"});
}

TEST(Console, TimeReadsAndSetsTheTimeOfDay) {
  Session s;
  struct Case {
    const char* request;
    const char* printed;
  };
  // The rows run in order on one world: the bare "time" reads the 0 that the row before it set. An
  // hour is 1000 units, so 6:30 is 6 * 1000 + 500 = 6500. Setting the time leaves day and game
  // time at 0, and minutes need two digits, so 6:7 is refused.
  const Case cases[] = {
      {"time 18000", "time of day 18000 (18:00), day 0, game time 0"},
      {"time 6:30", "time of day 6500 (6:30), day 0, game time 0"},
      {"time 0", "time of day 0 (0:00), day 0, game time 0"},
      {"time", "time of day 0 (0:00), day 0, game time 0"},
      {"time 25:00", "usage: time [0..24000 | H:MM]"},
      {"time 24001", "usage: time [0..24000 | H:MM]"},
      {"time 6:7", "usage: time [0..24000 | H:MM]"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.run(c.request), Lines{c.printed}) << c.request;
}

TEST(Console, StepAdvancesStepsOrSecondsOfGameTime) {
  Session s;
  // A step is 0.05 s, so 20 steps make 1 s, and each later line adds to the total: 1 + 2.5 = 3.5.
  // The two refused requests add nothing, so the last one ends at 3.5 + 1005 * 0.05 = 53.75.
  EXPECT_EQ(s.run("step 20"), Lines{"game time 1"});
  EXPECT_EQ(s.world->server().step_count(), 20u);
  EXPECT_EQ(s.run("step 2.5s"), Lines{"game time 3.5"});
  EXPECT_EQ(s.run("step 0"), Lines{"game time 3.5"});
  EXPECT_EQ(s.run("step -3"), Lines{"usage: step N (N steps, 0 or more)"});
  EXPECT_EQ(s.run("step xs"), Lines{"usage: step Ns (N seconds, 0 or more)"});
  // No float noise: 1005 steps of 0.05 s add up to 50.249999999999 in binary.
  EXPECT_EQ(s.run("step 1005"), Lines{"game time 53.75"});
}

// A step that takes long in real time tells how far it is, every few seconds; the clock
// here is the test's, one second a reading.
TEST(Console, ALongStepPrintsItsProgress) {
  Session s;
  double now = 0;
  // The clock returns the old value and then adds one, so readings go 0, 1, 2 and the progress
  // lines fall on fixed steps whatever the machine's speed. The lambda refers to the local
  // variable, so the clock may be read only while that is in scope.
  s.console->set_wall_clock([&now] { return now++; });
  EXPECT_EQ(s.run("step 20"),
            (Lines{"step: 5 of 20 steps, game time 0.25, 0 map chunks generated",
                   "step: 10 of 20 steps, game time 0.5, 0 map chunks generated",
                   "step: 15 of 20 steps, game time 0.75, 0 map chunks generated", "game time 1"}));
  // 0.2 s is 4 steps, fewer than the 5 after which the first progress line came above.
  now = 0;
  EXPECT_EQ(s.run("step 0.2s"), (Lines{"game time 1.2"})) << "short: no progress line";
}

// A join into fresh terrain: the step that generates its surroundings says how many map
// chunks it makes before it does.
TEST(Console, AStepThatGeneratesManyChunksSaysSo) {
  engine::testing::TestWorldOptions o;
  o.packages = testdata::test_game_packages("survival");
  // A keep range generated at once in its step (background generation keeps no step waiting).
  o.settings = {{"mg_name", "flat"}, {"mapgen_chunks_per_step", "0"}};
  // Session takes no world options, so this test builds world and console itself and cuts the
  // output by hand. The count is taken after the join, which keeps the join's own lines out of the
  // comparison.
  engine::testing::TestWorld world(o);
  Console console(world.server());
  console.run_line("join ana");
  const size_t before = world.printed().size();
  console.run_line("step 1");
  const std::vector<std::string> all = world.printed();
  const std::vector<std::string> out(all.begin() + static_cast<long>(before), all.end());
  ASSERT_EQ(out.size(), 2u) << ::testing::PrintToString(out);
  EXPECT_EQ(out[0].rfind("generating ", 0), 0u) << out[0];
  EXPECT_NE(out[0].find(" map chunks around the players (this step takes a while)"),
            std::string::npos)
      << out[0];
  EXPECT_EQ(out[1], "game time 0.05");
}

// find lists the items whose name or description holds the text, whatever its case.
TEST(Console, FindListsItemsByNameOrDescription) {
  Session s;
  struct Case {
    const char* request;
    Lines printed;
  };
  // "find BLOCK" finds the timer through its description, Timer Block, while "find quarry_test:b"
  // can match only a name.
  const Case cases[] = {
      {"find timer", {"quarry_test:timer  Timer Block"}},
      {"find BLOCK", {"quarry_test:block  Test Block", "quarry_test:timer  Timer Block"}},
      {"find quarry_test:b", {"quarry_test:block  Test Block"}},
      {"find furnace", {"no item's name or description holds furnace"}},
  };
  for (const Case& c : cases) EXPECT_EQ(s.run(c.request), c.printed) << c.request;
}

TEST(Console, BadRequestsPrintTheirUsageAndChangeNothing) {
  Session s;
  struct Case {
    const char* request;
    const char* printed;
  };
  // A coordinate too large to parse gives the usage line, but 99999 parses and gets the message
  // about the world's limit. 256 is the first PARAM2 above the range. In the arrow key row the
  // escape and delete bytes each become '?', and the x after the blank is a separate word, so it
  // is not part of the name shown.
  const Case cases[] = {
      {"setnode 1 2 quarry_test:block", "usage: setnode X Y Z NAME [PARAM2]"},
      {"setnode 1 2 3 quarry_test:nothing", "unknown block quarry_test:nothing"},
      {"setnode 1 2 3 quarry_test:block 256", "PARAM2 must be a whole number 0-255"},
      {"setnode 1 2 3.5 quarry_test:block", "usage: setnode X Y Z NAME [PARAM2]"},
      {"node 1 2", "usage: node [-m] X Y Z"},
      {"node 1 2 3 4", "usage: node [-m] X Y Z"},
      {"node 99999999999 2 3", "usage: node [-m] X Y Z"},
      {"def", "usage: def NAME"},
      {"dance", "unknown request dance (help lists them)"},
      // Arrow keys and backspace typed into the line do not garble the terminal.
      {"\x1b[A\x7f x", "unknown request ?[A? (help lists them)"},
      {"node 0 99999 0",
       "(0,99999,0) is outside the world (its limit is 31000 blocks from the origin on each "
       "axis)"},
      {"find", "usage: find TEXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.run(c.request), Lines{c.printed}) << c.request;
  EXPECT_TRUE(s.run("").empty());
  EXPECT_TRUE(s.run("# a comment").empty());
  EXPECT_FALSE(s.console->quit_requested());
}

TEST(Console, ChatCommandsRunAsTheAdminWhenNoPlayerIsSelected) {
  Session s;
  const Lines out = s.run("/time 12:00");
  ASSERT_FALSE(out.empty());
  // The clock holds the time as a fraction of a day, so 12:00 is 12 / 24 = 0.5, unlike the 0 to
  // 24000 of the time request.
  EXPECT_DOUBLE_EQ(s.world->server().clock().time_of_day(), 0.5);
  const Lines unknown = s.run("/nosuchcommand x");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0], "Unknown command: /nosuchcommand");
}

TEST(Console, LaterModulesAddTheirOwnRequests) {
  Session s;
  s.console->add_request(
      "echo", Request{"echo TEXT", "print the text", [](Console& c, const RequestLine& l) {
                        c.print(l.rest + " (" + std::to_string(l.words.size()) + " words)");
                      }});
  // words counts the request's own name, hence 3. rest starts after the blanks that follow the
  // name and keeps the others as typed: its trailing blank and the one the handler adds make the
  // two before the bracket.
  EXPECT_EQ(s.run("  echo   two  words "), Lines{"two  words  (3 words)"});
  const Lines help = s.run("help");
  EXPECT_NE(std::find(help.begin(), help.end(), "echo TEXT: print the text"), help.end());
}

TEST(Console, SaveWritesTheWorldAndQuitAsksToStop) {
  Session s;
  EXPECT_EQ(s.run("save"), Lines{"world saved"});
  EXPECT_FALSE(s.console->quit_requested());
  // quit only raises a flag; run_line() returns as usual, and whoever feeds the console has to
  // check quit_requested() and stop.
  s.run("quit");
  EXPECT_TRUE(s.console->quit_requested());
}

}  // namespace
}  // namespace quarry
