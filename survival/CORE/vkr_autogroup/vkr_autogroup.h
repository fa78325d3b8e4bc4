// Digging times: turns each block's hardness and digging groups into generated dig
// groups pointing into shared time lists, which the tools put into their profiles, and
// marks blocks `solid` and `opaque`; the tool materials, and which tool harvests a block.
#pragma once

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/custom_field.h"

namespace engine {
struct NodeDef;
struct ToolProfile;
class Registry;
}  // namespace engine

namespace survival {

class Game;

// One tool material: how fast and how high its tools dig, how long they last, what they
// are made of.
struct ToolMaterial {
  const char* name;  // in the item names and dig groups: wood, stone, iron, gold, diamond
  // 1 (wood) to 5 (diamond): compared with a block's rating in a tool-kind digging group
  // (its tools dig quickly and harvest from that rating up); also the tools' drop tier.
  int rank;
  double divisor;         // digging times are divided by this
  int uses;               // digs a tool of it lasts (at maximum level 0)
  const char* picture;    // in the picture names ("steel" for iron)
  const char* material;   // the recipe material and the repair material
  bool burns;             // wooden tools are fuel
  const char* smelts_to;  // what cooking the tool gives, or nullptr
};

// In the tools' registration order.
inline constexpr ToolMaterial kToolMaterials[] = {
    {.name = "wood",
     .rank = 1,
     .divisor = 2,
     .uses = 60,
     .picture = "wood",
     .material = "group:wood",
     .burns = true,
     .smelts_to = nullptr},
    {.name = "stone",
     .rank = 3,
     .divisor = 4,
     .uses = 132,
     .picture = "stone",
     .material = "vkr_core:cobble",
     .burns = false,
     .smelts_to = nullptr},
    {.name = "iron",
     .rank = 4,
     .divisor = 6,
     .uses = 251,
     .picture = "steel",
     .material = "vkr_core:iron_ingot",
     .burns = false,
     .smelts_to = "vkr_core:iron_nugget"},
    {.name = "gold",
     .rank = 2,
     .divisor = 12,
     .uses = 33,
     .picture = "gold",
     .material = "vkr_core:gold_ingot",
     .burns = false,
     .smelts_to = "vkr_core:gold_nugget"},
    {.name = "diamond",
     .rank = 5,
     .divisor = 8,
     .uses = 1562,
     .picture = "diamond",
     .material = "vkr_core:diamond",
     .burns = false,
     .smelts_to = nullptr},
};
inline constexpr int kToolMaterialCount = static_cast<int>(std::size(kToolMaterials));

class VkrAutogroup {
 public:
  // Generated dig group name -> times in seconds; a block's group value is the 1-based
  // position of its own time in the list.
  std::map<std::string, std::vector<double>> digtimes;
  // The same lists of zeros, for the creative-mode hand.
  std::map<std::string, std::vector<double>> creativetimes;

  // The 20 generated dig group names.
  static const std::vector<std::string>& group_names();
  // One digging time: factor 1.5 for an eligible rating (else 5), t = H * factor / divisor,
  // 0 at or below 0.05, else rounded up to the next multiple of 0.05.
  static double dig_time(double hardness, int actual_rating, int expected_rating, double divisor);
  // True when a tool of this profile (none: no tool at all) harvests the block, that is
  // gets its useful drop: always for `handy` 1 and `dig_immediate` 2 or 3; else when the
  // profile has the dig ability of one of the block's special digging groups (shearsy,
  // swordy, shearsy_wool, swordy_cobweb), or of one of its tool-kind groups (pickaxey,
  // axey, shovely) with a material of at least the block's rating.
  static bool can_harvest(const engine::Registry& reg, const std::string& block,
                          const engine::ToolProfile* profile);
  // Runs the pass over every block registered so far.
  void run_pass(Game& game);
};

void load_vkr_autogroup(Game& game);

// The block fields the pass reads: the hardness (-1: not diggable) and the blast resistance.
namespace vkr_autogroup {
inline constexpr engine::CustomField<double> kHardness{"_vkr_hardness"};
inline constexpr engine::CustomField<double> kBlastResistance{"_vkr_blast_resistance"};
}  // namespace vkr_autogroup

}  // namespace survival
