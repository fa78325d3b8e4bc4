// The decoration rules of a "v6" world, which gets no biome decorations: cacti, sugar cane,
// grass, two-high plants, lily pads, gourds, mushrooms, dead bushes, flowers and top snow,
// registered in the order the generator applies them.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_defs.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::DecorationDef;
using engine::DecorationType;
using engine::SchematicEntry;
using List = std::vector<std::string>;

// One spread serves all three axes, and any field not set here keeps the default of NoiseSpec.
// Persistence weights each further octave against the one before, so the 0.0 given for double
// grass leaves just the first of its 3 octaves with an effect.
engine::NoiseSpec noise(double offset, double scale, double spread, int32_t seed, int octaves,
                        double persistence) {
  engine::NoiseSpec n;
  n.offset = offset;
  n.scale = scale;
  n.spread_x = n.spread_y = n.spread_z = spread;
  n.seed = seed;
  n.octaves = octaves;
  n.persistence = persistence;
  return n;
}

// A schematic of one column, lowest cell first.
std::shared_ptr<const engine::Schematic> column(std::vector<SchematicEntry> cells) {
  auto s = std::make_shared<engine::Schematic>();
  // The height must be read before the next line moves the cells away.
  s->size = {1, static_cast<int32_t>(cells.size()), 1};
  s->palette = std::move(cells);
  // Cell i refers to palette entry i, so a block that occurs twice keeps two entries, each with
  // its own probability. The lily pad column needs this: its water is listed once with 0 and once
  // with 255.
  for (uint16_t i = 0; i < s->palette.size(); ++i) s->cells.push_back(i);
  return s;
}

// The ground cell of a column schematic: never placed.
SchematicEntry never(const char* name) { return {name, 0, 0, false}; }
// The third value is the probability: 255 here, against 0 for the ground cell.
SchematicEntry always(std::string name) { return {std::move(name), 0, 255, false}; }

// Read while the rules are registered, so game.vkr_vars must be filled by then.
int top(const Game& game) { return game.vkr_vars->mg_overworld_max; }

// Builds a rule for one block. Height, state, neighbours and fill ratio stay at their defaults,
// and callers set them on the returned copy before they add it. The noise is always set, even from
// an empty spec, so a rule that works by fill ratio has to reset it.
DecorationDef simple(std::string block, List place_on, int square, engine::NoiseSpec n, int y_min,
                     int y_max) {
  DecorationDef d;
  d.type = DecorationType::Simple;
  d.blocks = {std::move(block)};
  d.place_on = std::move(place_on);
  d.square = square;
  d.noise = n;
  d.y_min = y_min;
  d.y_max = y_max;
  return d;
}

// Takes the rule over; the order of these calls is the order of the rules in the generator's list.
void add(Game& game, DecorationDef d) { game.server().mapgen().register_decoration(std::move(d)); }

// Builds a rule for a plant of two blocks, the upper one named after the lower with "_top" added:
// "peony" gives vkr_flowers:peony and vkr_flowers:peony_top. The "air" entry only fills the ground
// cell, which has probability 0, so the plant starts one cell higher.
DecorationDef two_high(const std::string& name, List place_on, int square, engine::NoiseSpec n,
                       int y_max) {
  DecorationDef d;
  d.type = DecorationType::Schematic;
  const std::string lower = "vkr_flowers:" + name;
  d.schematic = column({never("air"), always(lower), always(lower + "_top")});
  d.place_on = std::move(place_on);
  d.square = square;
  d.noise = n;
  d.y_min = 1;
  d.y_max = y_max;
  return d;
}

const List kGrass = {"group:grass_block_no_snow"};
const List kMushroomGround = {"group:grass_block_no_snow", "vkr_core:dirt",   "vkr_core:podzol",
                              "vkr_core:mycelium",         "vkr_core:stone",  "vkr_core:andesite",
                              "vkr_core:diorite",          "vkr_core:granite"};
// Spruce, dark oak and birch trunks count here as well as oak.
const List kOakTrunks = {"vkr_core:tree", "vkr_core:sprucetree", "vkr_core:darktree",
                         "vkr_core:birchtree"};

