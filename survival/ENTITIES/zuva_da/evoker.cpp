// The evoker fights by calling up vexes around itself, a few at a time, instead of
// punching.
#include <string>

#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kVex = "zuva_da:vex";
constexpr int kMostVexes = 3;  // no more calls while this many are about
constexpr double kAbout = 16;

}  // namespace

void evoker_hooks(Game& game, const std::string&, MobDef& def) {
  def.custom_attack = [&game](Mob& m, engine::v3f) {
    engine::Server& s = game.server();
    const engine::v3f at = m.object->get_pos();
    int about = 0;
    for (const engine::ObjectRef& o : s.entities().objects_in_radius(at, kAbout))
      if (o->is_valid() && o->kind_name() == kVex) ++about;
    const auto calls = s.random().next_int(1, kMostVexes);
    for (int64_t i = 0; i < calls && about < kMostVexes; ++i, ++about) {
      const engine::v3f off{static_cast<double>(s.random().next_int(-1, 1)), 1,
                            static_cast<double>(s.random().next_int(-1, 1))};
      s.entities().spawn_entity(at + off, kVex);
    }
  };
}

}  // namespace survival
