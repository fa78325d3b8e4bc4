/*
 * Runs an in-process world with small test packages and checks how entities are registered,
 * spawned, searched, removed, stored and brought back. A test usually builds a world whose package
 * registers a kind, spawns entities, advances the world by steps or saves, then compares the
 * result with what the kind's handlers recorded. The keeper kind carries most of this: its
 * handlers write into a Journal shared between the test and the server, and its saved data is one
 * own field, so a text can be followed through unload, restart and reopening. Order matters in the
 * storage tests: leaving the active area shows up only after a step, and a stored entity returns
 * only after its area is activated again and another step has run.
 */
#include "engine/world/entities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/players/players.h"
#include "engine/server/active_area.h"
#include "engine/world/entity_test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// What the kind "u:keeper" was asked and told.
struct Journal {
  std::vector<std::pair<std::string, double>> activations;  // saved data, seconds away
  // True stands for a removal, false for an entity that left the active world and may come back.
  std::vector<bool> deactivations;                          // removal flags
  int asked = 0;                                            // get_saved_data calls
};

// "u:keeper" keeps its own field "note" in its saved data.
PackageSpec keeper_package(std::shared_ptr<Journal> j) {
  // The handlers capture the shared pointer by value, so the Journal lives as long as any
  // registered kind does, and one Journal goes on collecting when the same package is loaded into
  // a later world.
  return testing::test_package("u", [j](Server& s) {
    EntityKind k;
    k.custom.set("colour", Value("grey"));
    k.custom.set("note", Value("default note"));
    k.on_activate = [j](Entity& self, const std::string& data, double away) {
      j->activations.emplace_back(data, away);
      // Empty data leaves the own field unset, so reads still give "default note"; writing the
      // empty text would hide that default.
      if (!data.empty()) self.set_field("note", data);
    };
    k.on_deactivate = [j](Entity&, bool removal) { j->deactivations.push_back(removal); };
    k.get_saved_data = [j](Entity& self) {
      ++j->asked;
      // Reads through the fallback, so an entity without its own note saves the default text,
      // which then returns as an own field on the next activation.
      return self.field("note").as_string();
    };
    s.entities().register_entity("u:keeper", k);
    EntityKind quiet;
    quiet.initial_properties.saved = false;
    s.entities().register_entity("u:unsaved", quiet);
  });
}

// The world most tests share. The Journal is declared before the world, so it exists when the
// constructor hands it to the package.
struct KeeperWorld {
  std::shared_ptr<Journal> j = std::make_shared<Journal>();
  std::unique_ptr<TestWorld> w;
  // The world is built in the body because the keeper package must be in the options first. EXPECT
  // is used since gtest's ASSERT macros return from the function and cannot be used in a
  // constructor.
  explicit KeeperWorld(std::map<std::string, std::string> settings = {}) {
    auto opts = testing::movement_world_options(std::move(settings));
    opts.packages.push_back(keeper_package(j));
    w = std::make_unique<TestWorld>(opts);
    EXPECT_TRUE(w->ok());
    testing::flat_floor(*w);
  }
  // Asks the world on each call instead of keeping a reference, so tests can go on using it after
  // a restart.
  Server& server() { return w->server(); }
  Entities& entities() { return w->server().entities(); }
  // The static records of the section holding p.
  std::vector<StaticObject> records_at(v3f p) {
    // An unloaded section also gives an empty list, so an empty result alone does not tell "no
    // record" from "not loaded". Tests that expect a record check the size first.
    Section* s = server().map().loaded_section(section_of(cell_of(p)));
    return s ? s->static_objects : std::vector<StaticObject>{};
  }
};

TEST(Entities, KindNamesFollowTheItemNameRules) {
  struct Case {
    const char* name;
    bool ok;
  };
  // The registering package is "u". A plain name must carry that prefix, a leading colon lifts
  // this demand, and both parts around the colon must be well formed: "other:thing" fails where
  // ":other:thing" passes.
  const Case cases[] = {{"u:thing", true},        {":other:thing", true}, {"other:thing", false},
                        {"u:Bad-Name", false},    {"nocolon", false},     {":", false},
                        {":platform:item", true}, {"u:", false}};
  for (const Case& c : cases) {
    bool threw = false;
    testing::TestWorldOptions opts;
    opts.packages = {testing::test_package("u", [&](Server& s) {
      // Caught inside the package's own loading function, so a refused name is noted in the flag
      // and does not escape into the world's constructor. Each case gets a new world, because
      // registration belongs to loading.
      try {
        s.entities().register_entity(c.name, EntityKind{});
      } catch (const RegistrationError&) {
        threw = true;
      }
    })};
    TestWorld w(opts);
    EXPECT_EQ(!threw, c.ok) << c.name;
  }
}

