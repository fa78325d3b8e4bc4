// Bone meal as a player uses it on plants: crops, stems, pods, grasses and two-high
// flowers, saplings, small mushrooms and grass blocks, what it keeps and uses up, and the
// protection check; and cocoa beans planting pods.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "engine/testing/fixtures.h"
#include "engine/world/schematic.h"
#include "engine/world/schematics.h"
#include "survival/ITEMS/vkr_dye/vkr_dye.h"
#include "survival/ITEMS/vkr_farming/farming_test_support.h"
#include "survival/ITEMS/vkr_mushrooms/vkr_mushrooms.h"
#include "survival/testing/ground_scene.h"

namespace survival::farming_test {
namespace {

constexpr const char* kBoneMeal = "vkr_dye:white";
constexpr const char* kGrass = "vkr_core:dirt_with_grass";
constexpr const char* kDryGrass = "vkr_core:dirt_with_dry_grass";
constexpr const char* kSnowyGrass = "vkr_core:dirt_with_grass_snow";
constexpr const char* kTallGrass = "vkr_flowers:tallgrass";
constexpr const char* kTrunk = "vkr_core:jungletree";

struct Cell {
  v3i at;  // from the pointed block
  // The offset counts from the origin given to lay() or holds(); the grass-cover rows store
  // absolute cells instead.
  std::string name;
  uint8_t state = 0;
};

// Adds bone-meal helpers to the farm scene. The tests read the outcome of a use from the stack: 4
// left means that it took effect, 5 that it was kept.
class BoneMeal : public Farm {
 protected:
  // Uses a stack of 5 bone meal on the face of `under` toward `above`; gives the count left.
  int use_bone_meal(v3i under, v3i above) {
    // Hands out a fresh stack each time, so counts from earlier uses never carry over.
    use(engine::ItemStack(kBoneMeal, 5), under, above);
    const engine::ItemStack left = p->wielded();
    // Guards the returned count: without it, some other item in the hand could pass for leftover
    // bone meal.
    EXPECT_TRUE(left.is_empty() || left.get_name() == kBoneMeal) << left.to_string();
    return left.get_count();
  }
  void lay(v3i origin, const std::vector<Cell>& cells) {
    for (const Cell& c : cells) set(origin + c.at, c.name, c.state);
  }
  // Compares name and state but not light, which may differ with the surroundings. An empty list
  // would hold everywhere, so an effect must name at least one cell.
  bool holds(v3i origin, const std::vector<Cell>& cells) {
    for (const Cell& c : cells) {
      const engine::Node n = map().get_block(origin + c.at);
      if (n.name != c.name || n.state != c.state) return false;
    }
    return true;
  }
  // The plants standing in the layer y over the box x0..x1, z0..z1, by cell.
  std::set<std::pair<int, int>> planted(int y, int x0, int x1, int z0, int z1) {
    std::set<std::pair<int, int>> out;
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) {
        const std::string n = name({x, y, z});
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (n == kTallGrass || n.rfind("vkr_flowers:", 0) == 0) out.insert({x, z});
      }
    return out;
  }
  // Empties the layer between uses; plants left standing would block their cells for the next use
  // and be counted again.
  void clear_layer(int y, int x0, int x1, int z0, int z1) {
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z)
        if (name({x, y, z}).rfind("vkr_flowers:", 0) == 0) set({x, y, z}, "air");
  }
};

