/*
 * Tests the player model facility in a world loaded only as far as that package, with one made-up
 * model and one joined player. Some tests call the facility directly; the one on controls steps
 * the world, so the choice of animation runs through the real step hook. Results are read back
 * both from the facility and from the engine's player.
 */
#include "survival/PLAYER/vkr_player/vkr_player.h"

#include <gtest/gtest.h>

#include "engine/players/players.h"
#include "survival/game.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

class PlayerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    ModelDef def;
    // Differs from the default of 30, so the tests can tell that the model's own speed is used.
    def.animation_speed = 20;
    def.textures = {"a.png", "b.png"};
    def.animations = {{"stand", {0, 9}},       {"walk", {10, 19}}, {"mine", {20, 29}},
                      {"walk_mine", {30, 39}}, {"lay", {40, 41}},  {"sit", {50, 59}}};
    vp().player_register_model("test.b3d", def);
    p = &w.join("ana");
  }
  VkrPlayer& vp() { return *w.game().vkr_player; }
  static testing::SurvivalWorldOptions up_to_the_facility() {
    testing::SurvivalWorldOptions o;
    o.stop_after = "vkr_player";
    return o;
  }
  // Built before `SetUp` runs, hence the static function for its options.
  testing::SurvivalWorld w{up_to_the_facility()};
  engine::Player* p = nullptr;
};

TEST_F(PlayerModel, SettingAModelGivesItsMeshTexturesAndStandingAnimation) {
  EXPECT_EQ(vp().player_get_preview(*p), "player.png");
  EXPECT_EQ(vp().animation_of(*p), "");
  ASSERT_TRUE(vp().player_set_model(*p, "test.b3d"));
  EXPECT_EQ(p->get_properties().mesh, "test.b3d");
  EXPECT_EQ(p->get_properties().textures, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(vp().animation_of(*p), "stand");
  // Frames 0 to 9 come from "stand" and 20 from the model; the facility leaves the last two values
  // at their defaults.
  EXPECT_EQ(p->get_animation(), (engine::Animation{0, 9, 20, 0, true}));
  EXPECT_FALSE(vp().player_set_model(*p, "missing.b3d"));
  EXPECT_TRUE(w.world().logged("[vkr_player] Player model not registered: missing.b3d",
                               engine::LogLevel::Error));
  // An unregistered mesh is refused before anything of the player is touched.
  EXPECT_EQ(p->get_properties().mesh, "test.b3d");
}

TEST_F(PlayerModel, TexturesKeepTheLastPreview) {
  ASSERT_TRUE(vp().player_set_model(*p, "test.b3d"));
  vp().player_set_textures(*p, {"skin.png"}, "skin_preview.png");
  EXPECT_EQ(p->get_properties().textures, (std::vector<std::string>{"skin.png"}));
  vp().player_set_textures(*p, {"skin.png", "armor.png", "hand.png"});
  EXPECT_EQ(vp().player_get_preview(*p), "skin_preview.png");
  EXPECT_EQ(p->get_properties().textures.size(), 3u);
  // A model set later keeps the player's own layers.
  ASSERT_TRUE(vp().player_set_model(*p, "test.b3d"));
  // The model's own second layer is "b.png", so this shows that its defaults were not put back.
  EXPECT_EQ(p->get_properties().textures[1], "armor.png");
}

TEST_F(PlayerModel, ControlsChooseTheAnimationUnlessThePlayerIsSeated) {
  ASSERT_TRUE(vp().player_set_model(*p, "test.b3d"));
  struct Case {
    const char* what;
    engine::Controls controls;
    const char* anim;
    double speed;
  };
  engine::Controls walk, dig, both, sneak;
  walk.up = true;
  dig.dig = true;
  both.left = both.dig = true;
  sneak.down = sneak.sneak = true;
  // Sneaking backwards still plays "walk", at 20 / 2 = 10.
  const Case cases[] = {
      {"walking", walk, "walk", 20},   {"digging", dig, "mine", 20},
      {"both", both, "walk_mine", 20}, {"sneaking", sneak, "walk", 10},
      {"nothing", {}, "stand", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.server().players().set_controls(*p, c.controls);
    w.world().step();
    EXPECT_EQ(vp().animation_of(*p), c.anim);
    EXPECT_EQ(p->get_animation().speed, c.speed);
  }
  // A seated player keeps what the caller set.
  vp().player_attached["ana"] = true;
  // The seat stops only the automatic choice; a direct call still takes effect.
  ASSERT_TRUE(vp().player_set_animation(*p, "sit", 30));
  // Walking controls would bring back "walk" on the next step if the seat were ignored.
  w.server().players().set_controls(*p, walk);
  w.world().step();
  EXPECT_EQ(vp().animation_of(*p), "sit");
  EXPECT_EQ(p->get_animation().from, 50);
  vp().player_attached["ana"] = false;
  w.world().step();
  EXPECT_EQ(vp().animation_of(*p), "walk");
  EXPECT_FALSE(vp().player_set_animation(*p, "fly"));
}

}  // namespace
}  // namespace survival
