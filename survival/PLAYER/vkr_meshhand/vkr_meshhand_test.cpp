// The first-person hand blocks: one per skin, shaped and reaching like the bare hand.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "engine/players/reach.h"
#include "engine/world/entities.h"
#include "survival/PLAYER/vkr_meshhand/vkr_meshhand.h"
#include "survival/PLAYER/vkr_skins/skins_test_support.h"

namespace survival {
namespace {

using skins_test::SkinFolder;
using skins_test::SkinWorld;

// One game mode to test: `creative` is the text handed to the `creative_mode` setting, `reach` the
// distance expected both on the hand blocks and from the joined player.
struct HandCase {
  const char* label;
  const char* creative;
  double reach;
};

class MeshHand : public ::testing::TestWithParam<HandCase> {};

// Builds a fresh world for each mode, since the blocks take their reach once, while the package
// loads.
TEST_P(MeshHand, EverySkinHasAHandBlockWithTheReachOfTheBareHand) {
  const HandCase& c = GetParam();
  SkinWorld w(SkinFolder{0, {}, {}, true}, {{"creative_mode", c.creative}});
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  // A fixed count keeps the loop below from passing on an empty list without checking a block.
  ASSERT_EQ(w.skins().list.size(), 9u);
  for (const std::string& skin : w.skins().list) {
    SCOPED_TRACE(skin);
    const engine::NodeDef* def = reg.block(meshhand_block(skin));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->description, "");
    EXPECT_EQ(def->tiles, std::vector<std::string>{skin + ".png"});
    EXPECT_EQ(def->inventory_image, "blank.png");
    EXPECT_EQ(def->drawtype, "mesh");
    EXPECT_EQ(def->mesh, "vkr_meshhand.b3d");
    EXPECT_EQ(def->visual_scale, 1);
    EXPECT_EQ(def->wield_scale, (engine::v3f{1, 1, 1}));
    EXPECT_TRUE(def->carries_light);
    EXPECT_EQ(def->node_placement_prediction, std::optional<std::string>(""));
    // Comparing optionals makes a block without any range fail too, instead of passing as a
    // default.
    EXPECT_EQ(def->range, std::optional<double>(c.reach));
  }
  // A joining player's one-slot hand list holds the block of the skin, which reaches as
  // far as the bare hand.
  engine::Player& p = w.join();
  EXPECT_EQ(p.inventory().get_size("hand"), 1);
  // Joining must have run the on-set-skin callback, which writes this block into slot 0; `at`
  // throws if the join recorded no skin for the player.
  EXPECT_EQ(skins_test::hand_of(p), meshhand_block(w.skins().skins.at("ana")));
  EXPECT_EQ(engine::player_reach(w.server(), p), c.reach);
}

// The label becomes the end of the test's name, so it may hold only letters, digits and
// underscores, and must differ between cases.
INSTANTIATE_TEST_SUITE_P(Modes, MeshHand,
                         ::testing::Values(HandCase{"survival", "false", 4},
                                           HandCase{"creative", "true", 10}),
                         [](const ::testing::TestParamInfo<HandCase>& info) {
                           return std::string(info.param.label);
                         });

// The hand list is the package's own and its blocks belong to no player: every request
// that would move an item into or out of the list, or give, drop or place a hand block
// (even one that found its way into the main list), is refused with nothing changed.
TEST(MeshHand, HostileRequestsOnTheHandListAndItsBlocksAreRefused) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Player& p = w.join();
  // With these privileges in place, a refusal below comes from the rules on the hand blocks and
  // not from a missing privilege.
  engine::testing::grant(s, "ana", {"give", "interact", "shout"});
  const std::string hand = meshhand_block(w.skins().skins.at("ana"));
  ASSERT_EQ(skins_test::hand_of(p), hand);
  engine::Inventory& inv = p.inventory();
  inv.set_stack("main", 0, engine::ItemStack("vkr_core:cobble", 5));
  inv.set_stack("main", 1, engine::ItemStack("vkr_tools:pick_diamond"));
  // Setting a stack directly does not pass through `guard_hand_list`, which judges player
  // requests; the skin callback fills the hand list in the same way.
  inv.set_stack("main", 2, engine::ItemStack(hand));  // a stray one, as an old world may hold
  inv.set_stack("craft", 0, engine::ItemStack("vkr_core:tree"));
  // The craft result has to exist, or the `craftpreview` request below would only be moving an
  // empty slot.
  ASSERT_FALSE(inv.get_stack("craftpreview", 0).is_empty());
  const engine::v3i ground{1, 0, 1};
  // Solid ground with air above makes a valid spot, so the place request cannot fail for want of
  // room.
  s.map().set_block(ground, engine::Node{"vkr_core:stone", 0, 0});
  s.map().set_block(ground + engine::v3i{0, 1, 0}, engine::Node{"air", 0, 0});
  const engine::PointedThing on_ground =
      engine::PointedThing::node(ground, ground + engine::v3i{0, 1, 0});

