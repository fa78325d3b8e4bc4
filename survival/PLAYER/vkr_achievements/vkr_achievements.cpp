/*
 * Holds the achievement list as a table and registers it row by row, translating the texts and
 * joining description and hint on the way. Rows with a craft item get a trigger, so the platform
 * unlocks them on crafting; the others wait for an unlock by id from elsewhere. A form hook then
 * opens the list for a player who presses its button.
 */
#include "survival/PLAYER/vkr_achievements/vkr_achievements.h"

#include <string>

#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

// One row of the table. The texts are untranslated, as the translator takes them at load. hint and
// craft_item are tested through their first character, so a row without them needs "" and not a
// null pointer.
struct AchievementRow {
  // The key for unlocking and looking up the achievement; it is registered exactly as written
  // here, so callers must use the same spelling.
  const char* id;
  const char* title;
  const char* description;
  const char* hint;  // the second line of the description ("" none)
  const char* icon;
  const char* craft_item;  // the craft trigger's item ("" none: unlocked by id)
};

// In this order; the unlocks without a craft trigger come from the packages that see the
// event (pickups, furnace output, minecarts, arrows, the Nether portal).
constexpr AchievementRow kAchievements[] = {
    {"vkr_buildWorkBench", "Benchmarking", "Craft a crafting table from 4 wooden planks.", "",
     "crafting_workbench_front.png", "vkr_crafting_table:crafting_table"},
    {"vkr:buildPickaxe", "Time to Mine!",
     "Use a crafting table to craft a wooden pickaxe from wooden planks and sticks.", "",
     "default_tool_woodpick.png", "vkr_tools:pick_wood"},
    {"vkr:buildFurnace", "Hot Topic", "Use 8 cobblestones to craft a furnace.", "",
     "default_furnace_front.png", "vkr_furnaces:furnace"},
    {"vkr:buildHoe", "Time to Farm!",
     "Use a crafting table to craft a wooden hoe from wooden planks and sticks.", "",
     "farming_tool_woodhoe.png", "vkr_farming:hoe_wood"},
    {"vkr:makeBread", "Bake Bread", "Use wheat to craft a bread.", "", "farming_bread.png",
     "vkr_farming:bread"},
    {"vkr:bakeCake", "The Lie", "Craft a cake using wheat, sugar, milk and an egg.", "", "cake.png",
     "vkr_cake:cake"},
    {"vkr:buildBetterPickaxe", "Getting an Upgrade",
     "Craft a stone pickaxe using sticks and cobblestone.", "", "default_tool_stonepick.png",
     "vkr_tools:pick_stone"},
    {"vkr:buildSword", "Time to Strike!",
     "Craft a wooden sword using wooden planks and sticks on a crafting table.", "",
     "default_tool_woodsword.png", "vkr_tools:sword_wood"},
    {"vkr:bookcase", "Librarian", "Craft a bookshelf.", "", "default_bookshelf.png",
     "vkr_books:bookshelf"},
    {"vkr:diamonds", "DIAMONDS!", "Pick up a diamond from the floor.", "",
     "vkr_core_diamond_ore.png", ""},
    {"vkr:blazeRod", "Into Fire", "Pick up a blaze rod from the floor.", "",
     "vkr_mobitems_blaze_rod.png", ""},
    {"vkr:killCow", "Cow Tipper", "Pick up leather from the floor.",
     "Hint: Cows and some other animals have a chance to drop leather, when killed.",
     "vkr_mobitems_leather.png", ""},
    {"vkr:mineWood", "Getting Wood", "Pick up a wood item from the ground.",
     "Hint: Punch a tree trunk until it pops out as an item.", "default_tree.png", ""},
    {"vkr:acquireIron", "Aquire Hardware", "Take an iron ingot from a furnace's output slot.",
     "Hint: To smelt an iron ingot, put a fuel (like coal) and iron ore into a furnace.",
     "default_steel_ingot.png", ""},
    {"vkr:onARail", "On A Rail",
     "Travel by minecart for at least 1000 meters from your starting point in a single ride.", "",
     "default_rail.png", ""},
    {"vkr:snipeSkeleton", "Sniper Duel",
     "Hit a skeleton, wither skeleton or stray by bow and arrow from a distance of at least 20 "
     "meters.",
     "", "vkr_bows_bow.png", ""},
    {"vkr:buildNetherPortal", "Into the Nether",
     "Use obsidian and a fire starter to construct a Nether portal.", "", "default_obsidian.png",
     ""},
};

}  // namespace

void load_vkr_achievements(Game& game) {
  engine::Server& s = game.server();
  // The table's texts serve as translation keys, so changing the wording of a row also changes the
  // key its translation is found under.
  const engine::Translator tr = s.translator("vkr_achievements");
  for (const AchievementRow& row : kAchievements) {
    engine::AchievementDef def;
    def.title = tr(row.title);
    def.description = tr(row.description);
    // Description and hint are translated separately and joined afterwards, so each remains its
    // own key. A row without a hint gets no trailing line break.
    if (*row.hint) def.description += "\n" + tr(row.hint);
    def.icon = row.icon;
    // The count of 1 makes the first craft of the item enough. Without a trigger the field stays
    // unset, and crafting does not unlock the achievement.
    if (*row.craft_item) def.trigger = engine::AchievementTrigger{row.craft_item, 1};
    // The table order is the order of registration, and the list of ids keeps it, so moving a row
    // changes the order of the achievements.
    s.screens().register_achievement(row.id, std::move(def));
  }
  s.hooks().form_submit.push_back(
      [&s](engine::Player& player, const std::string&, const engine::Fields& fields) {
        // Only the presence of the field counts; neither its value nor the name of the form is
        // looked at, so any form may carry the button.
        if (fields.count(vkr_achievements::kButton))
          s.screens().show_achievements(player.name(), player.name());
      });
}

}  // namespace survival
