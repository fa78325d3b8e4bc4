// Scripted runs of the built program (with the test game), as an operator would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/world_files.h"
#include "engine/testing/fixtures.h"

namespace quarry {
namespace {

using engine::testing::TempFolder;

struct RunResult {
  int status = -1;  // exit status, -1 when killed
  std::string out, err;
};

// Runs the program with the arguments and the text on standard input.
RunResult run_program(const std::vector<std::string>& args, const std::string& input,
                      const std::filesystem::path& dir) {
  const std::filesystem::path in = dir / "stdin.txt", out = dir / "stdout.txt",
                              err = dir / "stderr.txt";
  engine::write_file_atomic(in, input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(in.c_str(), "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
        !freopen(err.c_str(), "w", stderr))
      _exit(100);
    std::vector<char*> argv;
    std::string program = QUARRY_TEST_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(101);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = engine::read_whole_file(out).value_or("");
  r.err = engine::read_whole_file(err).value_or("");
  return r;
}

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(Program, AScriptedBlockIsThereInTheNextRun) {
  TempFolder dir;
  const std::string world = (dir.path() / "world").string();
  engine::write_file_atomic(dir.path() / "first.txt", "setnode 5 5 5 quarry_test:block\nquit\n");
  engine::write_file_atomic(dir.path() / "second.txt", "node 5 5 5\n");
  RunResult first = run_program({"--world", world, "--script", (dir.path() / "first.txt").string()},
                                "", dir.path());
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(has_line(first.out, "(5,5,5) set to quarry_test:block")) << first.out;
  RunResult second = run_program(
      {"--world", world, "--script", (dir.path() / "second.txt").string()}, "", dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("(5,5,5) quarry_test:block light="), std::string::npos) << second.out;
}

TEST(Program, TheConsoleReadsStandardInputUntilQuitOrItsEnd) {
  TempFolder dir;
  const std::string world = (dir.path() / "world").string();
  RunResult r =
      run_program({"--world", world},
                  "time 12000\nsetnode 1 1 1 quarry_test:block\nquit\nnode 1 1 1\n", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "(1,1,1) set to quarry_test:block")) << r.out;
  EXPECT_EQ(r.out.find("(1,1,1) quarry_test:block"), std::string::npos)
      << "a request after quit ran";
  // The end of the input ends the session cleanly too.
  RunResult eof = run_program({"--world", world}, "node 1 1 1", dir.path());
  EXPECT_EQ(eof.status, 0) << eof.err;
  EXPECT_NE(eof.out.find("(1,1,1) quarry_test:block"), std::string::npos) << eof.out;
}

TEST(Program, BatchStepsAdvanceTheSavedGameTime) {
  TempFolder dir;
  const std::string world = (dir.path() / "world").string();
  RunResult r = run_program({"--world", world, "--steps", "40", "--seed", "77"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  auto env = engine::read_whole_file(dir.path() / "world" / "environment.conf");
  ASSERT_TRUE(env);
  EXPECT_NE(env->find("game_time = 2"), std::string::npos) << *env;
  auto gen = engine::read_whole_file(dir.path() / "world" / "generator.conf");
  ASSERT_TRUE(gen);
  EXPECT_NE(gen->find("seed = 77\n"), std::string::npos) << *gen;
}

TEST(Program, SettingsComeFromQuarryConfAndSetFlags) {
  TempFolder dir;
  const std::filesystem::path world = dir.path() / "world";
  std::filesystem::create_directories(world);
  engine::write_file_atomic(world / "quarry.conf", "day_length = 100\nmap_save_interval = 1000\n");
  engine::write_file_atomic(dir.path() / "s.txt", "step 10s\ntime\n");
  RunResult r = run_program({"--world", world.string(), "--set", "day_length=10", "--script",
                             (dir.path() / "s.txt").string()},
                            "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // 10 s of a 10 s day: a whole day later, back at 6:00.
  EXPECT_TRUE(has_line(r.out, "time of day 6000 (6:00), day 1, game time 10")) << r.out;
}

// True when the lines appear in the text as whole lines, in this order.
bool has_lines_in_order(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  const std::string all = "\n" + text;
  for (const std::string& l : lines) {
    at = all.find("\n" + l + "\n", at);
    if (at == std::string::npos) return false;
    at += l.size() + 1;
  }
  return true;
}

// A local game's first player may do everything and later ones get default_privileges;
// on a server (--server) players have only what an operator grants.
TEST(Program, LocalGamesAndServersGiveTheirPlayersTheirPrivileges) {
  struct Case {
    const char* what;
    std::vector<std::string> flags;
    const char* script;
    std::vector<std::string> printed;  // in this order
  };
  const char* two = "join alice\njoin bob\n/clearinv bob\nas bob\n/clearinv alice\n";
  const Case cases[] = {
      {"a local game: the first join",
       {},
       two,
       {"chat: Cleared the inventory of bob.", "current player: bob",
        "chat: Missing privileges: server"}},
      {"a server: nobody",
       {"--server"},
       two,
       {"chat: Missing privileges: server", "current player: bob",
        "chat: Missing privileges: server"}},
      {"a server: what the operator grants",
       {"--server"},
       "join alice\njoin bob\n/clearinv bob\nas *\n/grant alice server\nas alice\n/clearinv bob\n",
       {"chat: Missing privileges: server", "current player: (none)", "current player: alice",
        "chat: Cleared the inventory of bob."}},
      {"a server: admin_name",
       {"--server", "--set", "admin_name=bob"},
       two,
       {"chat: Missing privileges: server", "current player: bob",
        "chat: Cleared the inventory of alice."}},
      {"a local game: --name joins before the script",
       {"--name", "carol"},
       "as\njoin alice\n/clearinv alice\nas alice\n/clearinv carol\n",
       {"current player: carol", "chat: Cleared the inventory of alice.", "current player: alice",
        "chat: Missing privileges: server"}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    engine::write_file_atomic(dir.path() / "s.txt", c.script);
    std::vector<std::string> args = {"--world", (dir.path() / "world").string(), "--script",
                                     (dir.path() / "s.txt").string()};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult r = run_program(args, "", dir.path());
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_TRUE(has_lines_in_order(r.out, c.printed)) << c.what << "\n" << r.out;
  }
}

// What a step raised is printed with it, before the next request is read: the log line of
// a timer and the sound it plays come before the step's own line and the script's end.
TEST(Program, WhatAStepRaisedIsPrintedAsItGoes) {
  TempFolder dir;
  engine::write_file_atomic(dir.path() / "s.txt",
                            "join ana\nsetnode 3 3 3 quarry_test:timer\nstep 11s\nquit\n");
  RunResult r = run_program(
      {"--world", (dir.path() / "world").string(), "--script", (dir.path() / "s.txt").string()}, "",
      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(
      has_lines_in_order(r.out, {"(3,3,3) set to quarry_test:timer", "timer fired at game time 10",
                                 "sound quarry_test_tick", "game time 11"}))
      << r.out;
}

TEST(Program, BadFlagsUnreadableWorldsAndOtherGamesFailWithAMessage) {
  TempFolder dir;
  const std::string world = (dir.path() / "world").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  ASSERT_EQ(
      run_program({"--world", world, "--game", "tutorial", "--steps", "1"}, "", dir.path()).status,
      0);
  engine::write_file_atomic(dir.path() / "file", "x");
  const Case cases[] = {
      {{"--bogus"}, 2, "quarry: unknown flag \"--bogus\""},
      {{"--steps", "many"}, 2, "quarry: --steps needs a whole number"},
      {{"--world", world, "--game", "survival"},
       1,
       "belongs to the game \"tutorial\", not \"survival\""},
      {{"--world", (dir.path() / "file").string()}, 1, "is not a folder"},
      {{"--world", world, "--script", (dir.path() / "missing.txt").string()},
       1,
       "cannot read the script"},
  };
  for (const Case& c : cases) {
    RunResult r = run_program(c.args, "quit\n", dir.path());
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quarry
