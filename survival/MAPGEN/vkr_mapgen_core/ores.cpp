#include <string>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::OreType;

enum class Hosts { Stone, Stonelike, StonelikeAndDirt };
enum class When { Always, V6Only, NotClassicSuperflat };

constexpr int kTop = -1;  // highest layer: the top of the overworld

struct OreRow {
  const char* ore;
  OreType type;
  Hosts hosts;
  int rarity;
  int per_cluster;
  int cluster_size;
  int layer_min, layer_max;
  When when;
};

constexpr int kCube15 = 15 * 15 * 15, kCube10 = 10 * 10 * 10, kCube14 = 14 * 14 * 14;
constexpr auto kBlob = OreType::Blob;
constexpr auto kScatter = OreType::Scatter;
constexpr auto kS = Hosts::Stonelike;
constexpr auto kAll = When::Always;
constexpr auto kNotFlat = When::NotClassicSuperflat;

// The overworld ore rules in registration order: stone-variant, dirt and gravel pockets,
// then the ores (a common band from the bottom and thinner bands above), then the springs.
constexpr OreRow kOres[] = {
    {"vkr_core:diorite", kBlob, Hosts::Stone, kCube15, 33, 5, 0, kTop, kAll},
    {"vkr_core:diorite", kBlob, Hosts::Stone, kCube10, 58, 7, 0, kTop, kAll},
    {"vkr_core:andesite", kBlob, Hosts::Stone, kCube15, 33, 5, 0, kTop, kAll},
    {"vkr_core:andesite", kBlob, Hosts::Stone, kCube10, 58, 7, 0, kTop, kAll},
    {"vkr_core:granite", kBlob, Hosts::Stone, kCube15, 33, 5, 0, kTop, kAll},
    {"vkr_core:granite", kBlob, Hosts::Stone, kCube10, 58, 7, 0, kTop, kAll},
    {"vkr_core:dirt", kBlob, kS, kCube15, 33, 4, 0, kTop, kAll},
    {"vkr_core:gravel", kBlob, kS, kCube14, 33, 5, 0, 111, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 525 * 3, 5, 3, 0, 50, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 510 * 3, 8, 3, 0, 50, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 500 * 3, 12, 3, 0, 50, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 550 * 3, 4, 2, 51, 80, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 525 * 3, 6, 3, 51, 80, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 500 * 3, 8, 3, 51, 80, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 600 * 3, 3, 2, 81, 128, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 550 * 3, 4, 3, 81, 128, kAll},
    {"vkr_core:stone_with_coal", kScatter, kS, 500 * 3, 5, 3, 81, 128, kAll},
    {"vkr_core:stone_with_iron", kScatter, kS, 830, 5, 3, 0, 39, kAll},
    {"vkr_core:stone_with_iron", kScatter, kS, 1660, 4, 2, 40, 63, kAll},
    {"vkr_core:stone_with_gold", kScatter, kS, 4775, 5, 3, 0, 30, kAll},
    {"vkr_core:stone_with_gold", kScatter, kS, 6560, 7, 3, 0, 30, kAll},
    {"vkr_core:stone_with_gold", kScatter, kS, 13000, 4, 2, 31, 33, kAll},
    {"vkr_core:stone_with_diamond", kScatter, kS, 10000, 4, 3, 0, 12, kAll},
    {"vkr_core:stone_with_diamond", kScatter, kS, 5000, 2, 2, 0, 12, kAll},
    {"vkr_core:stone_with_diamond", kScatter, kS, 10000, 8, 3, 0, 12, kAll},
    {"vkr_core:stone_with_diamond", kScatter, kS, 20000, 1, 1, 13, 15, kAll},
    {"vkr_core:stone_with_diamond", kScatter, kS, 20000, 2, 2, 13, 15, kAll},
    {"vkr_core:stone_with_redstone", kScatter, kS, 500, 4, 3, 0, 13, kAll},
    {"vkr_core:stone_with_redstone", kScatter, kS, 800, 7, 4, 0, 13, kAll},
    {"vkr_core:stone_with_redstone", kScatter, kS, 1000, 4, 3, 13, 15, kAll},
    {"vkr_core:stone_with_redstone", kScatter, kS, 1600, 7, 4, 13, 15, kAll},
    {"vkr_core:stone_with_emerald", kScatter, kS, 14340, 1, 1, 0, 29, When::V6Only},
    {"vkr_core:stone_with_emerald", kScatter, kS, 21510, 1, 1, 30, 32, When::V6Only},
    {"vkr_core:stone_with_lapis", kScatter, kS, 10000, 7, 4, 14, 16, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 12000, 6, 3, 10, 13, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 14000, 5, 3, 6, 9, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 16000, 4, 3, 2, 5, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 18000, 3, 2, 0, 2, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 12000, 6, 3, 17, 20, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 14000, 5, 3, 21, 24, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 16000, 4, 3, 25, 28, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 18000, 3, 2, 29, 32, kAll},
    {"vkr_core:stone_with_lapis", kScatter, kS, 32000, 1, 1, 31, 32, kAll},
    {"vkr_core:water_source", kScatter, Hosts::StonelikeAndDirt, 9000, 1, 1, 5, 128, kNotFlat},
    {"vkr_core:lava_source", kScatter, kS, 2000, 1, 1, 1, 10, kNotFlat},
    {"vkr_core:lava_source", kScatter, kS, 9000, 1, 1, 11, 31, kNotFlat},
    {"vkr_core:lava_source", kScatter, kS, 32000, 1, 1, 32, 47, kNotFlat},
    {"vkr_core:lava_source", kScatter, kS, 72000, 1, 1, 48, 61, kNotFlat},
    {"vkr_core:lava_source", kScatter, kS, 96000, 1, 1, 62, 127, kNotFlat},
};

std::vector<std::string> host_list(Hosts hosts) {
  if (hosts == Hosts::Stone) return {"vkr_core:stone"};
  std::vector<std::string> out = {"vkr_core:stone", "vkr_core:diorite", "vkr_core:andesite",
                                  "vkr_core:granite"};
  if (hosts == Hosts::StonelikeAndDirt) out.push_back("vkr_core:dirt");
  return out;
}

bool applies(When when, const MapgenMode& mode) {
  switch (when) {
    case When::Always: return true;
    case When::V6Only: return mode.mg_name == "v6";
    case When::NotClassicSuperflat: return !mode.superflat_classic;
  }
  return false;
}

}  // namespace

void register_overworld_ores(Game& game, const MapgenMode& mode) {
  const int bottom = game.vkr_vars->mg_overworld_min;
  const int top = game.vkr_vars->mg_overworld_max;
  // A layer counts from the overworld bottom (the same sum as the world layout's layer_to_y).
  auto layer_y = [&](int layer) {
    if (game.vkr_worlds) {
      if (auto y = game.vkr_worlds->layer_to_y(layer)) return static_cast<int>(*y);
    }
    return layer + bottom;
  };
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const OreRow& row : kOres) {
    if (!applies(row.when, mode)) continue;
    engine::OreDef def;
    def.type = row.type;
    def.ore = row.ore;
    def.hosts = host_list(row.hosts);
    def.rarity = row.rarity;
    def.per_cluster = row.per_cluster;
    def.cluster_size = row.cluster_size;
    def.y_min = layer_y(row.layer_min);
    def.y_max = row.layer_max == kTop ? top : layer_y(row.layer_max);
    mapgen.register_ore(std::move(def));
  }
}

}  // namespace survival
