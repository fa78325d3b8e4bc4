// What a save reports is what it wrote: a world file that a game could not write makes
// every save fail, naming it, until a write of it succeeds (the saves make it again).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/world_files.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

TEST(WorldSaves, AWorldFileThatCouldNotBeWrittenFailsEverySaveUntilItIsWritten) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const fs::path&world)> block, unblock;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder in the file's place", "doc.tvx",
       [](const fs::path& w) { fs::create_directories(w / "doc.tvx" / "inner"); },
       [](const fs::path& w) { fs::remove_all(w / "doc.tvx"); }, "doc.tvx ("},
      {"a file in the place of its folder", "queue/ohmlink_actionqueue",
       [](const fs::path& w) { ASSERT_TRUE(write_file_atomic(w / "queue", "a file")); },
       [](const fs::path& w) { fs::remove(w / "queue"); }, "queue/ohmlink_actionqueue ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    ASSERT_TRUE(w.ok());
    c.block(w.path());
    EXPECT_FALSE(w->storage().write_file(c.file, "first"));
    EXPECT_FALSE(w->storage().write_file(c.file, "the game's latest"));
    EXPECT_FALSE(w->save());
    EXPECT_NE(w->save_failure().find(c.reason), std::string::npos) << w->save_failure();
    EXPECT_TRUE(w.logged("saving the world failed", LogLevel::Error));
    EXPECT_TRUE(w.logged(std::string("not saved: ") + c.reason, LogLevel::Error));
    // Still failing: the next save says so again.
    w.clear_log();
    EXPECT_FALSE(w->save());
    EXPECT_TRUE(w.logged(std::string("not saved: ") + c.reason, LogLevel::Error));
    // Once the file can be written, the next save writes what the game wrote last.
    c.unblock(w.path());
    EXPECT_TRUE(w->save()) << w->save_failure();
    EXPECT_EQ(w->save_failure(), "");
    EXPECT_EQ(read_whole_file(w.path() / c.file), "the game's latest");
    EXPECT_TRUE(w->save());
  }
}

TEST(WorldSaves, AFileWrittenAgainByTheGameNoLongerFailsTheSave) {
  TestWorld w;
  ASSERT_TRUE(w.ok());
  fs::create_directories(w.path() / "doc.tvx" / "inner");
  EXPECT_FALSE(w->storage().write_file("doc.tvx", "lost"));
  fs::remove_all(w.path() / "doc.tvx");
  EXPECT_TRUE(w->storage().write_file("doc.tvx", "kept"));
  EXPECT_TRUE(w->save()) << w->save_failure();
  EXPECT_EQ(read_whole_file(w.path() / "doc.tvx"), "kept");
}

// The final save fails as well, and the shutdown says so.
TEST(WorldSaves, AFailedWorldFileFailsTheFinalSave) {
  TestWorld w;
  ASSERT_TRUE(w.ok());
  w->hooks().shutdown.push_back([&w] {
    fs::create_directories(w.path() / "tutorialdata.tvx" / "inner");
    w->storage().write_file("tutorialdata.tvx", "return {}");
  });
  EXPECT_FALSE(w->shutdown());
  EXPECT_NE(w->save_failure().find("tutorialdata.tvx ("), std::string::npos) << w->save_failure();
  EXPECT_TRUE(w.logged("saving the world failed, server shut down", LogLevel::Action));
  EXPECT_FALSE(w.logged("world saved, server shut down"));
}

}  // namespace
}  // namespace engine
