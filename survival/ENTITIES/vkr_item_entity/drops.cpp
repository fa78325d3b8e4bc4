// The drop handling of dug blocks: which tool gets a block's useful drop, the shears' own
// drops, and one dropped item per single item, thrown up and scattered around the block.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server.h"
#include "engine/world/entities.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {

namespace {

// The special digging groups, tested in this order; each one's dig ability adds "_dig".
constexpr const char* kSpecialGroups[] = {"shearsy", "swordy", "shearsy_wool", "swordy_cobweb"};
// The tool-kind digging groups; their abilities add "_dig_" and a material.
constexpr const char* kToolKindGroups[] = {"pickaxey", "axey", "shovely"};
// The materials by their number, 1 to 5.
constexpr const char* kMaterials[] = {"wood", "gold", "stone", "iron", "diamond"};
constexpr int kMaterialCount = 5;

bool has_ability(const engine::ToolProfile& profile, const std::string& name) {
  return profile.dig.count(name) > 0;
}

// The shears' drops of a block: itself for true, the listed item strings for a list;
// absent when the block has neither.
std::optional<std::vector<std::string>> shears_drops(const engine::NodeDef& def) {
  const engine::Value& field = def.custom.get("_vkr_shears_drop");
  if (field.is_bool()) {
    if (!field.as_bool()) return std::nullopt;
    return std::vector<std::string>{def.name};
  }
  if (!field.is_table()) return std::nullopt;
  std::vector<std::string> out;
  for (const engine::Value& item : field.list_items())
    if (item.is_string()) out.push_back(item.as_string());
  return out;
}

int random_sign(engine::Pcg32& random) { return random.next_int(0, 1) == 0 ? -1 : 1; }

}  // namespace

bool VkrItemEntity::check_can_drop(const std::string& block,
                                   const engine::ToolProfile* profile) const {
  const engine::Registry& reg = server_.registry();
  const int immediate = reg.group_rating(block, "dig_immediate");
  if (reg.group_rating(block, "handy") == 1 || immediate == 2 || immediate == 3) return true;
  if (!profile) return false;
  for (const char* g : kSpecialGroups)
    if (reg.group_rating(block, g) != 0 && has_ability(*profile, std::string(g) + "_dig"))
      return true;
  for (const char* g : kToolKindGroups) {
    const int needed = reg.group_rating(block, g);
    if (needed == 0) continue;
    for (int material = std::max(needed, 1); material <= kMaterialCount; ++material)
      if (has_ability(*profile, std::string(g) + "_dig_" + kMaterials[material - 1])) return true;
  }
  return false;
}

void VkrItemEntity::drop_handling(const engine::DigOutcome& dig) {
  if (!server_.settings().get_bool("vkr_doTileDrops", true)) return;
  if (dig.digger && server_.creative_mode()) return;
  if (!dig.digger) {
    spawn_scattered(dig.pos, dig.drops);
    return;
  }
  // A tool broken by this dig's own wear still decides this dig's drops.
  std::optional<engine::ToolProfile> profile;
  if (engine::Player* player = dig.digger->as_player())
    profile = server_.interact().tool_profile_of(dig.tool_broke ? dig.tool_before : dig.tool_after,
                                                 *player);
  const engine::Registry& reg = server_.registry();
  if (!check_can_drop(dig.node.name, profile ? &*profile : nullptr)) return;
  if (profile && has_ability(*profile, "shearsy_dig"))
    if (const engine::NodeDef* def = reg.block(dig.node.name))
      if (std::optional<std::vector<std::string>> own = shears_drops(*def)) {
        spawn_scattered(dig.pos, *own);
        return;
      }
  spawn_scattered(dig.pos, dig.drops);
}

void VkrItemEntity::spawn_scattered(engine::v3i pos, const std::vector<std::string>& drops) {
  const engine::Registry& reg = server_.registry();
  for (const std::string& text : drops) {
    const engine::ItemStack stack = reg.make_stack(text);
    if (stack.is_empty()) {
      if (!text.empty()) server_.log().warning("[vkr_item_entity] Unreadable drop: " + text);
      continue;
    }
    engine::ItemStack one = stack;
    one.set_count(1);
    for (int i = 0; i < stack.get_count(); ++i) {
      engine::ObjectRef item = server_.entities().spawn_item(engine::v3f(pos), one);
      if (!item) continue;  // could not be made: on with the next one
      engine::Pcg32& random = server_.random();
      const double x = random_sign(random) / static_cast<double>(random.next_int(1, 5));
      const double z = random_sign(random) / static_cast<double>(random.next_int(1, 5));
      item->set_velocity({x, item->get_velocity().y, z});
    }
  }
}

}  // namespace survival