// Each kind of block the bone meal knows, and blocks that look alike but keep it: one use
// changes the scene into one of the effects and uses one item, or changes nothing and keeps
// it. Rows that depend on chance must show both outcomes.
TEST_F(BoneMeal, EachKindOfPlantTakesItsOwnStep) {
  const v3i kDown{0, -1, 0}, kEast{1, 0, 0};
  const Cell wet{kDown, vkr_farming::kSoilWet};
  const Cell trunk{kEast, kTrunk};
  struct Case {
    const char* what;
    // Lists every cell that an effect can change, even when it starts as air. Only listed cells
    // are laid again before each use and compared afterwards.
    std::vector<Cell> scene;                 // around the pointed block at offset 0
    // Alternative outcomes, any one of which is accepted. A carrot at stage 1 that gains 2 to 5
    // stages may end at 3, 4, 5 or 6.
    std::vector<std::vector<Cell>> effects;  // empty: the bone meal never takes effect
    // Set when a use may also fail; the row must then show at least one kept bone meal.
    bool by_chance = false;
    const char* drop = nullptr;  // the dropped item an effect adds at the pointed block
  } cases[] = {
      {"wheat at stage 6 ripens",
       {wet, {{}, "vkr_farming:wheat_6"}},
       {{{{}, "vkr_farming:wheat"}}}},
      {"a carrot at stage 1 gains 2 to 5 stages",
       {wet, {{}, "vkr_farming:carrot_1", 2}},
       {{{{}, "vkr_farming:carrot_3", 2}},
        {{{}, "vkr_farming:carrot_4", 2}},
        {{{}, "vkr_farming:carrot_5", 2}},
        {{{}, "vkr_farming:carrot_6", 2}}}},
      {"a young pumpkin stem grows",
       {wet, {{}, "vkr_farming:pumpkin_1"}},
       {{{{}, "vkr_farming:pumpkin_3"}},
        {{{}, "vkr_farming:pumpkin_4"}},
        {{{}, "vkr_farming:pumpkin_5"}},
        {{{}, "vkr_farming:pumpkin_6"}}}},
      {"beetroot gains one stage, now and then",
       {wet, {{}, "vkr_farming:beetroot_0"}},
       {{{{}, "vkr_farming:beetroot_1"}}},
       true},
      {"mature wheat", {wet, {{}, "vkr_farming:wheat"}}, {}},
      {"mature beetroot", {wet, {{}, "vkr_farming:beetroot"}}, {}},
      {"carved pumpkin", {{{}, "vkr_farming:pumpkin_face", 1}}, {}},
      {"jack o'lantern", {{{}, "vkr_farming:pumpkin_face_light", 1}}, {}},
      {"connected pumpkin stem",
       {wet, {{}, "vkr_farming:pumpkintige_linked_r"}, {kEast, "vkr_farming:pumpkin"}},
       {}},
      {"connected melon stem",
       {wet, {{}, "vkr_farming:melontige_linked_r"}, {kEast, "vkr_farming:melon"}},
       {}},
      {"mature melon stem", {wet, {{}, "vkr_farming:melontige_unconnect"}}, {}},
      {"premature cocoa pod",
       {trunk, {{}, "vkr_cocoas:cocoa_1", 1}},
       {{{{}, "vkr_cocoas:cocoa_2", 1}}}},
      {"medium cocoa pod",
       {trunk, {{}, "vkr_cocoas:cocoa_2", 1}},
       {{{{}, "vkr_cocoas:cocoa_3", 1}}}},
      {"mature cocoa pod", {trunk, {{}, "vkr_cocoas:cocoa_3", 1}}, {}},
      {"dry tall grass doubles with its colour",
       {{kDown, kDryGrass}, {{}, kTallGrass, 1}, {{0, 1, 0}, "air"}},
       {{{{}, "vkr_flowers:double_grass", 1}, {{0, 1, 0}, "vkr_flowers:double_grass_top", 1}}}},
      {"a fern doubles",
       {{kDown, kGrass}, {{}, "vkr_flowers:fern"}, {{0, 1, 0}, "vkr_flowers:tallgrass"}},
       {{{{}, "vkr_flowers:double_fern"}, {{0, 1, 0}, "vkr_flowers:double_fern_top"}}}},
      {"tall grass under stone", {{{}, kTallGrass}, {{0, 1, 0}, "vkr_core:stone"}}, {}},
      {"tall grass under an unregistered block",
       {{{}, kTallGrass}, {{0, 1, 0}, "test:not_registered"}},
       {}},
      {"the top of a sunflower gives a sunflower",
       {{kDown, "vkr_flowers:sunflower"}, {{}, "vkr_flowers:sunflower_top"}},
       {{{kDown, "vkr_flowers:sunflower"}, {{}, "vkr_flowers:sunflower_top"}}},
       false,
       "vkr_flowers:sunflower"},
      {"the bottom of a rose bush gives a rose bush",
       {{{}, "vkr_flowers:rose_bush"}, {{0, 1, 0}, "vkr_flowers:rose_bush_top"}},
       {{{{}, "vkr_flowers:rose_bush"}, {{0, 1, 0}, "vkr_flowers:rose_bush_top"}}},
       false,
       "vkr_flowers:rose_bush"},
      {"a small mushroom on stone", {{kDown, "vkr_core:stone"}, {{}, vkr_mushrooms::kBrown}}, {}},
      {"a small flower", {{kDown, kGrass}, {{}, "vkr_flowers:poppy"}}, {}},
      {"stone", {{{}, "vkr_core:stone"}}, {}},
  };
  const v3i at{3, 1, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wipes the surroundings left by the previous row: stone in the layer below, air elsewhere. A
    // row names just the cells that differ.
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 2; ++y)
        for (int z = -1; z <= 1; ++z) set(at + v3i{x, y, z}, y < 0 ? "vkr_core:stone" : "air");
    // Rows with a draw get 40 uses. Beetroot fails one time in four, so the odds of 40 successes
    // in a row are about 1 in 100,000.
    const int uses = c.by_chance || c.effects.size() > 1 ? 40 : 3;
    int took = 0, kept = 0;
    for (int i = 0; i < uses; ++i) {
      lay(at, c.scene);
      // Items dropped by the previous use would otherwise count as a change made by this one.
      testing::clear_dropped_items(*w);
      std::vector<engine::Node> before;  // as the map holds them (an unregistered name too)
      for (const Cell& cell : c.scene) before.push_back(map().get_block(at + cell.at));
      const int left = use_bone_meal(at, at + kUp);
      const std::vector<std::string> drops = testing::dropped_items(*w, at, 0.6);
      // A dropped item counts as a change, because a two-high flower gives its item while its
      // blocks stay the same.
      bool changed = !drops.empty();
      for (size_t k = 0; k < c.scene.size(); ++k)
        changed = changed || !(map().get_block(at + c.scene[k].at) == before[k]);
      bool effect = false;
      // For the two-high flowers the expected scene equals the starting one, so this is true
      // either way; the check of the drops below is what proves those rows.
      for (const std::vector<Cell>& e : c.effects) effect = effect || holds(at, e);
      if (left == 4) {
        ++took;
        ASSERT_TRUE(effect) << "used up without an effect";
        // Compares the whole list, so a second item or an unexpected drop fails too.
        EXPECT_EQ(drops, c.drop ? std::vector<std::string>{c.drop} : std::vector<std::string>{});
      } else {
        ++kept;
        ASSERT_EQ(left, 5) << "used more than one";
        // The opposite slip to the one above: an effect that costs nothing.
        ASSERT_FALSE(changed) << "changed the scene and kept the bone meal";
      }
    }
    if (c.effects.empty()) {
      EXPECT_EQ(took, 0);
    }
    // These checks over all uses keep a row from passing empty: a row with effects must take at
    // least once, and one without chance must take every time.
    if (!c.effects.empty()) {
      EXPECT_GT(took, 0);
    }
    if (!c.effects.empty() && !c.by_chance) {
      EXPECT_EQ(kept, 0);
    }
    if (c.by_chance) {
      EXPECT_GT(kept, 0);
    }
  }
}

