// The armor stand's display entity: finding it, refreshing its texture and yaw, and the
// entity kind that re-creates its stand's display when pushed away.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/gearward/gearward_fields.h"
#include "survival/ITEMS/gearward_stand/gearward_stand.h"
#include "survival/ITEMS/gearward_stand/stand_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// Stands in when no armor piece adds a layer, and is the texture a display starts with before its
// first refresh.
constexpr const char* kNoLayers = "gearward_trans.png";
constexpr double kPositionTestPeriod = 1.0;

// The display entities within 0.5 of the position, in object id order.
std::vector<engine::ObjectRef> displays_at(engine::Server& s, engine::v3i pos) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(engine::v3f(pos), 0.5))
    if (o && o->is_valid() && o->kind_name() == kArmorStandEntity) out.push_back(o);
  return out;
}

// Joins the worn layer of each armor piece on the stand with "^", in the order of kStandLists. A
// helmet layer A and a leg layer C give "A^C", with no gap left for the empty torso slot.
std::string stand_texture(engine::Server& s, engine::v3i pos) {
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  std::string texture;
  if (meta) {
    for (const char* list : kStandLists) {
      const engine::ItemStack piece = meta->inventory().get_stack(list, 0);
      // The list name doubles as the group name, so a piece in the wrong slot adds no layer, and
      // neither does an empty slot.
      if (piece.get_count() != 1 || s.registry().group_rating(piece.get_name(), list) <= 0)
        continue;
      if (!texture.empty()) texture += "^";
      texture += worn_layer(piece.get_name());
    }
  }
  // Covers both a stand without metadata and one whose slots add nothing.
  return texture.empty() ? kNoLayers : texture;
}

// Each facing step turns the display a quarter turn backwards: state 1 gives 3π/2, state 2 gives π
// and state 3 gives π/2. The modulo keeps the index inside the table for larger states.
double facing_yaw(uint8_t state) {
  constexpr double kPi = std::numbers::pi;
  constexpr double kYaws[] = {0, 3 * kPi / 2, kPi, kPi / 2};
  return kYaws[state % 4];
}

// Packs a cell into a table so that it fits in an entity field; value_pos reads the same three
// keys back.
engine::Value pos_value(engine::v3i p) {
  engine::Value v = engine::Value::table();
  v.set("x", p.x);
  v.set("y", p.y);
  v.set("z", p.z);
  return v;
}

engine::v3i value_pos(const engine::Value& v) {
  return {static_cast<int>(v.get("x").as_number()), static_cast<int>(v.get("y").as_number()),
          static_cast<int>(v.get("z").as_number())};
}

// Rounds before the cast because a cast alone cuts towards zero: -2.6 has to become cell -3, not
// -2.
engine::v3i rounded(engine::v3f p) {
  const engine::v3f r = engine::round(p);
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.z)};
}

// Remembers the cell the display belongs to, which on_step later compares with where it really is,
// and then refreshes the stand there.
void on_activate(Game& game, engine::Entity& self) {
  self.set_armor({{"immortal", 1}});
  const engine::v3i pos = rounded(self.get_pos());
  self.set_field("pos", pos_value(pos));
  refresh_armor_stand(game, pos);
}

// Every second: a display that no longer stands at its stand's cell hands over to a new one.
void on_step(Game& game, engine::Entity& self, double dtime) {
  const engine::Value& stored = self.field("pos");
  if (!stored.is_table()) return;
  // Adds up step times until they pass one second. With steps of 0.4 the sum goes 0.4, 0.8, 1.2,
  // so the third step does the check and the count restarts from 0, dropping the extra 0.2.
  const double timer = self.field("timer").as_number() + dtime;
  if (timer <= kPositionTestPeriod) {
    self.set_field("timer", timer);
    return;
  }
  self.set_field("timer", 0);
  const engine::v3i pos = value_pos(stored);
  // Compares whole cells, so a small shift that still rounds to the same cell is tolerated.
  if (rounded(self.get_pos()) == pos) return;
  // The displaced display goes first, since the refresh only searches around the stand's cell and
  // would otherwise leave this one standing beside its replacement.
  self.remove();
  refresh_armor_stand(game, pos);
}

}  // namespace

// Brings the cell to one display if it holds a stand and to none if it does not, so it can be
// called repeatedly and after the block has changed.
void refresh_armor_stand(Game& game, engine::v3i pos) {
  engine::Server& s = game.server();
  const std::vector<engine::ObjectRef> found = displays_at(s, pos);
  // Keeps the display with the lowest object id and removes duplicates.
  for (size_t i = 1; i < found.size(); ++i) found[i]->remove();
  const engine::Node node = s.map().get_block(pos);
  const bool is_stand = node.name.find("gearward_stand:") != std::string::npos;
  engine::ObjectRef display = found.empty() ? nullptr : found.front();
  if (!is_stand) {
    if (display) display->remove();
    return;
  }
  // A new display refreshes itself as it activates.
  if (!display) display = s.entities().spawn_entity(engine::v3f(pos), kArmorStandEntity);
  // Spawning may yield nothing, and then there is no display to turn or texture.
  if (!display || !display->is_valid()) return;
  display->set_yaw(facing_yaw(node.state));
  display->properties().textures = {stand_texture(s, pos)};
}

void register_stand_entity(Game& game) {
  engine::EntityKind kind;
  kind.initial_properties.physical = true;
  kind.initial_properties.visual = "mesh";
  kind.initial_properties.mesh = "gearward_entity.obj";
  kind.initial_properties.visual_size = {1, 1, 1};
  kind.initial_properties.textures = {kNoLayers};
  kind.initial_properties.collision_box = {{-0.1, -0.4, -0.1}, {0.1, 1.3, 0.1}};
  kind.initial_properties.pointable = false;
  kind.custom.set("timer", 0);
  // The callbacks hold the game by reference, so it must outlive the registered kind.
  kind.on_activate = [&game](engine::Entity& self, const std::string&, double) {
    on_activate(game, self);
  };
  kind.on_step = [&game](engine::Entity& self, double dtime, const engine::MoveResult&) {
    on_step(game, self, dtime);
  };
  game.server().entities().register_entity(kArmorStandEntity, std::move(kind));
}

}  // namespace survival
