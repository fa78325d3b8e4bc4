/*
 * A banner is kept as one item whose metadata holds its layers, and this code carries that item
 * through three forms: the stack in hand, a placed block and a display entity. Placing stores a
 * single item in the block's metadata inventory together with a rotation level, and both the
 * entity and the later drop are made from that record. The entity is a view that can be rebuilt: a
 * load rule and a punch on the block add it again when it is missing. Digging and destruction
 * share the stored slot, and emptying it marks the item as already handed out. Loading registers
 * items, blocks, entity kinds and pattern crafting, then the load rule that ties block and entity
 * together.
 */
#include "survival/ITEMS/vkr_banners/vkr_banners.h"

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
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/ITEMS/vkr_banners/banners_internal.h"
#include "survival/ITEMS/vkr_cauldrons/vkr_cauldrons.h"
#include "survival/game.h"

namespace survival {

namespace vkr_banners {

const BannerColour* colour_by_id(const std::string& id) {
  for (const BannerColour& c : colors)
    if (id == c.id) return &c;
  return nullptr;
}

// Item suffixes and colour ids are different namings, so one can't be derived from the other: the
// item ending in "silver" gives the row "unicolor_grey", while the one ending in "grey" gives
// "unicolor_darkgrey".
const BannerColour* colour_of_item(const std::string& item) {
  for (const BannerColour& c : colors)
    if (item == std::string(kItemPrefix) + c.suffix) return &c;
  return nullptr;
}

// Dye names don't follow the colour ids either: "vkr_dye:green" finds the lime row and
// "vkr_dye:dark_green" the green one.
const BannerColour* colour_of_dye(const std::string& dye) {
  for (const BannerColour& c : colors)
    if (dye == c.dye) return &c;
  return nullptr;
}

// The order of the list is the order of painting, so the last element is the top layer.
std::vector<Layer> read_layers(const std::string& text) {
  std::vector<Layer> out;
  if (text.empty()) return out;
  const std::optional<engine::Value> v = engine::deserialize(text);
  if (!v || !v->is_table()) return out;
  for (const engine::Value& item : v->list_items()) {
    // One malformed record discards the whole list, including the layers already read, so a caller
    // gets the complete list or none of it.
    if (!item.is_table()) return {};
    const engine::Value& pattern = item.get("pattern");
    const engine::Value& color = item.get("color");
    if (!pattern.is_string() || !color.is_string()) return {};
    out.push_back(Layer{pattern.as_string(), color.as_string()});
  }
  return out;
}

// Must write the same two keys, as strings, that read_layers demands. A failed serialization gives
// empty text, which reads back as no layers.
std::string write_layers(const std::vector<Layer>& layers) {
  engine::Value list = engine::Value::table();
  for (const Layer& l : layers) {
    engine::Value record = engine::Value::table();
    record.set("pattern", l.pattern);
    record.set("color", l.color);
    list.push_back(record);
  }
  return engine::serialize(list).value_or("");
}

std::vector<Layer> layers_of(const engine::ItemStack& stack) {
  return read_layers(stack.meta().get_string("layers"));
}

std::string make_advanced_banner_description(engine::Server& s, const std::string& description,
                                             const std::vector<Layer>& layers) {
  if (layers.empty()) return "";
  const engine::Translator tr = s.translator("vkr_banners");
  std::vector<std::string> lines;
  // The lowest six layers are named, one line each; the ones above them are only counted further
  // down.
  for (size_t i = 0; i < layers.size() && i < 6; ++i) {
    const Pattern* pattern = nullptr;
    for (const Pattern& p : patterns)
      if (layers[i].pattern == p.id) pattern = &p;
    const BannerColour* colour = colour_by_id(layers[i].color);
    // An id outside the colour table is shown as it is instead of being translated.
    const std::string colour_name = colour ? tr(colour->name) : layers[i].color;
    // A known pattern gives a line such as "Red Chevron" for "triangle_bottom"; an unknown one
    // shows its raw id after the colour name.
    lines.push_back(pattern ? tr(std::string("@1 ") + pattern->words, {colour_name})
                            : colour_name + " " + layers[i].pattern);
  }
  // Exactly one layer beyond the six has its own singular text. With 9 layers the other branch
  // counts 9 - 6 = 3 additional ones.
  if (layers.size() == 7)
    lines.push_back(tr("And one additional layer"));
  else if (layers.size() > 7)
    lines.push_back(tr("And @1 additional layers", {std::to_string(layers.size() - 6)}));
  std::string out = description;
  for (const std::string& line : lines) out += "\n" + engine::colorize("#8F8F8F", line);
  return out;
}

}  // namespace vkr_banners

namespace {

using engine::v3f;
using engine::v3i;
using namespace vkr_banners;

constexpr double kPi = std::numbers::pi;
constexpr const char* kBaseColorField = "_base_color";
constexpr const char* kLayersField = "_layers";
constexpr const char* kList = "banner";

bool is_banner_block(const std::string& name) {
  return name == kStandingBanner || name == kHangingBanner;
}

// Where the display entity stands relative to the centre of its block. Spawning, the search before
// a respawn and the removal all use this offset, so they must agree on it, or an existing entity
// is not found.
v3f offset_of(const std::string& block) {
  return block == kHangingBanner ? v3f{0, -1.7, 0} : v3f{0, -0.499, 0};
}

// One level is a sixteenth of a turn, and half a turn is added so that the banner faces its
// placer. Level 4 gives 3/2 pi, level 8 wraps to 0 and level 12 gives pi / 2.
double yaw_of_level(int level) { return std::fmod(level * kPi / 8 + kPi, 2 * kPi); }

// The texture of a banner of that colour with those layers.
std::string banner_texture(const std::string& colour_id, const std::vector<Layer>& layers) {
  const BannerColour* base = colour_by_id(colour_id);
  // Without a known base colour the plain picture is used and the layers are not drawn.
  if (!base) return "vkr_banners_banner_base.png";
  // Two masked copies of the same picture are laid over each other: one keeps its own look, the
  // other is tinted with the base colour.
  std::string t =
      "(vkr_banners_banner_base.png^[mask:vkr_banners_base_inverted.png)^"
      "((vkr_banners_banner_base.png^[colorize:" +
      std::string(base->overlay) + ":224)^[mask:vkr_banners_base.png)";
  // Each layer is appended over the earlier ones, so list order decides what covers what. The
  // pattern picture is both the tinted image and its own mask.
  for (const Layer& l : layers) {
    const BannerColour* c = colour_by_id(l.color);
    // A layer of unknown colour is left out of the picture only; it stays in the stored data.
    if (!c) continue;
    const std::string image = "vkr_banners_" + l.pattern + ".png";
    t += "^((" + image + "^[colorize:" + c->overlay + ":255)^[mask:" + image + ")";
  }
  return t;
}

// An absent argument keeps the value the entity already has. The fields are written first because
// the texture is then rebuilt from both of them, whichever one changed.
void set_textures(engine::Entity& e, const std::optional<std::string>& colour_id,
                  const std::optional<std::vector<Layer>>& layers) {
  if (colour_id) e.set_field(kBaseColorField, *colour_id);
  if (layers) e.set_field(kLayersField, write_layers(*layers));
  engine::ObjectProperties props = e.get_properties();
  props.textures = {banner_texture(e.field(kBaseColorField).as_string(""),
                                   read_layers(e.field(kLayersField).as_string("")))};
  e.set_properties(props);
}

// Collects the valid objects within 0.5 of the point whose kind is listed. The kinds passed in
// should be distinct, since an object is added once for each match.
std::vector<engine::ObjectRef> entities_near(engine::Server& s, v3f at,
                                             const std::vector<std::string>& kinds) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(at, 0.5)) {
    if (!o || !o->is_valid()) continue;
    for (const std::string& k : kinds)
      if (o->kind_name() == k) out.push_back(o);
  }
  return out;
}

