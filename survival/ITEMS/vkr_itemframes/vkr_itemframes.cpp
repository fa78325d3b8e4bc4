/*
 * Registers the item frame, its recipe, the entity that shows the framed item and two load rules.
 * The stack in slot 0 of the block's "main" list is what counts; the display is rebuilt from it. A
 * right click first lets the old stack fall out, then stores one held item and respawns the
 * display, while the destruction of the block ends in the same drop. After loading, a display can
 * come both from its own saved text and from the load rule, so an activated display removes itself
 * when another is already there. Clicks and inventory moves pass one protection check that also
 * records violations.
 */
#include "survival/ITEMS/vkr_itemframes/vkr_itemframes.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;
using vkr_itemframes::kDisplayEntity;
using vkr_itemframes::kItemFrame;

constexpr double kPi = std::numbers::pi;
// The display entity's own fields: the frame block it belongs to and the item it shows.
constexpr const char* kNodeNameField = "_nodename";
constexpr const char* kTextureField = "_texture";

// The unit step toward a frame's facing 0 to 3 (+Z, +X, -Z, -X).
engine::v3f facing_step(uint8_t facing) {
  // The remainder keeps any state value within the four facings; 6, for example, counts as 2.
  switch (facing % 4) {
    case 1: return {1, 0, 0};
    case 2: return {0, 0, -1};
    case 3: return {-1, 0, 0};
    default: return {0, 0, 1};
  }
}

std::vector<engine::ObjectRef> displays_at(engine::Server& s, v3i pos) {
  std::vector<engine::ObjectRef> out;
  // The radius of 0.5 takes in the frame's own display at 6.5/16, about 0.41, but not that of a
  // frame in the next cell, which is at least 1 - 0.41 = 0.59 away.
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(engine::v3f(pos), 0.5))
    if (o && o->is_valid() && o->kind_name() == kDisplayEntity) out.push_back(o);
  return out;
}

void show(engine::Entity& e, const std::string& item) {
  // Changes a copy of the properties and writes it back whole, so that the size and the other
  // settings of the kind stay as they are.
  engine::ObjectProperties props = e.get_properties();
  props.textures = {item};
  props.wield_item = item;
  e.set_properties(props);
}

bool is_frame(engine::Server& s, v3i pos) { return s.map().get_block(pos).name == kItemFrame; }

void remove_display(engine::Server& s, v3i pos) {
  // Walks a list collected beforehand, so removing objects does not disturb the search.
  for (const engine::ObjectRef& o : displays_at(s, pos)) o->remove();
}

engine::ItemStack framed(engine::Server& s, v3i pos) {
  auto meta = s.map().meta(pos);
  return meta ? meta->inventory().get_stack("main", 0) : engine::ItemStack();
}

void update_display(engine::Server& s, v3i pos) {
  if (!is_frame(s, pos)) return;
  // Removal comes before the test for an empty stack, so that calling this on an emptied frame
  // clears its display.
  remove_display(s, pos);
  const engine::ItemStack item = framed(s, pos);
  if (item.is_empty()) return;
  const uint8_t facing = s.map().get_block(pos).state % 4;
  // The frame's plate begins 7/16 from the centre, so at 6.5/16 the item hovers 0.5/16 in front of
  // it.
  const engine::ObjectRef o = s.entities().spawn_entity(
      engine::v3f(pos) + facing_step(facing) * (6.5 / 16), kDisplayEntity);
  engine::Entity* e = o ? o->entity() : nullptr;
  if (!e) {
    s.log().warning("[vkr_itemframes] could not add the display entity at " + engine::text_of(pos));
    return;
  }
  // These two fields are what the display is saved from; without them it would come back with no
  // item to show.
  e->set_field(kNodeNameField, std::string(kItemFrame));
  e->set_field(kTextureField, item.get_name());
  show(*e, item.get_name());
  // Turns the item with the frame: facing 0 gives a full turn, 1 gives 3/2 pi, 2 gives pi and 3
  // gives pi/2.
  e->set_yaw(2 * kPi - facing * (kPi / 2));
}

// Outside creative mode the framed stack falls out as a dropped item (the slot keeps it);
// the hover text and the display go.
void drop_out(engine::Server& s, v3i pos) {
  // Reads the map, so when a frame is destroyed this has to run while the block still stands
  // there; otherwise nothing falls out.
  if (!is_frame(s, pos)) return;
  const engine::ItemStack item = framed(s, pos);
  // The spawn is tried only outside creative mode and for a filled frame, and the warning is
  // logged only when that spawn fails.
  if (!s.creative_mode() && !item.is_empty() && !s.entities().spawn_item(engine::v3f(pos), item))
    s.log().warning("[vkr_itemframes] lost " + item.to_string() + " at " + engine::text_of(pos));
  if (auto meta = s.map().meta(pos)) meta->set_string("infotext", "");
  remove_display(s, pos);
}

