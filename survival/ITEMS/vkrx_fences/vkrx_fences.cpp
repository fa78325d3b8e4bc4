// The extra fences and their recipes and aliases.
#include "survival/ITEMS/vkrx_fences/vkrx_fences.h"

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/ITEMS/vkr_fences/vkr_fences.h"
#include "survival/game.h"

namespace survival {

namespace {

// The hardness and blast resistance of a Nether block, which must be registered.
std::pair<double, double> strength(engine::Server& s, const std::string& name) {
  const engine::NodeDef* def = s.registry().block(name);
  // The message carries the full block name; the start error then shows which Nether block was
  // missing, and the test looks for its vkr_nether: prefix.
  if (!def)
    throw engine::RegistrationError("[vkrx_fences] " + name +
                                    " is not registered; the extra fences take its hardness");
  return {vkr_autogroup::kHardness.get(*def), vkr_autogroup::kBlastResistance.get(*def)};
}

}  // namespace

void load_vkrx_fences(Game& game) {
  engine::Server& s = game.server();
  // Must come before the dereference on the next line, since the pointer is empty when the fences
  // package has not been loaded.
  if (!game.vkr_fences) throw engine::RegistrationError("[vkrx_fences] vkr_fences is not loaded");
  VkrFences& fences = *game.vkr_fences;
  const engine::Translator tr = s.translator("vkrx_fences");
  // Both strengths are read before the first registration, so a missing Nether block throws while
  // no fence, recipe or alias of this package exists yet.
  const auto [red_hardness, red_blast] = strength(s, "vkr_nether:red_nether_brick");
  const auto [hardness, blast] = strength(s, "vkr_nether:nether_brick");
  // One set serves the red fence and both gates. The fence_nether_brick name returns as
  // group:fence_nether_brick in the red fence's call, so the two spellings must change together.
  const engine::Groups groups = {{"pickaxey", 1}, {"deco_block", 1}, {"fence_nether_brick", 1}};
  const char* open_sound = "vkr_fences_nether_brick_fence_gate_open";
  const char* close_sound = "vkr_fences_nether_brick_fence_gate_close";

  const auto [red_fence, red_gate, red_open] = fences.register_fence_and_fence_gate(
      "red_nether_brick_fence", tr("Red Nether Brick Fence"), tr("Red Nether Brick Fence Gate"),
      "vkr_fences_fence_red_nether_brick.png", groups, red_hardness, red_blast,
      {"group:fence_nether_brick"}, VkrSounds::node_sound_stone_defaults(), open_sound, close_sound,
      1, 1, "vkr_fences_fence_gate_red_nether_brick.png");
  // Gate only: no plain nether brick fence is registered here, which is why the alias list below
  // has no nether_brick_fence either.
  const auto [gate, open] = fences.register_fence_gate(
      "nether_brick_fence", tr("Nether Brick Fence Gate"), "vkr_fences_fence_gate_nether_brick.png",
      groups, hardness, blast, VkrSounds::node_sound_stone_defaults(), open_sound, close_sound, 1,
      1);

  engine::Crafting& crafting = s.crafting();
  const std::string red = "vkr_nether:red_nether_brick", brick = "vkr_nether:nether_brick",
                    n = "vkr_nether:netherbrick", wart = "vkr_nether:nether_wart_item";
  // The number after the name is the output count: four red and two n make six fences.
  crafting.register_craft(
      engine::CraftRecipe::shaped(red_fence + " 6", {{red, n, red}, {red, n, red}}));
  crafting.register_craft(engine::CraftRecipe::shaped(red_gate, {{wart, red, n}, {n, red, wart}}));
  // The same six items with the two rows swapped, which is also the left-right mirror, so the wart
  // may start in either upper corner.
  crafting.register_craft(engine::CraftRecipe::shaped(red_gate, {{n, red, wart}, {wart, red, n}}));
  crafting.register_craft(engine::CraftRecipe::shaped(gate + " 2", {{n, brick, n}, {n, brick, n}}));

  engine::Registry& reg = s.registry();
  // Closed and open gates are separate blocks, so both need an alias. The ids must match the names
  // built by the fence functions, with only the package prefix changed.
  for (const char* id :
       {"red_nether_brick_fence", "red_nether_brick_fence_gate", "red_nether_brick_fence_gate_open",
        "nether_brick_fence_gate", "nether_brick_fence_gate_open"})
    reg.register_alias(std::string("vkr_supplemental:") + id, std::string("vkrx_fences:") + id);
}

}  // namespace survival
