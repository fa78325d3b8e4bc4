/*
 * Tests falling blocks in a small simulated world: each test builds a shaft, a column or saved
 * entity data, steps the world and then compares blocks, metadata, health, drops or sounds with
 * what it expects. The fixture adds a helper package whose blocks and hooks write into a shared
 * record that the tests read back. Falls begin in two ways: a placed block fails the support
 * check, or an entity is spawned straight from saved data, which lets a test choose the start
 * height freely. Two tests also restart the world in mid-fall to check what the saved data carries
 * over.
 */
#include "survival/ENTITIES/vkr_falling_nodes/vkr_falling_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/support.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kSand = "vkr_core:sand";
constexpr const char* kStone = "vkr_core:stone";
// A falling block that hurts but is no anvil, one that records its after-falling hook's
// depth, and a falling block with a facing.
constexpr const char* kHeavy = "test_fall:heavy";
constexpr const char* kRecorder = "test_fall:recorder";
constexpr const char* kFacingSand = "test_fall:facing_sand";

struct Records {
  std::vector<int> depths;
  std::vector<std::pair<engine::v3i, std::string>> dug;  // dig hooks without a digger
};

// The hooks made here keep a reference to `records`, so the caller's object must outlive the
// server that loads the package.
engine::PackageSpec falling_test_blocks(Records& records) {
  return engine::testing::test_package("test_fall", [&records](engine::Server& s) {
    engine::Registry& reg = s.registry();
    reg.register_block(engine::testing::test_block(
        kHeavy, {{"falling_node", 1}, {"falling_node_damage", 1}, {"handy", 1}}));
    engine::NodeDef recorder = engine::testing::test_block(kRecorder, {{"falling_node", 1}});
    // The hook is put on the definition before it is registered. It notes one depth per call, so a
    // test can tell a missing or repeated call from a wrong depth.
    vkr_falling_nodes::kAfterFalling.set(
        recorder, [&records](engine::v3i, int depth) { records.depths.push_back(depth); });
    reg.register_block(recorder);
    engine::NodeDef facing = engine::testing::test_block(kFacingSand, {{"falling_node", 1}});
    facing.state_mode = engine::StateMode::Facing;
    reg.register_block(facing);
    // An empty digger marks a block removed by something other than a player or object, such as a
    // torch crushed by an anvil. Digs with a digger are left out of the record.
    s.hooks().dig_block.push_back(
        [&records](engine::v3i pos, const engine::Node& node, const engine::ObjectRef& digger) {
          if (!digger) records.dug.emplace_back(pos, node.name);
        });
  });
}

