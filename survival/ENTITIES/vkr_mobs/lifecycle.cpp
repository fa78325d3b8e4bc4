// One creature's life: activation from its definition and saved data, the save handler,
// the step loop with its timers, falling, the environment check, the wandering states and
// the name-tag check of a right-click.
#include <cmath>
#include <numbers>

#include "engine/core/item_stack.h"
#include "engine/core/log.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/queries.h"
#include "survival/ENTITIES/vkr_mobs/mob_record.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr size_t kNametagBytes = 30;
constexpr const char* kNametagItem = "vkr_mobs:nametag";

// Scales both corners about the box's origin, so the box keeps its place relative to the object's
// position: corners {-0.4, -0.01, -0.4} and {0.4, 1, 0.4} become {-0.2, -0.005, -0.2} and {0.2,
// 0.5, 0.2}.
engine::Box halved(const engine::Box& b) { return {b.min * 0.5, b.max * 0.5}; }

// Half a radian either way, with even chance.
double random_turn(const Mob& m, engine::Pcg32& random) {
  return m.object->yaw() + (random.next_int(0, 1) == 0 ? 0.5 : -0.5);
}

}  // namespace

// The order matters: saved values are read first, the kind's values then fill what is still unset,
// the current looks are derived from the base looks, and only then are the object's properties
// written and the callbacks run.
void Mobs::on_activate(engine::Entity& self, const std::shared_ptr<const MobDef>& def,
                       const std::string& data, double seconds_away) {
  if (def->type == "monster" && only_peaceful_mobs) {
    self.remove();
    return;
  }
  auto owned = std::make_unique<Mob>();
  Mob& m = *owned;
  m.object = &self;
  m.def = def;
  if (!data.empty()) {
    std::optional<engine::Value> saved = engine::deserialize(data, &server().log());
    if (saved && saved->is_table())
      read_mob_record(*saved, m);
    else
      server().log().warning("[mobs] unreadable saved data of " + self.kind_name() + " skipped");
  }

  // Only 1 and 2 count as a value of the creature's own; anything else takes the kind's.
  if (m.dogshoot_switch != 1 && m.dogshoot_switch != 2) m.dogshoot_switch = def->dogshoot_switch;
  // A missing base texture marks a creature that has never drawn its looks. The draw is saved with
  // it, so a reload keeps the same texture instead of drawing again. next_int includes both ends,
  // hence n - 1, and the kind needs at least one texture set.
  if (!m.base_texture) {
    const auto n = static_cast<int64_t>(def->textures.size());
    m.base_texture = def->textures[server().random().next_int(0, n - 1)];
    m.base_mesh = def->mesh;
    m.base_size = def->visual_size;
    m.base_colbox = def->collisionbox;
    m.base_selbox = def->selectionbox;
  }
  if (!m.base_selbox) m.base_selbox = m.base_colbox;

  // The current looks are rebuilt from the base looks on every activation, so the saved textures,
  // mesh and boxes do not survive to this point.
  m.textures = *m.base_texture;
  m.mesh = m.base_mesh;
  m.visual_size = m.base_size;
  m.collisionbox = m.base_colbox;
  m.selectionbox = *m.base_selbox;
  if (m.gotten) {
    if (!def->gotten_texture.empty()) m.textures = def->gotten_texture.front();
    if (!def->gotten_mesh.empty()) m.mesh = def->gotten_mesh;
  }
  // This runs after the gotten looks, so a child texture wins over a gotten one. The z of the
  // visual size is not halved.
  if (m.child()) {
    m.visual_size = {m.base_size.x / 2, m.base_size.y / 2, m.base_size.z};
    if (!def->child_texture.empty()) m.textures = def->child_texture.front();
    m.collisionbox = halved(m.base_colbox);
    m.selectionbox = halved(*m.base_selbox);
  }

  // Health 0 means not yet drawn. With hp_min 5 and hp_max 10 the spread is 5 and the result a
  // whole step from 5 to 10; a negative spread is raised to 0 and gives hp_min.
  if (m.health == 0) {
    const auto spread = static_cast<int64_t>(std::floor(def->hp_max - def->hp_min));
    m.health = def->hp_min +
               static_cast<double>(server().random().next_int(0, std::max<int64_t>(spread, 0)));
  }

  self.set_armor({{"immortal", 1}, {"fleshy", def->armor}});
  m.old_y = self.get_pos().y;
  m.old_health = m.health;
  m.standing_in = "";
  m.jump_sound_cooloff = 0;
  m.opinion_sound_cooloff = 0;
  if (m.nametag.empty()) m.nametag = def->nametag;

  engine::ObjectProperties& p = self.properties();
  p.textures = m.textures;
  p.mesh = m.mesh;
  p.visual_size = m.visual_size;
  p.collision_box = m.collisionbox;
  p.selection_box = m.selectionbox;
  p.max_health = def->hp_max;
  p.physical = true;
  p.step_height = def->stepheight;
  p.glow = def->glow;
  // The object's own health is set to the maximum whatever m.health is; the creature's real health
  // is kept in m.health.
  self.set_health(def->hp_max);

  // Only the pointer moves into creatures_, the Mob itself stays where it is, so m remains usable
  // below.
  creatures_[self.id()] = std::move(owned);
  // Maps 0 to 360 degrees onto -pi to pi; a draw of 270 gives pi / 2.
  const double w = static_cast<double>(server().random().next_int(0, 360));
  set_yaw(m, (w - 180) / 180 * kPi, 6);
  update_tag(m);
  m.animation_current = "";
  set_animation(m, "stand");

  // on_spawn is tried on each activation until it returns true; the flag is saved, so it does not
  // run again after that. It may also remove the creature, hence the valid() check before
  // after_activate.
  if (def->on_spawn && !m.on_spawn_run && def->on_spawn(m)) m.on_spawn_run = true;
  if (def->after_activate && m.valid()) def->after_activate(m, data, seconds_away);
}