TEST(Entities, ColonRegistrationReplacesThePlatformKindInPlace) {
  bool custom_set_item = false;
  testing::TestWorldOptions opts = testing::movement_world_options();
  opts.packages.push_back(testing::test_package("u", [&](Server& s) {
    EntityKind k;
    k.set_item = [&](Entity& self, const std::string& item) {
      custom_set_item = true;
      self.set_field("held", item);
    };
    // The colon lets package "u" register under the platform's prefix. The new kind takes over the
    // old one's place in the order, so platform:item stays first and u:later comes last.
    s.entities().register_entity(":platform:item", k);
    s.entities().register_entity("u:later", EntityKind{});
  }));
  TestWorld w(opts);
  ASSERT_TRUE(w.ok());
  testing::flat_floor(w);
  std::vector<std::string> names;
  for (const EntityKind* k : w->entities().registered_entities()) names.push_back(k->name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"platform:item", "platform:falling_block", "u:later"}));
  EXPECT_EQ(w->entities().entity_kind("platform:item")->origin_package, "u");
  ObjectRef item = w->entities().spawn_item({0, 1, 0}, ItemStack("t:stone", 3));
  ASSERT_TRUE(item);
  EXPECT_TRUE(custom_set_item);
  // The handler receives the stack as text, name and count: ItemStack("t:stone", 3) arrives as
  // "t:stone 3".
  EXPECT_EQ(item->entity()->field("held").as_string(), "t:stone 3");
}

TEST(Entities, RegistrationAfterLoadingIsRefused) {
  KeeperWorld k;
  // Once loading is over the call returns null and logs an error, whereas a bad name during
  // loading throws RegistrationError.
  EXPECT_EQ(k.entities().register_entity("u:late", EntityKind{}), nullptr);
  EXPECT_EQ(k.entities().entity_kind("u:late"), nullptr);
  EXPECT_TRUE(k.w->logged("u:late", LogLevel::Error));
}

TEST(Entities, SpawnRefusesUnknownKindsAndUnloadedPlaces) {
  KeeperWorld k;
  EXPECT_FALSE(k.entities().spawn_entity({0, 1, 0}, "u:nothing"));
  EXPECT_FALSE(k.entities().spawn_entity({500, 1, 0}, "u:keeper"));    // not loaded
  EXPECT_FALSE(k.entities().spawn_entity({0, 40000, 0}, "u:keeper"));  // outside the limits
  // NaN compares false with every bound, so a limit check that only looks for "too small" or "too
  // large" would let it through.
  EXPECT_FALSE(k.entities().spawn_entity({NAN, 1, 0}, "u:keeper"));
  EXPECT_FALSE(k.entities().spawn_item({0, 1, 0}, ItemStack()));
  // A refused spawn must not have run the kind's on_activate on the way.
  EXPECT_TRUE(k.j->activations.empty());
}

TEST(Entities, SpawnActivatesWithTheGivenDataAndNoTimeAway) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({1, 2, 3}, "u:keeper", "hello");
  ASSERT_TRUE(e);
  ASSERT_EQ(k.j->activations.size(), 1u);
  EXPECT_EQ(k.j->activations[0], (std::pair<std::string, double>{"hello", 0}));
  EXPECT_EQ(e->kind_name(), "u:keeper");
  EXPECT_EQ(e->get_pos(), (v3f{1, 2, 3}));
  EXPECT_EQ(e->health(), 10);
  EXPECT_EQ(k.j->asked, 0);  // saved data is asked for only when the saving rule says so
}

