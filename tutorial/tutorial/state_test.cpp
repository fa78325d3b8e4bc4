#include <gtest/gtest.h>

#include <filesystem>

#include "engine/server/storage.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

TEST(TutorialState, ARecordRoundTripsAsOneLine) {
  TutorialState s;
  s.first_join = false;
  s.intro_text = true;
  s.last_diamond = true;
  s.loaded = engine::Value::table();
  s.loaded->set(3, true);
  s.loaded->set(24, true);
  const std::string text = write_state(s);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const std::optional<TutorialState> back = read_state(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
  // Missing flags keep their defaults; no loaded table stays absent.
  const std::optional<TutorialState> partial = read_state("return {first_gold = true}");
  ASSERT_TRUE(partial);
  TutorialState want;
  want.first_gold = true;
  EXPECT_EQ(*partial, want);
  EXPECT_FALSE(partial->loaded);
}

TEST(TutorialState, TextThatIsNoRecordIsRefused) {
  for (const char* bad : {"garbage", "return 5", "return \"x\"", "return {first_join = 1}",
                          "return {intro_text = \"yes\"}", "return {loaded = 3}", "return {",
                          "{first_join = false}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(read_state(bad));
  }
}

TEST(TutorialState, ASavedRecordIsReadAtTheNextStart) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::testing::join(w.world(), "singleplayer");
  ASSERT_FALSE(w.game().tutorial->state.first_join);
  ASSERT_TRUE(w.restart());
  const std::string path = (w.server().world_path() / "tutorialdata.tvx").string();
  EXPECT_TRUE(w.world().logged("[tutorial] Tutorial state has been read from " + path + ".",
                               engine::LogLevel::Action));
  EXPECT_FALSE(w.game().tutorial->state.first_join);
  EXPECT_TRUE(w.game().tutorial->state.intro_text);
}

TEST(TutorialState, ADamagedRecordIsMovedAsideAndTheTutorialStartsAnew) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::testing::join(w.world(), "singleplayer");
  const std::string path = (w.server().world_path() / "tutorialdata.tvx").string();
  ASSERT_TRUE(w.server().storage().write_file(path, "return {first_join = fals"));
  ASSERT_TRUE(w.restart());
  EXPECT_TRUE(w.world().logged("[tutorial] The tutorial state in " + path + " cannot be read",
                               engine::LogLevel::Error));
  EXPECT_EQ(w.server().storage().read_file(path + ".bad"), "return {first_join = fals");
  EXPECT_FALSE(w.server().storage().file_exists(path));
  // The documented defaults, with the world loader's empty list of placed sectors: the
  // next join is a first join again.
  TutorialState fresh;
  fresh.loaded = engine::Value::table();
  EXPECT_EQ(w.game().tutorial->state, fresh);
  engine::Player& p = engine::testing::join(w.world(), "singleplayer");
  EXPECT_EQ(p.get_pos(), Tutorial::first_spawn_pos);
  const std::optional<std::string> saved = w.server().storage().read_file(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(read_state(*saved), w.game().tutorial->state);
}

TEST(TutorialState, AFailedSaveIsLoggedAndKeepsTheRecord) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  const std::filesystem::path path = w.server().world_path() / "tutorialdata.tvx";
  // A folder where the file should be: it cannot be written.
  std::filesystem::create_directories(path / "blocked");
  w.game().tutorial->state.first_gold = true;
  w.game().tutorial->save_state();
  EXPECT_TRUE(w.world().logged(
      "[tutorial] An attempt to save the tutorial state into " + path.string() + " failed.",
      engine::LogLevel::Error));
  EXPECT_TRUE(w.game().tutorial->state.first_gold);
}

// The record lies in the world folder however the folder is spelt: relative (as the
// default world is), with "./", or absolute; each spelling sees the progress of the others.
TEST(TutorialState, TheRecordSitsInTheWorldFolderForEverySpellingOfIt) {
  engine::testing::TempFolder dir;
  // The working folder for this test only.
  struct InFolder {
    std::filesystem::path before = std::filesystem::current_path();
    explicit InFolder(const std::filesystem::path& p) { std::filesystem::current_path(p); }
    ~InFolder() { std::filesystem::current_path(before); }
  } in_folder(dir.path());
  struct Spelling {
    std::filesystem::path folder;
    bool first_gold_before;  // what the spelling finds, then sets
  };
  const Spelling spellings[] = {{"worlds/w", false},
                                {"./worlds/w", true},
                                {dir.path() / "worlds" / "w", true},
                                {"worlds/./w", true}};
  bool first = true;
  for (const Spelling& sp : spellings) {
    SCOPED_TRACE(sp.folder.string());
    testing::TutorialWorldOptions o;
    o.folder = sp.folder;
    testing::TutorialWorld w(o);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.game().tutorial->state.first_gold, sp.first_gold_before);
    if (first) {
      w.game().tutorial->state.first_gold = true;
      w.game().tutorial->save_state();
      first = false;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "worlds/w/tutorialdata.tvx"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "worlds/w/worlds"));
  }
}

// A folder in the record's place cannot be read: it is set aside as the damaged text is.
TEST(TutorialState, AFolderInTheRecordsPlaceIsSetAside) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  const std::filesystem::path path = w.server().world_path() / "tutorialdata.tvx";
  std::filesystem::create_directories(path / "inner");
  ASSERT_TRUE(w.restart());
  EXPECT_TRUE(w.world().logged("cannot be read; it is kept as", engine::LogLevel::Error));
  EXPECT_TRUE(std::filesystem::is_directory(path.string() + ".bad/inner"));
  engine::testing::join(w.world(), "singleplayer");
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

}  // namespace
}  // namespace tutorial
