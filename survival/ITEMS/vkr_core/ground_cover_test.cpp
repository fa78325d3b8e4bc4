/*
 * Builds small block scenes in a generated world and checks how ground cover spreads, dies, turns
 * snowy and melts. Each test calls open() first, which creates the world with the wanted biome
 * type and sets the clock to noon; build() then lays out a scene around a centre. Rules are
 * exercised in two ways: run_rule_now applies one rule to one cell directly, while step_with_rules
 * advances the clock with controlled dice to test intervals and chances. Other tests act through a
 * joined player, so that the place hook and the snow handlers take part.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

const engine::v3i kP{0, 30, 0};  // the block a rule acts on
const engine::v3i kUp{0, 1, 0};
constexpr const char* kDirt = "vkr_core:dirt";
constexpr const char* kGrass = "vkr_core:dirt_with_grass";
constexpr const char* kDryGrass = "vkr_core:dirt_with_dry_grass";
constexpr const char* kMycelium = "vkr_core:mycelium";
constexpr const char* kPath = "vkr_core:grass_path";
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kWater = "vkr_core:water_source";

// One block of a scene; because positions are relative, the same scene can be built around any
// centre.
struct Placed {
  engine::v3i offset;  // from the scene's centre
  const char* block;
};

// The world is held by pointer because its biome type is chosen per test in open(); the helpers
// s(), at() and set() need that call to have been made.
class GroundCover : public ::testing::Test {
 protected:
  void open(const std::string& biome_type = "medium") {
    w = std::make_unique<testing::SurvivalWorld>(testing::ground_world(biome_type));
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    s().clock().set_time_of_day(0.5);  // noon: full daylight
  }
  engine::Server& s() { return w->server(); }
  std::string at(engine::v3i pos) { return s().map().get_block(pos).name; }
  // Setting a block also brings its construct handling into play, which tests rely on: grass set
  // in a hot biome turns dry, and snow makes the grass below it snowy.
  void set(engine::v3i pos, const std::string& name) {
    s().map().set_block(pos, engine::Node{name, 0, 0});
  }
  // Clears the scene around the centre and sets its blocks in order.
  void build(engine::v3i centre, const std::vector<Placed>& blocks) {
    testing::clear_scene(*w, centre);
    // Order matters, since a later block at the same offset replaces an earlier one. The lamp at
    // {0, 2, 0} takes the place of the top stone of kShade in this way.
    for (const Placed& b : blocks) set(centre + b.offset, b.block);
  }
  // Steps the clock with every draw of the named rules succeeding (the others never act),
  // noting the chance each draw was made with.
  void step_with_rules(double seconds, std::vector<std::string> labels) {
    // The dice stay installed after this function returns, so labels is captured by value; a
    // reference would dangle. A later call replaces them.
    s().rules().set_rule_dice(
        [this, labels](const engine::TimedRule& rule, engine::v3i, int chance) {
          // Recorded before the decision, so the chance is known even for rules whose draw is made
          // to fail.
          chances[rule.label] = chance;
          return std::find(labels.begin(), labels.end(), rule.label) != labels.end();
        });
    w->step_seconds(seconds);
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  // Last chance seen for each rule label, filled by the dice of step_with_rules.
  std::map<std::string, int> chances;
};

// Four stone blocks around the cell above the dirt and one on top: it gets no light.
const std::vector<Placed> kShade = {{{1, 1, 0}, kStone},
                                    {{-1, 1, 0}, kStone},
                                    {{0, 1, 1}, kStone},
                                    {{0, 1, -1}, kStone},
                                    {{0, 2, 0}, kStone}};

// Takes the first list by value and appends the second, so the shared kShade stays unchanged and
// the blocks of b are set last.
std::vector<Placed> with(std::vector<Placed> a, const std::vector<Placed>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(GroundCover, DirtTakesANearbyCoverInLight) {
  struct Case {
    const char* what;
    std::vector<Placed> scene;  // besides the dirt at the centre
    const char* result;
  };
  // The offsets probe the search area, one cell sideways, one down and three up: grass at y+3 or
  // y-1 reaches the dirt, while grass at y-2 or two cells aside does not. The shade cases probe
  // the two light limits, 4 above the dirt and 9 above the source.
  const Case cases[] = {
      {"grass beside it", {{{1, 0, 0}, kGrass}}, kGrass},
      {"dry grass beside it in a green biome", {{{-1, 0, 1}, kDryGrass}}, kGrass},
      {"grass three layers above", {{{1, 3, 0}, kGrass}}, kGrass},
      {"grass one layer below", {{{0, -1, 1}, kGrass}}, kGrass},
      {"grass two layers below", {{{1, -2, 0}, kGrass}}, kDirt},
      {"grass two cells away", {{{2, 0, 0}, kGrass}}, kDirt},
      {"only snow-covered grass", {{{1, 0, 0}, "vkr_core:dirt_with_grass_snow"}}, kDirt},
      {"water above", {{{1, 0, 0}, kGrass}, {{0, 1, 0}, kWater}}, kDirt},
      {"an opaque block above", {{{1, 0, 0}, kGrass}, {{0, 1, 0}, "vkr_core:cobble"}}, kDirt},
      {"a plant above", {{{1, 0, 0}, kGrass}, {{0, 1, 0}, testing::kFlower}}, kGrass},
      {"no light above the dirt, grass beside it in light", with(kShade, {{{1, -1, 0}, kGrass}}),
       kDirt},
      {"a lamp in the shade", with(kShade, {{{1, -1, 0}, kGrass}, {{0, 2, 0}, testing::kLamp}}),
       kGrass},
      {"the grass itself in the dark", {{{1, 0, 0}, kGrass}, {{1, 1, 0}, kStone}}, kDirt},
      {"mycelium beside it", {{{0, 0, -1}, kMycelium}}, kMycelium},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(kP, with({{{0, 0, 0}, kDirt}}, c.scene));
    // The rule counts as run even when it leaves the dirt alone, so the assertion holds for the
    // kDirt results too.
    ASSERT_TRUE(s().rules().run_rule_now(kSpreadRule, kP));
    EXPECT_EQ(at(kP), c.result);
  }
}

// The grown kind comes from the biome at the dirt and not from the source block; the table above
// shows the reverse, where dry grass in a green biome spreads as green grass.
TEST_F(GroundCover, SpreadInAHotBiomeGivesDryGrass) {
  open("hot");
  build(kP, {{{0, 0, 0}, kDirt}, {{1, 0, 0}, kGrass}});
  EXPECT_EQ(at(kP + engine::v3i{1, 0, 0}),
            kDryGrass);  // set in a hot biome, the grass turned dry at once
  ASSERT_TRUE(s().rules().run_rule_now(kSpreadRule, kP));
  EXPECT_EQ(at(kP), kDryGrass);
}

TEST_F(GroundCover, SpreadingGrassTurnsSnowyUnderSnow) {
  open();
  // Snow is neither opaque nor liquid, so it does not stop the spread. The rule sets plain grass,
  // and the construct handler turns it snowy at once because of the cover above.
  build(kP, {{{0, 0, 0}, kDirt}, {{1, 0, 0}, kGrass}, {{0, 1, 0}, "vkr_core:snow"}});
  ASSERT_TRUE(s().rules().run_rule_now(kSpreadRule, kP));
  EXPECT_EQ(at(kP), "vkr_core:dirt_with_grass_snow");
}

TEST_F(GroundCover, MyceliumUprootsThePlantOnTheDirtItCovers) {
  open();
  build(kP, {{{0, 0, 0}, kDirt}, {{1, 0, 0}, kMycelium}, {{0, 1, 0}, testing::kFlower}});
  // The rule sets the mycelium first and then digs the plant above, which is why the flower is
  // found as a dropped item and not just removed.
  ASSERT_TRUE(s().rules().run_rule_now(kSpreadRule, kP));
  EXPECT_EQ(at(kP), kMycelium);
  EXPECT_EQ(at(kP + kUp), "air");
  EXPECT_EQ(testing::dropped_items(*w, kP + kUp, 0.6), std::vector<std::string>{testing::kFlower});
  // Grass leaves the plant standing.
  build(kP, {{{0, 0, 0}, kDirt}, {{1, 0, 0}, kGrass}, {{0, 1, 0}, testing::kFlower}});
  ASSERT_TRUE(s().rules().run_rule_now(kSpreadRule, kP));
  EXPECT_EQ(at(kP), kGrass);
  EXPECT_EQ(at(kP + kUp), testing::kFlower);
}

TEST_F(GroundCover, CoversDieUnderOpaqueBlocksAndLiquidsAndPathsUnderSolidBlocks) {
  struct Case {
    const char* rule;
    const char* block;
    const char* above;
    const char* result;
  };
  const Case cases[] = {
      {kDarknessRule, kGrass, kStone, kDirt},
      {kDarknessRule, kMycelium, "vkr_core:sandstone", kDirt},
      {kDarknessRule, kDryGrass, kWater, kDirt},
      {kDarknessRule, kGrass, testing::kFlower, kGrass},
      {kDarknessRule, kGrass, "air", kGrass},
      {kDarknessRule, kGrass, kPath, kGrass},  // neither opaque nor a liquid
      {kGrassPathRule, kPath, kStone, kDirt},
      {kGrassPathRule, kPath, kGrass, kDirt},
      {kGrassPathRule, kPath, kPath, kPath},  // not solid
      {kGrassPathRule, kPath, kWater, kPath},
      {kGrassPathRule, kPath, "air", kPath},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.block + " under " + c.above);
    // The upper block is set first, so the tested block arrives beneath it and is then left for
    // the rule to change.
    build(kP, {{{0, 1, 0}, c.above}, {{0, 0, 0}, c.block}});
    ASSERT_TRUE(s().rules().run_rule_now(c.rule, kP));
    EXPECT_EQ(at(kP), c.result);
  }
}

TEST_F(GroundCover, ACellAboveThatIsNotLoadedLeavesTheBlockAlone) {
  open();
  // The top cell of the generated chunk; the section above it was never generated.
  const engine::v3i top{0, 47, 0};
  w->world().activate_area(top, top);
  // A precondition of the test: if the cell above were loaded, the checks below would show nothing
  // about missing neighbours.
  ASSERT_EQ(at(top + kUp), "ignore");
  // Darkness and grass path test for "ignore" by name, whereas spread has to stop at its cover or
  // light check. Grass is set beside the block in each round, so the dirt does not stay bare for
  // lack of a source.
  for (const auto& [rule, block] :
       {std::pair{kDarknessRule, kGrass}, std::pair{kGrassPathRule, kPath},
        std::pair{kSpreadRule, kDirt}}) {
    SCOPED_TRACE(rule);
    set(top + engine::v3i{1, 0, 0}, kGrass);
    set(top, block);
    ASSERT_TRUE(s().rules().run_rule_now(rule, top));
    EXPECT_EQ(at(top), block);
  }
}

// Steps through the intervals in one world: darkness acts at 8 s and spread at 30 s, so the totals
// of 7.9, 8.1 and 30.1 s fall just before or after them.
TEST_F(GroundCover,
       GrassUnderStoneDiesOnlyThroughTheDarknessRuleAndSnowyGrassNeitherSpreadsNorDies) {
  open();
  const engine::v3i grass = kP, snowy = kP + engine::v3i{0, 0, 3};
  // Each build clears the area around its centre, so the scenes lie 14 cells apart, far beyond the
  // one cell sideways that spread searches.
  const engine::v3i dirt_by_grass = kP + engine::v3i{14, 0, 0},
                    dirt_by_snowy = kP + engine::v3i{28, 0, 0};
  build(kP, {{{0, 0, 0}, kGrass}, {{0, 0, 3}, "vkr_core:dirt_with_grass_snow"}});
  build(dirt_by_grass, {{{0, 0, 0}, kDirt}, {{1, 0, 0}, kGrass}});
  build(dirt_by_snowy, {{{0, 0, 0}, kDirt}, {{1, 0, 0}, "vkr_core:dirt_with_grass_snow"}});

  // A player sets stone on both: the place hook leaves grass alone.
  engine::Player& p = w->join("ana", engine::v3f(kP) + engine::v3f{-2, 0, 1.5});
  for (engine::v3i pos : {grass, snowy}) {
    testing::wield(p, engine::ItemStack(kStone, 3));
    ASSERT_TRUE(s().interact().secondary(p, engine::PointedThing::node(pos, pos + kUp)));
    ASSERT_EQ(at(pos + kUp), kStone);
  }
  EXPECT_EQ(at(grass), kGrass);

  step_with_rules(7.9, {kDarknessRule, kSpreadRule});
  // Still grass just before the interval ends, although the dice would let the rule act.
  EXPECT_EQ(at(grass), kGrass);
  step_with_rules(0.2, {kDarknessRule, kSpreadRule});
  EXPECT_EQ(at(grass), kDirt);
  EXPECT_EQ(chances[kDarknessRule], 50);

  step_with_rules(22, {kDarknessRule, kSpreadRule});  // 30.1 s in all
  EXPECT_EQ(at(dirt_by_grass), kGrass);
  EXPECT_EQ(chances[kSpreadRule], 20);
  // Snow-covered grass is no source for spread, so this dirt stays bare although the same run
  // turned the other dirt to grass.
  EXPECT_EQ(at(dirt_by_snowy), kDirt);
  EXPECT_EQ(at(snowy), "vkr_core:dirt_with_grass_snow");
}

// Covers the place hook, which acts during placement without any rule being run. A grass path is
// not solid, yet it turns the path below into dirt because the hook also accepts blocks of the
// "dirtifier" group; grass stays, since it is not ground that the hook changes.
TEST_F(GroundCover, BlocksPlacedOnAGrassPathOrFarmlandTurnItIntoDirtAtOnce) {
  struct Case {
    const char* below;
    const char* placed;
    const char* result;
  };
  const Case cases[] = {
      {kPath, kStone, kDirt},
      {kPath, "vkr_core:sandstone", kDirt},
      {kPath, kPath, kDirt},
      {kPath, "vkr_farming:soil", kDirt},
      {kPath, testing::kFlower, kPath},
      {"vkr_farming:soil", kStone, kDirt},
      {kGrass, kStone, kGrass},
      {kGrass, kPath, kGrass},
  };
  open();
  build(kP, {});
  engine::Player& p = w->join("ana", engine::v3f(kP + engine::v3i{-2, 0, 0}));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.placed) + " on " + c.below);
    set(kP + kUp, "air");
    set(kP, c.below);
    testing::wield(p, engine::ItemStack(c.placed, 2));
    ASSERT_TRUE(s().interact().secondary(p, engine::PointedThing::node(kP, kP + kUp)));
    // Checked first, because the ground result would mean little if the placement itself had
    // failed.
    ASSERT_EQ(at(kP + kUp), c.placed);
    EXPECT_EQ(at(kP), c.result);
  }
}

// Melting needs block light of 12 and is read as if at midnight, so the noon sun of open() does
// not count. Lamp light falls by one per cell: 13 beside it, 12 at two cells and 11 at three,
// which is too weak. Two layers of snow stay even at 13, because the rule lists the single layer
// and ice as its blocks.
TEST_F(GroundCover, StrongBlockLightMeltsOneLayerOfTopSnowAndIce) {
  struct Case {
    const char* what;
    const char* block;
    int lamp_distance;  // 0: no lamp
    bool melts;
  };
  const Case cases[] = {
      {"ice beside a lamp (13)", "vkr_core:ice", 1, true},
      {"top snow two cells from a lamp (12)", "vkr_core:snow", 2, true},
      {"top snow three cells from a lamp (11)", "vkr_core:snow", 3, false},
      {"ice in sunlight", "vkr_core:ice", 0, false},
      {"top snow in sunlight", "vkr_core:snow", 0, false},
      {"two layers of top snow beside a lamp", "vkr_core:snow_2", 1, false},
  };
  open();
  std::vector<engine::v3i> cells;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Twelve cells between centres keep the lamps from disturbing other cases: the lamp three
    // cells out in the third case is nine from the next centre, where its light is down to 5.
    const engine::v3i centre = kP + engine::v3i{static_cast<int>(i) * 12, 0, 0};
    // The grass goes in before the snow, so that the snow finds ground to turn snowy when it is
    // set.
    std::vector<Placed> scene = {{{0, -1, 0}, kGrass}, {{0, 0, 0}, c.block}};
    if (c.lamp_distance) scene.push_back({{c.lamp_distance, 0, 0}, testing::kLamp});
    build(centre, scene);
    cells.push_back(centre);
  }
  // Just past one interval of 16 s, so the rule has run once on its own schedule with its draws
  // succeeding.
  step_with_rules(16.1, {kMeltingRule});
  EXPECT_EQ(chances[kMeltingRule], 8);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(at(cells[i]), c.melts ? "air" : c.block);  // melted ice leaves no water
    // The ground under top snow is snowy while the snow lies and clear once it melted.
    const bool snow = std::string(c.block).rfind("vkr_core:snow", 0) == 0;
    // Ice does not change the grass below it, so the snowy form is expected solely under snow that
    // has not melted.
    EXPECT_EQ(at(cells[i] - kUp), snow && !c.melts ? "vkr_core:dirt_with_grass_snow" : kGrass);
  }
}

// Follows one cover through placing, replacing and digging. The handler that runs after a cover is
// gone looks at what took its place, so the change to snow_2 keeps the ground snowy and the dig to
// air clears it.
TEST_F(GroundCover, TopSnowMakesTheGroundSnowyUntilTheLastSnowIsDug) {
  open();
  // The player stands higher than the snow, so that looking at its cell meets its thin layer.
  build(kP, {{{0, 0, 0}, kGrass}, {{-1, 1, 0}, kStone}});
  engine::Player& p = w->join("ana", engine::v3f(kP) + engine::v3f{-1, 1.5, 0});
  testing::wield(p, engine::ItemStack("vkr_core:snow", 3));
  ASSERT_TRUE(s().interact().secondary(p, engine::PointedThing::node(kP, kP + kUp)));
  ASSERT_EQ(at(kP + kUp), "vkr_core:snow");
  EXPECT_EQ(at(kP), "vkr_core:dirt_with_grass_snow");
  // Snow replaced by more snow keeps the ground snowy.
  set(kP + kUp, "vkr_core:snow_2");
  EXPECT_EQ(at(kP), "vkr_core:dirt_with_grass_snow");
  testing::wield(p, engine::ItemStack("vkr_tools:shovel_iron"));
  ASSERT_TRUE(testing::dig_as_player(*w, p, kP + kUp).dug);
  EXPECT_EQ(at(kP + kUp), "air");
  EXPECT_EQ(at(kP), kGrass);
}

// Compares the registered values directly, including catch_up, which the stepping tests do not
// check. Changing a number in load_ground_cover_rules means changing this table, and for an
// interval or chance also the step lengths and chances expected above.
TEST_F(GroundCover, TheRulesRunAtTheirIntervalsAndChances) {
  struct Case {
    const char* label;
    double interval;
    int chance;
    bool catch_up;
  };
  const Case cases[] = {
      {kSpreadRule, 30, 20, false},
      {kDarknessRule, 8, 50, false},
      {kGrassPathRule, 8, 50, true},
      {kMeltingRule, 16, 8, true},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<engine::TimedRule>& rules = s().rules().timed_rules();
    const auto it = std::find_if(rules.begin(), rules.end(),
                                 [&c](const engine::TimedRule& r) { return r.label == c.label; });
    // Stops before the iterator is dereferenced when no rule carries the label.
    ASSERT_NE(it, rules.end());
    EXPECT_EQ(it->interval, c.interval);
    EXPECT_EQ(it->chance, c.chance);
    EXPECT_EQ(it->catch_up, c.catch_up);
  }
}

}  // namespace
}  // namespace survival
