// The digging vocabulary that every block package and the drop rule use: the block fields
// of the digging-time pass (hardness and blast resistance), the tool materials and the
// tool-kind digging groups.
#pragma once

#include <iterator>

#include "engine/core/custom_field.h"

namespace survival {

// One tool material: how fast and how high its tools dig, how long they last, what they
// are made of.
struct ToolMaterial {
  const char* name;  // in the item names and dig groups: wood, stone, iron, gold, diamond
  // 1 (wood) to 5 (diamond): compared with a block's rating in a tool-kind digging group
  // (its tools dig quickly and harvest from that rating up); also the tools' drop tier.
  int rank;
  double divisor;                   // digging times are divided by this
  int uses;                         // digs a tool of it lasts (at maximum level 0)
  const char* picture;              // in the picture names ("steel" for iron)
  const char* material;             // the recipe material and the repair material
  bool burns = false;               // wooden tools are fuel
  const char* smelts_to = nullptr;  // what cooking the tool gives, or nullptr
};

// In the tools' registration order.
inline constexpr ToolMaterial kToolMaterials[] = {
    {.name = "wood",
     .rank = 1,
     .divisor = 2,
     .uses = 60,
     .picture = "wood",
     .material = "group:wood",
     .burns = true},
    {.name = "stone",
     .rank = 3,
     .divisor = 4,
     .uses = 132,
     .picture = "stone",
     .material = "vkr_core:cobble"},
    {.name = "iron",
     .rank = 4,
     .divisor = 6,
     .uses = 251,
     .picture = "steel",
     .material = "vkr_core:iron_ingot",
     .smelts_to = "vkr_core:iron_nugget"},
    {.name = "gold",
     .rank = 2,
     .divisor = 12,
     .uses = 33,
     .picture = "gold",
     .material = "vkr_core:gold_ingot",
     .smelts_to = "vkr_core:gold_nugget"},
    {.name = "diamond",
     .rank = 5,
     .divisor = 8,
     .uses = 1562,
     .picture = "diamond",
     .material = "vkr_core:diamond"},
};
inline constexpr int kToolMaterialCount = static_cast<int>(std::size(kToolMaterials));

namespace vkr_autogroup {

// The block fields the pass reads: the hardness (-1: not diggable) and the blast resistance.
inline constexpr engine::CustomField<double> kHardness{"_vkr_hardness"};
inline constexpr engine::CustomField<double> kBlastResistance{"_vkr_blast_resistance"};

// The tool-kind digging groups, in the order the pass and the drop rule take them.
inline constexpr const char* kToolKindGroups[] = {"pickaxey", "axey", "shovely"};

}  // namespace vkr_autogroup

}  // namespace survival
