// The status request reads a player's bars as text: the platform's values, the wielded
// tool's wear as a share of its uses, and what the game's status hooks add.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/console.h"
#include "app/games.h"
#include "engine/players/interact_test_support.h"
#include "engine/players/player.h"
#include "engine/testing/fixtures.h"

namespace quarry {
namespace {

using Lines = std::vector<std::string>;

Lines run(engine::testing::TestWorld& w, Console& c, const std::string& line) {
  const size_t before = w.printed().size();
  c.run_line(line);
  const Lines all = w.printed();
  return Lines(all.begin() + static_cast<long>(before), all.end());
}

TEST(ConsoleStatus, ThePlatformsValuesThenTheGames) {
  engine::testing::TestWorld w({engine::testing::interact_package([](engine::Server& s) {
    s.hooks().player_status.push_back([](engine::Player& p, std::vector<std::string>& lines) {
      lines.push_back("mood good (" + p.name() + ")");
    });
  })});
  Console c(w.server());
  run(w, c, "join ana");
  engine::Player& ana = *w->players().player("ana");
  struct Case {
    const char* what;
    double hp, breath;
    std::string wielded;
    Lines printed;
  };
  const Case cases[] = {
      {"a fresh player with an unworn pick",
       20,
       11,
       "t:pick",
       {"status of ana", "  health 20 of 20", "  breath 11 of 11",
        "  armor groups fleshy 100 (100: full damage)", "  wield 0: t:pick, worn 0% of its uses",
        "  mood good (ana)"}},
      {"hurt, out of breath, a pick worn by a quarter",
       7,
       2,
       "t:pick 1 16384",
       {"status of ana", "  health 7 of 20", "  breath 2 of 11",
        "  armor groups fleshy 100 (100: full damage)",
        "  wield 0: t:pick 1 16384, worn 25% of its uses", "  mood good (ana)"}},
      {"an item that is no tool",
       20,
       11,
       "t:stick 3",
       {"status of ana", "  health 20 of 20", "  breath 11 of 11",
        "  armor groups fleshy 100 (100: full damage)", "  wield 0: t:stick 3",
        "  mood good (ana)"}},
  };
  for (const Case& k : cases) {
    ana.set_health(k.hp);
    ana.set_breath(k.breath);
    ana.set_wielded(*engine::ItemStack::parse(k.wielded));
    EXPECT_EQ(run(w, c, "status"), k.printed) << k.what;
  }
}

// In the survival game the status shows hunger, saturation and armor as well.
TEST(ConsoleStatus, TheSurvivalGameAddsHungerSaturationAndArmor) {
  Games games;  // declared first: it outlives the world that loads its packages
  engine::testing::TestWorld w(games.packages("survival"));
  ASSERT_TRUE(w.ok());
  Console c(w.server());
  run(w, c, "join ana");
  const Lines out = run(w, c, "status");
  for (const char* line : {"  hunger 20 of 20", "  saturation 5", "  armor: nothing worn"})
    EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line << "\n"
                                                                  << ::testing::PrintToString(out);
}

}  // namespace
}  // namespace quarry
