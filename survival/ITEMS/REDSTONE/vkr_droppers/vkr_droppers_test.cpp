#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/ITEMS/REDSTONE/vkr_droppers/vkr_droppers.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;
using namespace vkr_droppers;

// The names are registered below with a leading colon, while the tests use them without it.
constexpr const char* kShulker = "test:shulker_box";
constexpr const char* kJukebox = "test:jukebox";
constexpr const char* kEgg = "test:hopper_egg";
constexpr const char* kCap = "test:cap";

// Stand-ins for the shulker box, the jukebox, a spawn egg and a helmet.
engine::PackageSpec standins() {
  return engine::testing::test_package("test_dropper_targets", [](engine::Server& s) {
    engine::NodeDef box = engine::testing::test_block(std::string(":") + kShulker,
                                                      {{"container", 3}, {"shulker_box", 1}});
    // The box gets 27 empty slots, so its refusal of another shulker box cannot come from a lack
    // of room.
    box.on_construct = [&s](v3i pos) { s.map().meta(pos)->inventory().set_size("main", 27); };
    s.registry().register_block(box);
    engine::NodeDef jukebox =
        engine::testing::test_block(std::string(":") + kJukebox, {{"container", 7}});
    // The jukebox has an empty main slot as well; a dropper that looked just for free space would
    // wrongly fill it.
    jukebox.on_construct = [&s](v3i pos) { s.map().meta(pos)->inventory().set_size("main", 1); };
    s.registry().register_block(jukebox);
    engine::ItemDef egg;
    egg.name = std::string(":") + kEgg;
    egg.groups = {{"spawn_egg", 1}};
    s.registry().register_craft_item(egg);
    // An entity with the egg's own name exists, so the test in front of air can tell a spawned
    // entity from a dropped item.
    s.entities().register_entity(std::string(":") + kEgg, {});
    engine::ItemDef cap;
    cap.name = std::string(":") + kCap;
    cap.groups = {{"armor_head", 1}};
    s.registry().register_craft_item(cap);
  });
}

// A dropper at kBase facing 0 drops toward -Z; a lever beside it powers it.
class Dropper : public testing::SignalScene {
 protected:
  const v3i kD = kBase, kFront = kBase - kZ, kLever = kBase + kX;
  void SetUp() override {
    testing::SurvivalWorldOptions o = testing::up_to("vkr_tools");
    o.insert_before = "vkr_autogroup";
    o.inserted.push_back(standins());
    open(o);
    place(kD, kDropper, 0);
    lever(kLever);
    set(kFront - kY, "vkr_core:stone");  // dropped items come to rest on it
  }
  engine::Inventory& inv(v3i p) { return s().map().meta(p)->inventory(); }
  // Slot index 3 is the one slot the tests load, so the dropper has a single stack to take from
  // and left() knows where to look.
  void fill(const ItemStack& stack) { inv(kD).set_stack("main", 3, stack); }
  ItemStack left() { return inv(kD).get_stack("main", 3); }
  // Two flips return the lever to its starting position, so the next pulse again begins with a
  // rising signal. The steps after each flip give the signal time to act.
  void pulse() {
    flip(kLever);
    w->world().step(3);
    flip(kLever);
    w->world().step(3);
  }
  std::vector<std::string> dropped() { return testing::dropped_items(*w, kFront, 1.5); }
};

