/*
 * Builds structures in a test world, through call_struct or one builder at a time, and checks the
 * cells, metadata and draws they leave behind. Rotation draws go through choice_random_override,
 * while loot, plate, brick and frame draws go through library_random_override. Replacement
 * schematics and scripts must be in place before the build, because the builder reads them as it
 * runs. A script hands out its values in order, so a builder that draws in a different order gives
 * different blocks. The last test uses no script and shows that the library's draws follow the
 * world seed alone.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/MAPGEN/vkr_structures/structures_test_support.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"

namespace survival {
namespace {

using engine::v3i;
using structures_testing::FixtureSchematic;
using structures_testing::Scripted;
using structures_testing::StructureWorld;

constexpr const char* kPlate = "ohmlinks_pressureplates:pressure_plate_stone_off";
constexpr const char* kFrame = "vkr_portals:end_portal_frame";
// An eye is a different block name, not a state change, so the state byte must survive the swap.
constexpr const char* kFrameEye = "vkr_portals:end_portal_frame_eye";

// Which rotation a style's build used, told by two cells of its schematic: `plain` holds
// `block` when it stands unturned, `turned` when it was turned a quarter (+Z to +X).
struct RotationCase {
  const char* name;
  const char* style;
  // Absent selects the two-argument call, so the default itself is tested and not a passed
  // "random".
  std::optional<std::string> rotation;  // absent: call_struct's default
  // Chosen to expose a stray draw: witch_hut_given_0 scripts 1, which would turn the hut if the
  // builder drew although a rotation was given.
  int64_t random_turn;                  // the draw of 0..3 when the rotation is random
  bool random;                          // whether a random rotation was drawn
  bool turned;
};

class CallStructRotation : public ::testing::TestWithParam<RotationCase> {};

// The hut obeys a given rotation and draws only without one or for "random". The village draws in
// either case, so its "90" with a draw of 0 stands unturned.
TEST_P(CallStructRotation, TakesTheRotationOnlyForTheWitchHut) {
  const RotationCase& c = GetParam();
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const v3i pos{0, 10, 0};
  w.area(pos - v3i{4, 4, 4}, pos + v3i{16, 12, 16});
  Scripted choice({c.random_turn});
  w.st().choice_random_override = &choice;

  const auto placed =
      c.rotation ? w.st().call_struct(pos, c.style, *c.rotation) : w.st().call_struct(pos, c.style);
  ASSERT_TRUE(placed.has_value());
  // The range 0 to 3 identifies the rotation draw among other draws of the same generator.
  EXPECT_EQ(choice.count(0, 3), c.random ? 1u : 0u);

  // The witch hut's corner stilt (8, 0, 6) and the village's floor corner (6, 0, 4).
  const bool hut = std::string(c.style) == "witch_hut";
  // The village's floor lies one below pos, while the hut's schematic starts at pos itself.
  const v3i corner = hut ? pos : pos - v3i{0, 1, 0};
  const v3i plain = hut ? v3i{8, 0, 6} : v3i{6, 0, 4};
  // A quarter turn swaps the two horizontal offsets here: the hut's (8, 0, 6) becomes (6, 0, 8).
  const v3i turned{plain.z, 0, plain.x};
  const std::string block = hut ? "vkr_core:tree" : "vkr_core:cobble";
  // Both cells are checked, so a build that fills both or neither fails in one of the two lines.
  EXPECT_EQ(w.at(corner + plain) == block, !c.turned);
  EXPECT_EQ(w.at(corner + turned) == block, c.turned);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, CallStructRotation,
    ::testing::Values(RotationCase{"witch_hut_without_rotation_is_random", "witch_hut",
                                   std::nullopt, 1, true, true},
                      RotationCase{"witch_hut_random_may_draw_0", "witch_hut", "random", 0, true,
                                   false},
                      RotationCase{"witch_hut_given_0", "witch_hut", "0", 1, false, false},
                      RotationCase{"witch_hut_given_90", "witch_hut", "90", 0, false, true},
                      RotationCase{"village_given_90_is_random", "village", "90", 0, true, false},
                      RotationCase{"village_given_0_is_random", "village", "0", 1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the package's own schematic files, so a missing or unparsable one shows up here under its
// style's name.
TEST(CallStruct, EveryStyleBuildsFromItsShippedFile) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const char* styles[] = {"village",   "desert_temple",   "desert_well",      "igloo",
                          "witch_hut", "ice_spike_small", "ice_spike_large",  "boulder",
                          "fossil",    "end_exit_portal", "end_portal_shrine"};
  int32_t x = 0;
  for (const char* style : styles) {
    SCOPED_TRACE(style);
    const v3i pos{x, 20, 0};
    // The boxes reach 24 to each side, so steps of 80 keep them apart: the first ends at x 24, the
    // second starts at x 56.
    x += 80;
    const v3i p1 = pos - v3i{24, 14, 24}, p2 = pos + v3i{24, 26, 24};
    w.area(p1, p2);
    // Counting air before and after proves that something was placed without tying the test to a
    // schematic's content.
    const size_t air_before = w.s().queries().find_in_area(p1, p2, {"air"}).positions.size();
    std::string rotation;
    EXPECT_TRUE(w.st().call_struct(pos, style, "random", &rotation).has_value());
    EXPECT_LT(w.s().queries().find_in_area(p1, p2, {"air"}).positions.size(), air_before);
    // Only the igloo's reported rotation is checked; it must be one of the four fixed strings,
    // never the "random" that was passed in.
    if (std::string(style) == "igloo") {
      EXPECT_TRUE(rotation == "0" || rotation == "90" || rotation == "180" || rotation == "270");
    }
  }
}

// Style names match exactly, including case, and "igloo_basement" is no style although a builder
// for it exists.
TEST(CallStruct, UnknownStyleBuildsNothing) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const v3i pos{0, 10, 0};
  // From -8 to 8 is 17 cells per axis, which gives the 17 cubed air cells expected below.
  w.area(pos - v3i{8, 8, 8}, pos + v3i{8, 8, 8});
  for (const char* style : {"Desert_temple", "", "stronghold", "igloo_basement"}) {
    EXPECT_FALSE(w.st().call_struct(pos, style).has_value()) << style;
  }
  // Every cell round pos is still air.
  EXPECT_EQ(w.s()
                .queries()
                .find_in_area(pos - v3i{8, 8, 8}, pos + v3i{8, 8, 8}, {"air"})
                .positions.size(),
            17u * 17u * 17u);
}

// A schematic that cannot be loaded: the builder gives nothing and does none of its work
// afterwards (no draws, no chest filled, no spawner set up, no brick changed).
struct UnreadableCase {
  const char* name;
  const char* style;
  std::optional<std::string> text;  // absent: no file at all
};

class UnreadableSchematic : public ::testing::TestWithParam<UnreadableCase> {};

// One block is planted for each later step, so a builder that carried on after a failed load would
// leave a visible trace.
TEST_P(UnreadableSchematic, GivesNothingAndDoesNoAfterWork) {
  const UnreadableCase& c = GetParam();
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const v3i pos{0, 12, 0};
  w.area(pos - v3i{24, 14, 24}, pos + v3i{24, 14, 24});
  std::vector<std::pair<std::string, std::string>> files;
  // With no text the list stays empty, so the replaced folder holds no schematic at all.
  if (c.text) files.push_back({c.style, *c.text});
  w.use_files(files);
  // What the after-placement steps would change, inside both the temple's and the
  // shrine's boxes.
  const v3i chest = pos + v3i{1, 0, 1}, spawner = pos + v3i{2, 0, 2}, brick = pos + v3i{3, 0, 3};
  w.map().set_block(chest, {"vkr_chests:chest", 0, 0});
  w.map().set_block(spawner, {"vkr_mobspawners:spawner", 0, 0});
  w.map().set_block(brick, {"vkr_core:stonebrick", 0, 0});
  // The script only has to record: a single request would appear in its ranges, whatever value it
  // returned.
  Scripted library({100}, Scripted::Rest::Highest);
  w.st().library_random_override = &library;

  EXPECT_FALSE(w.st().call_struct(pos, c.style).has_value());
  EXPECT_TRUE(library.ranges.empty());
  EXPECT_TRUE(w.stacks(chest).empty());
  // A spawner without metadata and one whose "Mob" is unset both count as not set up.
  EXPECT_EQ(w.map().find_meta(spawner) ? w.map().find_meta(spawner)->get_string("Mob") : "", "");
  EXPECT_EQ(w.at(brick), "vkr_core:stonebrick");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableSchematic,
    ::testing::Values(UnreadableCase{"temple_missing", "desert_temple", std::nullopt},
                      UnreadableCase{"temple_malformed", "desert_temple", "tvxs 1\nsize 2 2\n"},
                      UnreadableCase{"shrine_missing", "end_portal_shrine", std::nullopt},
                      UnreadableCase{"shrine_malformed", "end_portal_shrine",
                                     "tvxs 1\nsize 1 1 1\npalette 1\n. air 0 0\nlayer 0\n..\n"},
                      UnreadableCase{"village_missing", "village", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A temple of eight stone pressure plates in a row along +X (no chest), built at
// (0, 12, 0): its corner is (0, 0, 0).
struct PlateCase {
  const char* name;
  // One value per plate is scripted, though the builder may stop before using them all.
  std::deque<int64_t> draws;
  std::vector<bool> removed;  // per plate, in search order
  // Drawing ends with the fifth removal, so this is below eight whenever five plates go.
  size_t draws_made;
};

class TemplePlates : public ::testing::TestWithParam<PlateCase> {};

// Each plate rolls 1 to 100 and goes at 50 or more until five are gone. The plates that stay get a
// started timer, including those reached after the limit, which make no roll.
TEST_P(TemplePlates, RemoveAtMostFiveAndStartTheOthers) {
  const PlateCase& c = GetParam();
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  FixtureSchematic temple({8, 1, 1});
  for (int32_t x = 0; x < 8; ++x) temple.set({x, 0, 0}, kPlate);
  w.use_files({{"desert_temple", temple.text()}});
  const v3i pos{0, 12, 0};
  w.area(v3i{-24, 0, -24}, v3i{24, 26, 24});
  // The second script covers the general generator, so the row keeps to +X and plate x stays at
  // cell (x, 0, 0).
  Scripted library(c.draws), unturned;
  w.st().library_random_override = &library;
  w.st().choice_random_override = &unturned;

  ASSERT_TRUE(w.st().generate_desert_temple(pos).has_value());
  EXPECT_EQ(library.count(1, 100), c.draws_made);
  // The total equals the plate rolls: the fixture has no chest, so no loot draw may appear.
  EXPECT_EQ(library.ranges.size(), c.draws_made);
  for (int32_t x = 0; x < 8; ++x) {
    const v3i p{x, 0, 0};
    if (c.removed[static_cast<size_t>(x)]) {
      EXPECT_EQ(w.at(p), "air") << x;
    } else {
      EXPECT_EQ(w.at(p), kPlate) << x;
      EXPECT_TRUE(w.map().timer(p).is_started()) << x;
      EXPECT_DOUBLE_EQ(w.map().timer(p).get_timeout(), 0.04) << x;
    }
  }
}

// In the third case the values 50, 49, 50, 49, 50, 50, 50 remove plates 0, 2, 4, 5 and 6. That is
// the fifth removal at the seventh draw, so plate 7 stays and its 1 is never used.
INSTANTIATE_TEST_SUITE_P(
    Draws, TemplePlates,
    ::testing::Values(PlateCase{"every_draw_removes",
                                {100, 100, 100, 100, 100, 100, 100, 100},
                                {true, true, true, true, true, false, false, false},
                                5},
                      PlateCase{"no_draw_removes",
                                {49, 49, 49, 49, 49, 49, 49, 49},
                                {false, false, false, false, false, false, false, false},
                                8},
                      PlateCase{"fifty_removes_fortynine_keeps",
                                {50, 49, 50, 49, 50, 50, 50, 1},
                                {true, false, true, false, true, true, true, false},
                                7}),
    [](const auto& info) { return std::string(info.param.name); });

// The shrine fixture, built at (6, 0, 6) so that its corner is (0, 0, 0): six stone bricks
// along +X at y 0, nine stairs at y 1 (three of each form, state bytes 1 to 3), twelve empty
// frames at y 2 (state byte x % 4) and a spawner in the far corner of the 14 x 9 x 14 box.
std::string shrine_fixture() {
  FixtureSchematic shrine({14, 9, 14});
  for (int32_t x = 0; x < 6; ++x) shrine.set({x, 0, 0}, "vkr_core:stonebrick");
  const char* forms[] = {"", "_outer", "_inner"};
  // The stairs of one form lie next to each other, so each group of three meets the rolls 30, 50
  // and 51 in turn.
  for (int32_t f = 0; f < 3; ++f)
    for (int32_t k = 0; k < 3; ++k)
      shrine.set({f * 3 + k, 1, 0}, std::string("vkr_stairs:stair_stonebrick") + forms[f],
                 static_cast<uint8_t>(k + 1));
  for (int32_t x = 0; x < 12; ++x) shrine.set({x, 2, 0}, kFrame, static_cast<uint8_t>(x % 4));
  // The far corner is used so that a search that stops short of the box's full size misses the
  // spawner.
  shrine.set({13, 8, 13}, "vkr_mobspawners:spawner");
  return shrine.text();
}

struct ShrineCase {
  const char* name;
  // These follow the brick and stair values in the same script, so one extra or missing draw
  // earlier shifts them all.
  std::deque<int64_t> frame_draws;
  std::vector<bool> eye;  // per frame, in search order
};

class ShrineFixture : public ::testing::TestWithParam<ShrineCase> {};

// The world is built once and all four after-steps are checked on it, since they share one
// sequence of draws.
TEST_P(ShrineFixture, SpawnersBricksStairsAndEyes) {
  const ShrineCase& c = GetParam();
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  w.use_files({{"end_portal_room_simple", shrine_fixture()}});
  w.area(v3i{-2, -2, -2}, v3i{16, 10, 16});
  // Bricks: a kind roll then an infestation roll each; stairs: one roll each; frames.
  std::deque<int64_t> draws = {30, 5, 50, 5, 51, 5, 30, 6, 50, 6, 51, 6};
  // One group per stair form; unlike bricks, stairs have no infestation roll.
  for (int k = 0; k < 3; ++k) draws.insert(draws.end(), {30, 50, 51});
  draws.insert(draws.end(), c.frame_draws.begin(), c.frame_draws.end());
  Scripted library(draws, Scripted::Rest::Highest);
  w.st().library_random_override = &library;

  ASSERT_TRUE(w.st().generate_end_portal_shrine({6, 0, 6}).has_value());

  const v3i spawner{13, 8, 13};
  const engine::BlockMeta* meta = w.map().find_meta(spawner);
  // Must be fatal, because the pointer is dereferenced in the next lines.
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->get_string("Mob"), "zuva_da:silverfish");
  EXPECT_EQ(meta->get_int("MinLight"), 0);
  EXPECT_EQ(meta->get_int("MaxLight"), 15);
  EXPECT_EQ(meta->get_int("MaxMobsInArea"), 4);
  EXPECT_EQ(meta->get_int("PlayerDistance"), 15);
  EXPECT_EQ(meta->get_int("YOffset"), 0);
  EXPECT_TRUE(w.map().timer(spawner).is_started());

  // Listed in draw order. A kind roll of 30 gives mossy, 50 cracked and 51 plain; a second roll of
  // 5 infests and 6 does not.
  const char* bricks[] = {"vkr_monster_eggs:monster_egg_stonebrickmossy",
                          "vkr_monster_eggs:monster_egg_stonebrickcracked",
                          "vkr_monster_eggs:monster_egg_stonebrick",
                          "vkr_core:stonebrickmossy",
                          "vkr_core:stonebrickcracked",
                          "vkr_core:stonebrick"};
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(w.at({x, 0, 0}), bricks[x]) << x;

  const char* forms[] = {"", "_outer", "_inner"};
  for (int32_t f = 0; f < 3; ++f) {
    const std::string tail = forms[f];
    const std::string want[] = {"vkr_stairs:stair_stonebrickmossy" + tail,
                                "vkr_stairs:stair_stonebrickcracked" + tail,
                                "vkr_stairs:stair_stonebrick" + tail};
    for (int32_t k = 0; k < 3; ++k) {
      const v3i p{f * 3 + k, 1, 0};
      EXPECT_EQ(w.at(p), want[k]) << p.x;
      // Replacing a stair must keep its state byte, or the stairs would change direction.
      EXPECT_EQ(w.state(p), k + 1) << p.x;
    }
  }

  // The state x % 4 covers four values, so an eye that reset it would be noticed.
  for (int32_t x = 0; x < 12; ++x) {
    const v3i p{x, 2, 0};
    EXPECT_EQ(w.at(p), c.eye[static_cast<size_t>(x)] ? kFrameEye : kFrame) << x;
    EXPECT_EQ(w.state(p), x % 4) << x;
  }
}

// Only a roll of 1 gives an eye. Twelve such rolls still leave the last frame empty, so a fresh
// shrine is never complete. With frames 0 and 2 already empty, the last frame may take its eye.
INSTANTIATE_TEST_SUITE_P(
    Frames, ShrineFixture,
    ::testing::Values(
        ShrineCase{"every_roll_an_eye_leaves_the_last_frame_empty",
                   {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                   {true, true, true, true, true, true, true, true, true, true, true, false}},
        ShrineCase{"a_roll_above_one_gives_no_eye",
                   {2, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                   {false, true, false, true, true, true, true, true, true, true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The chest loot, drawn with scripted draws: a temple with one chest, or the igloo
// basement's chest.
struct LootCase {
  const char* name;
  bool igloo;
  std::deque<int64_t> draws;
  // Compared as a prefix: the library may draw more than is listed here.
  std::vector<std::pair<int64_t, int64_t>> first_ranges;
  // Sorted because the slots are not under test; a stack of one has no number after its name.
  std::vector<std::string> stacks;  // sorted
};

class ChestLoot : public ::testing::TestWithParam<LootCase> {};

// Each pool draws its stack count, then per stack an entry by weight and, if the entry's amount
// varies, an amount.
TEST_P(ChestLoot, DrawsThePools) {
  const LootCase& c = GetParam();
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  w.area(v3i{-24, -2, -24}, v3i{24, 26, 24});
  Scripted library(c.draws);
  w.st().library_random_override = &library;
  v3i chest;
  if (c.igloo) {
    // The explicit rotation "0" fixes where the chest stands, at (5, 1, 5) from the corner.
    ASSERT_TRUE(w.st().generate_igloo_basement({0, 0, 0}, "0").has_value());
    chest = {5, 1, 5};
  } else {
    FixtureSchematic temple({1, 1, 1});
    temple.set({0, 0, 0}, "vkr_chests:chest");
    w.use_files({{"desert_temple", temple.text()}});
    ASSERT_TRUE(w.st().generate_desert_temple({0, 12, 0}).has_value());
    chest = {0, 0, 0};
  }
  ASSERT_GE(library.ranges.size(), c.first_ranges.size());
  for (size_t i = 0; i < c.first_ranges.size(); ++i)
    EXPECT_EQ(library.ranges[i], c.first_ranges[i]) << i;
  EXPECT_EQ(w.map().find_meta(chest)->inventory().get_size("main"), 27);
  EXPECT_EQ(w.stacks(chest), c.stacks);
}

// In the first case 2 asks for two stacks: roll 1 is bone with amount 5, and 181 falls just past
// emerald (166 to 180) on the empty entry, which leaves nothing and draws no amount. In the
// second, 135 is the last roll for the golden apple and 136 the first for gold ingots; when its
// script ends, the lowest values give four single bones.
INSTANTIATE_TEST_SUITE_P(
    Pools, ChestLoot,
    ::testing::Values(LootCase{"temple_counts_and_the_empty_entry",
                               false,
                               {2, 1, 5, 181, 4, 1, 8, 50, 1, 31, 3, 21, 2},
                               {{2, 4}, {1, 232}, {4, 6}, {1, 232}, {4, 4}, {1, 50}, {1, 8}},
                               {"vkr_core:sand 3", "vkr_mobitems:bone 5", "vkr_mobitems:bone 8",
                                "vkr_mobitems:gunpowder 2", "vkr_mobitems:string"}},
                      LootCase{
                          "temple_entry_bounds",
                          false,
                          {4, 232, 135, 136, 2, 180, 3},
                          {{2, 4}, {1, 232}, {1, 232}, {1, 232}, {2, 7}, {1, 232}, {1, 3}, {4, 4}},
                          {"vkr_core:apple_gold", "vkr_core:apple_gold", "vkr_core:emerald 3",
                           "vkr_core:gold_ingot 2", "vkr_mobitems:bone", "vkr_mobitems:bone",
                           "vkr_mobitems:bone", "vkr_mobitems:bone"}},
                      LootCase{"igloo_apple_then_the_basement_pool",
                               true,
                               {1, 1, 2, 63, 61},
                               {{1, 1}, {1, 1}, {2, 8}, {1, 63}, {1, 63}},
                               {"vkr_core:apple_gold", "vkr_core:emerald", "vkr_tools:axe_stone"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the library's generator decides, seen in one world.
struct Outcome {
  std::vector<std::vector<std::string>> chests;  // per chest in search order, sorted
  std::vector<std::string> shrine;               // every cell of the shrine's box
  bool operator==(const Outcome&) const = default;
};

// Only the second argument differs between the runs compared below, so any difference in the
// outcome comes from the general generator.
Outcome build_temple_and_shrine(const std::string& seed, int64_t random_seed) {
  StructureWorld w(structures_testing::structure_options(seed, random_seed));
  // Non-fatal checks are used because googletest's ASSERT macros need a function that returns
  // void.
  EXPECT_TRUE(w.w.ok());
  const v3i temple{0, 12, 0}, shrine{100, 0, 0};
  w.area(v3i{-24, -2, -24}, v3i{24, 40, 24});
  w.area(shrine - v3i{8, 2, 8}, shrine + v3i{16, 10, 16});
  EXPECT_TRUE(w.st().call_struct(temple, "desert_temple").has_value());
  EXPECT_TRUE(w.st().call_struct(shrine, "end_portal_shrine").has_value());
  Outcome out;
  const v3i corner = temple - v3i{0, 12, 0};
  for (const v3i& p :
       w.s()
           .queries()
           .find_in_area(corner - v3i{22, 0, 22}, corner + v3i{22, 24, 22}, {"vkr_chests:chest"})
           .positions)
    out.chests.push_back(w.stacks(p));
  const v3i c = shrine - v3i{6, 0, 6};
  // The box is 14 x 9 x 14, with its corner 6 below pos on x and z; the fixed loop order makes the
  // two lists comparable cell by cell.
  for (int32_t z = 0; z <= 13; ++z)
    for (int32_t y = 0; y <= 8; ++y)
      for (int32_t x = 0; x <= 13; ++x) out.shrine.push_back(w.at(c + v3i{x, y, z}));
  return out;
}

TEST(LibraryGenerator, SameSeedSameLootAndBricksWhateverTheGeneralGenerator) {
  const Outcome a = build_temple_and_shrine("4242", 1);
  const Outcome b = build_temple_and_shrine("4242", 987654);
  // Without this and the stack count, two worlds with no loot at all would compare equal and pass.
  ASSERT_FALSE(a.chests.empty());
  size_t stacks = 0;
  for (const auto& chest : a.chests) stacks += chest.size();
  EXPECT_GT(stacks, 0u);
  EXPECT_EQ(a.chests, b.chests);
  EXPECT_EQ(a.shrine, b.shrine);
}

}  // namespace
}  // namespace survival