TEST(Entities, FieldsFallBackToTheKindsDefaults) {
  KeeperWorld k;
  // Keeps a raw pointer after the temporary ObjectRef is gone, which relies on the world itself
  // holding the entity while it is active.
  Entity* e = k.entities().spawn_entity({0, 1, 0}, "u:keeper")->entity();
  EXPECT_EQ(e->field("colour").as_string(), "grey");
  e->set_field("colour", "red");
  e->set_field("size", 3);
  EXPECT_EQ(e->field("colour").as_string(), "red");
  EXPECT_TRUE(e->field("missing").is_nil());
  std::vector<std::string> own;
  for (const auto& [key, v] : *e->own_fields().table_ptr()) own.push_back(key.string());
  EXPECT_EQ(own, (std::vector<std::string>{"colour", "size"}));
  // Nil erases the own field instead of storing nil, so the default "grey" shows again. The
  // earlier "red" lived in the entity alone, which the check on the kind's custom fields confirms.
  e->set_field("colour", Value());
  EXPECT_EQ(e->field("colour").as_string(), "grey");
  EXPECT_EQ(k.entities().entity_kind("u:keeper")->custom.get("colour").as_string(), "grey");
}

// The number must equal the constant's position in the slot_names call below: kCount at 0, kNote
// at 1. Reads and writes use the index, while access by name uses the text.
constexpr EntitySlot<double> kCount{0, "count"};
constexpr EntitySlot<std::string> kNote{1, "note"};

// A kind's slot fields are own fields: what is written by slot reads by name and the other
// way round, an empty slot falls back to the kind's default, and replacing the own fields
// fills and clears the slots (leaving the given table as it was).
TEST(Entities, SlotFieldsAreOwnFieldsReachedByNameToo) {
  auto opts = testing::movement_world_options();
  opts.packages.push_back(testing::test_package("u", [](Server& s) {
    EntityKind k;
    k.slots = slot_names(kCount, kNote);
    k.custom.set("note", Value("default note"));
    s.entities().register_entity("u:slotted", k);
  }));
  TestWorld w(opts);
  ASSERT_TRUE(w.ok());
  testing::flat_floor(w);
  Entity* e = w->entities().spawn_entity({0, 1, 0}, "u:slotted")->entity();
  // Slot 1 is still empty, so Entity::slot looks up the kind's custom field under the slot's name.
  EXPECT_EQ(kNote.get(*e), "default note");
  kCount.set(*e, 3);
  EXPECT_EQ(e->field("count").as_number(), 3);
  e->set_field("note", "by name");
  EXPECT_EQ(kNote.get(*e), "by name");
  e->set_field("note", Value());
  EXPECT_EQ(kNote.get(*e), "default note");
  e->set_field("other", 1);
  std::vector<std::string> own;
  for (const auto& [key, v] : *e->own_fields().table_ptr()) own.push_back(key.string());
  // Slot 0 holds 3 at this point, yet own_fields lists only "other", because slot values are kept
  // apart from that table.
  EXPECT_EQ(own, (std::vector<std::string>{"other"}));

  Value table = Value::table();
  table.set("count", 5);
  table.set("extra", true);
  // count moves into slot 0, and note is absent from the table, so slot 1 is left empty. The
  // earlier "other" goes too, since the whole set is replaced and not merged.
  e->set_own_fields(table);
  EXPECT_EQ(kCount.get(*e), 5);
  EXPECT_EQ(kNote.get(*e), "default note");
  EXPECT_TRUE(e->field("extra").as_bool());
  EXPECT_TRUE(e->field("other").is_nil());
  EXPECT_EQ(table.get("count").as_number(), 5);
  // kNote comes first with index 1 while no name has been collected yet; 1 differs from 0, so it
  // throws.
  EXPECT_THROW(slot_names(kNote, kCount), RegistrationError);
}

TEST(Entities, RemovalDeactivatesAtOnceAndHidesTheObject) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({0, 1, 0}, "u:keeper");
  e->remove();
  EXPECT_FALSE(e->is_valid());
  // Checked before any step, so on_deactivate has to run inside remove() itself.
  EXPECT_EQ(k.j->deactivations, (std::vector<bool>{true}));
  EXPECT_TRUE(k.entities().objects_in_radius({0, 1, 0}, 5).empty());
  e->remove();  // a second removal does nothing
  // The reference still keeps the object readable, but a removed entity ignores the move and
  // reports its old position.
  e->set_pos({5, 5, 5});
  EXPECT_EQ(k.j->deactivations.size(), 1u);
  EXPECT_EQ(e->get_pos(), (v3f{0, 1, 0}));
  // The step is what finally drops the removed entity from the active ones.
  k.w->step();
  EXPECT_EQ(k.entities().active_count(), 0u);
}