// A row of the single-flower table; the name lacks the "vkr_flowers:" prefix, which
// register_mgv6_flower adds.
struct SingleFlower {
  const char* name;
  int32_t seed;
  double offset;
  bool blue_orchid_limit;  // up to overworld layer 67
};
// The row order is the rule order, 18 to 27, so a row put in or moved shifts the numbers of the
// rules after it.
constexpr SingleFlower kFlowers[] = {
    {"tulip_red", 436, 0, false},    {"tulip_orange", 536, 0, false},
    {"tulip_pink", 636, 0, false},   {"tulip_white", 736, 0, false},
    {"azure_bluet", 800, 0, false},  {"dandelion", 8, 0, false},
    {"allium", 0, -0.001, false},    {"blue_orchid", 64500, 0, true},
    {"oxeye_daisy", 3490, 0, false}, {"poppy", 9439, 0, false},
};

struct LargeFlower {
  const char* name;
  int32_t seed;
  double offset;
};
// Registered in this order as rules 5 to 8; apart from the name, only seed and offset differ
// between them.
constexpr LargeFlower kLargeFlowers[] = {
    {"rose_bush", 9350, -0.008},
    {"peony", 10450, -0.008},
    {"lilac", 10600, -0.007},
    {"sunflower", 2940, -0.005},
};

}  // namespace

void register_large_flower(Game& game, const char* name, int32_t seed, double offset) {
  add(game, two_high(name, kGrass, 16, noise(offset, 0.01, 300, seed, 5, 0.62), top(game)));
}

// Without a height limit the flower may stand up to the top of the overworld. The lowest height is
// 1 in either case.
void register_mgv6_flower(Game& game, const char* name, int32_t seed, double offset,
                          std::optional<int> height_limit) {
  add(game, simple(std::string("vkr_flowers:") + name, kGrass, 16,
                   noise(offset, 0.006, 100, seed, 3, 0.6), 1, height_limit.value_or(top(game))));
}