class FallingBlocks : public ::testing::Test {
 protected:
  // The lambda runs while `w` is being built and hands out a reference to `records`, which
  // therefore has to be constructed already.
  FallingBlocks()
      : w([this] {
          testing::SurvivalWorldOptions o = testing::with_standins();
          o.inserted.push_back(falling_test_blocks(records));
          return o;
        }()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
    // The active area reaches from 40 below to 40 above the floor, enough for the shafts dug down
    // to -30 and for the drop from 33.
    w.world().activate_area({-4, -40, -4}, {4, 40, 4});
    // The fall's damage of anvils is drawn: none unless a test asks for it.
    w.game().vkr_anvils->random = [](int64_t, int64_t hi) { return hi; };
  }
  // Asked of the server on each call, not kept, so it is also right after a test has called
  // `w.restart()`.
  engine::Map& map() { return w.server().map(); }
  std::string at(engine::v3i pos) { return map().get_block(pos).name; }
  // Sets the block and lets the support check make it fall, as a dig below it would.
  void drop(engine::v3i pos, const engine::Node& node) {
    // A failed ASSERT returns from this helper only; the calling test then runs on with the
    // failure recorded.
    ASSERT_TRUE(map().set_block(pos, node));
    ASSERT_TRUE(w.server().support().check_single_support(pos)) << node.name << " did not fall";
  }
  // The falling blocks alive at this moment. Objects of other kinds, such as dropped items, are
  // passed over, so an empty result means that each fall has ended.
  std::vector<std::shared_ptr<engine::Entity>> falling() {
    std::vector<std::shared_ptr<engine::Entity>> out;
    for (const engine::ObjectRef& o : w.server().entities().all_objects())
      if (o && o->is_valid() && o->kind_name() == VkrFallingNodes::kKind)
        out.push_back(w.server().entities().entity_by_id(o->id()));
    return out;
  }
  // A block that has been falling from `start` since before it was saved, now at `y`
  // (reached exactly after one step of 1/16 s at 2 blocks/s).
  std::shared_ptr<engine::Entity> falling_at(const std::string& name, engine::v3f start, double y) {
    // Builds the table form of the saved data, a `node` with its name plus a `_startpos`, so the
    // entity starts out as if reloaded in mid-fall. That gives any depth at once, without
    // simulating the long fall before it.
    engine::Value t = engine::Value::table();
    engine::Value n = engine::Value::table();
    n.set("name", name);
    t.set("node", n);
    engine::Value sp = engine::Value::table();
    sp.set("x", start.x);
    sp.set("y", start.y);
    sp.set("z", start.z);
    t.set("_startpos", sp);
    // The way covered in the first step: 2 blocks/s for 1/16 s is 0.125, and half of 10 times
    // (1/16) squared is 10/512, together 0.14453125. Spawning that much higher puts the block on
    // `y` after the step. A change of `kGravity`, the start speed or the step length needs a new
    // lift.
    const double lift = 2.0 / 16 + 10.0 / 512;
    engine::ObjectRef o = w.server().entities().spawn_entity(
        {start.x, y + lift, start.z}, VkrFallingNodes::kKind, *engine::serialize(t));
    EXPECT_TRUE(o);
    o->set_velocity({0, -2, 0});
    o->set_acceleration({0, -VkrFallingNodes::kGravity, 0});
    return w.server().entities().entity_by_id(o->id());
  }
  // Must stay declared before `w`: members are built in this order and destroyed in reverse, so
  // the hooks in the world can refer to the record for as long as the world exists.
  Records records;
  testing::SurvivalWorld w;
  // The player joined in SetUp. After a restart the tests join again and use the new reference
  // instead of this one.
  engine::Player* p = nullptr;
};

