// The plant decorations: cactus and sugar cane, two-block plants, lily pads, melons and
// pumpkins, tall grass and ferns, dead bushes, small mushrooms and small flowers.
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "survival/MAPGEN/vkr_biomes/decoration_rules.h"

namespace survival::decoration_rules {

namespace {

using engine::DecorationDef;
using engine::DecorationType;
using engine::SchematicEntry;
using List = std::vector<std::string>;

// Place-on sets.
const List kG = {"group:grass_block_no_snow"};
const List kS = {"group:sand"};
// Takes the first list by value, so the shared constants stay unchanged when they are extended.
// Entries are appended in order and duplicates are not removed.
List plus(List a, const List& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// These sets are built at start-up from kG and kS. Within one source file such constants are
// initialised from top to bottom, so a set has to stay below the ones it is made of.
const List kGD = plus(kG, {"vkr_core:dirt"});
const List kGP = plus(kG, {"vkr_core:podzol"});
const List kA = {"group:grass_block"};
const List kCane = plus(plus({"vkr_core:dirt", "vkr_core:coarse_dirt"}, kG),
                        plus(kS, {"vkr_core:podzol", "vkr_core:reeds"}));
const List kRoot =
    plus(kG, {"vkr_core:dirt", "vkr_core:podzol", "vkr_core:mycelium", "vkr_core:stone",
              "vkr_core:andesite", "vkr_core:diorite", "vkr_core:granite"});

// Biome lists of the grass, fern and flower rules.
const List kGrassForest = {"Plains",      "Taiga",        "Forest",       "FlowerForest",
                           "BirchForest", "BirchForestM", "RoofedForest", "Swampland"};
const List kGrassMpf = {"MesaPlateauF_grasstop"};
const List kGrassPlains = {"Plains", "SunflowerPlains", "JungleEdge", "JungleEdgeM"};
const List kGrassSavanna = {"Savanna", "SavannaM"};
const List kGrassSparse = {"ExtremeHills", "ExtremeHills+", "ExtremeHills+_snowtop",
                           "ExtremeHillsM", "Jungle"};
const List kGrassMpfm = {"MesaPlateauFM_grasstop"};
const List kFernMinimal = {"Jungle", "JungleM",   "JungleEdge",      "JungleEdgeM",
                           "Taiga",  "MegaTaiga", "MegaSpruceTaiga", "ColdTaiga"};
// The same as kFernMinimal but without "ColdTaiga", which therefore misses the two fern rows that
// use this list.
const List kFernLow = {"Jungle", "JungleM",   "JungleEdge",     "JungleEdgeM",
                       "Taiga",  "MegaTaiga", "MegaSpruceTaiga"};
const List kFernJungle = {"Jungle", "JungleM", "JungleEdge", "JungleEdgeM"};
const List kFernJungleM = {"JungleM"};
const List kFlowerBiomes1 = {"Plains",        "SunflowerPlains", "RoofedForest",
                             "Forest",        "BirchForest",     "BirchForestM",
                             "Taiga",         "ColdTaiga",       "Jungle",
                             "JungleM",       "JungleEdge",      "JungleEdgeM",
                             "Savanna",       "SavannaM",        "ExtremeHills",
                             "ExtremeHillsM", "ExtremeHills+",   "ExtremeHills+_snowtop"};
const List kFlowerBiomes2 = {"Plains", "SunflowerPlains"};
const List kMesas = {"Desert",
                     "Mesa",
                     "Mesa_sandlevel",
                     "MesaPlateauF",
                     "MesaPlateauF_sandlevel",
                     "MesaPlateauFM",
                     "MesaPlateauFM_sandlevel"};

// Fills the fields that single-block plants have in common. Density, biomes, state and neighbours
// are left at their defaults, so the caller sets what its rule needs before pushing it.
DecorationDef simple(const std::string& block, List place_on, int square, int y_min, int y_max) {
  DecorationDef d;
  d.type = DecorationType::Simple;
  d.blocks = {block};
  d.place_on = std::move(place_on);
  d.square = square;
  d.y_min = y_min;
  d.y_max = y_max;
  return d;
}

// A two-block plant standing on the ground cell, which it keeps.
DecorationDef two_block(const std::string& lower, const std::string& upper, uint8_t state,
                        List place_on, engine::NoiseSpec n, List biomes, int max) {
  DecorationDef d;
  d.type = DecorationType::Schematic;
  // The column is listed from the bottom up: the ground cell, the lower half, the upper half. Both
  // halves get the same state byte, so a dry tint covers the whole plant.
  d.schematic = column({keep_ground(), {lower, state, 255, false}, {upper, state, 255, false}});
  d.place_on = std::move(place_on);
  d.square = 16;
  d.noise = n;
  d.biomes = std::move(biomes);
  d.y_min = 1;
  d.y_max = max;
  return d;
}

}  // namespace

Rules cactus_and_cane_rules(const RuleContext& c) {
  Rules out;
  // Cactus and cane share this shape: a stack of 1 to 3 equal blocks, with density from noise. The
  // lowest height is a parameter because cactus starts at 4 and cane at 1.
  auto stack = [&](const std::string& block, const List& on, engine::NoiseSpec n, List biomes,
                   int y_min) {
    DecorationDef d = simple(block, on, 16, y_min, c.max);
    d.noise = n;
    d.biomes = std::move(biomes);
    d.height = 1;
    d.height_max = 3;
    return d;
  };
  out.push_back(stack("vkr_core:cactus", kS, noise(-0.012, 0.024, 100, 257, 3, 0.6), kMesas, 4));
  // Cane gets two rules from the same seed. The first has an empty biome list, and the second adds
  // a rule with its own offset and scale for the swamp and its shore.
  for (const auto& [offset, scale, biomes] :
       {std::tuple{-0.3, 0.7, List{}},
        std::tuple{0.0, 0.5, List{"Swampland", "Swampland_shore"}}}) {
    DecorationDef d =
        stack("vkr_core:reeds", kCane, noise(offset, scale, 200, 2, 3, 0.7), biomes, 1);
    // Cane asks for one neighbour that is a water source or frosted ice. Without this the rule
    // would depend on ground and noise alone.
    d.neighbours = {"vkr_core:water_source", "group:frosted_ice"};
    d.neighbour_count = 1;
    out.push_back(std::move(d));
  }
  return out;
}

// Builds 12 rules: three for double grass, two for double fern, and seven for tall flowers, of
// which three are the extra flower forest versions.
Rules two_block_plant_rules(const RuleContext& c) {
  Rules out;
  struct Grass {
    double offset, scale;
    List biomes;
    bool dry;
  };
  // The table differs in offset, scale, biomes and tint. Spread 200, seed 420, 3 octaves and
  // persistence 0.6 match the short tall grass rules, so a change there alters how the two kinds
  // line up.
  const Grass grasses[] = {
      {-0.01,
       0.03,
       {"Taiga", "Forest", "FlowerForest", "BirchForest", "BirchForestM", "RoofedForest"},
       false},
      {-0.002, 0.03, {"Plains", "SunflowerPlains"}, false},
      {-0.0005, -0.03, {"Savanna", "SavannaM"}, true},
  };
  for (const Grass& g : grasses)
    out.push_back(two_block("vkr_flowers:double_grass", "vkr_flowers:double_grass_top",
                            g.dry ? c.dry_index : 0, kG, noise(g.offset, g.scale, 200, 420, 3, 0.6),
                            g.biomes, c.max));
  const List ferns = {"Jungle", "JungleM",   "JungleEdge", "JungleEdgeM",
                      "Taiga",  "ColdTaiga", "MegaTaiga",  "MegaSpruceTaiga"};
  out.push_back(two_block("vkr_flowers:double_fern", "vkr_flowers:double_fern_top", 0, kGP,
                          noise(0.01, 0.03, 250, 333, 2, 0.66), ferns, c.max));
  // "JungleM" is in the list above as well, so it gets this rule on top of the common one, with an
  // offset of 0.15 instead of 0.01.
  out.push_back(two_block("vkr_flowers:double_fern", "vkr_flowers:double_fern_top", 0, kGP,
                          noise(0.15, 0.1, 250, 333, 2, 0.66), {"JungleM"}, c.max));
  struct Flower {
    const char* name;
    List biomes;
    int32_t seed;
    double offset;
    std::optional<double> flower_forest_offset;
  };
  const Flower flowers[] = {
      {"rose_bush", {"Forest"}, 9350, -0.008, 0.003},
      {"peony", {"Forest"}, 10450, -0.008, 0.003},
      {"lilac", {"Forest"}, 10600, -0.007, 0.003},
      {"sunflower", {"SunflowerPlains"}, 2940, 0.01, std::nullopt},
  };
  // The block names are derived from the short name: "peony" gives "vkr_flowers:peony" below and
  // "vkr_flowers:peony_top" above.
  for (const Flower& f : flowers) {
    const std::string lower = std::string("vkr_flowers:") + f.name;
    out.push_back(two_block(lower, lower + "_top", 0, kGD,
                            noise(f.offset, 0.01, 300, f.seed, 5, 0.62), f.biomes, c.max));
    // The flower forest rule reuses the seed and changes the offset, for example from -0.008 to
    // 0.003 for the rose bush. The sunflower has no such offset and yields one rule.
    if (f.flower_forest_offset)
      out.push_back(two_block(lower, lower + "_top", 0, kGD,
                              noise(*f.flower_forest_offset, 0.01, 300, f.seed, 5, 0.62),
                              {"FlowerForest"}, c.max));
  }
  return out;
}

// One rule per water depth, since a fixed column fits a single distance between ground and
// surface. The heights are constants, so the context is not needed.
Rules lily_pad_rules(const RuleContext&) {
  constexpr int kLilyDepth = 2;
  Rules out;
  // With d = 1 the ground is at y 0 and the cells are ground, water, lily. With d = 2 the ground
  // is at y -1 and a second kept cell leaves the water in between alone. Either way the water cell
  // lands at y 1 and the lily at y 2.
  for (int d = 1; d <= kLilyDepth; ++d) {
    std::vector<SchematicEntry> cells(static_cast<size_t>(d), keep_ground());
    cells.push_back({"vkr_core:water_source", 0, 255, false});
    cells.push_back({"vkr_flowers:waterlily", 0, 255, false});
    DecorationDef r;
    r.type = DecorationType::Schematic;
    r.schematic = column(std::move(cells));
    r.place_on = {"vkr_core:dirt"};
    r.square = 16;
    r.noise = noise(0, 0.3, 100, 503, 6, 0.7);
    r.biomes = {"Swampland_shore"};
    // Pins the rule to one ground height. A wider range would put the water and the lily at the
    // wrong level.
    r.y_min = r.y_max = 1 - d;
    r.rotation = "random";
    out.push_back(std::move(r));
  }
  return out;
}

Rules gourd_rules(const RuleContext& c) {
  Rules out;
  struct Melon {
    int square;
    double offset, spread;
    List biomes;
  };
  // "JungleEdgeM" appears in two rows: the sparse one it shares with "JungleEdge", and one of its
  // own with a larger square, a higher offset and half the spread.
  const Melon melons[] = {
      {16, -0.01, 250, {"Jungle"}},
      {16, 0.0, 250, {"JungleM"}},
      {16, -0.005, 250, {"JungleEdge", "JungleEdgeM"}},
      {80, 0.013, 125, {"JungleEdgeM"}},
  };
  for (const Melon& m : melons) {
    DecorationDef d = simple("vkr_farming:melon", kG, m.square, 1, c.max);
    d.noise = noise(m.offset, 0.006, m.spread, 333, 3, 0.6);
    d.biomes = m.biomes;
    out.push_back(std::move(d));
  }
  // The pumpkin rule sets no biome list, unlike the melons, so it relies on ground, height and
  // noise.
  DecorationDef pumpkin = simple("vkr_farming:pumpkin_face", kG, 16, 1, c.max);
  pumpkin.noise = noise(-0.016, 0.01332, 125, 666, 6, 0.666);
  pumpkin.state = 0;
  pumpkin.state_max = 3;  // the facing
  out.push_back(std::move(pumpkin));
  return out;
}

// Turns a table of densities into one rule per row, then adds two schematic rules for snowy
// ground. Grass and fern share the row layout; the kind picks the block, the ground set and the
// noise seed.
Rules grass_and_fern_rules(const RuleContext& c) {
  enum Kind { kGrass, kFern };
  struct Row {
    Kind kind;
    double offset, scale;
    const List* biomes;
    bool dry;
  };
  // Rows for the same biomes stack up as separate rules. In the kGrassForest rows the offset and
  // scale add up to 0.06 (-0.03 + 0.09, 0.015 + 0.045, 0.03 + 0.03), so a higher offset comes with
  // less variation. The kGrassPlains rows keep the same sum by letting the scale go negative: 0.09
  // - 0.03.
  const Row rows[] = {
      {kGrass, -0.03, 0.09, &kGrassForest, false},  {kGrass, -0.015, 0.075, &kGrassForest, false},
      {kGrass, 0, 0.06, &kGrassForest, false},      {kGrass, 0.015, 0.045, &kGrassForest, false},
      {kGrass, 0.03, 0.03, &kGrassForest, false},   {kGrass, -0.03, 0.09, &kGrassMpf, true},
      {kGrass, -0.015, 0.075, &kGrassMpf, true},    {kGrass, 0, 0.06, &kGrassMpf, true},
      {kGrass, 0.01, 0.045, &kGrassMpf, true},      {kGrass, 0.01, 0.05, &kGrassForest, false},
      {kGrass, 0.03, 0.03, &kGrassPlains, false},   {kGrass, 0.05, 0.01, &kGrassPlains, false},
      {kGrass, 0.07, -0.01, &kGrassPlains, false},  {kGrass, 0.09, -0.03, &kGrassPlains, false},
      {kGrass, 0.18, -0.03, &kGrassSavanna, true},  {kGrass, 0.05, -0.03, &kGrassSparse, false},
      {kGrass, 0.05, 0.05, &kGrassMpfm, true},      {kFern, -0.03, 0.09, &kFernMinimal, false},
      {kFern, -0.015, 0.075, &kFernMinimal, false}, {kFern, 0, 0.06, &kFernMinimal, false},
      {kFern, 0.015, 0.045, &kFernLow, false},      {kFern, 0.03, 0.03, &kFernLow, false},
      {kFern, 0.01, 0.05, &kFernJungle, false},     {kFern, 0.03, 0.03, &kFernJungle, false},
      {kFern, 0.05, 0.01, &kFernJungle, false},     {kFern, 0.07, -0.01, &kFernJungle, false},
      {kFern, 0.09, -0.03, &kFernJungle, false},    {kFern, 0.12, -0.03, &kFernJungleM, false},
  };
  Rules out;
  for (const Row& r : rows) {
    const bool grass = r.kind == kGrass;
    DecorationDef d = simple(grass ? "vkr_flowers:tallgrass" : "vkr_flowers:fern", grass ? kG : kGP,
                             16, 1, c.max);
    d.noise = noise(r.offset, r.scale, 200, grass ? 420 : 333, 3, 0.6);
    d.biomes = *r.biomes;
    // Grass in the savanna and mesa rows carries the context's dry colour index as its state byte;
    // the others use 0.
    d.state = r.dry ? c.dry_index : 0;
    out.push_back(std::move(d));
  }
  // Tall grass on snow: the snowy grass block under it becomes a plain grass block.
  for (const auto& [offset, biome] :
       {std::pair{-0.08, "IcePlains"}, std::pair{0.0, "ExtremeHills+_snowtop"}}) {
    DecorationDef d;
    d.type = DecorationType::Schematic;
    // The last field is true for the ground cell so that it replaces the block already there. The
    // grass cell above leaves it false.
    d.schematic = column(
        {{"vkr_core:dirt_with_grass", 0, 255, true}, {"vkr_flowers:tallgrass", 0, 255, false}});
    // Uses the wider grass group, because kG is limited to grass blocks without snow and would not
    // match the ground this rule is meant for.
    d.place_on = kA;
    d.square = 16;
    d.noise = noise(offset, 0.09, 15, 420, 3, 0.6);
    d.biomes = {biome};
    d.y_min = 1;
    d.y_max = c.max;
    out.push_back(std::move(d));
  }
  return out;
}

// Builds one rule per row, each with its own ground set. The seed, spread and octaves are shared,
// so rows differ in ground, biomes and the offset and scale of the density.
Rules dead_bush_rules(const RuleContext& c) {
  struct Row {
    List place_on;
    double offset, scale;
    List biomes;
  };
  const List dry = {"vkr_core:dirt", "vkr_core:dirt_with_dry_grass", "vkr_core:coarse_dirt"};
  // The "MesaPlateauFM" biomes come up twice, once on sand and once on hardened clay. Keeping the
  // grounds in separate rows lets each have its own density, such as 0.045 on sand and 0.010 on
  // clay in "MesaPlateauFM".
  const Row rows[] = {
      {plus(plus(kS, {"vkr_core:podzol"}), plus(dry, {"group:hardened_clay"})),
       0.0,
       0.035,
       {"Desert", "Mesa", "Mesa_sandlevel", "MesaPlateauF", "MesaPlateauF_sandlevel",
        "MesaPlateauF_grasstop", "MesaBryce", "Taiga", "MegaTaiga"}},
      {plus(kS, dry), 0.1, 0.035, {"MesaPlateauFM_grasstop"}},
      {kS, 0.045, 0.055, {"MesaPlateauFM", "MesaPlateauFM_sandlevel"}},
      {{"group:hardened_clay"},
       0.010,
       0.035,
       {"MesaPlateauFM", "MesaPlateauFM_sandlevel", "MesaPlateauFM_grasstop"}},
  };
  Rules out;
  for (const Row& r : rows) {
    // Starts at 4, where the grass and flower rules in this file start at 1.
    DecorationDef d = simple("vkr_core:deadbush", r.place_on, 16, 4, c.max);
    d.noise = noise(r.offset, r.scale, 100, 1972, 3, 0.6);
    d.biomes = r.biomes;
    out.push_back(std::move(d));
  }
  return out;
}

// Builds eight rules in two groups of four: a fixed ratio on mycelium and podzol, then noise near
// tree trunks on a wider set of grounds.
Rules small_mushroom_rules(const RuleContext& c) {
  const std::string red = "vkr_mushrooms:mushroom_red", brown = "vkr_mushrooms:mushroom_brown";
  Rules out;
  const List mushroom_island = {"MushroomIsland", "MushroomIslandShore"};
  const List taigas = {"Taiga", "MegaTaiga", "MegaSpruceTaiga"};
  for (const auto& [on, ratio, biomes] : {std::tuple{"vkr_core:mycelium", 0.009, mushroom_island},
                                          std::tuple{"vkr_core:podzol", 0.003, taigas}})
    for (const std::string& block : {red, brown}) {
      // This group reaches down to the context's bottom height instead of starting at 1, and it
      // asks for no neighbour.
      DecorationDef d = simple(block, {on}, 80, c.bottom, c.max);
      d.fill_ratio = ratio;
      d.biomes = biomes;
      out.push_back(std::move(d));
    }
  // Each colour has its own seed, so red and brown do not follow the same pattern. For each there
  // is one rule with an empty biome list and a denser one for the swamp, offset 0.05 instead of 0.
  for (const auto& [block, seed] : {std::pair{red, 7133}, std::pair{brown, 8244}})
    for (const auto& [offset, persistence, biomes] :
         {std::tuple{0.0, 0.66, List{}}, std::tuple{0.05, 0.6, List{"Swampland"}}}) {
      DecorationDef d = simple(block, kRoot, 16, 1, c.max);
      d.noise = noise(offset, 0.003, 250, seed, 3, persistence);
      d.biomes = biomes;
      // One of these four trunks must be next to the spot, which ties the mushrooms to trees.
      d.neighbours = {"vkr_core:tree", "vkr_core:sprucetree", "vkr_core:darktree",
                      "vkr_core:birchtree"};
      d.neighbour_count = 1;
      out.push_back(std::move(d));
    }
  return out;
}

Rules small_flower_rules(const RuleContext& c) {
  struct Row {
    const char* name;
    const List* biomes;  // null: none
    int32_t seed;
    bool in_flower_forest;
  };
  // The first eight rows give two rules each. Allium has no biome list and gives one, for the
  // flower forest. With the orchid added at the end the total is 18.
  const Row rows[] = {
      {"dandelion", &kFlowerBiomes1, 8, true},
      {"poppy", &kFlowerBiomes1, 9439, true},
      {"tulip_red", &kFlowerBiomes2, 436, true},
      {"tulip_orange", &kFlowerBiomes2, 536, true},
      {"tulip_pink", &kFlowerBiomes2, 636, true},
      {"tulip_white", &kFlowerBiomes2, 736, true},
      {"azure_bluet", &kFlowerBiomes2, 800, true},
      {"oxeye_daisy", &kFlowerBiomes2, 3490, true},
      {"allium", nullptr, 0, true},
  };
  static const List kSwamp = {"Swampland"};
  Rules out;
  // Adds up to two rules for a flower: a normal one if a biome list is given, and a flower forest
  // one if asked for. A null list skips the first, so it is never dereferenced.
  auto flower = [&](const std::string& name, const List* biomes, int32_t seed, bool forest) {
    const std::string block = "vkr_flowers:" + name;
    if (biomes) {
      DecorationDef d = simple(block, kGD, 16, 1, c.max);
      d.noise = noise(0.0008, 0.006, 100, seed, 3, 0.6);
      d.biomes = *biomes;
      out.push_back(std::move(d));
    }
    if (forest) {
      DecorationDef d = simple(block, kGD, 80, 1, c.max);
      // The offset is 40 times the normal one, 0.032 against 0.0008, while the scale is halved.
      // The seed stays the same for both rules of a flower.
      d.noise = noise(0.0008 * 40, 0.003, 100, seed, 3, 0.6);
      d.biomes = {"FlowerForest"};
      out.push_back(std::move(d));
    }
  };
  for (const Row& r : rows) flower(r.name, r.biomes, r.seed, r.in_flower_forest);
  // The orchid passes false because it belongs to the swamp alone and must not get the flower
  // forest rule.
  flower("blue_orchid", &kSwamp, 64500, false);
  return out;
}

}  // namespace survival::decoration_rules
