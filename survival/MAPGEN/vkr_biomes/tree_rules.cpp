// The decorations that place whole objects from the packages' schematic files (trees, huge
// mushrooms, boulders, ice spikes, jungle bushes) and the in-line fallen logs.
#include <memory>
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

// The rule tables below hold pointers to these ground lists, so they live at namespace scope and
// outlast the tables. Changing one affects all the trees that share it.
const List kG = {"group:grass_block_no_snow"};
const List kGD = {"group:grass_block_no_snow", "vkr_core:dirt"};
const List kA = {"group:grass_block"};
const List kAD = {"group:grass_block", "vkr_core:dirt"};
const List kADP = {"group:grass_block", "vkr_core:dirt", "vkr_core:podzol"};
const List kAP = {"group:grass_block", "vkr_core:podzol"};
const List kYD = {"vkr_core:dirt_with_dry_grass", "vkr_core:dirt"};
const List kYDC = {"vkr_core:dirt_with_dry_grass", "vkr_core:dirt", "vkr_core:coarse_dirt"};
const List kPDC = {"vkr_core:podzol", "vkr_core:dirt", "vkr_core:coarse_dirt"};
const List kSN = {"vkr_core:snowblock", "vkr_core:snow", "group:grass_block_snow"};
const List kM = {"vkr_core:mycelium"};
const List kEH = {"ExtremeHills", "ExtremeHillsM", "ExtremeHills+", "ExtremeHills+_snowtop"};
// A subset of kEH. Oak rules for this list start at height 50 and come on top of the kEH rules,
// which start at 1.
const List kEHPlus = {"ExtremeHills+", "ExtremeHills+_snowtop"};

enum class Turn { None, Random };

// A rule that places a package's file centred on its spot. Density: noise when given,
// else the fill ratio.
struct FileRule {
  // The callers fill this struct with designated initialisers, which C++20 accepts only in
  // declaration order. Moving a field means reordering the calls too.
  const char* package;
  std::string file;
  // Must not be null: file_rule dereferences it without a check and copies the list into the rule.
  const List* place_on;
  int square;
  std::optional<engine::NoiseSpec> noise = std::nullopt;
  double fill_ratio = 0;
  List biomes;
  // A rule that names neither height nor turn starts at 1 and is rotated at random.
  int y_min = 1;
  Turn turn = Turn::Random;
};

// Common end point for the file-based rules in this file. It resolves the file through the
// context, copies the lists so the rule does not depend on its source row, and takes the upper
// limit from the context.
DecorationDef file_rule(const RuleContext& c, const FileRule& r) {
  DecorationDef d;
  d.type = DecorationType::Schematic;
  d.schematic_path = c.schematic_file(r.package, r.file).string();
  d.place_on = *r.place_on;
  d.square = r.square;
  // The two densities exclude each other. A ratio passed along with noise is dropped, which is why
  // the oak table can pass 0 there.
  if (r.noise)
    d.noise = r.noise;
  else
    d.fill_ratio = r.fill_ratio;
  d.biomes = r.biomes;
  d.y_min = r.y_min;
  d.y_max = c.max;
  // Centres the object sideways but not vertically, so its height still counts from the ground.
  d.flags.centre_x = d.flags.centre_z = true;
  d.rotation = r.turn == Turn::Random ? "random" : "0";
  return d;
}

// Density noise of the tree families: spread 250 and 3 octaves unless given.
engine::NoiseSpec tree_noise(double offset, double scale, int32_t seed, double persistence,
                             int octaves = 3, double spread = 250) {
  // The arguments change places here: noise() takes the spread third and the persistence last. For
  // dark oak, tree_noise(0.05, 0.0015, 223, 0.66, 3, 125) becomes noise(0.05, 0.0015, 125, 223, 3,
  // 0.66).
  return noise(offset, scale, spread, seed, octaves, persistence);
}

}  // namespace

