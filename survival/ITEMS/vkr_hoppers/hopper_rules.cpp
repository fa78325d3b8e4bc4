// The hoppers' three timed rules, each once a second on every enabled hopper: swallowing
// the dropped items that lie on it, and the exchange of one item with the container above
// and one with the container below or in front. A hopper moves items only out of and into
// containers that are not protected against the player who placed it.
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/ITEMS/vkr_hoppers/hoppers_internal.h"
#include "survival/ITEMS/vkr_hoppers/vkr_hoppers.h"
#include "survival/game.h"

namespace survival {

using engine::ItemStack;
using engine::Node;
using engine::v3i;
using namespace vkr_hoppers;

namespace {

constexpr int kFurnace = 4;
constexpr const char* kLavaBucket = "vkr_buckets:bucket_lava";
constexpr v3i kUp{0, 1, 0};

// The outlet cell of a side hopper by facing.
constexpr v3i kFront[] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}};

class HopperRules {
 public:
  explicit HopperRules(Game& game) : game_(game), s_(game.server()) {}

  void swallow(v3i pos);
  void exchange_down(v3i pos);
  void exchange_side(v3i pos, const Node& node);

 private:
  const engine::NodeDef* block_at(v3i pos) {
    return s_.registry().block(s_.map().get_block(pos).name);
  }
  int container_of(const engine::NodeDef* def) const { return def ? def->group("container") : 0; }
  std::string placer(v3i pos) {
    const engine::BlockMeta* meta = s_.map().find_meta(pos);
    return meta ? meta->get_string(kPlacerKey) : "";
  }
  // Whether the hopper at pos may take from or give to the container at other.
  bool may_reach(v3i pos, v3i other) { return !s_.interact().is_protected(other, placer(pos)); }
  // One item from the container above into the hopper; true when one moved.
  bool pull(v3i pos, const engine::NodeDef* above) {
    if (container_of(above) == 0 || !may_reach(pos, pos + kUp)) return false;
    return game_.vkr_util->move_item_container(pos + kUp, pos);
  }

  Game& game_;
  engine::Server& s_;
};

void HopperRules::swallow(v3i pos) {
  const engine::NodeDef* above = block_at(pos + kUp);
  if (!above || above->groups.count("container")) return;
  engine::BlockMeta* meta = s_.map().meta(pos);
  if (!meta) return;
  engine::Inventory& inv = meta->inventory();
  const engine::v3f centre(pos);
  for (const engine::ObjectRef& obj : s_.entities().objects_in_radius(centre, 2)) {
    if (obj->is_player() || !VkrItemEntity::is_dropped_item(*obj)) continue;
    engine::Entity* item = obj->entity();
    const engine::Value& text = item->field("itemstring");
    if (!text.is_string() || text.as_string().empty()) continue;
    const ItemStack stack = s_.registry().make_stack(text.as_string());
    if (stack.is_empty() || !inv.room_for_item(s_.registry(), "main", stack)) continue;
    const engine::v3f at = obj->get_pos();
    const double bottom = obj->get_properties().collision_box.min.y;
    if (std::abs(at.x - centre.x) > 0.5 || std::abs(at.z - centre.z) > 0.5) continue;
    // Its box starts within the block above, and it lies on the funnel, not beside it.
    if (at.y + bottom - centre.y >= 1.5 || at.y - centre.y < 0.3) continue;
    inv.add_item(s_.registry(), "main", stack);
    item->set_field("itemstring", engine::Value(std::string()));
    obj->remove();
  }
}

void HopperRules::exchange_down(v3i pos) {
  const engine::NodeDef* above = block_at(pos + kUp);
  if (!above) return;
  bool pulled = pull(pos, above);
  // An empty bucket left by burnt lava, or a sponge's water bucket, is no fuel: it comes out.
  if (!pulled && container_of(above) == kFurnace && may_reach(pos, pos + kUp)) {
    const engine::BlockMeta* furnace = s_.map().find_meta(pos + kUp);
    const ItemStack fuel = furnace ? furnace->inventory().get_stack("fuel", 0) : ItemStack();
    if (!fuel.is_empty() && !game_.vkr_util->is_fuel(fuel))
      pulled = game_.vkr_util->move_item_container(pos + kUp, pos, "fuel");
  }
  const v3i below = pos - kUp;
  if (container_of(block_at(below)) == 0 || !may_reach(pos, below)) return;
  game_.vkr_util->move_item_container(pos, below);
}

void HopperRules::exchange_side(v3i pos, const Node& node) {
  if (node.state > 3) return;
  const v3i front = pos + kFront[node.state];
  const engine::NodeDef* front_def = block_at(front);
  const engine::NodeDef* above = block_at(pos + kUp);
  if (!front_def || !above) return;
  pull(pos, above);
  const int type = container_of(front_def);
  if (type == 0 || !may_reach(pos, front)) return;
  if (type == 2 || type == 3 || type == 5 || type == 6) {
    game_.vkr_util->move_item_container(pos, front);
    return;
  }
  if (type != kFurnace) return;
  const engine::BlockMeta* own = s_.map().find_meta(pos);
  const engine::BlockMeta* furnace = s_.map().find_meta(front);
  if (!own || !furnace) return;
  const bool fuel_empty = furnace->inventory().is_empty("fuel");
  VkrUtil& util = *game_.vkr_util;
  const std::optional<int> slot = VkrUtil::get_eligible_transfer_item_slot(
      own->inventory(), "main", &furnace->inventory(), "fuel",
      [&util, fuel_empty](const ItemStack& stack, const engine::Inventory&, const std::string&,
                          const engine::Inventory*, const std::string&) {
        if (stack.get_name() == kLavaBucket) return fuel_empty;
        return util.is_fuel(stack);
      });
  if (slot) util.move_item_container(pos, front, std::nullopt, *slot, std::string("fuel"));
}

}  // namespace

void register_hopper_rules(Game& game) {
  engine::Server& s = game.server();
  auto rules = std::make_shared<HopperRules>(game);
  engine::TimedRule swallow;
  swallow.label = "Hoppers suck in dropped items";
  swallow.nodes = {kHopper, kHopperSide};
  swallow.interval = 1;
  swallow.chance = 1;
  swallow.action = [rules](v3i pos, const Node&, int, int) { rules->swallow(pos); };
  s.rules().register_timed_rule(swallow);

  engine::TimedRule down;
  down.label = "Hopper/container item exchange";
  down.nodes = {kHopper};
  down.neighbors = {"group:container"};
  down.interval = 1;
  down.chance = 1;
  down.action = [rules](v3i pos, const Node&, int, int) { rules->exchange_down(pos); };
  s.rules().register_timed_rule(down);

  engine::TimedRule side;
  side.label = "Side-hopper/container item exchange";
  side.nodes = {kHopperSide};
  side.neighbors = {"group:container"};
  side.interval = 1;
  side.chance = 1;
  side.action = [rules](v3i pos, const Node& node, int, int) { rules->exchange_side(pos, node); };
  s.rules().register_timed_rule(side);
}

}  // namespace survival
