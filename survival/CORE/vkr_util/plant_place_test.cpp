/*
 * Tests the place handler made from a plant's rule, with a rule that records its arguments and
 * answers whatever the test stored in verdict. SetUp builds the world with a plant, a button and a
 * replaceable grass, and puts dirt at kGround. A test sets verdict, clicks through place(), and
 * then checks the map, the wielded stack, the recorded calls and the logged sounds. An empty call
 * record is itself a result: it shows that placement ended before the rule was asked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

constexpr const char* kPlant = "test:plant";
constexpr const char* kButton = "test:button";
constexpr const char* kTallGrass = "test:tallgrass";
// A name of its own lets place_sounds() pick the plant's sound out of everything else in the log.
constexpr const char* kPlaceSound = "test_plant_place";
const engine::v3i kGround{0, 30, 0};

// The arguments of one call of the rule, copied so that they can be checked after the placement
// has changed the map and the stack.
struct Call {
  engine::v3i pos;
  engine::Node pointed;
  engine::ItemStack stack;
};

// A plant placed by a handler from the plant placement factory whose rule answers what
// the test sets, a block with a right-click handler and a replaceable plant.
class PlantPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::ground_world();
    options.inserted.push_back(
        engine::testing::test_package("test_plant", [this](engine::Server& s) {
          engine::NodeDef plant =
              engine::testing::test_block(std::string(":") + kPlant, {{"handy", 1}});
          plant.blocks_movement = false;
          plant.state_mode = engine::StateMode::Facing;
          // The gain of 0.3 differs from the 1.0 expected later, which shows that the placement
          // sets its own gain.
          plant.sounds = {{"place", {kPlaceSound, 0.3}}};
          plant.on_place = [this](engine::ItemStack stack, const engine::ObjectRef& placer,
                                  const engine::PointedThing& pointed) {
            // The handler is made at the first click, because game is still null when the package
            // registers the plant. Later clicks reuse it.
            if (!handler)
              handler = game->vkr_util->generate_on_place_plant_function(
                  [this](engine::v3i pos, const engine::Node& node, const engine::ItemStack& st) {
                    // The verdict is read at each call, so a test can change the answer between
                    // clicks without a new handler.
                    calls.push_back({pos, node, st});
                    return verdict;
                  });
            return handler(std::move(stack), placer, pointed);
          };
          s.registry().register_block(plant);
          engine::NodeDef button =
              engine::testing::test_block(std::string(":") + kButton, {{"handy", 1}});
          // Returns 7 sticks, a stack that cannot be mistaken for the 5 plants, to show that the
          // result reaches the player's hand.
          button.on_right_click =
              [](engine::v3i, const engine::Node&, const engine::ObjectRef&, engine::ItemStack,
                 const engine::PointedThing&) -> std::optional<engine::ItemStack> {
            return engine::ItemStack("vkr_core:stick", 7);
          };
          s.registry().register_block(button);
          engine::NodeDef grass =
              engine::testing::test_block(std::string(":") + kTallGrass, {{"handy", 1}});
          grass.replaceable = true;
          grass.blocks_movement = false;
          s.registry().register_block(grass);
        }));
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    game = &w->game();
    testing::clear_scene(*w, kGround);
    p = &w->join("ana", engine::v3f(kGround + engine::v3i{-2, 1, -2}));
    s().map().set_block(kGround, engine::Node{"vkr_core:dirt", 0, 0});
  }
  engine::Server& s() { return w->server(); }
  // Wields 5 new plants before each click, so a count of 4 means one was used. The tests expect
  // true for refusals as well, so the result does not tell whether a plant was placed.
  bool place(engine::v3i under, engine::v3i normal) {
    p->set_wielded(engine::ItemStack(kPlant, 5));
    return s().interact().secondary(*p, engine::PointedThing::node(under, under + normal));
  }
  std::vector<engine::SoundEvent> place_sounds() {
    std::vector<engine::SoundEvent> out;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.spec.name == kPlaceSound) out.push_back(e);
    return out;
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  Game* game = nullptr;
  engine::Player* p = nullptr;
  // Stays empty until the plant is first placed.
  engine::OnPlace handler;
  PlantVerdict verdict;
  std::vector<Call> calls;
};

TEST_F(PlantPlacement, OnlyTheAnswerTruePlaces) {
  struct Case {
    const char* what;
    engine::Value allow;
  };
  // The number 1 and the text would pass a loose truth test, but only a boolean true may place.
  const Case refusals[] = {
      {"a text", engine::Value("Not on this ground")},
      {"false", engine::Value(false)},
      {"nothing", engine::Value()},
      {"a number", engine::Value(1)},
  };
  const engine::v3i cell = kGround + engine::v3i{0, 1, 0};
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    // State 3 is given with the refusals too, so the answer alone separates them from the
    // placement below.
    verdict = {c.allow, 3};
    ASSERT_TRUE(place(kGround, {0, 1, 0}));
    EXPECT_EQ(s().map().get_block(cell).name, "air");
    EXPECT_EQ(p->wielded(), engine::ItemStack(kPlant, 5));
  }
  // Four refusals, and none may have made the plant's sound.
  EXPECT_TRUE(place_sounds().empty());

  verdict = {engine::Value(true), 3};
  ASSERT_TRUE(place(kGround, {0, 1, 0}));
  EXPECT_EQ(s().map().get_block(cell).name, kPlant);
  EXPECT_EQ(s().map().get_block(cell).state, 3);
  EXPECT_EQ(p->wielded(), engine::ItemStack(kPlant, 4));
  const std::vector<engine::SoundEvent> sounds = place_sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].spec.gain, 1.0);
  // The sound is placed at the cell in front of the clicked face, which is the plant's cell here.
  EXPECT_EQ(sounds[0].pos, engine::v3f(cell));

  // Every call got the plant's cell, the pointed block and the stack.
  ASSERT_EQ(calls.size(), 5u);
  for (const Call& call : calls) {
    EXPECT_EQ(call.pos, cell);
    EXPECT_EQ(call.pointed.name, "vkr_core:dirt");
    // Still 5 in the last call as well, since the rule is asked before the item is used.
    EXPECT_EQ(call.stack, engine::ItemStack(kPlant, 5));
  }
}

TEST_F(PlantPlacement, AReplaceablePointedBlockIsThePlantsCellAndTheRuleSeesIt) {
  const engine::v3i grass = kGround + engine::v3i{0, 1, 0};
  s().map().set_block(grass, engine::Node{kTallGrass, 0, 0});
  verdict = {engine::Value(true), std::nullopt};
  ASSERT_TRUE(place(grass, {0, 1, 0}));
  EXPECT_EQ(s().map().get_block(grass).name, kPlant);
  EXPECT_EQ(s().map().get_block(grass + engine::v3i{0, 1, 0}).name, "air");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].pos, grass);
  // The rule sees the grass because the pointed block is read before the plant replaces it.
  EXPECT_EQ(calls[0].pointed.name, kTallGrass);
}

// Dirt is pointed at and stone stands above it. Neither is replaceable, so the handler returns
// before it asks the rule, even though the rule would allow.
TEST_F(PlantPlacement, NoCellForThePlantPlacesNothingAndAsksNothing) {
  s().map().set_block(kGround + engine::v3i{0, 1, 0}, engine::Node{"vkr_core:stone", 0, 0});
  verdict = {engine::Value(true), std::nullopt};
  ASSERT_TRUE(place(kGround, {0, 1, 0}));
  EXPECT_EQ(p->wielded(), engine::ItemStack(kPlant, 5));
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlantPlacement, ThePointedBlocksRightClickHandlerGoesFirstUnlessThePlayerSneaks) {
  s().map().set_block(kGround, engine::Node{kButton, 0, 0});
  verdict = {engine::Value(true), std::nullopt};
  ASSERT_TRUE(place(kGround, {0, 1, 0}));
  // The 5 plants wielded by place() are gone, replaced by the handler's stack.
  EXPECT_EQ(p->wielded(), engine::ItemStack("vkr_core:stick", 7));  // what the handler gave back
  EXPECT_EQ(s().map().get_block(kGround + engine::v3i{0, 1, 0}).name, "air");
  EXPECT_TRUE(calls.empty());

  // With sneak set, the same click passes over the button's handler and reaches the rule for the
  // first time.
  engine::Controls c = p->controls();
  c.sneak = true;
  p->set_controls(c);
  ASSERT_TRUE(place(kGround, {0, 1, 0}));
  EXPECT_EQ(s().map().get_block(kGround + engine::v3i{0, 1, 0}).name, kPlant);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PlantPlacement, ATargetThatIsNoBlockGivesTheStackBack) {
  verdict = {engine::Value(true), std::nullopt};
  const engine::ObjectRef ana = p->shared_from_this();
  engine::OnPlace place_plant = game->vkr_util->generate_on_place_plant_function(
      [](engine::v3i, const engine::Node&, const engine::ItemStack&) {
        // This rule always allows, so the stacks that come back below were refused before or apart
        // from it.
        return PlantVerdict{engine::Value(true), {}};
      });
  EXPECT_EQ(place_plant(engine::ItemStack(kPlant, 2), ana, engine::PointedThing()),
            engine::ItemStack(kPlant, 2));
  // An unloaded cell in front of the face has no definition.
  const engine::v3i far{0, 30, 4000};
  EXPECT_EQ(place_plant(engine::ItemStack(kPlant, 2), ana,
                        engine::PointedThing::node(far, far + engine::v3i{0, 1, 0})),
            engine::ItemStack(kPlant, 2));
}

}  // namespace
}  // namespace survival
