// The creature framework's explosions: the blast push, the safe explosion that breaks no
// block, and the explosion that goes through the explosives where griefing is allowed.
#include <algorithm>
#include <cmath>

#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/game.h"

namespace survival {

// Hits objects up to twice the radius away, with damage falling off by distance. For radius 3, R
// is 6: an object 2 away takes 4 / 2 * 6 = 12, and one at 6 takes 4.
void Mobs::entity_physics(engine::v3f pos, double radius) {
  const double R = 2 * radius;
  for (const engine::ObjectRef& o : server().entities().objects_in_radius(pos, R)) {
    // Distances below 1 count as 1, which avoids a division by zero at the centre and caps the
    // damage at 4 * R.
    const double d = std::max(1.0, get_distance(o->get_pos(), pos));
    engine::ToolProfile blast;
    blast.full_punch_time = 1.0;
    blast.damage["fleshy"] = static_cast<int>(std::floor(4 / d * R));
    // Each object is recorded as its own puncher, and the elapsed time equals the full punch time,
    // so the blast is not weakened.
    o->punch(o, 1.0, blast, {0, 0, 0});
  }
}

void Mobs::safe_boom(const MobSounds* sounds, engine::v3f pos, double radius) {
  engine::SoundParams params;
  params.pos = pos;
  // Without sounds, or with an empty explode name, the defaults apply.
  params.distance = sounds ? sounds->distance : 32;
  const std::string name = sounds && !sounds->explode.empty() ? sounds->explode : "tnt_explode";
  server().screens().play_sound({.name = name, .gain = 1.0}, params);
  entity_physics(pos, radius);
  effect(pos, 32, "tnt_smoke.png", radius * 3, radius * 5, radius, 1, 0);
}

void Mobs::boom(const MobSounds* sounds, engine::v3f pos, double radius) {
  if (mobs_griefing && tnt_boom && !server().interact().is_protected(engine::cell_of(pos), "")) {
    ExplosionInfo info;
    // The block radius loses its fraction while the damage radius keeps it: 2.9 becomes 2 and 2.9.
    info.radius = static_cast<int>(radius);
    info.damage_radius = radius;
    info.sound = sounds ? sounds->explode : "";
    // A refusal falls through to the explosion that leaves blocks alone; success must return, or
    // objects would be hit twice.
    if (tnt_boom(pos, info)) return;
  }
  safe_boom(sounds, pos, radius);
}

void Mobs::explosion(engine::v3f pos, double radius) {
  MobSounds sounds;
  sounds.explode = "tnt_explode";
  sounds.distance = 32;
  boom(&sounds, pos, radius);
}

}  // namespace survival
