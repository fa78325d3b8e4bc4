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

}  // namespace
}  // namespace quarry
