// Sapling growth: the six timed rules, the growth step with its "stage" counter and the
// 2x2 squares, the growth entry that bone meal calls, and the dispatch to the tree shapes.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/ITEMS/vkr_core/tree_rules.h"
#include "survival/ITEMS/vkr_core/tree_shapes.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

constexpr int kGrowthLight = 9;
constexpr int kFullGrownStage = 3;

// One sapling; a row leaves out what most share: soil need 1, it grows alone and not in a
// square of four, every 25 s.
struct SaplingKind {
  const char* name;
  const char* label;
  int kind;
  int soil_need = 1;
  bool grows_alone = true;
  bool grows_in_square = false;
  double interval = 25;
};

constexpr SaplingKind kSaplings[] = {
    {.name = "vkr_core:sapling", .label = "Oak tree growth", .kind = kOak},
    {.name = "vkr_core:darksapling",
     .label = "Dark oak tree growth",
     .kind = kDarkOak,
     .soil_need = 2,
     .grows_alone = false,
     .grows_in_square = true},
    {.name = "vkr_core:junglesapling",
     .label = "Jungle tree growth",
     .kind = kJungle,
     .grows_in_square = true},
    {.name = "vkr_core:sprucesapling",
     .label = "Spruce tree growth",
     .kind = kSpruce,
     .grows_in_square = true},
    {.name = "vkr_core:birchsapling", .label = "Birch tree growth", .kind = kBirch},
    {.name = "vkr_core:acaciasapling",
     .label = "Acacia tree growth",
     .kind = kAcacia,
     .soil_need = 2,
     .interval = 20},
};

const SaplingKind* sapling_kind(const std::string& name) {
  for (const SaplingKind& k : kSaplings)
    if (name == k.name) return &k;
  return nullptr;
}

// The squares that contain P, in the order they are tried: the three other cells and the
// anchor (the cell with the lower X and the higher Z).
struct Square {
  std::array<v3i, 3> others;
  v3i anchor;
};
constexpr Square kSquares[] = {
    {{v3i{1, 0, 0}, v3i{0, 0, -1}, v3i{1, 0, -1}}, v3i{0, 0, 0}},
    {{v3i{0, 0, -1}, v3i{-1, 0, -1}, v3i{-1, 0, 0}}, v3i{-1, 0, 0}},
    {{v3i{-1, 0, 0}, v3i{-1, 0, 1}, v3i{0, 0, 1}}, v3i{-1, 0, 1}},
    {{v3i{1, 0, 0}, v3i{0, 0, 1}, v3i{1, 0, 1}}, v3i{0, 0, 1}},
};

// Puts a sapling back with stage 2 when its tree could not be built, so that it tries
// again at its next step instead of vanishing.
void restore_sapling(engine::Server& s, v3i pos, const std::string& name) {
  if (s.map().get_block(pos).name != "air") return;
  s.map().set_block(pos, engine::Node{name, 0, 0});
  if (engine::BlockMeta* meta = s.map().meta(pos)) meta->set_int("stage", kFullGrownStage - 1);
}

// One growth step of the sapling at pos. False only when the tree was due but found no
// room (the sapling is then back at stage 2); true otherwise, advanced or not.
bool growth_step(Game& game, const SaplingKind& k, v3i pos) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const std::string soil = map.get_block(pos + v3i{0, -1, 0}).name;
  if (s.registry().group_rating(soil, "soil_sapling") < k.soil_need) return true;
  const std::optional<int> light = s.light().light_at(pos);
  if (!light || *light < kGrowthLight) return true;

  const engine::BlockMeta* found = map.find_meta(pos);
  const int64_t stage = (found ? found->get_int("stage") : 0) + 1;
  if (stage < kFullGrownStage) {
    if (engine::BlockMeta* meta = map.meta(pos)) meta->set_int("stage", stage);
    return true;
  }
  if (k.grows_in_square) {
    for (const Square& sq : kSquares) {
      bool whole = true;
      for (const v3i& d : sq.others) whole = whole && map.get_block(pos + d).name == k.name;
      if (!whole) continue;
      map.remove_block(pos);
      for (const v3i& d : sq.others) map.remove_block(pos + d);
      if (!generate_tree(game, pos + sq.anchor, k.kind, true)) {
        restore_sapling(s, pos, k.name);
        for (const v3i& d : sq.others) restore_sapling(s, pos + d, k.name);
        return false;
      }
      return true;
    }
  }
  if (!k.grows_alone) return true;  // a dark oak sapling waits at stage 2 for its square
  map.set_block(pos, engine::Node{"air", 0, 0});
  if (!generate_tree(game, pos, k.kind, false)) {
    restore_sapling(s, pos, k.name);
    return false;
  }
  return true;
}

}  // namespace

bool generate_tree(Game& game, v3i pos, int kind, bool two_by_two) {
  engine::Server& s = game.server();
  if (!s.light().light_at(pos)) return false;
  const bool v6 = game.vkr_core && game.vkr_core->v6_trees;
  switch (kind) {
    case kOak: return v6 ? generate_v6_oak_tree(game, pos) : generate_oak_tree(game, pos);
    case kDarkOak: return two_by_two && generate_dark_oak_tree(game, pos);
    case kSpruce:
      if (two_by_two) return generate_huge_spruce_tree(game, pos);
      return v6 ? generate_v6_spruce_tree(game, pos) : generate_spruce_tree(game, pos);
    case kAcacia: return generate_acacia_tree(game, pos);
    case kJungle:
      if (two_by_two) return generate_huge_jungle_tree(game, pos);
      return v6 ? generate_v6_jungle_tree(game, pos) : generate_jungle_tree(game, pos);
    case kBirch: return generate_birch_tree(game, pos);
    default: return false;
  }
}

void load_tree_rules(Game& game) {
  engine::Server& s = game.server();
  VkrCore& core = *game.vkr_core;
  core.v6_trees = s.generator_setting("mg_name").value_or("") == "v6";
  core.grow_sapling = [&game](v3i pos, const engine::Node& node) {
    const SaplingKind* k = sapling_kind(node.name);
    if (!k) return false;
    return growth_step(game, *k, pos);
  };
  core.generate_tree = [&game](v3i pos, int kind, bool two_by_two) {
    generate_tree(game, pos, kind, two_by_two);
  };
  for (const SaplingKind& k : kSaplings) {
    engine::TimedRule r;
    r.label = k.label;
    r.nodes = {k.name};
    r.neighbors = {"group:soil_sapling"};
    r.interval = k.interval;
    r.chance = 2;
    r.catch_up = true;
    r.action = [&game, &k](v3i pos, const engine::Node&, int, int) { growth_step(game, k, pos); };
    s.rules().register_timed_rule(std::move(r));
  }
  register_leaf_and_vine_rules(game);
}

}  // namespace survival
