// The boat entity: seating by right-click, breaking by punch, paddling, steering, floating,
// sinking and rising, and its saved speed, item and texture.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_boats/boats_internal.h"
#include "survival/ENTITIES/vkr_boats/vkr_boats.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/game.h"

namespace survival::boats {

namespace {

using namespace vkr_boats;

// kPush and kDrag apply per step and are not scaled by dtime: holding forward gains 0.1 - 0.02 =
// 0.08 a step.
constexpr double kPush = 0.1;
constexpr double kDrag = 0.02;
constexpr double kTopSpeed = 5;
constexpr double kTurn = 0.03;
// A floating boat's origin lies this far above the centre of its water cell. on_step subtracts it
// again to find that cell, and the collision box reaches down by the same 0.35.
constexpr double kWaterline = 0.35;
constexpr double kGravity = 9.8;
constexpr double kLiftSinking = 20, kLiftRising = 5, kRiseMax = 5;
constexpr double kSnap = 1;
constexpr double kPaddleSpeed = 22;
constexpr double kLeaveLift = 0.2;
constexpr double kSitDelay = 0.2;
constexpr double kSitSpeed = 30;
const engine::v3f kSeat{0, 0.42, -1};

int sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// The seat holds a name and not a pointer, so the driver is looked up anew on each call. Null
// stands for an empty seat, and callers must check for it.
engine::Player* driver_of(Game& game, const engine::Entity& self) {
  const std::string name = self.field(kDriver).as_string();
  return name.empty() ? nullptr : game.server().players().player(name);
}

void set_attached(Game& game, engine::Player& p, bool seated) {
  if (game.vkr_player) game.vkr_player->player_attached[p.name()] = seated;
}

void set_size(engine::Player& p, double s) { p.properties().visual_size = {s, s, s}; }

// Returns early while the direction is unchanged, so that on_step can call it every time without
// setting the animation anew. The sign of way carries into the speed: 22 forwards, -22 backwards,
// 0 standing still. A missing field reads as 0.
void set_paddling(engine::Entity& self, int way) {
  if (static_cast<int>(self.field(kAnimation).as_number(0)) == way) return;
  self.set_field(kAnimation, way);
  self.set_animation({.from = 0, .to = 40, .speed = kPaddleSpeed * way, .blend = 0, .loop = true});
}

// Expects an empty seat; on_right_click checks that before calling. The seat is recorded in three
// places that have to change together: the driver field, the attachment and player_attached.
void sit_down(Game& game, engine::Entity& self, engine::Player& player) {
  // Out of any other vehicle first.
  if (const auto& link = player.attachment()) {
    // The link to the parent is weak, so the vehicle may be gone already. Its driver field is
    // cleared only if it names this player; otherwise the old vehicle would go on counting as
    // occupied.
    if (engine::ObjectRef parent = link->parent.lock())
      if (engine::Entity* e = parent->entity(); e && e->field(kDriver).as_string() == player.name())
        e->set_field(kDriver, engine::Value());
    player.detach();
    set_size(player, 1);
  }
  self.set_field(kDriver, player.name());
  player.attach_to(game.server().entities().entity_by_id(self.id()), "", kSeat, {0, 0, 0});
  // A third goes with the boat's own visual size of 3, as 3 x 1/3 = 1. Leaving by click, by punch
  // or into another boat sets the player back to 1.
  set_size(player, 1.0 / 3);
  set_attached(game, player, true);
  player.set_yaw(self.yaw());
  player.set_pitch(0);
  // The callback runs 0.2 seconds later, when the player may have left. It therefore captures the
  // name and looks the player up again instead of holding a reference.
  const std::string name = player.name();
  game.server().scheduler().defer(kSitDelay, [&game, name] {
    engine::Player* p = game.server().players().player(name);
    if (p && game.vkr_player) game.vkr_player->player_set_animation(*p, "sit", kSitSpeed);
  });
}

// The driver's click leaves the boat, a click on an empty seat takes it, and a click while
// somebody else drives does nothing.
void on_right_click(Game& game, engine::Entity& self, const engine::ObjectRef& clicker) {
  engine::Player* p = clicker ? clicker->as_player() : nullptr;
  if (!p) return;
  const std::string driver = self.field(kDriver).as_string();
  if (driver == p->name()) {
    self.set_field(kDriver, engine::Value());
    p->detach();
    set_size(*p, 1);
    set_attached(game, *p, false);
    if (game.vkr_player) game.vkr_player->player_set_animation(*p, "stand", kSitSpeed);
    p->set_pos(p->get_pos() + engine::v3f{0, kLeaveLift, 0});
  } else if (driver.empty()) {
    sit_down(game, self, *p);
  }
}

// A driver's own punch first empties the seat, so the occupancy test after it passes and the same
// punch breaks the boat. With another player in the seat that test ends the call and the boat
// stays whole.
bool on_punch(Game& game, engine::Entity& self, const engine::ObjectRef& puncher) {
  engine::Player* p = puncher ? puncher->as_player() : nullptr;
  if (!p || self.field(kRemoved).as_bool(false)) return true;
  if (self.field(kDriver).as_string() == p->name()) {
    self.set_field(kDriver, engine::Value());
    p->detach();
    set_size(*p, 1);
    set_attached(game, *p, false);
  }
  if (!self.field(kDriver).as_string().empty()) return true;  // another player drives it
  // Marked before the item is handed out, so that a further punch on this entity returns at the
  // top and yields no second item.
  self.set_field(kRemoved, true);
  engine::Server& s = game.server();
  const engine::ItemStack item(self.field(kItemstring).as_string(kBoat));
  // Outside creative mode the item drops where the boat was. In creative mode nothing drops, and
  // main gains the item only if it holds none, so breaking many boats does not fill it.
  if (!s.creative_mode())
    s.entities().spawn_item(self.get_pos(), item);
  else if (!p->inventory().contains_item("main", item))
    p->inventory().add_item(s.registry(), "main", item);
  self.remove();
  return true;
}

// The cell of a point below the boat; a point on a block's top face belongs to that block,
// so a boat resting on land tests the land it rests on.
engine::v3i cell_under(engine::v3f p) {
  const engine::v3i c = engine::cell_of(p);
  // A block reaches half a unit either side of its centre. The top face of block 6 is at 6.5,
  // giving ceil(6.0) = 6, the block below the face; a point at 6.6 gives ceil(6.1) = 7.
  return {c.x, static_cast<int32_t>(std::ceil(p.y - 0.5)), c.z};
}

bool group_at(engine::Server& s, engine::v3f pos, const char* group) {
  return s.registry().group_rating(s.map().get_block(cell_under(pos)).name, group) != 0;
}

// Works out one signed speed along the heading, from the current velocity, the driver's keys and
// the drag, then lets the blocks around the waterline decide the vertical part. The horizontal
// velocity is rebuilt from yaw and speed, so turning the boat also turns its motion.
void on_step(Game& game, engine::Entity& self, double dtime) {
  engine::Server& s = game.server();
  const engine::v3f vel = self.get_velocity();
  double v = self.field(kV).as_number(0);
  // The size comes from the velocity the boat really has, so speed lost since the last step is not
  // restored. A root has no sign, so kV supplies it; with kV at 0 the result is 0.
  v = std::sqrt(vel.x * vel.x + vel.z * vel.z) * sign(v);

  if (engine::Player* driver = driver_of(game, self)) {
    const engine::Controls& c = driver->controls();
    if (c.up) {
      v += kPush;
      set_paddling(self, 1);
    } else if (c.down) {
      v -= kPush;
      set_paddling(self, -1);
    } else {
      set_paddling(self, 0);
    }
    // Almost wholly a per-step angle: a dtime of 0.05 gives 1.05 x 0.03 = 0.0315 radians. The
    // direction swaps when v is negative, and v already includes this step's push.
    const double turn = (1 + dtime) * kTurn;
    if (c.left)
      self.set_yaw(self.yaw() + (v < 0 ? -turn : turn));
    else if (c.right)
      self.set_yaw(self.yaw() + (v < 0 ? turn : -turn));
  } else {
    set_paddling(self, 0);
  }

  const engine::v3f pos = self.get_pos();
  // Both must be exactly zero, so a boat without speed that is still moving up or down goes on to
  // the water tests.
  if (v == 0 && vel == engine::v3f{0, 0, 0}) {
    self.set_field(kV, 0.0);
    self.set_pos(pos);
    return;
  }

  // Drag pulls towards zero from either side. If it reaches or crosses zero, as 0.01 - 0.02 =
  // -0.01 does, the boat stops dead; otherwise the speed would flip its sign from step to step.
  const int was = sign(v);
  v -= kDrag * was;
  if (was != 0 && sign(v) != was) {
    self.set_velocity({0, 0, 0});
    self.set_field(kV, 0.0);
    return;
  }
  v = std::clamp(v, -kTopSpeed, kTopSpeed);

  const engine::v3f p = pos - engine::v3f{0, kWaterline, 0};
  const double yaw = self.yaw();
  engine::v3f nv{-std::sin(yaw) * v, vel.y, std::cos(yaw) * v};
  engine::v3f acc{0, 0, 0};
  if (!group_at(s, p, "water")) {
    const engine::Node n = s.map().get_block(cell_under(p));
    const engine::NodeDef* def = s.registry().block(n.name);
    // A block with no definition, or one named ignore, is treated like solid ground, so gravity is
    // not applied over it.
    if (!def || n.name == "ignore" || def->blocks_movement) {
      v = 0;  // on ground: no sliding
      acc = {0, 1, 0};
    } else {
      acc = {0, -kGravity, 0};
    }
    // Built a second time because v may just have become 0; the first nv would still carry the
    // sideways speed.
    nv = {-std::sin(yaw) * v, vel.y, std::cos(yaw) * v};
    self.set_pos(pos);
  } else if (group_at(s, p + engine::v3f{0, 1, 0}, "water")) {
    // Water one cell higher as well means the boat is submerged. A sinking boat is pushed up with
    // 20, a rising one with 5, and from 5 upwards the speed is held: 6 becomes 5 with no
    // acceleration.
    if (vel.y >= kRiseMax)
      nv.y = kRiseMax;
    else
      acc = {0, vel.y < 0 ? kLiftSinking : kLiftRising, 0};
    self.set_pos(pos);
  } else if (std::abs(vel.y) < kSnap) {
    // Slow bobbing at the surface ends here: a height of 4.55 becomes 4 + 0.35 = 4.35. At a
    // vertical speed of 1 or more the boat keeps its motion.
    self.set_pos({pos.x, std::floor(pos.y) + kWaterline, pos.z});
    nv.y = 0;
  } else {
    self.set_pos(pos);
  }
  // Stored with its sign, which the next step needs to tell forwards from backwards.
  self.set_field(kV, v);
  self.set_velocity(nv);
  self.set_acceleration(acc);
}

}  // namespace

engine::ObjectRef spawn_boat(Game& game, engine::v3f pos, const std::string& itemstring,
                             double yaw) {
  engine::ObjectRef o = game.server().entities().spawn_entity(pos, kBoat);
  if (!o || !o->entity()) return nullptr;
  // Activation has already put the oak item into this field, so the wood has to be written after
  // spawning. An item without a texture leaves the kind's oak texture in place.
  o->entity()->set_field(kItemstring, itemstring);
  const std::string texture = texture_of(itemstring);
  if (!texture.empty()) o->properties().textures = {texture};
  o->set_yaw(yaw);
  return o;
}

void register_boat_entity(Game& game) {
  engine::Server& s = game.server();
  engine::EntityKind kind;
  kind.name = kBoat;
  kind.initial_properties.physical = true;
  kind.initial_properties.collision_box = {{-0.5, -0.35, -0.5}, {0.5, 0.3, 0.5}};
  kind.initial_properties.visual = "mesh";
  kind.initial_properties.mesh = "vkr_boats_boat.b3d";
  kind.initial_properties.textures = {"vkr_boats_texture_oak_boat.png"};
  kind.initial_properties.visual_size = {3, 3, 3};
  // Defaults come first and saved values go over them, so empty or unreadable data still leaves a
  // usable oak boat.
  kind.on_activate = [&s](engine::Entity& self, const std::string& saved, double) {
    self.set_armor({{"immortal", 1}});
    if (self.field(kItemstring).is_nil()) self.set_field(kItemstring, kBoat);
    if (saved.empty()) return;
    std::optional<engine::Value> t = engine::deserialize(saved, &s.log());
    if (!t || !t->is_table()) return;
    self.set_field(kV, t->get("v").as_number(0));
    const std::string item = t->get("itemstring").as_string();
    // texture_of serves as the test for a boat item: a saved name it does not know is ignored and
    // the default stays.
    if (!texture_of(item).empty()) self.set_field(kItemstring, item);
    const engine::Value& textures = t->get("textures");
    if (textures.is_table() && textures.length() > 0) {
      std::vector<std::string> list;
      // Table lists count from 1, hence the loop from 1 up to and including the length.
      for (size_t i = 1; i <= textures.length(); ++i)
        list.push_back(textures.get(static_cast<int>(i)).as_string());
      self.properties().textures = list;
    }
  };
  // The keys have to match those on_activate reads. The driver is not among them, so a reloaded
  // boat has an empty seat. A failed serialization gives "", which on_activate takes as no data.
  kind.get_saved_data = [&s](engine::Entity& self) {
    engine::Value t = engine::Value::table();
    t.set("v", self.field(kV).as_number(0));
    t.set("itemstring", self.field(kItemstring).as_string(kBoat));
    std::vector<engine::Value> textures;
    for (const std::string& tex : self.get_properties().textures) textures.emplace_back(tex);
    t.set("textures", engine::Value::list(std::move(textures)));
    return engine::serialize(t, &s.log()).value_or("");
  };
  kind.on_right_click = [&game](engine::Entity& self, const engine::ObjectRef& clicker) {
    on_right_click(game, self, clicker);
  };
  kind.on_punch = [&game](engine::Entity& self, const engine::ObjectRef& puncher, double,
                          const engine::ToolProfile&, engine::v3f,
                          double) { return on_punch(game, self, puncher); };
  kind.on_step = [&game](engine::Entity& self, double dtime, const engine::MoveResult&) {
    on_step(game, self, dtime);
  };
  s.entities().register_entity(kBoat, std::move(kind));
  // The lookup tool opens the oak boat's entry for every boat.
  if (game.doc && game.doc->sub.identifier)
    game.doc->sub.identifier->register_object(kBoat, "craftitems", kBoat);
}

}  // namespace survival::boats