// Reads the growth step from the sapling's "stage" metadata and pairs it with the stack: a kept
// bone meal must leave the stage alone, a used one must raise it by exactly one or turn the
// sapling into a tree.
TEST_F(BoneMeal, SaplingsTakeOneGrowthStepNowAndThen) {
  const v3i at{3, 1, -3};
  set(at - kUp, "vkr_core:dirt");
  set(at, "vkr_core:sapling");
  auto stage = [&] {
    const engine::BlockMeta* m = map().find_meta(at);
    // A block without metadata counts as stage 0.
    return m ? m->get_int("stage") : 0;
  };
  int kept = 0, steps = 0;
  // Ends as soon as the sapling is replaced. At 45 percent a try, 60 tries leave ample room for
  // the steps that the oak needs.
  for (int i = 0; i < 60 && name(at) == "vkr_core:sapling"; ++i) {
    const int64_t before = stage();
    const int left = use_bone_meal(at, at + kUp);
    if (left == 5) {
      ++kept;
      EXPECT_EQ(stage(), before);
      EXPECT_EQ(name(at), "vkr_core:sapling");
    } else {
      ++steps;
      ASSERT_EQ(left, 4);
      // On the last step the sapling is gone and its stage can no longer be read, so only the used
      // item is checked.
      if (name(at) == "vkr_core:sapling") {
        EXPECT_EQ(stage(), before + 1);
      }
    }
  }
  EXPECT_EQ(name(at), "vkr_core:tree");  // the oak grew
  EXPECT_GT(kept, 0);
  // The first step must not be enough to grow the tree.
  EXPECT_GE(steps, 2);

  // A sapling on stone cannot grow; its step still runs, and uses the bone meal.
  const v3i bare{-3, 1, 3};
  set(bare, "vkr_core:birchsapling");
  int used = 0;
  // Each use adds 1 when the bone meal was used (5 - 4) and 0 when it was kept (5 - 5), so the sum
  // is the number of steps that ran.
  for (int i = 0; i < 20; ++i) used += 5 - use_bone_meal(bare, bare + kUp);
  // Both bounds together show that the chance is drawn here as well: at 45 percent, 20 equal
  // outcomes in a row are very unlikely.
  EXPECT_GT(used, 0);
  EXPECT_LT(used, 20);
  EXPECT_EQ(name(bare), "vkr_core:birchsapling");
}

