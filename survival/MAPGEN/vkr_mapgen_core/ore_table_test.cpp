// The overworld ore rules of the core package, row by row as the ore table lists them, in
// a normal world, under "v6" and in the classic superflat world.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::OreType;

enum class Hosts { Stone, Stonelike, StonelikeAndDirt };
enum class When { Always, V6Only, NotClassicSuperflat };

constexpr auto kBlob = OreType::Blob;
constexpr auto kScatter = OreType::Scatter;
constexpr auto kStone = Hosts::Stone;
constexpr auto kLike = Hosts::Stonelike;
constexpr auto kStoneDirt = Hosts::StonelikeAndDirt;
constexpr auto kAll = When::Always;
constexpr auto kV6 = When::V6Only;
constexpr auto kNotFlat = When::NotClassicSuperflat;
constexpr int kTop = -1;  // the overworld's top

struct Row {
  int no;
  const char* ore;
  OreType type;
  Hosts hosts;
  int rarity, per_cluster, size;
  int layer_min, layer_max;
  When when;
};

const Row kRows[] = {
    {1, "vkr_core:diorite", kBlob, kStone, 15 * 15 * 15, 33, 5, 0, kTop, kAll},
    {2, "vkr_core:diorite", kBlob, kStone, 10 * 10 * 10, 58, 7, 0, kTop, kAll},
    {3, "vkr_core:andesite", kBlob, kStone, 15 * 15 * 15, 33, 5, 0, kTop, kAll},
    {4, "vkr_core:andesite", kBlob, kStone, 10 * 10 * 10, 58, 7, 0, kTop, kAll},
    {5, "vkr_core:granite", kBlob, kStone, 15 * 15 * 15, 33, 5, 0, kTop, kAll},
    {6, "vkr_core:granite", kBlob, kStone, 10 * 10 * 10, 58, 7, 0, kTop, kAll},
    {7, "vkr_core:dirt", kBlob, kLike, 15 * 15 * 15, 33, 4, 0, kTop, kAll},
    {8, "vkr_core:gravel", kBlob, kLike, 14 * 14 * 14, 33, 5, 0, 111, kAll},
    {9, "vkr_core:stone_with_coal", kScatter, kLike, 525 * 3, 5, 3, 0, 50, kAll},
    {10, "vkr_core:stone_with_coal", kScatter, kLike, 510 * 3, 8, 3, 0, 50, kAll},
    {11, "vkr_core:stone_with_coal", kScatter, kLike, 500 * 3, 12, 3, 0, 50, kAll},
    {12, "vkr_core:stone_with_coal", kScatter, kLike, 550 * 3, 4, 2, 51, 80, kAll},
    {13, "vkr_core:stone_with_coal", kScatter, kLike, 525 * 3, 6, 3, 51, 80, kAll},
    {14, "vkr_core:stone_with_coal", kScatter, kLike, 500 * 3, 8, 3, 51, 80, kAll},
    {15, "vkr_core:stone_with_coal", kScatter, kLike, 600 * 3, 3, 2, 81, 128, kAll},
    {16, "vkr_core:stone_with_coal", kScatter, kLike, 550 * 3, 4, 3, 81, 128, kAll},
    {17, "vkr_core:stone_with_coal", kScatter, kLike, 500 * 3, 5, 3, 81, 128, kAll},
    {18, "vkr_core:stone_with_iron", kScatter, kLike, 830, 5, 3, 0, 39, kAll},
    {19, "vkr_core:stone_with_iron", kScatter, kLike, 1660, 4, 2, 40, 63, kAll},
    {20, "vkr_core:stone_with_gold", kScatter, kLike, 4775, 5, 3, 0, 30, kAll},
    {21, "vkr_core:stone_with_gold", kScatter, kLike, 6560, 7, 3, 0, 30, kAll},
    {22, "vkr_core:stone_with_gold", kScatter, kLike, 13000, 4, 2, 31, 33, kAll},
    {23, "vkr_core:stone_with_diamond", kScatter, kLike, 10000, 4, 3, 0, 12, kAll},
    {24, "vkr_core:stone_with_diamond", kScatter, kLike, 5000, 2, 2, 0, 12, kAll},
    {25, "vkr_core:stone_with_diamond", kScatter, kLike, 10000, 8, 3, 0, 12, kAll},
    {26, "vkr_core:stone_with_diamond", kScatter, kLike, 20000, 1, 1, 13, 15, kAll},
    {27, "vkr_core:stone_with_diamond", kScatter, kLike, 20000, 2, 2, 13, 15, kAll},
    {28, "vkr_core:stone_with_redstone", kScatter, kLike, 500, 4, 3, 0, 13, kAll},
    {29, "vkr_core:stone_with_redstone", kScatter, kLike, 800, 7, 4, 0, 13, kAll},
    {30, "vkr_core:stone_with_redstone", kScatter, kLike, 1000, 4, 3, 13, 15, kAll},
    {31, "vkr_core:stone_with_redstone", kScatter, kLike, 1600, 7, 4, 13, 15, kAll},
    {32, "vkr_core:stone_with_emerald", kScatter, kLike, 14340, 1, 1, 0, 29, kV6},
    {33, "vkr_core:stone_with_emerald", kScatter, kLike, 21510, 1, 1, 30, 32, kV6},
    {34, "vkr_core:stone_with_lapis", kScatter, kLike, 10000, 7, 4, 14, 16, kAll},
    {35, "vkr_core:stone_with_lapis", kScatter, kLike, 12000, 6, 3, 10, 13, kAll},
    {36, "vkr_core:stone_with_lapis", kScatter, kLike, 14000, 5, 3, 6, 9, kAll},
    {37, "vkr_core:stone_with_lapis", kScatter, kLike, 16000, 4, 3, 2, 5, kAll},
    {38, "vkr_core:stone_with_lapis", kScatter, kLike, 18000, 3, 2, 0, 2, kAll},
    {39, "vkr_core:stone_with_lapis", kScatter, kLike, 12000, 6, 3, 17, 20, kAll},
    {40, "vkr_core:stone_with_lapis", kScatter, kLike, 14000, 5, 3, 21, 24, kAll},
    {41, "vkr_core:stone_with_lapis", kScatter, kLike, 16000, 4, 3, 25, 28, kAll},
    {42, "vkr_core:stone_with_lapis", kScatter, kLike, 18000, 3, 2, 29, 32, kAll},
    {43, "vkr_core:stone_with_lapis", kScatter, kLike, 32000, 1, 1, 31, 32, kAll},
    {44, "vkr_core:water_source", kScatter, kStoneDirt, 9000, 1, 1, 5, 128, kNotFlat},
    {45, "vkr_core:lava_source", kScatter, kLike, 2000, 1, 1, 1, 10, kNotFlat},
    {46, "vkr_core:lava_source", kScatter, kLike, 9000, 1, 1, 11, 31, kNotFlat},
    {47, "vkr_core:lava_source", kScatter, kLike, 32000, 1, 1, 32, 47, kNotFlat},
    {48, "vkr_core:lava_source", kScatter, kLike, 72000, 1, 1, 48, 61, kNotFlat},
    {49, "vkr_core:lava_source", kScatter, kLike, 96000, 1, 1, 62, 127, kNotFlat},
};

