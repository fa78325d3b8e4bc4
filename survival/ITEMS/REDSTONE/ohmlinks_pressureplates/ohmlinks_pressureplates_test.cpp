/*
 * Checks pressure plates by putting entities, dropped items and players at chosen offsets from a
 * plate and seeing whether the block there has become a receptor that is on. The fixture builds a
 * world with three plain entity kinds and sets one stone block; a test then puts a plate on it,
 * spawns or moves objects, lets the timer run through wait() and reads pressed(). Offsets count
 * from the centre of the plate's cell, so 0.45 below it lies just above the stone. Entities stay
 * where they are put, so the order of spawning and removing decides what a later check sees.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pressureplates/ohmlinks_pressureplates.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;

const v3i kStone{4, 24, 8};
const v3i kPlate = kStone + v3i{0, 1, 0};
constexpr const char* kThing = "test:thing";        // an entity that is no creature
constexpr const char* kCreature = "test:creature";  // one that is
constexpr const char* kArrow = "vkr_bows:arrow_entity";

// A plate on stone in the air, with entity kinds that stay where they are put.
class Plate : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::up_to("vkr_autogroup");
    options.insert_before = "vkr_autogroup";
    options.inserted.push_back(engine::testing::test_package("test_things", [](engine::Server& s) {
      // A kind that is already registered is left alone, so the arrow keeps its own definition
      // when its package has loaded before this one.
      for (const char* name : {kThing, kCreature, kArrow})
        if (!s.entities().entity_kind(name))
          s.entities().register_entity(std::string(":") + name, {});
    }));
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    w->world().activate_area(kStone - v3i{16, 16, 16}, kStone + v3i{16, 16, 16});
    w->step_seconds(4.05);
    s().map().set_block(kStone, {"vkr_core:stone", 0, 0});
  }
  engine::Server& s() { return w->server(); }
  Ohmlink& o() { return *w->game().ohmlink; }
  void put(const char* kind) {
    s().map().set_block(kPlate, {ohmlinks_pressureplates::plate_name(kind, false), 0, 0});
  }
  // The pressed state is a different block, not a flag, so the block is read afresh on each call;
  // a Node kept from before a step would show the old state.
  bool pressed() { return o().is_receptor_on(s().map().get_block(kPlate).name); }
  // The kinds are registered with empty definitions, so the mob flag set here after spawning is
  // what sets a creature apart from a plain thing.
  engine::ObjectRef spawn(const char* kind, v3f pos) {
    engine::ObjectRef obj = s().entities().spawn_entity(pos, kind);
    if (obj && std::string(kind) == kCreature)
      if (engine::Entity* e = obj->entity()) vkr_mobs::kIsMob.set(*e, true);
    return obj;
  }
  // Three steps of 0.05 s make 0.15 s, well over the plate's 0.04 s timer, so a check falls due
  // within the wait.
  void wait() { w->world().step(3, 0.05); }

  std::unique_ptr<testing::SurvivalWorld> w;
};

TEST_F(Plate, StoneWantsCreaturesOrPlayersWoodTakesAnything) {
  struct Case {
    const char* plate;
    const char* object;
    bool pressed;
  };
  const Case cases[] = {
      {"stone", kThing, false}, {"stone", kArrow, false}, {"stone", kCreature, true},
      {"wood", kThing, true},   {"wood", kArrow, true},   {"sprucewood", kCreature, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plate) + " " + c.object);
    put(c.plate);
    // With the plate at y 25 this is y 24.55, just above the cell's lower edge at 24.5.
    engine::ObjectRef obj = spawn(c.object, v3f(kPlate) - v3f{0, 0.45f, 0});
    ASSERT_TRUE(obj);
    wait();
    EXPECT_EQ(pressed(), c.pressed);
    obj->remove();
    // The plate must be seen to release before the next kind is put in its place, so that no case
    // starts from a pressed one.
    wait();
    EXPECT_FALSE(pressed());
  }
  // A dropped item presses a wooden plate, not a stone one.
  for (bool wood : {true, false}) {
    put(wood ? "wood" : "stone");
    engine::ObjectRef item = s().entities().spawn_item(v3f(kPlate) - v3f{0, 0.45f, 0},
                                                       engine::ItemStack("vkr_core:stick"));
    ASSERT_TRUE(item);
    // One step of 0.05 s is already longer than the 0.04 s timer.
    w->world().step(1, 0.05);
    EXPECT_EQ(pressed(), wood);
    item->remove();
    wait();
  }
}

TEST_F(Plate, OnlyTheHeightWindowPressesButAnythingNearHoldsIt) {
  put("wood");
  // At the centre's height or a block below it: not inside the window.
  engine::ObjectRef high = spawn(kThing, v3f(kPlate) + v3f{0.3f, 0, 0});
  // The heights tried are 25 for high, 24 for low and 24.55 for the entity that presses. The first
  // two must be shown not to press before the third arrives, because afterwards they do count.
  engine::ObjectRef low = spawn(kThing, v3f(kPlate) - v3f{0, 1, 0});
  wait();
  EXPECT_FALSE(pressed());
  engine::ObjectRef on = spawn(kThing, v3f(kPlate) - v3f{0, 0.45f, 0});
  wait();
  EXPECT_TRUE(pressed());
  // Off the plate but within 1 of its centre, the others still hold it.
  on->remove();
  wait();
  EXPECT_TRUE(pressed());
  // High is 0.3 from the centre and low exactly 1, so both have to go before the plate can
  // release.
  high->remove();
  low->remove();
  wait();
  EXPECT_FALSE(pressed());

  // Two players on one plate: one stepping off leaves it pressed.
  put("stone");
  // The offsets are subtracted, so a stands at x 3.8 and b at x 4.2, either side of the centre at
  // y 24.55.
  engine::Player& a = w->join("a", v3f(kPlate) - v3f{0.2f, 0.45f, 0});
  engine::Player& b = w->join("b", v3f(kPlate) - v3f{-0.2f, 0.45f, 0});
  wait();
  EXPECT_TRUE(pressed());
  a.set_pos(v3f(kPlate) + v3f{5, 0, 0});
  wait();
  EXPECT_TRUE(pressed());
  b.set_pos(v3f(kPlate) + v3f{-5, 0, 0});
  wait();
  EXPECT_FALSE(pressed());
}

TEST_F(Plate, ChecksEveryFourHundredthsAndPowersTheBlockBelow) {
  put("wood");
  // Read before any step, so putting the block must by itself have started the timer.
  const engine::BlockTimer* t = s().map().timer_state(kPlate, false);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->started);
  EXPECT_DOUBLE_EQ(t->timeout, 0.04);
  engine::ObjectRef obj = spawn(kThing, v3f(kPlate) - v3f{0, 0.45f, 0});
  wait();
  Ohmlink::Powered p = o().is_powered(kStone);
  // The exact list shows that the plate is the stone's one source; spread shows that the stone is
  // powered strongly enough to pass it on.
  EXPECT_EQ(p.sources, (std::vector<v3i>{kPlate}));
  EXPECT_TRUE(p.spread);
  obj->remove();
}

}  // namespace
}  // namespace survival