// Two rules on snowy ground from height 4 up. Both use seed 1133 and the same scale, so the offset
// alone makes small spikes denser than large ones, 0.005 against 0.0004.
Rules ice_spike_rules(const RuleContext& c) {
  Rules out;
  for (const auto& [file, offset] : {std::pair{"vkr_structures_ice_spike_large.tvxs", 0.00040},
                                     std::pair{"vkr_structures_ice_spike_small.tvxs", 0.005}})
    out.push_back(file_rule(c, {.package = "vkr_structures",
                                .file = file,
                                .place_on = &kSN,
                                .square = 80,
                                .noise = tree_noise(offset, 0.001, 1133, 0.67, 4),
                                .biomes = {"IcePlainsSpikes"},
                                .y_min = 4}));
  return out;
}

// Produces 19 rules: eight for the large oaks, nine for the classic oak, and one each for the
// balloon and swamp oaks.
Rules oak_rules(const RuleContext& c) {
  Rules out;
  for (int i = 1; i <= 4; ++i) {
    const std::string file = "vkr_core_oak_large_" + std::to_string(i) + ".tvxs";
    // In the forest each of the four files has its own seed, 3 + 5 * i, giving 8, 13, 18 and 23,
    // so the shapes do not share one pattern.
    out.push_back(file_rule(c, {.package = "vkr_core",
                                .file = file,
                                .place_on = &kGD,
                                .square = 80,
                                .noise = tree_noise(0.000545, 0.0011, 3 + 5 * i, 0.66),
                                .biomes = {"Forest"}}));
    // In the hills all four files use seed 3 and the same numbers, so their density fields are
    // identical. The negative offset makes them rarer than in the forest.
    out.push_back(file_rule(c, {.package = "vkr_core",
                                .file = file,
                                .place_on = &kAD,
                                .square = 80,
                                .noise = tree_noise(-0.0007, 0.001, 3, 0.6),
                                .biomes = kEH}));
  }
  const std::string classic = "vkr_core_oak_classic.tvxs";
  // Fills in the parts that the classic oak rows have in common. A row passes noise with ratio 0,
  // or no noise with a real ratio.
  auto oak = [&](const List* on, int square, std::optional<engine::NoiseSpec> n, double ratio,
                 List biomes, int y_min) {
    return FileRule{.package = "vkr_core",
                    .file = classic,
                    .place_on = on,
                    .square = square,
                    .noise = n,
                    .fill_ratio = ratio,
                    .biomes = std::move(biomes),
                    .y_min = y_min};
  };
  // The last two rows, for jungle and savanna, use a plain ratio; the others use seed 2. The mesa
  // rows start at 30 and the kEHPlus row at 50, where it adds to the kEH row above it.
  for (const FileRule& r : {
           oak(&kGD, 16, tree_noise(0.025, 0.0022, 2, 0.66), 0, {"Forest"}, 1),
           oak(&kGD, 16, tree_noise(0.01, 0.0022, 2, 0.66), 0, {"FlowerForest"}, 1),
           oak(&kAD, 16, tree_noise(0.0, 0.002, 2, 0.7), 0, kEH, 1),
           oak(&kAD, 16, tree_noise(0.006, 0.002, 2, 0.7), 0, kEHPlus, 50),
           oak(&kYD, 16, tree_noise(0.015, 0.002, 2, 0.7), 0, {"MesaPlateauF_grasstop"}, 30),
           oak(&kYD, 16, tree_noise(0.008, 0.002, 2, 0.7), 0, {"MesaPlateauFM_grasstop"}, 30),
           oak(&kAD, 16, tree_noise(0.0, 0.0002, 2, 0.7), 0, {"IcePlains"}, 1),
           oak(&kGD, 80, std::nullopt, 0.004, {"Jungle", "JungleM"}, 1),
           oak(&kGD, 80, std::nullopt, 0.0004, {"JungleEdge", "JungleEdgeM", "Savanna"}, 1),
       })
    out.push_back(file_rule(c, r));
  out.push_back(file_rule(c, {.package = "vkr_core",
                              .file = "vkr_core_oak_balloon.tvxs",
                              .place_on = &kGD,
                              .square = 16,
                              .noise = tree_noise(0.002083, 0.0022, 3, 0.6),
                              .biomes = {"Forest"}}));
  // The swamp oak may also stand on the shore, so its lowest height is 0 instead of the default 1.
  out.push_back(file_rule(c, {.package = "vkr_core",
                              .file = "vkr_core_oak_swamp.tvxs",
                              .place_on = &kGD,
                              .square = 80,
                              .noise = tree_noise(0.0055, 0.0011, 5005, 0.6, 5),
                              .biomes = {"Swampland", "Swampland_shore"},
                              .y_min = 0}));
  return out;
}

