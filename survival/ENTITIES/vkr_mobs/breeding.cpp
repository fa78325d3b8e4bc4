// Growing up and mating, once per pass of the step loop, and the half-size child that a
// couple has 5 s after they meet.
#include <memory>
#include <string_view>

#include "engine/core/log.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

constexpr double kGrownUpAfter = 240;  // passes as a child
constexpr double kReadyFor = 240;      // passes from readiness back to not ready
constexpr double kSearchingFor = 40;   // passes of the ready time spent looking for a mate
// One past the search window, so a mated creature fails both the search test in breed and the
// filter on possible mates, while its timer runs on from 41 to 240 and then ends the ready state.
constexpr double kMatedTimer = kSearchingFor + 1;
constexpr double kMateRadius = 3;
constexpr double kBirthDelay = 5;

engine::Box halved(const engine::Box& b) { return {b.min * 0.5, b.max * 0.5}; }

// The package part and the first word of the own name: "pack:sheep_white" -> "pack:sheep".
std::string_view family(std::string_view name) {
  // The underscore is looked for after the colon, so one in the package part does not cut the
  // name: "test_game:cow_brown" gives "test_game:cow", and "test_game:cow" stays whole.
  const size_t colon = name.find(':');
  const size_t start = colon == std::string_view::npos ? 0 : colon + 1;
  const size_t underscore = name.find('_', start);
  return underscore == std::string_view::npos ? name : name.substr(0, underscore);
}

bool same_kind(const std::string& a, const std::string& b) {
  return a == b || family(a) == family(b);
}

}  // namespace

// One timer serves two ages: for a child it counts passes towards growing up, for a ready adult
// the passes since it became ready. The two uses cannot mix, because growing up sets it back to 0
// and a child returns before the mating part.
void Mobs::breed(Mob& m) {
  engine::ObjectProperties& p = m.object->properties();
  if (m.child()) {
    m.hornytimer += 1;
    if (m.hornytimer > kGrownUpAfter) {
      m.child_own = false;
      m.hornytimer = 0;
      if (m.base_texture) p.textures = *m.base_texture;
      p.mesh = m.base_mesh;
      p.visual_size = m.base_size;
      p.collision_box = m.base_colbox;
      p.selection_box = m.base_selbox ? *m.base_selbox : m.base_colbox;
      if (m.def->on_grown)
        m.def->on_grown(m);
      else
        m.object->set_velocity({0, m.def->jump_height, 0});
    }
    return;
  }
  if (!m.horny) return;
  // A ready adult searches while the timer reads 1 to 40, then waits out the rest; at 240 both
  // timer and flag are cleared, so it can be made ready afresh.
  if (m.hornytimer < kReadyFor) {
    m.hornytimer += 1;
    if (m.hornytimer >= kReadyFor) {
      m.hornytimer = 0;
      m.horny = false;
    }
  }
  if (!m.horny || m.hornytimer > kSearchingFor) return;

  const engine::v3f pos = m.object->get_pos();
  effect(pos + engine::v3f{0, 1, 0}, 8, "heart.png", 3, 4, 1, 0.1);
  Mob* mate = nullptr;
  for (const engine::ObjectRef& o : server().entities().objects_in_radius(pos, kMateRadius)) {
    if (o.get() == m.object) continue;
    Mob* other = creature(*o);
    if (other && !other->child() && other->horny && other->hornytimer <= kSearchingFor &&
        same_kind(m.object->kind_name(), o->kind_name())) {
      mate = other;
      break;
    }
  }
  if (!mate) return;

  // Both timers move at once, so the mate's own pass does not find this creature again and start a
  // second birth.
  m.hornytimer = kMatedTimer;
  mate->hornytimer = kMatedTimer;
  // Either parent may be removed during the delay, so the callback holds weak references and looks
  // both up again. The position is copied, which puts the child where the first parent stood at
  // the meeting.
  std::weak_ptr<engine::Object> first = m.object->weak_from_this();
  std::weak_ptr<engine::Object> second = mate->object->weak_from_this();
  const std::string kind = m.object->kind_name();
  server().scheduler().defer(kBirthDelay, [this, first, second, pos, kind] {
    std::shared_ptr<engine::Object> a = first.lock(), b = second.lock();
    Mob* parent = a ? creature(*a) : nullptr;
    Mob* other = b ? creature(*b) : nullptr;
    if (!parent || !other) return;
    if (parent->def->on_breed && !parent->def->on_breed(*parent, *other)) return;
    engine::ObjectRef child = spawn_child(pos, kind);
    Mob* young = child ? creature(*child) : nullptr;
    if (!young) return;
    const Mob& look = server().random().next_int(1, 2) == 1 ? *parent : *other;
    // The look goes into base_texture as well as the shown textures, because growing up restores
    // the textures from there.
    if (look.base_texture) {
      young->base_texture = look.base_texture;
      child->properties().textures = *look.base_texture;
    }
    young->tamed = true;
    young->owner_own = parent->owner();
  });
}

engine::ObjectRef Mobs::spawn_child(engine::v3f pos, const std::string& mob_type) {
  engine::ObjectRef o = server().entities().spawn_entity(pos, mob_type);
  Mob* m = o ? creature(*o) : nullptr;
  if (!m) {
    server().log().warning("[mobs] no child of " + mob_type + " could be made");
    return nullptr;
  }
  effect(pos, 15, "tnt_smoke.png", 1, 2, 2, 15, 5);
  m->child_own = true;
  engine::ObjectProperties& p = o->properties();
  if (!m->def->child_texture.empty()) p.textures = m->def->child_texture.front();
  // Halving starts from the base values, which stay untouched for breed to restore later.
  p.visual_size = {m->base_size.x / 2, m->base_size.y / 2, m->base_size.z};
  p.collision_box = halved(m->base_colbox);
  p.selection_box = halved(m->base_selbox ? *m->base_selbox : m->base_colbox);
  return o;
}

}  // namespace survival