// Each case puts the player exactly where the block will be after one step, checks the first
// strike, then keeps the player in the block's way to show that no second one follows.
TEST_F(FallingBlocks, CrushDamageOncePerPlayerByDepthAndKind) {
  // A shaft down from the floor, where the block falls on with the player beside it.
  for (int y = -30; y <= 0; ++y) map().remove_block({0, y, 0});
  struct Case {
    const char* block;
    double fall;  // blocks fallen at the first contact
    int damage;
    const char* message;  // "" for none
  };
  // The expected damage is two for each block fallen beyond the first, up to 40: 5 blocks give 8,
  // 1.5 give 1, 1 gives 0, and 30 would give 58 but stop at 40. Sand does nothing from any height
  // because it lacks the group `falling_node_damage`.
  const Case cases[] = {
      {kAnvil, 5, 8, "ana was smashed by a falling anvil."},
      {kAnvil, 30, 40, "ana was smashed by a falling anvil."},
      {kAnvil, 1.5, 1, "ana was smashed by a falling anvil."},
      {kAnvil, 1, 0, ""},
      {kHeavy, 5, 8, "ana was smashed by a falling block."},
      {kSand, 30, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " after " + std::to_string(c.fall));
    p->set_health(20);
    const double y = 1.5;
    // The saved start is a whole number, so it is rounded first and the contact height is derived
    // from it. For a fall of 5, 6.5 rounds to 7 and contact is at 2; for 1.5 the start is 3 and
    // contact is at 1.5.
    const engine::v3f start{0, std::round(y + c.fall), 0};
    const double first_y = start.y - c.fall;
    p->set_pos({0, first_y, 0});
    std::shared_ptr<engine::Entity> e = falling_at(c.block, start, first_y);
    ASSERT_TRUE(e);
    w.world().step(1, 1.0 / 16);
    // Guards the arithmetic of `falling_at`: if the block were not exactly at this height, the
    // damage expected below would belong to another depth.
    ASSERT_DOUBLE_EQ(e->get_pos().y, first_y);
    // The player starts each case with 20 health, so of these cases only the anvil's 40 kills.
    const bool deadly = c.damage >= 20;
    if (deadly) {
      // The death is announced with the crush text (and the player is back at full health).
      bool announced = false;
      for (const engine::ChatLine& line : w.server().screens().chat_log().items())
        announced = announced || line.text == c.message;
      EXPECT_TRUE(announced);
    } else {
      EXPECT_EQ(p->health(), 20 - c.damage);
      if (*c.message) {
        EXPECT_EQ(w.game().vkr_death_messages->pending_message("ana").value_or(""), c.message);
      }
    }
    // Falling on down the shaft with the player beside it: never struck again.
    for (int i = 0; i < 20 && e->is_valid(); ++i) {
      // Moved onto the block before every step, so the player is within reach each time while the
      // depth, and with it the possible damage, keeps growing.
      p->set_pos(e->get_pos());
      w.world().step(1, 1.0 / 16);
    }
    if (!deadly) {
      EXPECT_EQ(p->health(), 20 - c.damage);
    }
    if (e->is_valid()) e->remove();
    p->set_pos({3, 0.5, 3});  // out of the shaft
    w.step_seconds(1.1);      // the pending text is forgotten
  }
}

// The first touch counts even when it does no harm. The anvil meets the player one block below its
// start, which gives no damage, yet the name goes into `_hit_players` and is saved, so the deeper
// contact after the restart must not hurt either.
TEST_F(FallingBlocks, APlayerTouchedEarlyIsNotStruckAfterAReloadEither) {
  for (int y = -30; y <= 0; ++y) map().remove_block({0, y, 0});
  p->set_pos({0, 2, 0});
  std::shared_ptr<engine::Entity> e = falling_at(kAnvil, {0, 3, 0}, 2);
  w.world().step(1, 1.0 / 16);
  EXPECT_EQ(p->health(), 20) << "one block fallen does not hurt";
  const std::optional<engine::Value> saved = engine::deserialize(e->saved_data());
  ASSERT_TRUE(saved);
  // The struck players are saved as a list counted from 1, so this is the first name.
  EXPECT_EQ(saved->get("_hit_players").get(1.0).as_string(), "ana");

  ASSERT_TRUE(w.restart());
  w.world().activate_area({-4, -40, -4}, {4, 10, 4});
  engine::Player& ana = w.join("ana", {3, 0.5, 3});
  ana.set_health(20);
  w.world().step(1, 1.0 / 16);
  ASSERT_EQ(falling().size(), 1u);
  std::shared_ptr<engine::Entity> again = falling()[0];
  // Away from it until it has fallen deep enough to hurt, then in its way.
  for (int i = 0; i < 24 && again->is_valid(); ++i) {
    // At -4 the anvil is 7 blocks below its start at 3, which would cost an unstruck player 12
    // health. Unchanged health at the end therefore shows that the name was remembered, not that
    // the fall was too short.
    ana.set_pos(again->get_pos().y > -4 ? engine::v3f{3, 0.5, 3} : again->get_pos());
    w.world().step(1, 1.0 / 16);
  }
  EXPECT_LT(again->get_pos().y, -6) << "it fell far enough to hurt anyone else";
  EXPECT_EQ(ana.health(), 20);
}