TEST(Entities, DeathByHealthRemovesAfterOnDeath) {
  std::vector<std::string> events;
  testing::TestWorldOptions opts = testing::movement_world_options();
  opts.packages.push_back(testing::test_package("u", [&](Server& s) {
    EntityKind k;
    k.on_death = [&](Entity& self, const ObjectRef&) {
      // The check tells whether on_death still sees a valid entity; "late" would mean the removal
      // had come first.
      events.push_back(self.is_valid() ? "death" : "late");
    };
    k.on_deactivate = [&](Entity&, bool removal) {
      events.push_back(removal ? "removed" : "stored");
    };
    s.entities().register_entity("u:mortal", k);
  }));
  TestWorld w(opts);
  testing::flat_floor(w);
  ObjectRef e = w->entities().spawn_entity({0, 1, 0}, "u:mortal");
  // A fractional health is cut, not rounded: 3.7 becomes 3. Setting -2 from there crosses zero and
  // kills the entity.
  e->set_health(3.7);
  EXPECT_EQ(e->health(), 3);
  e->set_health(-2);
  EXPECT_FALSE(e->is_valid());
  EXPECT_EQ(events, (std::vector<std::string>{"death", "removed"}));
}

TEST(Entities, SearchesListObjectsInAscendingIdWithPlayers) {
  KeeperWorld k;
  ObjectRef a = k.entities().spawn_entity({2, 0, 0}, "u:keeper");
  auto joined = k.server().players().join("ana");
  ASSERT_TRUE(joined);
  ObjectRef player = joined.player->shared_from_this();
  player->set_pos({0, 0, 1});
  ObjectRef b = k.entities().spawn_entity({-1, 0, 0}, "u:keeper");
  ObjectRef far = k.entities().spawn_entity({20, 0, 0}, "u:keeper");
  ObjectRef gone = k.entities().spawn_entity({0, 0, 0}, "u:keeper");
  gone->remove();
  // The expected lists depend on ids rising in order of creation, with the player between the two
  // entities, so this is asserted first.
  ASSERT_LT(a->id(), player->id());
  ASSERT_LT(player->id(), b->id());

  std::vector<uint32_t> ids;
  // The radius is inclusive: a lies exactly 2 away and is found, while the player and b are 1
  // away. far is 20 away, and gone sits at the centre but has been removed.
  for (const ObjectRef& o : k.entities().objects_in_radius({0, 0, 0}, 2)) ids.push_back(o->id());
  EXPECT_EQ(ids, (std::vector<uint32_t>{a->id(), player->id(), b->id()}));
  ids.clear();
  // The corners are given the wrong way round on each axis, so the search has to order them
  // itself. b at x = -1 and the player at z = 1 lie on the faces and still count.
  for (const ObjectRef& o : k.entities().objects_in_area({21, -1, 1}, {-1, 1, -1}))
    ids.push_back(o->id());
  EXPECT_EQ(ids, (std::vector<uint32_t>{a->id(), player->id(), b->id(), far->id()}));
  // The visit without a list sees the same entities, the player aside.
  ids.clear();
  k.entities().for_each_entity_in_radius({0, 0, 0}, 2, [&](Entity& e) { ids.push_back(e.id()); });
  // Sorted before comparing, so the test does not depend on the order in which the visit meets the
  // entities.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint32_t>{a->id(), b->id()}));
  ids.clear();
  // A negative radius must match nothing. If only squares were compared, -1 would act like 1 and
  // reach b.
  k.entities().for_each_entity_in_radius({0, 0, 0}, -1, [&](Entity& e) { ids.push_back(e.id()); });
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(k.entities().all_objects().size(), 4u);
  EXPECT_EQ(k.entities().count_in_section({0, 0, 0}), 1);   // a (players are not counted)
  EXPECT_EQ(k.entities().count_in_section({-1, 0, 0}), 1);  // b
}

