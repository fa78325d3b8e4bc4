// The sign's text entity: where it stands, what it shows, and how it is rebuilt from the
// block metadata.
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/vkr_signs/signs_internal.h"
#include "survival/ITEMS/vkr_signs/vkr_signs.h"

namespace survival::vkr_signs {

namespace {

constexpr double kPi = std::numbers::pi;
// The field naming the sign block a text entity belongs to (saved with it).
constexpr const char* kSignNodeName = "_signnodename";

// Text stands at most about 0.403 from its own cell's centre, so the radius of 0.5 finds it, while
// a neighbour's text is at least about 0.597 away and stays out.
std::vector<engine::ObjectRef> text_entities_at(engine::Server& s, engine::v3i pos) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(engine::v3f(pos), 0.5))
    if (o && o->is_valid() && o->kind_name() == kTextEntity) out.push_back(o);
  return out;
}

// A position without metadata reads as empty text.
std::string stored_text(engine::Server& s, engine::v3i pos) {
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  return meta ? meta->get_string("text") : std::string();
}

// Cuts a text to at most kMaxStoredText bytes without splitting a character.
std::string cut_text(std::string text) {
  if (text.size() <= kMaxStoredText) return text;
  // Bytes of the form 10xxxxxx continue a character. If the first byte cut off is one, the end
  // moves back to that character's lead byte, so the whole character goes. Reading text[end] is in
  // range because the text is longer than the limit here.
  size_t end = kMaxStoredText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Rounds to the nearest cell. Flooring matters for negative positions: -1.403 + 0.5 is -0.903,
// which floors to -1, where a cast would give 0.
engine::v3i sign_cell_of(engine::v3f p) {
  return {static_cast<int>(std::floor(p.x + 0.5)), static_cast<int>(std::floor(p.y + 0.5)),
          static_cast<int>(std::floor(p.z + 0.5))};
}

// The sign name decides the height of the first line, so the field has to be set before this is
// called.
void show_text(Signs& signs, engine::Entity& self, const std::string& text) {
  const std::string name = self.field(kSignNodeName).as_string();
  self.properties().textures = {text_picture(signs.characters, text, name, signs.server.log())};
}

// Restores the sign name from the saved record, gives way to a text entity already in the cell,
// and otherwise draws the text. With empty saved data the name stays unset here; add_text_entity
// sets it after spawning and draws again.
void on_activate(Signs& signs, engine::Entity& self, const std::string& saved) {
  self.set_armor({{"immortal", 1}});
  if (!saved.empty()) {
    const std::optional<engine::Value> record = engine::deserialize(saved);
    if (record && record->is_table() && record->get(kSignNodeName).is_string())
      self.set_field(kSignNodeName, record->get(kSignNodeName));
    else
      signs.server.log().warning("[vkr_signs] Unreadable text entity data: " + saved);
  }
  // Every placement offset is shorter than half a block: the entity stands in its sign's
  // cell.
  const engine::v3i cell = sign_cell_of(self.get_pos());
  // A sign shows one text: the load rule may have added one while this entity's section
  // was loaded but not yet active, and the first one active stays.
  for (const engine::ObjectRef& other : text_entities_at(signs.server, cell)) {
    // The search can return this entity too, so its own id is skipped.
    if (other->id() != self.id()) {
      self.remove();
      return;
    }
  }
  // The text comes from the block's metadata, not from the entity's record, so the two cannot
  // disagree after a reload.
  show_text(signs, self, stored_text(signs.server, cell));
}

// Saves the sign name alone. If serializing fails the result is empty, which on_activate treats as
// no record.
std::string saved_data(engine::Entity& self) {
  engine::Value record = engine::Value::table();
  record.set(kSignNodeName, self.field(kSignNodeName).as_string());
  return engine::serialize(record).value_or("");
}

}  // namespace

// The level must not be negative, as the remainder is used directly as an index.
std::string standing_sign_of_level(int level) { return kStandingSigns[level % 4]; }

// Combines the block's quarter turn with the finer turn held in its name: state 2 with sign 3
// gives 2 * 4 + 3 = 11, and standing_sign_of_level(11) picks sign 3 again.
std::optional<int> standing_level(const engine::Node& node) {
  for (int turn = 0; turn < 4; ++turn)
    if (node.name == kStandingSigns[turn]) return (node.state % 4) * 4 + turn;
  return std::nullopt;
}

