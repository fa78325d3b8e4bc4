// Tamed companions (wolves, and cats and parrots alike): their food tames them and then
// makes them ready to breed; their owner's click with anything else makes them sit or get
// up; a sitting one stays put, a standing one left far behind joins its owner.
#include <string>

#include "engine/players/player.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kSit = "sit";

}  // namespace

void pet_hooks(Game& game, const std::string&, MobDef& def) {
  ZuvaDa::OwnerTeleport teleport = game.zuva_da->make_owner_teleport_function();
  def.do_custom = [&game, teleport](Mob& m, double dtime) {
    if (m.order() != kSit) return teleport(*m.object, m.owner(), m.order(), dtime);
    game.mobs->set_velocity(m, 0);
    game.mobs->set_animation(m, "sit");
    m.state = "stand";
    return false;
  };
  def.on_rightclick = [&game](Mob& m, engine::Player& clicker) {
    Mobs& mobs = *game.mobs;
    if (mobs.feed_tame(m, clicker, 1, m.tamed, true)) return;
    if (!m.tamed || m.owner() != clicker.name()) return;
    if (m.order() == kSit) {
      m.order_own = "";
      return;
    }
    m.order_own = kSit;
    m.attack.reset();
    mobs.set_velocity(m, 0);
    mobs.set_animation(m, "sit");
  };
}

}  // namespace survival
