// An area every player has left: released once its unload time has passed, even while
// liquid cells there wait for their turn, and found again as it was when a player returns.
#include <gtest/gtest.h>

#include "engine/players/player.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/sim_test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// A chest block, a liquid so slow that the cells beside a source wait 50 ticks in the
// liquid queue before they fill, and an entity that keeps a note in its saved data.
PackageSpec travel_package() {
  return testing::test_package("t", [](Server& s) {
    Registry& r = s.registry();
    r.register_block(testing::test_block("t:stone"));
    r.register_alias("mapgen_stone", "t:stone");
    r.register_block(testing::test_block("t:chest"));
    r.register_block(testing::test_block("t:gem"));
    for (LiquidKind kind : {LiquidKind::Source, LiquidKind::Flowing})
      r.register_block(testing::liquid_block("t:syrup", kind, 8, false, 100));
    EntityKind keeper;
    keeper.on_activate = [](Entity& self, const std::string& data, double) {
      if (!data.empty()) self.set_field("note", data);
    };
    keeper.get_saved_data = [](Entity& self) { return self.field("note").as_string(); };
    s.entities().register_entity("t:keeper", keeper);
  });
}

TEST(LeftArea, IsReleasedAfterItsTimeAndComesBackFromTheDatabase) {
  TestWorld w({travel_package()}, {{"section_unload_timeout", "2"}, {"active_block_range", "1"}});
  ASSERT_TRUE(w.ok());
  const v3f home{8.5, 1, 8.5};
  Player& p = testing::join_at(w, "traveller", home);
  w.step(2);
  Map& map = w->map();
  const v3i chest{10, 0, 8}, syrup{6, 0, 8};
  ASSERT_TRUE(map.set_block(chest, Node{"t:chest", 0, 3}));
  BlockMeta* meta = map.meta(chest);
  ASSERT_NE(meta, nullptr);
  meta->set_string("owner", "traveller");
  meta->inventory().set_size("main", 4);
  ASSERT_TRUE(meta->inventory().set_stack("main", 2, w->registry().make_stack("t:gem 5")));
  ASSERT_TRUE(map.set_block(syrup, Node{"t:syrup", 0, 0}));
  ObjectRef e = w->entities().spawn_entity({9.5, 1, 9.5}, "t:keeper");
  ASSERT_TRUE(e);
  e->entity()->set_field("note", "wait here");
  w.step(2);
  ASSERT_GT(w->liquids().queued(), 0u);  // the cells beside the syrup wait for their turn

  p.set_pos({1008.5, 1, 8.5});
  w.step_seconds(4);
  for (v3i cell : {chest, syrup}) {
    EXPECT_EQ(map.loaded_section(section_of(cell)), nullptr) << cell.x << "," << cell.z;
    EXPECT_EQ(map.section_state(section_of(cell)), SectionState::Stored) << cell.x << "," << cell.z;
  }
  EXPECT_TRUE(w->entities().objects_in_radius({9.5, 1, 9.5}, 1).empty());

  p.set_pos(home);
  w.step(2);
  EXPECT_EQ(map.get_block(chest).name, "t:chest");
  EXPECT_EQ(map.get_state(chest), 3);
  const BlockMeta* back = map.find_meta(chest);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->get_string("owner"), "traveller");
  EXPECT_EQ(back->inventory().get_stack("main", 2).to_string(), "t:gem 5");
  EXPECT_EQ(map.get_block(syrup).name, "t:syrup");
  auto found = w->entities().objects_in_radius({9.5, 1, 9.5}, 0.5);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->entity()->field("note").as_string(), "wait here");
  EXPECT_FALSE(w.logged("", LogLevel::Error));
}

}  // namespace
}  // namespace engine
