/*
 * Runs the trapped chest in a whole test world and watches its signal through a lamp built for the
 * purpose. The fixture starts the world with the lamp package, joins one player and lets the
 * signal queue start; the tests then place blocks, open a chest as that player and step the world
 * before looking at the lamps. Closing is tried both ways, by submitting the screen's "quit" and
 * by leaving the game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

// A lamp registered through the signal core: lit while any neighbour powers it.
void register_lamp(Game& g) {
  Ohmlink& o = *g.ohmlink;
  engine::NodeDef lamp = engine::testing::test_block(":test:lamp", {{"handy", 1}});
  // Gives the definition change for one of the two lamp states. Each state reacts only to the
  // change that leads to the other: the unlit lamp to power arriving, the lit one to power going.
  auto part = [&g, &o](bool lit) {
    auto apply = [&g, &o, lit](engine::NodeDef& def) {
      ohmlinks::Effector e;
      e.rules = {o.rules.alldirs, {}};
      auto swap_to = [&g](const char* name) {
        // The name is kept as a bare pointer, which works because the callers pass string
        // literals.
        return [&g, name](v3i pos, const Node& block, const engine::Value&) {
          g.server().map().swap_block(pos, Node{name, block.light, block.state});
        };
      };
      if (lit)
        e.action_off = swap_to("test:lamp_off");
      else
        e.action_on = swap_to("test:lamp_on");
      ohmlinks::SignalDef s;
      s.effector = e;
      ohmlinks::kOhmlinks.set(def, s);
    };
    return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
  };
  // The two variants become test:lamp_off and test:lamp_on, the names that the swaps above and the
  // tests use.
  o.register_node(":test:lamp", lamp, part(false), part(true));
}

class TrappedChestSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::with_standins();
    // The package has to be in the options before the world is built from them.
    options.game_packages.push_back({"test_lamp", register_lamp});
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w, "ana");
    w->step_seconds(4.05);  // the signal queue starts after the first seconds
  }
  engine::Map& map() { return w->server().map(); }
  std::string at(v3i pos) { return map().get_block(pos).name; }
  // State 0 gives every placed block the same facing, which lets two chests side by side along X
  // join.
  void set(v3i pos, const char* name) { map().set_block(pos, Node{name, 0, 0}); }
  void open(v3i pos) {
    // Points at the top face of the block, as a player's right-click would.
    w->server().interact().secondary(*p, engine::PointedThing::node(pos, pos + v3i{0, 1, 0}));
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

TEST_F(TrappedChestSignal, TheTrappedBlocksArePressurePlateSources) {
  const Ohmlink& o = *w->game().ohmlink;
  struct Case {
    const char* name;
    bool on;
  };
  const Case cases[] = {
      {kTrappedChest, false},
      {"vkr_chests:trapped_chest_left", false},
      {"vkr_chests:trapped_chest_right", false},
      {kTrappedChestOn, true},
      {"vkr_chests:trapped_chest_on_left", true},
      {"vkr_chests:trapped_chest_on_right", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(o.is_receptor_on(c.name), c.on);
    EXPECT_EQ(o.is_receptor_off(c.name), !c.on);
  }
  // The check that the sources are the trapped family and not chests in general.
  EXPECT_FALSE(o.is_receptor(kChest)) << "the wooden chest is no source";
}

TEST_F(TrappedChestSignal, OpeningPowersANeighbouringLampUntilTheOpenerCloses) {
  const v3i chest{2, 1, 2}, lamp{3, 1, 2};
  set(chest, kTrappedChest);
  set(lamp, "test:lamp_off");
  open(chest);
  ASSERT_EQ(at(chest), kTrappedChestOn);
  w->step_seconds(0.5);
  EXPECT_EQ(at(lamp), "test:lamp_on");

  // The screen name ends in the chest's coordinates, here 2, 1, 2.
  ASSERT_TRUE(
      w->server().screens().submit_form(*p, "vkr_chests:trapped_chest_2_1_2", {{"quit", "true"}}));
  // The chest itself changes during the submit, before any step; the lamp follows only once the
  // signal queue has run.
  EXPECT_EQ(at(chest), kTrappedChest);
  w->step_seconds(0.5);
  EXPECT_EQ(at(lamp), "test:lamp_off");
}

TEST_F(TrappedChestSignal, ALargeTrappedChestPowersBesideEitherHalf) {
  const v3i left{-2, 1, 2}, right{-1, 1, 2};
  set(left, kTrappedChest);
  set(right, kTrappedChest);
  ASSERT_EQ(at(left), "vkr_chests:trapped_chest_left");
  // Each lamp touches one half only: the first at (-2, 1, 3) is diagonal to the right half, the
  // second at (-1, 2, 2) is diagonal to the left. Both light up only if both halves send power.
  const v3i lamp_by_left = left + v3i{0, 0, 1}, lamp_by_right = right + v3i{0, 1, 0};
  set(lamp_by_left, "test:lamp_off");
  set(lamp_by_right, "test:lamp_off");
  // Only the right half is clicked, so the left one has to be reached through the partner lookup.
  open(right);
  w->step_seconds(0.5);
  EXPECT_EQ(at(lamp_by_left), "test:lamp_on");
  EXPECT_EQ(at(lamp_by_right), "test:lamp_on");
  w->server().players().leave("ana");
  w->step_seconds(0.5);
  EXPECT_EQ(at(lamp_by_left), "test:lamp_off");
  EXPECT_EQ(at(lamp_by_right), "test:lamp_off");
}

}  // namespace
}  // namespace survival