TEST_F(FallingBlocks, AnvilFallingOnAPlayerFromHighUpHurtsTheMost) {
  p->set_health(20);
  drop({0, 33, 0}, engine::Node{kAnvil, 0, 0});
  w.step_seconds(4);
  EXPECT_EQ(p->health(), 0);
  // (a fall of 32 blocks always damages the anvil one level)
  EXPECT_EQ(at({0, 1, 0}), kAnvilDamage1);
}

// Each case rebuilds one column with stone at y 0, lets its setup change a cell, drops a block
// from y 10 and then looks at the three lowest cells, the dropped items, the dig hook and the
// sounds.
TEST_F(FallingBlocks, LandingCellDecidesWhatHappens) {
  struct Case {
    const char* what;
    std::function<void(engine::Map&)> setup;  // around the column x 5, z 5
    const char* block;
    // After the fall: the block at y 0, 1 and 2, and the items dropped.
    const char* y0;
    const char* y1;  // "" when it keeps the block the setup put there
    const char* y2;
    std::vector<std::string> drops;
    bool dug_torch = false;
    bool place_sound_at_2 = false;
  };
  const engine::v3i col{5, 0, 5};
  // The returned lambda holds its own copies of the column, height and name, since it runs later,
  // from the case table.
  auto set = [col](int y, const char* name) {
    return [col, y, name](engine::Map& m) { m.set_block(col + engine::v3i{0, y, 0}, {name}); };
  };
  auto torch = [col](engine::Map& m) {
    m.set_block(col + engine::v3i{0, 1, 0}, {"vkr_torches:torch", 0, 1});  // on the floor
  };
  const Case cases[] = {
      {"sand into a torch breaks",
       torch,
       kSand,
       kStone,
       "vkr_torches:torch",
       "air",
       {"vkr_core:sand"}},
      {"an anvil crushes the torch", torch, kAnvil, kStone, kAnvil, "air", {}, true},
      {"sand goes on through snow that holds it",
       set(1, "vkr_core:snow_2"),
       kSand,
       kStone,
       kSand,
       "air",
       {}},
      {"sand replaces tall grass",
       set(1, "vkr_flowers:tallgrass"),
       kSand,
       kStone,
       kSand,
       "air",
       {}},
      {"sand replaces water in a pit",
       [col](engine::Map& m) { m.set_block(col, {"vkr_core:water_source"}); },
       kSand,
       kSand,
       "air",
       "air",
       {}},
      {"the End portal swallows it",
       set(1, vkr_portals::kPortalEnd),
       kSand,
       kStone,
       vkr_portals::kPortalEnd,
       "air",
       {}},
      {"an anvil sits on a fence post",
       set(1, "vkr_fences:nether_brick_fence"),
       kAnvil,
       kStone,
       "",
       kAnvil,
       {},
       false,
       true},
      {"sand sits on a wall post", set(1, "vkr_walls:cobble"), kSand, kStone, "", kSand, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left in the column. The setup must run after this, or its
    // block would be wiped out.
    for (int y = 0; y <= 12; ++y)
      map().set_block(col + engine::v3i{0, y, 0}, {y == 0 ? kStone : "air"});
    testing::clear_dropped_items(w);
    records.dug.clear();
    c.setup(map());
    // Read after the setup and before the fall, so a case with an empty `y1` can require that the
    // post is still there.
    const std::string y1_before = at(col + (engine::v3i{0, 1, 0}));
    // The sound log keeps growing across cases; starting the later search at this index leaves out
    // sounds of earlier landings.
    const size_t sounds = w.server().screens().sound_log().items().size();
    drop(col + engine::v3i{0, 10, 0}, {c.block});
    w.step_seconds(3);
    EXPECT_TRUE(falling().empty());
    EXPECT_EQ(at(col), c.y0);
    EXPECT_EQ(at(col + (engine::v3i{0, 1, 0})), *c.y1 ? std::string(c.y1) : y1_before);
    EXPECT_EQ(at(col + (engine::v3i{0, 2, 0})), c.y2);
    EXPECT_EQ(testing::dropped_items(w, col + (engine::v3i{0, 1, 0}), 3), c.drops);
    const bool dug = !records.dug.empty() && records.dug[0].second == "vkr_torches:torch" &&
                     records.dug[0].first == col + engine::v3i{0, 1, 0};
    EXPECT_EQ(dug, c.dug_torch);
    if (c.place_sound_at_2) {
      bool heard = false;
      const auto& log = w.server().screens().sound_log().items();
      for (size_t i = sounds; i < log.size(); ++i)
        heard = heard || (log[i].spec.name == "default_place_node_metal" && log[i].pos &&
                          engine::cell_of(*log[i].pos) == col + engine::v3i{0, 2, 0});
      EXPECT_TRUE(heard);
    }
  }
}

// Sections are 16 blocks high, so y 16 is the lowest loaded cell here and y 15 reads as "ignore".
// The sand must stop in cell 16 and wait there as an entity, neither landing nor vanishing, and go
// on once the section below is loaded.
TEST_F(FallingBlocks, WaitsAboveACellThatIsNotLoaded) {
  // A column far from the player, its upper section kept active and the one below unloaded.
  const engine::v3i top{200, 17, 200};
  w.world().activate_area(top, top);
  map().unload_section({12, 0, 12});
  ASSERT_EQ(at(top - (engine::v3i{0, 2, 0})), "ignore");
  map().set_block(top, {kSand});
  ASSERT_TRUE(w.server().support().spawn_falling_block(top));
  w.step_seconds(2);
  ASSERT_EQ(falling().size(), 1u);
  EXPECT_EQ(engine::cell_of(falling()[0]->get_pos()), top - (engine::v3i{0, 1, 0}));
  w.world().activate_area(top - engine::v3i{0, 20, 0}, top);
  // Gives the sand a known floor in the newly loaded section: it must come to rest one cell above,
  // at y 11.
  map().set_block({200, 10, 200}, {kStone});
  w.step_seconds(3);
  EXPECT_TRUE(falling().empty());
  EXPECT_EQ(at({200, 11, 200}), kSand);
}

TEST_F(FallingBlocks, MetadataAndStartSurviveASaveInMidFall) {
  const engine::v3i pos{3, 30, 3};
  map().set_block(pos, {kAnvil});
  engine::BlockMeta* meta = map().meta(pos);
  ASSERT_TRUE(meta);
  meta->set_string("set_name", "Bob");
  meta->inventory().set_stack("input", 0, engine::ItemStack("vkr_core:dirt", 5));
  ASSERT_TRUE(w.server().support().check_single_support(pos));
  // A quarter of a second, in which the anvil falls about a third of a block, so it is saved while
  // still in the air.
  w.world().step(5, 0.05);
  ASSERT_EQ(falling().size(), 1u);
  // The saved data keeps the inventory apart from the fields.
  const std::optional<engine::Value> saved = engine::deserialize(falling()[0]->saved_data());
  ASSERT_TRUE(saved && saved->is_table());
  EXPECT_TRUE(saved->get("meta").get("inventory").is_nil());
  EXPECT_EQ(saved->get("meta").get("fields").get("set_name").as_string(), "Bob");
  EXPECT_TRUE(saved->get("_inv").get("input").is_table());
  // The start is the height where the block stood, not where it was saved. The fall after the
  // restart is thus still counted as 29 blocks, from 30 to 1.
  EXPECT_EQ(saved->get("_startpos").get("y").as_number(), 30);

  ASSERT_TRUE(w.restart());
  w.game().vkr_anvils->random = [](int64_t, int64_t hi) { return hi; };
  w.world().activate_area({-4, -2, -4}, {4, 40, 4});
  w.step_seconds(4);
  EXPECT_TRUE(falling().empty());
  ASSERT_EQ(at({3, 1, 3}), kAnvilDamage1);  // a fall of 29 blocks damages it
  const engine::BlockMeta* landed = map().find_meta({3, 1, 3});
  ASSERT_TRUE(landed);
  EXPECT_EQ(landed->get_string("set_name"), "Bob");
  EXPECT_EQ(landed->inventory().get_stack("input", 0).to_string(), "vkr_core:dirt 5");
  // Nothing was put into this list, but its size has to come back as well, or the landed anvil
  // would have no output slot.
  EXPECT_EQ(landed->inventory().get_size("output"), 1);
}

// Writing an empty metadata table over the landed block would remove the lists and the formspec
// that the anvil gets when it is set, so missing metadata has to leave them alone.
TEST_F(FallingBlocks, AnvilSavedWithoutMetadataKeepsTheListsItIsBuiltWith) {
  // Older saved data: a bare name, no metadata to write back over the new block's lists.
  ASSERT_TRUE(w.server().entities().spawn_entity({-2, 5, -2}, VkrFallingNodes::kKind, kAnvil));
  w.step_seconds(3);
  ASSERT_EQ(at({-2, 1, -2}), kAnvil);
  const engine::BlockMeta* meta = map().find_meta({-2, 1, -2});
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->inventory().get_size("input"), 2);
  EXPECT_EQ(meta->inventory().get_size("output"), 1);
  EXPECT_FALSE(meta->get_string("formspec").empty());
}

