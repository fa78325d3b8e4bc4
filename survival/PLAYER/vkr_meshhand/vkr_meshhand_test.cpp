// The first-person hand blocks: one per skin, shaped and reaching like the bare hand.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/players/reach.h"
#include "survival/PLAYER/vkr_meshhand/vkr_meshhand.h"
#include "survival/PLAYER/vkr_skins/skins_test_support.h"

namespace survival {
namespace {

using skins_test::SkinFolder;
using skins_test::SkinWorld;

struct HandCase {
  const char* label;
  const char* creative;
  double reach;
};

class MeshHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(MeshHand, EverySkinHasAHandBlockWithTheReachOfTheBareHand) {
  const HandCase& c = GetParam();
  SkinWorld w(SkinFolder{0, {}, {}, true}, {{"creative_mode", c.creative}});
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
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
    EXPECT_EQ(def->range, std::optional<double>(c.reach));
  }
  // A joining player's one-slot hand list holds the block of the skin, which reaches as
  // far as the bare hand.
  engine::Player& p = w.join();
  EXPECT_EQ(p.inventory().get_size("hand"), 1);
  EXPECT_EQ(skins_test::hand_of(p), meshhand_block(w.skins().skins.at("ana")));
  EXPECT_EQ(engine::player_reach(w.server(), p), c.reach);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeshHand,
                         ::testing::Values(HandCase{"survival", "false", 4},
                                           HandCase{"creative", "true", 10}),
                         [](const ::testing::TestParamInfo<HandCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace survival