TEST(Entities, SearchesFollowEntitiesMovingBetweenSections) {
  KeeperWorld k;
  ObjectRef a = k.entities().spawn_entity({2, 0, 0}, "u:keeper");
  ObjectRef b = k.entities().spawn_entity({18, 0, 0}, "u:keeper");
  ObjectRef c = k.entities().spawn_entity({-3, 0, 0}, "u:keeper");
  auto ids_near = [&](v3f p) {
    std::vector<uint32_t> ids;
    // Results come in id order, not order of arrival: b, c and a enter the section in that order,
    // but the list reads a, b, c. No step runs between move and search, so set_pos must update the
    // index itself.
    for (const ObjectRef& o : k.entities().objects_in_radius(p, 4)) ids.push_back(o->id());
    return ids;
  };
  EXPECT_EQ(ids_near({17, 0, 0}), (std::vector<uint32_t>{b->id()}));
  EXPECT_EQ(k.entities().count_in_section({0, 0, 0}), 1);
  // a and c move into b's section, one between each search.
  c->set_pos({19, 0, 0});
  EXPECT_EQ(ids_near({17, 0, 0}), (std::vector<uint32_t>{b->id(), c->id()}));
  a->set_pos({16, 0, 0});
  EXPECT_EQ(ids_near({17, 0, 0}), (std::vector<uint32_t>{a->id(), b->id(), c->id()}));
  EXPECT_EQ(k.entities().count_in_section({1, 0, 0}), 3);
  EXPECT_EQ(k.entities().count_in_section({0, 0, 0}), 0);
  EXPECT_EQ(k.entities().count_in_section({-1, 0, 0}), 0);
  EXPECT_TRUE(ids_near({2, 0, 0}).empty());
  // b goes back where a started; c moves within its section.
  b->set_pos({2, 0, 0});
  c->set_pos({20, 0, 0});
  EXPECT_EQ(ids_near({2, 0, 0}), (std::vector<uint32_t>{b->id()}));
  EXPECT_EQ(ids_near({17, 0, 0}), (std::vector<uint32_t>{a->id(), c->id()}));
  EXPECT_EQ(k.entities().count_in_section({0, 0, 0}), 1);
  EXPECT_EQ(k.entities().count_in_section({1, 0, 0}), 2);
}

// ---- Saving and activation

TEST(Entities, SavedDataSurvivesAnUnloadWithTheTimeAway) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({3, 2, 3}, "u:keeper");
  e->entity()->set_field("note", "remember me");
  k.w->step(2, 0.5);
  k.server().unforce_active(testing::kBoxMin, testing::kBoxMax);
  // Taken while the entity is still active; this section is unloaded further down so that the
  // record has to come back from storage.
  const v3i section = section_of(cell_of(e->get_pos()));
  k.w->step();
  // Left the active area: asked once, deactivated (not removed), now a static record.
  EXPECT_FALSE(e->is_valid());
  EXPECT_EQ(k.j->deactivations, (std::vector<bool>{false}));
  ASSERT_EQ(k.records_at({3, 2, 3}).size(), 1u);
  EXPECT_EQ(k.records_at({3, 2, 3})[0].data, "remember me");
  // Read right after the step that stored the entity, so the time away can be compared exactly and
  // not only roughly.
  const double saved_at = k.server().clock().game_time_precise();
  EXPECT_TRUE(k.server().map().unload_section(section));
  EXPECT_FALSE(k.server().map().loaded_section(section));

  k.w->step_seconds(7, 0.5);
  k.w->activate_area(testing::kBoxMin, testing::kBoxMax);
  k.w->step();
  ASSERT_EQ(k.j->activations.size(), 2u);
  EXPECT_EQ(k.j->activations[1].first, "remember me");
  EXPECT_DOUBLE_EQ(k.j->activations[1].second, k.server().clock().game_time_precise() - saved_at);
  // Seven seconds pass while the area is inactive, and the step that reactivates the entity adds a
  // little more.
  EXPECT_GT(k.j->activations[1].second, 7);
  auto found = k.entities().objects_in_radius({3, 2, 3}, 0.01);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0]->id(), e->id());  // a new object, ids are never reused
  EXPECT_EQ(found[0]->entity()->field("note").as_string(), "remember me");
  EXPECT_TRUE(k.records_at({3, 2, 3}).empty());  // active again: no inactive record left
}

