/*
 * Checks the redstone torch as an inverter on a stone block that a lever powers, and the block of
 * redstone as a constant source. The fixture sets the stone and the lever, and switch_input()
 * flips the lever and steps the world so that the torch can answer. The tests cover placing on a
 * powered support, the directions and strength of the output, burning out with its cool-off, and
 * the drops, names and recipes. Lamps show weak power, while a stone above the torch shows whether
 * power is passed on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_torch/ohmlinks_torch.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using namespace ohmlinks_torch;
using ohmlinks_lightstone::kLampOff;
using ohmlinks_lightstone::kLampOn;
constexpr const char* kStone = "vkr_core:stone";
// The lever's off name. Comparing the block at kLeverAt with it tells whether the input is on.
constexpr const char* kLever = "ohmlinks_walllever:wall_lever_off";

// A stone block at kBase; a lever on its +X face powers it strongly when flipped on.
class Torch : public testing::SignalScene {
 protected:
  const v3i kSupport = kBase, kTorch = kBase + kY, kLeverAt = kBase + kX;
  void SetUp() override {
    SignalScene::SetUp();
    set(kSupport, kStone);
    set(kLeverAt, kLever, 3);  // facing -X: into the stone
  }
  // Flips the lever and lets the change reach the torch.
  void switch_input() {
    flip(kLeverAt);
    w->world().step(2);
  }
};

TEST_F(Torch, PlacedOnAPoweredBlockItGoesDark) {
  place(kTorch, kTorchOn, 1);
  w->world().step(3);
  EXPECT_EQ(at(kTorch), kTorchOn);  // an unpowered support leaves it lit
  // The torch is taken away before the lever is flipped, so the next one meets a support that is
  // powered already and cannot have been switched by the change itself.
  s().map().remove_block(kTorch);

  switch_input();
  place(kTorch, kTorchOn, 1);
  EXPECT_TRUE(step_until(kTorch, kTorchOff, 0.2));
  switch_input();  // the power goes: it lights again
  EXPECT_EQ(at(kTorch), kTorchOn);
}

TEST_F(Torch, PowersEveryFaceButItsSupportAndTheBlockAboveStrongly) {
  // One cell to ask about, as an offset from the torch; spread tells strong power, which a block
  // passes on, from weak.
  struct Probe {
    v3i off;
    bool powered, spread;
  };
  struct Case {
    const char* what;
    uint8_t mount;
    v3i support;
    std::vector<Probe> probes;  // a lamp there, or stone at the support and above
  };
  const Case cases[] = {
      {"floor",
       1,
       -kY,
       {{kX, true, false},
        {-kX, true, false},
        {kZ, true, false},
        {-kZ, true, false},
        {-kY, false, false},
        {kY, true, true}}},
      {"wall, support at -x",
       3,
       -kX,
       {{-kY, true, false}, {kX, true, false}, {-kX, false, false}, {kY, true, true}}},
      {"wall, support at +z", 4, kZ, {{-kZ, true, false}, {kZ, false, false}}},
      {"wall, support at -z", 5, -kZ, {{kZ, true, false}, {-kZ, false, false}}},
      {"wall, support at +x", 2, kX, {{-kX, true, false}, {kX, false, false}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The torches stand 4 apart along Z and a case reaches one block from its torch, so at least
    // one empty cell separates neighbouring cases.
    const v3i t = kBase + v3i{0, 0, 6 + 4 * n++};
    set(t + c.support, kStone);
    set(t, c.mount == 1 ? kTorchOn : kTorchOnWall, c.mount);
    for (const Probe& p : c.probes) {
      // The support keeps its stone. The cell above gets stone instead of a lamp, because strong
      // power is expected there.
      if (p.off != c.support) set(t + p.off, p.off == kY ? kStone : kLampOff);
      Ohmlink::Powered got = o().is_powered(t + p.off);
      EXPECT_EQ(got.powered(), p.powered) << p.off.x << "," << p.off.y << "," << p.off.z;
      EXPECT_EQ(got.spread, p.spread);
    }
  }

  // A stone block set on a lit torch powers the lamp beside it.
  set(kTorch, kTorchOn, 1);
  set(kTorch + kY + kX, kLampOff);
  // The lamp is diagonal to the torch and outside its rules, so it can light only through the
  // stone.
  place(kTorch + kY, kStone);
  EXPECT_TRUE(step_until(kTorch + kY + kX, kLampOn, 0.2));
}

TEST_F(Torch, SwitchedTooFastItBurnsOutAndCoolsOff) {
  struct Case {
    const char* what;
    bool input_on_at_the_end;
    const char* after_cooloff;
  };
  // The input at the end of the cool-off decides the result: without power the torch relights,
  // with power it stays as the unlit block.
  for (const Case c : {Case{"input off", false, kTorchOn}, Case{"input on", true, kTorchOff}}) {
    SCOPED_TRACE(c.what);
    set(kLeverAt, kLever, 3);
    set(kTorch, kTorchOn, 1);
    w->world().step(2);
    // The logs run on across both cases, so the counts are compared with those taken here and not
    // with zero.
    const size_t hisses = sounds("fire_extinguish_flame");
    const size_t puffs = s().screens().particle_log().items().size();
    // The limit of 40 flips keeps the loop finite; the exact number needed is not tested, and the
    // assertion below reports a torch that never burnt out.
    for (int i = 0; i < 40 && at(kTorch) != kTorchOverheated; ++i) switch_input();
    ASSERT_EQ(at(kTorch), kTorchOverheated);
    // The position is that of kTorch, one above kBase at (4,24,8).
    EXPECT_TRUE(w->world().logged("Node overheats at (4,25,8)"));

    ASSERT_EQ(sounds("fire_extinguish_flame"), hisses + 1);
    const engine::SoundEvent& hiss = s().screens().sound_log().items().back();
    EXPECT_EQ(hiss.spec.gain, 0.02);
    EXPECT_EQ(hiss.distance, 6);
    ASSERT_EQ(s().screens().particle_log().items().size(), puffs + 1);
    EXPECT_EQ(s().screens().particle_log().items().back().def.texture, "tnt_smoke.png");

    // It ignores its input while it cools off.
    const bool on = s().map().get_block(kLeverAt).name != kLever;
    // Where the lever ended up depends on how many flips the burn-out took, so it is flipped once
    // more if it does not match the case.
    if (on != c.input_on_at_the_end) switch_input();
    // The 118 seconds stop short of the 120 of kTorchCooloff, and a further 2.5 pass it, so the
    // end is caught between the two checks.
    w->step_seconds(118);
    EXPECT_EQ(at(kTorch), kTorchOverheated);
    w->step_seconds(2.5);
    EXPECT_EQ(at(kTorch), c.after_cooloff);
    // It shows the inverter's output from then on.
    switch_input();
    // The flip reverses the input, so the torch must now show the opposite of its state after the
    // cool-off.
    EXPECT_EQ(at(kTorch), c.input_on_at_the_end ? kTorchOn : kTorchOff);
  }
}

TEST_F(Torch, EveryVariantDropsTheLitTorchAndAnswersToTheOlderNames) {
  for (const char* name :
       {kTorchOn, kTorchOnWall, kTorchOff, kTorchOffWall, kTorchOverheated, kTorchOverheatedWall})
    EXPECT_EQ(s().interact().drops_for({name, 0, 1}, ""), (std::vector<std::string>{kTorchOn}))
        << name;
  engine::Registry& reg = s().registry();
  for (const char* old : {"ohmlinks:torch", "ohmlinks:ohmlink_torch"})
    EXPECT_EQ(reg.resolve_alias(old), kTorchOn);
  EXPECT_EQ(reg.group_rating(kTorchOff, "not_in_creative_inventory"), 1);
  EXPECT_EQ(reg.item_definition(kTorchOn).description, "Redstone Torch");
}

TEST_F(Torch, TheBlockOfRedstonePowersItsNeighboursWeakly) {
  // Set 6 away from kBase, so that the fixture's lever and stone play no part.
  const v3i b = kBase + v3i{0, 0, 6};
  set(b + kX, kLampOff);
  set(b + kY + kX, kLampOff);
  place(b, kRedstoneBlock);
  EXPECT_TRUE(step_until(b + kX, kLampOn, 0.2));
  place(b + kY, kStone);  // on the block: not strongly powered
  w->world().step(3);
  // This lamp touches the stone but not the block of redstone, so it would light only if the stone
  // were strongly powered.
  EXPECT_EQ(at(b + kY + kX), kLampOff);
  EXPECT_FALSE(o().is_powered(b + kY + kX).powered());
  // The definition does not set this group itself; it has to be there once registration is
  // complete.
  EXPECT_GT(s().registry().group_rating(kRedstoneBlock, "opaque"), 0);

  engine::Crafting& c = s().crafting();
  const engine::ItemStack dust("ohmlinks:redstone");
  // The grid is filled with the dust under another name than the recipe uses, so both must lead to
  // the same item.
  EXPECT_EQ(c.craft_result(engine::CraftMethod::Normal, 3, std::vector<engine::ItemStack>(9, dust))
                .first.item.to_string(),
            kRedstoneBlock);
  EXPECT_EQ(c.craft_result(engine::CraftMethod::Normal, 3, {engine::ItemStack(kRedstoneBlock)})
                .first.item.to_string(),
            "ohmlinks:wire_00000000_off 9");
}

}  // namespace
}  // namespace survival