void add_entity(engine::Server& s, v3i pos, const std::string& block,
                const engine::ItemStack& stack, int level) {
  // Each block name is also the name of its entity kind, so the block name can be spawned
  // directly.
  const engine::ObjectRef o = s.entities().spawn_entity(v3f(pos) + offset_of(block), block);
  engine::Entity* e = o ? o->entity() : nullptr;
  if (!e) {
    s.log().warning("[vkr_banners] could not add the banner entity at " + engine::text_of(pos));
    return;
  }
  const BannerColour* colour = colour_of_item(stack.get_name());
  // A stack that is no banner item gives an empty colour id here, which banner_texture draws as
  // the plain picture.
  set_textures(*e, std::string(colour ? colour->id : ""), layers_of(stack));
  e->set_yaw(yaw_of_level(level));
}

// An empty result covers both a block without metadata and a slot that was already emptied;
// dig_banner and destruct_banner treat the two alike.
engine::ItemStack stored_stack(engine::Server& s, v3i pos) {
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  return meta ? meta->inventory().get_stack(kList, 0) : engine::ItemStack();
}

// Adds the display entity when no banner entity stands at the block's offset.
void respawn_entity(engine::Server& s, v3i pos) {
  const engine::Node node = s.map().get_block(pos);
  // The block may have changed since the caller last knew it, so its name is read from the map
  // before anything is spawned.
  if (!is_banner_block(node.name)) return;
  if (!entities_near(s, v3f(pos) + offset_of(node.name), {kStandingBanner, kHangingBanner}).empty())
    return;
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  // The saved level restores the facing chosen at placement; without metadata it is 0.
  add_entity(s, pos, node.name, stored_stack(s, pos), meta ? meta->get_int("rotation_level") : 0);
}