bool refused(engine::Server& s, v3i pos, const engine::ObjectRef& player) {
  // Without a player the check is made under an empty name.
  const std::string name = player ? player->player_name() : std::string();
  if (!s.interact().is_protected(pos, name)) return false;
  // Each refused call records a violation, so call this once per action.
  s.interact().record_protection_violation(pos, name);
  return true;
}

engine::ItemStack right_click(engine::Server& s, v3i pos, const engine::ObjectRef& clicker,
                              engine::ItemStack stack) {
  if (refused(s, pos, clicker)) return stack;
  auto meta = s.map().meta(pos);
  if (!meta) return stack;
  // Must run before the slot is written, since it reads the old stack from there.
  drop_out(s, pos);
  if (stack.is_empty()) {
    // Dropping leaves the slot filled, so it is emptied here; otherwise the item would fall out
    // again at the next click.
    meta->inventory().set_stack("main", 0, engine::ItemStack());
    return stack;
  }
  // Makes sure that slot 0 exists before the write.
  meta->inventory().set_size("main", 1);
  // Copies one item and leaves the held stack whole for now. The slot has to be filled before the
  // display is updated: an empty frame gets none.
  meta->inventory().set_stack("main", 0, stack.peek(1));
  update_display(s, pos);
  // The name is read before the item is taken, because a held stack of one is empty afterwards.
  meta->set_string("infotext", stack.meta().get_string("name"));
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

// An item stack kept as table text by the older frames: a record of its name, count, wear
// and metadata, or an item string.
engine::ItemStack legacy_stack(const std::string& text) {
  const std::optional<engine::Value> v = engine::deserialize(text);
  // Text that cannot be read gives an empty stack, so the frame is still converted, only without
  // its item.
  if (!v) return engine::ItemStack();
  if (v->is_string()) return engine::ItemStack::from_string(v->as_string());
  if (!v->is_table()) return engine::ItemStack();
  const std::string name = v->get("name").as_string("");
  const int count = static_cast<int>(v->get("count").as_int(1));
  const auto wear = static_cast<uint32_t>(v->get("wear").as_int(0));
  // A missing count reads as 1, and a count below 1 is raised to 1.
  engine::ItemStack stack(name, count < 1 ? 1 : count, 0);
  stack.set_wear(wear);
  const engine::Value& meta = v->get("metadata");
  if (meta.is_string()) {
    if (!meta.as_string().empty()) stack.meta().set_legacy_text(meta.as_string());
  } else if (meta.is_table()) {
    // Metadata may be a table with its strings under "fields" or hold them directly. Pairs whose
    // key or value is not a string are passed over.
    const engine::Value& fields = meta.get("fields").is_table() ? meta.get("fields") : meta;
    for (const auto& [key, value] : *fields.table_ptr())
      if (key.is_string() && value.is_string())
        stack.meta().set_string(key.string(), value.as_string());
  }
  return stack;
}

void convert_legacy(engine::Server& s, v3i pos, const engine::Node& node) {
  // The old item strings are read from the metadata below, so the change of block has to keep it.
  // Light and facing are carried over.
  s.map().swap_block(pos, engine::Node{kItemFrame, node.light, node.state});
  auto meta = s.map().meta(pos);
  if (!meta) return;
  meta->inventory().set_size("main", 1);
  // An empty item string means an empty frame, even if item data is still stored beside it.
  if (!meta->get_string("item").empty()) {
    const engine::ItemStack stack = legacy_stack(meta->get_string("itemdata"));
    if (!stack.is_empty()) meta->inventory().set_stack("main", 0, stack);
  }
  update_display(s, pos);
}

int guard(engine::Server& s, v3i pos, const engine::ObjectRef& player, int count) {
  // Zero refuses the move, count allows it in full.
  return refused(s, pos, player) ? 0 : count;
}

void register_display_entity(engine::Server& s) {
  engine::EntityKind kind;
  kind.initial_properties.visual = "wielditem";
  kind.initial_properties.visual_size = {0.3, 0.3, 0.3};
  kind.initial_properties.physical = false;
  // The item must not catch the pointer, so that a click goes to the frame behind it.
  kind.initial_properties.pointable = false;
  kind.initial_properties.textures = {"empty.png"};
  kind.get_saved_data = [](engine::Entity& self) -> std::string {
    const std::string node = self.field(kNodeNameField).as_string("");
    const std::string texture = self.field(kTextureField).as_string("");
    if (node.empty() || texture.empty()) return "";
    // A framed torch is saved as "vkr_itemframes:item_frame;vkr_torches:torch".
    return node + ";" + texture;
  };
  kind.on_activate = [&s](engine::Entity& self, const std::string& saved, double) {
    // The display stands less than half a block from its frame, in the frame's cell. The
    // load rule may have made the frame's display while this one's section was loaded but
    // not yet active: the first one active stays, and a frame that holds nothing has none.
    const engine::v3f at = self.get_pos();
    // Rounds to the nearest cell: a display at z = 2 - 6.5/16 = 1.59 gives floor(2.09) = 2, the
    // cell of its frame.
    const v3i cell{static_cast<int>(std::floor(at.x + 0.5)),
                   static_cast<int>(std::floor(at.y + 0.5)),
                   static_cast<int>(std::floor(at.z + 0.5))};
    if (is_frame(s, cell)) {
      for (const engine::ObjectRef& other : displays_at(s, cell))
        if (other->id() != self.id()) {
          self.remove();
          return;
        }
      if (framed(s, cell).is_empty()) {
        self.remove();
        return;
      }
    }
    const size_t cut = saved.find(';');
    // A display just spawned by update_display has no saved text and gets its fields there.
    if (cut == std::string::npos) return;
    const std::string node = saved.substr(0, cut), texture = saved.substr(cut + 1);
    if (node.empty() || texture.empty()) return;
    self.set_field(kNodeNameField, node);
    self.set_field(kTextureField, texture);
    show(self, texture);
  };
  s.entities().register_entity(kDisplayEntity, std::move(kind));
}

}  // namespace

