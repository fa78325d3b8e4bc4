/*
 * Runs digging against a small test world, from the player's timed dig through dig_finish to the
 * drops that come out. The fixture builds a world with a floor and one player, ana; derived
 * fixtures pass in extra block definitions, hooks or settings before the world is built. A timed
 * dig goes in a fixed order: look at the block, start it with primary, step the world, then finish
 * it. Refusals are checked through last_refusal and by reading the block, the wear and the hook
 * traces afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/players/interact.h"
#include "engine/players/interact_test_support.h"
#include "engine/players/screens.h"
#include "engine/world/entities.h"

namespace engine {
namespace {

using testing::interact_package;
using testing::TestWorld;

// Base fixture for the dig tests. Derived fixtures hand it a function that registers content on
// the server and a settings map, because both must be known when world_ is constructed.
class DigTest : public ::testing::Test {
 protected:
  explicit DigTest(std::function<void(Server&)> extra = {},
                   std::map<std::string, std::string> settings = {})
      : world_({interact_package(std::move(extra))}, std::move(settings)) {
    testing::make_floor(world_);
    player_ = &testing::join_at(world_, "ana");
  }
  Server& s() { return world_.server(); }
  Interact& interact() { return s().interact(); }
  Player& p() { return *player_; }
  void set(v3i pos, const std::string& name) {
    ASSERT_TRUE(s().map().set_block(pos, Node{name, 0, 0}));
  }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  void wield(const ItemStack& stack) {
    p().inventory().set_stack("main", p().wield_index(), stack);
  }
  // Points at the block and starts its dig.
  PointedThing start(v3i pos) {
    // The pointed thing comes from the player's real look direction, so the checks below also
    // prove that nothing stands between the eye and the block. The dig is left running, and the
    // caller must step the world before finishing it.
    testing::look_at(p(), v3f(pos));
    PointedThing pt = interact().pointed_from_player(p());
    EXPECT_TRUE(pt.is_node());
    EXPECT_EQ(pt.under, pos);
    EXPECT_TRUE(interact().primary(p(), pt));
    return pt;
  }
  // Names of the logged sounds, oldest first, so a test can compare both what was played and in
  // which order.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const SoundEvent& e : s().screens().sound_log().items()) out.push_back(e.spec.name);
    return out;
  }
  TestWorld world_;
  Player* player_ = nullptr;
};

// Twelve steps make 0.6 s, so one step is 0.05 s. The refusal after 0.3 s does not end the dig:
// the same dig succeeds later without a second start, and time keeps counting from the first one.
TEST_F(DigTest, ToolDigsInItsDigTimeAndNotSooner) {
  const v3i pos{2, 1, 0};
  set(pos, "t:stone");
  wield(ItemStack("t:pick"));
  start(pos);
  world_.step(6);  // 0.3 s
  EXPECT_FALSE(interact().dig_finish(p(), pos));
  EXPECT_EQ(p().last_refusal(), "dig finished too early");
  EXPECT_EQ(at(pos), "t:stone");
  world_.step(6);  // 0.6 s
  EXPECT_TRUE(interact().dig_finish(p(), pos));
  EXPECT_EQ(at(pos), "air");
  // 65535 / 60 is 1092.25, rounded up to 1093, so 60 uses are enough to pass the full wear range.
  EXPECT_EQ(p().wielded().get_wear(), 1093);  // ceil(65535 / 60)
  EXPECT_TRUE(p().inventory().contains_item("main", ItemStack("t:stone")));
  EXPECT_EQ(sounds(), std::vector<std::string>{"t_stone_dug"});
  EXPECT_TRUE(world_.logged("ana digs t:stone at (2,1,0)", LogLevel::Action));
  // The dig is over: finishing it again is refused.
  EXPECT_FALSE(interact().dig_finish(p(), pos));
}

// The wear starts at 58 uses, 63394. The 59th use brings it to 64487, still below 65535; the 60th
// would give 65580, so the stack is emptied instead.
TEST_F(DigTest, ToolBreaksAtItsLastUse) {
  const v3i pos{2, 1, 0};
  ItemStack pick("t:pick");
  pick.set_wear(1093 * 58);
  wield(pick);
  set(pos, "t:stone");
  start(pos);
  world_.step(12);
  ASSERT_TRUE(interact().dig_finish(p(), pos));
  EXPECT_EQ(p().wielded().get_wear(), 1093 * 59);  // 59th use: still whole
  set(pos, "t:stone");
  start(pos);
  world_.step(12);
  ASSERT_TRUE(interact().dig_finish(p(), pos));
  EXPECT_TRUE(p().wielded().is_empty());  // 60th use breaks it
  // The break sound is the last entry but one, as a single dig logs another sound after it.
  const SoundEvent& last =
      s().screens().sound_log().items().at(s().screens().sound_log().size() - 2);
  EXPECT_EQ(last.spec.name, "t_breaks");
  EXPECT_EQ(last.spec.gain, 0.5);
  EXPECT_EQ(last.object, p().id());
}

// When the wielded tool cannot dig the block, the hand's time counts. After 12 steps, 0.6 s, the
// dig is still too early; 8 more reach the full 1 s. The pick stays unworn because it did not do
// the work, which by_wielded_tool reports as false for dirt and true for stone.
TEST_F(DigTest, HandFallbackDigsWithTheHandsTimeAndWearsNothing) {
  const v3i pos{2, 1, 0};
  set(pos, "t:dirt");  // crumbly: the pick cannot, the hand takes 1 s
  wield(ItemStack("t:pick"));
  start(pos);
  world_.step(12);
  EXPECT_FALSE(interact().dig_finish(p(), pos));
  world_.step(8);
  EXPECT_TRUE(interact().dig_finish(p(), pos));
  EXPECT_EQ(p().wielded(), ItemStack("t:pick"));
  EXPECT_EQ(interact().player_dig_params(p(), Node{"t:dirt", 0, 0}).by_wielded_tool, false);
  EXPECT_EQ(interact().player_dig_params(p(), Node{"t:stone", 0, 0}).by_wielded_tool, true);
}

// Sends requests that a correct client would not send and checks that each is refused with no
// change to the blocks or the tool. The near block becomes dirt only through the test's own
// swap_block.
TEST_F(DigTest, HostileDigRequestsChangeNothing) {
  const v3i near{2, 1, 0}, far{7, 1, 0};
  set(near, "t:stone");
  set(far, "t:stone");
  wield(ItemStack("t:pick"));
  // Out of reach (range 4 + 1 from the eye).
  EXPECT_FALSE(interact().primary(p(), PointedThing::node(far, far + v3i{-1, 0, 0})));
  EXPECT_EQ(p().last_refusal(), "pointed block out of reach");
  EXPECT_FALSE(p().dig.has_value());
  // Finishing a dig that never started, and one of another block.
  EXPECT_FALSE(interact().dig_finish(p(), near));
  EXPECT_EQ(p().last_refusal(), "no dig started there");
  // Enough time passes for near to be finished, so the refusal for far comes from the position and
  // not from the clock. It also leaves the running dig in place: the next finish of near fails
  // because the block changed, not because no dig was started.
  start(near);
  world_.step(12);
  EXPECT_FALSE(interact().dig_finish(p(), far));
  // The block changed since the dig started.
  s().map().swap_block(near, Node{"t:dirt", 0, 0});
  EXPECT_FALSE(interact().dig_finish(p(), near));
  EXPECT_EQ(p().last_refusal(), "block changed since the dig started");
  EXPECT_EQ(at(near), "t:dirt");
  // Above that is no neighbour of under.
  EXPECT_FALSE(interact().primary(p(), PointedThing::node(near, near + v3i{0, 2, 0})));
  // A dead player, and one without `interact`.
  s().commands().revoke("ana", {"interact"});
  // This goes through dig and not primary, so the privilege is shown to be checked on that path as
  // well. It is granted again afterwards, so that the next refusal can only come from the player's
  // health.
  EXPECT_FALSE(interact().dig(p(), near));
  EXPECT_EQ(p().last_refusal(), "missing privilege interact");
  s().commands().grant("ana", {"interact"});
  p().set_health(0);
  EXPECT_FALSE(interact().primary(p(), PointedThing::node(near, near + v3i{-1, 0, 0})));
  EXPECT_EQ(p().last_refusal(), "player is dead");
  EXPECT_EQ(p().wielded().get_wear(), 0);
  EXPECT_EQ(at(near), "t:dirt");
  EXPECT_EQ(at(far), "t:stone");
}

// The dig call takes no time, so it accepts just the blocks whose dig time is zero with the
// wielded item. Stone needs time even with the pick, and must go through primary and dig_finish.
TEST_F(DigTest, DigAtOnceOnlyForBlocksOfDigTimeZero) {
  set({2, 1, 0}, "t:leaves");
  set({2, 1, 1}, "t:stone");
  wield(ItemStack("t:pick"));
  EXPECT_TRUE(interact().dig(p(), {2, 1, 0}));
  EXPECT_EQ(at({2, 1, 0}), "air");
  EXPECT_FALSE(interact().dig(p(), {2, 1, 1}));
  EXPECT_EQ(p().last_refusal(), "block does not dig at once");
  EXPECT_EQ(at({2, 1, 1}), "t:stone");
}

class CreativeDigTest : public DigTest {
 protected:
  // The setting has to reach the base constructor, since the world is built there.
  CreativeDigTest() : DigTest({}, {{"creative_mode", "true"}}) {}
};

// Same dig as in the first test, which costs 1093 wear outside creative mode.
TEST_F(CreativeDigTest, CreativeModeAddsNoWear) {
  set({2, 1, 0}, "t:stone");
  wield(ItemStack("t:pick"));
  start({2, 1, 0});
  world_.step(12);
  ASSERT_TRUE(interact().dig_finish(p(), {2, 1, 0}));
  EXPECT_EQ(p().wielded().get_wear(), 0);
}

// The steps of the dig procedure, in order, with what each saw.
class DigOrderTest : public DigTest {
 protected:
  // allow_ and trace_ are initialised after the DigTest base, so the function given to the base
  // may only store callbacks that use them. Reading or writing them directly in it would touch
  // members that do not exist yet.
  DigOrderTest()
      : DigTest([this](Server& s) {
          // The dig_immediate group lets the tests use dig without stepping the world.
          NodeDef box = testing::test_block("t:box", {{"dig_immediate", 3}});
          box.can_dig = [this](v3i, const ObjectRef&) { return allow_; };
          box.on_punch = [this](v3i, const Node&, const ObjectRef&, const PointedThing&) {
            trace_.push_back("on_punch");
          };
          box.after_dig = [this](v3i, const Node& old, const Value& meta, const ObjectRef& digger) {
            trace_.push_back("after_dig " + old.name + " " + meta["fields"]["owner"].as_string() +
                             " " + digger->player_name());
          };
          box.on_destruct = [this](v3i) { trace_.push_back("on_destruct"); };
          s.registry().register_block(box);
          s.hooks().punch_block.push_back(
              [this](v3i, const Node&, const ObjectRef&, const PointedThing&) {
                trace_.push_back("punch hook");
              });
          s.hooks().dig_block.push_back([this](v3i, const Node& n, const ObjectRef&) {
            trace_.push_back("dig hook " + n.name);
          });
          // Records the first drop and then the block found at the position at that moment, which
          // shows whether the block has been removed yet.
          s.interact().set_drop_handler([this, &s](const DigOutcome& dig) {
            trace_.push_back("drops " + dig.drops.at(0) + " " + s.map().get_block(dig.pos).name);
          });
        }) {}
  bool allow_ = true;
  std::vector<std::string> trace_;
};

TEST_F(DigOrderTest, RunsTheStepsInOrder) {
  const v3i pos{2, 1, 0};
  set(pos, "t:box");
  // The owner is stored in the block's metadata and is expected in after_dig, which runs once the
  // block is gone. The metadata must therefore be saved before the removal.
  s().map().meta(pos)->set_string("owner", "ana");
  ASSERT_TRUE(interact().dig(p(), pos));
  // The second t:box in the drops entry shows that drops are handled while the block still stands.
  // In the after_dig entry the first ana is the stored owner and the second is the digger.
  EXPECT_EQ(trace_,
            (std::vector<std::string>{"on_punch", "punch hook", "drops t:box t:box", "on_destruct",
                                      "after_dig t:box ana ana", "dig hook t:box"}));
  EXPECT_EQ(at(pos), "air");
}

TEST_F(DigOrderTest, CanDigAndProtectionStopTheDig) {
  const v3i pos{2, 1, 0};
  set(pos, "t:box");
  allow_ = false;
  // With can_dig answering false the dig procedure refuses, here called directly and without a
  // digger.
  EXPECT_FALSE(interact().run_on_dig(pos, Node{"t:box", 0, 0}, nullptr));
  allow_ = true;
  // Protects the cells with x = 2 from everyone but bob, which covers pos for ana and for a
  // script.
  interact().set_protection_check(
      [](v3i p, const std::string& name) { return p.x == 2 && name != "bob"; });
  std::vector<std::string> seen;
  s().hooks().protection_violation.push_back(
      [&](v3i p, const std::string& name) { seen.push_back(name); });
  trace_.clear();
  EXPECT_FALSE(interact().dig(p(), pos));  // the request is fine; the dig procedure refuses
  EXPECT_EQ(at(pos), "t:box");
  EXPECT_EQ(seen, std::vector<std::string>{"ana"});
  // A violation is both passed to the hooks and kept in a list on the interact object.
  ASSERT_EQ(interact().protection_violations().size(), 1u);
  EXPECT_EQ(interact().protection_violations()[0].pos, pos);
  // The punch callbacks run before the dig procedure refuses, so these two entries remain. No
  // drop, destruct or after_dig step follows them.
  EXPECT_EQ(trace_, (std::vector<std::string>{"on_punch", "punch hook"}));
  // A script dig asks for "" and is refused too.
  EXPECT_FALSE(interact().dig_block(pos));
  EXPECT_EQ(seen, (std::vector<std::string>{"ana", ""}));
}

// Adds blocks with drop tables. The second value of an entry is its rarity, where 3 means one
// chance in three and 1 means certain; the third value limits the entry to certain tools.
class DropTest : public DigTest {
 protected:
  DropTest()
      : DigTest([](Server& s) {
          NodeDef glow = testing::test_block("t:glow", {{"cracky", 3}});
          DropTable t;
          // At most one entry is taken, so a later entry counts only if the earlier ones failed.
          // That gives 4 dust in 1/3 of the cases, 3 dust in 2/9 and 2 dust in the remaining 4/9.
          t.max_items = 1;
          t.items = {
              {{"t:dust 4"}, 3, {}, {}}, {{"t:dust 3"}, 3, {}, {}}, {{"t:dust 2"}, 1, {}, {}}};
          glow.drop = t;
          s.registry().register_block(glow);
          NodeDef ore = testing::test_block("t:ore", {{"cracky", 3}});
          DropTable o;
          o.items = {{{"t:gem"}, 1, std::vector<std::string>{"t:pick"}, {}},
                     {{"t:stone", "t:stick 2"}, 1, {}, {}}};
          ore.drop = o;
          s.registry().register_block(ore);
          NodeDef nothing = testing::test_block("t:nothing", {});
          nothing.drop = std::string();
          s.registry().register_block(nothing);
        }) {}
};

TEST_F(DropTest, DropTablesDrawFromTheGeneralGenerator) {
  s().random().seed_with(42);
  // A second generator with the same seed repeats the draws that drops_for should make. It draws
  // once, draws again only if the first draw failed, and draws nothing for the certain entry. One
  // extra or missing draw would put later rounds out of step.
  Pcg32 mirror(42);
  for (int i = 0; i < 40; ++i) {
    std::string expected = "t:dust 2";
    if (mirror.next(1, 3) == 1)
      expected = "t:dust 4";
    else if (mirror.next(1, 3) == 1)
      expected = "t:dust 3";
    EXPECT_EQ(interact().drops_for(Node{"t:glow", 0, 0}, ""), std::vector<std::string>{expected})
        << i;
  }
}

TEST_F(DropTest, DropsForTheBlockItselfStringsAndTools) {
  EXPECT_EQ(interact().drops_for(Node{"t:stone", 0, 0}, ""), std::vector<std::string>{"t:stone"});
  EXPECT_TRUE(interact().drops_for(Node{"t:nothing", 0, 0}, "").empty());
  // This table has no item limit, so with the pick both entries apply and their items come in
  // table order. Without the tool the gem entry is skipped.
  EXPECT_EQ(interact().drops_for(Node{"t:ore", 0, 0}, "t:pick"),
            (std::vector<std::string>{"t:gem", "t:stone", "t:stick 2"}));
  EXPECT_EQ(interact().drops_for(Node{"t:ore", 0, 0}, ""),
            (std::vector<std::string>{"t:stone", "t:stick 2"}));
}

TEST_F(DropTest, DefaultHandlerFillsTheMainListAndDropsTheRest) {
  Inventory& inv = p().inventory();
  // Fills the list so that just one more stick fits, in slot 3. Of the three sticks dropped below,
  // one brings that stack from 98 to 99 and two are left over.
  for (int i = 0; i < inv.get_size("main"); ++i) inv.set_stack("main", i, ItemStack("t:dirt", 99));
  inv.set_stack("main", 3, ItemStack("t:stick", 98));
  interact().default_drop_handler({.pos = {2, 1, 0},
                                   .digger = s().players().player("ana")->weak_from_this().lock(),
                                   .drops = {"t:stick 3"}});
  EXPECT_EQ(inv.get_stack("main", 3), ItemStack("t:stick", 99));
  // Two did not fit: they become a dropped item at the position.
  std::vector<ObjectRef> items = s().entities().objects_in_radius({2, 1, 0}, 0.5);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_NE(items[0]->entity(), nullptr);
  EXPECT_EQ(items[0]->entity()->field("itemstring").as_string(), "t:stick 2");
}

// A dig by script has no wielded tool, so the ore gives no gem, and the handler gets a null digger
// that it must be ready for.
TEST_F(DropTest, ScriptDigUsesNoToolAndNoPlayer) {
  set({2, 1, 0}, "t:ore");
  std::vector<std::string> got;
  bool had_digger = true;
  interact().set_drop_handler([&](const DigOutcome& dig) {
    got = dig.drops;
    had_digger = dig.digger != nullptr;
  });
  EXPECT_TRUE(interact().dig_block({2, 1, 0}));
  EXPECT_EQ(got, (std::vector<std::string>{"t:stone", "t:stick 2"}));
  EXPECT_FALSE(had_digger);
  EXPECT_EQ(at({2, 1, 0}), "air");
  EXPECT_TRUE(sounds().empty());                  // only a player dig plays the dug sound
  EXPECT_FALSE(interact().dig_block({2, 1, 0}));  // air
  set({2, 1, 0}, "t:water");
  EXPECT_FALSE(interact().dig_block({2, 1, 0}));        // not diggable
  EXPECT_FALSE(interact().dig_block({2000, 1, 2000}));  // never generated
}

TEST_F(DropTest, ReplacedDropHandlerMayCallThePreviousOne) {
  Interact::DropHandler previous = interact().drop_handler();
  std::vector<std::string> seen;
  // The old handler is captured by value, so the wrapper still reaches it after it has been
  // replaced. Asking for the current handler inside the wrapper would return the wrapper itself
  // and recurse.
  interact().set_drop_handler([&, previous](const DigOutcome& dig) {
    seen = dig.drops;
    previous(dig);
  });
  set({2, 1, 0}, "t:stone");
  wield(ItemStack("t:pick"));
  start({2, 1, 0});
  world_.step(12);
  ASSERT_TRUE(interact().dig_finish(p(), {2, 1, 0}));
  EXPECT_EQ(seen, std::vector<std::string>{"t:stone"});
  EXPECT_TRUE(p().inventory().contains_item("main", ItemStack("t:stone")));
}

}  // namespace
}  // namespace engine