// Saving changes the live creature too: it loses its target and whom it follows, and goes back to
// standing.
std::string Mobs::saved_data(Mob& m) {
  m.attack.reset();
  m.following.reset();
  m.state = "stand";
  if (m.def->drawtype == "side") m.rotate_own = kPi / 2;
  return mob_record_text(m);
}

// Falling and turning come before the early returns below, so they go on for a creature that is
// dying, paused or held by do_custom.
void Mobs::on_step(Mob& m, double dtime) {
  // Steps run one after another: creatures retired before this one are held by nobody now.
  retired_.clear();
  const engine::v3f pos = m.object->get_pos();
  if (m.jump_sound_cooloff > 0) m.jump_sound_cooloff -= dtime;
  if (m.opinion_sound_cooloff > 0) m.opinion_sound_cooloff -= dtime;
  if (falling(m, pos)) return;
  if (m.delay > 0) turn_step(m);
  // A dying creature waits for the end of its die animation without acting.
  if (m.dead) return;
  // The step that uses up the rest of the pause still returns; the creature acts from the next
  // one.
  if (m.pause_timer > 0) {
    m.pause_timer -= dtime;
    return;
  }
  if (m.def->do_custom && !m.def->do_custom(m, dtime)) return;
  if (!m.valid()) return;

  m.timer += dtime;
  // Outside an attack the timer gathers a full second and starts over, so with steps of 0.05 about
  // one in twenty gets past here. An attacking creature passes on every step and its timer keeps
  // counting.
  if (m.state != "attack") {
    if (m.timer < 1) return;
    m.timer = 0;
  }
  if (m.timer > 100) m.timer = 1;

  if (server().random().next_int(1, 100) == 1) mob_sound(m, m.def->sounds.random, true);

  m.env_damage_timer += dtime;
  // Outside an attack this point is reached about once a second anyway, so the check runs on every
  // pass; an attacker needs its own timer to go above 1.
  if (m.state != "attack" || m.env_damage_timer > 1) {
    m.env_damage_timer = 0;
    if (do_env_damage(m)) return;
    replace(m, pos);
  }

  monster_attack(m);
  npc_attack(m);
  breed(m);
  // The calls before this may have removed the creature, and the ones below need its object.
  if (!m.valid()) return;
  follow_flop(m);
  do_states(m, dtime);
  if (!m.valid()) return;
  do_jump(m);
  runaway_from(m);
}

