/*
 * Checks the world folder's small files by round trips, malformed input and writes that must fail.
 * The environment, conf and seed cases work on strings alone, with a Logger that records what a
 * reader refuses. The atomic-write cases use a real temporary folder, since what they check is the
 * state of the disk after success and after failure. Doubles are compared with EXPECT_EQ on
 * purpose: the text form must lose no bit.
 */
#include "engine/core/world_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/testing/fixtures.h"

namespace engine {
namespace {

TEST(WorldFiles, TheEnvironmentReadsBackExactly) {
  Logger log;
  Environment env;
  // Both doubles need 17 significant digits; 0.1 + 0.2 is 0.30000000000000004, and a writer that
  // stopped at 15 would read back as 0.3 and fail here.
  env.game_time = 1234.0000000000002;
  env.time_of_day = 0.1 + 0.2;
  env.day_count = 17;
  // The second name holds blanks and an '=', the character that also parts keys from values, so a
  // reader that split inside the name would lose some of it.
  env.introduced = {{"pkg:rule", 3.5}, {"other:rule = odd name", -1}};
  const Environment back = read_environment(write_environment(env), log);
  EXPECT_EQ(back.game_time, env.game_time);
  EXPECT_EQ(back.time_of_day, env.time_of_day);
  EXPECT_EQ(back.day_count, 17);
  EXPECT_EQ(back.introduced, env.introduced);
  EXPECT_TRUE(log.lines().empty());
}

TEST(WorldFiles, BadEnvironmentValuesAreLoggedAndKeepTheirDefaults) {
  struct Case {
    const char* text;
    const char* logged;  // "" for nothing
  };
  // Every text has to end with the defaults. "nan" and "inf" are refused although number parsers
  // commonly accept them, and -5 is a readable number that still has to come out as 0.
  const Case cases[] = {
      {"game_time = soon\n", "unreadable game_time"},
      {"game_time = nan\ntime_of_day = inf\n", "unreadable game_time"},
      {"introduced_load_rules = return {os.exit()}\n", "unreadable introduced_load_rules"},
      {"introduced_load_rules = {\"x\" = 1\n", "unreadable introduced_load_rules"},
      {"\x01\x02garbage without equals\n", ""},
      {"game_time = -5\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Logger log;
    // The log keeps recording with stderr off, which the `contains` check below relies on.
    log.set_stderr_enabled(false);
    const Environment env = read_environment(c.text, log);
    EXPECT_EQ(env.game_time, 0);
    EXPECT_EQ(env.time_of_day, 0.25);
    EXPECT_TRUE(env.introduced.empty());
    if (*c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
  }
}

TEST(WorldFiles, TheSeedOfATextIsItsNumberElseItsHash) {
  EXPECT_EQ(seed_from_text("0"), 0u);
  EXPECT_EQ(seed_from_text("+9"), 9u);
  // The largest unsigned value is taken as a number although it lies beyond the signed range.
  EXPECT_EQ(seed_from_text("18446744073709551615"), 18446744073709551615ULL);
  // -2^63 as two's complement has only the top bit set, which is 2^63 when read as unsigned.
  EXPECT_EQ(seed_from_text("-9223372036854775808"), 9223372036854775808ULL);
  // Below the signed range, or not a whole number: the FNV-1a hash of the text.
  EXPECT_EQ(seed_from_text("-9223372036854775809"), 6683965522375199174ULL);
  EXPECT_EQ(seed_from_text("12a"), 5003486095353256401ULL);
  // Blank text gives no seed at all rather than 0 or a hash, so that the caller can tell it from a
  // real seed.
  EXPECT_EQ(seed_from_text("  \t"), std::nullopt);
  EXPECT_EQ(seed_from_text(""), std::nullopt);
}

TEST(WorldFiles, AWorldConfWithoutAGameIsRefused) {
  Logger log;
  log.set_stderr_enabled(false);
  EXPECT_FALSE(read_world_conf("created = 5\n", log));
  auto conf = read_world_conf(write_world_conf({"tutorial", 1700000000}), log);
  ASSERT_TRUE(conf);
  EXPECT_EQ(conf->game, "tutorial");
  EXPECT_EQ(conf->created, 1700000000);
}

TEST(WorldFiles, AtomicWritesReplaceTheWholeFileAndReportFailures) {
  testing::TempFolder dir;
  const auto path = dir.path() / "f.txt";
  // The length is given because a plain literal would end at the zero byte, giving "a" instead of
  // three bytes.
  ASSERT_TRUE(write_file_atomic(path, std::string("a\0b", 3)));
  ASSERT_TRUE(write_file_atomic(path, "second"));
  EXPECT_EQ(read_whole_file(path), "second");
  // The temporary name is the target's name plus ".tmp"; a successful rename leaves nothing under
  // it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "f.txt.tmp"));
  std::string err;
  // The write does not create missing parent folders; it fails and says so.
  EXPECT_FALSE(write_file_atomic(dir.path() / "missing" / "f.txt", "x", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(read_whole_file(dir.path() / "nothing", &err), std::nullopt);
  EXPECT_FALSE(err.empty());
}

// A write that cannot finish leaves what stood there before and no temporary file, synced
// or not.
TEST(WorldFiles, AFailedAtomicWriteLeavesTheTargetAsItWas) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path& dir)> target;  // made ready, returned
    FileSync sync;
  };
  // The cases fail at different steps. A file cannot be renamed over a folder, so there the
  // temporary file may already exist and must be removed; with no parent folder, the temporary
  // file cannot even be created.
  const Case cases[] = {
      {"a folder with a file in it",
       [](const fs::path& dir) {
         fs::create_directories(dir / "t" / "inner");
         return dir / "t";
       },
       FileSync::Durable},
      {"a folder, unsynced",
       [](const fs::path& dir) {
         fs::create_directories(dir / "t" / "inner");
         return dir / "t";
       },
       FileSync::Unsynced},
      {"a missing folder", [](const fs::path& dir) { return dir / "none" / "t"; },
       FileSync::Durable},
  };
  for (const Case& c : cases) {
    testing::TempFolder dir;
    const fs::path target = c.target(dir.path());
    std::string err;
    EXPECT_FALSE(write_file_atomic(target, "new", &err, c.sync)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    EXPECT_FALSE(fs::exists(fs::path(target.string() + ".tmp"))) << c.what;
    // Only the cases that made "t" have something to preserve; the missing-folder case skips this.
    if (fs::exists(dir.path() / "t")) {
      EXPECT_TRUE(fs::is_directory(dir.path() / "t" / "inner")) << c.what;
    }
  }
  testing::TempFolder dir;
  ASSERT_TRUE(write_file_atomic(dir.path() / "u.txt", "unsynced", nullptr, FileSync::Unsynced));
  EXPECT_EQ(read_whole_file(dir.path() / "u.txt"), "unsynced");
}

}  // namespace
}  // namespace engine