class HugeMushroom : public BoneMeal {
 protected:
  // Loads the package's own schematic, so the expected blocks come from the same data that the
  // growth places and follow any change to that file.
  std::shared_ptr<const engine::Schematic> shipped(const std::string& file) {
    return s().schematics().load_schematic(*s().package_path("vkr_mushrooms") / "schematics" /
                                           file);
  }
};

TEST_F(HugeMushroom, GrowsFromItsSchematicIntoAirAndLeaves) {
  const v3i at{3, 1, 3};
  struct Case {
    const char* what;
    const char* mushroom;
    const char* ground;
    // The rows use the limits of the checked space: leaves at (3, 8, 3) and (-3, 3, -3) are
    // opposite corners that must not hinder growth, and stone at (3, 8, -3) is a corner that must.
    // Leaves at (0, 2, 0) stand in the column that has to be air.
    std::vector<Cell> around;  // besides air
    const char* schematic;     // "": never grows
    // Written out again here, so a changed offset in the growth code shows up as misplaced blocks.
    v3i corner;
  } cases[] = {
      {"brown on mycelium",
       vkr_mushrooms::kBrown,
       "vkr_core:mycelium",
       {},
       "vkr_mushrooms_huge_brown.tvxs",
       {-3, -1, -3}},
      {"red on a grass block under leaves",
       vkr_mushrooms::kRed,
       kGrass,
       {{{3, 8, 3}, "vkr_core:leaves"}, {{-3, 3, -3}, "vkr_core:leaves"}},
       "vkr_mushrooms_huge_red.tvxs",
       {-2, -1, -2}},
      {"brown on podzol with leaves just above",
       vkr_mushrooms::kBrown,
       "vkr_core:podzol",
       {{{0, 2, 0}, "vkr_core:leaves"}},
       "",
       {}},
      {"brown with stone in a corner of the space",
       vkr_mushrooms::kBrown,
       "vkr_core:dirt",
       {{{3, 8, -3}, "vkr_core:stone"}},
       "",
       {}},
      {"red on sand", vkr_mushrooms::kRed, "vkr_core:sand", {}, "", {}},
      {"red on farmland", vkr_mushrooms::kRed, vkr_farming::kSoil, {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Cell> around = c.around;
    // Stays null for the rows that must never grow; the checks after each trial branch on it.
    std::shared_ptr<const engine::Schematic> sch;
    if (*c.schematic) {
      sch = shipped(c.schematic);
      ASSERT_NE(sch, nullptr);
      // Leaves in the first cap cell: the placement does not force it, so they stay.
      for (int y = 4 - c.corner.y; y < sch->size.y && around.size() == c.around.size(); ++y)
        for (int x = 0; x < sch->size.x && around.size() == c.around.size(); ++x)
          for (int z = 0; z < sch->size.z; ++z)
            if (const engine::SchematicEntry& e = sch->palette[sch->cells[sch->index(x, y, z)]];
                e.name != "air" && !e.force) {
              // The search starts at schematic layer 4 - (-1) = 5, which is 4 cells above the
              // mushroom once the corner is added. That is clear of the three cells where leaves
              // would stop the growth.
              around.push_back({c.corner + v3i{x, y, z}, "vkr_core:leaves"});
              break;
            }
      // Fails if the schematic has no unforced cell to test, in which case the leaves check would
      // prove nothing.
      ASSERT_GT(around.size(), c.around.size());
    }
    // Three growths (or tries): each use grows the mushroom, or keeps the bone meal.
    int kept = 0;
    for (int trial = 0; trial < 3; ++trial) {
      start();
      for (int x = -4; x <= 4; ++x)
        for (int y = 0; y <= 9; ++y)
          for (int z = -4; z <= 4; ++z) set(at + v3i{x, y, z}, "air");
      set(at - kUp, c.ground);
      set(at, c.mushroom);
      // Comes after the clearing, which would otherwise remove the leaves and stone again.
      lay(at, around);
      // A suitable place grows at 40 percent a try, so 40 tries without growth are practically
      // impossible. For the other rows they are 40 chances to grow wrongly.
      for (int i = 0; i < 40 && name(at) == c.mushroom; ++i) {
        const int left = use_bone_meal(at, at + kUp);
        if (name(at) == c.mushroom) {
          ASSERT_EQ(left, 5);
          // A failed try must not touch the neighbouring leaves or stone either.
          ASSERT_TRUE(holds(at, around));
          ++kept;
        } else {
          ASSERT_EQ(left, 4);
        }
      }
      if (!sch) {
        EXPECT_EQ(name(at), c.mushroom);
        continue;
      }
      // Every block of the schematic stands at its place, but where leaves were.
      for (int x = 0; x < sch->size.x; ++x)
        for (int y = 0; y < sch->size.y; ++y)
          for (int z = 0; z < sch->size.z; ++z) {
            // The cell array holds palette indices, so the block name takes two lookups.
            const engine::SchematicEntry& e = sch->palette[sch->cells[sch->index(x, y, z)]];
            const v3i cell = at + c.corner + v3i{x, y, z};
            bool leaf = false;
            // Offsets in `around` count from the mushroom and the schematic's from its corner, so
            // both are compared as absolute cells.
            for (const Cell& a : around) leaf = leaf || at + a.at == cell;
            // Leaves that were there first must outlast the placement. Air entries of the
            // schematic are not checked at all.
            if (leaf) {
              EXPECT_EQ(name(cell), "vkr_core:leaves");
            } else if (e.name != "air") {
              EXPECT_EQ(name(cell), e.name) << cell.x << " " << cell.y << " " << cell.z;
            }
          }
      // The schematic begins one layer below the mushroom, so this shows that it does not replace
      // the soil.
      EXPECT_EQ(name(at - kUp), c.ground);
    }
    if (sch) {
      EXPECT_GT(kept, 0);
    }
  }
}

// A schematic that cannot be loaded keeps the small mushroom and the bone meal.
TEST_F(HugeMushroom, AMissingSchematicLeavesTheMushroomStanding) {
  // Swaps the folder on the running game's dye object; the file is looked up at each growth, so
  // the next use already misses it.
  w->game().vkr_dye->mushroom_schematics = std::filesystem::path("no_such_folder");
  const v3i at{3, 1, 3};
  set(at - kUp, "vkr_core:mycelium");
  set(at, vkr_mushrooms::kBrown);
  // The file is reached only after the 40 percent draw; with 30 uses it is all but certain that
  // some get that far.
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(use_bone_meal(at, at + kUp), 5);
    ASSERT_EQ(name(at), vkr_mushrooms::kBrown);
  }
  // A cell above the mushroom, to show that no part of a cap was placed.
  EXPECT_EQ(name(at + v3i{0, 4, 0}), "air");
}

// Bone meal on a grass block covers the grass blocks of the layer in front of the pointed
// face, within two cells, whose cell above is air; a use always takes one item.
TEST_F(BoneMeal, GrassCoversTheLayerInFrontOfThePointedFace) {
  using XZ = std::pair<int, int>;
  struct Case {
    const char* what;
    std::vector<Cell> ground;  // absolute cells
    // `above` is the centre of the covered cells. In the side-face row it is (1, 1, 2), so the
    // reach in x is -1 to 3: the grass at x = -2 is too far, and the cell over (2, 0, 2) is filled
    // by the pointed block itself.
    v3i under, above;
    int layer;
    std::set<XZ> planted;  // the cells of the layer that get plants now and then
  } cases[] = {
      {"top face, with snow, stone and a block in the way",
       {{{3, 0, 2}, kSnowyGrass}, {{4, 0, 4}, "vkr_core:stone"}, {{1, 1, 1}, "vkr_core:cobble"}},
       {2, 0, 2},
       {2, 1, 2},
       1,
       {}},  // filled below: the 5 by 5 cells around (2, 1, 2) but those three
      {"side face: only grass one layer lower",
       {{{2, 1, 2}, kGrass},
        {{0, 0, 2}, kGrass},
        {{-1, 0, 4}, kGrass},
        {{3, 0, 0}, kGrass},
        {{2, 0, 2}, kGrass},
        {{-2, 0, 2}, kGrass}},
       {2, 1, 2},
       {1, 1, 2},
       1,
       {{0, 2}, {-1, 4}, {3, 0}}},
      {"a snowy pointed block gets no plant of its own",
       {{{2, 0, 2}, kSnowyGrass}},
       {2, 0, 2},
       {2, 1, 2},
       1,
       {}},  // filled below: the 5 by 5 cells but the middle
      {"nothing but the pointed block's own top",
       {{{2, 0, 2}, kGrass}},
       {2, 0, 2},
       {2, 1, 2},
       1,
       {{2, 2}}},
  };
  // The 25 cells within two of (2, 1, 2), from which the full-floor rows take away their
  // exceptions.
  std::set<XZ> around;
  for (int x = 0; x <= 4; ++x)
    for (int z = 0; z <= 4; ++z) around.insert({x, z});
  cases[0].planted = around;
  // Snow on the ground, stone as the ground and a block in the plant's own cell each keep one cell
  // bare.
  cases[0].planted.erase({3, 2});
  cases[0].planted.erase({4, 4});
  cases[0].planted.erase({1, 1});
  cases[2].planted = around;
  cases[2].planted.erase({2, 2});
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    start();
    // A grass floor for the first and third rows, stone for the others.
    const bool grass_floor = k == 0 || k == 2;
    // Reaches well past the 5 by 5 area, so a spread that goes too far has grass to show itself
    // on.
    for (int x = -4; x <= 8; ++x)
      for (int z = -4; z <= 8; ++z) set({x, 0, z}, grass_floor ? kGrass : "vkr_core:stone");
    for (const Cell& g : c.ground) set(g.at, g.name);
    std::set<XZ> seen;
    // A free cell stays bare in one use out of ten, so over 30 uses each one that can take a plant
    // gets one.
    for (int i = 0; i < 30; ++i) {
      // The count must drop even in uses that happen to plant nothing, as can occur when just one
      // cell is free.
      ASSERT_EQ(use_bone_meal(c.under, c.above), 4);
      for (const XZ& xz : planted(c.layer, -4, 8, -4, 8)) seen.insert(xz);
      clear_layer(c.layer, -4, 8, -4, 8);
      // Catches plants one layer too high, such as on top of the pointed block when its side was
      // used.
      EXPECT_TRUE(planted(c.layer + 1, -4, 8, -4, 8).empty());
    }
    // Equality works both ways: no expected cell was missed and no other cell was planted.
    EXPECT_EQ(seen, c.planted);
  }
}