// A placer that is no player counts as not sneaking.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* p = engine::player_of(placer);
  return p && p->controls().sneak;
}

void play_at(engine::Server& s, const char* sound, double gain, v3i pos, double distance = 32) {
  engine::SoundParams params;
  params.pos = v3f(pos);
  params.distance = distance;
  s.screens().play_sound(engine::SoundSpec{sound, gain, 1.0}, params);
}

// A banner used on a cauldron with water loses its top layer and the cauldron one level.
// Absent when the block is no cauldron with water.
std::optional<engine::ItemStack> wash(engine::Server& s, engine::ItemStack stack,
                                      const engine::ObjectRef& user, v3i pos) {
  const engine::Node node = s.map().get_block(pos);
  const std::optional<vkr_cauldrons::Taken> lowered = vkr_cauldrons::taken_from(node.name);
  // Absence tells place_banner to go on with placing. Every later return carries a stack and so
  // ends the use of the item, also when protection refuses it.
  if (!lowered) return std::nullopt;
  const std::string name = user ? user->player_name() : std::string();
  if (s.interact().is_protected(pos, name)) {
    s.interact().record_protection_violation(pos, name);
    return stack;
  }
  std::vector<Layer> layers = layers_of(stack);
  if (!layers.empty()) {
    // The last element is the layer painted last.
    layers.pop_back();
    stack.meta().set_string("layers", write_layers(layers));
    // A stack with a name of its own keeps its description; otherwise the text is rebuilt so that
    // it matches the remaining layers.
    if (stack.meta().get_string("name").empty()) {
      const engine::ItemDef* def = s.registry().item(stack.get_name());
      stack.meta().set_string(
          "description", make_advanced_banner_description(s, def ? def->description : "", layers));
    }
  }
  s.map().swap_block(pos, engine::Node{lowered->lowered, node.light, node.state});
  play_at(s, "vkr_potions_bottle_pour", 0.5, pos, 16);
  return stack;
}

// Rounds a yaw to the nearest of 16 levels. The inner fmod can be negative, so a full turn is
// added and reduced again: -pi / 2 becomes 3/4 of a turn, which is level 12. Just below a full
// turn, 0.98 * 16 + 0.5 floors to 16, and the last modulo brings it back to 0.
int standing_level(double yaw) {
  const double turn = std::fmod(std::fmod(yaw, 2 * kPi) + 2 * kPi, 2 * kPi) / (2 * kPi);
  return static_cast<int>(std::floor(turn * 16 + 0.5)) % 16;
}

