// Scripted runs of the built program (with the test game), as an operator would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "engine/core/world_files.h"
#include "engine/testing/fixtures.h"

namespace quarry {
namespace {

using engine::testing::TempFolder;

struct RunResult {
  int status = -1;  // exit status, -1 when killed
  std::string out, err;
};

// Starts the program with the arguments and the text on standard input; `in_child` runs in
// the new process before the program starts (limits for it).
pid_t start_program(const std::vector<std::string>& args, const std::string& input,
                    const std::filesystem::path& dir, const std::function<void()>& in_child = {}) {
  const std::filesystem::path in = dir / "stdin.txt", out = dir / "stdout.txt",
                              err = dir / "stderr.txt";
  engine::write_file_atomic(in, input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (in_child) in_child();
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
  return pid;
}

// Waits for the program that start_program started and reads what it printed.
RunResult finish_program(pid_t pid, const std::filesystem::path& dir) {
  const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = engine::read_whole_file(out).value_or("");
  r.err = engine::read_whole_file(err).value_or("");
  return r;
}

// Runs the program with the arguments and the text on standard input.
RunResult run_program(const std::vector<std::string>& args, const std::string& input,
                      const std::filesystem::path& dir,
                      const std::function<void()>& in_child = {}) {
  return finish_program(start_program(args, input, dir, in_child), dir);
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

// Every file of the folder with its bytes (a folder shows as one).
std::map<std::string, std::string> files_of(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
    out[e.path().filename().string()] =
        e.is_regular_file() ? engine::read_whole_file(e.path()).value_or("(unreadable)")
                            : "(folder)";
  return out;
}

void set_byte(const std::filesystem::path& file, size_t offset, unsigned char value) {
  std::string bytes = engine::read_whole_file(file).value_or("");
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = static_cast<char>(value);
  ASSERT_TRUE(engine::write_file_atomic(file, bytes));
}

// A world made by one run with a player, so that its map holds sections and its save
// generation is recorded.
std::filesystem::path made_world(const std::filesystem::path& dir) {
  const std::filesystem::path world = dir / "world";
  engine::write_file_atomic(dir / "make.txt",
                            "join ana\nsetnode 1 2 3 quarry_test:block\nstep 5\n");
  EXPECT_EQ(
      run_program({"--world", world.string(), "--script", (dir / "make.txt").string()}, "", dir)
          .status,
      0);
  return world;
}

// A world that cannot be used is refused with its reason and exit status 1, and its files
// are left as they were; map_accept_older opens an older map anyway and says so.
TEST(Program, UnusableWorldsAreRefusedWithTheReason) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& world, const fs::path& dir)> damage;
    std::vector<std::string> flags;
    int status;
    std::vector<std::string> messages;  // on standard error (status 1) or output (0)
  };
  auto truncate_map = [](const fs::path& w, const fs::path&) {
    fs::resize_file(w / "map.sqlite", fs::file_size(w / "map.sqlite") / 2);
  };
  // The map as it was after the first run, under a world that saved once more since.
  auto older_map = [](const fs::path& w, const fs::path& dir) {
    fs::copy_file(w / "map.sqlite", dir / "old.sqlite");
    engine::write_file_atomic(dir / "more.txt", "setnode 4 4 4 quarry_test:block\n");
    ASSERT_EQ(run_program({"--world", w.string(), "--script", (dir / "more.txt").string()}, "", dir)
                  .status,
              0);
    fs::copy_file(dir / "old.sqlite", w / "map.sqlite", fs::copy_options::overwrite_existing);
  };
  const Case cases[] = {
      {"a damaged map database",
       truncate_map,
       {},
       1,
       {"map.sqlite cannot be used; the world is not opened"}},
      {"an empty map",
       [](const fs::path& w, const fs::path&) { fs::resize_file(w / "map.sqlite", 0); },
       {},
       1,
       {"map.sqlite is empty but", "map.generation records save generation 1 (the map has 0)",
        "map_accept_older"}},
      {"a missing map",
       [](const fs::path& w, const fs::path&) { fs::remove(w / "map.sqlite"); },
       {},
       1,
       {"map.sqlite is missing but"}},
      {"an older map", older_map, {}, 1, {"has save generation 1, older than generation 2"}},
      {"an older map, accepted",
       older_map,
       {"--set", "map_accept_older=true"},
       0,
       {"warning: [engine] the map", "has save generation 1, older than generation 2",
        "opened anyway (map_accept_older)"}},
      {"a save generation that cannot be read",
       [](const fs::path& w, const fs::path&) {
         engine::write_file_atomic(w / "map.generation", "generation = soon\n");
       },
       {},
       1,
       {"map.generation: no save generation"}},
      {"a players database cut to 4096 bytes",
       [](const fs::path& w, const fs::path&) { fs::resize_file(w / "players.sqlite", 4096); },
       {},
       1,
       {"The players database", "players.sqlite cannot be used; the world is not opened ("}},
      {"a package storage of garbage",
       [](const fs::path& w, const fs::path&) {
         engine::write_file_atomic(w / "storage.sqlite", std::string(8192, 'g'));
       },
       {},
       1,
       {"storage.sqlite cannot be used", "file is not a database"}},
      {"a map made read-only by its header",
       [](const fs::path& w, const fs::path&) { set_byte(w / "map.sqlite", 18, 3); },
       {},
       1,
       {"map.sqlite cannot be written; the world is not opened", "readonly database"}},
      {"a map with a bad free-page count",
       [](const fs::path& w, const fs::path&) { set_byte(w / "map.sqlite", 36, 0xff); },
       {},
       1,
       {"map.sqlite cannot be written", "malformed"}},
      {"a players database deleted",
       [](const fs::path& w, const fs::path&) { fs::remove(w / "players.sqlite"); },
       {},
       1,
       {"players.sqlite is missing but", "records save generation 1", "map_accept_older"}},
      {"a players database deleted, accepted",
       [](const fs::path& w, const fs::path&) { fs::remove(w / "players.sqlite"); },
       {"--set", "map_accept_older=true"},
       0,
       {"warning: [engine] The players database", "opened anyway (map_accept_older)"}},
      {"a save generation out of range",
       [](const fs::path& w, const fs::path&) {
         engine::write_file_atomic(w / "map.generation", "generation = 1e300\n");
       },
       {},
       1,
       {"map.generation: no save generation"}},
      {"a generator.conf without a seed",
       [](const fs::path& w, const fs::path&) { fs::resize_file(w / "generator.conf", 0); },
       {},
       1,
       {"generator.conf: it holds no seed"}},
      {"a generator.conf that is a folder",
       [](const fs::path& w, const fs::path&) {
         fs::remove(w / "generator.conf");
         fs::create_directory(w / "generator.conf");
       },
       {},
       1,
       {"generator.conf: is a directory"}},
      {"a quarry.conf that is a folder",
       [](const fs::path& w, const fs::path&) { fs::create_directory(w / "quarry.conf"); },
       {},
       1,
       {"quarry.conf: is a directory"}},
      {"a script that is a folder",
       [](const fs::path&, const fs::path&) {},
       {"--script", "/tmp"},
       1,
       {"cannot read the script /tmp: is a directory"}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const fs::path world = made_world(dir.path());
    c.damage(world, dir.path());
    const auto map_before = engine::read_whole_file(world / "map.sqlite");
    const std::map<std::string, std::string> files_before = files_of(world);
    std::vector<std::string> args = {"--world", world.string(), "--steps", "1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult r = run_program(args, "", dir.path());
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    for (const std::string& m : c.messages)
      EXPECT_NE((c.status ? r.err : r.out).find(m), std::string::npos)
          << c.what << ": " << m << "\n"
          << r.out << r.err;
    if (c.status != 0 && c.flags.empty()) {  // the world itself is refused
      EXPECT_EQ(r.out.find("world saved"), std::string::npos) << c.what << "\n" << r.out;
      EXPECT_TRUE(engine::read_whole_file(world / "map.sqlite") == map_before) << c.what;
      EXPECT_EQ(files_of(world), files_before) << c.what << ": every file as it was";
    }
  }
  // A world folder that is a file: that reason first and alone.
  TempFolder dir;
  engine::write_file_atomic(dir.path() / "file", "x");
  RunResult r = run_program({"--world", (dir.path() / "file").string()}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("sqlite"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "quarry: World folder " + (dir.path() / "file").string() + " is not a folder\n");
}

// A save that fails says so, the shutdown too, and the exit status is 1. The process may
// write no file larger than a limit (which binds root as well): the map's new sections
// cannot be written.
TEST(Program, AFailedSaveIsReportedAndEndsWithStatusOne) {
  TempFolder dir;
  const std::filesystem::path world = made_world(dir.path());
  engine::write_file_atomic(dir.path() / "far.txt", "join ana\npos 2000 10 2000\nstep 5\nsave\n");
  // The far area is generated in the steps at once, so that the save has it to write however
  // fast the worker threads are.
  RunResult r =
      run_program({"--world", world.string(), "--set", "mapgen_chunks_per_step=0", "--script",
                   (dir.path() / "far.txt").string()},
                  "", dir.path(), [] {
                    signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of killing
                    const rlimit limit{48 * 1024, 48 * 1024};
                    setrlimit(RLIMIT_FSIZE, &limit);
                  });
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(has_lines_in_order(
      r.out, {"error: [engine] saving the world failed", "saving the world failed",
              "[engine] saving the world failed, server shut down"}))
      << r.out;
  EXPECT_EQ(r.out.find("world saved"), std::string::npos) << r.out;
  // The save request says what it could not write.
  EXPECT_NE(r.out.find("\nnot saved: map.sqlite"), std::string::npos) << r.out;
}

// A world file of the game that cannot be written fails the final save as the map would:
// no "world saved", exit status 1, and the log names the file.
TEST(Program, AGameFileThatCannotBeWrittenFailsTheFinalSave) {
  TempFolder dir;
  const std::filesystem::path world = made_world(dir.path());
  std::filesystem::remove(world / "quarry_test.tvx");
  std::filesystem::create_directories(world / "quarry_test.tvx" / "inner");
  RunResult r = run_program({"--world", world.string(), "--steps", "2"}, "", dir.path());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(has_lines_in_order(r.out, {"error: [engine] saving the world failed",
                                         "[engine] saving the world failed, server shut down"}))
      << r.out;
  EXPECT_NE(r.out.find("not saved: quarry_test.tvx ("), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("world saved"), std::string::npos) << r.out;
}

// Settings outside their range and bad player names stop the start with exit status 2.
TEST(Program, SettingsOutOfRangeAndBadNamesStopTheStart) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--set", "active_block_range=200"},
       "the setting active_block_range = 200 is outside 0 to 8"},
      {{"--set", "active_block_range=1000000"}, "is outside 0 to 8"},
      {{"--set", "active_block_range=2.5"}, "active_block_range = 2.5 is not a whole number"},
      {{"--set", "map_save_interval=0"}, "map_save_interval = 0 is outside 0.05 to 1000000"},
      {{"--set", "day_length=soon"}, "day_length = soon is not a number"},
      {{"--set", "world_limit=99999"}, "world_limit = 99999 is outside 16 to 31000"},
      {{"--name", "bad name!"}, "--name must be 1 to 20 letters"},
      {{"--set", "map_save_in_background=maybe"},
       "the setting map_save_in_background = maybe is not a boolean"},
      {{"--set", "log_level=verbos"}, "log_level = verbos is not a log level"},
      {{"--set", "no_such_setting=1", "--set", "strict_settings=true"},
       "quarry: unknown setting no_such_setting"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::vector<std::string> args = {"--world", (dir.path() / "world").string(), "--steps", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(args, "", dir.path());
    EXPECT_EQ(r.status, 2) << c.message << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Mistakes in settings and flags are caught at once: what may be a typo is a warning that
// names it, a value that cannot be meant stops the start.
TEST(Program, SettingMistakesAreNamedAtTheStart) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* conf;  // the world's quarry.conf ("" for none)
    int status;
    const char* printed;  // on standard output
  };
  const Case cases[] = {
      {"an unknown key",
       {"--set", "no_such_setting=1"},
       "",
       0,
       "warning: [quarry] unknown setting no_such_setting (no part of the server or the game "
       "survival reads it; misspelt?)"},
      {"an accepted spelling of a boolean", {"--set", "map_accept_older=yes"}, "", 0, ""},
      {"a line of quarry.conf that is no setting",
       {},
       "day_length = 100\nactive_block_range 2\n",
       0,
       "quarry.conf line 2: \"active_block_range 2\" is not KEY = VALUE; skipped"},
      {"an unknown key in quarry.conf",
       {},
       "day_lenght = 100\n",
       0,
       "warning: [quarry] unknown setting day_lenght"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::filesystem::path world = dir.path() / "world";
    if (*c.conf) {
      std::filesystem::create_directories(world);
      engine::write_file_atomic(world / "quarry.conf", c.conf);
    }
    std::vector<std::string> args = {"--world", world.string(), "--steps", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(args, "", dir.path());
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << c.what << "\n" << r.out;
    if (!*c.printed) {
      EXPECT_EQ(r.out.find("warning: [quarry]"), std::string::npos) << r.out;
    }
  }
}

// A seed given to a world that exists already cannot change it: the warning says so and
// names the world's own seed.
TEST(Program, ASeedForAnExistingWorldIsAWarning) {
  TempFolder dir;
  const std::string world = (dir.path() / "world").string();
  ASSERT_EQ(run_program({"--world", world, "--seed", "77", "--steps", "1"}, "", dir.path()).status,
            0);
  RunResult r = run_program({"--world", world, "--seed", "2", "--steps", "1"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "warning: [quarry] --seed 2 is ignored: the world " + world +
                                  " exists already, with the seed 77"))
      << r.out;
}

// A flag's value is never the next flag, and a script that cannot run is refused before
// any world is made or opened: nothing of it runs, no world folder appears.
TEST(Program, BadFlagsAndScriptsLeaveNoWorldBehind) {
  TempFolder dir;
  engine::write_file_atomic(dir.path() / "nul.txt",
                            "setnode 1 1 1 quarry_test:block\n" + std::string(1, '\0') + "\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"a folder named like a flag",
       {"--world", "--steps", "3"},
       2,
       "--world needs a value, not the flag \"--steps\""},
      {"a missing script",
       {"--script", (dir.path() / "missing.txt").string()},
       1,
       "cannot read the script"},
      {"a script with a NUL byte",
       {"--script", (dir.path() / "nul.txt").string()},
       1,
       "it is not text (it holds a NUL byte)"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path world = dir.path() / "world";
    std::vector<std::string> args = c.args;
    if (c.args[0] != "--world") args.insert(args.begin(), {"--world", world.string()});
    RunResult r = run_program(args, "", dir.path());
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_FALSE(std::filesystem::exists(world)) << c.what;
    EXPECT_FALSE(std::filesystem::exists("--steps")) << c.what;
    EXPECT_EQ(r.out.find("set to"), std::string::npos) << c.what << "\n" << r.out;
  }
}

// The log level governs every line but the console's answers: log_level=none leaves the
// packages' load reports out as well.
TEST(Program, TheLogLevelGovernsThePackagesLoadReports) {
  struct Case {
    const char* level;
    bool report;
  };
  for (const Case& c : {Case{"action", true}, Case{"warning", false}, Case{"none", false}}) {
    TempFolder dir;
    engine::write_file_atomic(dir.path() / "s.txt", "node 1 1 1\n");
    RunResult r = run_program(
        {"--world", (dir.path() / "world").string(), "--set", std::string("log_level=") + c.level,
         "--script", (dir.path() / "s.txt").string()},
        "", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(has_line(r.out, "[MOD] quarry_test loaded"), c.report) << c.level << "\n" << r.out;
    EXPECT_NE(r.out.find("(1,1,1) unknown light="), std::string::npos) << c.level << "\n" << r.out;
    if (std::string(c.level) == "none") {
      EXPECT_EQ(r.out.find("[engine]"), std::string::npos) << r.out;  // not even errors
    }
  }
}

// SIGINT and SIGTERM end a long step between two steps, in a script and in the real-time
// console, and the world is saved: the block the session set is there in the next run.
TEST(Program, SignalsEndALongStepAndTheWorldIsSaved) {
  struct Case {
    const char* what;
    int signal;
    bool script;
  };
  const Case cases[] = {{"SIGINT, script", SIGINT, true},
                        {"SIGTERM, script", SIGTERM, true},
                        {"SIGINT, console", SIGINT, false},
                        {"SIGTERM, console", SIGTERM, false}};
  const std::string session = "setnode 7 7 7 quarry_test:block\nstep 1000000\n";
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string world = (dir.path() / "world").string();
    engine::write_file_atomic(dir.path() / "s.txt", session);
    std::vector<std::string> args = {"--world", world};
    if (c.script) args.insert(args.end(), {"--script", (dir.path() / "s.txt").string()});
    const pid_t pid = start_program(args, c.script ? "" : session, dir.path());
    // Until the block is set: the long step runs then.
    for (int i = 0; i < 200; ++i) {
      auto out = engine::read_whole_file(dir.path() / "stdout.txt");
      if (out && out->find("(7,7,7) set to") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, c.signal);
    RunResult r = finish_program(pid, dir.path());
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("world saved, server shut down"), std::string::npos) << c.what << r.out;
    engine::write_file_atomic(dir.path() / "check.txt", "node 7 7 7\n");
    RunResult again = run_program(
        {"--world", world, "--script", (dir.path() / "check.txt").string()}, "", dir.path());
    EXPECT_NE(again.out.find("(7,7,7) quarry_test:block"), std::string::npos)
        << c.what << again.out;
  }
}

// Stop signals that keep coming while the world is saved and the program ends change
// nothing: the save finishes and the exit status is 0.
TEST(Program, SignalsDuringAndAfterTheFinalSaveAreIgnored) {
  TempFolder dir;
  const std::string world = (dir.path() / "world").string();
  engine::write_file_atomic(dir.path() / "s.txt",
                            "join ana\nsetnode 7 7 7 quarry_test:block\nstep 1000000\n");
  const pid_t pid = start_program({"--world", world, "--script", (dir.path() / "s.txt").string()},
                                  "", dir.path());
  for (int i = 0; i < 200; ++i) {
    auto out = engine::read_whole_file(dir.path() / "stdout.txt");
    if (out && out->find("(7,7,7) set to") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // A burst of SIGINT and SIGTERM until the process is gone.
  int status = 0;
  for (int i = 0; waitpid(pid, &status, WNOHANG) == 0; ++i) {
    kill(pid, i % 2 ? SIGTERM : SIGINT);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string out = engine::read_whole_file(dir.path() / "stdout.txt").value_or("");
  EXPECT_NE(out.find("world saved, server shut down"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(world + "/map.sqlite-wal")) << "the log was merged";
  engine::write_file_atomic(dir.path() / "check.txt", "node 7 7 7\n");
  RunResult again = run_program({"--world", world, "--script", (dir.path() / "check.txt").string()},
                                "", dir.path());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("(7,7,7) quarry_test:block"), std::string::npos) << again.out;
}

// Input without end or without line breaks: a too long line is refused and skipped, a
// script that is not text is refused, and nothing escapes as an uncaught exception.
TEST(Program, EndlessAndOverlongInputIsBounded) {
  TempFolder dir;
  const std::string world = (dir.path() / "world").string();
  engine::write_file_atomic(dir.path() / "long.txt",
                            std::string(200000, 'x') + "\nsetnode 1 1 1 quarry_test:block\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    const char *out, *err;
  };
  const Case cases[] = {
      {"a script of zeros", {"--script", "/dev/zero"}, "", 1, "", "it is not text"},
      {"a long script line",
       {"--script", (dir.path() / "long.txt").string()},
       "",
       0,
       "(1,1,1) set to quarry_test:block",
       ""},
      {"a long console line",
       {},
       std::string(200000, 'y') + "\nsetnode 2 2 2 quarry_test:block\n",
       0,
       "(2,2,2) set to quarry_test:block",
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--world", world};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(args, c.input, dir.path());
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("a line longer than 65536 bytes was refused"), std::string::npos)
          << c.what << "\n"
          << r.out;
    }
  }
}

}  // namespace
}  // namespace quarry
