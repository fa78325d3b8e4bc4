// The fence and gate registrations: a post with rails toward the neighbours it joins, and
// a gate of two blocks whose toggle writes its state into its metadata.
#include <memory>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_fences/vkr_fences.h"
#include "survival/game.h"

namespace survival {

using engine::Box;
using engine::Node;
using engine::v3i;

namespace {

// Builds fences and gates for any package that supplies a name, a texture and material values. A
// fence is one block whose rails appear toward the neighbours it joins. A gate is a closed and an
// open block that share one Gate record; right-clicks and redstone signals both end in
// toggle_gate, which swaps one block for the other and notes the new state in the metadata. The
// box functions hold the shapes, and register_fence_and_fence_gate makes a matching set under one
// id.
constexpr float kU = 1.0f / 16;  // a sixteenth of a block

// A box given in sixteenths from the cell centre.
Box px(float x1, float y1, float z1, float x2, float y2, float z2) {
  // The cell runs from -8 to 8 on each axis, so -8 becomes -0.5 and a post from -2 to 2 is a
  // quarter of a block wide.
  return Box{{x1 * kU, y1 * kU, z1 * kU}, {x2 * kU, y2 * kU, z2 * kU}};
}

engine::NodeBox fence_box() {
  engine::NodeBox b;
  b.type = engine::NodeBox::Type::Connected;
  // The post is always present, while the lists below are used only for a joined side. Left and
  // right are -X and +X, front and back are -Z and +Z. Each side has an upper bar from 4 to 7 and
  // a lower one from -2 to 1, reaching from the post to the cell's edge.
  b.fixed = {px(-2, -8, -2, 2, 8, 2)};
  b.connect["left"] = {px(-8, 4, -1, -2, 7, 1), px(-8, -2, -1, -2, 1, 1)};
  b.connect["right"] = {px(2, 4, -1, 8, 7, 1), px(2, -2, -1, 8, 1, 1)};
  b.connect["front"] = {px(-1, 4, -8, 1, 7, -2), px(-1, -2, -8, 1, 1, -2)};
  b.connect["back"] = {px(-1, 4, 2, 1, 7, 8), px(-1, -2, 2, 1, 1, 8)};
  return b;
}

// To walkers the post and its bars reach 1.01 above the cell centre.
engine::NodeBox fence_collision() {
  constexpr float top = 1.01f;
  engine::NodeBox b;
  b.type = engine::NodeBox::Type::Connected;
  // The post stands on the cell floor at -0.5, so its top is 1.51 above the ground, too high for a
  // simple jump. The arms are single slabs that also fill the gap between the two bars, and they
  // are as thick as the post rather than as thin as the drawn rails.
  b.fixed = {Box{{-2 * kU, -0.5f, -2 * kU}, {2 * kU, top, 2 * kU}}};
  b.connect["left"] = {Box{{-0.5f, -2 * kU, -2 * kU}, {-2 * kU, top, 2 * kU}}};
  b.connect["right"] = {Box{{2 * kU, -2 * kU, -2 * kU}, {0.5f, top, 2 * kU}}};
  b.connect["front"] = {Box{{-2 * kU, -2 * kU, -0.5f}, {2 * kU, top, -2 * kU}}};
  b.connect["back"] = {Box{{-2 * kU, -2 * kU, 2 * kU}, {2 * kU, top, 0.5f}}};
  return b;
}

std::vector<Box> gate_closed_boxes() {
  // The gate lies along X and is two sixteenths thick. Its halves mirror each other and meet at x
  // = 0, where the two middle posts touch.
  return {px(-8, -3, -1, -6, 8, 1), px(6, -3, -1, 8, 8, 1),    // end posts
          px(-2, -2, -1, 0, 7, 1),  px(0, -2, -1, 2, 7, 1),    // middle posts
          px(-6, 4, -1, -2, 7, 1),  px(-6, -2, -1, -2, 1, 1),  // rails
          px(2, 4, -1, 6, 7, 1),    px(2, -2, -1, 6, 1, 1)};
}

std::vector<Box> gate_open_boxes() {
  // The end posts stay where they are in the closed gate and act as hinges. The rails now run from
  // z = 1 to 8 behind them, and the former middle posts stand at z = 6 to 8.
  return {px(-8, -3, -1, -6, 8, 1), px(6, -3, -1, 8, 8, 1),   // end posts
          px(-8, 4, 1, -6, 7, 8),   px(-8, -2, 1, -6, 1, 8),  // the halves turned toward +Z
          px(6, 4, 1, 8, 7, 8),     px(6, -2, 1, 8, 1, 8),
          px(-8, -2, 6, -6, 7, 8),  px(6, -2, 6, 8, 7, 8)};
}

std::string icon(const std::string& texture, const char* mask) {
  // The mask is laid over the texture, and then every pixel of the colour 255,126,126 is made
  // transparent, which leaves the fence shape filled with the material. A texture that itself
  // holds this exact colour would get holes there too.
  return texture + "^" + mask + "^[makealpha:255,126,126";
}

// One record serves both blocks of a gate. The gains given here are replaced by the caller's
// values in register_fence_gate.
struct Gate {
  std::string closed, open;
  std::string sound_open, sound_close;
  double gain_open = 0.3, gain_close = 0.3;
};

// The toggle: the state from the metadata (or, without the key, from the block), the
// other block, its sound and the new state.
void toggle_gate(engine::Server& s, const Gate& gate, v3i pos) {
  engine::Map& map = s.map();
  const Node node = map.get_block(pos);
  const engine::BlockMeta* meta = map.find_meta(pos);
  // Here open means the state before the toggle. A stored state wins over the block name; the name
  // decides only when the key is absent.
  const bool open = meta && meta->contains(vkr_fences::kState)
                        ? meta->get_int(vkr_fences::kState) == 1
                        : node.name == gate.open;
  engine::SoundParams params;
  params.pos = engine::v3f(pos);
  params.distance = 10;
  // The sound belongs to the coming state, so a gate that is open now plays its closing sound.
  s.screens().play_sound(
      {open ? gate.sound_close : gate.sound_open, open ? gate.gain_close : gate.gain_open}, params);
  // Light and state byte are carried over, so the gate keeps facing the same way.
  map.set_block(pos, Node{open ? gate.closed : gate.open, node.light, node.state});
  // Written after the swap, so that this is the last word on the state, even after the closed
  // block's construct handler has written 0. An open gate ends as the closed block with 0, a
  // closed one as the open block with 1.
  if (engine::BlockMeta* m = map.meta(pos)) m->set_int(vkr_fences::kState, open ? 0 : 1);
}

}  // namespace

std::string VkrFences::register_fence(const std::string& id, const std::string& fence_name,
                                      const std::string& texture, const engine::Groups& groups,
                                      double hardness, double blast_resistance,
                                      const std::vector<std::string>& connects_to,
                                      const engine::Sounds& sounds) {
  engine::Server& s = game_.server();
  // The prefix is the package that is loading now, so another package's fences get names of its
  // own, while the help text is still translated under vkr_fences.
  const std::string name = s.current_package() + ":" + id;
  engine::NodeDef n;
  n.name = name;
  n.description = fence_name;
  n.drawtype = "nodebox";
  n.tiles = {texture};
  n.inventory_image = n.wield_image = icon(texture, "vkr_fences_fence_mask.png");
  n.carries_light = true;
  n.sunlight_passes = true;
  n.ground_content = false;
  n.stack_max = 64;
  // The caller's groups are copied first and the fence's own added after; the other order would
  // wipe them out.
  n.groups = groups;
  n.groups["fence"] = 1;
  n.groups["deco_block"] = 1;
  // Besides the caller's list, a fence joins solid blocks, gates and its own kind. It does not
  // join the whole fence group, so two different fences connect only if connects_to says so.
  n.joins = connects_to;
  for (const char* j : {"group:solid", "group:fence_gate"}) n.joins.push_back(j);
  n.joins.push_back(name);
  n.join_sides = {"front", "back", "left", "right"};
  n.box = fence_box();
  n.collision_box = fence_collision();
  n.sounds = sounds;
  vkr_autogroup::kHardness.set(n, hardness);
  vkr_autogroup::kBlastResistance.set(n, blast_resistance);
  doc_items::kLongdesc.set(
      n, s.translator("vkr_fences")("Fences are structures which block the way. Fences will "
                                    "connect to each other and solid blocks. They cannot be "
                                    "jumped over with a simple jump."));
  s.registry().register_block(std::move(n));
  return name;
}

std::pair<std::string, std::string> VkrFences::register_fence_gate(
    const std::string& id, const std::string& fence_gate_name, const std::string& texture,
    const engine::Groups& groups, double hardness, double blast_resistance,
    const engine::Sounds& sounds, const std::string& sound_open, const std::string& sound_close,
    double sound_gain_open, double sound_gain_close) {
  engine::Server& s = game_.server();
  const engine::Translator tr = s.translator("vkr_fences");
  // The handlers of both blocks keep this record alive after the function returns. They hold the
  // server by plain reference, so the server must outlive the registered blocks.
  auto gate = std::make_shared<Gate>();
  gate->closed = s.current_package() + ":" + id + "_gate";
  gate->open = gate->closed + "_open";
  gate->sound_open = sound_open;
  gate->sound_close = sound_close;
  gate->gain_open = sound_gain_open;
  gate->gain_close = sound_gain_close;

  // The closed block is built first, then the open one. What they share is set at the top of the
  // loop, and the branch below holds the differences.
  for (const bool open : {false, true}) {
    engine::NodeDef n;
    n.name = open ? gate->open : gate->closed;
    n.drawtype = "nodebox";
    n.tiles = {texture};
    n.carries_light = true;
    n.sunlight_passes = true;
    n.ground_content = false;
    n.state_mode = engine::StateMode::Facing;
    n.groups = groups;
    n.groups["fence_gate"] = 1;
    n.groups["deco_block"] = 1;
    n.groups["ohmlink_ignore_opaque_dig"] = 1;
    n.sounds = sounds;
    vkr_autogroup::kHardness.set(n, hardness);
    vkr_autogroup::kBlastResistance.set(n, blast_resistance);
    // Both states use the closed outline for pointing, so an open gate can be clicked where it
    // stood.
    n.selection_box = engine::NodeBox::fixed_boxes({px(-8, -3, -1, 8, 8, 1)});
    auto run = [&s, gate](v3i pos, const Node&, const engine::Value&) {
      toggle_gate(s, *gate, pos);
    };
    ohmlinks::Effector effector;
    if (open) {
      n.blocks_movement = false;
      n.box = engine::NodeBox::fixed_boxes(gate_open_boxes());
      // An empty list lets walkers pass through. The open block also drops the closed one, so
      // opening a gate does not change what is picked up.
      n.collision_box = engine::NodeBox::fixed_boxes({});
      n.drop = gate->closed;
      n.groups["not_in_creative_inventory"] = 1;
      doc_items::kCreateEntry.set(n, false);
      // The open gate reacts only to a signal going off and the closed one only to a signal coming
      // on. The shared toggle therefore closes in the first case and opens in the second, and a
      // repeated signal does not flip the gate back.
      effector.action_off = run;
    } else {
      n.description = fence_gate_name;
      n.stack_max = 64;
      n.inventory_image = n.wield_image = icon(texture, "vkr_fences_fence_gate_mask.png");
      n.box = engine::NodeBox::fixed_boxes(gate_closed_boxes());
      // The top at 1.0 is one and a half blocks above the cell floor, which is why a closed gate
      // can't be jumped over. The box is twice as thick as the drawn gate.
      n.collision_box =
          engine::NodeBox::fixed_boxes({Box{{-0.5f, -3 * kU, -2 * kU}, {0.5f, 1.0f, 2 * kU}}});
      // Gives a new gate its stored state, closed, so the first toggle opens it.
      n.on_construct = [&s](v3i pos) {
        if (engine::BlockMeta* m = s.map().meta(pos)) m->set_int(vkr_fences::kState, 0);
      };
      doc_items::kLongdesc.set(
          n, tr("Fence gates can be opened or closed and can't be jumped over. Fences will "
                "connect nicely to fence gates."));
      doc_items::kUsagehelp.set(n, tr("Right-click the fence gate to open or close it."));
      effector.action_on = run;
    }
    // A click works in both directions, whichever block is there, and gives the held stack back
    // unchanged.
    n.on_right_click = [&s, gate](v3i pos, const Node&, const engine::ObjectRef&,
                                  engine::ItemStack stack,
                                  const engine::PointedThing&) -> std::optional<engine::ItemStack> {
      toggle_gate(s, *gate, pos);
      return stack;
    };
    ohmlinks::SignalDef sig;
    sig.effector = std::move(effector);
    ohmlinks::kOhmlinks.set(n, sig);
    s.registry().register_block(std::move(n));
  }
  // The open block has no help entry of its own and leads to that of the closed one; without the
  // help package this step is skipped.
  if (game_.doc) game_.doc->add_entry_alias("nodes", gate->closed, "nodes", gate->open);
  return {gate->closed, gate->open};
}

std::tuple<std::string, std::string, std::string> VkrFences::register_fence_and_fence_gate(
    const std::string& id, const std::string& fence_name, const std::string& fence_gate_name,
    const std::string& texture_fence, const engine::Groups& groups, double hardness,
    double blast_resistance, const std::vector<std::string>& connects_to,
    const engine::Sounds& sounds, const std::string& sound_open, const std::string& sound_close,
    double sound_gain_open, double sound_gain_close, const std::string& texture_fence_gate) {
  // The id is used for both, so oak_fence in a package p would give p:oak_fence, p:oak_fence_gate
  // and p:oak_fence_gate_open. Groups, hardness, blast resistance and block sounds are the same
  // for fence and gate.
  const std::string fence = register_fence(id, fence_name, texture_fence, groups, hardness,
                                           blast_resistance, connects_to, sounds);
  const auto [closed, open] = register_fence_gate(
      id, fence_gate_name, texture_fence_gate.empty() ? texture_fence : texture_fence_gate, groups,
      hardness, blast_resistance, sounds, sound_open, sound_close, sound_gain_open,
      sound_gain_close);
  return {fence, closed, open};
}

}  // namespace survival
