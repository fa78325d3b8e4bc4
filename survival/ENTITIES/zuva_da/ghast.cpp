// The ghast's fireball: it hurts what it hits and blows up a little where it strikes.
#include "engine/players/player.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

// Registers zuva_da:fireball with the mob framework: a hit on a player or a creature goes through
// one shared punch, while a hit on a node sets off an explosion instead.
constexpr int kDamage = 6;
constexpr double kBlastRadius = 1;

// The fireball itself is passed as the puncher through shared_from_this(), so it must already be
// owned by a shared_ptr.
void burn(engine::Entity& fireball, const engine::ObjectRef& target) {
  engine::ToolProfile hit;
  hit.full_punch_time = 1.0;
  hit.damage["fleshy"] = kDamage;
  target->punch(fireball.shared_from_this(), 1.0, hit, {0, 0, 0});
}

}  // namespace

void register_ghast_projectiles(Game& game) {
  ArrowDef fireball;
  fireball.visual = "sprite";
  fireball.visual_size = {1, 1, 1};
  fireball.textures = {"zuva_da_ghast_fireball.png"};
  fireball.velocity = 5;
  fireball.hit_player = [](engine::Entity& self, engine::Player& player) {
    burn(self, player.shared_from_this());
  };
  fireball.hit_mob = [](engine::Entity& self, const engine::ObjectRef& creature) {
    burn(self, creature);
  };
  // Holds game by reference, so game must outlive the registered arrow.
  fireball.hit_node = [&game](engine::Entity&, engine::v3f pos, const std::string&) {
    game.mobs->explosion(pos, kBlastRadius);
  };
  game.mobs->register_arrow("zuva_da:fireball", std::move(fireball));
}

}  // namespace survival
