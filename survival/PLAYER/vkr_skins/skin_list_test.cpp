// The skin list read at load: numbered pictures, previews, meta files and the start line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "survival/PLAYER/vkr_skins/skins_test_support.h"

namespace survival {
namespace {

using skins_test::SkinFolder;
using skins_test::SkinWorld;

// Loads skin folders of different contents and checks the list, the previews, the meta texts and
// the log lines that come out. The parameterized test lets `SkinWorld` generate the folder; the
// test for a gap in the numbers prepares its folder and world by hand, because a picture has to
// disappear before the load. The last test reads the shipped folder and so guards the package's
// own pictures and meta files.
struct ListCase {
  const char* label;
  SkinFolder folder;
  int64_t count;
  std::vector<std::string> previews;  // by id
  size_t preview_warnings;
};

class SkinList : public ::testing::TestWithParam<ListCase> {};

TEST_P(SkinList, CountsTheNumberedPicturesUpToTheFirstMissingOne) {
  const ListCase& c = GetParam();
  SkinWorld w(c.folder);
  ASSERT_TRUE(w.ok());
  VkrSkins& skins = w.skins();
  EXPECT_EQ(skins.skin_count, c.count);
  // One more than the count, since the default skin stands at index 0.
  ASSERT_EQ(skins.list.size(), static_cast<size_t>(c.count + 1));
  EXPECT_EQ(skins.list[0], "character");
  for (int64_t id = 1; id <= c.count; ++id)
    EXPECT_EQ(skins.list[id], "vkr_skins_character_" + std::to_string(id));
  // Checked first, because the loop below indexes `previews` by id.
  ASSERT_EQ(c.previews.size(), skins.list.size());
  for (int64_t id = 0; id <= c.count; ++id)
    EXPECT_EQ(skins.preview_name(id), c.previews[id]) << "skin #" << id;
  EXPECT_EQ(w.world().log_count("[vkr_skins] Missing preview", engine::LogLevel::Warning),
            c.preview_warnings);
  EXPECT_TRUE(w.world().logged(
      "[vkr_skins] Mod initialized with " + std::to_string(c.count) + " custom skin(s)",
      engine::LogLevel::Action));
}

// In the last case skins 3 and 7 have no preview: both still count as skins, both get the dummy
// picture, and the two warnings are one for each.
INSTANTIATE_TEST_SUITE_P(
    Folders, SkinList,
    ::testing::Values(
        ListCase{"none", {0, {}, {}, false}, 0, {"player"}, 0},
        ListCase{"six",
                 {6, {}, {}, false},
                 6,
                 {"player", "vkr_skins_player_1", "vkr_skins_player_2", "vkr_skins_player_3",
                  "vkr_skins_player_4", "vkr_skins_player_5", "vkr_skins_player_6"},
                 0},
        ListCase{"seven_two_without_preview",
                 {7, {3, 7}, {}, false},
                 7,
                 {"player", "vkr_skins_player_1", "vkr_skins_player_2", "vkr_skins_player_dummy",
                  "vkr_skins_player_4", "vkr_skins_player_5", "vkr_skins_player_6",
                  "vkr_skins_player_dummy"},
                 2}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.label); });

TEST(SkinListFiles, AMissingNumberEndsTheList) {
  // Declared before the game and the world, so the folder is destroyed after them and exists for
  // as long as the world runs.
  engine::testing::TempFolder folder;
  skins_test::make_folder(folder.path(), SkinFolder{5, {}, {}, false});
  // Pictures 4 and 5 stay on disk, yet the search ends at the missing 3 and the count is 2.
  std::filesystem::remove(folder.path() / "textures" / "vkr_skins_character_3.png");
  Game game;
  engine::testing::TestWorldOptions o;
  o.packages = game.packages();
  // Only the skin package is pointed at the prepared folder; the other packages keep theirs.
  for (engine::PackageSpec& p : o.packages)
    if (p.name == "vkr_skins") p.folder = folder.path();
  engine::testing::TestWorld world(std::move(o));
  ASSERT_TRUE(world.ok());
  EXPECT_EQ(game.vkr_skins->skin_count, 2);
  EXPECT_TRUE(world.logged("[vkr_skins] Mod initialized with 2 custom skin(s)"));
}

// Skin 2 has text that does not parse and skin 3 only an author; in both the missing name becomes
// an empty text, and the list is still read to its end.
TEST(SkinListFiles, MetaFilesGiveNameAndAuthorAndBadOnesGiveEmptyTexts) {
  SkinWorld w(SkinFolder{
      3,
      {},
      {{1, "name = \"Ann\", author = \"Bo\""}, {2, "name = {{ nope"}, {3, "author = \"Only\""}},
      false});
  ASSERT_TRUE(w.ok());
  VkrSkins& skins = w.skins();
  EXPECT_EQ(skins.meta.at("vkr_skins_character_1").name, "Ann");
  EXPECT_EQ(skins.meta.at("vkr_skins_character_1").author, "Bo");
  EXPECT_EQ(skins.meta.at("vkr_skins_character_2").name, "");
  EXPECT_EQ(skins.meta.at("vkr_skins_character_3").name, "");
  EXPECT_EQ(skins.meta.at("vkr_skins_character_3").author, "Only");
  EXPECT_EQ(skins.meta.at("character").name, "");                        // no meta file at all
  // A missing meta file is an ordinary case, while text that cannot be parsed must leave a warning
  // for whoever maintains the folder.
  EXPECT_FALSE(w.world().log_lines(engine::LogLevel::Warning).empty());  // the unreadable file
}

// Anyone adding a skin to the package has to supply the picture, the preview and a meta file with
// name and author, and raise the counts here.
TEST(SkinListFiles, TheShippedSetHasEightSkinsWithPreviewsAndNames) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  VkrSkins& skins = w.skins();
  EXPECT_EQ(skins.modpath, skins_test::shipped_folder());
  ASSERT_EQ(skins.skin_count, 8);
  for (int64_t id = 0; id <= skins.skin_count; ++id) {
    EXPECT_TRUE(skins.has_preview.at(id)) << id;
    EXPECT_FALSE(skins.skin_name(id).empty()) << id;
    EXPECT_EQ(skins.meta.at(skins.list[id]).author, "quarry");
    const std::filesystem::path textures = skins.modpath / "textures";
    // The list and `preview_name` hold names without extension, so ".png" is added before looking
    // on disk.
    EXPECT_TRUE(std::filesystem::exists(textures / (skins.list[id] + ".png"))) << id;
    EXPECT_TRUE(std::filesystem::exists(textures / (skins.preview_name(id) + ".png"))) << id;
  }
  EXPECT_EQ(skins.skin_name(0), "Quarry Miner");
  EXPECT_EQ(skins.skin_name(3), "Gold Prospector");
  // None of the shipped skins uses the dummy, so nothing else in this test would notice its
  // absence.
  EXPECT_TRUE(std::filesystem::exists(skins.modpath / "textures" / "vkr_skins_player_dummy.png"));
  EXPECT_TRUE(w.world().logged("[vkr_skins] Mod initialized with 8 custom skin(s)"));
  EXPECT_EQ(w.world().log_count("[vkr_skins] Missing preview"), 0u);
}

}  // namespace
}  // namespace survival