TEST(Entities, SavedDataSurvivesARestart) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({-4, 1, 5}, "u:keeper");
  e->entity()->set_field("note", "across runs");
  k.w->step(4, 0.5);
  ASSERT_TRUE(k.w->restart());
  k.w->step_seconds(3, 0.5);
  EXPECT_TRUE(k.server().entities().objects_in_radius({-4, 1, 5}, 0.5).empty());  // not active yet
  k.w->activate_area(testing::kBoxMin, testing::kBoxMax);
  k.w->step();
  auto found = k.server().entities().objects_in_radius({-4, 1, 5}, 0.01);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->entity()->field("note").as_string(), "across runs");
  ASSERT_FALSE(k.j->activations.empty());
  EXPECT_EQ(k.j->activations.back().first, "across runs");
  // The tolerance is slightly more than one 0.5 second step, since storing and activation each
  // fall on a step boundary.
  EXPECT_NEAR(k.j->activations.back().second, 3.0, 0.6);
}

TEST(Entities, SavedDataIsAskedOnlyForANewRecord) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({1, 1, 1}, "u:keeper");
  ASSERT_TRUE(k.server().save());
  EXPECT_EQ(k.j->asked, 1);  // created since the last save
  e->entity()->set_field("note", "changed");
  ASSERT_TRUE(k.server().save());
  ASSERT_TRUE(k.server().save());
  // A save alone does not notice the changed field. While the section holding the record stays the
  // same, the kind is not asked again.
  EXPECT_EQ(k.j->asked, 1);  // its section already holds its record
  // Records written for a save do not stay in the active section's list.
  EXPECT_TRUE(k.records_at({1, 1, 1}).empty());
  // Moved into another section: a new record there, asked once more.
  e->set_pos({20, 1, 1});
  k.w->step();
  ASSERT_TRUE(k.server().save());
  EXPECT_EQ(k.j->asked, 2);
  ASSERT_TRUE(k.server().save());
  EXPECT_EQ(k.j->asked, 2);
}

TEST(Entities, ACrashKeepsTheLastRecordedEntity) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({2, 1, 2}, "u:keeper");
  e->entity()->set_field("note", "first");
  ASSERT_TRUE(k.server().save());
  e->entity()->set_field("note", "second");
  ASSERT_TRUE(k.server().save());
  // Skips the orderly shutdown, which would have asked for the data once more. "second" was set
  // after the only question, so "first" is what returns.
  ASSERT_TRUE(k.w->reopen_without_shutdown());
  k.w->activate_area(testing::kBoxMin, testing::kBoxMax);
  k.w->step();
  auto found = k.server().entities().objects_in_radius({2, 1, 2}, 0.01);
  ASSERT_EQ(found.size(), 1u);  // exactly one: no duplicate from the second save
  EXPECT_EQ(found[0]->entity()->field("note").as_string(), "first");
}

TEST(Entities, MovingIntoAnInactiveSectionDeactivatesThere) {
  KeeperWorld k;
  // A stored section outside the active box.
  const v3i outside{3, 0, 0};
  // Preparing and then unloading gives a section that exists in storage but not in memory, a
  // different case from one that was never generated.
  ASSERT_TRUE(k.server().map().prepare_section(outside));
  ASSERT_TRUE(k.server().map().unload_section(outside));
  ASSERT_EQ(k.server().map().section_state(outside), SectionState::Stored);
  ObjectRef e = k.entities().spawn_entity({5, 3, 5}, "u:keeper");
  e->entity()->set_field("note", "travelling");
  // x = 52 falls in section 3, outside the active box. The move itself is allowed; the following
  // step finds the entity there and stores it.
  e->set_pos({52, 3, 5});
  k.w->step();
  EXPECT_FALSE(e->is_valid());
  EXPECT_EQ(k.j->deactivations, (std::vector<bool>{false}));
  Section* s = k.server().map().loaded_section(outside);
  ASSERT_TRUE(s);  // loaded for it
  ASSERT_EQ(s->static_objects.size(), 1u);
  EXPECT_EQ(s->static_objects[0].kind, "u:keeper");
  EXPECT_EQ(s->static_objects[0].data, "travelling");
  EXPECT_EQ(s->static_objects[0].pos, (v3f{52, 3, 5}));
}

