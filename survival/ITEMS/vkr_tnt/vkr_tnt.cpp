// The explosion service, priming, the TNT block with its recipe and dispenser hook, and
// the primed TNT entity that blinks and explodes after 4 s.
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"

#include <cmath>
#include <numbers>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/particles.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/support.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/game.h"

namespace survival {

namespace {

// One Tnt object, held by the game, serves every way of setting off TNT: fire starters,
// dispensers, redstone power and a neighbouring explosion all end in prime, which adds an entity
// sharing the block's name. That entity's step function counts its fuse, removes itself and calls
// boom. Creatures enter at boom directly through a hook, with options of their own. Within boom,
// objects are pushed or hurt first and blocks are cleared second; TNT blocks it meets are primed
// rather than exploded in place, so a chain runs through the entities' fuses and not through
// recursion.
constexpr double kFuse = 4;
constexpr double kBlink = 0.25;
constexpr const char* kBlinkOverlay = "^vkr_tnt_blink.png";
constexpr const char* kSmoke = "tnt_smoke.png";
// Blast resistance from which boom leaves a block standing.
constexpr double kUnbreakable = 1000;
// The entity's fields.
constexpr const char* kFuseField = "fuse";
// Seconds since the last toggle, while the field below tells whether the overlay is showing now.
constexpr const char* kBlinkField = "blinktimer";
constexpr const char* kBlinkState = "blinkstatus";

engine::v3f centre_of(engine::v3f p) {
  return {std::floor(p.x + 0.5), std::floor(p.y + 0.5), std::floor(p.z + 0.5)};
}

}  // namespace

Tnt::Tnt(Game& game) : game_(game) {}

// The extra r in the limit rounds the ball out. For r = 3 the limit is 12, so (2,2,2) with 12 and
// (3,1,1) with 11 are in, while (3,2,0) with 13 is out. boom counts on x being the outermost loop
// to tell one layer from the next.
std::vector<engine::v3i> Tnt::sphere(int r) {
  std::vector<engine::v3i> out;
  for (int x = -r; x <= r; ++x)
    for (int y = -r; y <= r; ++y)
      for (int z = -r; z <= r; ++z)
        if (x * x + y * y + z * z <= r * r + r) out.push_back({x, y, z});
  return out;
}

// The sound plays even when no entity could be added, so callers that go on to use the result must
// test it for null.
engine::ObjectRef Tnt::prime(engine::v3f pos) {
  engine::Server& s = game_.server();
  engine::SoundParams params;
  params.pos = pos;
  params.distance = 15;
  s.screens().play_sound({.name = "tnt_ignite", .gain = 1.0}, params);
  engine::ObjectRef o = s.entities().spawn_entity(pos, kTnt);
  if (o) o->set_armor({{"immortal", 1}});
  return o;
}

// The block goes first because the primed entity is physical and its collision box fills the whole
// cell. The support check comes last, when neighbours that rested on the block find the cell
// changed.
void Tnt::ignite(engine::v3i pos) {
  engine::Server& s = game_.server();
  s.map().remove_block(pos);
  prime(engine::v3f(pos));
  s.support().check_support_around(pos);
}

// Two particle bursts in a cube of side r around c; for r = 3 it reaches 1.5 to each side. Sizes
// grow with r as well, the smoke from 3 to 9 at that radius.
void Tnt::effect(engine::v3f c, int r) {
  engine::Screens& screens = game_.server().screens();
  const engine::v3f half{r / 2.0, r / 2.0, r / 2.0};
  engine::ParticleSpawnerDef smoke;
  smoke.amount = 64;
  smoke.time = 0.5;
  smoke.min_pos = c - half;
  smoke.max_pos = c + half;
  smoke.min_vel = {-10, -10, -10};
  smoke.max_vel = {10, 10, 10};
  smoke.min_exp_time = 1;
  smoke.max_exp_time = 2.5;
  smoke.min_size = r;
  smoke.max_size = 3.0 * r;
  smoke.texture = kSmoke;
  screens.add_particle_spawner(smoke);
  // Copied from the smoke, so the debris keeps its cube and texture; only what is set below
  // differs. It is slower, falls and collides with blocks.
  engine::ParticleSpawnerDef debris = smoke;
  debris.amount = 32;
  debris.time = 0.1;
  debris.min_vel = {-3, 0, -3};
  debris.max_vel = {3, 5, 3};
  debris.min_acc = {0, -10, 0};
  debris.max_acc = {0, 0, 0};
  debris.min_exp_time = 0.8;
  debris.max_exp_time = 2.0;
  debris.min_size = 0.66 * r;
  debris.max_size = 2.0 * r;
  debris.collision_detection = true;
  screens.add_particle_spawner(debris);
}

// Must run while the block still stands, since the stacks are read from the metadata at its
// position. Unknown blocks and blocks without metadata or with an empty inventory are left alone.
void Tnt::spill_inventory(engine::v3i pos, const std::string& name) {
  engine::Server& s = game_.server();
  const engine::NodeDef* def = s.registry().block(name);
  // A shulker box packs its contents into its own item when it is destroyed.
  if (!def || def->group("shulker_box") != 0) return;
  engine::BlockMeta* meta = s.map().find_meta(pos) ? s.map().meta(pos) : nullptr;
  if (!meta || meta->inventory().empty()) return;
  engine::Pcg32& random = s.random();
  for (const std::string& list : meta->inventory().lists()) {
    // A copy of the list, so clearing slots in the loop below does not disturb the stacks being
    // walked.
    const std::vector<engine::ItemStack> stacks = meta->inventory().get_list(list);
    for (size_t i = 0; i < stacks.size(); ++i) {
      const engine::ItemStack& stack = stacks[i];
      if (stack.is_empty()) continue;
      // Offsets run from -0.5 to 0.5 in steps of 0.1, which scatters the stacks within the block's
      // own cell.
      const double dx = static_cast<double>(random.next_int(-5, 5)) / 10;
      const double dz = static_cast<double>(random.next_int(-5, 5)) / 10;
      s.entities().spawn_item({pos.x + dx, static_cast<double>(pos.y), pos.z + dz}, stack);
      // Thrown out: the block's destruct handler must not give it again (item frames and
      // banners give what their lists still hold when they go).
      meta->inventory().set_stack(list, static_cast<int>(i), engine::ItemStack());
    }
  }
}

// The two radii are independent: info.radius picks the blocks and info.damage_radius the objects,
// so either can be changed without the other. Both are measured from the rounded centre, not from
// pos itself.
void Tnt::boom(engine::v3f pos, const ExplosionInfo& info) {
  engine::Server& s = game_.server();
  const int r = info.radius;
  const double R = info.damage_radius;
  const engine::v3f c = centre_of(pos);

  for (const engine::ObjectRef& o : s.entities().objects_in_radius(c, R)) {
    const engine::v3f d = o->get_pos() - c;
    if (engine::Player* p = o->as_player()) {
      // Distances below 1 count as 1, which avoids a division by zero and caps the damage at 4 x
      // R. With R = 3 a player takes 12 at distance 1 or less, 6 at distance 2 and 4 at distance
      // 3.
      const double dist = std::max(1.0, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
      const double damage = 4 / dist * R;
      if (game_.vkr_util)
        game_.vkr_util->player_damage(*p, p->name() + " was caught in an explosion.");
      // Health is cut to a whole number after the damage: 20 health less 4.8 gives 15.2, stored as
      // 15.
      p->set_health(std::trunc(p->health() - damage));
    } else if (o->kind_name() == kTnt) {
      // The push is the offset from the centre plus a fixed part, so even an object exactly at the
      // centre moves. For R = 3 primed TNT gets an extra (1.5, 3, 1.5), twice what other objects
      // get below.
      o->add_velocity({d.x + R / 2, d.y + R, d.z + R / 2});
    } else {
      o->add_velocity({d.x + R / 4, d.y + R / 2, d.z + R / 4});
    }
  }

  engine::SoundParams params;
  params.pos = c;
  params.distance = 16;
  s.screens().play_sound({.name = info.sound, .gain = 1.0}, params);

  engine::Registry& reg = s.registry();
  engine::Pcg32& random = s.random();
  const engine::v3i ci = engine::cell_of(c);
  // Starts at the first x layer, so the loop adds an effect only on entering each later layer.
  // With the call after the loop that makes 2r + 1 effects, 7 for r = 3.
  int layer = -r;
  for (const engine::v3i& off : sphere(r)) {
    if (off.x != layer) {
      effect(c, r);
      layer = off.x;
    }
    const engine::v3i p = ci + off;
    const engine::Node node = s.map().get_block(p);
    const engine::NodeDef* def = reg.block(node.name);
    if (!def || node.name == "air" || node.name == "ignore") continue;
    // A block without the field counts as resistance 0 and is cleared.
    const double resistance = vkr_autogroup::kBlastResistance.get(*def, 0);
    // The void block's resistance is infinite: it is never removed.
    if (resistance >= kUnbreakable || std::isinf(resistance)) continue;
    const bool is_tnt = node.name == kTnt;
    if (is_tnt) {
      // Thrown outwards along its offset from the centre: a block at offset (1, 0, -1) flies off
      // at (5.75, 1, -4.25). It then burns a full fuse of its own.
      if (engine::ObjectRef t = prime(engine::v3f(p)))
        t->set_velocity({5.0 * off.x + 0.75, 5.0 * off.y + 1, 5.0 * off.z + 0.75});
    } else {
      spill_inventory(p, node.name);
    }
    s.map().remove_block(p);
    s.support().check_support_around(p);
    // About one block in ten is tried for drops, and each of its items then passes with 60 chances
    // in 100, so a given item appears for roughly 6 % of the blocks. The node was copied before
    // the removal, so its drops can still be worked out here. TNT never drops, as it lives on as
    // an entity.
    if (!is_tnt && random.next_float() > 0.9)
      for (const std::string& item : s.interact().drops_for(node, ""))
        if (random.next_int(1, 100) > 40)
          s.entities().spawn_item(engine::v3f(p), engine::ItemStack(item));
  }
  effect(c, r);
}

// An absent result means the TNT was used; getting the stack back means nothing happened. An
// unknown block in the drop cell counts as not replaceable.
std::optional<engine::ItemStack> Tnt::on_dispense(const engine::ItemStack& stack,
                                                  const std::string& placer, engine::v3i drop) {
  engine::Server& s = game_.server();
  const engine::NodeDef* def = s.registry().block(s.map().get_block(drop).name);
  if (!def || !def->replaceable || s.interact().is_protected(drop, placer)) return stack;
  s.map().set_block(drop, engine::Node{kTnt, 0, 0});
  ignite(drop);
  return std::nullopt;
}

namespace {

// The handlers reach the service through game.tnt when they run, not when they are registered. All
// fields must be set on the definition before it is moved into the registry.
void register_block(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_tnt");
  engine::NodeDef d;
  d.name = Tnt::kTnt;
  d.description = tr("TNT");
  d.tiles = {"default_tnt_top.png", "default_tnt_bottom.png", "default_tnt_side.png"};
  d.carries_light = true;
  d.sunlight_passes = true;
  d.ground_content = false;
  d.stack_max = 64;
  d.groups = {{"dig_immediate", 3}, {"tnt", 1}, {"enderman_takable", 1}};
  d.sounds = VkrSounds::node_sound_wood_defaults();
  // The radius in this text is a fixed "3" that matches the default of ExplosionInfo::radius;
  // change both together.
  doc_items::kLongdesc.set(
      d, tr("An explosive device. When it explodes, it will hurt living beings and destroy blocks "
            "around it. TNT has an explosion radius of @1. With a small chance, blocks may drop "
            "as an item (as if being mined) rather than being destroyed. TNT can be ignited by "
            "tools, explosions, fire, lava and redstone signals.",
            {"3"}));
  // The 4 seconds named here repeat kFuse and do not follow it.
  doc_items::kUsagehelp.set(
      d, tr("Place the TNT and ignite it with one of the methods above. Quickly get in safe "
            "distance. The TNT will start to be affected by gravity and explodes in 4 seconds."));
  // A fire starter primes the TNT instead of lighting a fire.
  vkr_fire::kOnIgnite.set(
      d, OnIgnite([&game](const engine::ObjectRef&, const engine::PointedThing& pt) {
        if (pt.kind != engine::PointedThing::Kind::Node) return false;
        game.tnt->ignite(pt.under);
        return true;
      }));
  // A dispenser sets and primes it in front.
  vkr_dispensers::kOnDispense.set(
      d, OnDispense([&game](engine::ItemStack stack, engine::v3i, engine::v3i drop_pos,
                            const engine::Node&, engine::v3f, const std::string& placer) {
        return game.tnt->on_dispense(stack, placer, drop_pos);
      }));
  // Power from any face neighbour primes it.
  if (game.ohmlink) {
    ohmlinks::Effector effector;
    effector.rules = {game.ohmlink->rules.alldirs, {}};
    effector.action_on = [&game](engine::v3i pos, const engine::Node&, const engine::Value&) {
      game.tnt->ignite(pos);
    };
    ohmlinks::SignalDef sig;
    sig.effector = std::move(effector);
    ohmlinks::kOhmlinks.set(d, sig);
  }
  s.registry().register_block(std::move(d));
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      Tnt::kTnt, {{"vkr_mobitems:gunpowder", "group:sand", "vkr_mobitems:gunpowder"},
                  {"group:sand", "vkr_mobitems:gunpowder", "group:sand"},
                  {"vkr_mobitems:gunpowder", "group:sand", "vkr_mobitems:gunpowder"}}));
}

void register_entity(Game& game) {
  engine::Server& s = game.server();
  engine::EntityKind kind;
  kind.name = Tnt::kTnt;
  kind.initial_properties.physical = true;
  kind.initial_properties.collision_box = engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};
  kind.initial_properties.visual = "cube";
  kind.initial_properties.textures = {"default_tnt_top.png",  "default_tnt_bottom.png",
                                      "default_tnt_side.png", "default_tnt_side.png",
                                      "default_tnt_side.png", "default_tnt_side.png"};
  // Hops up at 2 with a tiny drift in a random horizontal direction. Against the pull of 10 it
  // rises about 0.2 in 0.2 s. The overlay and its state field start out together as shown, which
  // the toggle in the step relies on.
  kind.on_activate = [&s](engine::Entity& self, const std::string&, double) {
    const double phi =
        static_cast<double>(s.random().next_int(0, 65535)) / 65535 * 2 * std::numbers::pi;
    self.set_velocity({0.02 * std::cos(phi), 2, 0.02 * std::sin(phi)});
    self.set_acceleration({0, -10, 0});
    self.set_armor({{"immortal", 1}});
    self.set_texture_overlay(kBlinkOverlay);
    self.set_field(kFuseField, 0.0);
    self.set_field(kBlinkField, 0.0);
    self.set_field(kBlinkState, true);
  };
  kind.on_punch = [](engine::Entity&, const engine::ObjectRef&, double, const engine::ToolProfile&,
                     engine::v3f, double) { return true; };
  kind.on_step = [&game](engine::Entity& self, double dtime, const engine::MoveResult&) {
    engine::Server& srv = game.server();
    engine::Pcg32& random = srv.random();
    auto u = [&random](double a, double b) { return a + (b - a) * random.next_float(); };
    engine::ParticleDef smoke;
    smoke.pos = self.get_pos() + engine::v3f{0, 0.5, 0};
    smoke.velocity = {u(-0.1, 0.1), 1 + u(0, 1), u(-0.1, 0.1)};
    smoke.acceleration = {0, -0.1, 0};
    smoke.expiration_time = 0.15 + u(0, 0.25);
    smoke.size = 1 + u(0, 1);
    smoke.texture = kSmoke;
    srv.screens().add_particle(smoke);
    const double fuse = self.field(kFuseField).as_number() + dtime;
    double blink = self.field(kBlinkField).as_number() + dtime;
    if (blink > kBlink) {
      // Subtracting keeps the surplus, so the rhythm does not drift with the step length: 0.30
      // becomes 0.05, not 0. At most one toggle happens per step.
      blink -= kBlink;
      const bool shown = self.field(kBlinkState).as_bool(true);
      self.set_texture_overlay(shown ? "" : kBlinkOverlay);
      self.set_field(kBlinkState, !shown);
    }
    self.set_field(kFuseField, fuse);
    self.set_field(kBlinkField, blink);
    if (fuse > kFuse) {
      // The position is saved and the entity removed before the explosion, so that boom works
      // without the TNT that caused it among the objects to push.
      const engine::v3f at = self.get_pos();
      self.remove();
      game.tnt->boom(at);
    }
  };
  // Nothing is saved: a reloaded primed TNT starts its fuse and hop again.
  s.entities().register_entity(Tnt::kTnt, std::move(kind));
}

}  // namespace

// The service is created before the block and the entity are registered, as their handlers use it
// unchecked. The creatures' hook does check, and returns false when no explosion took place.
void load_vkr_tnt(Game& game) {
  game.tnt = std::make_unique<Tnt>(game);
  // The creatures, which load before, blow up through the explosion service.
  if (game.mobs)
    game.mobs->tnt_boom = [&game](engine::v3f pos, const ExplosionInfo& info) {
      if (!game.tnt) return false;
      game.tnt->boom(pos, info);
      return true;
    };
  register_block(game);
  register_entity(game);
  // The lookup tool opens the TNT block's entry for primed TNT.
  if (game.doc && game.doc->sub.identifier)
    game.doc->sub.identifier->register_object(Tnt::kTnt, "nodes", Tnt::kTnt);
}

}  // namespace survival