// The rotation level of a banner hanging on the wall block in direction `toward` from it.
std::optional<int> hanging_level(v3i toward) {
  const v3i out = v3i{0, 0, 0} - toward;  // from the wall to the banner
  // These levels go through the same yaw_of_level as the standing ones. For a wall at x - 1 from
  // the banner, `toward` is {-1, 0, 0}, `out` is {1, 0, 0} and the level is 4.
  if (out == v3i{1, 0, 0}) return 4;
  if (out == v3i{0, 0, 1}) return 8;
  if (out == v3i{-1, 0, 0}) return 12;
  if (out == v3i{0, 0, -1}) return 0;
  return std::nullopt;
}

// Returns the stack the user is left with. Each early return before the take hands it back without
// using up an item.
std::optional<engine::ItemStack> place_banner(engine::Server& s, engine::ItemStack stack,
                                              const engine::ObjectRef& placer,
                                              const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  // Sneaking skips both the right-click handler of the pointed block and the washing, so a banner
  // can be placed against such blocks.
  if (!sneaking(placer)) {
    const engine::Node under = s.map().get_block(pointed.under);
    const engine::NodeDef* def = s.registry().block(under.name);
    if (def && def->on_right_click) {
      // The pointed block's own handler has priority and ends the use, even when it returns
      // nothing.
      std::optional<engine::ItemStack> r =
          def->on_right_click(pointed.under, under, placer, stack, pointed);
      return r ? *r : stack;
    }
    if (s.package_loaded("vkr_cauldrons"))
      if (std::optional<engine::ItemStack> washed = wash(s, stack, placer, pointed.under))
        return *washed;
  }
  // A renamed copy is placed, because the block names differ from the item names. `stack` keeps
  // the real item name, which the colour lookup needs.
  engine::ItemStack one = stack.peek(1);
  one.set_name(kStandingBanner);
  auto [left, at] = s.interact().place_block_item(one, placer, pointed);
  if (!at) {
    // The standing form is tried first. The hanging one follows only if that fails and a side face
    // was pointed at: equal heights of `under` and `above` mean a wall, not a floor or ceiling.
    if (pointed.under.y != pointed.above.y) return stack;
    one.set_name(kHangingBanner);
    std::tie(left, at) = s.interact().place_block_item(one, placer, pointed);
    if (!at) return stack;
  }
  const v3i cell = *at;
  const engine::Node placed = s.map().get_block(cell);
  if (!is_banner_block(placed.name)) {
    s.log().error("[vkr_banners] The placed banner node is not what the mod expected!");
    return stack;
  }
  engine::BlockMeta* meta = s.map().meta(cell);
  if (!meta) return stack;
  meta->inventory().set_size(kList, 1);
  // The original item, not the renamed copy, is stored with its layers and other metadata. The
  // entity's look after a respawn and the later drop both come from this slot.
  meta->inventory().set_stack(kList, 0, stack.peek(1));
  int level = 0;
  if (placed.name == kHangingBanner) {
    level = hanging_level(pointed.under - pointed.above).value_or(0);
  } else {
    const engine::Player* p = engine::player_of(placer);
    // A placer that is no player has no yaw, so 0 is used, which gives level 0.
    level = standing_level(p ? p->yaw() : 0);
  }
  // Saved because respawn_entity has no placer to take the direction from.
  meta->set_int("rotation_level", level);
  // Must come before the take below: the colour and layers are read from `stack`, which may be
  // empty after its last item is taken.
  add_entity(s, cell, placed.name, stack, level);
  if (!s.creative_mode()) stack.take(1);
  play_at(s, "default_place_node_hard", 1.0, cell);
  return stack;
}

