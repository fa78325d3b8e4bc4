// The package's decoration rules as tables: the plant rules and the rules that place whole
// objects from schematic files (trees, huge mushrooms, boulders, ice spikes, jungle bushes)
// or fallen logs, each family built into the records handed to the map generator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/mapgen/mapgen_defs.h"

namespace survival {

class Game;

namespace decoration_rules {

// What the rule tables need from the loading game.
struct RuleContext {
  int max = 31000;        // the overworld's top
  int bottom = -62;       // the overworld's lowest layer
  uint8_t dry_index = 1;  // the colour index of dry grass
  bool generate_fallen_logs = false;
  // The path of a schematic file of a package's `schematics` folder.
  std::function<std::filesystem::path(const std::string& package, const std::string& file)>
      schematic_file;
};

using Rules = std::vector<engine::DecorationDef>;

// Families of schematic rules, in their order of registration.
Rules ice_spike_rules(const RuleContext& c);
Rules oak_rules(const RuleContext& c);
Rules jungle_tree_rules(const RuleContext& c);
Rules spruce_rules(const RuleContext& c);
Rules acacia_birch_dark_oak_rules(const RuleContext& c);
Rules huge_mushroom_rules(const RuleContext& c);
Rules boulder_rules(const RuleContext& c);
Rules jungle_bush_rules(const RuleContext& c);
Rules fallen_log_rules(const RuleContext& c);

// Families of plant rules.
Rules cactus_and_cane_rules(const RuleContext& c);
Rules two_block_plant_rules(const RuleContext& c);
Rules lily_pad_rules(const RuleContext& c);
Rules gourd_rules(const RuleContext& c);
Rules grass_and_fern_rules(const RuleContext& c);
Rules dead_bush_rules(const RuleContext& c);
Rules small_mushroom_rules(const RuleContext& c);
Rules small_flower_rules(const RuleContext& c);

// Every overworld rule in registration order.
Rules overworld_rules(const RuleContext& c);
// The End's chorus rule (named "vkr_biomes:chorus_plant").
engine::DecorationDef chorus_rule(int end_min, int end_max);

// Shared builders.
engine::NoiseSpec noise(double offset, double scale, double spread, int32_t seed, int octaves,
                        double persistence);
// An in-line schematic one cell wide and deep, its cells from the bottom up.
std::shared_ptr<const engine::Schematic> column(std::vector<engine::SchematicEntry> cells);
// The bottom cell that keeps the ground: air never placed.
engine::SchematicEntry keep_ground();

}  // namespace decoration_rules

// Grows a chorus plant above each reported position, in order (no call without notices).
void grow_chorus_plants(Game& game, const std::vector<engine::v3i>& notices);

}  // namespace survival
