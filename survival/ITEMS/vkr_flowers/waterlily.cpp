// The lily pad: set on the top face of a water source, ice or frosted ice, facing a
// random way.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_flowers/flowers_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kLily = "vkr_flowers:waterlily";

// A water source, ice or frosted ice carries a lily pad on its top.
bool carries_lily(const engine::NodeDef& def) {
  // Flowing water fails the source test, and a source of another liquid fails for want of the
  // water group. Plain ice is matched by name, frosted ice by any non-zero rating.
  return (def.liquid.kind == engine::LiquidKind::Source && def.group("water") != 0) ||
         def.name == "vkr_core:ice" || def.group("frosted_ice") != 0;
}

// Each refusal returns the stack as it came. The protection test comes after the face and cell
// tests, so a violation is recorded only for a pad that could otherwise be set.
std::optional<engine::ItemStack> place_lily(Game& game, engine::ItemStack stack,
                                            const engine::ObjectRef& placer,
                                            const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* u = reg.block(under.name);
  if (!u) return stack;
  const engine::Player* player = engine::player_of(placer);
  // The pointed block's own right-click goes first unless the player sneaks, and then no pad is
  // set. A handler that returns nothing leaves the stack as it was. A placer that is not a player
  // skips this step.
  if (player && !player->controls().sneak && u->on_right_click) {
    auto handler = u->on_right_click;
    std::optional<engine::ItemStack> r = handler(pointed.under, under, placer, stack, pointed);
    return r ? *r : stack;
  }
  const engine::v3i a = pointed.above;
  const engine::NodeDef* above = reg.block(map.get_block(a).name);
  // Equal x and z rule out the four side faces: under (4,1,7) with above (4,2,7) passes, with
  // above (5,1,7) it does not.
  const bool vertical = a.x == pointed.under.x && a.z == pointed.under.z;
  // The liquid test matters because a cell may be replaceable and still hold water; a source with
  // more water on top of it takes no pad.
  if (!vertical || !carries_lily(*u) || !above || !above->replaceable ||
      above->group("liquid") != 0)
    return stack;
  const std::string name = placer ? placer->player_name() : std::string();
  if (s.interact().is_protected(a, name)) {
    s.interact().record_protection_violation(a, name);
    return stack;
  }
  // The last field is the facing, drawn from 0 to 3, which StateMode::Facing turns into a
  // rotation.
  map.set_block(a, engine::Node{kLily, 0, static_cast<uint8_t>(s.random().next_int(0, 3))});
  const engine::ItemDef& item = reg.item_definition(kLily);
  // A definition with no "place" sound sets the pad silently.
  if (auto sound = item.sounds.find("place"); sound != item.sounds.end()) {
    engine::SoundParams at;
    at.pos = engine::v3f(a);
    s.screens().play_sound(engine::SoundSpec{sound->second.name, 1.0, sound->second.pitch}, at);
  }
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

}  // namespace

void register_waterlily(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_flowers");
  engine::NodeDef def;
  def.name = kLily;
  def.description = tr("Lily Pad");
  def.drawtype = "nodebox";
  def.tiles = {"flowers_waterlily.png", "flowers_waterlily.png^[transformFY"};
  def.inventory_image = "flowers_waterlily.png";
  def.wield_image = "flowers_waterlily.png";
  // The pad is 1/64 thick and floats 1/64 above the cell's floor. The selection box below ends at
  // the same top, 1/32 up, but starts at the floor and is 1/16 narrower on each side.
  def.box = engine::NodeBox::fixed_boxes(
      {engine::Box{{-0.5, -0.5 + 1.0 / 64, -0.5}, {0.5, -0.5 + 2.0 / 64, 0.5}}});
  def.selection_box = engine::NodeBox::fixed_boxes(
      {engine::Box{{-7.0 / 16, -0.5, -7.0 / 16}, {7.0 / 16, -0.5 + 1.0 / 32, 7.0 / 16}}});
  def.state_mode = engine::StateMode::Facing;
  // Without this the pointer would pass through water, and place_lily would never be given a water
  // source.
  def.points_at_liquids = true;
  def.sunlight_passes = true;
  def.carries_light = true;
  def.groups = {{"dig_immediate", 3},        {"plant", 1},         {"dig_by_water", 1},
                {"destroy_by_lava_flow", 1}, {"dig_by_piston", 1}, {"deco_block", 1}};
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  def.node_placement_prediction = "";
  doc_items::kLongdesc.set(def, tr("A lily pad is a flat plant block which can be walked on. "
                                   "They can be placed on water sources, ice and frosted ice."));
  def.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                         const engine::PointedThing& pointed) {
    return place_lily(game, std::move(stack), placer, pointed);
  };
  s.registry().register_block(std::move(def));
}

}  // namespace survival
