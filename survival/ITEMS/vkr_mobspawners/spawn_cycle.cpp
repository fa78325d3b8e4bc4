// The spawner's block timer: while a player is near and the area is not full, a cycle
// brings up to a few creatures of the kind onto air cells of the right light around it.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/light.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs_fields.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kNobodyNear = 2;
constexpr int kFullMin = 5, kFullMax = 20;
constexpr int kCycleMin = 10, kCycleMax = 39;
constexpr double kAreaRadius = 8;
constexpr int kBoxHalf = 4;  // the spawn box is 9 x 3 x 9 cells
constexpr int kTries = 4;

struct Tries {
  const char* mob;
  int tries;
};

// The large kinds come one or two at a time.
constexpr Tries kFewerTries[] = {
    {"zuva_da:enderdragon", 1},    {"zuva_da:wither", 1},   {"zuva_da:ghast", 1},
    {"zuva_da:guardian_elder", 1}, {"zuva_da:guardian", 2}, {"zuva_da:iron_golem", 2},
};

int tries_of(const std::string& mob) {
  for (const Tries& row : kFewerTries)
    if (mob == row.mob) return row.tries;
  return kTries;
}

}  // namespace

void VkrMobspawners::on_timer(engine::v3i pos) {
  engine::Server& s = game_.server();
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return;
  const std::string mob = meta->get_string("Mob");
  const int min_light = meta->get_int("MinLight");
  const int max_light = meta->get_int("MaxLight");
  const int max_mobs = meta->get_int("MaxMobsInArea");
  const int player_distance = meta->get_int("PlayerDistance");
  const int y_offset = meta->get_int("YOffset");

  if (max_mobs == 0) return;
  // Every creature kind of the framework is registered for spawning.
  const engine::EntityKind* kind = s.entities().entity_kind(mob);
  if (!kind || !vkr_mobs::kIsMob.get(kind->custom)) {
    s.log().error("[vkr_mobspawners] Mob Spawner: Mob doesn't exist: " + mob);
    return;
  }
  auto timer = s.map().timer(pos);
  const engine::v3f here(pos);
  if (player_distance > 0) {
    bool near = false;
    for (const engine::ObjectRef& o :
         s.entities().objects_in_radius(here, static_cast<double>(player_distance)))
      if (o->is_player()) near = true;
    if (!near) {
      timer.start(kNobodyNear);
      return;
    }
  }
  if (!find_doll(pos)) make_doll(pos, mob);

  int count = 0;
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(here, kAreaRadius))
    if (!o->is_player() && o->kind_name() == mob) ++count;
  if (count >= max_mobs) {
    timer.start(static_cast<double>(s.random().next_int(kFullMin, kFullMax)));
    return;
  }

  std::vector<engine::v3i> air;
  for (int dx = -kBoxHalf; dx <= kBoxHalf; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -kBoxHalf; dz <= kBoxHalf; ++dz) {
        const engine::v3i cell = pos + engine::v3i{dx, dy + y_offset, dz};
        if (s.map().get_block(cell).name == "air") air.push_back(cell);
      }
  for (int i = 0; i < tries_of(mob) && !air.empty(); ++i) {
    const auto pick =
        static_cast<size_t>(s.random().next_int(0, static_cast<int64_t>(air.size()) - 1));
    const engine::v3i cell = air[pick];
    air[pick] = air.back();
    air.pop_back();
    const int light = s.light().light_at(cell).value_or(0);
    if (light < min_light || light > max_light) continue;
    s.entities().spawn_entity(engine::v3f(cell) + engine::v3f{0, 0.5, 0}, mob);
  }
  timer.start(static_cast<double>(s.random().next_int(kCycleMin, kCycleMax)));
}

}  // namespace survival
