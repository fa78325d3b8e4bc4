/*
 * Drives an armor stand through right clicks, inventory guards, digging and a world restart, and
 * compares the stand's lists, the wielded stack and the display entity with what each step should
 * leave. Every test gets its own world, in which the fixture lets the player ana place the stand
 * at kStand. The helpers work on that one position: click feeds a stack in, pieces reads the four
 * lists and texture reads the display. Steps within a test build on each other, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ITEMS/gearward_stand/gearward_stand.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kHead = "vkr_heads:skeleton";  // stand-in: heads stack to 64
constexpr const char* kHelmet = "gearward:helmet_iron";
constexpr const char* kBoots = "gearward:boots_iron";
constexpr const char* kLegs = "gearward:leggings_gold";
const engine::v3i kStand{2, 1, 0};

// The game with one extra package that supplies a stackable head block. Wearable pieces such as
// the helmet do not show what happens to a stack larger than one, which the head test needs.
testing::SurvivalWorldOptions stand_world() {
  testing::SurvivalWorldOptions o;
  o.insert_before = "vkr_autogroup";
  o.inserted.push_back(engine::testing::test_package("test_heads", [](engine::Server& s) {
    if (s.registry().item(kHead)) return;  // the heads package has it
    // The leading colon lets the package register a name outside its own prefix `test_heads`.
    engine::NodeDef head =
        engine::testing::test_block(std::string(":") + kHead, {{"armor_head", 1}, {"handy", 1}});
    head.stack_max = 64;
    s.registry().register_block(head);
  }));
  return o;
}

// Places the stand by a real click, so that its lists and its display come from the same path a
// player uses. A failed ASSERT in SetUp keeps the test body from running without a stand.
class ArmorStand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
    testing::wield(*p, engine::ItemStack(kArmorStand));
    // The click points at the block below kStand with kStand as the free position above it, which
    // is where the stand is placed.
    ASSERT_TRUE(w.server().interact().secondary(
        *p, engine::PointedThing::node(kStand - engine::v3i{0, 1, 0}, kStand)));
    ASSERT_EQ(w.server().map().get_block(kStand).name, kArmorStand);
  }
  engine::Server& s() { return w.server(); }
  // Right-clicks the stand with the stack; gives the wielded stack afterwards.
  std::string click(const engine::ItemStack& held) {
    testing::wield(*p, held);
    s().interact().secondary(*p, engine::PointedThing::node(kStand, kStand + engine::v3i{0, 1, 0}));
    return p->wielded().to_string();
  }
  // The four lists as item strings, top piece first and "" for an empty one. It dereferences the
  // stand's metadata, so it may be called only while the stand is there.
  std::vector<std::string> pieces() {
    std::vector<std::string> out;
    for (const char* list : {"armor_head", "armor_torso", "armor_legs", "armor_feet"})
      out.push_back(s().map().meta(kStand)->inventory().get_stack(list, 0).to_string());
    return out;
  }
  // Display entities within half a block of the stand. One that was pushed farther away is not
  // counted, even if it still exists.
  std::vector<engine::ObjectRef> displays() {
    std::vector<engine::ObjectRef> out;
    for (const engine::ObjectRef& o : s().entities().objects_in_radius(engine::v3f(kStand), 0.5))
      if (o->kind_name() == kArmorStandEntity) out.push_back(o);
    return out;
  }
  // The first texture of the display, provided there is exactly one. Otherwise the text tells the
  // number found, so a comparison with a picture name also fails on a lost or doubled display and
  // shows the count.
  std::string texture() {
    const std::vector<engine::ObjectRef> d = displays();
    return d.size() == 1 ? d[0]->get_properties().textures.at(0)
                         : "displays: " + std::to_string(d.size());
  }
  // Runs the stand's load rule directly on the block now at kStand, without reloading the map, and
  // checks how the rule is registered on the way. A missing rule is reported as a failure instead
  // of passing silently.
  void run_load_rule() {
    for (const engine::LoadRule& rule : s().rules().load_rules())
      if (rule.name == kArmorStandRule) {
        EXPECT_EQ(rule.label, "Respawn armor stand entities");
        EXPECT_TRUE(rule.run_at_every_load);
        rule.action(kStand, s().map().get_block(kStand), 0);
        return;
      }
    ADD_FAILURE() << "no load rule";
  }

  testing::SurvivalWorld w{stand_world()};
  engine::Player* p = nullptr;
};

TEST_F(ArmorStand, RightClicksPutPiecesOnAndTakeTheTopOneOff) {
  using V = std::vector<std::string>;
  struct Step {
    const char* held;   // "" empty hand
    const char* after;  // the wielded stack afterwards
    V pieces;           // head, torso, legs, feet
    const char* texture;
  };
  // All rows act on the same stand, so each one starts with the pieces the row before it left.
  // Layers are joined with ^ from head to feet whatever order the pieces went on, and an empty
  // stand shows the transparent picture.
  const Step steps[] = {
      {kBoots, "", {"", "", "", kBoots}, "gearward_boots_iron.png"},
      {kHelmet, "", {kHelmet, "", "", kBoots}, "gearward_helmet_iron.png^gearward_boots_iron.png"},
      {kLegs,
       "",
       {kHelmet, "", kLegs, kBoots},
       "gearward_helmet_iron.png^gearward_leggings_gold.png^gearward_boots_iron.png"},
      // The head list is taken: a second helmet falls through to taking, which finds the
      // same item already at its maximum, so nothing moves.
      {kHelmet,
       kHelmet,
       {kHelmet, "", kLegs, kBoots},
       "gearward_helmet_iron.png^gearward_leggings_gold.png^gearward_boots_iron.png"},
      {"vkr_core:stick 3",
       "vkr_core:stick 3",
       {kHelmet, "", kLegs, kBoots},
       "gearward_helmet_iron.png^gearward_leggings_gold.png^gearward_boots_iron.png"},
      {"", kHelmet, {"", "", kLegs, kBoots}, "gearward_leggings_gold.png^gearward_boots_iron.png"},
      {"", kLegs, {"", "", "", kBoots}, "gearward_boots_iron.png"},
      {"", kBoots, {"", "", "", ""}, "gearward_trans.png"},
      {"", "", {"", "", "", ""}, "gearward_trans.png"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("holding ") + step.held);
    EXPECT_EQ(click(engine::ItemStack::from_string(step.held)), step.after);
    EXPECT_EQ(pieces(), step.pieces);
    EXPECT_EQ(texture(), step.texture);
  }
}

TEST_F(ArmorStand, HeadsGoBackOntoTheWieldedStackBelowItsMaximum) {
  // One head of the five goes onto the stand and four stay in the hand. The next click finds the
  // head list taken and takes the head back, so 4 becomes 5. With 64 in the hand there is no room
  // for it, and it stays on the stand.
  EXPECT_EQ(click(engine::ItemStack(kHead, 5)), std::string(kHead) + " 4");
  EXPECT_EQ(pieces()[0], kHead);
  EXPECT_EQ(click(engine::ItemStack(kHead, 4)), std::string(kHead) + " 5");
  EXPECT_EQ(pieces()[0], "");
  click(engine::ItemStack(kHead, 2));
  EXPECT_EQ(click(engine::ItemStack(kHead, 64)), std::string(kHead) + " 64");
  EXPECT_EQ(pieces()[0], kHead);
}

TEST_F(ArmorStand, ProtectedStandRefusesWithAViolation) {
  click(engine::ItemStack(kBoots));
  // Set only after the boots are on, since from here on ana's own clicks are refused. The check
  // answers true for a protected position.
  s().interact().set_protection_check(
      [](engine::v3i pos, const std::string& name) { return pos == kStand && name == "ana"; });
  const size_t before = s().interact().protection_violations().size();
  // The helmet tries to put a piece on, and the empty hand tries to take the boots off. Each
  // refused click records one violation, hence before + 2.
  for (const char* held : {kHelmet, ""}) {
    SCOPED_TRACE(held);
    EXPECT_EQ(click(engine::ItemStack::from_string(held)), held);
    EXPECT_EQ(pieces(), (std::vector<std::string>{"", "", "", kBoots}));
  }
  EXPECT_EQ(s().interact().protection_violations().size(), before + 2);
  const engine::NodeDef* def = s().registry().block(kArmorStand);
  // The guards are called directly here, as an inventory screen would reach them. They record
  // their own violations, which brings the total to before + 4.
  EXPECT_EQ(
      def->allow_put(kStand, "armor_head", 0, engine::ItemStack(kHelmet), p->shared_from_this()),
      0);
  EXPECT_EQ(
      def->allow_take(kStand, "armor_feet", 0, engine::ItemStack(kBoots), p->shared_from_this()),
      0);
  EXPECT_EQ(s().interact().protection_violations().size(), before + 4);
}

TEST_F(ArmorStand, InventoryGuardsAndDefinition) {
  const engine::NodeDef* def = s().registry().block(kArmorStand);
  const engine::ObjectRef ana = p->shared_from_this();
  // The guards answer with the number of items allowed: one helmet for the head list, none for the
  // feet list, and no moves between lists at all.
  EXPECT_EQ(def->allow_put(kStand, "armor_head", 0, engine::ItemStack(kHelmet), ana), 1);
  EXPECT_EQ(def->allow_put(kStand, "armor_feet", 0, engine::ItemStack(kHelmet), ana), 0);
  EXPECT_EQ(def->allow_take(kStand, "armor_feet", 0, engine::ItemStack(kBoots), ana), 1);
  EXPECT_EQ(def->allow_move(kStand, "armor_feet", 0, "armor_head", 0, 1, ana), 0);
  EXPECT_EQ(s().registry().stack_max(kArmorStand), 16);
  EXPECT_EQ(def->description, "Armor Stand");
  const std::string stick = "vkr_core:stick";
  // Three rows of three, read left to right: three sticks, a single stick in the middle, then a
  // stone slab between two sticks.
  const std::vector<engine::ItemStack> grid = {
      engine::ItemStack(stick), engine::ItemStack(stick),
      engine::ItemStack(stick), engine::ItemStack(),
      engine::ItemStack(stick), engine::ItemStack(),
      engine::ItemStack(stick), engine::ItemStack("vkr_stairs:slab_stone"),
      engine::ItemStack(stick)};
  EXPECT_EQ(
      s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string(),
      kArmorStand);
}

TEST_F(ArmorStand, LoadRuleKeepsOneDisplayTurnedByTheFacing) {
  ASSERT_EQ(displays().size(), 1u);
  click(engine::ItemStack(kHelmet));
  // A duplicate goes, a lost display comes back with the pieces and the facing.
  s().entities().spawn_entity(engine::v3f(kStand), kArmorStandEntity);
  run_load_rule();
  ASSERT_EQ(displays().size(), 1u);
  // The loop runs over a collected list, so removing entities does not disturb it.
  for (const engine::ObjectRef& d : displays()) d->remove();
  // Swapping changes only the block's facing and keeps its metadata, which is why the helmet is
  // still expected on the new display.
  s().map().swap_block(kStand, {kArmorStand, 0, 1});
  run_load_rule();
  ASSERT_EQ(displays().size(), 1u);
  EXPECT_EQ(texture(), "gearward_helmet_iron.png");
  EXPECT_DOUBLE_EQ(displays()[0]->yaw(), 3 * std::numbers::pi / 2);
  EXPECT_GE(displays()[0]->armor_group("immortal"), 1);
  // Facings 0, 2, 3.
  const double yaws[] = {0, 0, std::numbers::pi, std::numbers::pi / 2};
  for (uint8_t facing : {0, 2, 3}) {
    s().map().swap_block(kStand, {kArmorStand, 0, facing});
    run_load_rule();
    EXPECT_DOUBLE_EQ(displays()[0]->yaw(), yaws[facing]) << int(facing);
  }
}

TEST_F(ArmorStand, ReloadedWorldShowsOneDisplayWithThePieces) {
  click(engine::ItemStack(kHelmet));
  ASSERT_TRUE(w.restart());
  // The restart ends the old session, so the player has to join again and p must be set anew
  // before it is used.
  p = &testing::join_on_floor(w, "ana");
  w.step_seconds(0.2);
  // This covers the number of displays as well, because texture gives a picture name only for
  // exactly one.
  EXPECT_EQ(texture(), "gearward_helmet_iron.png");
}

TEST_F(ArmorStand, DisplayWithoutAStandRemovesItselfAndAPushedOneHandsOver) {
  const engine::v3i elsewhere{-3, 1, 0};
  EXPECT_FALSE(s().entities().spawn_entity(engine::v3f(elsewhere), kArmorStandEntity)->is_valid());
  engine::ObjectRef d = displays().at(0);
  // The display ends up about 0.76 blocks from the stand, outside the radius that displays
  // searches. The one found afterwards is therefore a new entity, not the pushed one come back.
  d->set_pos(engine::v3f(kStand) + engine::v3f(0.3, 0, 0.7));
  w.step_seconds(1.2);
  EXPECT_FALSE(d->is_valid());
  EXPECT_EQ(displays().size(), 1u);
}

TEST_F(ArmorStand, BreakingDropsEachPieceWithinHalfABlock) {
  click(engine::ItemStack(kHelmet));
  click(engine::ItemStack(kLegs));
  click(engine::ItemStack(kBoots));
  ASSERT_TRUE(s().interact().dig_block(kStand));
  EXPECT_TRUE(displays().empty());
  std::vector<std::string> found;
  // A drop lies at most half a block away along x and along z, about 0.71 in a straight line, so a
  // radius of 1 finds them all.
  for (const engine::ObjectRef& o : s().entities().objects_in_radius(engine::v3f(kStand), 1.0)) {
    if (!VkrItemEntity::is_dropped_item(*o)) continue;
    const std::string item = o->entity()->field("itemstring").as_string();
    if (item == kArmorStand) continue;
    found.push_back(item);
    const engine::v3f off = o->get_pos() - engine::v3f(kStand);
    SCOPED_TRACE(item);
    for (double d : {off.x, off.z}) {
      EXPECT_LE(std::abs(d), 0.5 + 1e-9);
      // Offsets come in steps of a tenth of a block, so ten times the offset must be a whole
      // number up to rounding error.
      EXPECT_NEAR(d * 10, std::round(d * 10), 1e-9);
    }
    EXPECT_DOUBLE_EQ(off.y, 0);
  }
  // The comparison includes the order, which runs from the top piece down. The stand's own drop
  // was skipped above.
  EXPECT_EQ(found, (std::vector<std::string>{kHelmet, kLegs, kBoots}));
}

}  // namespace
}  // namespace survival