TEST(Entities, ANeverGeneratedSectionKeepsItsEntityUntilGeneration) {
  KeeperWorld k;
  const v3f far{2000.5, 3, 0};
  const v3i far_section = section_of(cell_of(far));
  ASSERT_EQ(k.server().map().section_state(far_section), SectionState::NeverGenerated);
  ObjectRef e = k.entities().spawn_entity({1, 1, 1}, "u:keeper");
  e->entity()->set_field("note", "far away");
  e->set_pos(far);
  k.w->step();
  EXPECT_FALSE(e->is_valid());
  EXPECT_EQ(k.j->deactivations, (std::vector<bool>{false}));
  ASSERT_TRUE(k.w->restart());  // the record outlives the run
  // A single cell is enough to activate the section that holds it, and only then can the waiting
  // record become an entity.
  k.w->activate_area(cell_of(far), cell_of(far));
  k.w->step();
  auto found = k.server().entities().objects_in_radius(far, 0.01);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->entity()->field("note").as_string(), "far away");
}

TEST(Entities, UnsavedKindsAreDroppedWhenDeactivated) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({5, 3, 5}, "u:unsaved");
  k.server().unforce_active(testing::kBoxMin, testing::kBoxMax);
  // The entity leaves as any other does, but a kind with saved = false writes no static record, so
  // nothing remains to bring it back.
  k.w->step();
  EXPECT_FALSE(e->is_valid());
  EXPECT_TRUE(k.records_at({5, 3, 5}).empty());
}

TEST(Entities, ShutdownAsksEveryEntity) {
  KeeperWorld k;
  ObjectRef e = k.entities().spawn_entity({6, 1, 6}, "u:keeper");
  ASSERT_TRUE(k.server().save());
  // The baseline is taken after a save that already wrote a record. The restart must still ask
  // once more, unlike a repeated save, or "final words" would be lost.
  const int asked = k.j->asked;
  e->entity()->set_field("note", "final words");
  ASSERT_TRUE(k.w->restart());
  EXPECT_EQ(k.j->asked, asked + 1);
  k.w->activate_area(testing::kBoxMin, testing::kBoxMax);
  k.w->step();
  auto found = k.server().entities().objects_in_radius({6, 1, 6}, 0.01);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->entity()->field("note").as_string(), "final words");
}

TEST(Entities, RecordsOfUnknownKindsWaitForTheirPackage) {
  auto j = std::make_shared<Journal>();
  // Declared before the worlds so that it outlives them; all three runs open the same folder, and
  // that is how the record passes between them.
  testing::TempFolder folder;
  auto opts = testing::movement_world_options();
  opts.folder = folder.path() / "w";
  opts.packages.push_back(keeper_package(j));
  {
    TestWorld w(opts);
    testing::flat_floor(w);
    w->entities().spawn_entity({1, 1, 1}, "u:keeper", "kept");
    w.step();
  }
  // Removes the keeper package because it was pushed last; a package added after it would be
  // dropped in its place.
  opts.packages.pop_back();  // the package is gone for one run
  {
    TestWorld w(opts);
    w.activate_area(testing::kBoxMin, testing::kBoxMax);
    w.step(3);
    // The area is active, but with u:keeper unregistered the record cannot become an object. It
    // has to stay stored instead of being discarded, as the third run shows.
    EXPECT_TRUE(w->entities().objects_in_radius({1, 1, 1}, 0.01).empty());
  }
  opts.packages.push_back(keeper_package(j));
  TestWorld w(opts);
  w.activate_area(testing::kBoxMin, testing::kBoxMax);
  w.step();
  auto found = w->entities().objects_in_radius({1, 1, 1}, 0.01);
  ASSERT_EQ(found.size(), 1u);
  // The text made the full round: spawn data set the note, get_saved_data returned it for the
  // record, and on_activate set it again.
  EXPECT_EQ(found[0]->entity()->field("note").as_string(), "kept");
}

}  // namespace
}  // namespace engine
