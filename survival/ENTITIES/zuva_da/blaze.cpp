// The blaze's fireball: it burns what it hits and sets fire in front of the block it
// strikes. A dispenser fires the same projectile as a fire charge.
#include <memory>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kFireballDamage = 5;

void burn(engine::Entity& fireball, const engine::ObjectRef& target) {
  engine::ToolProfile hit;
  hit.full_punch_time = 1.0;
  hit.damage["fleshy"] = static_cast<int>(kFireballDamage);
  target->punch(fireball.shared_from_this(), 1.0, hit, {0, 0, 0});
}

// Fire goes into the cell one unit back along the flight, when that cell is air or holds
// a replaceable block that burns.
void set_fire(Game& game, engine::Entity& fireball, engine::v3f pos) {
  engine::Server& s = game.server();
  const engine::v3f v = fireball.get_velocity();
  const double length = v.length();
  const engine::v3f back = length > 0 ? pos - v * (1 / length) : pos;
  const engine::v3i cell = engine::cell_of(back);
  const engine::Node node = s.map().get_block(cell);
  const engine::NodeDef* def = s.registry().block(node.name);
  const bool open = node.name == "air" || (def && def->replaceable && def->group("flammable") >= 1);
  if (!open || !game.zuva_da) return;
  const std::string& fire = game.zuva_da->item("fire");
  if (s.registry().block(fire)) s.map().set_block(cell, engine::Node{fire, 0, 0});
}

}  // namespace

void register_blaze_projectiles(Game& game) {
  ArrowDef fireball;
  fireball.visual = "sprite";
  fireball.visual_size = {0.3, 0.3, 0.3};
  fireball.textures = {"vkr_fire_fire_charge.png"};
  fireball.velocity = 12;
  fireball.hit_player = [](engine::Entity& self, engine::Player& player) {
    burn(self, player.shared_from_this());
  };
  fireball.hit_mob = [](engine::Entity& self, const engine::ObjectRef& creature) {
    burn(self, creature);
  };
  fireball.hit_node = [&game](engine::Entity& self, engine::v3f pos, const std::string&) {
    set_fire(game, self, pos);
  };
  game.mobs->register_arrow("zuva_da:blaze_fireball", std::move(fireball));
}

}  // namespace survival
