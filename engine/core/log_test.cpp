// The log level governs every line a server writes: log lines and the standard output
// lines of packages alike; only the console's answers are written at every level.
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Logger, TheLevelGovernsLogLinesAndPackagePrints) {
  struct Case {
    LogLevel threshold;
    std::string out, err;
  };
  const Case cases[] = {
      {LogLevel::None, "answer\n", ""},
      {LogLevel::Error, "answer\n", "error: failed\n"},
      {LogLevel::Warning, "answer\n", "error: failed\nwarning: odd\n"},
      {LogLevel::Action, "[MOD] pkg loaded\nanswer\n",
       "error: failed\nwarning: odd\naction: did\n"},
      {LogLevel::Verbose, "[MOD] pkg loaded\nanswer\n",
       "error: failed\nwarning: odd\naction: did\nverbose: detail\n"},
  };
  for (const Case& c : cases) {
    Logger log;
    log.set_threshold(c.threshold);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    log.error("failed");
    log.warning("odd");
    log.action("did");
    log.verbose("detail");
    log.print("[MOD] pkg loaded");
    log.reply("answer");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, c.out) << log_level_name(c.threshold);
    EXPECT_EQ(err, c.err) << log_level_name(c.threshold);
    // The record keeps everything, whatever was written.
    ASSERT_EQ(log.lines().size(), 6u);
    EXPECT_TRUE(log.lines()[4].output && !log.lines()[4].reply);
    EXPECT_TRUE(log.lines()[5].output && log.lines()[5].reply);
  }
}

}  // namespace
}  // namespace engine