// Registers the 28 rules in a fixed order. Each is built by a helper, adjusted where needed and
// then moved into add, so a rule must be complete before that call. The loader calls this for "v6"
// alone, after the block ids are looked up and before the generator switches are written.
void register_mgv6_decorations(Game& game) {
  const int max = top(game);
  // 1, 2: cacti and sugar cane, columns of 1 to 3.
  DecorationDef cactus =
      simple("vkr_core:cactus", {"group:sand"}, 16, noise(-0.012, 0.024, 100, 257, 3, 0.6), 4, max);
  cactus.height = 1;
  cactus.height_max = 3;
  add(game, std::move(cactus));
  DecorationDef reeds =
      simple("vkr_core:reeds",
             {"vkr_core:dirt", "vkr_core:coarse_dirt", "group:grass_block_no_snow", "group:sand",
              "vkr_core:podzol", "vkr_core:reeds"},
             16, noise(-0.3, 0.7, 100, 465, 3, 0.7), 1, max);
  reeds.height = 1;
  reeds.height_max = 3;
  // Either block satisfies the rule, as the count asks for one neighbour.
  reeds.neighbours = {"vkr_core:water_source", "group:frosted_ice"};
  reeds.neighbour_count = 1;
  add(game, std::move(reeds));
  // 3, 4: double grass and large ferns.
  add(game, two_high("double_grass", kGrass, 8, noise(-0.0025, 0.03, 100, 420, 3, 0.0), max));
  DecorationDef fern = two_high("double_fern", kGrass, 16, noise(0, 0.01, 250, 333, 2, 0.66), max);
  // The same neighbours and seed as the melons of rule 11, with a different scale, spread and
  // octave count.
  fern.neighbours = {"vkr_core:jungletree", "vkr_flowers:fern"};
  fern.neighbour_count = 1;
  add(game, std::move(fern));
  // 5 to 8: the large flowers.
  for (const LargeFlower& f : kLargeFlowers) register_large_flower(game, f.name, f.seed, f.offset);
  // 9: lily pads on shallow water over dirt at height 0.
  DecorationDef lily;
  lily.type = DecorationType::Schematic;
  // From the bottom: the dirt, which is left as it is because its entry has probability 0, then
  // one cell of water, then the pad. The pad thus lies two cells above the dirt.
  lily.schematic = column({never("vkr_core:water_source"), always("vkr_core:water_source"),
                           always("vkr_flowers:waterlily")});
  lily.place_on = {"vkr_core:dirt"};
  lily.square = 16;
  lily.noise = noise(-0.12, 0.3, 200, 503, 6, 0.7);
  // Equal bounds restrict the rule to a single height.
  lily.y_min = lily.y_max = 0;
  lily.rotation = "random";
  add(game, std::move(lily));
  // 10, 11: pumpkins facing any way, melons beside jungle trunks or ferns up to height 40.
  DecorationDef pumpkin = simple("vkr_farming:pumpkin_face", kGrass, 16,
                                 noise(-0.008, 0.00666, 250, 666, 6, 0.666), 1, max);
  pumpkin.state = 0;
  // Both ends count, so the states 0, 1, 2 and 3 give the four facings.
  pumpkin.state_max = 3;
  add(game, std::move(pumpkin));
  DecorationDef melon =
      simple("vkr_farming:melon", kGrass, 16, noise(0.002, 0.006, 250, 333, 3, 0.6), 1, 40);
  melon.neighbours = {"vkr_core:jungletree", "vkr_flowers:fern"};
  melon.neighbour_count = 1;
  add(game, std::move(melon));
  // 12 to 14: tall grass.
  add(game, simple("vkr_flowers:tallgrass", kGrass, 8, noise(0.01, 0.3, 100, 420, 3, 0.6), 1, max));
  // Same seed, spread, octaves and persistence as the rule before, so both follow one pattern;
  // only offset and scale differ.
  add(game,
      simple("vkr_flowers:tallgrass", kGrass, 8, noise(0.04, 0.03, 100, 420, 3, 0.6), 1, max));
  DecorationDef grass = simple("vkr_flowers:tallgrass", kGrass, 8, {}, 1, max);
  // The {} above still produced a noise; it has to go for the rule to rest on its fixed ratio.
  grass.noise.reset();
  grass.fill_ratio = 0.004;
  add(game, std::move(grass));
  // 15, 16: mushrooms beside oak, spruce, dark oak and birch trunks.
  for (const auto& [name, seed] : {std::pair{"vkr_mushrooms:mushroom_red", 7133},
                                   std::pair{"vkr_mushrooms:mushroom_brown", 8244}}) {
    // Block name and seed are all that differs between the two mushrooms.
    DecorationDef m =
        simple(name, kMushroomGround, 16, noise(0.04, 0.04, 100, seed, 3, 0.6), 1, max);
    m.neighbours = kOakTrunks;
    m.neighbour_count = 1;
    add(game, std::move(m));
  }
  // 17: dead bushes.
  add(game, simple("vkr_core:deadbush",
                   {"group:sand", "vkr_core:podzol", "vkr_core:dirt", "vkr_core:coarse_dirt",
                    "group:hardened_clay"},
                   16, noise(0, 0.035, 100, 1972, 3, 0.6), 4, max));
  // 18 to 27: the single flowers; blue orchids only up to overworld layer 67.
  for (const SingleFlower& f : kFlowers) {
    // Stays empty for the other flowers, and also for the blue orchid when there is no vkr_worlds
    // or the layer has no height; the flower then reaches the top of the overworld. Where layer 67
    // lies at y 5, the orchid's range is 1 to 5.
    std::optional<int> limit;
    if (f.blue_orchid_limit && game.vkr_worlds)
      if (std::optional<double> y = game.vkr_worlds->layer_to_y(67)) limit = static_cast<int>(*y);
    register_mgv6_flower(game, f.name, f.seed, f.offset, limit);
  }
  // 28: top snow on every snowy grass block from height 1 up.
  DecorationDef snow = simple("vkr_core:snow", {"group:grass_block_snow"}, 16, {}, 1, max);
  // As with the last tall grass rule, the noise is dropped so that the ratio alone decides, and
  // the cover does not vary from place to place.
  snow.noise.reset();
  snow.fill_ratio = 11.0;
  add(game, std::move(snow));
}

}  // namespace survival
