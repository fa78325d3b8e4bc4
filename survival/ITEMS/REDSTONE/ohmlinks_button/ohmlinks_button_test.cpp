/*
 * Runs the buttons in a small survival world and checks how long they stay pressed, which sounds
 * they play and what they power. The fixture places a stone block, and each test puts a released
 * button on top, pushes it through the `ohmlink` hook and steps the world until the button pops
 * out. Time passes only through those steps, so the measured durations are exact to about one step
 * of 0.05 s. The sound log and the block are shared by the cases within a test, so sounds are
 * compared with a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_button/ohmlinks_button.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

const v3i kStone{4, 24, 8};
const v3i kButton = kStone + v3i{0, 1, 0};  // on the floor: wall mount 1

// A button standing on stone in the air, and an arrow kind when the bows are not there.
class Button : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::up_to("vkr_autogroup");
    options.insert_before = "vkr_autogroup";
    // The arrow kind is registered only if it is missing, so the package also works in a world
    // that already has arrows.
    options.inserted.push_back(engine::testing::test_package("test_arrow", [](engine::Server& s) {
      if (!s.entities().entity_kind(ohmlinks_button::kArrow))
        s.entities().register_entity(std::string(":") + ohmlinks_button::kArrow, {});
    }));
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    w->world().activate_area(kStone - v3i{16, 16, 16}, kStone + v3i{16, 16, 16});
    w->step_seconds(4.05);  // past the queue's pause at the start
    s().map().set_block(kStone, {"vkr_core:stone", 0, 0});
  }
  engine::Server& s() { return w->server(); }
  Ohmlink& o() { return *w->game().ohmlink; }
  void put(const char* kind) {
    s().map().set_block(kButton, {ohmlinks_button::button_name(kind, false), 0, 1});
  }
  // Reads the block afresh, so a second call passes the pressed block, as a real second push
  // would.
  void push() { o().push_button(kButton, s().map().get_block(kButton)); }
  bool pressed() { return o().is_receptor_on(s().map().get_block(kButton).name); }
  size_t sounds(const std::string& name) {
    size_t n = 0;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.spec.name == name) ++n;
    return n;
  }
  // Seconds until the button is released (steps of 0.05 s, at most 10 s).
  double release_after() {
    // Returns 0 if the button is not pressed at the start, and about 10 if it never comes out,
    // which then fails the caller's comparison.
    double t = 0;
    while (pressed() && t < 10) {
      w->world().step(1, 0.05);
      t += 0.05;
    }
    return t;
  }

  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(Button, StoneHoldsOneSecondWoodOneAndAHalf) {
  struct Case {
    const char* kind;
    double seconds;
  };
  for (const Case c : {Case{"stone", 1.0}, Case{"wood", 1.5}, Case{"junglewood", 1.5}}) {
    SCOPED_TRACE(c.kind);
    put(c.kind);
    const size_t pushes = sounds("ohmlinks_button_push"), pops = sounds("ohmlinks_button_pop");
    push();
    EXPECT_TRUE(pressed());
    EXPECT_EQ(sounds("ohmlinks_button_push"), pushes + 1);
    // The tolerance is one step of 0.05 s plus a little for the rounding of the summed steps.
    EXPECT_NEAR(release_after(), c.seconds, 0.051);
    EXPECT_EQ(sounds("ohmlinks_button_pop"), pops + 1);
    // The mount side has survived both changes of the block, the push and the release.
    EXPECT_EQ(s().map().get_block(kButton).state, 1);
  }
}

TEST_F(Button, PushingAPressedButtonDoesNothing) {
  put("wood");
  push();
  w->world().step(10, 0.05);  // 0.5 s of the 1.5 s
  // Empties the queue of what the first push left, so an action found below could only come from
  // the second push.
  o().queue.set_actions({});
  const size_t pushes = sounds("ohmlinks_button_push");
  push();
  EXPECT_EQ(sounds("ohmlinks_button_push"), pushes);
  EXPECT_TRUE(o().queue.actions().empty());
  // 1.5 s less the 0.5 s already gone; a restarted timer would give 1.5 s here.
  EXPECT_NEAR(release_after(), 1.0, 0.051);
}

TEST_F(Button, AnArrowNearAWoodenButtonKeepsItPressed) {
  put("wood");
  push();
  engine::ObjectRef arrow = s().entities().spawn_entity(
      engine::v3f(kButton) + engine::v3f{0.3f, 0, 0}, ohmlinks_button::kArrow);
  ASSERT_TRUE(arrow);
  // 40 steps make 2.0 s, longer than the 1.5 s press, so the button is still in only because the
  // arrow renewed it.
  w->world().step(40, 0.05);  // two periods
  EXPECT_TRUE(pressed());
  arrow->remove();
  // The arrow's absence is noticed at the next timeout, at most one period of 1.5 s away, plus one
  // step.
  EXPECT_LE(release_after(), 1.55);
  EXPECT_FALSE(pressed());

  // A stone button is not held, and arrows do not push it.
  put("stone");
  EXPECT_EQ(s().registry().group_rating(ohmlinks_button::button_name("stone", false),
                                        "button_push_by_arrow"),
            0);
  EXPECT_EQ(s().registry().group_rating(ohmlinks_button::button_name("wood", false),
                                        "button_push_by_arrow"),
            1);
  push();
  // The arrow sits right at the button, nearer than in the wooden case, and the stone one must
  // still come out after 1 s.
  engine::ObjectRef near =
      s().entities().spawn_entity(engine::v3f(kButton), ohmlinks_button::kArrow);
  EXPECT_NEAR(release_after(), 1.0, 0.051);
  if (near) near->remove();
}

TEST_F(Button, APushPowersTheSupportStrongly) {
  put("stone");
  push();
  // One step lets the queued power change take effect before the support is asked.
  w->world().step(1, 0.05);
  Ohmlink::Powered p = o().is_powered(kStone);
  EXPECT_EQ(p.sources, (std::vector<v3i>{kButton}));
  EXPECT_TRUE(p.spread);
  // A player's right-click pushes it too, and digging a pressed one drops a released one.
  release_after();
  engine::Player& player = w->join("singleplayer", engine::v3f(kButton) + engine::v3f{1.5f, 0, 0});
  player.set_wielded(engine::ItemStack());
  ASSERT_TRUE(s().interact().secondary(
      player, engine::PointedThing::node(kButton, kButton + v3i{0, 1, 0})));
  EXPECT_TRUE(pressed());
  EXPECT_EQ(s().interact().drops_for(s().map().get_block(kButton), ""),
            (std::vector<std::string>{ohmlinks_button::button_name("stone", false)}));
}

}  // namespace
}  // namespace survival
