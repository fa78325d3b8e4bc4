/*
 * Runs the owner-teleport hook inside a real survival world, through a pet that never walks, so a
 * change of its position can be put down to the hook. One test follows a pet through arming,
 * waiting, moving and saving the timer; the other goes through the cases in which it must stay
 * put.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/ENTITIES/zuva_da/zuva_da.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;

constexpr const char* kPet = "test_game:pet";
constexpr const char* kGlass = "vkr_core:glass";
// Slightly above the bottom of cell 0, so that the owner's cell has y 0 and its floor is at y -1.
const v3f kOwnerAt{0, -0.49, 0};

// A standing pet whose step runs the owner-teleport hook with its defaults (12, 4 s).
class OwnerTeleport : public ::testing::Test {
 public:
  void SetUp() override {
    testing::SurvivalWorldOptions so;
    so.game_package = [](Game& g) {
      MobDef pet = mobs_testing::walker_def();
      // Without walking or jumping, the pet's x stays fixed until the hook moves it.
      pet.walk_chance = 0;
      pet.jump = false;
      pet.do_custom = [teleport = g.zuva_da->make_owner_teleport_function()](Mob& m, double dt) {
        return teleport(*m.object, m.owner(), m.order(), dt);
      };
      g.mobs->register_mob(kPet, pet);
    };
    w = std::make_unique<testing::SurvivalWorld>(so);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    w->world().activate_area({-32, -16, -32}, {31, 31, 31});
  }
  void set(v3i p, const std::string& name) { w->server().map().set_block(p, {name, 0, 0}); }
  engine::ObjectRef pet_at(v3f pos, const std::string& owner, const std::string& order = "") {
    engine::ObjectRef o = w->server().entities().spawn_entity(pos, kPet);
    Mob* m = o ? w->game().mobs->creature(*o) : nullptr;
    if (!m) throw std::runtime_error("no pet");
    m->owner_own = owner;
    if (!order.empty()) m->order_own = order;
    return o;
  }
  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(OwnerTeleport, AFarCreatureJoinsItsOwnerOnAFreeCellWithAFloorAfterTheInterval) {
  w->join("ana", kOwnerAt);
  engine::ObjectRef pet = pet_at({20, -0.49, 0}, "ana");
  // The first run only arms the timer.
  w->world().step(1, 0.05);
  ASSERT_NE(pet->entity(), nullptr);
  EXPECT_DOUBLE_EQ(zuva_da::kTeleportTimer.get(*pet->entity()), 4);
  // Leaves about 0.1 s of the armed 4 s, so the pet must still be at 20; the next 0.3 s take the
  // timer past zero.
  w->step_seconds(3.9);
  EXPECT_NEAR(pet->get_pos().x, 20, 0.01);
  w->step_seconds(0.3);
  const v3f at = pet->get_pos();
  // Candidate cells lie at whole offsets from -2 to 2 around the owner at 0, hence the bound and
  // the rounding checks.
  EXPECT_LE(std::abs(at.x), 2.01);
  EXPECT_LE(std::abs(at.z), 2.01);
  EXPECT_NEAR(at.x, std::round(at.x), 1e-6);
  EXPECT_NEAR(at.z, std::round(at.z), 1e-6);
  EXPECT_EQ(engine::cell_of(at).y, 0);
  // The timer starts again: it is kept (and saved) with the creature.
  EXPECT_GT(zuva_da::kTeleportTimer.get(*pet->entity()), 3.5);
  const std::string saved = pet->entity()->kind().get_saved_data(*pet->entity());
  engine::ObjectRef again = w->server().entities().spawn_entity({5, -0.49, 5}, kPet, saved);
  ASSERT_TRUE(again && again->entity());
  EXPECT_DOUBLE_EQ(zuva_da::kTeleportTimer.get(*again->entity()),
                   zuva_da::kTeleportTimer.get(*pet->entity()));
}

TEST_F(OwnerTeleport, TheCreatureStaysWhereNoMoveIsDue) {
  struct Case {
    const char* name;
    double x;
    const char* order;
    const char* owner;
    std::function<void(OwnerTeleport&)> scene;
  };
  const auto glass_around = [](OwnerTeleport& t) {
    for (int x = -2; x <= 2; ++x)
      for (int z = -2; z <= 2; ++z) t.set({x, 0, z}, kGlass);
  };
  // Removes the floor of 24 candidates and keeps only the owner's, whose own cell is then filled
  // with glass. Every candidate thus fails one of the two checks.
  const auto no_floor = [](OwnerTeleport& t) {
    for (int x = -2; x <= 2; ++x)
      for (int z = -2; z <= 2; ++z) t.set({x, -1, z}, (x == 0 && z == 0) ? kGlass : "air");
    t.set({0, 0, 0}, kGlass);
  };
  const Case cases[] = {
      {"within the distance", 11.5, "", "ana", {}},
      {"sitting", 20, "sit", "ana", {}},
      {"owner not online", 20, "", "bob", {}},
      {"every cell blocked", 20, "", "ana", glass_around},
      {"no cell with a floor", 20, "", "ana", no_floor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a fresh world for each case, so blocks and timers of the previous one do not carry
    // over.
    SetUp();
    if (c.scene) c.scene(*this);
    w->join("ana", kOwnerAt);
    engine::ObjectRef pet = pet_at({c.x, -0.49, 0}, c.owner, c.order);
    // Long enough for the 4 s timer to run out twice after it is armed.
    w->step_seconds(9);
    EXPECT_NEAR(pet->get_pos().x, c.x, 0.01);
  }
}

}  // namespace
}  // namespace survival
