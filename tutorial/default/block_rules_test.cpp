/*
 * Checks the lava cooling first as registered data and then by its effect, running a small world
 * for just over a second and reading back the blocks and the sound log. Each test builds its own
 * world, so nothing carries over from one to the other.
 */
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::v3i;

TEST(LavaCooling, TwoOneSecondRulesNextToWaterFlowingFirst) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  std::vector<const engine::TimedRule*> lava;
  // rfind with position 0 is a prefix test. Rules for other blocks are passed over, so they can be
  // added without upsetting the count of two.
  for (const engine::TimedRule& r : w.server().rules().timed_rules())
    if (r.nodes.size() == 1 && r.nodes[0].rfind("default:lava_", 0) == 0) lava.push_back(&r);
  ASSERT_EQ(lava.size(), 2u);
  EXPECT_EQ(lava[0]->nodes, (std::vector<std::string>{"default:lava_flowing"}));
  EXPECT_EQ(lava[1]->nodes, (std::vector<std::string>{"default:lava_source"}));
  for (const engine::TimedRule* r : lava) {
    EXPECT_EQ(r->interval, 1);
    EXPECT_EQ(r->chance, 1);
    EXPECT_EQ(r->neighbors, (std::vector<std::string>{"group:water"}));
  }
}

TEST(LavaCooling, LavaBesideWaterCoolsWithinASecond) {
  testing::TutorialWorldOptions o;
  o.extra = {testing::standin_package()};
  testing::TutorialWorld w(o);
  ASSERT_TRUE(w.ok());
  w.join("ana", {0, 0.5, 0});
  w.fill({-4, 1, -4}, {4, 4, 4}, "air");
  engine::Map& map = w.server().map();
  struct Case {
    const char* lava;
    v3i at;
    const char* water;
    const char* becomes;
  };
  const Case cases[] = {
      {"default:lava_flowing", {0, 2, 0}, "default:water_source", "default:stone"},
      {"default:lava_source", {3, 2, 3}, "default:water_source", "default:obsidian"},
  };
  for (const Case& c : cases) map.set_block(c.at, {c.lava, 0, 0});
  // Lava without water stays.
  map.set_block({-3, 2, -3}, {"default:lava_source", 0, 0});
  // The water is placed one block up and one to the side, so it first touches the lava only across
  // an edge, not face to face.
  for (const Case& c : cases) map.set_block(c.at + v3i{1, 1, 0}, {c.water, 0, 0});
  // Taken after the setup, so sounds logged earlier are not counted.
  const uint64_t from = w.server().screens().sound_log().next_seq();
  w.step_seconds(1.05);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lava);
    EXPECT_EQ(map.get_block(c.at).name, c.becomes);
  }
  EXPECT_EQ(map.get_block({-3, 2, -3}).name, "default:lava_source");
  int cooled = 0;
  const auto& log = w.server().screens().sound_log();
  // Subtracting first_seq turns a sequence number into an index: with first_seq 5 and from 8, the
  // walk starts at item 3.
  for (uint64_t i = from - log.first_seq(); i < log.size(); ++i)
    if (const engine::SoundEvent& e = log.items()[i]; e.spec.name == "default_cool_lava") {
      ++cooled;
      EXPECT_EQ(e.spec.gain, 0.25);
    }
  // One sound for each case; the lava without water adds none.
  EXPECT_EQ(cooled, 2);
}

}  // namespace
}  // namespace tutorial