Rules jungle_tree_rules(const RuleContext& c) {
  Rules out;
  // Jungle trees have no noise: the density is a flat ratio. The helper pushes the rule itself, so
  // the calls below set the order.
  auto jungle = [&](const std::string& file, double ratio, List biomes, int y_min) {
    out.push_back(file_rule(c, {.package = "vkr_core",
                                .file = file,
                                .place_on = &kGD,
                                .square = 80,
                                .fill_ratio = ratio,
                                .biomes = std::move(biomes),
                                .y_min = y_min}));
  };
  // Both huge trees get the full ratio, so together they reach 0.0025 in "Jungle" and 0.008 in
  // "JungleM". They start at 4, the normal tree at 1.
  for (int i = 1; i <= 2; ++i) {
    const std::string file = "vkr_core_jungle_tree_huge_" + std::to_string(i) + ".tvxs";
    jungle(file, 0.00125, {"Jungle"}, 4);
    jungle(file, 0.004, {"JungleM"}, 4);
  }
  // Relative to the jungle's 0.045, the edge biomes get a tenth and "JungleM" gets double.
  jungle("vkr_core_jungle_tree.tvxs", 0.045, {"Jungle"}, 1);
  jungle("vkr_core_jungle_tree.tvxs", 0.0045, {"JungleEdge", "JungleEdgeM"}, 1);
  jungle("vkr_core_jungle_tree.tvxs", 0.09, {"JungleM"}, 1);
  return out;
}

