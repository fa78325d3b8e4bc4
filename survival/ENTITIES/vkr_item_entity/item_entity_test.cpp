/*
 * Checks a dropped item from its creation to its expiry: the properties it starts with, the size
 * its stack gives it, the splitting of an oversized stack, its starting speed, its saved data, and
 * its ageing, also while its area is inactive. A test first calls open(), which builds a fresh
 * world of air, then spawns a stack with spawn() or hands saved text to spawn_entity(). The tests
 * advance the world themselves, so what is checked between a spawn and the next step is the state
 * right after activation. Results are read back from the object's properties and from the entity's
 * named fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/pos_text.h"
#include "engine/core/table_text.h"
#include "survival/ENTITIES/vkr_item_entity/item_entity_testing.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {
namespace {

using namespace item_entity_testing;

// The world is built by open() and not in a SetUp(), because some tests need their own settings;
// until then `w` is null and s() must not be called.
class DroppedItem : public ::testing::Test {
 protected:
  // Replaces the world in `w`, so a test can call it once per set of settings, as the lifetime
  // test does; references into the earlier world must not be used after that. It returns void
  // because ASSERT_TRUE can only be used in a void function.
  void open(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(options(std::move(settings)));
    ASSERT_TRUE(w->ok());
    // The box holds `here` and the spots 4 blocks to either side of it that the speed test uses.
    w->world().activate_area({-16, -16, -16}, {15, 15, 15});
  }
  engine::Server& s() { return w->server(); }
  std::unique_ptr<testing::SurvivalWorld> w;
  const engine::v3f here{2, 5, 2};
};

TEST_F(DroppedItem, TheGameKindTakesThePlatformsName) {
  open();
  const engine::EntityKind* kind = s().entities().entity_kind(VkrItemEntity::kKind);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->origin_package, "vkr_item_entity");
  EXPECT_FALSE(kind->on_punch);
  EXPECT_FALSE(kind->on_right_click);
  // It loads before every item package, so all their items throw with its handler.
  EXPECT_FALSE(w->world().logged("keep the platform's discard handler"));
}

TEST_F(DroppedItem, ItLogsThatItLoadedWhenAskedTo) {
  open({{"log_mods", "true"}});
  EXPECT_TRUE(w->world().logged("vkr_item_entity loaded", engine::LogLevel::Action));
}

TEST_F(DroppedItem, BeforeItsStackIsSetItIsInvisibleAndThrownUp) {
  open();
  // spawn_entity() without saved data makes the bare entity; spawn_item() would give it a stack at
  // once.
  engine::ObjectRef o = s().entities().spawn_entity(here, VkrItemEntity::kKind);
  ASSERT_TRUE(o);
  const engine::ObjectProperties& p = o->get_properties();
  EXPECT_FALSE(p.visible);
  EXPECT_FALSE(p.pointable);
  EXPECT_TRUE(p.physical);
  EXPECT_FALSE(p.collide_with_objects);
  EXPECT_EQ(p.visual, "wielded_item");
  EXPECT_DOUBLE_EQ(p.visual_size.x, 0.4);
  EXPECT_EQ(p.collision_box, (engine::Box{{-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}}));
  EXPECT_EQ(o->health(), 1);
  EXPECT_EQ(o->armor_group("immortal"), 1);
  EXPECT_EQ(o->get_velocity(), (engine::v3f{0, 2, 0}));
  EXPECT_EQ(o->get_acceleration(), (engine::v3f{0, -9.81, 0}));
  EXPECT_EQ(itemstring(o), "");
  // Never given a stack: the first step logs it and removes it.
  w->world().clear_log();
  w->world().step();
  EXPECT_FALSE(o->is_valid());
  // The position is read through the reference after the removal, because the expected log text is
  // built from it.
  const engine::v3f at = o->get_pos();
  EXPECT_TRUE(w->world().logged("Item entity with empty itemstring found at " +
                                    engine::pos_to_text({at.x, at.y, at.z}) + "! Deleting it now.",
                                engine::LogLevel::Warning));
}

// The size is 0.2 + 0.1 * count / maximum: 32 sticks of 64 give 0.25. An item that is not
// registered counts against a maximum of 99, so 33 of them give 0.2 + 0.1 / 3.
TEST_F(DroppedItem, ItsSizeFollowsTheShareOfAFullStack) {
  open();
  struct Case {
    const char* item;
    double size;
  };
  const Case cases[] = {
      {"vkr_core:stick", 0.2 + 0.1 / 64},
      {"vkr_core:stick 32", 0.25},
      {"vkr_core:stick 64", 0.3},
      {"vkr_tools:pick_wood", 0.3},  // a single tool is a full stack
      {"nosuch:thing 33", 0.2 + 0.1 * 33 / 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    engine::ObjectRef o = spawn(*w, here, c.item);
    ASSERT_TRUE(o);
    const engine::ObjectProperties& p = o->get_properties();
    EXPECT_TRUE(p.visible);
    EXPECT_NEAR(p.visual_size.x, c.size, 1e-12);
    EXPECT_NEAR(p.visual_size.y, c.size, 1e-12);
    EXPECT_NEAR(p.collision_box.max.x, c.size, 1e-12);
    EXPECT_NEAR(p.collision_box.min.y, -c.size, 1e-12);
    EXPECT_EQ(p.collision_box.min, -p.collision_box.max);
    // The box reaches out from the centre by the visual size in each direction, so it is twice
    // that size wide: a full stack of size 0.3 has a box 0.6 across.
    EXPECT_EQ(p.collision_box.max,
              (engine::v3f{p.visual_size.x, p.visual_size.x, p.visual_size.x}));
    EXPECT_DOUBLE_EQ(p.automatic_rotate, std::numbers::pi / 2);
    const engine::ItemStack stack = engine::ItemStack::from_string(c.item);
    EXPECT_EQ(p.textures, std::vector<std::string>{stack.get_name()});
    const engine::ItemDef* def = s().registry().item(stack.get_name());
    // An unregistered item has no definition to take a description from, so its infotext is
    // expected to be empty.
    EXPECT_EQ(p.infotext, def ? def->description : "");
    EXPECT_EQ(itemstring(o), stack.to_string());
    // All cases spawn at the same place; removing the object leaves the spot empty for the next
    // one.
    o->remove();
  }
}

TEST_F(DroppedItem, AnOverFullStackKeepsWearAndMetadataAndDropsTheRestBesideIt) {
  open();
  // 150 sticks with wear 7 and a custom name; at 64 to a stack they need three entities: 64 + 64 +
  // 22.
  engine::ItemStack big("vkr_core:stick", 150, 7);
  big.meta().set_string("name", "Lucky");
  ASSERT_TRUE(s().entities().spawn_item(here, big));
  int total = 0;
  std::vector<int> counts;
  for (const engine::ObjectRef& o : all_items(*w)) {
    const engine::ItemStack stack = engine::ItemStack::from_string(itemstring(o));
    // Comparing with the original stack shows that the split-off parts carry the same wear and
    // metadata as the first.
    EXPECT_TRUE(stack.item_can_stack(big)) << itemstring(o);
    // No step has run since the spawn, so the parts have neither moved nor had time to merge
    // again.
    EXPECT_LE(engine::distance(o->get_pos(), here), 1e-9);
    counts.push_back(stack.get_count());
    total += stack.get_count();
  }
  EXPECT_EQ(counts, (std::vector<int>{64, 64, 22}));
  EXPECT_EQ(total, 150);
}

TEST_F(DroppedItem, ANewItemWithoutHorizontalSpeedGetsARandomOne) {
  open();
  engine::ObjectRef still = spawn(*w, here, "vkr_core:stick");
  engine::ObjectRef thrown = spawn(*w, here + engine::v3f{4, 0, 0}, "vkr_core:stick");
  // Set before the first step, so the item already has a horizontal speed when that step handles
  // it.
  thrown->set_velocity({0.5, 2, 0});
  w->world().step(1, 0.05);
  const engine::v3f v = still->get_velocity();
  // Each horizontal component is expected to be 1/n or -1/n with n from 1 to 5. A component of
  // -0.25 has the inverse 4 and passes; 0.3 gives 3.33 and fails.
  for (double c : {v.x, v.z}) {
    const double inverse = 1 / std::abs(c);
    EXPECT_NEAR(inverse, std::round(inverse), 1e-9) << c;
    EXPECT_TRUE(inverse >= 1 && inverse <= 5) << c;
  }
  // The upward speed drawn is 2, 3 or 4; this step's gravity has acted on it since.
  const double drawn = v.y + 9.81 * 0.05;
  // One step of 0.05 s takes 0.4905 off the speed: a drawn 3 is read as 2.5095, and adding 0.4905
  // gives the whole number back.
  EXPECT_NEAR(drawn, std::round(drawn), 1e-9);
  EXPECT_TRUE(drawn >= 2 && drawn <= 4) << drawn;
  // The creator's own horizontal speed stays.
  EXPECT_EQ(thrown->get_velocity().x, 0.5);
  EXPECT_EQ(thrown->get_velocity().z, 0);

  // The setting is changed in the running world, so it applies to the item spawned next; that one
  // must keep a horizontal speed of exactly 0.
  items(*w).item_drop_settings.random_item_velocity = false;
  engine::ObjectRef plain = spawn(*w, here + engine::v3f{-4, 0, 0}, "vkr_core:stick");
  w->world().step(1, 0.05);
  EXPECT_EQ(plain->get_velocity().x, 0);
  EXPECT_EQ(plain->get_velocity().z, 0);
}

// Saved text is either a serialized table, starting with "return", or a bare item string. Text
// that gives no usable stack still yields an entity, but with an empty item string, and its first
// step removes it.
TEST_F(DroppedItem, SavedDataInEveryForm) {
  open();
  struct Case {
    const char* saved;
    bool exists;       // after activation
    const char* item;  // its item string
    double age;
    bool insta_collect;
    bool survives_a_step;
  };
  // Fields missing from the text take defaults: age 0 and insta-collect true. Only the entry with
  // `_removed` set is gone right after activation, before any step.
  const Case cases[] = {
      {"vkr_core:dirt 5", true, "vkr_core:dirt 5", 0, true, true},
      {"return {itemstring = \"vkr_core:stick 3\", age = 12, _insta_collect = false, _flowing = "
       "true}",
       true, "vkr_core:stick 3", 12, false, true},
      {"return {itemstring = \"vkr_core:stick\"}", true, "vkr_core:stick", 0, true, true},
      {"return {_removed = true, itemstring = \"vkr_core:stick\"}", false, "", 0, true, false},
      {"return {itemstring = \"\"}", true, "", 0, true, false},
      {"return {{{ broken", true, "", 0, true, false},
      {"return 5", true, "", 0, true, false},
      {"", true, "", 0, true, false},
      {"vkr_core:stick 1 70000", true, "", 0, true, false},  // wear out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    engine::ObjectRef o = s().entities().spawn_entity(here, VkrItemEntity::kKind, c.saved);
    ASSERT_TRUE(o);
    // The reference itself is not null even for an entity that removed itself during activation;
    // is_valid() tells the two apart.
    ASSERT_EQ(o->is_valid(), c.exists);
    if (!c.exists) continue;
    engine::Entity& e = *o->entity();
    EXPECT_EQ(itemstring(o), c.item);
    // The fallback of -1 keeps an age that was never set from passing as 0.
    EXPECT_DOUBLE_EQ(e.field("age").as_number(-1), c.age);
    EXPECT_EQ(vkr_item_entity::kInstaCollect.get(e), c.insta_collect);
    w->world().step();
    EXPECT_EQ(o->is_valid(), c.survives_a_step);
    o->remove();
  }
}

TEST_F(DroppedItem, ItSavesItsStackAgeAndFlagsAsTableText) {
  open();
  engine::ObjectRef o = spawn(*w, here, "vkr_core:stick 3");
  vkr_item_entity::kInstaCollect.set(*o->entity(), false);
  // A number and not a bool, to show that this field is saved with its value as it is.
  o->entity()->set_field("always_collect", 7);
  // Four steps of 0.05 s make the age of 0.2 expected below.
  w->world().step(4, 0.05);
  const std::string text = o->entity()->saved_data();
  ASSERT_TRUE(text.starts_with("return"));
  const std::optional<engine::Value> t = engine::deserialize(text);
  ASSERT_TRUE(t && t->is_table());
  std::vector<std::string> keys;
  for (const auto& [k, v] : *t->table_ptr()) keys.push_back(k.string());
  // The whole key list is compared, so a field that is only set anew at activation, such as
  // `physical_state`, fails the test if it gets into the saved text. `_removed` was not set and is
  // absent.
  EXPECT_EQ(keys, (std::vector<std::string>{"_flowing", "_insta_collect", "age", "always_collect",
                                            "itemstring"}));
  EXPECT_EQ(t->get("itemstring").as_string(), "vkr_core:stick 3");
  EXPECT_NEAR(t->get("age").as_number(), 0.2, 1e-9);
  // The fallback is true, the opposite of the saved value, so a lost flag cannot pass as false.
  // The reread item below is checked the same way.
  EXPECT_FALSE(t->get(vkr_item_entity::kInstaCollect.name).as_bool(true));
  // Read back it is the same item.
  engine::ObjectRef again = s().entities().spawn_entity(here, VkrItemEntity::kKind, text);
  EXPECT_EQ(itemstring(again), "vkr_core:stick 3");
  EXPECT_FALSE(vkr_item_entity::kInstaCollect.get(*again->entity(), true));
  EXPECT_EQ(again->entity()->field("always_collect").as_number(), 7);
}

TEST_F(DroppedItem, ItExpiresAfterTheLifetime) {
  struct Case {
    const char* ttl;  // nullptr: unset
    double age;
    bool survives;
  };
  // A lifetime of 0 or -1 means the item does not expire, even at an age of a million seconds;
  // unset or unreadable text gives 300.
  const Case cases[] = {
      {nullptr, 299.9, true},  {nullptr, 300.01, false}, {"20", 19.9, true},
      {"20", 20.01, false},    {"0", 1e6, true},         {"-1", 1e6, true},
      {"soon", 300.01, false},  // not a number: 300
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ttl ? c.ttl : "unset");
    std::map<std::string, std::string> settings;
    // With no entry in the map the world starts without the setting, which is not the same case as
    // an empty or zero value.
    if (c.ttl) settings["item_entity_ttl"] = c.ttl;
    open(settings);
    // The saved age is one step short, so the single step below brings it to the age of the case:
    // 299.96 becomes 300.01, just past 300, while 299.85 becomes 299.9 and stays.
    const std::string saved =
        "return {itemstring = \"vkr_core:stick\", age = " + std::to_string(c.age - 0.05) + "}";
    engine::ObjectRef o = s().entities().spawn_entity(here, VkrItemEntity::kKind, saved);
    w->world().step(1, 0.05);
    EXPECT_EQ(o->is_valid(), c.survives);
  }
}

// Saved at age 250 when its area leaves the active map and back 60 s later: the time away
// counts, so it is gone on its first step.
TEST_F(DroppedItem, TimeAwayCountsTowardItsAge) {
  open();
  // Well away from the area open() activates, so it can be released without touching that one.
  const engine::v3i a{200, 0, 0}, b{215, 15, 15};
  w->world().activate_area(a, b);
  // A small floor to catch the item, which would otherwise fall through the air.
  fill(*w, {205, 0, 5}, {207, 0, 7}, "vkr_core:stone");
  engine::ObjectRef o = spawn(*w, {206, 2, 6}, "vkr_core:stick");
  ASSERT_TRUE(o);
  w->world().step(1, 0.05);
  // 250 s plus the 60 s away make 310 s, past the default lifetime of 300.
  o->entity()->set_field("age", 250.0);
  s().unforce_active(a, b);
  // The area is only marked as no longer forced; this step is what deactivates it and its objects.
  w->world().step(1, 0.05);
  ASSERT_FALSE(o->is_valid()) << "deactivated with its area";
  w->step_seconds(60);
  w->world().activate_area(a, b);
  w->world().step(1, 0.05);
  // Reactivated and removed on its first step: no dropped item is left there.
  for (const engine::ObjectRef& other :
       s().entities().objects_in_area(engine::v3f(a), engine::v3f(b)))
    EXPECT_FALSE(VkrItemEntity::is_dropped_item(*other)) << itemstring(other);

  // The same at age 200: it comes back, 260 s old.
  engine::ObjectRef young = spawn(*w, {206, 2, 6}, "vkr_core:stick");
  w->world().step(1, 0.05);
  young->entity()->set_field("age", 200.0);
  s().unforce_active(a, b);
  w->world().step(1, 0.05);
  w->step_seconds(60);
  w->world().activate_area(a, b);
  w->world().step(1, 0.05);
  // The reference in `young` belongs to the object that was deactivated, so the returned item is
  // looked up by its area.
  std::vector<engine::ObjectRef> back;
  for (const engine::ObjectRef& other :
       s().entities().objects_in_area(engine::v3f(a), engine::v3f(b)))
    if (VkrItemEntity::is_dropped_item(*other)) back.push_back(other);
  // Exactly one: the first item did not come back, and the second was not doubled by being saved
  // and loaded.
  ASSERT_EQ(back.size(), 1u);
  // 200 s, the 60 s away and the two single steps of 0.05 s add up to 260.1; the tolerance of 0.2
  // leaves room for a few steps more or less.
  EXPECT_NEAR(back[0]->entity()->field("age").as_number(), 260.1, 0.2);
}

}  // namespace
}  // namespace survival
