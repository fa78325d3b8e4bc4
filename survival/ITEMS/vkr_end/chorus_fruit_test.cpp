/*
 * Checks what eating a chorus fruit does to the player's position, food values and stack. Each
 * case opens a new world, lays the cells around the player by height and uses the fruit through
 * the server's interaction code, so the eat procedure and the teleport run together. The clock
 * reads a plain field, which lets a test set the time between two meals. Results are read from the
 * wielded stack, the player's position and the sound log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;

// The player's spot: its cell rounds to (0, 11, 0), so the cells tried lie from -8 to 8
// across and from 3 to 19 in height, and the scans reach down to -13.
const v3f kSpot{0.3, 10.2, -0.4};

class ChorusFruit : public ::testing::Test {
 protected:
  // A failed assert here leaves only this function, not the test that called it. The player
  // pointer is taken from the world just made, so it is renewed on every call.
  void open(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(testing::with_standins(std::move(settings)));
    ASSERT_TRUE(w->ok());
    // The lambda reads the field at each call, so a later change of it reaches the server without
    // setting the clock again.
    w->server().clock().set_wall_clock([this] { return now; });
    p = &w->join("ana", kSpot);
  }
  // Lays every cell of the teleport box by its height.
  void lay(const std::function<const char*(int y)>& block) {
    // One cell wider than the laid box on every side. A cell that is not loaded reads "ignore",
    // which would end a scan early.
    w->world().activate_area({-9, -14, -9}, {9, 20, 9});
    for (int y = -13; y <= 19; ++y) testing::fill(*w, {-8, y, -8}, {8, y, 8}, block(y));
  }
  // Wields a new stack of the given size and uses it while pointing at nothing, so no block's
  // right-click handler can step in. Returns what the hand holds afterwards.
  engine::ItemStack eat(int count = 5) {
    testing::wield(*p, engine::ItemStack::from_string(std::string(vkr_end::kChorusFruit) + " " +
                                                      std::to_string(count)));
    w->server().interact().secondary(*p, engine::PointedThing());
    return p->wielded();
  }
  // Counts over the whole log, so the number adds up from one meal to the next until a new world
  // is opened.
  int teleport_sounds() {
    int n = 0;
    for (const engine::SoundEvent& e : w->server().screens().sound_log().items())
      n += e.spec.name == "vkr_end_teleport";
    return n;
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
  int64_t now = 1000;
};

TEST_F(ChorusFruit, TeleportsOnTopOfABlockWithTwoFreeCellsAboveIt) {
  struct Case {
    const char* what;
    std::function<const char*(int y)> layers;
    bool moves;
  };
  // With stone up to 3, a draw from 5 to 19 passes at least two air cells and lands; from 19 the
  // scan reaches 3 with its 17th and last cell. Draws of 3 and 4 pass no cell or one, and the next
  // try follows. With stone up to 18 even a draw of 19 passes one cell, so all 16 tries fail. The
  // water fills both cells the player would stand in, and the void block ends the scan before the
  // stone.
  const Case cases[] = {
      {"a floor at the bottom of the box", [](int y) { return y <= 3 ? "vkr_core:stone" : "air"; },
       true},
      {"only cells one above the ground are free",
       [](int y) { return y <= 18 ? "vkr_core:stone" : "air"; }, false},
      {"water on the floor",
       [](int y) { return y <= 3   ? "vkr_core:stone"
                          : y <= 5 ? "vkr_core:water_source"
                                   : "air"; },
       false},
      {"the void block over the floor",
       [](int y) { return y <= 3   ? "vkr_core:stone"
                          : y == 4 ? "vkr_core:void"
                                   : "air"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    lay(c.layers);
    p->set_pos(kSpot);
    EXPECT_EQ(eat().get_count(), 4);  // eaten all the same
    const v3f to = p->get_pos();
    if (!c.moves) {
      EXPECT_EQ(to, kSpot);
      EXPECT_EQ(teleport_sounds(), 0);
      continue;
    }
    // The ground is the cell at 3, and the player is set half a block above its centre. Cell
    // centres have whole coordinates, hence the rounding checks on x and z.
    EXPECT_EQ(to.y, 3.5);
    EXPECT_EQ(to.x, std::round(to.x));
    EXPECT_EQ(to.z, std::round(to.z));
    EXPECT_LE(std::abs(to.x), 8);
    EXPECT_LE(std::abs(to.z), 8);
    // The teleport runs after the eat procedure, so its sound is the last one in the log.
    const engine::SoundEvent& sound = w->server().screens().sound_log().items().back();
    EXPECT_EQ(sound.spec.name, "vkr_end_teleport");
    EXPECT_DOUBLE_EQ(sound.spec.gain, 0.8);
    EXPECT_DOUBLE_EQ(sound.distance, 16);
    EXPECT_EQ(sound.pos, to);
  }
}

TEST_F(ChorusFruit, GivesFourFoodPointsAndSaturationAlsoWhenFull) {
  struct Case {
    double hunger, saturation;
    double hunger_after, saturation_after;
  };
  // Four points lift 10 to 14, while 20 stays at 20. Saturation gains 2.4 both times, which shows
  // that a full player's meal counts too.
  const Case cases[] = {{10, 0, 14, 2.4}, {20, 5, 20, 7.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hunger);
    open();
    lay([](int y) { return y <= 3 ? "vkr_core:stone" : "air"; });
    VkrHunger& hunger = *w->game().vkr_hunger;
    hunger.set_hunger(*p, c.hunger);
    hunger.set_saturation(*p, c.saturation);
    EXPECT_EQ(eat().get_count(), 4);
    EXPECT_DOUBLE_EQ(hunger.get_hunger(*p), c.hunger_after);
    EXPECT_DOUBLE_EQ(hunger.get_saturation(*p), c.saturation_after);
  }
}

TEST_F(ChorusFruit, TheMealDelayHoldsOutsideCreativeModeOnly) {
  struct Case {
    bool creative;
    int counts[3];     // the stack after eating at 0, 1 and 2 s
    int teleports[3];  // the teleports so far
  };
  // Outside creative mode the meal at 1 s is refused: the stack stays at 4, and an unchanged stack
  // means no teleport. In creative mode the stack stays at 5 as well, but there the teleport does
  // not depend on the count.
  const Case cases[] = {
      {false, {4, 4, 3}, {1, 1, 2}},
      {true, {5, 5, 5}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creative);
    open({{"creative_mode", c.creative ? "true" : "false"}});
    lay([](int y) { return y <= 3 ? "vkr_core:stone" : "air"; });
    int count = 5;
    for (int i = 0; i < 3; ++i) {
      now = 1000 + i;
      // Each meal starts where the last teleport left the player. From a height of 3.5 the draws
      // run from -4 to 12, still enough to find the floor at 3.
      count = eat(count).get_count();
      EXPECT_EQ(count, c.counts[i]) << i;
      EXPECT_EQ(teleport_sounds(), c.teleports[i]) << i;
    }
  }
}

TEST_F(ChorusFruit, APointedBlocksRightClickHandlerAnswersFirst) {
  open();
  lay([](int y) { return y <= 3 ? "vkr_core:stone" : "air"; });
  const v3i block{1, 10, 0};
  w->server().map().set_block(block, engine::Node{testing::kClickable, 0, 0});
  testing::wield(*p, engine::ItemStack::from_string(std::string(vkr_end::kChorusFruit) + " 5"));
  // The player does not sneak and points at a block with a handler, so the handler's stack
  // replaces the fruit and neither the meal nor the teleport is reached.
  w->server().interact().secondary(*p, engine::PointedThing::node(block, block + v3i{0, 1, 0}));
  EXPECT_EQ(p->wielded().to_string(), "vkr_core:stick");
  EXPECT_EQ(p->get_pos(), kSpot);
}

}  // namespace
}  // namespace survival
