// The creatures' default blast handler: the blast's damage as a punch by the creature itself.
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

BlastResult Mobs::default_on_blast(Mob& m, double damage) {
  engine::ToolProfile blast;
  blast.full_punch_time = 1.0;
  blast.damage["fleshy"] = static_cast<int>(damage);
  m.object->punch(m.object->shared_from_this(), 1.0, blast, {0, 0, 0});
  return {};
}

BlastResult Mobs::on_blast(Mob& m, double damage) {
  if (m.def->on_blast) return m.def->on_blast(m, damage);
  return default_on_blast(m, damage);
}

}  // namespace survival
