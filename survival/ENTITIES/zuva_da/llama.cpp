// The llama's own behaviour: its owner rides it once it is tamed, the hay bale makes it
// ready to breed and its other foods tame it, and a rider gets off by a second click or
// when the llama dies.
#include <memory>

#include "engine/core/item_stack.h"
#include "engine/players/player.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

// Set on a llama once its riding values are in place (kept with it).
constexpr engine::CustomField<bool> kRidingSet{"_riding_set"};

const engine::v3f kGetOff{1, 0, 1};
constexpr double kRiddenStepHeight = 1.1;

engine::Player* driver_of(const Mob& m) {
  std::shared_ptr<engine::Object> d = m.driver.lock();
  return d && d->is_valid() ? d->as_player() : nullptr;
}

void set_riding_values(Mob& m) {
  m.max_speed_forward = 4;
  m.max_speed_reverse = 2;
  m.accel = 4;
  m.terrain_type = 3;
  m.driver_attach_at = engine::v3f{0, 4.17, -1.5};
  m.driver_eye_offset = engine::v3f{0, 3, 0};
  const engine::v3f size = m.def->visual_size;
  m.driver_scale = engine::v3f{1 / size.x, 1 / size.y, 1};
  kRidingSet.set(*m.object, true);
}

}  // namespace

void llama_hooks(Game& game, const std::string&, MobDef& def) {
  def.do_custom = [&game](Mob& m, double dtime) {
    if (!kRidingSet.get(*m.object)) set_riding_values(m);
    if (!driver_of(m)) return true;
    game.mobs->drive(m, "walk", "stand", false, dtime);
    return false;
  };
  def.on_die = [&game](Mob& m, engine::v3f) {
    if (engine::Player* rider = driver_of(m)) game.mobs->detach(*rider, kGetOff);
  };
  def.on_rightclick = [&game](Mob& m, engine::Player& clicker) {
    Mobs& mobs = *game.mobs;
    const bool hay = game.zuva_da && clicker.wielded().get_name() == game.zuva_da->item("hay_bale");
    const bool fed = hay ? mobs.feed_tame(m, clicker, 1, true, false)
                         : mobs.feed_tame(m, clicker, 1, false, true);
    if (fed || !m.tamed || m.child() || m.owner() != clicker.name()) return;
    engine::Player* rider = driver_of(m);
    if (rider == &clicker) {
      mobs.detach(clicker, kGetOff);
    } else if (!rider) {
      m.object->properties().step_height = kRiddenStepHeight;
      mobs.attach(m, clicker);
    }
  };
}

}  // namespace survival
