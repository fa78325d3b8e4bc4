// The platform's own entity kinds: the dropped item ("platform:item") and the falling
// block ("platform:falling_block"), stand-ins until a game registers its own.
#include <cmath>

#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server.h"
#include "engine/world/entities.h"
#include "engine/world/support.h"

namespace engine {

namespace {

double gravity(Server& server) { return server.settings().get_number("movement_gravity", 9.81); }

// The saved data's table, or nil for empty or unreadable text (logged).
Value read_saved(Server& server, const std::string& data, const char* kind) {
  // Empty text returns before the warning, so an entity with nothing saved is not reported as
  // unreadable.
  if (data.empty()) return Value();
  std::optional<Value> v = deserialize(data, &server.log());
  if (!v || !v->is_table()) {
    server.engine_log(LogLevel::Warning,
                      std::string("unreadable saved data of a ") + kind + " ignored");
    return Value();
  }
  return *v;
}

std::string write_saved(Server& server, const Value& t) {
  // A table that cannot be serialized becomes empty text, which read_saved later takes as nothing
  // saved.
  return serialize(t, &server.log()).value_or("");
}

// ---- platform:item

void item_show(Entity& self, const std::string& itemstring) {
  ObjectProperties& p = self.properties();
  p.wield_item = itemstring;
  p.textures = {itemstring};
}

// Parses the text and stores the stack's own form of it, so the field and the shown item agree.
// Text that gives an empty stack removes the entity.
void item_set(Entity& self, const std::string& item) {
  const ItemStack stack = ItemStack::from_string(item);
  if (stack.is_empty()) {
    self.remove();
    return;
  }
  const std::string text = stack.to_string();
  self.set_field("itemstring", text);
  item_show(self, text);
}

// Gravity is set before the early return, so an item without saved data falls too. The time spent
// stored is added to the saved age: 4 saved plus 8 away gives 12. Expiry itself is left to
// item_step.
void item_activate(Entity& self, const std::string& data, double away) {
  Server& server = self.server();
  self.set_acceleration({0, -gravity(server), 0});
  const Value saved = read_saved(server, data, "dropped item");
  if (!saved.is_table()) return;
  const Value& itemstring = saved.get("itemstring");
  if (itemstring.is_string()) {
    self.set_field("itemstring", itemstring);
    item_show(self, itemstring.as_string());
  }
  // A NaN age would stay NaN and never satisfy age >= ttl in item_step, and positive infinity
  // would expire at once; both restart from 0.
  const double age = saved.get("age").as_number(0);
  self.set_field("age", (std::isfinite(age) ? age : 0.0) + away);
}

// The age is written back even when expiry is off, so it is still saved. After a removal the step
// returns without touching the entity again.
void item_step(Entity& self, double dtime, const MoveResult&) {
  Server& server = self.server();
  const double age = self.field("age").as_number(0) + dtime;
  self.set_field("age", age);
  const double ttl = server.settings().get_number("item_entity_ttl", 300);
  // A ttl of 0 or less turns expiry off.
  if (ttl > 0 && age >= ttl) {
    self.remove();
    return;
  }
  if (server.entities().physics().traits_at(cell_of(self.get_pos())).destroys_items) self.remove();
}

// Moves as much of the stack as fits into the player's main list. With room for 2 of "t:stone 5"
// the entity stays as "t:stone 3"; with room for all it is removed. A puncher that is no player
// changes nothing.
bool item_punch(Entity& self, const ObjectRef& puncher, double, const ToolProfile&, v3f, double) {
  Player* player = player_of(puncher);
  if (!player) return true;
  const ItemStack stack = ItemStack::from_string(self.field("itemstring").as_string());
  if (stack.is_empty()) {
    self.remove();
    return true;
  }
  const ItemStack left = player->inventory().add_item(self.server().registry(), "main", stack);
  if (left.is_empty()) {
    self.remove();
  } else {
    self.set_field("itemstring", left.to_string());
    item_show(self, left.to_string());
  }
  return true;
}

// Writes the two keys item_activate reads back; renaming one here alone would lose it on the next
// load.
std::string item_saved(Entity& self) {
  Value t = Value::table();
  t.set("itemstring", self.field("itemstring").as_string());
  t.set("age", self.field("age").as_number(0));
  return write_saved(self.server(), t);
}

EntityKind item_kind() {
  EntityKind k;
  k.name = "platform:item";
  ObjectProperties& p = k.initial_properties;
  p.physical = true;
  p.collision_box = Box{{-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}};
  p.selection_box = p.collision_box;
  p.pointable = true;
  p.visual = "wielded_item";
  p.visual_size = {0.4, 0.4, 0.4};
  k.on_activate = item_activate;
  k.on_step = item_step;
  k.on_punch = item_punch;
  k.get_saved_data = item_saved;
  k.set_item = item_set;
  return k;
}

// ---- platform:falling_block

Node falling_node(const Entity& self) {
  // The range is checked before the cast because converting a double outside the target's range is
  // undefined. So 255 is kept, while 256, -1 and NaN become 0.
  const Value& n = self.field("node");
  const double state = n.get("state").as_number(0);
  return Node{n.get("name").as_string(), 0,
              static_cast<uint8_t>(std::isfinite(state) && state >= 0 && state <= 255 ? state : 0)};
}

// Loads the entity with a block, both as the kind's take_block hook and when falling_activate
// restores saved data. The deep copy keeps later changes to the caller's table from reaching the
// carried metadata.
void falling_take(Entity& self, const Node& node, const Value& meta) {
  Value n = Value::table();
  n.set("name", node.name);
  n.set("state", static_cast<int>(node.state));
  self.set_field("node", n);
  self.set_field("meta", meta.is_table() ? meta.deep_copy() : Value());
  self.properties().wield_item = node.name;
  self.properties().textures = {node.name};
}

void falling_activate(Entity& self, const std::string& data, double) {
  Server& server = self.server();
  self.set_acceleration({0, -gravity(server), 0});
  // Never damaged: a punch must not destroy the block it carries.
  self.set_armor({{"immortal", 1}});
  const Value saved = read_saved(server, data, "falling block");
  if (!saved.is_table()) return;
  const Value& n = saved.get("node");
  // Without a name there is no block to restore: the entity keeps falling and falling_land removes
  // it.
  if (n.get("name").is_string()) {
    const double state = n.get("state").as_number(0);
    falling_take(
        self,
        Node{n.get("name").as_string(), 0,
             static_cast<uint8_t>(std::isfinite(state) && state >= 0 && state <= 255 ? state : 0)},
        saved.get("meta"));
  }
}

// At rest: the node goes into the cell when that holds air, a replaceable or a floodable
// block; otherwise it drops what it would drop when dug by hand.
void falling_land(Entity& self) {
  Server& server = self.server();
  const Node node = falling_node(self);
  const v3f pos = self.get_pos();
  // No block was ever taken, so there is nothing to place or drop.
  if (node.name.empty()) {
    self.remove();
    return;
  }
  const v3i cell = cell_of(pos);
  Map& map = server.map();
  const Node here = map.get_block(cell);
  const NodeDef* def = server.registry().block(here.name);
  // A cell whose block has no definition does not count as free, so an unknown block is not
  // overwritten.
  const bool free = here.name == "air" || (def && (def->replaceable || def->floodable));
  const Value meta = self.field("meta");
  // Node, position and metadata are read out before this removal, since the steps below still use
  // them.
  self.remove();
  // A refused set_block also falls through to the drops, so the block is not lost.
  if (free && map.set_block(cell, node)) {
    if (meta.is_table() && !meta.table_ptr()->empty())
      if (BlockMeta* m = map.meta(cell)) m->from_table(meta);
    // Runs once the block and its metadata are in place, so the support check sees the finished
    // cell.
    server.support().check_around(cell);
    return;
  }
  for (const std::string& drop : server.interact().drops_for(node, ""))
    server.entities().spawn_item(pos, ItemStack::from_string(drop));
}

// Landing means a downward speed stopped to 0 on the Y axis. Hitting a ceiling has a positive old
// speed and a wall reports another axis, so neither places the block. The return keeps a second
// collision of the same move from landing it twice.
void falling_step(Entity& self, double, const MoveResult& move) {
  for (const Collision& c : move.collisions)
    if (c.axis == Collision::Axis::Y && c.old_velocity.y < 0 && c.new_velocity.y == 0) {
      falling_land(self);
      return;
    }
}

// Mirrors the layout falling_activate reads: name and state under "node", and "meta" only when
// there is a table.
std::string falling_saved(Entity& self) {
  const Node node = falling_node(self);
  Value t = Value::table();
  Value n = Value::table();
  n.set("name", node.name);
  n.set("state", static_cast<int>(node.state));
  t.set("node", n);
  const Value& meta = self.field("meta");
  if (meta.is_table()) t.set("meta", meta);
  return write_saved(self.server(), t);
}

EntityKind falling_kind() {
  EntityKind k;
  k.name = "platform:falling_block";
  ObjectProperties& p = k.initial_properties;
  p.physical = true;
  // At 0.98 wide the box is slightly narrower than a cell, which leaves 0.01 on either side in a
  // shaft one cell wide.
  p.collision_box = Box{{-0.49, -0.49, -0.49}, {0.49, 0.49, 0.49}};
  p.selection_box = p.collision_box;
  p.pointable = false;
  p.visual = "wielded_item";
  k.on_activate = falling_activate;
  k.on_step = falling_step;
  k.get_saved_data = falling_saved;
  k.take_block = falling_take;
  return k;
}

}  // namespace

void Entities::register_platform_kinds() {
  // Elements of an initializer list are const, so k is a copy that can be changed and then moved
  // from.
  for (EntityKind k : {item_kind(), falling_kind()}) {
    k.origin_package = "platform";
    add_kind(std::make_shared<EntityKind>(std::move(k)));
  }
}

}  // namespace engine
