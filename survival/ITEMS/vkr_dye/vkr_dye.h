// The dye package: its interface object `vkr_dye` (the colour lists, the lookup from palette
// colour groups to dye items and the bone meal that fertilizes a pointed block), and the
// package loader that registers the sixteen dyes and their recipes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

namespace vkr_dye {
inline constexpr const char* kBoneMeal = "vkr_dye:white";
inline constexpr const char* kCocoaBeans = "vkr_dye:brown";
}  // namespace vkr_dye

class VkrDye {
 public:
  explicit VkrDye(Game& game);

  // Colour names for other packages to loop over.
  std::vector<std::string> basecolors, excolors;

  // "unicolor_light_blue" gives "vkr_dye:lightblue"; any text that is no dye's `unicolor_`
  // group gives nothing.
  std::optional<std::string> unicolor_to_dye(std::string_view unicolor_group) const;

  // Applies one portion of bone meal to the pointed block (`under`; `above` is the cell in
  // front of the pointed face). True when it took effect and is to be used up. With a
  // player's name the pointed block, and each cell that grass would cover, must not be
  // protected against that player (a refusal is recorded; a refused cell is skipped);
  // without one (a dispenser) nothing is asked.
  bool apply_bone_meal(const engine::PointedThing& pointed,
                       const std::optional<std::string>& user = std::nullopt);

  // The folder holding the huge-mushroom schematics (the mushroom package's "schematics").
  std::filesystem::path mushroom_schematics;

  // Filled by the loader: each dye's `unicolor_` group to its item name.
  std::map<std::string, std::string, std::less<>> unicolor_dyes;
  // Whether the world's generator is "v6" (read once at load): the plains flowers everywhere.
  bool v6 = false;

 private:
  bool grow_huge_mushroom(engine::v3i pos, const engine::Node& node);
  bool cover_grass(engine::v3i front, const std::optional<std::string>& user);
  const std::vector<std::string>& flowers_at(engine::v3i pos);

  Game& game_;
};

// Creates `game.vkr_dye`, registers the dyes, bone meal, cocoa beans and the recipes.
void load_vkr_dye(Game& game);

}  // namespace survival
