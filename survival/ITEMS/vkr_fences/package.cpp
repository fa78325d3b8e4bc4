// The fences package's load: its functions, the six wooden fences with their gates, the
// nether brick fence, their recipes and fuel, and the load-time line.
#include <memory>

#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_fences/vkr_fences.h"
#include "survival/game.h"

namespace survival {

namespace {

// One wood's data, from which the load makes a fence, a gate and two recipes.
struct WoodRow {
  const char* id;
  const char* fence_name;
  const char* gate_name;
  const char* texture;  // vkr_fences_fence_<texture>.png, vkr_fences_fence_gate_<texture>.png
  const char* plank;
};

// The id and the texture part can differ: "dark_oak_fence" uses "big_oak", giving
// vkr_fences_fence_big_oak.png. The oak row's id is plain "fence", so its gate is
// vkr_fences:fence_gate.
constexpr WoodRow kWoods[] = {
    {"fence", "Oak Fence", "Oak Fence Gate", "oak", "vkr_core:wood"},
    {"spruce_fence", "Spruce Fence", "Spruce Fence Gate", "spruce", "vkr_core:sprucewood"},
    {"birch_fence", "Birch Fence", "Birch Fence Gate", "birch", "vkr_core:birchwood"},
    {"jungle_fence", "Jungle Fence", "Jungle Fence Gate", "jungle", "vkr_core:junglewood"},
    {"dark_oak_fence", "Dark Oak Fence", "Dark Oak Fence Gate", "big_oak", "vkr_core:darkwood"},
    {"acacia_fence", "Acacia Fence", "Acacia Fence Gate", "acacia", "vkr_core:acaciawood"},
};

}  // namespace

void load_vkr_fences(Game& game) {
  // Created before any other work so that the line printed at the end covers the whole load.
  const LoadTimer timer(game.server());
  engine::Server& s = game.server();
  // Game owns the object and must hold it before the reference below is taken; replacing it later
  // would leave that reference dangling.
  game.vkr_fences = std::make_unique<VkrFences>(game);
  VkrFences& fences = *game.vkr_fences;
  const engine::Translator tr = s.translator("vkr_fences");
  engine::Crafting& crafting = s.crafting();

  // The fence_wood group ties the wooden blocks together: fences connect by it and the single fuel
  // recipe matches it.
  const engine::Groups wood = {{"handy", 1}, {"axey", 1}, {"flammable", 2}, {"fence_wood", 1}};
  for (const WoodRow& row : kWoods) {
    const std::string t = row.texture;
    const auto [fence, gate, open] = fences.register_fence_and_fence_gate(
        row.id, tr(row.fence_name), tr(row.gate_name), "vkr_fences_fence_" + t + ".png", wood, 2,
        15, {"group:fence_wood"}, VkrSounds::node_sound_wood_defaults(), "doors_fencegate_open",
        "doors_fencegate_close", 0.3, 0.3, "vkr_fences_fence_gate_" + t + ".png");
    const std::string p = row.plank, stick = "vkr_core:stick";
    // The names returned by the registration feed the recipes. For birch the output reads
    // "vkr_fences:birch_fence 3", made from four planks and two sticks.
    crafting.register_craft(
        engine::CraftRecipe::shaped(fence + " 3", {{p, stick, p}, {p, stick, p}}));
    // Planks and sticks trade places, and with no count in the output one gate is made.
    crafting.register_craft(
        engine::CraftRecipe::shaped(gate, {{stick, p, stick}, {stick, p, stick}}));
  }
  crafting.register_craft(engine::CraftRecipe::fuel("group:fence_wood", 15));

  // It connects to its own group and not to fence_wood, which keeps it from joining wooden fences.
  // It isn't in the flammable group either.
  const std::string fence = fences.register_fence(
      "nether_brick_fence", tr("Nether Brick Fence"), "vkr_fences_fence_nether_brick.png",
      {{"pickaxey", 1}, {"deco_block", 1}, {"fence_nether_brick", 1}}, 2, 30,
      {"group:fence_nether_brick"}, VkrSounds::node_sound_stone_defaults());
  // These two names differ only by an underscore but are separate items, and swapping them would
  // change the recipe.
  const std::string b = "vkr_nether:nether_brick", n = "vkr_nether:netherbrick";
  crafting.register_craft(engine::CraftRecipe::shaped(fence + " 6", {{b, n, b}, {b, n, b}}));

  s.log().print(timer.line("vkr_fences"));
}

}  // namespace survival
