/*
 * Runs whole chases to check when a path is asked for, with which values, and what a creature does
 * to the world when there is none. Each test opens a world, usually locks a creature into a cage
 * and sets it on a player outside; the steps then lead it through being stuck, searching and
 * perhaps digging. A function put in place of the path finder records each request with its time
 * and passes it on or gives a prepared answer. Results are read from these requests, the blocks,
 * the dropped items and the creature's position.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/world/entities.h"
#include "engine/world/queries.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr const char* kDigger = "test_game:digger";
constexpr const char* kSeeker = "test_game:seeker";
constexpr const char* kWary = "test_game:wary";
constexpr const char* kStone = "test_game:stone";
constexpr const char* kBedrock = "test_game:bedrock";
constexpr const char* kObsidian = "test_game:obsidian";
constexpr const char* kWater = "test_game:water";
// The height at which a creature's box rests on the stone floor, whose top is at -0.5.
constexpr engine::v3f kFloor{0, -0.49, 0};
constexpr double kStep = 0.05;

// One block for each rule of digging: plain stone can be dug, while the unbreakable group, the
// level group and the liquid group each keep a block in place. The water also lets creatures pass.
void path_kinds(Mobs& mobs) {
  engine::Server& s = mobs.server();
  s.registry().register_block(engine::testing::test_block(kStone));
  engine::NodeDef bedrock = engine::testing::test_block(kBedrock);
  bedrock.groups = {{"unbreakable", 1}};
  s.registry().register_block(bedrock);
  engine::NodeDef obsidian = engine::testing::test_block(kObsidian);
  obsidian.groups = {{"level", 3}};
  s.registry().register_block(obsidian);
  engine::NodeDef water = engine::testing::test_block(kWater);
  water.blocks_movement = false;
  water.drawtype = "liquid";
  water.groups = {{"water", 3}, {"liquid", 3}};
  s.registry().register_block(water);

  MobDef d = monster_def();
  // With jumping off, a creature can't hop about in its cage, so any gain in height comes from
  // building up.
  d.walk_chance = 0;
  d.jump = false;
  d.attack_type = "dogfight";
  // Mode 2 may dig and build, while mode 1 only searches. The third kind is a seeker whose fear
  // height of 3 should appear as the drop.
  d.pathfinding = 2;
  mobs.register_mob(kDigger, d);
  d.pathfinding = 1;
  mobs.register_mob(kSeeker, d);
  d.fear_height = 3;
  mobs.register_mob(kWary, d);
}

struct PathRequest {
  engine::v3f start, goal;
  int distance, jump, drop;
  std::string algorithm;
  double at;
};

class CreaturePaths : public ::testing::Test {
 protected:
  void open(Settings settings = {}) {
    // A new world for each call, so cases in a loop share neither blocks nor the path switches
    // kept by Mobs. The records and the clock start over with it.
    w = std::make_unique<MobWorld>(std::move(settings), path_kinds);
    ASSERT_TRUE(w->ok());
    requests.clear();
    answer.reset();
    now = 0;
    // Record every request and answer it with the engine's path finder (or `answer`).
    w->mobs().find_path = [this](engine::v3f a, engine::v3f b, int d, int j, int dr,
                                 const std::string& algo) {
      requests.push_back({a, b, d, j, dr, algo, now});
      if (answer) return *answer;
      return w->s().queries().find_path(a, b, d, j, dr, algo);
    };
  }
  // A cage of `block` around the cell of the floor position, two blocks high.
  void cage(const char* block = kStone) {
    // Sides only, with no roof: the corners and the top stay open unless a test fills them.
    for (int y = 0; y <= 1; ++y)
      for (engine::v3i side : {engine::v3i{1, y, 0}, {-1, y, 0}, {0, y, 1}, {0, y, -1}})
        w->set(side, block);
  }
  // A creature attacking a player standing at `at` (the punch of a player that it sees
  // would do the same).
  Mob& chase(const char* kind, engine::v3f at) {
    engine::ObjectRef o = w->spawn(kind, kFloor);
    Mob& m = w->mob(o);
    // Ends any smooth turn still under way from spawning.
    m.delay = 0;
    object = o;
    player = &w->w->join("ana", at);
    w->mobs().do_attack(m, player->shared_from_this());
    return m;
  }
  void run(double seconds) {
    // Also stops if the creature disappears. The clock advances with the world, so the request
    // times count from the opening of the world.
    for (double t = 0; t < seconds && object->is_valid(); t += kStep) {
      w->step();
      now += kStep;
    }
  }
  std::vector<std::string> dropped() {
    std::vector<std::string> out;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (o->entity() && o->kind_name() == "platform:item")
        out.push_back(o->entity()->field("itemstring").as_string());
    return out;
  }
  std::string at(engine::v3i p) { return w->s().map().get_block(p).name; }

  std::unique_ptr<MobWorld> w;
  engine::ObjectRef object;
  engine::Player* player = nullptr;
  std::vector<PathRequest> requests;
  // Two levels of optional: unset passes requests on to the engine's path finder, while a set
  // value is the answer itself, which may in turn be "no path".
  std::optional<std::optional<std::vector<engine::v3i>>> answer;
  double now = 0;
};

TEST_F(CreaturePaths, ASearchAsksForDistance16TheJumpAndTheDropWithTheNamedAlgorithm) {
  struct Case {
    const char* kind;
    int drop;
  };
  for (const Case& c : {Case{kSeeker, 6}, Case{kWary, 3}}) {
    open();
    cage();
    chase(c.kind, {4, -0.49, 0});
    // Long enough for the first search after 3 seconds stuck, too short for the second at about 5.
    run(3.5);
    ASSERT_EQ(requests.size(), 1u) << c.kind;
    const PathRequest& r = requests.front();
    EXPECT_EQ(r.distance, 16);
    EXPECT_EQ(r.jump, 1) << "stepheight 1.1";
    EXPECT_EQ(r.drop, c.drop);
    EXPECT_EQ(r.algorithm, "A*_noprefetch");
    EXPECT_EQ(r.start, (engine::v3f{0, 0, 0})) << "rounded and put on the floor";
    EXPECT_EQ(r.goal, (engine::v3f{4, 0, 0}));
  }
}

TEST_F(CreaturePaths, WithoutAPathASeekerSearchesAgainEvery2SecondsOfBeingStuckAndChangesNothing) {
  struct Case {
    const char* kind;
    Settings settings;
  };
  // A digger must act like a seeker when griefing is turned off in the settings.
  const Case cases[] = {{kSeeker, {}}, {kDigger, {{"mobs_griefing", "false"}}}};
  for (const Case& c : cases) {
    open(c.settings);
    cage();
    Mob& m = chase(c.kind, {4, -0.49, 0});
    run(9.6);
    // The first search comes just after 3 seconds. Each failure sets the stuck timer back to 1, so
    // the next follows after 2.05 seconds: about 3.05, 5.10, 7.15 and 9.20 within the 9.6 run.
    ASSERT_EQ(requests.size(), 4u) << c.kind;
    EXPECT_NEAR(requests[0].at, 3.05, 0.11);
    for (size_t i = 1; i < requests.size(); ++i)
      EXPECT_NEAR(requests[i].at - requests[i - 1].at, 2.05, 0.11) << "never every step";
    EXPECT_FALSE(m.path.following);
    EXPECT_EQ(at({1, 0, 0}), kStone);
    EXPECT_EQ(at({1, 1, 0}), kStone);
    EXPECT_TRUE(dropped().empty());
    // Still on the floor, so it did not build itself up either.
    EXPECT_LT(object->get_pos().y, 0);
  }
}

TEST_F(CreaturePaths, ADiggerDigsTheTwoCellsAheadExceptWhatMustStay) {
  struct Case {
    const char* head;
    bool dug;
  };
  // The upper of the two cells ahead varies while the lower one is always stone, which shows that
  // a block that must stay doesn't keep the other from being dug.
  const Case cases[] = {{kStone, true}, {kBedrock, false}, {kObsidian, false}};
  for (const Case& c : cases) {
    open();
    cage();
    w->set({1, 1, 0}, c.head);
    chase(kDigger, {4, -0.49, 0});
    run(3.2);
    EXPECT_EQ(at({1, 0, 0}), "air") << c.head;
    EXPECT_EQ(at({1, 1, 0}), c.dug ? "air" : c.head) << c.head;
    // The lower block always drops as an item; the upper one adds a second only if it was dug.
    std::vector<std::string> expected{kStone};
    if (c.dug) expected.push_back(kStone);
    EXPECT_EQ(dropped(), expected) << c.head;
    EXPECT_EQ(at({-1, 0, 0}), kStone) << "only the cells ahead";
  }
}

TEST_F(CreaturePaths, EachDugCellAsksTheProtectionForItself) {
  open();
  cage();
  w->s().interact().set_protection_check([](engine::v3i p, const std::string& name) {
    // Digging asks with an empty name, as no player is behind it. Just the lower cell is
    // protected, so the upper one must still go.
    return name.empty() && p == engine::v3i{1, 0, 0};
  });
  chase(kDigger, {4, -0.49, 0});
  run(3.2);
  EXPECT_EQ(at({1, 0, 0}), kStone);
  EXPECT_EQ(at({1, 1, 0}), "air");
}

TEST_F(CreaturePaths, BelowItsTargetADiggerBuildsUpDigsAboveItsHeadAndClimbsOnlyIntoFreeCells) {
  struct Case {
    const char* what;
    const char* ceiling;
    std::function<bool(engine::v3i)> protect;
    bool built, dug, climbed;
  };
  const auto everything = [](engine::v3i) { return true; };
  const auto ceiling = [](engine::v3i p) { return p.y == 2; };
  // In the second case water can't be dug but doesn't block movement, so the creature rises into
  // it. In the last, the block is still built at the feet, yet the protected ceiling keeps the
  // creature down.
  const Case cases[] = {
      {"stone ceiling", kStone, {}, true, true, true},
      {"water stays but lets it up", kWater, {}, true, false, true},
      {"bedrock stays and holds it", kBedrock, {}, true, false, false},
      {"all protected", kStone, everything, false, false, false},
      {"only the ceiling protected", kStone, ceiling, true, false, false},
  };
  for (const Case& c : cases) {
    open();
    cage();
    // Directly above the creature's head: a box top of 1.0 makes it dig two cells above its feet.
    w->set({0, 2, 0}, c.ceiling);
    // The pillar puts the player at y 1.51, which rounds to a goal of 2, above the start at 0;
    // this selects building up instead of digging ahead.
    for (int y = 0; y <= 1; ++y) w->set({4, y, 0}, kStone);  // the player's pillar
    if (c.protect)
      w->s().interact().set_protection_check(
          [p = c.protect](engine::v3i pos, const std::string&) { return p(pos); });
    chase(kDigger, {4, 1.51, 0});
    double highest = -1;
    for (int i = 0; i < 70; ++i) {
      run(kStep);
      // The highest point is kept because the creature is set to y 2 in free air and sinks again
      // onto the block it built.
      highest = std::max(highest, object->get_pos().y);
    }
    ASSERT_GE(requests.size(), 1u) << c.what;
    EXPECT_EQ(at({0, 0, 0}) == w->mobs().fallback_node, c.built) << c.what;
    EXPECT_EQ(at({0, 2, 0}) == "air", c.dug) << c.what;
    EXPECT_EQ(dropped(), c.dug ? std::vector<std::string>{kStone} : std::vector<std::string>{})
        << c.what;
    // Standing on the built block alone gives about 0.51, so 1.4 tells a real climb apart from
    // merely being pushed up.
    EXPECT_EQ(highest > 1.4, c.climbed) << c.what << " " << highest;
  }
}

TEST_F(CreaturePaths, AFoundPathLeadsAroundAWallAndAPathOfMoreThan50PointsIsDropped) {
  open();
  // Five blocks wide and two high, with open ends: there is a way around within the search
  // distance.
  for (int y = 0; y <= 1; ++y)
    for (int z = -2; z <= 2; ++z) w->set({2, y, z}, kStone);
  Mob& m = chase(kSeeker, {5, -0.49, 0});
  bool followed = false;
  // At most 15 seconds of game time, ending as soon as the creature is within 3 blocks of the
  // player.
  for (int i = 0; i < 300 && Mobs::get_distance(object->get_pos(), player->get_pos()) > 3; ++i) {
    run(kStep);
    // Following may have ended by the time the creature arrives, so it is noted at any step where
    // it was on.
    followed = followed || m.path.following;
  }
  EXPECT_TRUE(followed);
  EXPECT_LE(Mobs::get_distance(object->get_pos(), player->get_pos()), 3) << "it went around";

  open();
  cage();
  std::vector<engine::v3i> long_way;
  // 51 points, one more than the limit. The path needn't be walkable, as the prepared answer
  // stands in for the path finder.
  for (int i = 0; i < 51; ++i) long_way.push_back({0, 0, i});
  answer = long_way;
  Mob& lost = chase(kSeeker, {4, -0.49, 0});
  for (int i = 0; i < 100 && requests.empty(); ++i) run(kStep);
  ASSERT_EQ(requests.size(), 1u);
  // The step of the search itself accepts the path; it is the step after that which must drop it
  // for its length.
  EXPECT_TRUE(lost.path.following);
  run(kStep);
  EXPECT_FALSE(lost.path.following) << "more than 50 points";
}

}  // namespace
}  // namespace survival