// Digging gives the stored banner item, with all its metadata, to the drop handling. A dig
// without a digger (the block mover) has no name to ask the protection check with.
bool dig_banner(engine::Server& s, v3i pos, const engine::Node& node,
                const engine::ObjectRef& digger) {
  if (digger) {
    const std::string name = digger->player_name();
    if (s.interact().is_protected(pos, name)) {
      s.interact().record_protection_violation(pos, name);
      // False reports that the block was not dug; block, slot and entity are untouched at this
      // point.
      return false;
    }
  }
  engine::ItemStack item = stored_stack(s, pos);
  // A banner block with nothing stored still drops something: a white banner without layers.
  if (item.is_empty()) item = engine::ItemStack(kWhiteBanner);
  engine::DigOutcome outcome;
  outcome.pos = pos;
  outcome.node = node;
  outcome.digger = digger;
  if (engine::Player* p = engine::player_of(digger)) {
    // The same wielded stack is reported before and after, so digging a banner shows no change to
    // the tool.
    outcome.tool_before = p->wielded();
    outcome.tool_after = p->wielded();
  }
  outcome.drops = {item.to_string()};
  // The list is emptied first, so that the destruct handler knows the item is dropped.
  if (engine::BlockMeta* meta = s.map().meta(pos)) meta->inventory().set_stack(kList, 0, {});
  if (const auto& drop = s.interact().drop_handler()) drop(outcome);
  // Comes last because the removal runs destruct_banner, which takes the entity away and finds the
  // slot already empty.
  s.map().remove_block(pos);
  return true;
}

// The display entity goes with the block. A banner that goes other than by its dig handler
// (its support removed, an explosion) still gives its stored item to the drop handling.
void destruct_banner(engine::Server& s, v3i pos) {
  // The name is read while the block is still in the map: it gives both the offset and the entity
  // kind to look for. Filtering by that one kind spares a banner entity of the other kind close
  // by.
  const engine::Node node = s.map().get_block(pos);
  for (const engine::ObjectRef& o : entities_near(s, v3f(pos) + offset_of(node.name), {node.name}))
    o->remove();
  const engine::ItemStack item = stored_stack(s, pos);
  // Empty here means dig_banner has already handed the item out, so a second drop would duplicate
  // it.
  if (item.is_empty()) return;
  if (engine::BlockMeta* meta = s.map().meta(pos)) meta->inventory().set_stack(kList, 0, {});
  engine::DigOutcome outcome;
  outcome.pos = pos;
  outcome.node = node;
  outcome.drops = {item.to_string()};
  if (const auto& drop = s.interact().drop_handler()) drop(outcome);
}

// The part of the definition that both forms share. The handlers capture the server by reference,
// so it must outlive the registered blocks.
engine::NodeDef banner_block(engine::Server& s, const std::string& name) {
  engine::NodeDef def;
  def.name = name;
  def.drawtype = "nodebox";
  def.tiles = {"vkr_banners_fallback_wood.png"};
  def.inventory_image = "vkr_banners_item_base.png";
  def.wield_image = "vkr_banners_item_base.png";
  def.blocks_movement = false;
  def.ground_content = false;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.sounds = VkrSounds::node_sound_wood_defaults();
  // The block itself drops nothing; the stored item is handed out by the dig and destruct
  // handlers.
  def.drop = engine::Drop(std::string());
  vkr_autogroup::kHardness.set(def, 1.0);
  vkr_autogroup::kBlastResistance.set(def, 5.0);
  def.on_dig = [&s](v3i pos, const engine::Node& node, const engine::ObjectRef& digger) {
    return dig_banner(s, pos, node, digger);
  };
  def.on_destruct = [&s](v3i pos) { destruct_banner(s, pos); };
  // A punch brings back a missing display entity and does nothing when one is found.
  def.on_punch = [&s](v3i pos, const engine::Node&, const engine::ObjectRef&,
                      const engine::PointedThing&) { respawn_entity(s, pos); };
  return def;
}

