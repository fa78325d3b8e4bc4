// The drop handling of dug blocks: the block's useful drop when the digger's tool harvests
// it, the shears' own drops, and one dropped item per single item, thrown up and scattered
// around the block.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {

namespace {

// The special digging groups, in the order the drop rule tests them.
constexpr const char* kSpecialGroups[] = {"shearsy", "swordy", "shearsy_wool", "swordy_cobweb"};

bool has_ability(const engine::ToolProfile& profile, const std::string& name) {
  return profile.dig.count(name) > 0;
}

// The shears' drops of a block: itself for true, the listed item strings for a list;
// absent when the block has neither.
std::optional<std::vector<std::string>> shears_drops(const engine::NodeDef& def) {
  const engine::Value& field = vkr_item_entity::kShearsDrop.value(def);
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

bool VkrItemEntity::check_can_drop(const engine::Registry& reg, const std::string& block,
                                   const engine::ToolProfile* profile) {
  const int immediate = reg.group_rating(block, "dig_immediate");
  if (reg.group_rating(block, "handy") == 1 || immediate == 2 || immediate == 3) return true;
  if (!profile) return false;
  for (const char* group : kSpecialGroups)
    if (reg.group_rating(block, group) != 0 && has_ability(*profile, std::string(group) + "_dig"))
      return true;
  for (const char* kind : vkr_autogroup::kToolKindGroups) {
    const int needed = reg.group_rating(block, kind);
    if (needed == 0) continue;
    for (const ToolMaterial& m : kToolMaterials)
      if (m.rank >= needed && has_ability(*profile, std::string(kind) + "_dig_" + m.name))
        return true;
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
  if (!check_can_drop(reg, dig.node.name, profile ? &*profile : nullptr)) return;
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
