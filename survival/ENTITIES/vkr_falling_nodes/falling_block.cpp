// The falling block: its block and looks, the step that lands it, breaks it or lets it
// fall on, the crushing of players, activation and saved data.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/support.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ENTITIES/vkr_falling_nodes/falling_fields.h"
#include "survival/ENTITIES/vkr_falling_nodes/vkr_falling_nodes.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/game.h"

namespace survival {

namespace f = falling_fields;

namespace {

// This depth and the lift below add up to 1, so the probe point lies one block under the landing
// point. Changing one alone could make both fall into the same cell or skip a cell between them.
constexpr double kProbeDepth = 0.7;   // the landing probe lies this far below the entity
constexpr double kLandingLift = 0.3;  // the landing cell lies this far above it
constexpr double kCrushRadius = 1.0;

// Anything that does not fit a byte becomes 0 instead of being clamped: 300, -1, NaN and a
// non-number all give 0, while 3.7 gives 3. The check comes before the cast because converting an
// out-of-range double to uint8_t is undefined.
uint8_t byte_of(const engine::Value& v) {
  const double d = v.as_number(0);
  return static_cast<uint8_t>(std::isfinite(d) && d >= 0 && d <= 255 ? d : 0);
}

// Writes the names that node_from_table reads back, so the two must change together.
engine::Value node_table(const engine::Node& node) {
  engine::Value n = engine::Value::table();
  n.set("name", node.name);
  n.set("param1", static_cast<int>(node.light));
  n.set("param2", static_cast<int>(node.state));
  return n;
}

// A block table as saved: `param2` holds the state byte (`state` in the platform's own
// saved data).
engine::Node node_from_table(const engine::Value& t) {
  engine::Node node{t.get("name").as_string(), byte_of(t.get("param1")), 0};
  // `param2` wins when a table has both names.
  node.state = byte_of(t.get("param2").is_nil() ? t.get("state") : t.get("param2"));
  return node;
}

engine::Value vector_table(engine::v3f p) {
  engine::Value t = engine::Value::table();
  t.set("x", p.x);
  t.set("y", p.y);
  t.set("z", p.z);
  return t;
}

std::optional<engine::v3f> vector_of(const engine::Value& t) {
  if (!t.is_table()) return std::nullopt;
  // The NAN default makes a missing or non-numeric coordinate fail the check below, so a partly
  // readable position is refused as a whole.
  const double x = t.get("x").as_number(NAN), y = t.get("y").as_number(NAN),
               z = t.get("z").as_number(NAN);
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::nullopt;
  return engine::v3f{x, y, z};
}

// A missing or non-table part counts as empty, so metadata is worth applying as soon as either
// part holds an entry.
bool is_empty_meta(const engine::Value& meta) {
  if (!meta.is_table()) return true;
  const engine::Value& fields = meta.get("fields");
  const engine::Value& inv = meta.get("inventory");
  const bool no_fields = !fields.is_table() || fields.table_ptr()->empty();
  const bool no_inv = !inv.is_table() || inv.table_ptr()->empty();
  return no_fields && no_inv;
}

}  // namespace

VkrFallingNodes::VkrFallingNodes(Game& game) : game_(game), server_(game.server()) {}

engine::Node VkrFallingNodes::node_of(const engine::Entity& self) const {
  return node_from_table(f::kNode.value(self));
}

// Gives the stored start, or records the present rounded position as the start. The first call
// therefore fixes the height that damage and fall depth are counted from, which is why on_activate
// makes it before the fall goes on.
engine::v3f VkrFallingNodes::start_of(engine::Entity& self) const {
  if (std::optional<engine::v3f> start = vector_of(f::kStartpos.value(self))) return *start;
  const engine::v3f here = engine::round(self.get_pos());
  f::kStartpos.set(self, vector_table(here));
  return here;
}

int VkrFallingNodes::fall_depth(engine::Entity& self) const {
  const engine::v3f start = start_of(self);
  // Whole blocks fallen: from a start of 20 to a height of 14.3 is 20 - 14 = 6. The result is
  // negative if the block ends above its start.
  return static_cast<int>(start.y - std::round(self.get_pos().y));
}

void VkrFallingNodes::set_node(engine::Entity& self, const engine::Node& node,
                               const engine::Value& meta) {
  f::kNode.set(self, node_table(node));
  // A deep copy, so that later changes to the caller's table do not reach the entity.
  f::kMeta.set(self, meta.is_table() ? meta.deep_copy() : engine::Value::table());
  engine::ObjectProperties& p = self.properties();
  p.visible = true;
  p.textures = {node.name};
  p.wield_item = node.name;
  const engine::NodeDef* def = server_.registry().block(node.name);
  // State 0 keeps the present yaw, as does a name without a definition; the looks above are set in
  // both cases.
  if (!def || node.state == 0) return;
  switch (def->state_mode) {
    case engine::StateMode::Facing:
      self.set_yaw(engine::dir_to_yaw(engine::v3f(engine::facing_to_dir(node.state))));
      break;
    case engine::StateMode::ColourFacing:
      // The low five bits hold the facing and the upper three the colour: state 67 is colour bits
      // 64 plus facing 3.
      self.set_yaw(engine::dir_to_yaw(engine::v3f(engine::facing_to_dir(node.state & 0x1f))));
      break;
    case engine::StateMode::Wallmount:
      self.set_yaw(engine::dir_to_yaw(engine::v3f(engine::wallmount_to_dir(node.state))));
      break;
    case engine::StateMode::ColourWallmount:
      // Here the direction takes the low three bits and the colour the other five.
      self.set_yaw(engine::dir_to_yaw(engine::v3f(engine::wallmount_to_dir(node.state & 7))));
      break;
    default: break;
  }
}

// Strikes the living players within the radius, each at most once per fall. Runs in steps that
// leave the block falling or waiting and again on landing, so the list of names in kHitPlayers is
// what prevents repeated damage.
void VkrFallingNodes::crush(engine::Entity& self) {
  const engine::Node node = node_of(self);
  const engine::Registry& reg = server_.registry();
  if (reg.group_rating(node.name, "falling_node_damage") == 0) return;
  const engine::v3f p = self.get_pos();
  const engine::v3f start = start_of(self);
  engine::Value hit = f::kHitPlayers.value(self);
  for (const engine::ObjectRef& obj : server_.entities().objects_in_radius(p, kCrushRadius)) {
    engine::Player* player = obj ? obj->as_player() : nullptr;
    if (!player || obj->health() <= 0) continue;
    const std::string name = obj->player_name();
    bool struck = false;
    if (hit.is_table())
      for (const engine::Value& v : hit.list_items()) struck = struck || v.as_string() == name;
    if (struck) continue;
    // The list is made with the first player reached. It is stored before the name is pushed,
    // which relies on `hit` and the field referring to the same table.
    if (!hit.is_table()) {
      hit = engine::Value::table();
      f::kHitPlayers.set(self, hit);
    }
    // Recorded before the damage is worked out, so a player reached too early in the fall to be
    // hurt is not hurt later in it either.
    hit.push_back(engine::Value(name));
    // Two points for each block fallen beyond the first, up to kMaxDamage: 5.5 blocks give (5.5 -
    // 1) * 2 = 9 before the cap. A fall of less than 1.5 blocks gives under 1 and does nothing.
    const double damage = std::clamp(((start.y - p.y) - 1) * 2, 0.0, kMaxDamage);
    if (damage < 1) continue;
    const engine::Translator tr = server_.translator("vkr_falling_nodes");
    const std::string message = reg.group_rating(node.name, "anvil") != 0
                                    ? tr("@1 was smashed by a falling anvil.", {name})
                                    : tr("@1 was smashed by a falling block.", {name});
    // The hooks must hear the death text before the health drops, since the change below may kill.
    // Without the toolbox the damage still applies.
    if (game_.vkr_util) game_.vkr_util->player_damage(*player, message);
    obj->set_health(std::max(0.0, obj->health() - damage));
  }
}

// Sets the block, then its metadata, then runs the after-falling hook and the place sound. The
// order matters: setting the block runs its construct handler, whose metadata the carried one
// replaces. An unknown block or a refused set ends it before the later steps.
void VkrFallingNodes::put_down(engine::Entity& self, engine::v3i pos) {
  const engine::Node node = node_of(self);
  const engine::NodeDef* def = server_.registry().block(node.name);
  if (!def) return;
  engine::Map& map = server_.map();
  // The state is kept, but the stored light value is not: it is written as 0.
  if (!map.set_block(pos, engine::Node{node.name, 0, node.state})) return;
  // An empty table would wipe what the construct handler just made.
  const engine::Value& meta = f::kMeta.value(self);
  if (!is_empty_meta(meta))
    if (engine::BlockMeta* m = map.meta(pos); m && !m->from_table(meta))
      server_.log().warning("[vkr_falling_nodes] Unreadable metadata of a fallen " + node.name +
                            " at " +
                            engine::pos_to_text({double(pos.x), double(pos.y), double(pos.z)}));
  // The metadata is in place before the hook, so that a hook that destroys the block drops
  // what it held.
  if (const vkr_falling_nodes::AfterFalling* hook = vkr_falling_nodes::kAfterFalling.get(*def))
    (*hook)(pos, fall_depth(self));
  if (auto it = def->sounds.find("place"); it != def->sounds.end() && !it->second.name.empty()) {
    engine::SoundParams params;
    params.pos = engine::v3f(pos);
    server_.screens().play_sound(it->second, params);
  }
}

// Crushes first, because that reads the entity's position and fields, and checks the neighbours'
// support last, when the map has its final blocks. The entity is gone afterwards, so callers
// return at once.
void VkrFallingNodes::finish(engine::Entity& self, engine::v3i pos) {
  crush(self);
  self.remove();
  server_.support().check_support_around(pos);
}

// One step of the fall: swallowed by a portal, landed on what lies below, set on a post, or left
// to fall or wait. Branches that remove the entity return directly, as nothing may use it after
// that.
void VkrFallingNodes::on_step(engine::Entity& self) {
  if (!self.is_valid()) return;
  const engine::v3f down{0, -kGravity, 0};
  if (self.get_acceleration() != down) self.set_acceleration(down);

  engine::Map& map = server_.map();
  const engine::Registry& reg = server_.registry();
  const engine::v3f p = self.get_pos();
  const engine::v3i c = engine::cell_of(p + engine::v3f{0, kLandingLift, 0});
  const engine::Node b = map.get_block(c);
  const engine::v3i q = engine::cell_of(p - engine::v3f{0, kProbeDepth, 0});
  // Absent for a cell that is not loaded, which is then not taken for ground.
  const std::optional<engine::Node> below = map.get_block_or_absent(q);
  // The End portal swallows the block, in the landing cell or right under it: the portal
  // blocks movement with a plate at its bottom only, and a block would otherwise land on
  // top of it before ever reaching it.
  if (b.name == vkr_portals::kPortalEnd || (below && below->name == vkr_portals::kPortalEnd)) {
    // No drop, no crushing and no support check here.
    self.remove();
    return;
  }
  if (below && below->name != "ignore") {
    const engine::NodeDef* below_def = reg.block(below->name);
    // A block without a definition counts as solid ground.
    if (!below_def || below_def->blocks_movement) {
      if (below_def && below_def->replaceable) {
        map.remove_block(q);  // falls on through that cell
        return;
      }
      const engine::Node node = node_of(self);
      const engine::NodeDef* b_def = reg.block(b.name);
      const bool b_replaceable = b.name == "air" || (b_def && b_def->replaceable);
      // The landing cell may hold something that does not block movement and is not replaceable.
      // It is destroyed if the falling block has `crush_after_fall`; otherwise it stays and the
      // falling block breaks into its drops.
      if (b_replaceable || reg.group_rating(node.name, "crush_after_fall") != 0) {
        map.remove_block(c);
        // The dig hooks learn of the block that was in the cell, with no digger. They run for air
        // as well, and before the new block is set.
        const engine::Interact::DigHooks hooks = server_.interact().dig_hooks();
        for (const auto& hook : hooks)
          if (hook) hook(c, b, engine::ObjectRef{});
        put_down(self, c);
      } else {
        for (const std::string& drop : server_.interact().drops_for(node, ""))
          server_.entities().spawn_item(engine::v3f(c), reg.make_stack(drop));
      }
      finish(self, c);
      return;
    }
  }

  // Held up without landing: on top of a fence or wall post, whose boxes are taller than a
  // block, it is set down there; otherwise it waits in its cell (above a cell not loaded).
  if (self.get_velocity() == engine::v3f{0, 0, 0}) {
    // The rounded height is two above the post: with r at 7 the post is looked for at 5 and the
    // block is set at 6, straight on top of it.
    const engine::v3i r = engine::cell_of(engine::round(p));
    const std::string post = map.get_block(r - engine::v3i{0, 2, 0}).name;
    if (reg.group_rating(post, "fence") == 1 || reg.group_rating(post, "wall") == 1) {
      const engine::v3i top = r - engine::v3i{0, 1, 0};
      put_down(self, top);
      finish(self, top);
      return;
    }
    // Back to whole coordinates, so that the next step looks at the same cells again.
    self.set_pos(engine::v3f(r));
  }
  crush(self);
}

// Restores the block from one of three forms: a serialized table with the block inside, a table
// that is itself the block, or a bare block name. Empty data leaves the block unset here, for
// set_node to fill in.
void VkrFallingNodes::on_activate(engine::Entity& self, const std::string& data) {
  self.set_armor({{"immortal", 1}});
  // Serialized tables begin with this word; other non-empty text is taken as a block name.
  if (std::string_view(data).starts_with("return")) {
    const std::optional<engine::Value> saved = engine::deserialize(data, &server_.log());
    if (saved && saved->is_table()) {
      // An unusable start is ignored, and the end of the method then takes the present position.
      if (std::optional<engine::v3f> start = vector_of(saved->get(f::kStartpos.name)))
        f::kStartpos.set(self, vector_table(*start));
      if (const engine::Value& hit = saved->get(f::kHitPlayers.name); hit.is_table())
        f::kHitPlayers.set(self, hit.deep_copy());
      const engine::Value& node = saved->get(f::kNode.name);
      if (node.is_table()) {
        const engine::Value stored = saved->get(f::kMeta.name);
        engine::Value meta = stored.is_table() ? stored.deep_copy() : engine::Value::table();
        // saved_data keeps the inventory lists apart, so they are put back into the metadata
        // before set_node copies it.
        if (const engine::Value& inv = saved->get(f::kInv); inv.is_table())
          meta.set("inventory", inv.deep_copy());
        set_node(self, node_from_table(node), meta);
      } else {
        // Older saved data: the table is the block itself.
        set_node(self, node_from_table(*saved), engine::Value::table());
      }
    } else {
      server_.log().warning(
          "[vkr_falling_nodes] Unreadable saved data of a falling block at " +
          engine::pos_to_text({self.get_pos().x, self.get_pos().y, self.get_pos().z}));
    }
  } else if (!data.empty()) {
    // Older saved data: a bare block name.
    set_node(self, engine::Node{data, 0, 0}, engine::Value::table());
  }
  // The start height is rounded to whole numbers; older data without one counts from here.
  f::kStartpos.set(self, vector_table(engine::round(start_of(self))));
}

// Writes what on_activate reads. The struck players are included so that a reload in mid-fall does
// not let the block hit them again.
std::string VkrFallingNodes::saved_data(const engine::Entity& self) const {
  engine::Value t = engine::Value::table();
  t.set(f::kNode.name, f::kNode.value(self).deep_copy());
  // The metadata's fields here, its inventory lists apart.
  engine::Value meta = engine::Value::table();
  const engine::Value& stored = f::kMeta.value(self);
  if (stored.is_table()) {
    // Taking the inventory out below must not touch the metadata the entity still carries, hence
    // the copy.
    meta = stored.deep_copy();
    meta.set("inventory", engine::Value());
    if (const engine::Value& inv = stored.get("inventory"); inv.is_table())
      t.set(f::kInv, inv.deep_copy());
  }
  t.set(f::kMeta.name, meta);
  if (const engine::Value& start = f::kStartpos.value(self); start.is_table())
    t.set(f::kStartpos.name, start.deep_copy());
  if (const engine::Value& hit = f::kHitPlayers.value(self); hit.is_table())
    t.set(f::kHitPlayers.name, hit.deep_copy());
  // If the table cannot be serialized the result is empty text, which on_activate treats as no
  // data.
  return engine::serialize(t, &server_.log()).value_or("");
}

}  // namespace survival