void load_vkr_itemframes(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_itemframes");

  engine::NodeDef def;
  def.name = kItemFrame;
  def.description = tr("Item Frame");
  doc_items::kLongdesc.set(def,
                           tr("Item frames are decorative blocks in which items can be placed."));
  doc_items::kUsagehelp.set(def, tr("Just place any item on the item frame. Use the item frame "
                                    "again to retrieve the item."));
  def.drawtype = "mesh";
  def.mesh = "vkr_itemframes_itemframe1facedir.obj";
  const std::string back = "vkr_itemframes_itemframe_background.png";
  def.tiles = {back, back, back, back, "default_wood.png", back};
  def.inventory_image = "vkr_itemframes_item_frame.png";
  def.wield_image = "vkr_itemframes_item_frame.png";
  def.state_mode = engine::StateMode::Facing;
  // A plate 12/16 wide and high and 1/16 thick, against the +Z side of the cell.
  def.box =
      engine::NodeBox::fixed_boxes({{{-6 / 16., -6 / 16., 7 / 16.}, {6 / 16., 6 / 16., 0.5}}});
  def.selection_box = def.box;
  def.collision_box = def.box;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  def.groups = {{"dig_immediate", 3}, {"deco_block", 1}, {"dig_by_piston", 1}, {"container", 7}};
  def.sounds = VkrSounds::node_sound_defaults();
  def.on_construct = [&s](v3i pos) {
    if (auto meta = s.map().meta(pos)) meta->inventory().set_size("main", 1);
  };
  def.on_right_click = [&s](v3i pos, const engine::Node&, const engine::ObjectRef& clicker,
                            engine::ItemStack stack,
                            const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    return right_click(s, pos, clicker, std::move(stack));
  };
  def.on_destruct = [&s](v3i pos) { drop_out(s, pos); };
  def.allow_move = [&s](v3i pos, const std::string&, int, const std::string&, int, int count,
                        const engine::ObjectRef& player) { return guard(s, pos, player, count); };
  def.allow_put = [&s](v3i pos, const std::string&, int, const engine::ItemStack& stack,
                       const engine::ObjectRef& player) {
    return guard(s, pos, player, stack.get_count());
  };
  // Taking follows the same rule as putting: the whole stack, or nothing where the player may not
  // build.
  def.allow_take = def.allow_put;
  s.registry().register_block(def);
  s.registry().register_alias(vkr_itemframes::kLegacyFrame, kItemFrame);

  register_display_entity(s);

  engine::LoadRule legacy;
  legacy.name = "vkr_itemframes:update_legacy_item_frames";
  legacy.label = "Update legacy item frames";
  legacy.nodes = {vkr_itemframes::kLegacyFrame};
  // The conversion leaves the old item strings in the metadata, so a second run on the same frame
  // would write the old item over the one it holds by then.
  legacy.run_at_every_load = false;
  legacy.action = [&s](v3i pos, const engine::Node& node, double) { convert_legacy(s, pos, node); };
  s.rules().register_load_rule(std::move(legacy));

  engine::LoadRule respawn;
  respawn.name = "vkr_itemframes:respawn_entities";
  respawn.label = "Respawn item frame item entities";
  respawn.nodes = {kItemFrame};
  // Runs at each load so that a filled frame whose display was lost gets it back; update_display
  // removes any display it finds first.
  respawn.run_at_every_load = true;
  respawn.action = [&s](v3i pos, const engine::Node&, double) { update_display(s, pos); };
  s.rules().register_load_rule(std::move(respawn));

  const char* st = "vkr_core:stick";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kItemFrame, {{st, st, st}, {st, "vkr_mobitems:leather", st}, {st, st, st}}));
}

}  // namespace survival
