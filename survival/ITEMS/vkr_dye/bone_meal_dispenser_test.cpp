// Bone meal in a powered dispenser: it fertilizes the block below the air in front, or the
// plant in front, uses the bone meal only when that took effect (in creative mode too), and
// does nothing in front of a solid block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/players/inventories.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/signal_scene.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;

constexpr const char* kBoneMeal = "vkr_dye:white";
constexpr const char* kGrass = "vkr_core:dirt_with_grass";

// A dispenser at kBase facing 0 throws toward -Z; a lever beside it powers it.
class BoneMealDispenser : public testing::SignalScene {
 protected:
  const v3i kD = kBase, kFront = kBase - kZ, kLever = kBase + kX;
  void SetUp() override {}
  void open_scene(bool creative) {
    testing::SurvivalWorldOptions o =
        testing::with_standins({{"creative_mode", creative ? "true" : "false"}});
    open(o);
    place(kD, vkr_dispensers::kDispenser, 0);
    lever(kLever);
  }
  engine::Inventory& slots() { return s().map().meta(kD)->inventory(); }
  void pulse() {
    flip(kLever);
    w->world().step(3);
    flip(kLever);
    w->world().step(3);
  }
  // The plants in the layer of the cell in front, within two cells of it.
  int plants_in_front_layer() {
    int n = 0;
    for (int x = -2; x <= 2; ++x)
      for (int z = -2; z <= 2; ++z)
        if (at(kFront + v3i{x, 0, z}).rfind("vkr_flowers:", 0) == 0) ++n;
    return n;
  }
};

TEST_F(BoneMealDispenser, FertilizesTheBlockBelowTheAirInFrontOrThePlantInFront) {
  struct Case {
    const char* what;
    bool creative;
    const char* below_front;  // the block under the cell in front
    const char* front;        // the block in front
    const char* after;        // the block in front after a pulse ("": as before)
    bool plants;              // plants grew in the front layer
    bool used;
  } cases[] = {
      {"air over a grass block", false, kGrass, "air", "", true, true},
      {"air over a grass block in creative mode", true, kGrass, "air", "", true, true},
      {"ripening wheat in front", false, "vkr_farming:soil_wet", "vkr_farming:wheat_6",
       "vkr_farming:wheat", false, true},
      {"ripening wheat in creative mode", true, "vkr_farming:soil_wet", "vkr_farming:wheat_6",
       "vkr_farming:wheat", false, true},
      {"mature wheat in front", false, "vkr_farming:soil_wet", "vkr_farming:wheat", "", false,
       false},
      {"air over stone", false, "vkr_core:stone", "air", "", false, false},
      {"a grass block in front", false, "vkr_core:stone", kGrass, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_scene(c.creative);
    // Grass blocks all around below the front layer, the named block below the front.
    for (int x = -2; x <= 2; ++x)
      for (int z = -2; z <= 2; ++z)
        if (kFront + v3i{x, -1, z} != kD - kY && kFront + v3i{x, -1, z} != kLever - kY)
          set(kFront + v3i{x, -1, z}, c.below_front == std::string(kGrass) ? kGrass : "air");
    set(kFront - kY, c.below_front);
    set(kFront, c.front);
    slots().set_stack("main", 0, ItemStack(kBoneMeal, 3));
    pulse();
    if (c.plants)
      EXPECT_GT(plants_in_front_layer(), 0);  // the cell in front among them, now and then
    else
      EXPECT_EQ(at(kFront), *c.after ? c.after : c.front);
    if (!c.plants && std::string(c.front) == "air") {
      EXPECT_EQ(plants_in_front_layer(), 0);
    }
    EXPECT_EQ(slots().get_stack("main", 0), ItemStack(kBoneMeal, c.used ? 2 : 3));
    EXPECT_TRUE(testing::dropped_items(*w, kFront, 1.5).empty());
  }
}

}  // namespace
}  // namespace survival