std::vector<std::string> hosts_of(Hosts h) {
  if (h == Hosts::Stone) return {"vkr_core:stone"};
  std::vector<std::string> out = {"vkr_core:stone", "vkr_core:diorite", "vkr_core:andesite",
                                  "vkr_core:granite"};
  if (h == Hosts::StonelikeAndDirt) out.push_back("vkr_core:dirt");
  return out;
}

TEST(VkrMapgenCoreOreTable, EveryRowByGenerator) {
  struct Case {
    std::map<std::string, std::string> settings;
    bool v6, classic;
    int bottom;  // y of layer 0
  };
  const Case cases[] = {
      {{{"mg_name", "v7"}}, false, false, -62},
      {{{"mg_name", "v6"}}, true, false, -62},
      {{{"mg_name", "flat"}, {"vkr_superflat_classic", "true"}}, false, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.at("mg_name") + (c.classic ? " classic" : ""));
    testing::SurvivalWorldOptions o;
    o.stop_after = "vkr_mapgen_core";
    o.settings = c.settings;
    testing::SurvivalWorld w(o);
    ASSERT_TRUE(w.ok());
    const auto& ores = w.server().mapgen().registered_ores();
    size_t i = 0;
    for (const Row& r : kRows) {
      if (r.when == kV6 && !c.v6) continue;
      if (r.when == kNotFlat && c.classic) continue;
      SCOPED_TRACE("row " + std::to_string(r.no));
      ASSERT_LT(i, ores.size());
      const engine::OreDef& d = ores[i++];
      EXPECT_EQ(d.ore, r.ore);
      EXPECT_EQ(d.type, r.type);
      EXPECT_EQ(d.hosts, hosts_of(r.hosts));
      EXPECT_EQ(d.rarity, r.rarity);
      EXPECT_EQ(d.per_cluster, r.per_cluster);
      EXPECT_EQ(d.cluster_size, r.size);
      EXPECT_EQ(d.y_min, c.bottom + r.layer_min);
      EXPECT_EQ(d.y_max, r.layer_max == kTop ? 31000 : c.bottom + r.layer_max);
    }
    EXPECT_EQ(i, ores.size());
  }
}

}  // namespace
}  // namespace survival
