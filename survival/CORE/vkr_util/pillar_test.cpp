/*
 * Tests pillar placement through the same path a player's click takes, and a few cases by direct
 * calls. Each test first calls open(), which builds a world with three test blocks, clears the
 * scene and puts stone at kBase. The player's look and sneak state are then set, place() hands
 * over a fresh stack and clicks a face, and the test reads the map and the wielded stack. The
 * block handlers reach the game through the fixture, because they are registered before the game
 * pointer is set.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

// The blocks are registered with a colon in front of these names and are looked up without it.
constexpr const char* kPillar = "test:pillar";
constexpr const char* kButton = "test:button";
constexpr const char* kTallGrass = "test:tallgrass";
const engine::v3i kBase{0, 30, 0};  // the pointed block

// A world with a pillar-like test block placed by the axis placement, a block with a
// right-click handler and a replaceable plant, and a player floating beside the scene.
class PillarPlacement : public ::testing::Test {
 protected:
  // Must run first in each test, as the creative setting is one of the options the world is
  // started with.
  void open(bool creative = false) {
    testing::SurvivalWorldOptions options =
        testing::ground_world("medium", {{"creative_mode", creative ? "true" : "false"}});
    options.inserted.push_back(
        engine::testing::test_package("test_pillar", [this](engine::Server& s) {
          engine::NodeDef pillar =
              engine::testing::test_block(std::string(":") + kPillar, {{"handy", 1}});
          pillar.state_mode = engine::StateMode::Facing;
          // While the package registers, game is still null. The handler captures the fixture and
          // reads the pointer at click time, when open() has filled it.
          pillar.on_place = [this](engine::ItemStack stack, const engine::ObjectRef& placer,
                                   const engine::PointedThing& pointed) {
            return std::optional<engine::ItemStack>(
                game->vkr_util->rotate_axis(std::move(stack), placer, pointed));
          };
          s.registry().register_block(pillar);
          engine::NodeDef button =
              engine::testing::test_block(std::string(":") + kButton, {{"handy", 1}});
          // Counts its runs and returns a stick, so that a caller which used the result would show
          // up in the wielded stack.
          button.on_right_click =
              [this](engine::v3i, const engine::Node&, const engine::ObjectRef&, engine::ItemStack,
                     const engine::PointedThing&) -> std::optional<engine::ItemStack> {
            ++clicks;
            return engine::ItemStack("vkr_core:stick");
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
    testing::clear_scene(*w, kBase);
    p = &w->join("ana", engine::v3f(kBase + engine::v3i{-2, 0, -2}));
    // Stone has no part in the placement except as a pointed block that is not replaceable, so
    // pillars go to the cell beside it.
    s().map().set_block(kBase, engine::Node{"vkr_core:stone", 0, 0});
  }
  engine::Server& s() { return w->server(); }
  // Pitch 0 keeps the look horizontal, which leaves the yaw alone to decide the facing.
  void look_along(engine::v3f dir) {
    p->set_yaw(engine::dir_to_yaw(dir));
    p->set_pitch(0);
  }
  void sneak(bool on) {
    engine::Controls c = p->controls();
    c.sneak = on;
    p->set_controls(c);
  }
  // Wields a new stack on every call, so the count afterwards can be compared with the count
  // given. The result is true for refused placements too, as the tests below assert, so only the
  // map and the stack tell whether a pillar was placed.
  bool place(engine::v3i under, engine::v3i normal, int count = 5) {
    p->set_wielded(engine::ItemStack(kPillar, count));
    return s().interact().secondary(*p, engine::PointedThing::node(under, under + normal));
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  // Both pointers lead into the world held by w and are valid only after open().
  Game* game = nullptr;
  engine::Player* p = nullptr;
  int clicks = 0;
};

TEST_F(PillarPlacement, TheClickedFaceChoosesTheAxisAndSneakingTurnsItAcross) {
  struct Case {
    const char* what;
    engine::v3i normal;
    engine::v3f look;
    bool sneaking;
    uint8_t state;
  };
  const engine::v3f x{1, 0, 0}, minus_x{-1, 0, 0}, z{0, 0, 1}, minus_z{0, 0, -1};
  // The look matters only for sneaking clicks on a top or bottom face; the other rows vary it to
  // show that it has no effect. For example, the top face while sneaking and looking along -x has
  // facing 3 and gives 12, and the same look without sneaking would give 0.
  const Case cases[] = {
      {"top face", {0, 1, 0}, z, false, 0},
      {"top face looking along x", {0, 1, 0}, x, false, 0},
      {"bottom face", {0, -1, 0}, x, false, 0},
      {"top face, sneaking, looking along x", {0, 1, 0}, x, true, 12},
      {"top face, sneaking, looking along -x", {0, 1, 0}, minus_x, true, 12},
      {"top face, sneaking, looking along z", {0, 1, 0}, z, true, 6},
      {"bottom face, sneaking, looking along -z", {0, -1, 0}, minus_z, true, 6},
      {"face towards +x", {1, 0, 0}, z, false, 12},
      {"face towards -x", {-1, 0, 0}, z, false, 12},
      {"face towards +z", {0, 0, 1}, x, false, 6},
      {"face towards -z", {0, 0, -1}, x, false, 6},
      {"face towards +z, sneaking", {0, 0, 1}, x, true, 0},
      {"face towards -x, sneaking", {-1, 0, 0}, z, true, 0},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::v3i target = kBase + c.normal;
    // All cases share one world and several click the same face, so the pillar of an earlier case
    // has to be cleared or it would occupy the target.
    s().map().set_block(target, engine::Node{"air", 0, 0});
    look_along(c.look);
    sneak(c.sneaking);
    ASSERT_TRUE(place(kBase, c.normal));
    // The light is copied from the block found, which leaves only name and state to be compared.
    EXPECT_EQ(s().map().get_block(target),
              (engine::Node{kPillar, s().map().get_block(target).light, c.state}));
    // Five were wielded and one was used.
    EXPECT_EQ(p->wielded().get_count(), 4);
    EXPECT_EQ(s().map().get_block(kBase).name, "vkr_core:stone");
  }
}

// In creative mode the inner call gives nullopt after placing, and rotate_axis then returns its
// untouched stack of 5.
TEST_F(PillarPlacement, CreativeModeKeepsTheCount) {
  open(true);
  ASSERT_TRUE(place(kBase, {0, 1, 0}));
  EXPECT_EQ(s().map().get_block(kBase + engine::v3i{0, 1, 0}).name, kPillar);
  EXPECT_EQ(p->wielded(), engine::ItemStack(kPillar, 5));
}

TEST_F(PillarPlacement,
       APointedBlockWithARightClickHandlerRunsItEvenWhileSneakingAndNothingIsPlaced) {
  open();
  // The button takes the place of the stone, so the click now points at a block with a handler.
  s().map().set_block(kBase, engine::Node{kButton, 0, 0});
  for (bool sneaking : {false, true}) {
    SCOPED_TRACE(sneaking ? "sneaking" : "not sneaking");
    sneak(sneaking);
    ASSERT_TRUE(place(kBase, {0, 1, 0}));
    EXPECT_EQ(s().map().get_block(kBase + engine::v3i{0, 1, 0}).name, "air");
    EXPECT_EQ(p->wielded(), engine::ItemStack(kPillar, 5));  // the handler's result is not used
  }
  EXPECT_EQ(clicks, 2);
}

TEST_F(PillarPlacement, AProtectedTargetRecordsAViolationAndPlacesNothing) {
  open();
  const engine::v3i target = kBase + engine::v3i{0, 0, 1};
  // Only the target is protected, not the pointed stone, which shows that the check is made for
  // the cell that would receive the pillar.
  s().interact().set_protection_check([target](engine::v3i pos, const std::string& name) {
    return pos == target && name == "ana";
  });
  ASSERT_TRUE(place(kBase, {0, 0, 1}));
  EXPECT_EQ(s().map().get_block(target).name, "air");
  EXPECT_EQ(p->wielded(), engine::ItemStack(kPillar, 5));
  // One click records exactly one violation, with the target's position and the player's name.
  ASSERT_EQ(s().interact().protection_violations().size(), 1u);
  EXPECT_EQ(s().interact().protection_violations()[0].pos, target);
  EXPECT_EQ(s().interact().protection_violations()[0].name, "ana");
}

TEST_F(PillarPlacement, AReplaceablePointedBlockIsReplacedAndAnOccupiedCellRefuses) {
  open();
  // The pointed cell itself takes the pillar when it is replaceable; the axis still comes
  // from the clicked face.
  const engine::v3i grass = kBase + engine::v3i{0, 1, 0};
  s().map().set_block(grass, engine::Node{kTallGrass, 0, 0});
  // The click is on the +x face of the grass, so the pillar lies along x with state 12, although
  // it lands in the grass cell and the cell at +x stays air.
  ASSERT_TRUE(place(grass, {1, 0, 0}));
  EXPECT_EQ(s().map().get_block(grass).name, kPillar);
  EXPECT_EQ(s().map().get_block(grass).state, 12);
  EXPECT_EQ(s().map().get_block(grass + engine::v3i{1, 0, 0}).name, "air");

  // In front of the face stands a block that is not replaceable.
  s().map().set_block(kBase + engine::v3i{0, 0, -1}, engine::Node{"vkr_core:cobble", 0, 0});
  // The count of 3 differs from the default, and all 3 must still be there after the refusal.
  ASSERT_TRUE(place(kBase, {0, 0, -1}, 3));
  EXPECT_EQ(s().map().get_block(kBase + engine::v3i{0, 0, -1}).name, "vkr_core:cobble");
  EXPECT_EQ(p->wielded(), engine::ItemStack(kPillar, 3));
}

TEST_F(PillarPlacement, APointedBlockOrFaceThatIsNotLoadedGivesNothing) {
  open();
  VkrUtil& util = *game->vkr_util;
  const engine::ObjectRef ana = p->shared_from_this();
  const engine::v3i far{0, 30, 4000};  // never generated
  EXPECT_FALSE(
      util.rotate_axis_and_place(engine::ItemStack(kPillar, 2), ana,
                                 engine::PointedThing::node(far, far + engine::v3i{0, 1, 0})));
  // A default PointedThing is no node, so the inner call refuses and the wrapper hands the stack
  // back.
  EXPECT_EQ(util.rotate_axis(engine::ItemStack(kPillar, 2), ana, engine::PointedThing()),
            engine::ItemStack(kPillar, 2));
  // Infinite stacks give nothing back even after a placement.
  EXPECT_FALSE(util.rotate_axis_and_place(
      engine::ItemStack(kPillar, 2), ana,
      engine::PointedThing::node(kBase, kBase + engine::v3i{0, 1, 0}), true));
  EXPECT_EQ(s().map().get_block(kBase + engine::v3i{0, 1, 0}).name, kPillar);
}

}  // namespace
}  // namespace survival