// Most spruces differ in file, seed, offset, biomes and height alone, so they sit in a compact
// table. Three that need other grounds or noise shapes are written out after it.
Rules spruce_rules(const RuleContext& c) {
  struct Quick {
    const char* file;
    int32_t seed;
    double offset;
    List biomes;
    int y_min;
  };
  const List taigas4 = {"MegaSpruceTaiga", "MegaTaiga", "Taiga", "ColdTaiga"};
  const List taigas3 = {"MegaTaiga", "Taiga", "ColdTaiga"};
  const List hills = {"ExtremeHills", "ExtremeHillsM"};
  // A file keeps its seed wherever it returns: "vkr_core_spruce_1.tvxs" uses 2500 in the taigas,
  // the hills and the kEHPlus rows, and its offset moves from 0.00325 to 0.00005 to 0.002. The
  // kEHPlus rows start at height 50.
  const Quick quick[] = {
      {"vkr_core_spruce_huge_1.tvxs", 3000, 0.0030, {"MegaSpruceTaiga"}, 1},
      {"vkr_core_spruce_huge_2.tvxs", 4000, 0.0036, {"MegaSpruceTaiga"}, 1},
      {"vkr_core_spruce_huge_3.tvxs", 6000, 0.0036, {"MegaSpruceTaiga"}, 1},
      {"vkr_core_spruce_huge_4.tvxs", 6600, 0.0036, {"MegaSpruceTaiga"}, 1},
      {"vkr_core_spruce_huge_up_1.tvxs", 3000, 0.0008, {"MegaTaiga"}, 1},
      {"vkr_core_spruce_huge_up_2.tvxs", 4000, 0.0008, {"MegaTaiga"}, 1},
      {"vkr_core_spruce_huge_up_3.tvxs", 6000, 0.0008, {"MegaTaiga"}, 1},
      {"vkr_core_spruce_5.tvxs", 11000, 0.00150, {"Taiga", "ColdTaiga"}, 1},
      {"vkr_core_spruce_1.tvxs", 2500, 0.00325, taigas4, 1},
      {"vkr_core_spruce_3.tvxs", 7000, 0.00425, taigas4, 1},
      {"vkr_core_spruce_4.tvxs", 9000, 0.00325, taigas3, 1},
      {"vkr_core_spruce_tall.tvxs", 9500, 0.00500, {"MegaTaiga"}, 1},
      {"vkr_core_spruce_2.tvxs", 5000, 0.00250, {"MegaSpruceTaiga", "MegaTaiga"}, 1},
      {"vkr_core_spruce_5.tvxs", 11000, 0.000025, hills, 1},
      {"vkr_core_spruce_1.tvxs", 2500, 0.00005, hills, 1},
      {"vkr_core_spruce_3.tvxs", 7000, 0.00005, hills, 1},
      {"vkr_core_spruce_4.tvxs", 9000, 0.00005, hills, 1},
      {"vkr_core_spruce_5.tvxs", 11000, 0.001, kEHPlus, 50},
      {"vkr_core_spruce_1.tvxs", 2500, 0.002, kEHPlus, 50},
      {"vkr_core_spruce_3.tvxs", 7000, 0.003, kEHPlus, 50},
      {"vkr_core_spruce_4.tvxs", 9000, 0.002, kEHPlus, 50},
  };
  Rules out;
  // All table rows stand on grass, dirt or podzol, use scale 0.0006 and are placed unrotated.
  for (const Quick& q : quick)
    out.push_back(file_rule(c, {.package = "vkr_core",
                                .file = q.file,
                                .place_on = &kADP,
                                .square = 16,
                                .noise = tree_noise(q.offset, 0.0006, q.seed, 0.66),
                                .biomes = q.biomes,
                                .y_min = q.y_min,
                                .turn = Turn::None}));
  const List taigas = {"Taiga", "ColdTaiga"};
  // The lollipop and matchstick leave plain dirt out of their ground, and the ice plains spruce
  // leaves out podzol as well. The matchstick's offset and scale cancel out, -0.025 + 0.025, which
  // keeps it rare.
  for (const FileRule& r : {
           FileRule{.package = "vkr_core",
          .file = "vkr_core_spruce_lollipop.tvxs",
          .place_on = &kAP,
          .square = 16,
          .noise = tree_noise(0.004, 0.0022, 2500, 0.66),
          .biomes = taigas,
          .y_min = 2,
          .turn = Turn::None},
           FileRule{.package = "vkr_core",
           .file = "vkr_core_spruce_matchstick.tvxs",
           .place_on = &kAP,
           .square = 80,
           .noise = tree_noise(-0.025, 0.025, 2566, 0.60, 5),
           .biomes = taigas,
           .y_min = 3,
           .turn = Turn::None},
           FileRule{.package = "vkr_core",
           .file = "vkr_core_spruce_5.tvxs",
           .place_on = &kA,
           .square = 16,
           .noise = tree_noise(-0.00075, -0.0015, 11, 0.7),
           .biomes = {"IcePlains"},
           .turn = Turn::None},
       })
    out.push_back(file_rule(c, r));
  return out;
}

Rules acacia_birch_dark_oak_rules(const RuleContext& c) {
  Rules out;
  // The seven acacia shapes have the same ratio, so they are equally common and add up to 0.0014.
  // Changing the number of shapes changes the total density of the savanna.
  for (int a = 1; a <= 7; ++a)
    out.push_back(file_rule(c, {.package = "vkr_core",
                                .file = "vkr_core_acacia_" + std::to_string(a) + ".tvxs",
                                .place_on = &kYDC,
                                .square = 16,
                                .fill_ratio = 0.0002,
                                .biomes = {"Savanna", "SavannaM"}}));
  // The birch rows share seed 11 and persistence 0.66. The mixed forests get a far lower offset,
  // 0.000333 against 0.03, with a negative scale. Dark oak has to spell out 3 octaves because the
  // spread, halved to 125, is the last parameter.
  for (const FileRule& r : {
           FileRule{.package = "vkr_core",
          .file = "vkr_core_birch.tvxs",
          .place_on = &kG,
          .square = 16,
          .noise = tree_noise(0.03, 0.0025, 11, 0.66),
          .biomes = {"BirchForest"},
          .turn = Turn::None},
           FileRule{.package = "vkr_core",
           .file = "vkr_core_birch_tall.tvxs",
           .place_on = &kG,
           .square = 16,
           .noise = tree_noise(0.03, 0.0025, 11, 0.66),
           .biomes = {"BirchForestM"},
           .turn = Turn::None},
           FileRule{.package = "vkr_core",
           .file = "vkr_core_birch.tvxs",
           .place_on = &kGD,
           .square = 16,
           .noise = tree_noise(0.000333, -0.0015, 11, 0.66),
           .biomes = {"Forest", "FlowerForest"},
           .turn = Turn::None},
           FileRule{.package = "vkr_core",
           .file = "vkr_core_dark_oak.tvxs",
           .place_on = &kG,
           .square = 16,
           .noise = tree_noise(0.05, 0.0015, 223, 0.66, 3, 125),
           .biomes = {"RoofedForest"},
           .y_min = 4},
       })
    out.push_back(file_rule(c, r));
  return out;
}

