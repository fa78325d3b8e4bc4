// The ender dragon's fireball, which explodes where it strikes, and the dragon's roar, a
// projectile no creature fires that eats through blocks and hurts what it touches.
#include <memory>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

// roar_step compares kind_name() with these two names to spare the roar itself and the dragon, so
// they must stay equal to the registered kind names.
constexpr const char* kRoar = "zuva_da:roar_of_the_dragon2";
constexpr const char* kDragon = "zuva_da:enderdragon";
constexpr double kBlastRadius = 3;
constexpr double kRoarLife = 8;  // seconds of the clock
constexpr double kRoarHurt = 5;

void explode_sound(engine::Server& s, engine::v3f at) {
  engine::SoundParams params;
  params.pos = at;
  params.distance = 128;
  s.screens().play_sound({.name = "tnt_explode", .gain = 1.5}, params);
}

// Serves direct hits on players and creatures: the sound plays at the target and the fireball is
// passed as the puncher. The blast belongs to hit_node alone.
void strike(Game& game, engine::Entity& fireball, const engine::ObjectRef& target, int damage) {
  explode_sound(game.server(), target->get_pos());
  engine::ToolProfile hit;
  hit.full_punch_time = 0.5;
  hit.damage["fleshy"] = damage;
  target->punch(fireball.shared_from_this(), 1.0, hit, {0, 0, 0});
}

// Does all the work of the roar, which has no hit handlers. The check for age and protection comes
// first, so on the step that removes the roar nothing is hurt or dug.
void roar_step(Game& game, engine::Entity& self) {
  engine::Server& s = game.server();
  const auto now = static_cast<double>(s.clock().wall_clock_seconds());
  // The first step stamps the start time; a missing field or 0 counts as not yet stamped. Stamped
  // at 100, the roar still flies at 108, because 8 is not more than kRoarLife.
  if (!self.field("timer").is_number() || self.field("timer").as_number() == 0)
    self.set_field("timer", now);
  const engine::v3f pos = self.get_pos();
  const engine::v3i cell = engine::cell_of(pos);
  if (now - self.field("timer").as_number() > kRoarLife || s.interact().is_protected(cell, "")) {
    self.remove();
    return;
  }
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(pos, 1)) {
    if (!o->is_valid() || o->kind_name() == kRoar || o->kind_name() == kDragon) continue;
    // Taken on every step within reach, not once per roar: 20 health is used up after four steps.
    o->set_health(o->health() - kRoarHurt, {});
    if (!o->is_player() && o->health() <= 0) o->remove();
  }
  // With griefing off the roar still hurts, but leaves the blocks alone.
  if (!game.mobs->mobs_griefing) return;
  s.map().set_block(cell, engine::Node{"air", 0, 0});
  if (s.random().next_int(1, 2) != 1) return;
  // Half of the steps clear a second cell, up to one away on each axis. An offset of 0, 0, 0 hits
  // the cell just cleared and changes nothing more.
  const engine::v3i off{static_cast<int>(s.random().next_int(-1, 1)),
                        static_cast<int>(s.random().next_int(-1, 1)),
                        static_cast<int>(s.random().next_int(-1, 1))};
  s.map().set_block(cell + off, engine::Node{"air", 0, 0});
}

}  // namespace

void register_enderdragon_projectiles(Game& game) {
  ArrowDef fireball;
  fireball.visual = "sprite";
  fireball.visual_size = {1.5, 1.5, 1.5};
  fireball.textures = {"zuva_da_dragon_fireball.png"};
  fireball.velocity = 6;
  fireball.hit_player = [&game](engine::Entity& self, engine::Player& player) {
    strike(game, self, player.shared_from_this(), 6);
  };
  fireball.hit_mob = [&game](engine::Entity& self, const engine::ObjectRef& creature) {
    strike(game, self, creature, 12);
  };
  fireball.hit_node = [&game](engine::Entity&, engine::v3f pos, const std::string&) {
    game.mobs->explosion(pos, kBlastRadius);
    explode_sound(game.server(), pos);
  };
  game.mobs->register_arrow("zuva_da:fireball2", std::move(fireball));

  ArrowDef roar;
  roar.visual = "sprite";
  roar.visual_size = {1, 1, 1};
  roar.textures = {"mobs_chicken_egg.png"};
  roar.velocity = 10;
  roar.on_step = [&game](engine::Entity& self, double) { roar_step(game, self); };
  game.mobs->register_arrow(kRoar, std::move(roar));
}

}  // namespace survival
