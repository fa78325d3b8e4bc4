// The farming package: its interface object `vkr_farming` (the crop registry with its
// growth rules, crop growth and seed planting), the names of its farmland blocks, and the
// package loader.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

namespace vkr_farming {
// Dry and hydrated farmland, and the hydration counter in their block metadata.
inline constexpr const char* kSoil = "vkr_farming:soil";
inline constexpr const char* kSoilWet = "vkr_farming:soil_wet";
inline constexpr const char* kWetKey = "wet";
inline constexpr int kWetFull = 7;
// The label of the timed rule that hydrates and dries farmland.
inline constexpr const char* kHydrationRule = "Farmland hydration";
// The label of a crop's growth rule.
std::string growth_rule_label(const std::string& identifier);
}  // namespace vkr_farming

class VkrFarming {
 public:
  explicit VkrFarming(Game& game) : game_(game) {}

  // A crop: its mature block and its growing stages in growth order, first stage first.
  struct Crop {
    std::string full_grown;
    std::vector<std::string> names;
  };

  // Stores the crop under `identifier` (replacing an earlier record) and registers its
  // growth rule over the growing stages: every `interval` seconds, 1 in `chance`, catch-up
  // on. Off hydrated farmland only one run in ten goes on.
  void add_plant(const std::string& identifier, const std::string& full_grown,
                 std::vector<std::string> names, double interval, int chance);
  // Advances the growing stage `node` at pos by `stages` stages (past the last one: the
  // mature block), keeping its state byte. Unless `ignore_light`, it needs light 10 at the
  // cell. False, changing nothing, for a block that is not a growing stage of the crop, an
  // identifier that was never registered, or too little light.
  bool grow_plant(const std::string& identifier, engine::v3i pos, const engine::Node& node,
                  int stages = 1, bool ignore_light = false);
  // Plants `plantname` from a seed-like stack on the top of farmland with air above; the
  // pointed block's right-click handler goes first unless the placer sneaks. Gives the
  // stack (one item less outside creative mode), or nothing when nothing happened.
  std::optional<engine::ItemStack> place_seed(engine::ItemStack stack,
                                              const engine::ObjectRef& placer,
                                              const engine::PointedThing& pointed,
                                              const std::string& plantname);

  // The registered crop, or null.
  const Crop* crop(const std::string& identifier) const;

  // Whether rain falls on the farmland at pos from the open sky, which keeps it from
  // drying; filled by the weather (no rain without it).
  std::function<bool(engine::v3i pos)> rained_on;

  // A colour of the stem tint, each component 0 to 255.
  struct Rgb {
    int r, g, b;
  };
  // The tint of stage `step` (from 1) of `step_count` stages between the two colours, as
  // "#RRGGBB": each component start + (end - start) * (step - 1) / step_count, kept within
  // 0 to 255 and rounded down.
  static std::string stem_color(Rgb startcolor, Rgb endcolor, int step, int step_count);

  // Registers a gourd kind whose seven growing stems the caller registered (with add_plant,
  // the mature stem as their mature block): the gourd block, the mature stem, the four
  // connected stems (names: the basename with "_r", "_l", "_t", "_b" for a gourd on the
  // +X, -X, +Z, -Z side) and the rule that grows a gourd beside a mature stem. Fields the
  // two definitions lack get the defaults of stems and gourds.
  void add_gourd(const std::string& full_unconnected_stem,
                 const std::string& connected_stem_basename, const std::string& stem_itemstring,
                 engine::NodeDef stem_def, const engine::Drop& stem_drop,
                 const std::string& gourd_itemstring, engine::NodeDef gourd_def,
                 double grow_interval, int grow_chance, const std::string& connected_stem_texture,
                 std::function<void(engine::v3i)> gourd_on_construct_extra);

  // The creature pack's golem checks (`zuva_da.tools.check_iron_golem_summon`, then
  // `check_snow_golem_summon`), which the pack adds when it loads: each is called, in the
  // order added, with the position of a carved pumpkin or jack o'lantern just set.
  void register_golem_check(std::function<void(engine::v3i pos)> check) {
    golem_checks_.push_back(std::move(check));
  }
  void check_golems(engine::v3i pos) const {
    for (const std::function<void(engine::v3i)>& check : golem_checks_) check(pos);
  }

 private:
  struct Gourd {
    std::string full_unconnected_stem, connected_stem_basename, gourd;
  };
  // Bends the mature stem at pos toward the first neighbouring gourd (-X, +X, -Z, +Z).
  void connect_stem(const Gourd& gourd, engine::v3i pos);
  // Frees the stems that point at the gourd's cell, each connecting again where it can.
  void free_stems(const Gourd& gourd, engine::v3i pos);
  // One run of the stem-to-gourd rule on the mature stem at pos.
  void grow_gourd(const Gourd& gourd, engine::v3i pos);

  Game& game_;
  std::map<std::string, Crop> plant_lists_;
  std::vector<std::unique_ptr<Gourd>> gourds_;  // stable: the handlers hold references
  std::vector<std::function<void(engine::v3i)>> golem_checks_;
};

// Creates `game.vkr_farming`, then registers the shared functions, the farmland, the hoes
// and the crops in their fixed order, and prints the load time.
void load_vkr_farming(Game& game);

}  // namespace survival
