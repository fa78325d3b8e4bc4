/*
 * Follows an eye of ender from the throw to its end in a test world. The fixture opens a world,
 * clears the air around the player and throws from a stack of five; the tests then find the flying
 * eye or the dropped item among the world's objects. Stronghold lists are installed by hand after
 * the world is open and before the throw. Expected positions and speeds are worked out from the
 * constants of the flight, and the shatter draw is fixed by seeding the server's generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ITEMS/vkr_end/end_test_support.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

using end_testing::install_strongholds;
using end_testing::seed_drawing;
using engine::v3f;
using engine::v3i;

// Leaves room for rounding only; the expected values below are exact results of the motion
// formulas.
constexpr double kTolerance = 1e-9;

void expect_near(v3f got, v3f want) {
  EXPECT_NEAR(got.x, want.x, kTolerance);
  EXPECT_NEAR(got.y, want.y, kTolerance);
  EXPECT_NEAR(got.z, want.z, kTolerance);
}

// A test calls open before using the other helpers, since both the world and the player pointer
// are empty until then. Calling it again starts over with a new world.
class EnderEye : public ::testing::Test {
 protected:
  // A world with the packages up to the End's; the player stands at `pos` in open air.
  void open(v3f pos, bool creative = false) {
    // Loads packages only up to the End's, with no structure registry in the game, so strongholds
    // exist just where a test installs them.
    testing::SurvivalWorldOptions o = testing::up_to("vkr_end");
    o.settings = {{"creative_mode", creative ? "true" : "false"}};
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok());
    // Clears the surroundings first, so the eye's start point above the player's feet lies in open
    // air.
    testing::clear_scene(*w, engine::cell_of(pos), 4);
    p = &w->join("ana", pos);
  }
  engine::Server& s() { return w->server(); }
  // Throws from a stack of five eyes; the stack after.
  engine::ItemStack throw_eye() {
    testing::wield(*p, engine::ItemStack::from_string(std::string(vkr_end::kEnderEye) + " 5"));
    // Points at nothing: the throw ignores the pointed thing and depends only on the user.
    s().interact().primary(*p, engine::PointedThing());
    return p->wielded();
  }
  std::vector<engine::ObjectRef> objects_of(const std::string& kind) {
    std::vector<engine::ObjectRef> out;
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (o->is_valid() && o->kind_name() == kind) out.push_back(o);
    return out;
  }
  engine::ObjectRef flying_eye() {
    const std::vector<engine::ObjectRef> eyes = objects_of(vkr_end::kEnderEye);
    // Null for no eye and also for more than one, so a test expecting a single eye fails on a
    // duplicate too.
    return eyes.size() == 1 ? eyes.front() : nullptr;
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Two conditions send the eye to the ground instead of into flight, a place outside the Overworld
// and the lack of a stronghold. Both are tried in survival and in creative mode.
TEST_F(EnderEye, WithoutAStrongholdToSeekInTheOverworldItIsThrownOut) {
  // The heights of the dimensions are read from a short-lived world and copied out, because that
  // world is destroyed when the lambda returns.
  const VkrVars vars = [] {
    testing::SurvivalWorld w0(testing::up_to("vkr_init"));
    return *w0.game().vkr_vars;
  }();
  struct Case {
    const char* what;
    v3f pos;
    std::optional<std::vector<vkr_structures::StructureEntry>> strongholds;  // absent: none
    bool creative;
  };
  const std::vector<vkr_structures::StructureEntry> one = {{{300, 20, 300}, false}};
  // The first three cases have a stronghold and fail on the place; the next two stand in the
  // Overworld and fail on the list, once with no callback set and once with an empty one.
  const Case cases[] = {
      {"the Nether", {0, vars.mg_nether_min + 60.5, 0}, one, false},
      {"the End", {0, vars.mg_end_min + 80.5, 0}, one, false},
      {"the void", {0, vars.mg_end_max + 200.5, 0}, one, false},
      {"no structure registry", {0, 0.5, 0}, std::nullopt, false},
      {"a world that planned no stronghold",
       {0, 0.5, 0},
       std::vector<vkr_structures::StructureEntry>{},
       false},
      {"creative mode in the Nether", {0, vars.mg_nether_min + 60.5, 0}, one, true},
      {"creative mode without strongholds", {0, 0.5, 0}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.pos, c.creative);
    if (c.strongholds) install_strongholds(w->game(), *c.strongholds);
    const engine::ItemStack after = throw_eye();
    // Creative mode keeps the five eyes and drops nothing; otherwise one eye leaves the stack and
    // appears as an item.
    EXPECT_EQ(after.get_count(), c.creative ? 5 : 4);
    EXPECT_EQ(flying_eye(), nullptr);
    const std::vector<engine::ObjectRef> items = objects_of(VkrItemEntity::kKind);
    if (c.creative) {
      EXPECT_TRUE(items.empty());
      continue;
    }
    ASSERT_EQ(items.size(), 1u);
    engine::Entity& item = *items.front()->entity();
    EXPECT_EQ(item.field("itemstring").as_string(), vkr_end::kEnderEye);
    // Thrown out the way the player drops things: not picked up again at once.
    EXPECT_FALSE(item.field(vkr_item_entity::kInstaCollect.name).as_bool(true));
  }
}

TEST_F(EnderEye, NearAStrongholdItFliesStraightAtIt) {
  struct Case {
    v3i stronghold;
  };
  // From the start point (0, 2, 0): 11.2 and exactly 25 away horizontally, below and above.
  const Case cases[] = {{{10, -20, 5}}, {{15, 40, -20}}};
  for (const Case& c : cases) {
    open({0, 0.5, 0});
    // The second stronghold is farther away and must not draw the eye.
    install_strongholds(w->game(), {{c.stronghold, false}, {{400, 0, 400}, false}});
    EXPECT_EQ(throw_eye().get_count(), 4);
    const engine::ObjectRef eye = flying_eye();
    ASSERT_NE(eye, nullptr);
    const v3f start{0, 2, 0};
    expect_near(eye->get_pos(), start);
    // The player's feet are at 0.5 and the throw adds 1.5, hence the start at y 2. The height
    // difference counts in the direction, and the speed is 4.
    expect_near(eye->get_velocity(), (v3f(c.stronghold) - start).normalize() * 4);
    expect_near(eye->get_acceleration(), {0, 0, 0});
  }
}

// Runs a far flight through its three stages and checks the motion at 0, 2, 2.5 and 3 seconds. The
// steps of 0.5 seconds land exactly on the ages at which the eye changes stage.
TEST_F(EnderEye, FarFromAStrongholdItClimbsHaltsAtTwoSecondsAndEndsAtThree) {
  struct Case {
    const char* what;
    bool creative;
    int64_t draw;  // of 1 to 5 at the end
    bool drops;
  };
  const Case cases[] = {
      {"a draw of 1 shatters it", false, 1, false},
      {"any other draw drops it", false, 2, true},
      {"creative mode always shatters it", true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({0, 0.5, 0}, c.creative);
    // The nearest of two, 500 away along (0.6, 0, 0.8).
    install_strongholds(w->game(), {{{600, 0, 800}, false}, {{300, 7, 400}, false}});
    throw_eye();
    const engine::ObjectRef eye = flying_eye();
    ASSERT_NE(eye, nullptr);
    // The direction (0.6, 0, 0.8) scaled by 12 for the speed and by -3 for the brake; 3 and 4 are
    // the climb and the lift.
    expect_near(eye->get_velocity(), {7.2, 3, 9.6});
    expect_near(eye->get_acceleration(), {-1.8, 4, -2.4});
    w->step_seconds(2, 0.5);
    // About 18 out and 14 up, then it halts.
    expect_near(eye->get_pos(), v3f{0, 2, 0} + v3f{10.8, 14, 14.4});
    // After two seconds the climb is 3 + 4 * 2 = 11, and the halt keeps a fifth of it.
    expect_near(eye->get_velocity(), {0, 0.2 * 11, 0});
    expect_near(eye->get_acceleration(), {0, -3, 0});
    w->step_seconds(0.5, 0.5);
    ASSERT_TRUE(eye->is_valid());
    // Where the last half second should take the eye: its present speed over 0.5 seconds, less 3 *
    // 0.5 * 0.5 / 2 = 0.375 for the sinking. It is worked out before the step, as the eye is gone
    // afterwards.
    const v3f last = eye->get_pos() + eye->get_velocity() * 0.5 + v3f{0, -3.0 * 0.125, 0};
    // Seeded just before the last step. A hovering eye emits no trail and so draws nothing, which
    // leaves the first draw for the shatter decision.
    s().random().seed(seed_drawing(1, 5, c.draw));
    w->step_seconds(0.5, 0.5);
    EXPECT_FALSE(eye->is_valid());
    const std::vector<engine::ObjectRef> items = objects_of(VkrItemEntity::kKind);
    ASSERT_EQ(items.size(), c.drops ? 1u : 0u);
    if (!c.drops) continue;
    EXPECT_EQ(items.front()->entity()->field("itemstring").as_string(), vkr_end::kEnderEye);
    expect_near(items.front()->get_pos(), last);
    // It keeps the eye's velocity: no sideways speed, sinking.
    EXPECT_EQ(items.front()->get_velocity().x, 0);
    EXPECT_EQ(items.front()->get_velocity().z, 0);
    EXPECT_LT(items.front()->get_velocity().y, 0);
  }
}

// Stops the world during the hover, at 2.5 seconds. No stronghold is installed again after the
// restart, because an eye already thrown no longer needs the list.
TEST_F(EnderEye, TheFlyingEyeKeepsItsAgeAcrossARestart) {
  open({0, 0.5, 0});
  install_strongholds(w->game(), {{{600, 0, 800}, false}});
  throw_eye();
  w->step_seconds(2.5, 0.5);
  ASSERT_TRUE(w->restart());
  // The restart invalidates the earlier player, so the pointer is set anew.
  p = &w->join("ana", {0, 0.5, 0});
  w->world().step(1, 0);  // the eye's section becomes active again
  const engine::ObjectRef eye = flying_eye();
  ASSERT_NE(eye, nullptr);
  // The step above passes no time, so the age is still exactly the saved one.
  EXPECT_DOUBLE_EQ(eye->entity()->field("_age").as_number(), 2.5);
  EXPECT_EQ(eye->entity()->field("_phase").as_number(), 1);
  // Velocity and acceleration were not saved: it hangs where it was saved.
  expect_near(eye->get_velocity(), {0, 0, 0});
  // At 2.75 seconds the eye still exists, and the next quarter brings it to 3 and ends it. Had the
  // age been lost, it would live on past this point.
  w->step_seconds(0.25, 0.25);
  EXPECT_TRUE(eye->is_valid());
  w->step_seconds(0.25, 0.25);
  EXPECT_FALSE(eye->is_valid());
}

TEST_F(EnderEye, SavedDataThatIsNoNumberStartsAFreshEye) {
  open({0, 0.5, 0});
  struct Case {
    const char* saved;
    double age;
    int phase;
  };
  // "2" lies exactly on the halt age and already counts as hovering. The last three are not
  // accepted as numbers, a number with trailing text included, and start at age 0.
  const Case cases[] = {{"2.5", 2.5, 1}, {"2", 2, 1},    {"1.5", 1.5, 0},
                        {"", 0, 0},      {"2.5x", 0, 0}, {"nan", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    const engine::ObjectRef eye =
        s().entities().spawn_entity({0, 5, 0}, vkr_end::kEnderEye, c.saved);
    ASSERT_NE(eye, nullptr);
    EXPECT_DOUBLE_EQ(eye->entity()->field("_age").as_number(), c.age);
    EXPECT_EQ(eye->entity()->field("_phase").as_number(), c.phase);
    // Removes the eye so that the cases do not pile up in the one world.
    eye->remove();
  }
}

}  // namespace
}  // namespace survival