// Handles one state per call; a state set here takes effect on the next call. Only the attack uses
// dtime.
void Mobs::do_states(Mob& m, double dtime) {
  engine::Pcg32& random = server().random();
  const MobDef& def = *m.def;
  if (m.state == "stand") {
    if (random.next_int(1, 4) == 1) {
      engine::ObjectRef near;
      for (const engine::ObjectRef& o :
           server().entities().objects_in_radius(m.object->get_pos(), 3))
        if (o->is_player()) {
          near = o;
          break;
        }
      const double yaw =
          near ? yaw_towards(m, m.object->get_pos(), near->get_pos()) : random_turn(m, random);
      set_yaw(m, yaw, 8);
    }
    set_velocity(m, 0);
    set_animation(m, "stand");
    if (def.type == "npc" && m.order() == "stand") return;
    // walk_chance is a percentage drawn once per pass, and 0 keeps the creature standing.
    if (def.walk_chance != 0 && !m.facing_fence &&
        static_cast<double>(random.next_int(1, 100)) <= def.walk_chance && !is_at_cliff(m)) {
      set_velocity(m, def.walk_velocity);
      m.state = "walk";
      set_animation(m, "walk");
    }
  } else if (m.state == "runaway") {
    // Counts passes, not seconds of dtime: from 0 the creature runs for five passes and stops on
    // the sixth.
    m.runaway_timer += 1;
    if (m.runaway_timer > 5 || is_at_cliff(m)) {
      m.runaway_timer = 0;
      set_velocity(m, 0);
      m.state = "stand";
      set_animation(m, "stand");
    } else {
      set_velocity(m, def.run_velocity);
      set_animation(m, "walk");
    }
  } else if (m.state == "walk") {
    walk_danger(m);
    if (m.facing_fence || is_at_cliff(m) || random.next_int(1, 100) <= 30) {
      set_velocity(m, 0);
      m.state = "stand";
      set_animation(m, "stand");
    } else {
      set_velocity(m, def.walk_velocity);
      const bool flies = flight_check(m) && def.animation && def.animation->count("fly");
      set_animation(m, flies ? "fly" : "walk");
    }
  } else if (m.state == "attack") {
    do_attack_state(m, dtime);
  }
}

// The walking creature's turn: away from water or lava it must avoid toward land when it
// stands in it, else a random turn now and then.
void Mobs::walk_danger(Mob& m) {
  const MobDef& def = *m.def;
  engine::Pcg32& random = server().random();
  // Only the liquids that hurt this kind are listed; with none there is no search and just the
  // random turn is left.
  std::vector<std::string> danger;
  if (def.water_damage > 0) danger.push_back("group:water");
  if (def.lava_damage > 0) danger.push_back("group:lava");
  const engine::v3f pos = m.object->get_pos();
  std::optional<engine::v3i> found;
  if (!danger.empty()) found = server().queries().find_near(engine::cell_of(pos), 1, danger);
  if (!found) {
    if (random.next_int(1, 100) <= 30) set_yaw(m, random_turn(m, random), 8);
    return;
  }
  double yaw = 0;
  // standing_in is a block name and empty after activation, so the lookup may give null.
  const engine::NodeDef* in = server().registry().block(m.standing_in);
  if (in && (in->group("lava") != 0 || in->group("water") != 0)) {
    const std::optional<engine::v3i> land = server().queries().find_near(
        engine::cell_of(pos), 5,
        {"group:soil", "group:stone", "group:sand", "vkr_core:ice", "vkr_core:snowblock"});
    if (land) {
      yaw = yaw_towards(m, pos, engine::v3f(*land));
      do_jump(m);
      set_velocity(m, def.walk_velocity);
    } else {
      yaw = random_turn(m, random);
    }
  } else {
    yaw = yaw_towards(m, pos, engine::v3f(*found));
  }
  set_yaw(m, yaw, 8);
}

void Mobs::on_rightclick(Mob& m, engine::Player& clicker) {
  if (!m.def->ignores_nametag) {
    engine::ItemStack held = clicker.wielded();
    if (held.get_name() == kNametagItem) {
      const std::string name = held.meta().get_string("name");
      if (!name.empty()) {
        // The limit counts bytes: 30 plain letters or 15 two-byte characters, with no character
        // split.
        m.nametag = std::string(engine::cut_utf8(name, kNametagBytes));
        update_tag(m);
        if (!is_creative(clicker.name())) {
          // held is a copy of the stack, so the smaller count has to be written back.
          held.take(1);
          clicker.set_wielded(held);
        }
        return;
      }
    }
  }
  if (m.def->on_rightclick) m.def->on_rightclick(m, clicker);
}

}  // namespace survival
