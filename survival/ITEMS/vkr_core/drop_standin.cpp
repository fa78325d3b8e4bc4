// STAND-IN for the dropped-item package's drop handling; it steps aside as soon as
// `vkr_item_entity` is part of the game, which then installs the real one.
#include "survival/ITEMS/vkr_core/drop_standin.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/dig_params.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server.h"
#include "engine/world/entities.h"
#include "survival/game.h"

namespace survival {

namespace {

// Tested in this order; each is named after the block group, its dig ability adds "_dig".
constexpr const char* kSpecialGroups[] = {"shearsy", "swordy", "shearsy_wool", "swordy_cobweb"};
constexpr const char* kToolKindGroups[] = {"pickaxey", "axey", "shovely"};
// The materials by rating 1 to 5.
constexpr const char* kMaterials[] = {"wood", "gold", "stone", "iron", "diamond"};
constexpr int kMaterialCount = 5;

bool has_ability(const engine::ToolProfile& profile, const std::string& name) {
  return profile.dig.count(name) > 0;
}

// The block's own drops for shears: itself for true, the listed item strings for a list;
// absent when the block has no such field.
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

// What each player held at their last punch of a block: a dig always starts with one, so a
// tool that broke on the dig's wear is still known when the drops are handled.
struct LastPunch {
  engine::v3i pos;
  int slot = 0;
  engine::ItemStack stack;
};
using PunchLog = std::map<std::string, LastPunch>;

// The tool whose profile decides the drops: the wielded one, or, when the dig's wear has just
// broken it, the tool the player punched the block with.
engine::ItemStack digging_tool(engine::Server& s, const PunchLog& log, engine::Player& player, engine::v3i pos,
                               const engine::Node& node) {
  engine::ItemStack wielded = player.wielded();
  if (!wielded.is_empty()) return wielded;
  auto it = log.find(player.name());
  if (it == log.end() || !(it->second.pos == pos) || it->second.slot != player.wield_index()) return wielded;
  const engine::ItemStack& before = it->second.stack;
  const engine::ItemDef& def = s.registry().item_definition(before.get_name());
  const engine::NodeDef* block = s.registry().block(node.name);
  if (before.is_empty() || !def.tool || !block) return wielded;
  const engine::DigParams dig = engine::dig_params(*block, *def.tool);
  return dig.diggable && before.get_wear() + dig.wear > 65535 ? before : wielded;
}

int random_sign(engine::Pcg32& random) { return random.next_int(0, 1) == 0 ? -1 : 1; }

void drop_items(engine::Server& s, engine::v3i pos, const std::vector<std::string>& drops) {
  const engine::Registry& reg = s.registry();
  for (const std::string& text : drops) {
    engine::ItemStack stack = reg.make_stack(text);
    if (stack.is_empty()) {
      if (!text.empty()) s.log().warning("[vkr_core] bad drop item string: " + text);
      continue;
    }
    engine::ItemStack one = stack;
    one.set_count(1);
    for (int i = 0; i < stack.get_count(); ++i) {
      engine::ObjectRef item = s.entities().spawn_item(engine::v3f(pos), one);
      if (!item) continue;  // could not be made: go on with the next one
      engine::Pcg32& random = s.random();
      const double x = random_sign(random) / static_cast<double>(random.next_int(1, 5));
      const double z = random_sign(random) / static_cast<double>(random.next_int(1, 5));
      item->set_velocity({x, item->get_velocity().y, z});
    }
  }
}

}  // namespace

bool check_can_drop(const engine::Registry& registry, const std::string& block,
                    const engine::ToolProfile* profile) {
  const engine::NodeDef* def = registry.block(block);
  if (!def) return false;
  const int immediate = def->group("dig_immediate");
  if (def->group("handy") == 1 || immediate == 2 || immediate == 3) return true;
  if (!profile) return false;
  for (const char* g : kSpecialGroups)
    if (def->group(g) != 0 && has_ability(*profile, std::string(g) + "_dig")) return true;
  for (const char* g : kToolKindGroups) {
    const int needed = def->group(g);
    if (needed == 0) continue;
    for (int rating = std::max(needed, 1); rating <= kMaterialCount; ++rating)
      if (has_ability(*profile, std::string(g) + "_dig_" + kMaterials[rating - 1])) return true;
  }
  return false;
}

void install_drop_standin(Game& game) {
  engine::Server& s = game.server();
  if (s.package_present("vkr_item_entity")) return;
  auto log = std::make_shared<PunchLog>();
  s.hooks().punch_block.push_back(
      [log](engine::v3i pos, const engine::Node&, const engine::ObjectRef& puncher, const engine::PointedThing&) {
        if (engine::Player* p = puncher ? puncher->as_player() : nullptr)
          (*log)[p->name()] = LastPunch{pos, p->wield_index(), p->wielded()};
      });
  s.hooks().leave.push_back([log](engine::Player& p, bool) { log->erase(p.name()); });
  s.interact().set_drop_handler([&s, log](engine::v3i pos, const std::vector<std::string>& drops,
                                          const engine::ObjectRef& digger) {
    if (!s.settings().get_bool("vkr_doTileDrops", true)) return;
    if (digger && s.creative_mode()) return;
    if (!digger) {
      drop_items(s, pos, drops);
      return;
    }
    const engine::Node node = s.map().get_block(pos);
    engine::Player* player = digger->as_player();
    std::optional<engine::ToolProfile> profile;
    if (player) profile = s.interact().tool_profile_of(digging_tool(s, *log, *player, pos, node), *player);
    if (!check_can_drop(s.registry(), node.name, profile ? &*profile : nullptr)) return;
    if (profile && has_ability(*profile, "shearsy_dig"))
      if (const engine::NodeDef* def = s.registry().block(node.name))
        if (auto own = shears_drops(*def)) {
          drop_items(s, pos, *own);
          return;
        }
    drop_items(s, pos, drops);
  });
}

}  // namespace survival