// Two colours, two grounds and two sizes give eight rules. The ratio belongs to one colour on one
// ground and is then split between the sizes.
Rules huge_mushroom_rules(const RuleContext& c) {
  constexpr double kRatioMushroom = 0.0001, kRatioMushroomMycelium = 0.002;
  Rules out;
  // The shares 11/12 and 1/12 add up to 1, so the split keeps the total. On mycelium 0.002 becomes
  // about 0.00183 huge and 0.00017 giant for each colour.
  for (const char* colour : {"brown", "red"})
    for (const auto& [on, ratio, biomes] :
         {std::tuple{&kGD, kRatioMushroom, List{"RoofedForest"}},
          std::tuple{&kM, kRatioMushroomMycelium, List{"MushroomIsland", "MushroomIslandShore"}}})
      for (const auto& [kind, share] : {std::pair{"huge", 11.0 / 12}, std::pair{"giant", 1.0 / 12}})
        out.push_back(
            file_rule(c, {.package = "vkr_mushrooms",
                          .file = std::string("vkr_mushrooms_") + kind + "_" + colour + ".tvxs",
                          .place_on = on,
                          .square = 80,
                          .fill_ratio = ratio * share,
                          .biomes = biomes,
                          .turn = Turn::None}));
  return out;
}

// Both boulder sizes share one seed and a wider spread of 300, so they follow the same pattern.
// The small one has the higher offset, 0.001 against 0.00015.
Rules boulder_rules(const RuleContext& c) {
  Rules out;
  for (const auto& [file, offset] : {std::pair{"vkr_structures_boulder.tvxs", 0.00015},
                                     std::pair{"vkr_structures_boulder_small.tvxs", 0.001}})
    out.push_back(file_rule(c, {.package = "vkr_structures",
                                .file = file,
                                .place_on = &kPDC,
                                .square = 80,
                                .noise = tree_noise(offset, 0.001, 775703, 0.63, 4, 300),
                                .biomes = {"MegaTaiga", "MegaSpruceTaiga"},
                                .turn = Turn::None}));
  return out;
}

// One file with three densities, highest in "JungleM", where the bushes also start at 1 instead of
// 3. The noise shape is the same in all three rules.
Rules jungle_bush_rules(const RuleContext& c) {
  Rules out;
  for (const auto& [offset, biomes, y_min] :
       {std::tuple{0.0196, List{"Jungle"}, 3}, std::tuple{0.05, List{"JungleM"}, 1},
        std::tuple{0.0085, List{"JungleEdge", "JungleEdgeM"}, 3}})
    out.push_back(file_rule(c, {.package = "vkr_core",
                                .file = "vkr_core_jungle_bush_oak_leaves.tvxs",
                                .place_on = &kGD,
                                .square = 80,
                                .noise = tree_noise(offset, 0.025, 2930, 0.6, 4),
                                .biomes = biomes,
                                .y_min = y_min,
                                .turn = Turn::None}));
  return out;
}

