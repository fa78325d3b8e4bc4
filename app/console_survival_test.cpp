// Console sessions on the survival game, as an operator types them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/games.h"
#include "engine/testing/fixtures.h"

namespace quarry {
namespace {

using Lines = std::vector<std::string>;

struct SurvivalSession {
  Games games;
  std::unique_ptr<engine::testing::TestWorld> world =
      std::make_unique<engine::testing::TestWorld>(games.packages("survival"));
  std::unique_ptr<Console> console = std::make_unique<Console>(world->server());

  Lines run(const std::string& line) {
    const size_t before = world->printed().size();
    console->run_line(line);
    const Lines all = world->printed();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
};

// A player standing on farmland, a grass path or a slab that becomes a whole block stands
// on that block afterwards, and lives.
TEST(ConsoleSurvival, APlayerOnABlockThatGrowsStandsOnItsNewTop) {
  struct Case {
    const char* block;
    const char* feet;
    const char* shown;  // the console writes positions with three decimals
  };
  const Case cases[] = {
      {"vkr_farming:soil", "9.4375", "9.438"},
      {"vkr_core:grass_path", "9.4375", "9.438"},
      {"vkr_stairs:slab_cobble", "9", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    SurvivalSession s;
    ASSERT_TRUE(s.world->ok());
    for (const char* line : {"join alice", "setnode 0 5 0 vkr_core:stone"}) s.run(line);
    for (int y = 6; y <= 12; ++y) s.run("setnode 0 " + std::to_string(y) + " 0 air");
    s.run(std::string("setnode 0 9 0 ") + c.block);
    s.run(std::string("pos 0 ") + c.feet + " 0");
    s.run("step 5");
    EXPECT_EQ(s.run("pos"), (Lines{std::string("pos (0,") + c.shown + ",0)"}));
    s.run("setnode 0 9 0 vkr_core:dirt");
    s.run("step 2s");
    EXPECT_EQ(s.run("pos"), (Lines{"pos (0,9.5,0)"}));
    for (const std::string& line : s.world->printed())
      EXPECT_EQ(line.find("fell"), std::string::npos) << line;
  }
}

// Punching with the lookup tool opens the help page of the block, of its base block for a
// variant (a lit furnace, a wall piece joined to its neighbours) or of the item of a door
// half, and leaves block and tool as they were.
TEST(ConsoleSurvival, TheLookupToolOpensThePageOfWhatItPunches) {
  struct Case {
    const char* block;
    const char* page;  // the page's path line
  };
  const Case cases[] = {
      {"vkr_core:stone", "  Help > Blocks > Stone"},
      {"vkr_furnaces:furnace_active", "  Help > Blocks > Furnace"},
      {"vkr_walls:cobble_5", "  Help > Blocks > Cobblestone Wall"},
      {"vkr_doors:iron_door_t_2", "  Help > Miscellaneous items > Iron Door"},
  };
  SurvivalSession s;
  ASSERT_TRUE(s.world->ok());
  for (const char* line : {"join alice", "give doc_identifier:identifier_solid", "wield 0"})
    s.run(line);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    s.run(std::string("setnode 0 5 0 ") + c.block);
    const Lines shown = s.run("punch 0 5 0");
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], std::string("punched ") + c.block + " at (0,5,0)");
    EXPECT_EQ(shown[1], "form \"doc:entry\"");
    EXPECT_EQ(shown[3], c.page);
    EXPECT_EQ(s.run("node 0 5 0").front().rfind(std::string("(0,5,0) ") + c.block + " ", 0), 0u);
    EXPECT_EQ(s.run("wield 0"), (Lines{"wield 0: doc_identifier:identifier_solid"}));
  }
}

// A cobblestone slab placed on the top face of a cobblestone slab makes a double slab of
// the two and uses one slab; on its side it goes into the cell beside it.
TEST(ConsoleSurvival, ASlabPlacedOnASlabOfItsKindStacks) {
  SurvivalSession s;
  ASSERT_TRUE(s.world->ok());
  for (const char* line :
       {"join alice", "setnode 0 8 0 vkr_core:stone", "setnode 2 8 0 vkr_core:stone",
        "setnode 1 9 0 air", "setnode 2 9 0 vkr_stairs:slab_cobble", "setnode 2 10 0 air",
        "pos 0 8.5 0", "step 1", "give vkr_stairs:slab_cobble 3", "wield 0"})
    s.run(line);
  Lines out = s.run("place 2 9 0 +y");
  EXPECT_EQ(out.front(), "placed vkr_stairs:slab_cobble_double at (2,9,0) (state 0)")
      << ::testing::PrintToString(out);
  EXPECT_EQ(out.back(), "wield 0: vkr_stairs:slab_cobble 2");
  s.run("setnode 2 9 0 vkr_stairs:slab_cobble");
  out = s.run("place 2 9 0 -x");
  EXPECT_EQ(out.front(), "placed vkr_stairs:slab_cobble at (1,9,0) (state 0)")
      << ::testing::PrintToString(out);
}

}  // namespace
}  // namespace quarry
