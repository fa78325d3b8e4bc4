// The farming package's own helpers: the placer tests its handlers share, the builders of
// crop stage blocks and food items, and the register functions of its files.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

bool sneaks(const engine::ObjectRef& placer);
// The player's name for the protection check ("" for no player).
std::string player_name(const engine::ObjectRef& placer);
// A player who does not sneak uses the pointed block's right-click handler: its result, or
// the stack itself when it gives none. Absent when no handler took the click.
std::optional<engine::ItemStack> right_click_first(Game& game, const engine::ItemStack& stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed);
bool is_farmland(const std::string& name);

// One block of a crop's chain: a growing stage (with its drop) or the mature block.
struct StageRow {
  std::string name;
  std::string description;
  std::string image;
  // Top of the selection box in sixteenths above the cell's centre; absent: the whole cell.
  std::optional<int> top = std::nullopt;
  engine::Drop drop;
};
// A plant-shaped crop block placed with shape 3, dug at once, dropped with its farmland,
// washed away and burnt by flowing liquids and dug by pistons.
engine::NodeDef crop_block(const StageRow& row);
// The help of a chain: the first stage carries the entry `entry_name` with `longdesc`, the
// later stages have no entry of their own, the mature block says it is ready to harvest.
void set_stage_help(std::vector<engine::NodeDef>& stages, const std::string& entry_name,
                    const std::string& longdesc);
void set_mature_help(engine::NodeDef& mature, const std::string& longdesc);

// One entry of a drop table: the item string, taken with a chance of 1 in `rarity`.
inline engine::DropEntry drop_entry(std::string item, int rarity) {
  engine::DropEntry entry;
  entry.items = {std::move(item)};
  entry.rarity = rarity;
  return entry;
}

// A crop's chain of blocks and its growth rule, registered in that order.
struct CropChain {
  const char* identifier;
  std::vector<StageRow> stages = {};  // filled after the chain is made
  StageRow mature = {};
  double interval;
  int chance;
  const char* entry_name;
  const char* longdesc;
  const char* mature_longdesc;
};
void register_crop(Game& game, const CropChain& chain);

// A food: its eat handler with the food points (and the item it leaves behind) on the place
// and secondary-use keys.
struct FoodRow {
  const char* name;
  const char* description;
  const char* image;
  engine::Groups groups;
  double points;
  double saturation;
  const char* replace = "";  // "" for nothing
  std::optional<int> stack_max = std::nullopt;
  const char* longdesc;
};
engine::ItemDef food_item(Game& game, const FoodRow& row);
// A carrot or potato: planted on farmland like a seed, eaten when that plants nothing.
engine::OnPlace plant_or_eat(Game& game, std::string plantname, double points);
// A seed's place handler: planting `plantname` through place_seed.
engine::OnPlace seed_place(Game& game, std::string plantname);

// The growing stems of a gourd kind and its seeds.
struct StemKind {
  const char* identifier;
  const char* stage_prefix;  // stage names: the prefix and the stage number 1 to 7
  const char* stage_description;
  const char* picture;
  const char* entry_name;
  const char* stage_help;
  const char* mature;
  const char* seeds;
  const char* seeds_description;
  const char* seeds_picture;
  const char* seeds_help;
  const char* seeds_usage;
};
// Registers the seven stems with their crop (30 s, 1 in 5) and the seeds.
void register_stems(Game& game, const StemKind& kind);
// The drop list of every stem of a kind: 1, 2 or 3 seeds, at most one entry.
engine::Drop stem_drop(const std::string& seeds);
inline constexpr const char* kMatureStemHelp =
    "A mature stem attempts to grow a gourd at one of its four adjacent blocks. A gourd can "
    "only grow on top of farmland, dirt or a grass block. When a gourd is next to a mature "
    "stem, the stem will connect to it at once. A connected stem grows no further gourd. When "
    "all gourds next to it are removed, the stem loses its connection and can grow a gourd "
    "again.";

// The package's files, in load order.
void register_farmland(Game& game);
void register_hoes(Game& game);
void register_wheat(Game& game);
void register_pumpkin(Game& game);
void register_melon(Game& game);
void register_carrots(Game& game);
void register_potatoes(Game& game);
void register_beetroots(Game& game);

}  // namespace survival