TEST_F(FallingBlocks, AfterFallingHookGetsTheDepth) {
  struct Case {
    const char* what;
    std::function<void()> start;  // a recorder block falling in column x 1, z -3
    int depth;
  };
  const engine::v3i col{1, 0, -3};
  // Spawns at y 6 and lands at y 1. These three forms of saved data have no start, so the spawn
  // height must stand in for it, giving a depth of 5.
  auto saved_at = [this, col](const std::string& data) {
    return [this, col, data] {
      ASSERT_TRUE(w.server().entities().spawn_entity(engine::v3f(col + (engine::v3i{0, 6, 0})),
                                                     VkrFallingNodes::kKind, data));
    };
  };
  const Case cases[] = {
      {"ten blocks",
       [this, col] {
         drop(col + engine::v3i{0, 11, 0}, {kRecorder});
       },
       10},
      {"saved without a start", saved_at("return {node = {name = \"test_fall:recorder\"}}"), 5},
      {"saved as a bare name", saved_at(kRecorder), 5},
      {"saved as the block itself", saved_at("return {name = \"test_fall:recorder\"}"), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the block landed by the previous case; otherwise the next one would come to rest on
    // top of it, one cell too high and with a depth one too small.
    map().remove_block(col + engine::v3i{0, 1, 0});
    records.depths.clear();
    c.start();
    w.step_seconds(3);
    EXPECT_EQ(at(col + (engine::v3i{0, 1, 0})), kRecorder);
    // Comparing the whole list also requires that the hook ran exactly once.
    EXPECT_EQ(records.depths, std::vector<int>{c.depth});
  }
}

TEST_F(FallingBlocks, FacingBlockFallsTurnedAsItStood) {
  const engine::v3i pos{-3, 8, 2};
  drop(pos, engine::Node{kFacingSand, 0, 1});
  ASSERT_EQ(falling().size(), 1u);
  EXPECT_NEAR(falling()[0]->yaw(), engine::dir_to_yaw(engine::v3f(engine::facing_to_dir(1))), 1e-9);
  // A turn of 0 would also match an entity that was never turned, so the chosen facing has to give
  // another yaw.
  EXPECT_NE(falling()[0]->yaw(), 0);
  EXPECT_TRUE(falling()[0]->get_properties().visible);
  w.step_seconds(3);
  EXPECT_EQ(map().get_block({-3, 1, 2}).name, kFacingSand);
  // The facing has to return to the state byte of the landed block, not just show on the entity.
  EXPECT_EQ(map().get_block({-3, 1, 2}).state, 1);
}

}  // namespace
}  // namespace survival
