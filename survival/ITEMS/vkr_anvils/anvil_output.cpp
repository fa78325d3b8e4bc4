// What the anvil makes of its inputs and the typed name (repair by a second tool or by
// material, and naming), and how it wears through its damage levels.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_anvils/anvil_internal.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils.h"
#include "survival/game.h"

namespace survival {

// The draw is held in a replaceable function so that a test can fix its result. The lambda refers
// to the server itself, which must outlive it.
VkrAnvils::VkrAnvils(Game& game) : game_(game), server_(game.server()) {
  engine::Server& s = server_;
  random = [&s](int64_t lo, int64_t hi) { return s.random().next(lo, hi); };
}

// Finds the smallest count whose boost covers the wear, trying no more than four pieces and no
// more than `n`. If none covers it, all the pieces tried are used: wear 60000 with two ingots uses
// both and leaves some wear.
int VkrAnvils::materials_used(int wear, int n) {
  if (wear <= 0) return 0;
  int used = 0;
  for (int m = 1; m <= std::min(4, n); ++m) {
    used = m;
    if (MATERIAL_TOOL_REPAIR_BOOST[m] >= wear) break;
  }
  return used;
}

bool VkrAnvils::is_tool(const engine::ItemStack& s) const {
  const engine::ItemDef* def = server_.registry().item(s.get_name());
  return def && def->kind == engine::ItemKind::Tool;
}

// An entry with the six-character prefix "group:" accepts an item with a nonzero rating in that
// group; other entries need the exact name. An empty entry matches nothing.
bool VkrAnvils::matches(const std::string& material, const engine::ItemStack& s) const {
  if (material.starts_with("group:"))
    return server_.registry().group_rating(s.get_name(), material.substr(6)) != 0;
  return !material.empty() && s.get_name() == material;
}

// Returns the input indexes as (tool, material). The first input wins when both are repairable, so
// with two different tools the second is then tested as a material.
std::optional<std::pair<int, int>> VkrAnvils::tool_and_material(const engine::ItemStack& a,
                                                                const engine::ItemStack& b) const {
  const engine::Registry& reg = server_.registry();
  auto repairable = [&](const engine::ItemStack& s) {
    const engine::ItemDef* def = reg.item(s.get_name());
    return is_tool(s) && def && vkr_anvils::kRepairMaterial.has(*def);
  };
  if (repairable(a)) return std::pair{0, 1};
  if (repairable(b)) return std::pair{1, 0};
  return std::nullopt;
}

// An empty stack means the inputs and name make nothing. Repair is worked out first and naming is
// applied to its result, so one use can do both.
engine::ItemStack VkrAnvils::result(const engine::ItemStack& a, const engine::ItemStack& b,
                                    const std::string& typed) const {
  const engine::Registry& reg = server_.registry();
  engine::ItemStack out;
  bool repaired = false;
  if (!a.is_empty() && !b.is_empty()) {
    if (a.get_name() == b.get_name() && is_tool(a) && (a.get_wear() > 0 || b.get_wear() > 0)) {
      // Adds the remaining health of both tools and a bonus. Wears 50000 and 30000 come out as
      // 6600; the clamp keeps a surplus of health from giving negative wear. The copy is of `a`,
      // so its metadata carries on and that of `b` does not.
      const int health =
          (MAX_WEAR - a.get_wear()) + (MAX_WEAR - b.get_wear()) + SAME_TOOL_REPAIR_BOOST;
      out = a;
      out.set_wear(static_cast<uint32_t>(std::clamp(MAX_WEAR - health, 0, MAX_WEAR)));
    } else if (auto tm = tool_and_material(a, b)) {
      const engine::ItemStack& tool = tm->first == 0 ? a : b;
      const engine::ItemStack& material = tm->first == 0 ? b : a;
      const std::string repair = vkr_anvils::kRepairMaterial.get(*reg.item(tool.get_name()));
      if (!matches(repair, material) || tool.get_wear() == 0) return {};
      // Wear is above zero and the material stack is not empty here, so at least one piece is
      // used.
      const int used = materials_used(tool.get_wear(), material.get_count());
      out = tool;
      out.set_wear(static_cast<uint32_t>(
          std::max(0, tool.get_wear() - MATERIAL_TOOL_REPAIR_BOOST[static_cast<size_t>(used)])));
    } else {
      return {};
    }
    repaired = true;
  } else if (!a.is_empty() || !b.is_empty()) {
    out = a.is_empty() ? b : a;  // rename only: the whole stack
  } else {
    return {};
  }

  // Tested after the repair step, so a rating of 1 withholds a repaired item as well as a renamed
  // one.
  if (reg.group_rating(out.get_name(), "no_rename") == 1) return {};
  const std::string name(engine::cut_utf8(typed, MAX_NAME_LENGTH));
  // An unchanged name is no work by itself: typing "Soil" for a stack already named "Soil" gives
  // nothing, while a repaired tool still passes.
  if (name == out.meta().get_string("name")) return repaired ? out : engine::ItemStack();
  if (name.empty()) {
    const engine::ItemDef* def = reg.item(out.get_name());
    const vkr_anvils::GenerateDescription* generate =
        def ? vkr_anvils::kGenerateDescription.get(*def) : nullptr;
    // The generator runs while the old name is still in the metadata; the name is overwritten only
    // afterwards.
    if (generate && *generate)
      (*generate)(out);
    else
      out.meta().set_string("description", "");
  } else {
    out.meta().set_string("description", engine::colorize(NAME_COLOR, name));
  }
  out.meta().set_string("name", name);
  return out;
}

// An empty result is written too, which clears an output that no longer applies.
void VkrAnvils::update_output(engine::v3i pos) {
  engine::BlockMeta* meta = server_.map().meta(pos);
  if (!meta) return;
  engine::Inventory& inv = meta->inventory();
  const engine::ItemStack out = result(inv.get_stack("input", 0), inv.get_stack("input", 1),
                                       meta->get_string(anvil::kSetName));
  inv.set_stack("output", 0, out);
}

// Moves the anvil one level on, and returns true only when the last level was destroyed, so a
// caller knows the block is gone. The inputs are copied and thrown before the block is removed.
bool VkrAnvils::damage_anvil(engine::v3i pos) {
  engine::Map& map = server_.map();
  const engine::Node node = map.get_block(pos);
  engine::SoundParams params;
  params.pos = engine::v3f(pos);
  params.distance = 16;
  if (node.name == kAnvilDamage2) {
    std::vector<engine::ItemStack> inputs;
    if (const engine::BlockMeta* meta = map.find_meta(pos))
      inputs = meta->inventory().get_list("input");
    anvil::throw_stacks(server_, pos, inputs);
    server_.screens().play_sound({"default_dug_metal", 1.0}, params);
    map.remove_block(pos);
    return true;
  }
  const char* next = node.name == kAnvil          ? kAnvilDamage1
                     : node.name == kAnvilDamage1 ? kAnvilDamage2
                                                  : nullptr;
  if (!next) return false;
  // The swap keeps the block's inputs and typed name, and the node's light and state are passed
  // on.
  map.swap_block(pos, engine::Node{next, node.light, node.state});
  server_.screens().play_sound({"default_dig_metal", 1.0}, params);
  return false;
}

// Rolls once for each use. The result is true only if the anvil was destroyed, not when it merely
// dropped a level.
bool VkrAnvils::use_damage(engine::v3i pos) {
  return random(1, 100) <= kUseDamageChance && damage_anvil(pos);
}

}  // namespace survival
