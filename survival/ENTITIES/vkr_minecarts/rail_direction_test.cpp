/*
 * Lays small groups of rails on the test floor and checks which way get_rail_direction leads from
 * a cell for a given heading, steering key and rail type. The fixture registers a second rail
 * block of type 2 as the world opens, so a layout can mix it with the game's own rails of type 1.
 * A table drives the layouts through one world, each on its own patch of floor. Two shorter tests
 * cover the type filter and the static helpers, which need no world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/players/player.h"
#include "survival/ENTITIES/vkr_minecarts/minecarts_testing.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;

constexpr const char* kOtherRail = "test_rails:other_rail";

// A rail of another rail type beside the game's own.
class RailDirection : public testing::RailScene {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions o;
    // register_rail runs this callback after it has filled in the shared groups, so the 2 replaces
    // the default 1.
    o.game_package = [](Game& game) {
      game.vkr_minecarts->register_rail(
          std::string(":") + kOtherRail, {"other.png"},
          [](engine::NodeDef& d) { d.groups["connect_to_raillike"] = 2; }, false);
    };
    open_rails(o);
  }
};

TEST_F(RailDirection, SmallTrackLayouts) {
  enum Key { kNone, kLeft, kRight };
  struct Case {
    const char* layout;
    std::vector<v3i> rails;  // relative to the cart's cell
    v3f dir;
    v3f expected;
    Key key = kNone;
    const char* rail = vkr_minecarts::kRail;
  };
  const std::vector<v3i> cross = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  // In "curve to the right", heading (1,0,0) finds no rail ahead; the rail behind at (-1,0,0)
  // allows turns, left (0,0,1) is empty, so right (0,0,-1) wins. In "the driver steers left on a
  // straight" nothing lies behind, so the left wish is skipped and ahead answers.
  const Case cases[] = {
      {"straight", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {1, 0, 0}, {1, 0, 0}},
      {"straight backwards", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {-1, 0, 0}, {-1, 0, 0}},
      {"end of the track", {{-1, 0, 0}, {0, 0, 0}}, {1, 0, 0}, {0, 0, 0}},
      {"lone rail", {{0, 0, 0}}, {0, 0, 1}, {0, 0, 0}},
      {"across a straight track", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 0, 1}, {0, 0, 0}},
      {"a track end wished at from its side", {{0, 0, 0}, {1, 0, 0}}, {0, 0, -1}, {0, 0, 0}},
      {"no rail in the cell", {{1, 0, 0}}, {1, 0, 0}, {0, 0, 0}},
      {"curve to the left", {{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, {1, 0, 0}, {0, 0, 1}},
      {"curve to the right", {{-1, 0, 0}, {0, 0, 0}, {0, 0, -1}}, {1, 0, 0}, {0, 0, -1}},
      {"curve along z", {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}}, {0, 0, 1}, {1, 0, 0}},
      {"slope up", {{0, 0, 0}, {1, 1, 0}}, {1, 0, 0}, {1, 1, 0}},
      {"slope down", {{0, 0, 0}, {0, -1, -1}}, {0, 0, -1}, {0, -1, -1}},
      {"level before slope", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1, 0, 0}, {1, 0, 0}},
      {"T-junction from the stem turns left",
       {{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, -1}},
       {1, 0, 0},
       {0, 0, 1}},
      {"T-junction from the stem along -z turns left",
       {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
       {0, 0, -1},
       {1, 0, 0}},
      {"T-junction along the bar goes straight",
       {{0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
       {0, 0, 1},
       {0, 0, 1}},
      {"crossing along x", cross, {1, 0, 0}, {1, 0, 0}},
      {"crossing along z", cross, {0, 0, -1}, {0, 0, -1}},
      {"the driver steers right at a crossing", cross, {1, 0, 0}, {0, 0, -1}, kRight},
      {"the driver steers left at a crossing", cross, {1, 0, 0}, {0, 0, 1}, kLeft},
      {"the driver steers left at a T-junction along the bar",
       {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
       {1, 0, 0},
       {0, 0, 1},
       kLeft},
      {"the driver steers left on a straight", {{0, 0, 0}, {1, 0, 0}}, {1, 0, 0}, {1, 0, 0}, kLeft},
      {"rails of another type do not count",
       {{0, 0, 0}, {1, 0, 0}},
       {1, 0, 0},
       {0, 0, 0},
       kNone,
       kOtherRail},
      {"no way for a diagonal wish", cross, {1, 0, 1}, {0, 0, 0}},
      {"no way for a standing wish", cross, {0, 0, 0}, {0, 0, 0}},
  };
  // Places the cases nine to a row, four cells apart: n = 9 starts the second row at x -16, z -12.
  // Layouts reach one cell out, so an empty cell stays between neighbours and no case sees
  // another's rails.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // Each layout in a fresh part of the floor.
    const v3i at = kBase + v3i{-16 + 4 * (n % 9), 0, -16 + 4 * (n / 9)};
    ++n;
    // The cart's own cell keeps the game's rail even here. Otherwise the lookup would stop at that
    // cell and the neighbour's type would go untested.
    const bool other = std::string(c.rail) == kOtherRail;
    for (const v3i& r : c.rails)
      set(at + r, other && r != v3i{0, 0, 0} ? c.rail : vkr_minecarts::kRail);
    engine::Controls ctrl;
    ctrl.left = c.key == kLeft;
    ctrl.right = c.key == kRight;
    // The point is off the cell's centre on purpose, since carts ask from anywhere within a cell.
    const auto [dir, sw] = mc().get_rail_direction(v3f(at) + v3f{0.2, 0.1, -0.3}, c.dir,
                                                   c.key == kNone ? nullptr : &ctrl, 7, 1);
    EXPECT_EQ(dir, c.expected);
    EXPECT_EQ(sw, 7);  // the switch value is handed back
  }
}

TEST_F(RailDirection, OnlyRailsOfTheGivenTypeLead) {
  const v3i at = kBase + v3i{0, 1, 0};
  set(at, kOtherRail);
  set(at + kX, kOtherRail);
  // The same two rails lead for type 2 and give no way for type 1.
  EXPECT_EQ(mc().get_rail_direction(v3f(at), {1, 0, 0}, nullptr, 0, 2).first, (v3f{1, 0, 0}));
  EXPECT_EQ(mc().get_rail_direction(v3f(at), {1, 0, 0}, nullptr, 0, 1).first, (v3f{0, 0, 0}));
  EXPECT_TRUE(mc().is_rail(at));
  EXPECT_TRUE(mc().is_rail(at, 2));
  EXPECT_FALSE(mc().is_rail(at, 1));
  EXPECT_FALSE(mc().is_rail(at + kY));
}

TEST(RailDirectionHelpers, VelocityToDirAndSign) {
  struct Case {
    v3f v, dir;
  };
  // Ties matter here: (2,2,0) gives x, because the vertical axis wins only when strictly larger
  // than both others.
  for (const Case& c : {Case{{3, 0, 0}, {1, 0, 0}}, Case{{-0.2, 0, 0.1}, {-1, 0, 0}},
                        Case{{0.5, 0, -2}, {0, 0, -1}}, Case{{2, 2, 0}, {1, 0, 0}},
                        Case{{0, -3, 1}, {0, -1, 0}}, Case{{0, 0, 0}, {0, 0, 0}}})
    EXPECT_EQ(VkrMinecarts::velocity_to_dir(c.v), c.dir) << c.v.x << " " << c.v.y << " " << c.v.z;
  EXPECT_EQ(VkrMinecarts::get_sign(-0.01), -1);
  EXPECT_EQ(VkrMinecarts::get_sign(0), 0);
  EXPECT_EQ(VkrMinecarts::get_sign(12), 1);
}

}  // namespace
}  // namespace survival
