/*
 * Exercises both fire starters in a running survival world. Hand use goes through a simulated
 * player's secondary action, while dispenser use calls the registered dispense hook directly,
 * without a dispenser block in the map. The base fixture builds the world, joins the player ana
 * and supplies helpers that place blocks, use a stack and count sounds or entities. A test
 * typically arranges blocks and protection, acts once, then compares the returned stack with the
 * map, the sound log and the recorded violations. Logs and entities pile up within one test, so
 * loops compare against a count taken beforehand. Derived fixtures repeat the setup in creative
 * mode or without the fireball's kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

using vkr_fire::kEternalFire;
using vkr_fire::kFire;
using vkr_fire::kFireCharge;
using vkr_fire::kFlintAndSteel;

constexpr const char* kTnt = "vkr_tnt:tnt";
constexpr const char* kFireball = "zuva_da:blaze_fireball";
// Integer division drops the fraction of 1008.23 and gives 1008, the whole wear a stack shows
// after one use. Sixty-five uses therefore add up to 65 * 1008 = 65520, just under 65535.
constexpr int kWear = 65535 / 65;  // one use

// The blaze fireball as the creature pack will register it, until the pack is in the game.
testing::SurvivalWorldOptions starter_world(std::map<std::string, std::string> settings = {},
                                            bool fireball = true) {
  testing::SurvivalWorldOptions o;  // every package; the test package loads last
  o.settings = std::move(settings);
  // Without the fireball: without the creature pack, which registers it.
  if (!fireball) o.without = {"zuva_da"};
  if (fireball)
    o.game_package = [](Game& g) {
      // Registers the arrow only when no loaded package has done so already. This relies on the
      // test package loading last, when the other kinds are known.
      if (g.server().entities().entity_kind(kFireball)) return;
      ArrowDef d;
      d.visual = "sprite";
      d.textures = {"vkr_mobitems_blaze_powder.png"};
      // The launch code multiplies the dispenser's direction by the entity's velocity field, so
      // this 12 is the speed the flight test expects.
      d.velocity = 12;
      g.mobs->register_arrow(std::string(":") + kFireball, d);
    };
  return o;
}

// World and player shared by the tests below. The constructor takes its settings as parameters so
// that derived fixtures can change the world before it is built, since the member w is constructed
// from them.
class FireStarters : public ::testing::Test {
 protected:
  explicit FireStarters(std::map<std::string, std::string> settings = {}, bool fireball = true)
      : w(starter_world(std::move(settings), fireball)) {}
  void SetUp() override {
    // A fatal assertion here keeps the test body from running, so no test goes on to use p while
    // it is still null.
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  std::string at(engine::v3i pos) { return s().map().get_block(pos).name; }
  void set(engine::v3i pos, const std::string& name) {
    s().map().set_block(pos, engine::Node{name, 0, 0});
  }
  // Uses the stack on the face of `under` towards `above`; gives back what the player holds.
  engine::ItemStack use(const engine::ItemStack& stack, engine::v3i under, engine::v3i above) {
    // The stack is put in the player's hand first because the action works on the wielded item,
    // and whatever the handler returns is read back from the hand. A caller can feed that result
    // into the next use to accumulate wear.
    testing::wield(*p, stack);
    s().interact().secondary(*p, engine::PointedThing::node(under, above));
    return p->wielded();
  }
  engine::ItemStack use_on_top(const engine::ItemStack& stack, engine::v3i under) {
    return use(stack, under, under + engine::v3i{0, 1, 0});
  }
  void sneak(bool on) {
    // Starts from the current controls so that only the sneak flag changes.
    engine::Controls c = p->controls();
    c.sneak = on;
    p->set_controls(c);
  }
  // Counts matching play events in the whole log, not just recent ones, so a test that expects an
  // exact number must account for everything it has done so far.
  int sounds(const std::string& name) {
    int n = 0;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.kind == engine::SoundEvent::Kind::Play && e.spec.name == name) ++n;
    return n;
  }
  int count_kind(const std::string& kind) {
    int n = 0;
    // Objects already removed may still be listed, and the validity check comes first so that
    // their kind is not asked for.
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (o->is_valid() && o->kind_name() == kind) ++n;
    return n;
  }
  std::optional<engine::ItemStack> dispense(const std::string& item, engine::v3i dispenser,
                                            engine::v3i dir, const std::string& placer = "ana") {
    const engine::ItemDef* def = s().registry().item(item);
    const OnDispense* hook = def ? vkr_dispensers::kOnDispense.get(*def) : nullptr;
    // Throws instead of asserting, because the fatal assertions of GoogleTest work only in
    // functions returning void. The exception fails the test that asked for the item.
    if (!hook) throw std::runtime_error(item + " has no dispense hook");
    return dispense_stack(*hook, engine::ItemStack(item), dispenser, dir, placer);
  }
  std::optional<engine::ItemStack> dispense_stack(const OnDispense& hook,
                                                  const engine::ItemStack& stack,
                                                  engine::v3i dispenser, engine::v3i dir,
                                                  const std::string& placer = "ana") {
    // The node handed to the hook is read from the map at this moment, so the cell in front must
    // be set before the call. For a dispenser at (0, 4, 4) facing (1, 0, 0) that cell is (1, 4,
    // 4).
    const engine::v3i drop = dispenser + dir;
    return hook(stack, dispenser, drop, s().map().get_block(drop), engine::v3f(dir), placer);
  }
  const OnDispense& flint_hook() {
    // Both pointers are dereferenced unchecked: the tool must be registered and carry a dispense
    // hook.
    return *vkr_dispensers::kOnDispense.get(*s().registry().item(kFlintAndSteel));
  }

  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

TEST_F(FireStarters, FlintAndSteelLetsThePointedBlockReactOrLightsFireInFront) {
  struct Case {
    const char* block;
    engine::v3i above;  // relative to the block
    const char* block_after;
    const char* front_after;
  };
  // Each row gives the pointed block, the face used, and what must stand in both cells afterwards.
  // All rows cost one use, whether the block reacted itself or fire was lit in front of it.
  const Case cases[] = {
      {"vkr_core:stone", {0, 1, 0}, "vkr_core:stone", kFire},
      {"vkr_core:stone", {-1, 0, 0}, "vkr_core:stone", kFire},
      // TNT primes and lights nothing.
      {kTnt, {0, 1, 0}, "air", "air"},
      {"vkr_nether:netherrack", {0, 1, 0}, "vkr_nether:netherrack", kEternalFire},
      // Eternal fire grows only on the top face; a side face gets ordinary fire.
      {"vkr_nether:netherrack", {0, 0, -1}, "vkr_nether:netherrack", kFire},
      // A lone obsidian block is no portal frame: ordinary fire in front of the face.
      {"vkr_core:obsidian", {-1, 0, 0}, "vkr_core:obsidian", kFire},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " face " + std::to_string(c.above.x) +
                 std::to_string(c.above.y) + std::to_string(c.above.z));
    const engine::v3i block{2, 2, 0};
    testing::clear_scene(w, block, 2);
    set(block, c.block);
    // The rows share one world, so the TNT entities and sounds left by earlier rows are counted
    // first and only the difference is judged.
    const int primed = count_kind(kTnt);
    const size_t heard = s().screens().sound_log().size();
    const engine::ItemStack left = use(engine::ItemStack(kFlintAndSteel), block, block + c.above);
    EXPECT_EQ(at(block), c.block_after);
    EXPECT_EQ(at(block + c.above), c.front_after);
    EXPECT_EQ(count_kind(kTnt) - primed, std::string(c.block) == kTnt ? 1 : 0);
    EXPECT_EQ(left.get_wear(), kWear);
    bool sound = false;
    // Scans only the events added by this use. The sound must come from the cell in front of the
    // face, not from the block or the player.
    for (size_t i = heard; i < s().screens().sound_log().size(); ++i) {
      const engine::SoundEvent& e = s().screens().sound_log().items()[i];
      if (e.spec.name == "fire_flint_and_steel" && e.spec.gain == 0.5 && e.distance == 8 &&
          e.pos == engine::v3f(block + c.above))
        sound = true;
    }
    EXPECT_TRUE(sound);
  }
}

TEST_F(FireStarters, EitherStarterOpensAPortalOnACompleteObsidianFrame) {
  for (const char* starter : {kFlintAndSteel, kFireCharge}) {
    SCOPED_TRACE(starter);
    // A frame of 4 by 5 along x standing at z = 3, its inside 2 by 3.
    testing::clear_scene(w, {3, 3, 3}, 3);
    for (int x = 2; x <= 5; ++x)
      for (int y = 1; y <= 5; ++y) {
        // Writes the inner cells as air too, so the portal opened by the first starter is gone
        // before the second one is tried.
        const bool border = x == 2 || x == 5 || y == 1 || y == 5;
        set({x, y, 3}, border ? "vkr_core:obsidian" : "air");
      }
    // Pointing at the top of the lower bar at (3, 1, 3) puts the flame cell at (3, 2, 3), inside
    // the frame. The whole inside, x 3 to 4 and y 2 to 4, must then turn into portal.
    use_on_top(engine::ItemStack(starter), {3, 1, 3});
    for (int x = 3; x <= 4; ++x)
      for (int y = 2; y <= 4; ++y) EXPECT_EQ(at({x, y, 3}), "vkr_portals:portal") << x << y;
  }
}

TEST_F(FireStarters, FlintAndSteelLastsSixtyFiveUsesThenBreaksAudibly) {
  const engine::v3i block{2, 1, 0};
  set(block, "vkr_core:stone");
  engine::ItemStack tool(kFlintAndSteel);
  for (int i = 1; i <= 65; ++i) {
    set(block + engine::v3i{0, 1, 0}, "air");
    // The returned tool goes back into the hand on the next pass, so its wear adds up: 1008 after
    // the first use, 65520 after the sixty-fifth.
    tool = use_on_top(tool, block);
    ASSERT_EQ(tool.get_name(), kFlintAndSteel) << "use " << i;
    ASSERT_EQ(tool.get_wear(), i * kWear);
  }
  EXPECT_EQ(sounds("default_tool_breaks"), 0);
  set(block + engine::v3i{0, 1, 0}, "air");
  // One use more would bring the wear from 65520 to 66528, past 65535, so the stack comes back
  // empty.
  EXPECT_TRUE(use_on_top(tool, block).is_empty());
  EXPECT_EQ(at(block + engine::v3i{0, 1, 0}), kFire);  // the last use still lights
  ASSERT_EQ(sounds("default_tool_breaks"), 1);
  // The breaking sound is the last entry because wear is added after the lighting sound and the
  // ignition. Moving the wear earlier would break this lookup.
  const engine::SoundEvent& broke = s().screens().sound_log().items().back();
  EXPECT_EQ(broke.spec.gain, 0.5);
  EXPECT_EQ(broke.pos, p->get_pos());
}

TEST_F(FireStarters, TheFireChargeIsUsedUpOneAtATime) {
  const engine::v3i block{2, 1, 0};
  set(block, "vkr_core:stone");
  const engine::ItemStack left = use_on_top(engine::ItemStack(kFireCharge, 5), block);
  // One charge leaves the stack for one use, and taking the last one leaves an empty stack rather
  // than a missing result.
  EXPECT_EQ(left, engine::ItemStack(kFireCharge, 4));
  EXPECT_EQ(at(block + engine::v3i{0, 1, 0}), kFire);
  EXPECT_EQ(sounds("fire_flint_and_steel"), 0);
  set(block + engine::v3i{0, 1, 0}, "air");
  EXPECT_TRUE(use_on_top(engine::ItemStack(kFireCharge), block).is_empty());
}

TEST_F(FireStarters, AProtectedPointedBlockRefusesBothStartersEvenWithAFreeFrontCell) {
  const engine::v3i block{2, 1, 0};
  set(block, "vkr_core:stone");
  // Only the pointed block is protected, for whichever player asks. The cell above it stays free,
  // so a check made on the flame cell alone would let the fire through.
  s().interact().set_protection_check(
      [block](engine::v3i pos, const std::string&) { return pos == block; });
  for (const engine::ItemStack& stack :
       {engine::ItemStack(kFlintAndSteel), engine::ItemStack(kFireCharge, 3)}) {
    SCOPED_TRACE(stack.get_name());
    const size_t violations = s().interact().protection_violations().size();
    EXPECT_EQ(use_on_top(stack, block), stack);
    EXPECT_EQ(at(block + engine::v3i{0, 1, 0}), "air");
    // Exactly one new violation: the refusal returns before ignition, so the fire's own check on
    // the front cell adds no second entry.
    ASSERT_EQ(s().interact().protection_violations().size(), violations + 1);
    EXPECT_EQ(s().interact().protection_violations().back().pos, block);
  }
  // The protection check also comes before the lighting sound, so a refused use stays silent.
  EXPECT_EQ(sounds("fire_flint_and_steel"), 0);
}

TEST_F(FireStarters, AProtectedFrontCellIsRecordedByTheFireAndStillCostsAUse) {
  const engine::v3i block{2, 1, 0};
  const engine::v3i front = block + engine::v3i{0, 1, 0};
  set(block, "vkr_core:stone");
  // The reverse case: the pointed block is free and only the front cell is protected against ana,
  // so the refusal comes from inside set_fire.
  s().interact().set_protection_check(
      [front](engine::v3i pos, const std::string& name) { return pos == front && name == "ana"; });
  struct Case {
    engine::ItemStack stack, after;
  };
  engine::ItemStack worn(kFlintAndSteel);
  worn.set_wear(kWear);
  // Ignition reports nothing back to the starter, so the cost is paid even though no flame
  // appears: wear rises from 0 to 1008, and three charges become two.
  const Case cases[] = {{engine::ItemStack(kFlintAndSteel), worn},
                        {engine::ItemStack(kFireCharge, 3), engine::ItemStack(kFireCharge, 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack.get_name());
    const size_t violations = s().interact().protection_violations().size();
    EXPECT_EQ(use_on_top(c.stack, block), c.after);
    EXPECT_EQ(at(front), "air");
    ASSERT_EQ(s().interact().protection_violations().size(), violations + 1);
    EXPECT_EQ(s().interact().protection_violations().back().pos, front);
  }
}

TEST_F(FireStarters, AFrontCellThatIsNotAirGetsTheSoundAndTheWearButNoFire) {
  const engine::v3i block{2, 1, 0};
  const engine::v3i front = block + engine::v3i{0, 1, 0};
  set(block, "vkr_core:stone");
  set(front, "vkr_core:water_source");
  // The sound plays before ignition is attempted and the wear is added after it whatever the
  // outcome, so both are due although the water keeps the cell.
  EXPECT_EQ(use_on_top(engine::ItemStack(kFlintAndSteel), block).get_wear(), kWear);
  EXPECT_EQ(at(front), "vkr_core:water_source");
  EXPECT_EQ(sounds("fire_flint_and_steel"), 1);
}

TEST_F(FireStarters, AChestOpensInsteadUnlessThePlayerSneaks) {
  const engine::v3i chest{2, 1, 0};
  const engine::v3i front = chest + engine::v3i{0, 1, 0};
  set(chest, "vkr_chests:chest");
  for (const engine::ItemStack& stack :
       {engine::ItemStack(kFlintAndSteel), engine::ItemStack(kFireCharge, 2)}) {
    SCOPED_TRACE(stack.get_name());
    sneak(false);
    // Closes the form left by an earlier step, so that the check below can only see one opened by
    // this use.
    s().screens().close_form("ana");
    // The right-click handler runs before protection, sound and ignition. Once it exists the
    // starter stops there and the stack comes back unchanged.
    EXPECT_EQ(use_on_top(stack, chest), stack);
    EXPECT_NE(engine::testing::form_name_of(s(), "ana"), "");
    EXPECT_EQ(at(front), "air");

    s().screens().close_form("ana");
    sneak(true);
    // Sneaking skips the chest's handler, so the starter burns above it and the stack changes, by
    // wear for the tool and by count for the charge.
    EXPECT_NE(use_on_top(stack, chest), stack);
    EXPECT_EQ(engine::testing::form_name_of(s(), "ana"), "");
    EXPECT_EQ(at(front), kFire);
    set(front, "air");
  }
}

TEST_F(FireStarters, ADispensedFlintAndSteelLightsAirOrPrimesTntAndComesBackWorn) {
  testing::clear_scene(w, {0, 4, 4}, 3);
  const engine::v3i dispenser{0, 4, 4};
  const engine::v3i dir{1, 0, 0};
  const engine::v3i drop = dispenser + dir;
  // Protects the drop cell against eve alone, which shows that the check is made in the name of
  // the dispenser's placer.
  s().interact().set_protection_check(
      [drop](engine::v3i pos, const std::string& name) { return pos == drop && name == "eve"; });
  engine::ItemStack worn(kFlintAndSteel);
  worn.set_wear(kWear);
  const engine::ItemStack fresh(kFlintAndSteel);
  struct Case {
    const char* front;
    const char* placer;
    const char* front_after;
    int primed;
    engine::ItemStack back;
  };
  // Wear is due only when something was lit or primed. Stone and water are neither air nor TNT, so
  // the tool comes back fresh.
  const Case cases[] = {
      {"air", "ana", kFire, 0, worn},
      {kTnt, "ana", "air", 1, worn},
      {"vkr_core:stone", "ana", "vkr_core:stone", 0, fresh},
      {"vkr_core:water_source", "ana", "vkr_core:water_source", 0, fresh},
      // Protected against the dispenser's placer: nothing changes.
      {"air", "eve", "air", 0, fresh},
      {kTnt, "eve", kTnt, 0, fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.front) + " placed by " + c.placer);
    set(drop, c.front);
    const int primed = count_kind(kTnt);
    const std::optional<engine::ItemStack> back =
        dispense_stack(flint_hook(), fresh, dispenser, dir, c.placer);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.back);
    EXPECT_EQ(at(drop), c.front_after);
    EXPECT_EQ(count_kind(kTnt) - primed, c.primed);
  }
  // A tool worn out by the use comes back empty, so the dispenser's slot empties.
  set(drop, "air");
  engine::ItemStack last(kFlintAndSteel);
  // At 65 * 1008 = 65520 the next use wears the tool out. The hook still returns a stack, though
  // an empty one, unlike a launched charge, which returns no value.
  last.set_wear(65 * kWear);
  const std::optional<engine::ItemStack> back = dispense_stack(flint_hook(), last, dispenser, dir);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->is_empty());
  EXPECT_EQ(at(drop), kFire);
  // It may be used on a cell that blocks movement; the fire charge may not.
  EXPECT_TRUE(vkr_dispensers::kDispenseIntoWalkable.get(*s().registry().item(kFlintAndSteel)));
  EXPECT_FALSE(vkr_dispensers::kDispenseIntoWalkable.get(*s().registry().item(kFireCharge)));
}

TEST_F(FireStarters, ADispensedFireChargeFliesAsABlazeFireballFromTheDispenser) {
  testing::clear_scene(w, {0, 4, 4}, 3);
  const engine::v3i dispenser{0, 4, 4};
  struct Case {
    engine::v3i dir;
  };
  const Case cases[] = {{{1, 0, 0}}, {{0, -1, 0}}, {{0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dir.x) + std::to_string(c.dir.y) + std::to_string(c.dir.z));
    // Remembers the objects present before the launch, so that the search below finds the new ball
    // and not another of its kind.
    const std::vector<engine::ObjectRef> before = s().entities().all_objects();
    EXPECT_FALSE(dispense(kFireCharge, dispenser, c.dir)) << "the charge is used up";
    engine::ObjectRef ball;
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (o->kind_name() == kFireball && std::find(before.begin(), before.end(), o) == before.end())
        ball = o;
    ASSERT_TRUE(ball);
    const engine::v3f dir(c.dir);
    // For direction (1, 0, 0) the ball starts at (0.51, 4, 4) and flies at (12, 0, 0); the
    // direction scales both offset and speed.
    EXPECT_EQ(ball->get_pos(), engine::v3f(dispenser) + dir * 0.51);
    EXPECT_EQ(ball->get_velocity(), dir * 12);
    EXPECT_EQ(ball->entity()->field("switch").as_number(), 1);
    EXPECT_TRUE(zuva_da::kShotFromDispenser.get(*ball->entity()));
    ball->remove();
  }
  // A drop cell protected against the dispenser's placer keeps the charge.
  s().interact().set_protection_check(
      [](engine::v3i, const std::string& name) { return name == "eve"; });
  const int balls = count_kind(kFireball);
  const std::optional<engine::ItemStack> back = dispense(kFireCharge, dispenser, {1, 0, 0}, "eve");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, engine::ItemStack(kFireCharge));
  EXPECT_EQ(count_kind(kFireball), balls);
}

class FireStartersWithoutFireball : public FireStarters {
 protected:
  // Leaves out the creature pack and also skips the substitute arrow, so spawning the fireball
  // yields no entity.
  FireStartersWithoutFireball() : FireStarters({}, false) {}
};

TEST_F(FireStartersWithoutFireball, TheChargeStaysAndTheMissingKindIsLoggedOnce) {
  testing::clear_scene(w, {0, 4, 4}, 3);
  for (int i = 0; i < 2; ++i) {
    // The hook keeps its logged flag between calls, so the second failed launch returns the charge
    // just like the first but adds no line.
    const std::optional<engine::ItemStack> back = dispense(kFireCharge, {0, 4, 4}, {1, 0, 0});
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, engine::ItemStack(kFireCharge));
  }
  int lines = 0;
  for (const auto& line : w.world().log_lines())
    if (line.find("[vkr_fire]") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

class CreativeFireStarters : public FireStarters {
 protected:
  CreativeFireStarters() : FireStarters({{"creative_mode", "true"}}) {}
};

TEST_F(CreativeFireStarters, NeitherStarterWearsNorIsUsedUp) {
  const engine::v3i block{2, 1, 0};
  const engine::v3i front = block + engine::v3i{0, 1, 0};
  set(block, "vkr_core:stone");
  for (const engine::ItemStack& stack :
       {engine::ItemStack(kFlintAndSteel), engine::ItemStack(kFireCharge, 1)}) {
    SCOPED_TRACE(stack.get_name());
    set(front, "air");
    // The single charge matters here: were one taken, the stack would come back empty.
    EXPECT_EQ(use_on_top(stack, block), stack);
    EXPECT_EQ(at(front), kFire);
  }
  testing::clear_scene(w, {0, 4, 4}, 3);
  // Comparing the optional with a plain stack also requires that a stack was returned at all.
  EXPECT_EQ(dispense(kFlintAndSteel, {0, 4, 4}, {1, 0, 0}), engine::ItemStack(kFlintAndSteel));
  EXPECT_EQ(at({1, 4, 4}), kFire);
}

TEST_F(FireStarters, Recipes) {
  struct Case {
    std::vector<std::string> grid;  // 3 by 3
    std::string result;
  };
  // The order and the slots differ from the registered lists, which a shapeless recipe must
  // accept. The last two rows show that coal and charcoal both satisfy the coal group.
  const Case cases[] = {
      {{"vkr_core:flint", "", "", "", "vkr_core:iron_ingot"}, kFlintAndSteel},
      {{"vkr_mobitems:gunpowder", "vkr_core:coal_lump", "vkr_mobitems:blaze_powder"},
       std::string(kFireCharge) + " 3"},
      {{"vkr_mobitems:gunpowder", "vkr_core:charcoal_lump", "vkr_mobitems:blaze_powder"},
       std::string(kFireCharge) + " 3"},
  };
  for (const Case& c : cases) {
    std::vector<engine::ItemStack> grid;
    for (const std::string& name : c.grid)
      grid.push_back(name.empty() ? engine::ItemStack() : engine::ItemStack(name));
    // Pads the short lists to the nine slots of a grid three wide, so flint in slot 0 and the
    // ingot in slot 4 sit in a corner and the centre.
    grid.resize(9);
    EXPECT_EQ(
        s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string(),
        c.result);
  }
}

}  // namespace
}  // namespace survival
