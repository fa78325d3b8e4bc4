/*
 * Gives each test a new world with one joined player and checks how that player looks after
 * joining, after key input, at health 0, while attached, after direct calls to the look setters
 * and after leaving. Input goes in through the server's players, and one world step then lets the
 * per-step hook choose an animation. Results are read in two places, the player's own properties
 * and animation and the record that player_get_animation returns. The look carries over from step
 * to step, so the order of checks within a test matters.
 */
#include <gtest/gtest.h>

#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::Animation;
using engine::Controls;

class PlayerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with p still null.
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
  }
  Default& d() { return *w.game().default_; }
  // Held keys reach the animation only in a step, so one step follows each change before the
  // caller looks at the result.
  void controls(const Controls& c) {
    ASSERT_TRUE(w.server().players().set_controls(*p, c));
    w.step();
  }
  testing::TutorialWorld w;
  engine::Player* p = nullptr;
};

TEST_F(PlayerModel, AJoiningPlayerStandsInTheCharacterModel) {
  EXPECT_EQ(p->get_properties().visual, "mesh");
  EXPECT_EQ(p->get_properties().mesh, "character.b3d");
  EXPECT_EQ(p->get_properties().textures, (std::vector<std::string>{"character.png"}));
  EXPECT_EQ(p->get_animation(), (Animation{0, 79, 30, 0, true}));
  const PlayerAnimation a = d().player_get_animation(*p);
  EXPECT_EQ(a.model, "character.b3d");
  EXPECT_EQ(a.animation, "stand");
  EXPECT_FALSE(a.textures);
  // at() throws when the name has no entry, so this also demands that joining created one.
  EXPECT_FALSE(d().player_attached.at("ana"));
  ASSERT_TRUE(p->own_view_animation());
  // The four ranges are the ones expected below for standing, walking, digging and walking while
  // digging, with one shared speed of 30.
  EXPECT_EQ(*p->own_view_animation(),
            (engine::OwnViewAnimation{{0, 79}, {168, 187}, {189, 198}, {200, 219}, 30}));
  EXPECT_EQ(w.server().screens().hotbar_background(*p), "gui_hotbar.png");
  EXPECT_EQ(w.server().screens().hotbar_selection(*p), "gui_hotbar_selected.png");
  // Standing still a while keeps the standing animation.
  w.step(5);
  EXPECT_EQ(p->get_animation(), (Animation{0, 79, 30, 0, true}));
}

TEST_F(PlayerModel, ControlsAndHealthChooseTheAnimation) {
  Controls walk, sneak_walk, dig, walk_dig, sneak;
  walk.up = true;
  sneak_walk.left = sneak_walk.sneak = true;
  dig.dig = true;
  walk_dig.right = walk_dig.dig = true;
  sneak.sneak = true;
  struct Case {
    const char* what;
    Controls c;
    Animation want;
  };
  // Each case follows the one before it: a speed change shows only when the animation
  // changes, or while walking when sneak changes.
  const Case cases[] = {
      {"sneaking while walking", sneak_walk, {168, 187, 15, 0, true}},
      {"releasing sneak while walking", walk, {168, 187, 30, 0, true}},
      {"walking and digging", walk_dig, {200, 219, 30, 0, true}},
      {"digging", dig, {189, 198, 30, 0, true}},
      {"standing", {}, {0, 79, 30, 0, true}},
      {"sneaking while standing keeps the speed", sneak, {0, 79, 30, 0, true}},
      {"walking again while sneaking", sneak_walk, {168, 187, 15, 0, true}},
  };
  // The rows must run in table order on the same player. Sneaking while standing leaves 0 to 79 at
  // 30, because neither the animation changes nor the player walks; the next row switches to 168
  // to 187 and so takes the sneaking speed, 15.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controls(c.c);
    EXPECT_EQ(p->get_animation(), c.want);
  }
  // At health 0 the player lies, whatever is held.
  controls(walk_dig);
  p->set_health(0);
  // The keys from the call above are still held, so this step has to prefer health 0 over the 200
  // to 219 range they would choose.
  w.step();
  EXPECT_EQ(p->get_animation(), (Animation{162, 166, 30, 0, true}));
  EXPECT_EQ(d().player_get_animation(*p).animation, "lay");
}

TEST_F(PlayerModel, AnAttachedPlayerKeepsItsAnimation) {
  d().player_attached["ana"] = true;
  Controls walk;
  walk.up = true;
  controls(walk);
  EXPECT_EQ(p->get_animation(), (Animation{0, 79, 30, 0, true}));
  d().player_attached["ana"] = false;
  // The same keys are sent as before and only the flag differs, which shows that the flag alone
  // held the walking animation back.
  controls(walk);
  EXPECT_EQ(p->get_animation(), (Animation{168, 187, 30, 0, true}));
}

TEST_F(PlayerModel, SettingModelsAndTextures) {
  // Starts from an animation other than standing, so that a reset by the repeated model call would
  // show. No step may run before the checks, since the hook would choose standing for a player
  // holding no keys.
  d().player_set_animation(*p, "mine");
  // The model the player has already: nothing changes.
  d().player_set_model(*p, "character.b3d");
  EXPECT_EQ(p->get_animation(), (Animation{189, 198, 30, 0, true}));
  // An animation already playing is not restarted at another speed.
  d().player_set_animation(*p, "mine", 5);
  EXPECT_EQ(p->get_animation().speed, 30);
  d().player_set_textures(*p, std::vector<std::string>{"skin.png"});
  EXPECT_EQ(p->get_properties().textures, (std::vector<std::string>{"skin.png"}));
  EXPECT_EQ(d().player_get_animation(*p).textures, (std::vector<std::string>{"skin.png"}));
  // Passing no textures clears the record only; the properties keep the list last applied.
  d().player_set_textures(*p, std::nullopt);
  EXPECT_FALSE(d().player_get_animation(*p).textures);
  EXPECT_EQ(p->get_properties().textures, (std::vector<std::string>{"skin.png"}));

  // An unregistered model: an upright sprite, and no animation plays afterwards.
  d().player_set_model(*p, "missing.b3d");
  EXPECT_EQ(p->get_properties().visual, "upright");
  EXPECT_EQ(p->get_properties().textures,
            (std::vector<std::string>{"player.png", "player_back.png"}));
  EXPECT_EQ(d().player_get_animation(*p).model, "missing.b3d");
  // Kept for comparison because neither the step hook nor the direct call below may change what
  // was playing.
  const Animation before = p->get_animation();
  Controls walk;
  walk.up = true;
  controls(walk);
  d().player_set_animation(*p, "stand");
  EXPECT_EQ(p->get_animation(), before);
}

TEST_F(PlayerModel, LeavingForgetsTheLook) {
  ASSERT_TRUE(w.server().players().leave("ana"));
  const PlayerAnimation a = d().player_get_animation(*p);
  EXPECT_FALSE(a.model);
  EXPECT_FALSE(a.animation);
  // The attached flag stays.
  EXPECT_EQ(d().player_attached.count("ana"), 1u);
}

}  // namespace
}  // namespace tutorial
