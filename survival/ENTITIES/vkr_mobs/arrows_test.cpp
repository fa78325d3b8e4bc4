#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr const char* kFireball = "test_game:fireball";
constexpr const char* kGhost = "test_game:ghost";  // no hit handlers at all

// What the hit handlers of the test projectile saw.
struct Hits {
  std::vector<std::string> log;
};

// A world with a fireball kind that logs its hits and leaves itself as an item on blocks.
class Projectile : public ::testing::Test {
 protected:
  Projectile()
      : w({}, [this](Mobs& m) {
          ArrowDef d;
          d.visual = "sprite";
          d.textures = {"fireball.png"};
          d.velocity = 8;
          d.drop = true;
          d.tail = 1;
          d.tail_texture = "fire_tail.png";
          d.hit_player = [this](engine::Entity&, engine::Player& p) {
            hits.log.push_back("player " + p.name());
          };
          d.hit_mob = [this](engine::Entity&, const engine::ObjectRef& o) {
            hits.log.push_back("mob " + Mobs::identity(*o));
          };
          d.hit_node = [this](engine::Entity&, engine::v3f, const std::string& node) {
            hits.log.push_back("node " + node);
          };
          m.register_arrow(kFireball, d);
          m.register_arrow(kGhost, ArrowDef{});
          m.register_arrow("", ArrowDef{});
          m.register_arrow("test_game:nothing", std::nullopt);
        }) {}

  void SetUp() override { ASSERT_TRUE(w.ok()); }

  // Launches a projectile as a creature (or a dispenser, with no owner) does.
  engine::ObjectRef launch(const char* kind, engine::v3f pos, engine::v3f velocity,
                           const engine::ObjectRef& owner = nullptr) {
    engine::ObjectRef a = w.spawn(kind, pos);
    a->entity()->set_field("switch", 1);
    if (owner) a->entity()->set_field("owner_id", Mobs::identity(*owner));
    a->set_velocity(velocity);
    return a;
  }
  int count(const char* kind) {
    int n = 0;
    for (const engine::ObjectRef& o : w.s().entities().all_objects())
      if (o->kind_name() == kind && o->is_valid()) ++n;
    return n;
  }

  Hits hits;
  MobWorld w;
};

TEST_F(Projectile, RegistrationNeedsANameAndADefinition) {
  EXPECT_NE(w.mobs().arrow_definition(kFireball), nullptr);
  EXPECT_EQ(w.mobs().arrow_definition(kFireball)->velocity, 8);
  EXPECT_EQ(w.mobs().arrow_definition("test_game:nothing"), nullptr);
  EXPECT_FALSE(w.spawn("test_game:nothing", {0, 5, 0}));
}

TEST_F(Projectile, AnUnlaunchedOneGoesAtOnceALaunchedOneLivesOneHundredFiftySteps) {
  engine::ObjectRef idle = w.spawn(kFireball, {0, 20, 0});
  engine::ObjectRef flying = launch(kFireball, {0, 20, 4}, {0.01, 0, 0});
  const size_t particles = w.s().screens().particle_log().size();
  w.step();
  EXPECT_FALSE(idle->is_valid());
  ASSERT_TRUE(flying->is_valid());
  // One trail particle per step, of the default size and lifetime.
  EXPECT_EQ(w.s().screens().particle_log().size() - particles, 1u);
  const engine::ParticleDef& tail = w.s().screens().particle_log().items().back().def;
  EXPECT_EQ(tail.texture, "fire_tail.png");
  EXPECT_EQ(tail.size, 5);
  EXPECT_EQ(tail.expiration_time, 0.25);
  w.step(149);
  EXPECT_TRUE(flying->is_valid());
  w.step();
  EXPECT_FALSE(flying->is_valid());
  EXPECT_TRUE(hits.log.empty());
}

TEST_F(Projectile, AReloadedProjectileVanishes) {
  launch(kFireball, {2, 20, 2}, {0, 0, 0});
  w.step();
  ASSERT_EQ(count(kFireball), 1);
  ASSERT_TRUE(w.w->restart());
  w.w->world().activate_area({-32, -16, -32}, {31, 31, 31});
  w.step(2);
  EXPECT_EQ(count(kFireball), 0);
  EXPECT_TRUE(hits.log.empty());
}

TEST_F(Projectile, TheShooterIsNeverHitAnotherOfItsKindAndPlayersAlwaysAre) {
  // The shooter stands where the fireball starts; a second walker stands in its way.
  engine::ObjectRef shooter = w.spawn(kWalker, {0, -0.49, 0});
  engine::ObjectRef other = w.spawn(kWalker, {4, -0.49, 0});
  engine::ObjectRef a = launch(kFireball, {0, -0.49, 0}, {10, 0, 0}, shooter);
  w.step(10);
  EXPECT_FALSE(a->is_valid());
  EXPECT_EQ(hits.log, (std::vector<std::string>{"mob " + Mobs::identity(*other)}));

  // A player is hit even when the fireball names the player as its owner.
  hits.log.clear();
  engine::Player& ana = w.w->join("ana", {0, 0.5, 8});
  engine::ObjectRef b = launch(kFireball, {0, 1, 8}, {0, 0, 0}, ana.shared_from_this());
  w.step();
  EXPECT_FALSE(b->is_valid());
  EXPECT_EQ(hits.log, (std::vector<std::string>{"player ana"}));
}

TEST_F(Projectile, ABlockThatBlocksMovementStopsItAndKeepsTheItem) {
  auto items = [this] {
    int n = 0;
    for (const engine::ObjectRef& o : w.s().entities().all_objects())
      if (o->is_valid() && o->kind_name() == "platform:item" &&
          o->entity()->field("itemstring").as_string() == kFireball)
        ++n;
    return n;
  };
  // Falling into the stone: the item it leaves is named like the projectile.
  engine::ObjectRef a = launch(kFireball, {0, 2.5, 0}, {0, -20, 0});
  w.step(10);
  EXPECT_FALSE(a->is_valid());
  EXPECT_EQ(hits.log, (std::vector<std::string>{"node vkr_core:stone"}));
  EXPECT_EQ(items(), 1);

  // Beyond the loaded area every cell counts as the fallback block.
  hits.log.clear();
  engine::ObjectRef b = launch(kFireball, {0, 10, 30}, {0, 0, 40});
  w.step(10);
  EXPECT_FALSE(b->is_valid());
  EXPECT_EQ(hits.log, (std::vector<std::string>{"node vkr_core:dirt"}));

  // A kind without hit handlers flies through blocks and creatures.
  w.spawn(kWalker, {0, -0.49, -4});
  engine::ObjectRef ghost = launch(kGhost, {0, 1, 0}, {0, -4, -8});
  w.step(20);
  EXPECT_TRUE(ghost->is_valid());
  EXPECT_LT(ghost->get_pos().y, 0);
}

}  // namespace
}  // namespace survival