// What grows on the grass: tall grass with the grass block's colour and the flowers of the
// biome at the cell, or of the plains in a "v6" world.
TEST(BoneMealFlowers, TallGrassAndTheFlowersOfTheBiome) {
  using Plant = std::pair<std::string, int>;
  // Builds the full set of allowed plants. Tall grass is part of each set and carries the ground's
  // colour as its state, while flowers have state 0.
  const auto flowers = [](std::vector<std::string> names, int grass_state = 0) {
    std::set<Plant> out{{kTallGrass, grass_state}};
    for (const std::string& n : names) out.insert({"vkr_flowers:" + n, 0});
    return out;
  };
  // Names each flower once: how often one is drawn does not show in a set.
  const std::vector<std::string> plains = {"dandelion",    "poppy",      "oxeye_daisy",
                                           "tulip_orange", "tulip_red",  "tulip_white",
                                           "tulip_pink",   "azure_bluet"};
  std::vector<std::string> forest = plains;
  forest.push_back("allium");
  // The rows cover a base biome, variants with a suffix, biomes without a list of their own
  // (Forest, Desert) and a swamp in a "v6" world, which must give plains flowers all the same.
  struct Case {
    const char* biome;  // the world's one biome
    const char* mg_name;
    const char* ground;
    std::set<Plant> plants;
  } cases[] = {
      {"Swampland", "flat", kGrass, flowers({"blue_orchid"})},
      {"Swampland_shore", "flat", kGrass, flowers({"blue_orchid"})},
      {"FlowerForest", "flat", kGrass, flowers(forest)},
      {"SunflowerPlains_ocean", "flat", kGrass, flowers(plains)},
      {"Plains", "flat", kDryGrass, flowers(plains, 1)},
      {"Forest", "flat", kGrass, flowers({"dandelion", "poppy"})},
      {"Desert", "flat", kDryGrass, flowers({"dandelion", "poppy"}, 1)},
      {"Swampland", "v6", kGrass, flowers(plains)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.biome) + " " + c.mg_name);
    testing::SurvivalWorldOptions o = testing::with_standins({{"mg_name", c.mg_name}});
    // Leaves out the usual biomes, so that the one registered below is the only one the cell can
    // have.
    o.without = {"vkr_biomes"};
    const std::string biome = c.biome;
    // Captures a copy of the name, so the callback does not depend on the loop's row when the
    // package loads.
    o.inserted.push_back(engine::testing::test_package("test_biome", [biome](engine::Server& s) {
      engine::BiomeDef def;
      def.name = biome;
      def.top = def.filler = def.stone = "vkr_core:stone";
      s.mapgen().register_biome(def);
    }));
    testing::SurvivalWorld w(o);
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    engine::Player& p = testing::join_on_floor(w, "ana", c.ground);
    engine::Map& map = w.server().map();
    testing::fill(w, {-2, 1, -2}, {8, 8, 8}, "air");  // the generated ground
    std::set<Plant> seen;
    // 40 uses on 25 cells make 1000 draws, about 90 of them flowers. A plains flower with 1 chance
    // in 9 is then expected some 10 times, enough for every kind to turn up.
    for (int i = 0; i < 40; ++i) {
      testing::wield(p, engine::ItemStack(kBoneMeal, 5));
      w.server().interact().secondary(p, engine::PointedThing::node({3, 0, 3}, {3, 1, 3}));
      ASSERT_EQ(p.wielded().get_count(), 4);
      for (int x = 1; x <= 5; ++x)
        for (int z = 1; z <= 5; ++z) {
          const engine::Node n = map.get_block({x, 1, z});
          if (n.name == "air") continue;
          // Light is left out, since only the name and state say which plant it is.
          seen.insert({n.name, n.state});
          // Frees the cell, or later uses would find it filled and draw nothing new there.
          map.set_block({x, 1, z}, engine::Node{"air", 0, 0});
        }
    }
    EXPECT_EQ(seen, c.plants);
  }
}

