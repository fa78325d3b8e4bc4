// The golem summon checks. An iron golem is built as a T of iron blocks under the head: the
// head (the carved pumpkin or jack o'lantern just set) on an iron block with an iron block
// on each side of it (along x or along z) and one more iron block beneath it. The check
// takes the five blocks away and puts the golem where the lowest iron block stood. The
// pack has no snow golem, so its check finds nothing.
#include <array>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kIronGolem = "zuva_da:iron_golem";

void check_iron_golem(Game& game, engine::v3i head) {
  if (!game.zuva_da) return;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const std::string& iron = game.zuva_da->item("iron_block");
  const engine::v3i body = head - engine::v3i{0, 1, 0};
  const engine::v3i legs = head - engine::v3i{0, 2, 0};
  if (map.get_block(body).name != iron || map.get_block(legs).name != iron) return;
  for (const engine::v3i arm : {engine::v3i{1, 0, 0}, engine::v3i{0, 0, 1}}) {
    if (map.get_block(body + arm).name != iron || map.get_block(body - arm).name != iron) continue;
    const std::array<engine::v3i, 5> figure{head, body + arm, body - arm, body, legs};
    for (const engine::v3i& cell : figure) map.remove_block(cell);
    s.entities().spawn_entity(engine::v3f(legs), kIronGolem);
    return;
  }
}

}  // namespace

void register_golem_checks(Game& game) {
  game.zuva_da->tools.check_iron_golem_summon = [&game](engine::v3i pos) {
    check_iron_golem(game, pos);
  };
  game.zuva_da->tools.check_snow_golem_summon = [](engine::v3i) {};
  // The carved pumpkin and the jack o'lantern of the farming package call them, iron first.
  if (game.vkr_farming) {
    game.vkr_farming->register_golem_check([&game](engine::v3i pos) {
      if (game.zuva_da) game.zuva_da->tools.check_iron_golem_summon(pos);
    });
    game.vkr_farming->register_golem_check([&game](engine::v3i pos) {
      if (game.zuva_da) game.zuva_da->tools.check_snow_golem_summon(pos);
    });
  }
}

}  // namespace survival
