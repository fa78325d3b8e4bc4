// The world rules of trees: sapling growth with its stage counter and the 2x2 squares, the
// tree shapes (schematic files and the procedures of the "v6" generator), leaf decay with
// its search budget and keeper cache, and the growth and decay of vines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace survival {

class Game;

// Tree kinds by number.
enum TreeKindNumber : int {
  kOak = 1,
  kDarkOak = 2,
  kSpruce = 3,
  kAcacia = 4,
  kJungle = 5,
  kBirch = 6
};

// Labels of the timed rules (tests force them with run_rule_now).
inline constexpr const char* kLeafDecayRule = "Leaf decay";
inline constexpr const char* kVinesGrowthRule = "Vines growth";
inline constexpr const char* kVinesDecayRule = "Vines decay";

// The leaf-decay state kept on the interface object.
struct LeafDecayState {
  std::unordered_map<engine::v3i, engine::v3i> trunk_cache;  // leaf cell -> the cell that kept it
  bool enable_cache = true;
  int64_t allow_accumulator = 0;  // keeper searches left before the next server step
  // Per content id of a registered block (made at the first use, again when blocks were
  // added): the leaves' decay distance, and whether the block keeps leaves.
  std::vector<int> decay_distance;
  std::vector<uint8_t> keeps;
  size_t tables_for_blocks = 0;
};

// Registers the six sapling rules, the leaf-decay and vine rules and the per-step budget
// callback, and fills the tree and vine functions of `game.vkr_core`.
void load_tree_rules(Game& game);

// Builds the tree of kind k (1-6) with its trunk base at pos; `two_by_two` picks the
// square shapes. True when any block was written (false when nothing could be built).
bool generate_tree(Game& game, engine::v3i pos, int kind, bool two_by_two);

// True when a block of that name can carry a vine (blocks movement, full-cube boxes).
bool supports_vines(Game& game, const std::string& name);
// True when the vine at pos hangs on something.
bool check_vines_supported(Game& game, engine::v3i pos, const engine::Node& node);

// The vine and leaf rules (registered by load_tree_rules).
void register_leaf_and_vine_rules(Game& game);

}  // namespace survival
