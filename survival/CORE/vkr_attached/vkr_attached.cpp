#include "survival/CORE/vkr_attached/vkr_attached.h"

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/support.h"
#include "survival/game.h"

namespace survival {

namespace {

// A face-attached block at pos whose supporting block is not solid is removed (a plain
// removal: destruct handlers only) and leaves its bare-hand drops. A supporting cell that
// is not loaded counts as present, so the block stays. True when it removed the block.
bool drop_unsupported(engine::Server& s, engine::v3i pos) {
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  const engine::Node node = map.get_block(pos);
  if (reg.group_rating(node.name, "attached_node_facedir") == 0) return false;
  const engine::Node support = map.get_block(pos + engine::facing_to_dir(node.state));
  if (support.name == "ignore") return false;
  if (reg.group_rating(support.name, "solid") != 0) return false;

  const std::vector<std::string> drops = s.interact().drops_for(node, "");
  if (!map.remove_block(pos)) return false;
  for (const std::string& drop : drops)
    s.entities().spawn_item(engine::v3f(pos), reg.make_stack(drop));
  return true;
}

}  // namespace

void load_vkr_attached(Game& game) {
  engine::Server& s = game.server();
  engine::SupportCheck previous = s.support().support_check();
  s.support().set_support_check([&s, previous](engine::v3i pos) {
    const bool changed = previous ? previous(pos) : s.support().default_support_check(pos);
    const bool dropped = drop_unsupported(s, pos);
    return changed || dropped;
  });
}

}  // namespace survival
