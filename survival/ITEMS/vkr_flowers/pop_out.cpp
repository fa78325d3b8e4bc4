// The rule that pops flowers out of ground they cannot live on, or out of the dark: dug as
// if by nobody, dropping themselves.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/ITEMS/vkr_flowers/flowers_internal.h"
#include "survival/ITEMS/vkr_flowers/vkr_flowers.h"
#include "survival/game.h"

namespace survival {

void register_pop_out(Game& game) {
  engine::TimedRule rule;
  rule.label = vkr_flowers::kPopOutRule;
  rule.nodes = {"group:flower"};
  rule.interval = 12;
  rule.chance = 2;
  rule.action = [&game](engine::v3i pos, const engine::Node& node, int, int) {
    engine::Server& s = game.server();
    if (s.registry().group_rating(node.name, "double_plant") == 2) return;
    const std::optional<engine::Node> below =
        s.map().get_block_or_absent(pos - engine::v3i{0, 1, 0});
    if (!below || below->name == "ignore") return;
    if (flower_ground_ok(game, below->name, false) && s.light().light_at(pos, 0.5).value_or(0) >= 8)
      return;
    s.interact().dig_block(pos);
  };
  game.server().rules().register_timed_rule(std::move(rule));
}

}  // namespace survival
