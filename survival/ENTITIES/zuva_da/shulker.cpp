// The shulker's bullet: a slow shot that hurts the first player or creature it meets.
#include "engine/players/player.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kDamage = 4;

// Shared by the player and creature hits. The time passed equals the full punch time, so the blow
// is not weakened for coming early, and the bullet itself is named as the puncher.
void strike(engine::Entity& bullet, const engine::ObjectRef& target) {
  engine::ToolProfile hit;
  hit.full_punch_time = 1.0;
  hit.damage["fleshy"] = kDamage;
  target->punch(bullet.shared_from_this(), 1.0, hit, {0, 0, 0});
}

}  // namespace

void register_shulker_projectiles(Game& game) {
  ArrowDef bullet;
  bullet.visual = "sprite";
  bullet.visual_size = {0.25, 0.25, 0.25};
  bullet.textures = {"zuva_da_shulkerbullet.png"};
  bullet.velocity = 6;
  bullet.hit_player = [](engine::Entity& self, engine::Player& player) {
    strike(self, player.shared_from_this());
  };
  bullet.hit_mob = [](engine::Entity& self, const engine::ObjectRef& creature) {
    strike(self, creature);
  };
  // Striking a block has no effect of its own, but the callback is still given.
  bullet.hit_node = [](engine::Entity&, engine::v3f, const std::string&) {};
  // The callbacks capture nothing, so they stay valid after this function returns.
  game.mobs->register_arrow("zuva_da:shulkerbullet", std::move(bullet));
}

}  // namespace survival
