/*
 * Checks explosions and primed TNT in a small simulated world, reading the results from the map,
 * the entity list and the logs of sounds and particle spawners. The Explosion tests share a
 * fixture that clears a box of air, place the few blocks or objects they need and then call the
 * service or one of the TNT block's hooks. The CreatureBlast tests at the end go through the mobs'
 * own blast functions instead, because Tnt::boom pushes creatures without hurting them. Several
 * tests loop over a table of cases with expected numbers worked out from the formulas.
 */
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/map/inventory.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"

namespace survival {
namespace {

using namespace mobs_testing;

// Each test gets a new world. The box spans -6 to 6 sideways and 0 to 12 in height, so a blast of
// radius 3 at height 6 stays inside it and meets just the blocks the test has placed.
class Explosion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    // An open box of air around the blast site.
    for (int x = -6; x <= 6; ++x)
      for (int y = 0; y <= 12; ++y)
        for (int z = -6; z <= 6; ++z) w.set({x, y, z}, "air");
  }
  Tnt& tnt() { return *w.w->game().tnt; }
  // Counts the entities of one kind in the whole world, including those left by earlier cases of
  // the same test.
  int count_kind(const std::string& kind) {
    int n = 0;
    for (const engine::ObjectRef& o : w.s().entities().all_objects())
      if (o->kind_name() == kind) ++n;
    return n;
  }
  MobWorld w;
};

TEST_F(Explosion, SphereCells) {
  // For radius 1 the bound is 2: the centre, 6 face neighbours and 12 edge neighbours make 19.
  EXPECT_EQ(Tnt::sphere(1).size(), 19u);
  EXPECT_EQ(Tnt::sphere(3).size(), 179u);
  EXPECT_EQ(Tnt::sphere(4).size(), 389u);
  const auto s3 = Tnt::sphere(3);
  auto in = [&s3](engine::v3i p) { return std::find(s3.begin(), s3.end(), p) != s3.end(); };
  // The squared lengths are 9, 9, 11 and 12, up to the bound of 3² + 3 = 12. The two cells
  // expected outside have 13 and 14.
  for (engine::v3i p : {engine::v3i{3, 0, 0}, {2, 2, 1}, {3, 1, 1}, {2, 2, 2}}) EXPECT_TRUE(in(p));
  for (engine::v3i p : {engine::v3i{3, 2, 0}, {3, 2, 1}}) EXPECT_FALSE(in(p));
}

TEST_F(Explosion, BlastResistanceDecidesWhatStays) {
  struct Case {
    const char* block;
    bool stays;
  };
  const Case cases[] = {{"vkr_core:bedrock", true},       {"vkr_core:obsidian", true},
                        {"vkr_core:void", true},          {"vkr_core:stone", false},
                        {"vkr_core:water_source", false}, {"vkr_core:lava_source", false}};
  for (const Case& c : cases) {
    // One cell from the centre, well inside the default radius, so resistance alone decides the
    // outcome.
    w.set({1, 6, 0}, c.block);
    tnt().boom({0, 6, 0});
    EXPECT_EQ(w.s().map().get_block({1, 6, 0}).name == c.block, c.stays) << c.block;
    w.set({1, 6, 0}, "air");
  }
}

TEST_F(Explosion, EffectStartsOncePerLayerAtTheRoundedCentre) {
  // The log already holds entries from before, so the test compares the growth and not the total.
  const size_t before = w.s().screens().spawner_log().size();
  tnt().boom({0.4, 6.6, -0.4});
  // Two emitters per start, 2r + 1 starts.
  EXPECT_EQ(w.s().screens().spawner_log().size() - before, 14u);
  // The last spawner is the debris, which shares the smoke's box. The position rounds to {0, 7,
  // 0}, and half the radius below that is {-1.5, 5.5, -1.5}.
  const auto& last = w.s().screens().spawner_log().items().back().def;
  EXPECT_EQ(last.min_pos, (engine::v3f{-1.5, 5.5, -1.5}));
  EXPECT_EQ(w.s().screens().sound_log().items().back().spec.name, "tnt_explode");
}