// A player's bone meal changes nothing the player may not build on: a protected pointed
// block keeps it, a protected cell around a grass block stays bare. Both are recorded.
TEST_F(BoneMeal, ThePlayersProtectionIsAskedForThePointedBlockAndEachCoveredCell) {
  for (int x = -4; x <= 8; ++x)
    for (int z = -4; z <= 8; ++z) set({x, 0, z}, kGrass);
  // The first cell lies inside the area covered from (2, 1, 2); the wheat stands well outside it,
  // so the two parts of the test do not disturb each other.
  const v3i guarded{3, 1, 2}, wheat{-3, 1, -3};
  set(wheat - kUp, vkr_farming::kSoilWet);
  set(wheat, "vkr_farming:wheat_6");
  // Returning true means protected. The check answers for one player only, which lets the second
  // player at the end show that protection depends on who asks.
  s().interact().set_protection_check([&](v3i pos, const std::string& who) {
    return who == "ana" && (pos == guarded || pos == wheat);
  });
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 30; ++i) {
    // One protected cell among the 25 does not stop the use or save the item.
    ASSERT_EQ(use_bone_meal({2, 0, 2}, {2, 1, 2}), 4);
    for (const auto& xz : planted(1, 0, 4, 0, 4)) seen.insert(xz);
    clear_layer(1, 0, 4, 0, 4);
  }
  // 25 cells less the guarded one.
  EXPECT_EQ(seen.size(), 24u);
  EXPECT_FALSE(seen.count({guarded.x, guarded.z}));
  const auto& violations = s().interact().protection_violations();
  ASSERT_FALSE(violations.empty());
  EXPECT_EQ(violations.back().pos, guarded);
  EXPECT_EQ(violations.back().name, "ana");

  // Wheat has no chance draw, so a kept bone meal can only come from the protection.
  EXPECT_EQ(use_bone_meal(wheat, wheat + kUp), 5);
  EXPECT_EQ(name(wheat), "vkr_farming:wheat_6");
  EXPECT_EQ(s().interact().protection_violations().back().pos, wheat);

  // Another player may.
  engine::Player& bo = w->join("bo", {-1, 0.5, -1});
  testing::wield(bo, engine::ItemStack(kBoneMeal, 5));
  s().interact().secondary(bo, engine::PointedThing::node(wheat, wheat + kUp));
  // Shows that the wheat could have ripened all along and that nothing but the protection held it
  // back.
  EXPECT_EQ(name(wheat), "vkr_farming:wheat");
  EXPECT_EQ(bo.wielded().get_count(), 4);
}