TEST_F(Dropper, OneItemGoesIntoTheMainListOfAContainerWithRoom) {
  // The list differs by target: the furnace is expected to take the item into "src", the others
  // into "main".
  struct Case {
    const char* block;
    const char* list;
  };
  for (const Case c : {Case{"vkr_chests:chest", "main"}, Case{kDropper, "main"},
                       Case{vkr_dispensers::kDispenser, "main"}, Case{kShulker, "main"},
                       Case{"vkr_furnaces:furnace", "src"}}) {
    SCOPED_TRACE(c.block);
    set(kFront, c.block);
    fill(ItemStack("vkr_core:dirt", 3));
    pulse();
    // One item of three moves per pulse: 2 stay behind and slot 0 of the target holds a single
    // dirt.
    EXPECT_EQ(left().get_count(), 2);
    EXPECT_EQ(inv(kFront).get_stack(c.list, 0).to_string(), "vkr_core:dirt");
    EXPECT_TRUE(dropped().empty());
    // The target is removed so that the next case starts with a new, empty container.
    s().map().remove_block(kFront);
  }
  // The furnace's timer starts at 1 s.
  set(kFront, "vkr_furnaces:furnace");
  fill(ItemStack("vkr_core:cobble"));
  pulse();
  EXPECT_TRUE(s().map().timer(kFront).is_started());
  EXPECT_EQ(s().map().timer(kFront).get_timeout(), 1.0);
}

TEST_F(Dropper, AContainerThatTakesNothingOrASolidBlockStopsIt) {
  struct Case {
    const char* what;
    const char* block;
    std::string item;
  };
  const Case cases[] = {
      {"a full chest", "vkr_chests:chest", "vkr_core:dirt"},
      {"a jukebox", kJukebox, "vkr_core:dirt"},
      {"a shulker box offered a shulker box", kShulker, kShulker},
      {"stone", "vkr_core:stone", "vkr_core:dirt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(kFront, c.block);
    // 27 stacks of 64 cobble leave neither an empty slot nor a dirt stack to join.
    if (std::string(c.block) == "vkr_chests:chest")
      for (int i = 0; i < 27; ++i)
        inv(kFront).set_stack("main", i, ItemStack("vkr_core:cobble", 64));
    fill(ItemStack(c.item, 2));
    pulse();
    // A refused item must stay in the dropper: the count remains 2 and nothing lies in front.
    EXPECT_EQ(left().get_count(), 2);
    EXPECT_TRUE(dropped().empty());
    s().map().remove_block(kFront);
  }
}

TEST_F(Dropper, InFrontOfAirEveryItemIsOnlyDropped) {
  // The egg and the cap carry groups of their own, yet they must leave the dropper as plain items,
  // just like dirt.
  for (const char* item : {"vkr_core:dirt", kEgg, kCap}) {
    SCOPED_TRACE(item);
    fill(ItemStack(item, 2));
    pulse();
    EXPECT_EQ(left().get_count(), 1);
    EXPECT_EQ(dropped(), (std::vector<std::string>{item}));
    // Without this the next case would also find the item dropped here.
    testing::clear_dropped_items(*w);
  }
  for (const engine::ObjectRef& obj : s().entities().objects_in_radius(engine::v3f(kFront), 2))
    EXPECT_NE(obj->kind_name(), kEgg);
}

TEST_F(Dropper, TheFormsOfStoredDroppersAreRenewedOnce) {
  const v3i p = kBase + v3i{0, 0, 6};
  s().map().set_raw(p, s().registry().content_id(kDropperUp), 0);
  // Taking the rule's entry out of the record of introduced rules makes the world look like one
  // saved before the rule existed, so the restart runs it.
  std::map<std::string, double> introduced = s().rules().introduced();
  introduced.erase("vkr_droppers:update_formspecs_0_51_0");
  s().rules().restore_introduced(introduced);
  ASSERT_TRUE(restart());
  // The position is kBase moved by 6 along Z, which puts kBase at (4,24,8).
  const std::string line = "[vkr_droppers] Node formspec updated at (4,24,14)";
  EXPECT_EQ(w->world().log_count(line, engine::LogLevel::Action), 1u);
  EXPECT_NE(s().map().find_meta(p)->get_string("formspec").find("Dropper"), std::string::npos);
  w->step_seconds(1);
  // The rule is now on record, so a second restart must not renew the form again.
  ASSERT_TRUE(restart());
  EXPECT_EQ(w->world().log_count(line, engine::LogLevel::Action), 0u);
}

}  // namespace
}  // namespace survival