  // Builds a request to run later. The list names and slots are copied because the parameters are
  // gone by then, while server and player are shared. A move that succeeds yields an empty string,
  // which matches none of the expected refusals.
  auto move = [&](std::string from_list, int from_i, std::string to_list, int to_i) {
    return [=, &s, &p] {
      return s.inventories().inventory_move(p, "current_player", from_list, from_i,
                                            "current_player", to_list, to_i)
                 ? std::string()
                 : p.last_refusal();
    };
  };
  struct Case {
    std::string request;
    // For the place request this is instead the name of the block found above the ground.
    std::function<std::string()> run;  // the refusal, or the command's reply
    std::string expected;
  };
  // The moves cover both directions, because the guard has to look at `from_list` as well as
  // `to_list`: main 0 to hand 0 is caught by the second, hand 0 to main 3 by the first.
  const std::vector<Case> cases = {
      {"move player:main 0 player:hand 0", move("main", 0, "hand", 0), "refused by the inventory"},
      {"move player:main 1 player:hand 0 (a pickaxe)", move("main", 1, "hand", 0),
       "refused by the inventory"},
      {"move player:hand 0 player:main 3", move("hand", 0, "main", 3), "refused by the inventory"},
      {"move player:hand 0 player:main 0 (a swap)", move("hand", 0, "main", 0),
       "refused by the inventory"},
      {"move player:craftpreview 0 player:hand 0", move("craftpreview", 0, "hand", 0),
       "no room for the craft result"},
      {"drop player:hand 0",
       [&] {
         return s.inventories().inventory_drop(p, "current_player", "hand", 0) ? std::string()
                                                                               : p.last_refusal();
       },
       "the item cannot be dropped"},
      {"drop player:main 2 (a hand block)",
       [&] {
         // The guard lets the main list pass, so here the refusal has to come from the block
         // itself, which is marked as not obtainable.
         return s.inventories().inventory_drop(p, "current_player", "main", 2) ? std::string()
                                                                               : p.last_refusal();
       },
       "the item cannot be dropped"},
      {"/give ana <hand block>",
       [&] {
         s.players().chat(p, "/give ana " + hand);
         return engine::testing::chat_of(s, "ana").back();
       },
       "Cannot give " + hand + ": no player may have it."},
      {"place <hand block> 1 0 1",
       [&] {
         // Slot 2 holds the stray hand block, so this tries to place exactly that one.
         s.players().select_slot(p, 2);
         s.interact().secondary(p, on_ground);
         return s.map().get_block(ground + engine::v3i{0, 1, 0}).name;
       },
       "air"},
  };
  // Taken after the setup and before the first request, so every case is compared with the same
  // starting state.
  const std::string lists = inv.serialize();
  const size_t objects = s.entities().objects_in_radius(p.get_pos(), 8).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Counted anew for each case, as the replies to earlier requests stay in the chat.
    const size_t chat_lines = engine::testing::chat_of(s, "ana").size();
    // The request runs here; the checks after it look for side effects that a correct refusal text
    // alone would not reveal.
    EXPECT_EQ(c.run(), c.expected);
    EXPECT_EQ(inv.serialize(), lists) << "no list changed";
    EXPECT_EQ(s.map().get_block(ground + engine::v3i{0, 1, 0}).name, "air") << "nothing placed";
    EXPECT_EQ(s.entities().objects_in_radius(p.get_pos(), 8).size(), objects) << "nothing dropped";
    EXPECT_LE(engine::testing::chat_of(s, "ana").size(), chat_lines + 1) << "at most the reply";
  }
  // The same place works for an item of the player's own: the request itself was sound.
  ASSERT_TRUE(s.players().select_slot(p, 0));
  s.interact().secondary(p, on_ground);
  // Slot 0 held the cobble, and the spot was still air because the hand block had been refused
  // there.
  EXPECT_EQ(s.map().get_block(ground + engine::v3i{0, 1, 0}).name, "vkr_core:cobble");
}

}  // namespace
}  // namespace survival
