/*
 * Adds up step time and, when the interval is exceeded, passes over the server's objects once.
 * Each object in the deadly void is either hurt or, where damage cannot apply, rescued or removed.
 * The timer lives in one `VoidCheck`, which the step callback keeps alive. The worlds, spawn and
 * death message parts are looked up at each use and their work is skipped if absent.
 */
#include "survival/ENVIRONMENT/vkr_void_damage/vkr_void_damage.h"

#include <memory>
#include <string>

#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_spawn/vkr_spawn.h"
#include "survival/game.h"

namespace survival {

namespace {

class VoidCheck {
 public:
  explicit VoidCheck(Game& game) : game_(game), tr_(game.server().translator("vkr_void_damage")) {}

  void step(double dtime) {
    elapsed_ += dtime;
    if (elapsed_ <= vkr_void_damage::kCheckInterval) return;
    elapsed_ = 0;  // the excess is dropped
    if (!game_.vkr_worlds) return;
    const bool damage = game_.server().settings().get_bool("enable_damage", true);
    for (const engine::ObjectRef& object : game_.server().entities().all_objects())
      if (object->is_valid()) check(*object, damage);
  }

 private:
  void check(engine::Object& object, bool damage) {
    if (!game_.vkr_worlds->is_in_void(object.get_pos()).second) return;
    engine::Player* player = object.as_player();
    if (!damage || object.armor_group("immortal") > 0) {
      if (player)
        rescue(*player);
      else
        object.remove();
      return;
    }
    // The dead are skipped, or each further check would leave another death message for a player
    // at zero health.
    if (object.health() <= 0) return;
    // The message is left before the health drops, so it is already waiting if this hit kills.
    if (player && game_.vkr_death_messages)
      game_.vkr_death_messages->player_damage(
          *player, tr_("@1 fell into the endless void.", {player->name()}));
    object.set_health(object.health() - vkr_void_damage::kDamage);
  }

  void rescue(engine::Player& player) {
    if (!game_.vkr_spawn) return;
    const engine::v3f spawn = game_.vkr_spawn->get_spawn_pos(&player).first;
    player.set_pos(spawn);
    game_.vkr_worlds->dimension_change(player, game_.vkr_worlds->pos_to_dimension(spawn));
    game_.server().screens().send_chat(player.name(), tr_("The void is off-limits to you!"));
  }

  Game& game_;
  engine::Translator tr_;
  double elapsed_ = 0;
};

}  // namespace

void load_vkr_void_damage(Game& game) {
  // Shared ownership lets the callback keep the timer after this function returns.
  auto check = std::make_shared<VoidCheck>(game);
  game.server().scheduler().on_step([check](double dtime) { check->step(dtime); });
}

}  // namespace survival