void register_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_banners");

  engine::NodeDef standing = banner_block(s, kStandingBanner);
  // A pole 1/16 wide that reaches almost two blocks up, while the selection box stays inside the
  // block's own cell.
  standing.box =
      engine::NodeBox::fixed_boxes({{{-1 / 32., -0.49, -1 / 32.}, {1 / 32., 1.49, 1 / 32.}}});
  standing.selection_box = engine::NodeBox::fixed_boxes({{{-0.3, -0.5, -0.3}, {0.3, 0.5, 0.3}}});
  standing.groups = {{"axey", 1},
                     {"handy", 1},
                     {"attached_node", 1},
                     {"not_in_creative_inventory", 1},
                     {"not_in_craft_guide", 1},
                     {"material_wood", 1},
                     {"dig_by_piston", 1}};
  doc_items::kEntryName.set(standing, "Banner");
  doc_items::kCreateEntry.set(standing, true);
  doc_items::kImage.set(standing, "vkr_banners_item_base.png^vkr_banners_item_overlay.png");
  doc_items::kLongdesc.set(
      standing, tr("Banners are tall colorful decorative blocks. They can be placed on the floor "
                   "and at walls. Banners can be emblazoned with a variety of patterns using a "
                   "lot of dye in crafting."));
  doc_items::kUsagehelp.set(
      standing,
      tr("Use crafting to draw a pattern on top of the banner. Emblazoned banners can be "
         "emblazoned again to combine various patterns. You can draw up to 12 layers on a banner "
         "that way. If the banner includes a gradient, only 3 layers are possible.") +
          "\n" +
          tr("You can copy the pattern of a banner by placing two banners of the same color in "
             "the crafting grid—one needs to be emblazoned, the other one must be clean. "
             "Finally, you can use a banner on a cauldron with water to wash off its top-most "
             "layer."));
  s.registry().register_block(standing);

  engine::NodeDef hanging = banner_block(s, kHangingBanner);
  hanging.state_mode = engine::StateMode::Wallmount;
  hanging.box = engine::NodeBox{};
  hanging.box->type = engine::NodeBox::Type::Wallmounted;
  // A bar 0.08 thick along the wall, near the top of the cell, from which the cloth hangs down.
  hanging.box->wall_side = {{{-0.49, 0.41, -0.49}, {-0.41, 0.49, 0.49}}};
  hanging.box->wall_top = hanging.box->wall_side;
  hanging.box->wall_bottom = {{{-0.49, -0.49, -0.49}, {-0.41, -0.41, 0.49}}};
  hanging.selection_box = engine::NodeBox{};
  hanging.selection_box->type = engine::NodeBox::Type::Wallmounted;
  hanging.selection_box->wall_side = {{{-0.5, -0.5, -0.5}, {-4 / 16., 0.5, 0.5}}};
  hanging.groups = {{"axey", 1},
                    {"handy", 1},
                    {"attached_node", 1},
                    {"not_in_creative_inventory", 1},
                    {"not_in_craft_guide", 1},
                    {"material_wood", 1}};
  // The hanging form gets no help entry of its own; the alias below leads to the standing banner's
  // entry.
  doc_items::kCreateEntry.set(hanging, false);
  s.registry().register_block(hanging);
  if (game.doc) game.doc->add_entry_alias("nodes", kStandingBanner, "nodes", kHangingBanner);
}

void register_items(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_banners");
  for (const BannerColour& c : colors) {
    engine::ItemDef def;
    def.name = std::string(kItemPrefix) + c.suffix;
    def.description = tr(c.description);
    def.inventory_image =
        std::string("vkr_banners_item_base.png^(vkr_banners_item_overlay.png^[colorize:") +
        c.overlay + ":255)";
    def.wield_image = def.inventory_image;
    def.groups = {{"banner", 1}, {"deco_block", 1}};
    def.stack_max = 16;
    doc_items::kCreateEntry.set(def, false);
    def.on_place = [&s](engine::ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) {
      return place_banner(s, std::move(stack), placer, pointed);
    };
    // Builds the description from the stack's layers, stores it in the stack and also returns it.
    // The registered description is looked up by the stack's name at call time, so the colour is
    // always that of the stack passed in.
    vkr_anvils::kGenerateDescription.set(def, [&s](engine::ItemStack& stack) {
      const engine::ItemDef* registered = s.registry().item(stack.get_name());
      const std::string text = make_advanced_banner_description(
          s, registered ? registered->description : "", layers_of(stack));
      stack.meta().set_string("description", text);
      return text;
    });
    s.registry().register_craft_item(def);
    if (game.doc) game.doc->add_entry_alias("nodes", kStandingBanner, "craftitems", def.name);
    const char* w = c.wool;
    // Six wool of the banner's colour in two rows, with a stick below the middle column.
    s.crafting().register_craft(
        engine::CraftRecipe::shaped(def.name, {{w, w, w}, {w, w, w}, {"", "vkr_core:stick", ""}}));
  }
  s.crafting().register_craft(engine::CraftRecipe::fuel("group:banner", 15));
}

