// The schematic tree shapes: which file, at which offset from the trunk base, turned at
// random or not, with the draws that choose among an oak's looks and a kind's variants.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/random.h"
#include "engine/server/server.h"
#include "engine/world/schematics.h"
#include "survival/ITEMS/vkr_core/tree_shapes.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// Places a file of the package's schematics folder with its lowest corner at pos + offset:
// no replacements, blocks in the way stay. True when it was placed.
bool place(Game& game, v3i pos, const std::string& file, v3i offset, bool random_turn) {
  engine::Server& s = game.server();
  const std::optional<std::filesystem::path> folder = s.package_path("vkr_core");
  if (!folder) {
    s.log().error("[vkr_core] no package folder for the tree schematic " + file);
    return false;
  }
  const auto result = s.schematics().place_schematic(pos + offset, *folder / "schematics" / file,
                                                     random_turn ? "random" : "0", {}, false);
  return result.has_value();
}

int draw(Game& game, int from, int to) {
  return static_cast<int>(game.server().random().next(from, to));
}

v3i square_offset(int half) { return v3i{-half, -1, -half}; }

}  // namespace

bool generate_oak_tree(Game& game, v3i pos) {
  if (draw(game, 1, 12) != 1)
    return place(game, pos, "vkr_core_oak_classic.tvxs", square_offset(2), true);
  if (draw(game, 1, 12) == 1)
    return place(game, pos, "vkr_core_oak_balloon.tvxs", square_offset(2), true);
  const int n = draw(game, 1, 4);
  return place(game, pos, "vkr_core_oak_large_" + std::to_string(n) + ".tvxs",
               square_offset(n % 2 == 1 ? 3 : 4), true);
}

bool generate_birch_tree(Game& game, v3i pos) {
  return place(game, pos, "vkr_core_birch.tvxs", square_offset(2), true);
}

bool generate_spruce_tree(Game& game, v3i pos) {
  const int n = draw(game, 1, 3);
  return place(game, pos, "vkr_core_spruce_" + std::to_string(n) + ".tvxs", square_offset(3),
               false);
}

bool generate_huge_spruce_tree(Game& game, v3i pos) {
  const int n = draw(game, 1, 4);
  return place(game, pos, "vkr_core_spruce_huge_" + std::to_string(n) + ".tvxs", v3i{-4, -1, -5},
               false);
}

bool generate_acacia_tree(Game& game, v3i pos) {
  const int n = draw(game, 1, 7);
  const int half = (n == 2 || n == 3) ? 4 : (n == 1 || n == 5) ? 5 : 3;
  return place(game, pos, "vkr_core_acacia_" + std::to_string(n) + ".tvxs", square_offset(half),
               true);
}

bool generate_dark_oak_tree(Game& game, v3i pos) {
  return place(game, pos, "vkr_core_dark_oak.tvxs", v3i{-3, -1, -4}, true);
}

bool generate_jungle_tree(Game& game, v3i pos) {
  return place(game, pos, "vkr_core_jungle_tree.tvxs", square_offset(2), true);
}

bool generate_huge_jungle_tree(Game& game, v3i pos) {
  const int n = draw(game, 1, 2);
  return place(game, pos, "vkr_core_jungle_tree_huge_" + std::to_string(n) + ".tvxs",
               v3i{-6, -1, -7}, true);
}

}  // namespace survival