TEST_F(Explosion, PlayersAreHurtByDistanceThroughTheDeathMessage) {
  struct Case {
    double distance;
    double left;
  };
  engine::Player& p = w.w->join("ana", {0, 6, 0});
  // With a damage radius of 3 the loss is 12 / distance, with distances under 1 counted as 1. So 0
  // and 1 both lose 12, and 2.5 loses 4.8, which leaves 15.2 cut to 15. At 3.2 the player is out
  // of reach and keeps 20.
  for (const Case& c :
       {Case{0, 8}, Case{1, 8}, Case{2, 14}, Case{2.5, 15}, Case{3, 16}, Case{3.2, 20}}) {
    p.set_pos({0, 6, c.distance});
    p.set_health(20);
    tnt().boom({0, 6, 0}, {.radius = 0, .damage_radius = 3, .sound = "tnt_explode"});
    EXPECT_EQ(p.health(), c.left) << c.distance;
    if (c.left < 20) {
      EXPECT_EQ(w.w->game().vkr_death_messages->pending_message("ana"),
                "ana was caught in an explosion.");
    }
  }
}

TEST_F(Explosion, CreaturesArePushedNotHurtAndPushScalesWithTheDamageRadius) {
  Mob& m = w.mob(w.spawn(kWalker, {0, 6, 0}));
  const double health = m.health;
  // The blast adds to the velocity, so it is zeroed first to make the push readable on its own.
  m.object->set_velocity({0, 0, 0});
  tnt().boom({0, 6, 0});
  EXPECT_EQ(m.object->get_velocity(), (engine::v3f{0.75, 1.5, 0.75}));
  EXPECT_EQ(m.health, health);
  engine::ObjectRef item =
      w.s().entities().spawn_item({1.5, 6, 0}, engine::ItemStack("vkr_core:dirt"));
  item->set_velocity({0, 0, 0});
  tnt().boom({0, 6, 0}, {.radius = 0, .damage_radius = 6, .sound = "tnt_explode"});
  // The item lies 1.5 from the centre along x, and a quarter of the damage radius 6 adds another
  // 1.5. Upward it gets half of 6.
  EXPECT_EQ(item->get_velocity(), (engine::v3f{1.5 + 1.5, 3, 1.5}));
}

TEST_F(Explosion, TntInTheSphereChainsAndNeverDrops) {
  w.set({2, 6, 0}, Tnt::kTnt);
  tnt().boom({0, 6, 0});
  EXPECT_EQ(w.s().map().get_block({2, 6, 0}).name, "air");
  ASSERT_EQ(count_kind(Tnt::kTnt), 1);
  for (const engine::ObjectRef& o : w.s().entities().all_objects())
    if (o->kind_name() == Tnt::kTnt) {
      // Five times the offset of 2 plus 0.75 along x. The exact match also shows that the random
      // hop from the activation was replaced.
      EXPECT_EQ(o->get_velocity(), (engine::v3f{10.75, 1, 0.75}));
      EXPECT_EQ(o->armor_group("immortal"), 1);
    }
  EXPECT_EQ(count_kind("platform:item"), 0);
}

TEST_F(Explosion, PrimedTntBlinksHopsAndExplodesAfterFourSeconds) {
  w.set({0, 6, 0}, Tnt::kTnt);
  // The sideways hop of 0.02 per second drifts at most 0.08 in 4 s, so the blast still rounds to
  // column 0 and this stone, 2 cells away, is in its reach.
  w.set({2, 0, 0}, "vkr_core:stone");  // beside where it lands
  tnt().ignite({0, 6, 0});
  EXPECT_EQ(w.s().map().get_block({0, 6, 0}).name, "air");
  const engine::SoundEvent& ignite = w.s().screens().sound_log().items().back();
  EXPECT_EQ(ignite.spec.name, "tnt_ignite");
  EXPECT_EQ(ignite.distance, 15);
  engine::ObjectRef t;
  for (const engine::ObjectRef& o : w.s().entities().all_objects())
    if (o->kind_name() == Tnt::kTnt) t = o;
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->get_velocity().y, 2, 1e-9);
  // The direction is random, so only the length of the sideways speed can be checked.
  EXPECT_NEAR(std::hypot(t->get_velocity().x, t->get_velocity().z), 0.02, 1e-9);
  EXPECT_EQ(t->get_acceleration(), (engine::v3f{0, -10, 0}));
  EXPECT_EQ(t->texture_overlay(), "^vkr_tnt_blink.png");
  // A step is 0.05 s. The switch needs more than 0.25 s, so it comes with the sixth step.
  w.step(6);  // 0.3 s: one blink
  EXPECT_EQ(t->texture_overlay(), "");
  // The fuse must exceed 4 s, so the entity is still there after 80 steps and gone after 82.
  w.step(74);  // 4.0 s: not yet
  EXPECT_TRUE(t->is_valid());
  w.step(2);
  EXPECT_FALSE(t->is_valid());
  EXPECT_EQ(w.s().map().get_block({2, 0, 0}).name, "air");
}

