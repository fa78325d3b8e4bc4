#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tutorial