void register_entities(engine::Server& s) {
  // The kinds carry the block names on purpose of lookup: add_entity spawns by block name and
  // destruct_banner filters by it.
  for (const char* name : {kStandingBanner, kHangingBanner}) {
    engine::EntityKind kind;
    kind.initial_properties.physical = false;
    kind.initial_properties.collide_with_objects = false;
    // Not pointable, so that pointing reaches the block, whose handlers do the digging and
    // respawning.
    kind.initial_properties.pointable = false;
    kind.initial_properties.visual = "mesh";
    kind.initial_properties.mesh =
        std::string(name) == kHangingBanner ? "qbx_banner_hanging.b3d" : "qbx_banner.b3d";
    kind.initial_properties.visual_size = {2.499, 2.499, 2.499};
    kind.initial_properties.textures = {"vkr_banners_banner_base.png"};
    kind.on_activate = [&s](engine::Entity& self, const std::string& saved, double) {
      // The load rule may have added the banner's entity while this one's section was
      // loaded but not yet active: the first one active stays. (Only entities of the same
      // kind count: a hanging banner above a standing one has its entity close by.)
      for (const engine::ObjectRef& other : entities_near(s, self.get_pos(), {self.kind_name()}))
        if (other->id() != self.id()) {
          self.remove();
          return;
        }
      self.set_armor({{"immortal", 1}});
      // Without saved data the look is left to add_entity, which sets it right after spawning.
      if (!saved.empty()) {
        const std::optional<engine::Value> record = engine::deserialize(saved);
        if (record && record->is_table()) {
          std::vector<Layer> layers;
          // The saved record nests the layers as a table, while the entity field and read_layers
          // work on text, so the table is turned back into text first.
          if (const std::optional<std::string> text = engine::serialize(record->get(kLayersField)))
            layers = read_layers(*text);
          set_textures(self, record->get(kBaseColorField).as_string(""), layers);
        } else {
          // The entity stays with the initial texture of its kind and is still animated.
          s.log().warning("[vkr_banners] Unreadable banner entity data: " + saved);
        }
      }
      engine::Animation swing;
      swing.from = 0;
      swing.to = 80;
      swing.speed = 25;
      swing.loop = true;
      self.set_animation(swing);
    };
    // Counterpart of the restoring code above; both must use the same two keys. Layer text that is
    // empty or unreadable is saved as an empty table, which restores as no layers.
    kind.get_saved_data = [](engine::Entity& self) -> std::string {
      engine::Value record = engine::Value::table();
      record.set(kBaseColorField, self.field(kBaseColorField).as_string(""));
      const std::optional<engine::Value> layers =
          engine::deserialize(self.field(kLayersField).as_string(""));
      record.set(kLayersField, layers && layers->is_table() ? *layers : engine::Value::table());
      return engine::serialize(record).value_or("");
    };
    s.entities().register_entity(name, std::move(kind));
  }
}

}  // namespace

void load_vkr_banners(Game& game) {
  engine::Server& s = game.server();
  register_items(game);
  register_blocks(game);
  register_entities(s);
  vkr_banners::register_patterns(game);

  engine::LoadRule respawn;
  respawn.name = "vkr_banners:respawn_entities";
  respawn.label = "Respawn banner entities";
  respawn.nodes = {kStandingBanner, kHangingBanner};
  // Runs on every load, not once per block, so an entity lost at any time is replaced. Repeating
  // it is harmless, since respawn_entity stops when it finds one.
  respawn.run_at_every_load = true;
  respawn.action = [&s](v3i pos, const engine::Node&, double) { respawn_entity(s, pos); };
  s.rules().register_load_rule(std::move(respawn));
}

}  // namespace survival