TEST_F(BoneMeal, ABlocksRightClickGoesFirstUnlessThePlayerSneaks) {
  const v3i at{2, 1, 2};
  set(at, testing::kClickable);  // a grass block whose right-click gives a stick
  // Calls use() directly, because the block's right-click puts a stick in the hand and
  // use_bone_meal() would reject any item but bone meal.
  use(engine::ItemStack(kBoneMeal, 5), at, at + kUp);
  EXPECT_EQ(p->wielded().to_string(), "vkr_core:stick");
  // The block stands at height 1, so its plants would be in layer 2.
  EXPECT_TRUE(planted(2, 0, 4, 0, 4).empty());
  sneak(true);
  // Sneaking passes over the block's own right-click, and the same block then behaves as plain
  // grass.
  EXPECT_EQ(use_bone_meal(at, at + kUp), 4);
}

TEST_F(BoneMeal, InCreativeModeAPlayersBoneMealIsNeverUsedUp) {
  start({{"creative_mode", "true"}});
  const v3i wheat{2, 1, 2}, grass{-3, 0, -3};
  set(wheat - kUp, vkr_farming::kSoilWet);
  set(wheat, "vkr_farming:wheat_6");
  // The wheat check that follows is what tells this count from a refused use: the crop ripens
  // although all 5 remain.
  EXPECT_EQ(use_bone_meal(wheat, wheat + kUp), 5);
  EXPECT_EQ(name(wheat), "vkr_farming:wheat");
  set(grass, kGrass);
  EXPECT_EQ(use_bone_meal(grass, grass + kUp), 5);
}