TEST_F(Explosion, AFireStarterPrimesTheBlock) {
  w.set({1, 6, 1}, Tnt::kTnt);
  // Takes the hook from the registered block and calls it directly. The user may be null because
  // the TNT hook ignores it.
  const OnIgnite* hook = vkr_fire::kOnIgnite.get(*w.s().registry().block(Tnt::kTnt));
  ASSERT_NE(hook, nullptr);
  EXPECT_TRUE((*hook)(nullptr, engine::PointedThing::node({1, 6, 1}, {1, 7, 1})));
  EXPECT_EQ(w.s().map().get_block({1, 6, 1}).name, "air");
  EXPECT_EQ(count_kind(Tnt::kTnt), 1);
  const engine::NodeDef* def = w.s().registry().block(Tnt::kTnt);
  EXPECT_EQ(def->group("dig_immediate"), 3);
  EXPECT_EQ(def->stack_max, 64);
  EXPECT_EQ(def->description, "TNT");
}

TEST_F(Explosion, ContainersThrowTheirStacksBeforeTheyGo) {
  w.set({1, 6, 0}, kFence);  // any block holding an inventory
  engine::BlockMeta* meta = w.s().map().meta({1, 6, 0});
  // Slot 1 stays empty, so the loop also has to step over an empty stack.
  meta->inventory().set_size("main", 3);
  meta->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:dirt", 5));
  meta->inventory().set_stack("main", 2, engine::ItemStack("vkr_core:stick", 2));
  tnt().boom({0, 6, 0}, {.radius = 1, .damage_radius = 0, .sound = "tnt_explode"});
  std::vector<std::string> items;
  for (const engine::ObjectRef& o : w.s().entities().all_objects())
    if (o->kind_name() == "platform:item")
      items.push_back(o->entity()->field("itemstring").as_string());
  std::sort(items.begin(), items.end());
  // A lower bound, because the destroyed block may by chance drop an item of its own besides the
  // two stacks.
  ASSERT_GE(items.size(), 2u);
  EXPECT_NE(std::find(items.begin(), items.end(), "vkr_core:dirt 5"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "vkr_core:stick 2"), items.end());
}

TEST_F(Explosion, DispensedTntNeedsAFreeUnprotectedCell) {
  const engine::ItemStack stack(Tnt::kTnt);
  // Guards the plane x = 5 against everyone except "owner", which lets the last two cases differ
  // by the placer.
  w.s().interact().set_protection_check(
      [](engine::v3i p, const std::string& name) { return p.x == 5 && name != "owner"; });
  struct Case {
    engine::v3i cell;
    const char* placer;
    const char* block;
    bool used;
  };
  const Case cases[] = {
      {{0, 6, 0}, "ana", "air", true},
      {{2, 6, 0}, "ana", kTallGrass, false},  // lets things through but is not replaceable
      {{5, 6, 0}, "ana", "air", false},       // protected
      {{5, 6, 2}, "owner", "air", true},
  };
  for (const Case& c : cases) {
    w.set(c.cell, c.block);
    // The TNT primed by earlier cases is still burning, so each case compares with the count just
    // before it.
    const int before = count_kind(Tnt::kTnt);
    std::optional<engine::ItemStack> back = tnt().on_dispense(stack, c.placer, c.cell);
    // An empty result means the dispenser's item was used up.
    EXPECT_EQ(!back, c.used) << c.cell.x;
    EXPECT_EQ(count_kind(Tnt::kTnt) - before, c.used ? 1 : 0) << c.cell.x;
  }
}

