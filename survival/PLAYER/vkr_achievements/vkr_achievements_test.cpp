/*
 * Checks the achievement list in a full test world with one joined player, ana. It compares the
 * registered ids, titles and triggers with a table, then tries ids that are not registered, crafts
 * real items to fire the triggers, and submits forms with and without the button. The fixture
 * collects each unlock in `unlocked`, so a test can tell a first unlock from a repeated one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/PLAYER/vkr_achievements/vkr_achievements.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

constexpr const char* W = "vkr_core:wood";
constexpr const char* S = "vkr_core:stick";

// Each test gets a fresh world and player, so unlocks do not carry over from one test to the next.
class AchievementList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    player = &w.join("ana");
    // The listener is added after the join and notes ids in the order they are unlocked; the
    // latest is at the back.
    w.server().screens().on_achievement_unlocked(
        [this](engine::Player&, const std::string& id) { unlocked.push_back(id); });
  }
  engine::Screens& screens() { return w.server().screens(); }
  // Lays the 3x3 grid (row by row, "" empty) and crafts once; gives the crafted stack.
  std::string craft(const std::vector<std::string>& grid) {
    // The grid needs nine entries, as the loop reads all of them. Each named slot gets ten items,
    // more than one craft uses, and the next call overwrites what is left.
    engine::Inventory& inv = player->inventory();
    inv.set_width("craft", 3);
    inv.set_size("craft", 9);
    for (int i = 0; i < 9; ++i)
      inv.set_stack("craft", i,
                    grid[i].empty() ? engine::ItemStack() : engine::ItemStack(grid[i], 10));
    return w.server().crafting().craft(*player).to_string();
  }

  testing::SurvivalWorld w;
  engine::Player* player = nullptr;
  std::vector<std::string> unlocked;
};

TEST_F(AchievementList, SeventeenInOrderWithTitlesAndTriggers) {
  struct Row {
    const char* id;
    const char* title;
    const char* trigger;  // "" unlocked by id only
  };
  // The expected list is written out again here instead of being taken from the code under test,
  // so a change to the table has to be made in both places.
  const Row rows[] = {
      {"vkr_buildWorkBench", "Benchmarking", "vkr_crafting_table:crafting_table"},
      {"vkr:buildPickaxe", "Time to Mine!", "vkr_tools:pick_wood"},
      {"vkr:buildFurnace", "Hot Topic", "vkr_furnaces:furnace"},
      {"vkr:buildHoe", "Time to Farm!", "vkr_farming:hoe_wood"},
      {"vkr:makeBread", "Bake Bread", "vkr_farming:bread"},
      {"vkr:bakeCake", "The Lie", "vkr_cake:cake"},
      {"vkr:buildBetterPickaxe", "Getting an Upgrade", "vkr_tools:pick_stone"},
      {"vkr:buildSword", "Time to Strike!", "vkr_tools:sword_wood"},
      {"vkr:bookcase", "Librarian", "vkr_books:bookshelf"},
      {"vkr:diamonds", "DIAMONDS!", ""},
      {"vkr:blazeRod", "Into Fire", ""},
      {"vkr:killCow", "Cow Tipper", ""},
      {"vkr:mineWood", "Getting Wood", ""},
      {"vkr:acquireIron", "Aquire Hardware", ""},
      {"vkr:onARail", "On A Rail", ""},
      {"vkr:snipeSkeleton", "Sniper Duel", ""},
      {"vkr:buildNetherPortal", "Into the Nether", ""},
  };
  const std::vector<std::string>& ids = screens().achievement_ids();
  // Stops the test when the counts differ; the loop below uses one index for both lists and could
  // otherwise read past the end of rows.
  ASSERT_EQ(ids.size(), std::size(rows));
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(ids[i], rows[i].id);
    const engine::AchievementDef* def = screens().achievement(rows[i].id);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->title, rows[i].title);
    EXPECT_FALSE(def->icon.empty());
    // A trigger must exist exactly where the row names an item, so a needless trigger fails just
    // as a missing one does.
    ASSERT_EQ(def->trigger.has_value(), *rows[i].trigger != '\0');
    if (def->trigger) {
      EXPECT_EQ(def->trigger->item, rows[i].trigger);
      EXPECT_EQ(def->trigger->count, 1);
    }
  }
  // One full description stands for the rows with a hint: the hint follows after a single line
  // break.
  EXPECT_EQ(screens().achievement("vkr:killCow")->description,
            "Pick up leather from the floor.\nHint: Cows and some other animals have a chance to "
            "drop leather, "
            "when killed.");
}

TEST_F(AchievementList, UnregisteredIdsUnlockNothing) {
  for (const char* id :
       {"vkr:cookFish", "vkr:n_placeDispenser", "vkr:n_eatPorkchop", "vkr:n_eatRabbit",
        "vkr:n_eatRottenFlesh", "vkr:n_placeFlowerpot", "vkr:n_emeralds"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(screens().achievement(id), nullptr);
    // Unlocking an unknown id must report false, leave no trace on the player and, as checked
    // after the loop, not reach the listener.
    EXPECT_FALSE(screens().unlock_achievement("ana", id));
    EXPECT_FALSE(screens().has_achievement("ana", id));
  }
  EXPECT_TRUE(unlocked.empty());
}

TEST_F(AchievementList, FirstCraftOfAnItemUnlocksItsAchievementOnce) {
  // Three wood over two sticks in the middle column make the wooden pickaxe.
  ASSERT_EQ(craft({W, W, W, "", S, "", "", S, ""}), "vkr_tools:pick_wood");
  EXPECT_EQ(unlocked, (std::vector<std::string>{"vkr:buildPickaxe"}));
  EXPECT_TRUE(screens().has_achievement("ana", "vkr:buildPickaxe"));
  // The same craft again succeeds but adds no entry: the size stays 1, so the unlock is announced
  // only once.
  ASSERT_EQ(craft({W, W, W, "", S, "", "", S, ""}), "vkr_tools:pick_wood");
  EXPECT_EQ(unlocked.size(), 1u);

  ASSERT_EQ(craft({W, W, "", W, W, "", "", "", ""}), "vkr_crafting_table:crafting_table");
  EXPECT_EQ(unlocked.back(), "vkr_buildWorkBench");
  EXPECT_EQ(screens().achievement(unlocked.back())->title, "Benchmarking");
  // A craft without an achievement unlocks nothing.
  ASSERT_EQ(craft({W, "", "", W, "", "", "", "", ""}), "vkr_core:stick 4");
  EXPECT_EQ(unlocked.size(), 2u);
}

TEST_F(AchievementList, ButtonOfAnyFormShowsThePlayersOwnList) {
  // The inventory screen carries the button; any other form that carries it counts too.
  for (const char* form : {"", "other:form"}) {
    SCOPED_TRACE(form);
    // Closes the list opened by the previous round; otherwise its form would still be showing and
    // the check below could pass without the button working.
    screens().close_form("ana");
    // A named form is shown first, so that the player has it open when it is submitted.
    if (*form) screens().show_form("ana", form, "size[8,8]button[0,0;2,1;__vkr_achievements;A]");
    screens().submit_form(*player, form, {{vkr_achievements::kButton, "x"}});
    EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "engine:achievements");
  }
  screens().close_form("ana");
  // The counterpart: a submission without the button field leaves the player with no form open.
  screens().submit_form(*player, "", {{"quit", "true"}});
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "");
}

}  // namespace
}  // namespace survival