// Returns an empty list when the context turns fallen logs off. Otherwise it builds a small
// schematic in memory for each table row, since these logs have no file.
Rules fallen_log_rules(const RuleContext& c) {
  if (!c.generate_fallen_logs) return {};
  // A trunk lying along x has the state byte of a trunk placed against an x face.
  constexpr uint8_t kAlongX = 12;
  // Chances for schematic cells: 255 is certain, 127 is about half, and 0 leaves the cell as it
  // was.
  constexpr uint8_t kAlways = 255, kSometimes = 127, kNothing = 0;
  struct Cell {
    const char* block;  // null: nothing
    uint8_t probability;
  };
  // The trunk and top arrays both run along x, so top[i] lies directly above trunk[i]. As in
  // FileRule, noise wins over the ratio when it is set.
  struct Row {
    const char* wood;
    List place_on;
    int square;
    std::optional<engine::NoiseSpec> noise;
    double fill_ratio;
    List biomes;
    uint8_t trunk[3];
    Cell top[3];
  };
  const char* brown = "vkr_mushrooms:mushroom_brown";
  const char* red = "vkr_mushrooms:mushroom_red";
  const engine::NoiseSpec n = tree_noise(0.00018, 0.00011, 2, 0.66);
  // In each row two trunk cells are certain and one end is a matter of chance, so a log is two or
  // three blocks long. Mushrooms are listed above certain cells only; one over the uncertain end
  // could hang in the air. The cold taiga log has none.
  const Row rows[] = {
      {"vkr_core:sprucetree",
       {"group:grass_block_no_snow", "vkr_core:podzol", "vkr_core:coarse_dirt"},
       80,
       n,
       0,
       {"MegaTaiga", "MegaSpruceTaiga", "Taiga"},
       {kSometimes, kAlways, kAlways},
       {{nullptr, 0}, {brown, 160}, {red, 160}}},
      {"vkr_core:sprucetree",
       {"group:grass_block", "vkr_core:podzol", "vkr_core:podzol_snow", "vkr_core:coarse_dirt"},
       80,
       n,
       0,
       {"ColdTaiga"},
       {kSometimes, kAlways, kAlways},
       {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
      {"vkr_core:birchtree",
       kG,
       16,
       tree_noise(0.0, -0.00008, 2, 0.66),
       0,
       {"BirchForest", "BirchForestM"},
       {kAlways, kAlways, kSometimes},
       {{red, 100}, {brown, 10}, {nullptr, 0}}},
      {"vkr_core:jungletree",
       kGD,
       80,
       std::nullopt,
       0.005,
       {"Jungle", "JungleM"},
       {kAlways, kAlways, kSometimes},
       {{nullptr, 0}, {brown, 50}, {nullptr, 0}}},
      {"vkr_core:tree",
       kG,
       16,
       n,
       0,
       {"Forest"},
       {kSometimes, kAlways, kAlways},
       {{nullptr, 0}, {brown, 96}, {red, 96}}},
  };
  Rules out;
  for (const Row& r : rows) {
    // Each rule gets its own schematic, because the wood, chances and mushrooms differ from row to
    // row.
    auto s = std::make_shared<engine::Schematic>();
    // Three long, three high and one deep.
    s->size = {3, 3, 1};
    // Cells x fastest, then y: the kept ground, the trunk, the mushrooms.
    for (int x = 0; x < 3; ++x) s->palette.push_back(keep_ground());
    // The three trunk cells share the wood and the lying state and differ in their chance alone.
    for (int x = 0; x < 3; ++x) s->palette.push_back({r.wood, kAlongX, r.trunk[x], false});
    // A null block becomes an air entry with chance 0, so the palette still has nine entries and
    // the positions stay aligned without clearing what is there.
    for (int x = 0; x < 3; ++x)
      s->palette.push_back(r.top[x].block
                               ? SchematicEntry{r.top[x].block, 0, r.top[x].probability, false}
                               : SchematicEntry{"air", 0, kNothing, false});
    // The palette was filled in cell order, so cell i simply uses entry i, where i = x + 3 * y.
    // The middle mushroom, x = 1 and y = 2, is entry 7. Adding or merging palette entries would
    // break this mapping.
    for (uint16_t i = 0; i < 9; ++i) s->cells.push_back(i);
    DecorationDef d;
    d.type = DecorationType::Schematic;
    d.schematic = std::move(s);
    d.place_on = r.place_on;
    d.square = r.square;
    if (r.noise)
      d.noise = r.noise;
    else
      d.fill_ratio = r.fill_ratio;
    d.biomes = r.biomes;
    d.y_min = 1;
    d.y_max = c.max;
    // Centring along x is enough, since the log is one block deep in z.
    d.flags.centre_x = true;
    d.rotation = "random";
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace survival::decoration_rules