TEST_F(Explosion, ASignalPrimesIt) {
  constexpr const char* kLever = "ohmlinks_walllever:wall_lever_off";
  engine::Player& p = w.w->join("ana", {-1, 1.5, 0});
  // Uses the item through the player's secondary action, as in play, instead of writing the block
  // into the map.
  auto place = [&](engine::v3i under, engine::v3i above, const char* item) {
    p.set_wielded(engine::ItemStack(item));
    return w.s().interact().secondary(p, engine::PointedThing::node(under, above));
  };
  // A lever on the ground, TNT beside it; the signals start to run 4 s after the start.
  const engine::v3i lever{0, 0, 0}, tnt_cell{1, 0, 0};
  ASSERT_TRUE(place(lever - engine::v3i{0, 1, 0}, lever, kLever));
  w.set(tnt_cell, Tnt::kTnt);
  w.w->step_seconds(4.05);
  // The hand must be empty, so that the action switches the lever and does not place another item.
  p.set_wielded(engine::ItemStack());
  ASSERT_TRUE(w.s().interact().secondary(
      p, engine::PointedThing::node(lever, lever + engine::v3i{0, 1, 0})));
  EXPECT_EQ(w.s().map().get_block(lever).name, "ohmlinks_walllever:wall_lever_on");
  // The signal reaches the TNT in a later step, not inside the switch call itself.
  w.step(3);
  EXPECT_EQ(w.s().map().get_block(tnt_cell).name, "air");
  EXPECT_EQ(count_kind(Tnt::kTnt), 1);

  // TNT set down beside the lever that is on is primed without a further switch.
  const engine::v3i beside{0, 0, 1};
  ASSERT_TRUE(place(beside - engine::v3i{0, 1, 0}, beside, Tnt::kTnt));
  w.step();
  EXPECT_EQ(w.s().map().get_block(beside).name, "air");
  // The first TNT still counts, as just a few steps of its 4 s fuse have passed.
  EXPECT_EQ(count_kind(Tnt::kTnt), 2);
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

using namespace mobs_testing;

// Equal bounds give a fixed starting health, so the loss can be computed exactly, and 40 is more
// than the largest loss tested, 16.
MobDef sturdy() {
  MobDef d = walker_def();
  d.hp_min = d.hp_max = 40;
  return d;
}

TEST(CreatureBlast, PushDamageByDistance) {
  struct Case {
    double radius, distance, lost;
  };
  // The losses fit 4 / distance × twice the radius: 4 / 1.5 × 6 = 16 and 4 / 6 × 6 = 4. At
  // distance 0 the distance counts as 1, which gives 4 × 2 = 8.
  for (const Case& c : {Case{3, 1.5, 16}, Case{3, 6, 4}, Case{1, 0, 8}}) {
    MobWorld w({}, [](Mobs& m) { m.register_mob("test_game:sturdy", sturdy()); });
    ASSERT_TRUE(w.ok());
    Mob& m = w.mob(w.spawn("test_game:sturdy", {c.distance, 6, 0}));
    w.mobs().entity_physics({0, 6, 0}, c.radius);
    EXPECT_EQ(40 - m.health, c.lost) << c.radius << " at " << c.distance;
  }
}

// Where the blocks are protected or griefing is switched off, the explosion must leave the stone
// alone but still be heard and hurt the creature.
TEST(CreatureBlast, BoomTakesTheSafeFormWhereBlocksMayNotChange) {
  struct Case {
    const char* what;
    Settings settings;
    bool protect;
    bool breaks;
  };
  const Case cases[] = {
      {"griefing on", {}, false, true},
      {"protected", {}, true, false},
      {"griefing off", {{"mobs_griefing", "false"}}, false, false},
  };
  for (const Case& c : cases) {
    // A new world for each case, since the settings are passed in when it is created.
    MobWorld w(c.settings, [](Mobs& m) { m.register_mob("test_game:sturdy", sturdy()); });
    ASSERT_TRUE(w.ok());
    if (c.protect)
      w.s().interact().set_protection_check([](engine::v3i, const std::string&) { return true; });
    w.set({1, 6, 0}, "vkr_core:stone");
    Mob& m = w.mob(w.spawn("test_game:sturdy", {0, 6, 3}));
    w.mobs().explosion({0, 6, 0}, 3);
    EXPECT_EQ(w.s().map().get_block({1, 6, 0}).name != "vkr_core:stone", c.breaks) << c.what;
    if (!c.breaks) {
      const auto& sounds = w.s().screens().sound_log().items();
      auto boom = std::find_if(sounds.begin(), sounds.end(), [](const engine::SoundEvent& e) {
        return e.spec.name == "tnt_explode";
      });
      ASSERT_NE(boom, sounds.end()) << c.what;
      // Tnt::boom plays the same sound with a distance of 16, so 32 shows that the blast took the
      // other path.
      EXPECT_EQ(boom->distance, 32) << c.what;
      EXPECT_EQ(40 - m.health, 8) << c.what;  // floor(4 / 3 × 6) within 6
    }
  }
}

}  // namespace
}  // namespace survival