TEST_F(BoneMeal, CocoaBeansPlantAYoungPodOnTheSideOfAJungleTrunk) {
  const v3i trunk{3, 1, 3};
  set(trunk, kTrunk);
  testing::wield(*p, engine::ItemStack("vkr_dye:brown", 3));
  // Points at the -X side of the trunk, so the pod belongs in the cell next to it.
  s().interact().secondary(*p, engine::PointedThing::node(trunk, trunk + v3i{-1, 0, 0}));
  // The expected node borrows its light from the map, which leaves the name and the state 1 as the
  // values under test.
  EXPECT_EQ(map().get_block(trunk + v3i{-1, 0, 0}),
            (engine::Node{"vkr_cocoas:cocoa_1", map().get_block(trunk + v3i{-1, 0, 0}).light, 1}));
  EXPECT_EQ(p->wielded().to_string(), "vkr_dye:brown 2");
  // Not on the top of the trunk.
  s().interact().secondary(*p, engine::PointedThing::node(trunk, trunk + kUp));
  // A refused planting must leave the cell empty and keep the beans.
  EXPECT_EQ(name(trunk + kUp), "air");
  EXPECT_EQ(p->wielded().to_string(), "vkr_dye:brown 2");
}

}  // namespace
}  // namespace survival::farming_test
