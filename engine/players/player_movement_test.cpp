#include "engine/players/player_movement.h"

#include <gtest/gtest.h>

#include <numbers>

#include "engine/players/players.h"
#include "engine/world/entity_test_world.h"

namespace engine {
namespace {

using testing::TestWorld;
using Conf = std::map<std::string, std::string>;

TEST(FallDamage, Formula) {
  struct Case {
    double height, pct;
    int damage;
  };
  const Case cases[] = {{3.0, 0, 0},    {3.9, 0, 0},    {4.0, 0, 1},     {10.5, 0, 7},
                        {10.5, -50, 3}, {10.5, 50, 10}, {10.5, -100, 0}, {20, -100, 0},
                        {5.5, 100, 4},  {-4, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(fall_damage(c.height, c.pct), c.damage) << c.height << " " << c.pct;
}

// A world with the movement blocks, a flat floor and one joined player standing at the
// origin (feet on the floor's top face).
struct MoveWorld {
  std::unique_ptr<TestWorld> w;
  std::shared_ptr<Player> p;
  std::vector<HpReason> reasons;
  explicit MoveWorld(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<TestWorld>(testing::movement_world_options(std::move(settings)));
    EXPECT_TRUE(w->ok());
    testing::flat_floor(*w);
    w->server().hooks().health_change.push_back(
        [this](Player&, double, const HpReason& r) { reasons.push_back(r); });
    auto j = w->server().players().join("ana");
    EXPECT_TRUE(j);
    p = std::static_pointer_cast<Player>(j.player->shared_from_this());
    p->set_pos({0, -0.5, 0});
    w->step(2);
  }
  Server& server() { return w->server(); }
  void controls(std::function<void(Controls&)> fn) {
    Controls c;
    fn(c);
    server().players().set_controls(*p, c);
  }
};

// A walkable block that grows under a body standing on it (farmland or a path turned
// into dirt, a slab made whole) lifts the body onto its new top in the next step, a
// player and a dropped item alike; a block set around the body higher up (over the head,
// or a whole block in the cell of the feet) leaves it where it is.
TEST(PlayerMovement, ABlockThatGrowsUnderABodyLiftsItOntoItsTop) {
  const Box kFarmland{{-0.5, -0.5, -0.5}, {0.5, 0.4375, 0.5}};
  auto grown_blocks = testing::test_package("g", [kFarmland](Server& s) {
    for (const char* name : {"g:farmland", "g:path"}) {
      NodeDef d = testing::test_block(name);
      d.box = NodeBox::fixed_boxes({kFarmland});
      s.registry().register_block(d);
    }
    s.registry().register_block(testing::test_block("g:dirt"));
  });
  struct Case {
    const char* what;
    const char* before;  // in the cell (0, 0, 0) on the floor; "" for air
    v3i at;              // where the new block is set
    const char* after;
    double bottom;  // the body's bottom afterwards
  };
  const Case cases[] = {
      {"farmland turned into dirt", "g:farmland", {0, 0, 0}, "g:dirt", 0.5},
      {"a path turned into dirt", "g:path", {0, 0, 0}, "g:dirt", 0.5},
      {"a slab made whole", "t:slab", {0, 0, 0}, "t:stone", 0.5},
      {"a block over the head", "", {0, 1, 0}, "t:stone", -0.5},
      {"a block set in the cell of the feet", "", {0, 0, 0}, "t:stone", -0.5},
  };
  for (bool player : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(player ? "a player: " : "a dropped item: ") + c.what);
      testing::TestWorldOptions o = testing::movement_world_options();
      o.packages.push_back(grown_blocks);
      TestWorld w(o);
      ASSERT_TRUE(w.ok());
      testing::flat_floor(w);
      Server& s = w.server();
      if (*c.before) testing::put(s, {0, 0, 0}, c.before);
      const double top = !*c.before ? -0.5 : std::string(c.before) == "t:slab" ? 0.0 : 0.4375;
      // The body's position is its feet (a player) or its centre (an item, half 0.3 high).
      const double offset = player ? 0.0 : 0.3;
      ObjectRef body;
      if (player) {
        JoinResult j = s.players().join("ana");
        ASSERT_TRUE(j);
        body = j.player->shared_from_this();
        body->set_pos({0, top, 0});
      } else {
        body = s.entities().spawn_item({0, top + offset, 0}, ItemStack("t:stone", 1));
        ASSERT_TRUE(body);
      }
      w.step(4);
      ASSERT_NEAR(body->get_pos().y, top + offset, 1e-9) << "resting before";
      s.map().set_block(c.at, Node{c.after, 0, 0});
      w.step(1);
      EXPECT_NEAR(body->get_pos().y, c.bottom + offset, 1e-9) << "in the next step";
      w.step(20);
      EXPECT_NEAR(body->get_pos().y, c.bottom + offset, 1e-9) << "and it stays";
      EXPECT_TRUE(body->is_valid());
    }
  }
}

// A body that lies inside blocks all over (teleported into the ground) is not lifted by
// the half block its bottom lies in: the lift only ever ends in free room.
TEST(PlayerMovement, ABodyInsideBlocksAllOverIsNotLifted) {
  MoveWorld m;
  m.p->set_pos({0, -10, 0});  // the bottom 0.5 deep in the stone of the cell below
  m.w->step(1);
  EXPECT_LE(m.p->get_pos().y, -10.0);
}

TEST(PlayerMovement, StandsOnTheFloor) {
  MoveWorld m;
  m.w->step(20);
  EXPECT_DOUBLE_EQ(m.p->get_pos().y, -0.5);
  EXPECT_EQ(m.p->get_velocity().y, 0.0);
  EXPECT_TRUE(m.p->touching_ground);
  EXPECT_EQ(m.p->health(), 20);
}

TEST(PlayerMovement, WalksAlongTheYawAtWalkingSpeed) {
  struct Case {
    double yaw;
    bool up, down, left, right, sneak;
    v3f dir;  // expected unit direction
    double speed;
  };
  const double q = std::numbers::pi / 2;
  const Case cases[] = {
      {0, true, false, false, false, false, {0, 0, 1}, 4.0},
      {q, true, false, false, false, false, {-1, 0, 0}, 4.0},
      {0, false, true, false, false, false, {0, 0, -1}, 4.0},
      {0, false, false, false, true, false, {1, 0, 0}, 4.0},
      {0, true, false, true, false, false, {-std::sqrt(0.5), 0, std::sqrt(0.5)}, 4.0},
      {0, true, false, false, false, true, {0, 0, 1}, 1.35}};
  for (const Case& c : cases) {
    MoveWorld m;
    m.p->set_yaw(c.yaw);
    const v3f start = m.p->get_pos();
    m.controls([&](Controls& k) {
      k.up = c.up;
      k.down = c.down;
      k.left = c.left;
      k.right = c.right;
      k.sneak = c.sneak;
    });
    m.w->step(10, 0.1);
    const v3f moved = m.p->get_pos() - start;
    EXPECT_NEAR(moved.x, c.dir.x * c.speed, 1e-6) << c.yaw;
    EXPECT_NEAR(moved.z, c.dir.z * c.speed, 1e-6) << c.yaw;
    EXPECT_DOUBLE_EQ(m.p->get_pos().y, -0.5);
  }
}

TEST(PlayerMovement, SpeedMultiplierAndMoveResistance) {
  MoveWorld m;
  m.p->set_movement_multipliers({0.5, 1, 1});
  m.controls([](Controls& k) { k.up = true; });
  m.w->step(10, 0.1);
  EXPECT_NEAR(m.p->get_pos().z, 2.0, 1e-6);
  // Water of viscosity 1 at the feet halves every speed.
  MoveWorld wet;
  testing::fill(wet.server(), {-3, 0, -3}, {3, 0, 12}, "t:water");
  wet.controls([](Controls& k) { k.up = true; });
  wet.w->step(10, 0.1);
  EXPECT_NEAR(wet.p->get_pos().z, 2.0, 1e-6);
}

TEST(PlayerMovement, JumpsFromTheGroundUnlessTheBlockForbidsIt) {
  for (const char* floor : {"t:stone", "t:nojump"}) {
    MoveWorld m;
    testing::put(m.server(), {0, -1, 0}, floor);
    m.controls([](Controls& k) { k.jump = true; });
    m.w->step(1, 0.05);
    double highest = m.p->get_pos().y;
    for (int i = 0; i < 20; ++i) {
      m.w->step(1, 0.05);
      highest = std::max(highest, m.p->get_pos().y);
    }
    if (std::string(floor) == "t:stone") {
      EXPECT_GT(highest, 0.5);  // about 5^2 / (2 * 9.81) = 1.27 above the floor
      EXPECT_LT(highest, 0.8);
    } else {
      EXPECT_DOUBLE_EQ(highest, -0.5);
    }
  }
}

TEST(PlayerMovement, ClimbsWithJumpAndHoldsStill) {
  MoveWorld m;
  testing::fill(m.server(), {0, 0, 0}, {0, 6, 0}, "t:ladder");
  m.controls([](Controls& k) { k.jump = true; });
  m.w->step(10, 0.1);
  EXPECT_NEAR(m.p->get_pos().y, -0.5 + 3.0, 1e-6);
  m.controls([](Controls&) {});
  m.w->step(10, 0.1);
  EXPECT_NEAR(m.p->get_pos().y, -0.5 + 3.0, 1e-6);  // no gravity on a ladder
  EXPECT_EQ(m.p->health(), 20);
}

TEST(PlayerMovement, SinksSlowlyInLiquids) {
  MoveWorld m;
  testing::fill(m.server(), {-3, -12, -3}, {3, 0, 3}, "t:water");
  m.p->set_pos({0, -0.5, 0});
  m.w->step(40, 0.05);
  EXPECT_GE(m.p->get_velocity().y, -1.0);  // -2 divided by (1 + viscosity 1)
  EXPECT_LT(m.p->get_pos().y, -0.5);
}

struct FallCase {
  double from;       // feet height of the teleport
  const char* onto;  // block landed on
  double armor_pct;  // the player's fall_damage_add_percent armor group
  int expected_hp;
};

class FallDamageLanding : public ::testing::TestWithParam<FallCase> {};

TEST_P(FallDamageLanding, HurtsByTheHeightOfTheFall) {
  const FallCase c = GetParam();
  MoveWorld m;
  testing::put(m.server(), {0, -1, 0}, c.onto);
  auto armor = m.p->armor();
  if (c.armor_pct != 0) armor["fall_damage_add_percent"] = c.armor_pct;
  m.p->set_armor(armor);
  m.p->set_pos({0, c.from, 0});
  m.reasons.clear();
  m.w->step_seconds(4, 0.05);
  EXPECT_EQ(m.p->health(), c.expected_hp);
  if (c.expected_hp < 20) {
    ASSERT_EQ(m.reasons.size(), 1u);
    EXPECT_EQ(m.reasons[0].type, "fall");
  }
}

// Landing on the floor's top face at y = -0.5: h = from + 0.5.
INSTANTIATE_TEST_SUITE_P(Heights, FallDamageLanding,
                         ::testing::Values(FallCase{2.4, "t:stone", 0, 20},   // h 2.9
                                           FallCase{3.6, "t:stone", 0, 19},   // h 4.1 -> 1
                                           FallCase{10.0, "t:stone", 0, 13},  // h 10.5 -> 7
                                           FallCase{10.0, "t:hay", 0, 17},    // 7 * 0.5 -> 3
                                           FallCase{10.0, "t:stone", 50, 10},
                                           FallCase{10.0, "t:hay", -50, 20}));

TEST(PlayerMovement, NoFallDamageWhenImmortalOrDamageOff) {
  {
    MoveWorld m;
    auto armor = m.p->armor();
    armor["immortal"] = 1;
    m.p->set_armor(armor);
    m.p->set_pos({0, 15, 0});
    m.w->step_seconds(4);
    EXPECT_EQ(m.p->health(), 20);
  }
  {
    MoveWorld m(Conf{{"enable_damage", "false"}});
    m.p->set_pos({0, 15, 0});
    m.w->step_seconds(4);
    EXPECT_EQ(m.p->health(), 20);
  }
}

TEST(PlayerMovement, TeleportResetsTheFallHeight) {
  MoveWorld m;
  m.p->set_pos({0, 25, 0});
  m.w->step_seconds(1);  // falling, about 5 blocks down
  m.p->set_pos({0, 1.0, 0});
  m.w->step_seconds(2);
  EXPECT_EQ(m.p->health(), 20);
}

TEST(PlayerMovement, LandingInWaterDoesNoHarm) {
  MoveWorld m;
  testing::fill(m.server(), {-2, -1, -2}, {2, 0, 2}, "t:water");
  testing::fill(m.server(), {-2, -2, -2}, {2, -2, 2}, "t:stone");
  m.p->set_pos({0, 12, 0});
  m.w->step_seconds(4);
  EXPECT_EQ(m.p->health(), 20);
}

TEST(PlayerMovement, DamagePerSecondOncePerSecond) {
  MoveWorld m;
  testing::put(m.server(), {0, 0, 0}, "t:fire");
  m.reasons.clear();
  m.w->step_seconds(1.0, 0.25);
  const double after_first = m.p->health();
  m.w->step_seconds(1.0, 0.25);
  const double after_second = m.p->health();
  EXPECT_EQ(after_first, 20 - 4);
  EXPECT_EQ(after_second, 20 - 8);
  ASSERT_EQ(m.reasons.size(), 2u);
  EXPECT_EQ(m.reasons[0].type, "node_damage");
  EXPECT_EQ(m.reasons[0].node, "t:fire");
  ASSERT_TRUE(m.reasons[0].node_pos);
  EXPECT_EQ(*m.reasons[0].node_pos, (v3i{0, 0, 0}));
}

TEST(PlayerMovement, BreathRunsOutThenDrowningHurts) {
  MoveWorld m;
  // Water up to above the eyes (eye height 1.47 above the feet at -0.5: cell y 1).
  testing::fill(m.server(), {-2, 0, -2}, {2, 3, 2}, "t:water");
  m.reasons.clear();
  m.w->step_seconds(0.5, 0.25);
  EXPECT_EQ(m.p->breath(), 10);
  m.w->step_seconds(5.0, 0.25);  // 5.5 s in the water: eleven half-seconds
  EXPECT_EQ(m.p->breath(), 0);
  EXPECT_EQ(m.p->health(), 20);
  m.w->step_seconds(2.0, 0.25);
  EXPECT_EQ(m.p->health(), 19);
  ASSERT_EQ(m.reasons.size(), 1u);
  EXPECT_EQ(m.reasons[0].type, "drown");
  m.w->step_seconds(2.0, 0.25);
  EXPECT_EQ(m.p->health(), 18);
  // Out of the water breath comes back, one point per half second.
  testing::fill(m.server(), {-2, 0, -2}, {2, 3, 2}, "air");
  m.w->step_seconds(1.5, 0.25);
  EXPECT_EQ(m.p->breath(), 3);
  m.w->step_seconds(10, 0.25);
  EXPECT_EQ(m.p->breath(), 11);
  EXPECT_EQ(m.p->health(), 18);
}

TEST(PlayerMovement, BreathStaysFullWithDamageOff) {
  MoveWorld m(Conf{{"enable_damage", "false"}});
  testing::fill(m.server(), {-2, 0, -2}, {2, 3, 2}, "t:water");
  m.w->step_seconds(10, 0.25);
  EXPECT_EQ(m.p->breath(), 11);
  EXPECT_EQ(m.p->health(), 20);
}

TEST(PlayerMovement, DeadPlayersDoNotMove) {
  MoveWorld m;
  m.p->set_pos({0, 10, 0});
  m.p->set_health(0);
  m.w->step(10);
  EXPECT_DOUBLE_EQ(m.p->get_pos().y, 10);
}

}  // namespace
}  // namespace engine