bool is_sign(const std::string& name) {
  if (name == kWallSign) return true;
  for (const char* standing : kStandingSigns)
    if (name == standing) return true;
  return false;
}

// Each level is a sixteenth of a turn, and the offset moves the text 3/64 out from the centre in
// the direction it faces. Level 4 gives a yaw of 3π/2 and an offset of -3/64 along x.
TextPlacement standing_placement(int level) {
  const double yaw = 2 * kPi - level * kPi / 8;
  const double d = 3.0 / 64;
  return {{std::sin(yaw) * d, 1.0 / 14, -std::cos(yaw) * d}, yaw};
}

// The text is shifted about 0.403 towards dir, just under the half block that text_entities_at
// searches. Only the four horizontal directions have a placement; for up or down the result is
// absent and update_sign adds nothing.
std::optional<TextPlacement> wall_placement(engine::v3i dir) {
  const double n = 23.0 / 56 - 1.0 / 128;
  if (dir == engine::v3i{0, 0, 1}) return TextPlacement{{0, 0, n}, 0};
  if (dir == engine::v3i{1, 0, 0}) return TextPlacement{{n, 0, 0}, -kPi / 2};
  if (dir == engine::v3i{0, 0, -1}) return TextPlacement{{0, 0, -n}, kPi};
  if (dir == engine::v3i{-1, 0, 0}) return TextPlacement{{-n, 0, 0}, kPi / 2};
  return std::nullopt;
}

void add_text_entity(Signs& signs, engine::v3i pos, const TextPlacement& placement,
                     const std::string& sign_name, const std::string& text) {
  const engine::ObjectRef o =
      signs.server.entities().spawn_entity(engine::v3f(pos) + placement.offset, kTextEntity);
  engine::Entity* e = o ? o->entity() : nullptr;
  // A failed spawn leaves the sign without text, and a later update_sign can try again.
  if (!e) return;
  e->set_field(kSignNodeName, sign_name);
  e->set_yaw(placement.yaw);
  show_text(signs, *e, text);
}

// Redraws the sign's text, or spawns its entity if there is none. Submitted fields count only
// while the stored text is empty, so a sign that has been written on keeps its text; null fields
// just refresh the display.
void update_sign(Signs& signs, engine::v3i pos, const engine::Fields* fields) {
  engine::Server& s = signs.server;
  std::string text = stored_text(s, pos);
  if (fields && text.empty()) {
    if (auto field = fields->find("text"); field != fields->end() && !field->second.empty()) {
      // The cut text is both stored and shown, so the picture matches what a later reload reads.
      text = cut_text(field->second);
      s.map().meta(pos)->set_string("text", text);
    }
  }
  const std::vector<engine::ObjectRef> found = text_entities_at(s, pos);
  if (!found.empty()) {
    if (engine::Entity* e = found.front()->entity()) show_text(signs, *e, text);
    return;
  }
  // With no entity to reuse, the placement is worked out from the block itself. A block that is
  // not a sign yields none, and nothing is spawned.
  const engine::Node node = s.map().get_block(pos);
  std::optional<TextPlacement> placement;
  if (const std::optional<int> level = standing_level(node))
    placement = standing_placement(*level);
  else if (node.name == kWallSign)
    placement = wall_placement(engine::wallmount_to_dir(node.state));
  if (placement) add_text_entity(signs, pos, *placement, node.name, text);
}

// The loop runs over a collected list, so removing entities does not disturb the search.
void remove_text_entities(Signs& signs, engine::v3i pos) {
  for (const engine::ObjectRef& o : text_entities_at(signs.server, pos)) o->remove();
}

void register_text_entity(const std::shared_ptr<Signs>& signs) {
  engine::EntityKind kind;
  kind.initial_properties.visual = "upright";
  kind.initial_properties.visual_size = {1, 1, 1};
  kind.initial_properties.textures = {};
  // Pointing passes through the text, so the sign block behind it can still be reached.
  kind.initial_properties.pointable = false;
  kind.initial_properties.physical = false;
  kind.initial_properties.collide_with_objects = false;
  // Capturing the shared pointer keeps the Signs object alive for as long as the registered kind
  // holds this callback.
  kind.on_activate = [signs](engine::Entity& self, const std::string& saved, double) {
    on_activate(*signs, self, saved);
  };
  kind.get_saved_data = [](engine::Entity& self) { return saved_data(self); };
  signs->server.entities().register_entity(kTextEntity, std::move(kind));
}

}  // namespace survival::vkr_signs
