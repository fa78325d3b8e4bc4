/*
 * Places each cup in a small world and checks that its hover text appears on placing and comes
 * back after being erased, which covers the construct handler and the timed rule in turn.
 */
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

using engine::v3i;

TEST(Cups, EachCupTellsWhatItWasAwardedForAndKeepsSayingIt) {
  struct Case {
    const char* cup;
    const char* text;
  };
  const Case cases[] = {
      {"tutorial:cup_gold", "This golden cup has been awarded for finishing the tutorial."},
      {"tutorial:cup_diamond",
       "This diamond cup has been awarded for collecting all hidden diamonds."},
  };
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  testing::join_on_floor(w);
  engine::Map& map = w.server().map();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cup);
    // Both cups use the same cell, so the second must replace the text left by the first.
    const v3i at{1, 1, 1};
    ASSERT_TRUE(map.set_block(at, {c.cup, 0, 0}));
    EXPECT_EQ(map.meta(at)->get_string("infotext"), c.text);
    // A cup that lost its text (one of a stored world) gets it back within 5 s.
    map.meta(at)->set_string("infotext", "");
    // Just past the rule's 5 s interval, so one round is due.
    w.step_seconds(5.1);
    EXPECT_EQ(map.meta(at)->get_string("infotext"), c.text);
  }
}

}  // namespace
}  // namespace tutorial
