// Doors: the door item's placement of the two closed halves, the toggle that turns both
// halves a quarter turn, the right-click and signal handlers and the removal of the other
// half.
#include <memory>
#include <tuple>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_doors/vkr_doors.h"
#include "survival/ITEMS/vkr_doors/vkr_doors_parts.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;

namespace {

// One door's names and sounds, shared by the handlers of its halves.
struct Door {
  // Block names of the four halves: b is the lower and t the upper half, 1 the closed and 2 the
  // open state.
  std::string b1, t1, b2, t2;
  // An empty name means silence, because play_at returns early on it.
  std::string sound_open, sound_close;
  bool only_placer_can_open = false;
};

// The panel: the cell's width and height, 3/16 of its depth along its -Z side.
engine::NodeBox panel() {
  // In sixteenths the depth runs from -8 to -5, which gives the thickness of 3.
  return engine::NodeBox::fixed_boxes({{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -5.0f / 16}}});
}

// Guards both digging and right-clicks. With the restriction on, a player passes only if the
// block's metadata names them, so a half without metadata refuses every player. Placement writes
// the owner into both halves, so either one can be asked.
bool owner_passes(engine::Server& s, const Door& door, v3i pos, const engine::ObjectRef& who) {
  if (!door.only_placer_can_open) return true;
  const engine::Player* player = engine::player_of(who);
  if (!player) return true;  // the automatic dig of the other half
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  return meta && meta->get_string(vkr_doors::kOwner) == player->name();
}

// Whether the door counts as open before a toggle: its metadata, or, without the key, its
// block (an open pair set without metadata is open).
bool reads_open(engine::Server& s, v3i pos, const Node& node, const Door& door) {
  // Callers must ask before they replace the block, since the fallback judges by the name of the
  // node they pass in.
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  if (meta && meta->contains(vkr_doors::kIsOpen)) return meta->get_int(vkr_doors::kIsOpen) == 1;
  return node.name == door.b2 || node.name == door.t2;
}

// Replaces the block at pos, keeping its metadata.
void replace_keeping_meta(engine::Server& s, v3i pos, const Node& node) {
  engine::Map& map = s.map();
  const engine::BlockMeta* old = map.find_meta(pos);
  // Taken as a table before the write and put back after it, so the owner, the open flag and keys
  // set by others survive a toggle. The old pointer is not used once the block has been replaced.
  const engine::Value saved = old ? old->to_table() : engine::Value();
  map.set_block(pos, node);
  if (!saved.is_nil())
    if (engine::BlockMeta* meta = map.meta(pos)) meta->from_table(saved);
}

// The toggle of the half at pos: `dir` +1 for the lower half (partner above), -1 for the
// upper one; `turn` +1 opens, -1 closes.
void toggle(engine::Server& s, const Door& door, v3i pos, int dir, const std::string& partner_name,
            const std::string& self_new, const std::string& partner_new, int turn) {
  engine::Map& map = s.map();
  const v3i partner_pos = pos + v3i{0, dir, 0};
  const Node partner = map.get_block(partner_pos);
  // A half whose partner is missing or in the other state is left as it is, with no sound and no
  // change to its metadata.
  if (partner.name != partner_name) return;
  const Node self = map.get_block(pos);
  // Must come before the two replacements, because without the metadata key the answer depends on
  // the block that still stands here.
  const bool was_open = reads_open(s, pos, self, door);
  // Both halves take their new direction from the partner, which also brings them back in line if
  // they differed. Adding 4 keeps the sum from going negative: closing from 0 gives (0 - 1 + 4) %
  // 4 = 3, and opening from 3 gives (3 + 1 + 4) % 4 = 0.
  const uint8_t facing = static_cast<uint8_t>((partner.state % 4 + turn + 4) % 4);
  replace_keeping_meta(s, partner_pos, Node{partner_new, partner.light, facing});
  replace_keeping_meta(s, pos, Node{self_new, self.light, facing});
  // The flag goes to both halves so that the next toggle reads the same state whichever one is
  // acted on.
  for (v3i at : {pos, partner_pos})
    if (engine::BlockMeta* meta = map.meta(at)) meta->set_int(vkr_doors::kIsOpen, was_open ? 0 : 1);
  // The sound follows the recorded state, while the new blocks follow the half's name.
  vkr_doors::play_at(s, was_open ? door.sound_close : door.sound_open, pos, 0.5, 16);
}

// The four toggles, by the half acted on.
void toggle_half(engine::Server& s, const Door& door, v3i pos, const std::string& half) {
  // The name of the half alone picks the direction. For b1 the partner t1 must stand above, the
  // pair becomes b2 and t2, and the facing goes up by one; b2 undoes exactly that. Any other name
  // does nothing.
  if (half == door.b1)
    toggle(s, door, pos, +1, door.t1, door.b2, door.t2, +1);
  else if (half == door.t1)
    toggle(s, door, pos, -1, door.b1, door.t2, door.b2, +1);
  else if (half == door.b2)
    toggle(s, door, pos, +1, door.t2, door.b1, door.t1, -1);
  else if (half == door.t2)
    toggle(s, door, pos, -1, door.b2, door.t1, door.b1, -1);
}

// Every path returns a stack. A refused placement hands it back unchanged, before any block has
// been written.
std::optional<engine::ItemStack> place_door(Game& game, const Door& door,
                                            const engine::Sounds& sounds, engine::ItemStack stack,
                                            const engine::ObjectRef& placer,
                                            const engine::PointedThing& pointed) {
  engine::Server& s = game.server();
  engine::Player* player = engine::player_of(placer);
  if (!pointed.is_node() || !player) return stack;
  const engine::Registry& reg = s.registry();
  const Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);
  // A replaceable block that is pointed at, such as tall grass, gives its own cell to the lower
  // half; otherwise the door starts in the cell in front of the pointed face.
  const v3i bottom = under_def && under_def->replaceable ? pointed.under : pointed.above;
  const v3i top = bottom + v3i{0, 1, 0};
  // The door refuses a protected cell without recording a violation.
  if (s.interact().is_protected(bottom, player->name()) ||
      s.interact().is_protected(top, player->name()))
    return stack;
  // The pointed block's own right-click goes first, so a door in hand does not stop a player from
  // using it; sneaking skips this and places the door.
  if (under_def && under_def->on_right_click && !player->controls().sneak) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> r = handler(pointed.under, under, placer, stack, pointed);
    // A handler that returns no stack leaves the door stack as it was.
    return r ? r : std::optional<engine::ItemStack>(stack);
  }
  for (v3i cell : {bottom, top}) {
    // Both cells must be free before either is written, so no half door is left behind. A block
    // without a definition counts as occupied.
    const engine::NodeDef* def = reg.block(s.map().get_block(cell).name);
    if (!def || !def->replaceable) return stack;
  }
  const uint8_t facing = engine::dir_to_facing(player->look_dir());
  // Read before the writes below, because the place hooks are told what stood in each cell.
  const Node old_bottom = s.map().get_block(bottom), old_top = s.map().get_block(top);
  const Node lower{door.b1, 0, facing}, upper{door.t1, 0, facing};
  s.map().set_block(bottom, lower);
  s.map().set_block(top, upper);
  // The place sound is optional and carries 32, twice as far as the 16 of a toggle.
  if (auto place = sounds.find("place"); place != sounds.end())
    vkr_doors::play_at(s, place->second.name, bottom, place->second.gain, 32);
  for (v3i cell : {bottom, top}) {
    engine::BlockMeta* meta = s.map().meta(cell);
    if (!meta) continue;
    // Written to both halves, as owner_passes looks only at the half it is given.
    if (door.only_placer_can_open) meta->set_string(vkr_doors::kOwner, player->name());
    meta->set_int(vkr_doors::kIsOpen, 0);
  }
  // The hooks see the stack as it was before one door is taken. With three doors in hand they get
  // 3, and the caller gets 2 back.
  const engine::ItemStack used = stack;
  if (!s.settings().get_bool("creative_mode", false)) stack.take(1);
  // The place hooks of an ordinary placement, for each half with its own copies.
  const auto hooks = s.interact().place_hooks();
  // Runs only after both halves and their metadata are in place, so a hook called for the lower
  // half already finds the complete door. The upper cell needs its own round for neighbours beside
  // it, such as a wall, to react.
  for (const auto& [cell, node, old] :
       {std::tuple{bottom, lower, old_bottom}, std::tuple{top, upper, old_top}})
    for (const auto& hook : hooks) {
      const engine::PointedThing copy = pointed;
      hook(cell, node, placer, old, used, copy);
    }
  return stack;
}

}  // namespace

void vkr_doors::play_at(engine::Server& s, const std::string& sound, v3i pos, double gain,
                        double distance) {
  if (sound.empty()) return;
  engine::SoundParams params;
  params.pos = engine::v3f(pos);
  params.distance = distance;
  s.screens().play_sound({sound, gain}, params);
}

// Turns one definition into an item that places the door and four blocks for its halves. The
// definition is changed on the way: groups, sounds and help texts are filled in. The checks come
// first, so a definition that throws has registered nothing.
void VkrDoors::register_door(const std::string& name, DoorDefinition& def) {
  engine::Server& s = game_.server();
  if (!def.groups) throw engine::RegistrationError("[vkr_doors] door " + name + ": no groups");
  // Only the front texture is required; an empty side texture falls back to the front further
  // down.
  if (def.tiles_bottom[0].empty() || def.tiles_top[0].empty())
    throw engine::RegistrationError("[vkr_doors] door " + name + ": no tiles");
  // A reference into the caller's definition. These groups go to the four halves, while the item
  // gets a set of its own.
  engine::Groups& groups = *def.groups;
  groups["not_in_creative_inventory"] = 1;
  groups["dig_by_piston"] = 1;
  groups["door"] = 1;
  groups["ohmlink_ignore_opaque_dig"] = 1;
  // Only a sound that was not set gets the default. One set to empty text stays empty and makes
  // the door silent.
  if (!def.sound_open) def.sound_open = "doors_door_open";
  if (!def.sound_close) def.sound_close = "doors_door_close";
  if (!def.longdesc)
    def.longdesc =
        def.only_redstone_can_open
            ? "This door is a 2-block high barrier which can only be opened by redstone "
              "power, not by hand."
            : "This door is a 2-block high barrier which can be opened or closed by hand "
              "or by redstone power.";
  if (!def.usagehelp)
    def.usagehelp = def.only_redstone_can_open
                        ? "To open or close this door, send a redstone signal to its bottom half."
                        : "To open or close this door, rightclick it or send a redstone signal to "
                          "its bottom half.";

  // Shared because the handlers below hold it by value and run long after this function has
  // returned.
  auto door = std::make_shared<Door>();
  door->b1 = name + "_b_1";
  door->t1 = name + "_t_1";
  door->b2 = name + "_b_2";
  door->t2 = name + "_t_2";
  door->sound_open = *def.sound_open;
  door->sound_close = *def.sound_close;
  door->only_placer_can_open = def.only_placer_can_open;
  const engine::Sounds sounds = def.sounds.value_or(engine::Sounds{});

  engine::ItemDef item;
  // The item is not itself a block; on_place is what puts the two halves into the world.
  item.kind = engine::ItemKind::Craft;
  item.name = name;
  item.description = def.description;
  item.inventory_image = def.inventory_image;
  item.stack_max = 64;
  item.groups = {{"ohmlink_conductor_craftable", 1}, {"deco_block", 1}};
  doc_items::kLongdesc.set(item, *def.longdesc);
  doc_items::kUsagehelp.set(item, *def.usagehelp);
  // The handler captures the Game object through this reference rather than this VkrDoors, so the
  // Game has to outlive the registered item.
  Game& game = game_;
  item.on_place = [&game, door, sounds](engine::ItemStack stack, const engine::ObjectRef& placer,
                                        const engine::PointedThing& pointed) {
    return place_door(game, *door, sounds, std::move(stack), placer, pointed);
  };
  s.registry().register_craft_item(std::move(item));

  struct Half {
    const std::string* name;
    bool lower, open;
  };
  const Half halves[] = {{&door->b1, true, false},
                         {&door->t1, false, false},
                         {&door->b2, true, true},
                         {&door->t2, false, true}};
  for (const Half& h : halves) {
    engine::NodeDef n;
    n.name = *h.name;
    n.drawtype = "nodebox";
    const std::array<std::string, 2>& tiles = h.lower ? def.tiles_bottom : def.tiles_top;
    // Doors given a single texture show it on their edges too.
    const std::string side = tiles[1].empty() ? tiles[0] : tiles[1];
    // Both large faces show the front, one of them mirrored; the open halves swap which.
    const std::string front = tiles[0], mirrored = tiles[0] + "^[transformFX";
    n.tiles = {
        "blank.png", "blank.png", side, side, h.open ? front : mirrored, h.open ? mirrored : front};
    // The faces where the two halves meet are blank.
    n.tiles[h.lower ? 1 : 0] = side;
    n.carries_light = true;
    n.sunlight_passes = true;
    n.state_mode = engine::StateMode::Facing;
    n.ground_content = false;
    n.box = (h.lower ? def.node_box_bottom : def.node_box_top).value_or(panel());
    n.selection_box =
        (h.lower ? def.selection_box_bottom : def.selection_box_top).value_or(panel());
    n.groups = groups;
    n.sounds = sounds;
    // Only the lower half drops the item, so a pair yields one door and not two.
    n.drop = h.lower ? name : std::string();
    if (def.hardness) vkr_autogroup::kHardness.set(n, *def.hardness);
    if (def.blast_resistance) vkr_autogroup::kBlastResistance.set(n, *def.blast_resistance);
    // The halves get no help entry of their own; the alias at the end of the loop leads from each
    // to the item's entry.
    doc_items::kCreateEntry.set(n, false);
    const std::string half = *h.name;
    n.can_dig = [&s, door](v3i pos, const engine::ObjectRef& digger) {
      return owner_passes(s, *door, pos, digger);
    };
    if (!def.only_redstone_can_open)
      n.on_right_click = [&s, door, half](
                             v3i pos, const Node&, const engine::ObjectRef& clicker,
                             engine::ItemStack stack,
                             const engine::PointedThing&) -> std::optional<engine::ItemStack> {
        // When the owner check fails the click still returns the stack, so it counts as handled
        // but changes nothing.
        if (owner_passes(s, *door, pos, clicker)) toggle_half(s, *door, pos, half);
        return stack;
      };
    // Removing one half removes the other: the upper half quietly, the lower half by a
    // dig without a digger, which drops the door.
    const std::string keep =
        h.lower ? (h.open ? door->b1 : door->b2) : (h.open ? door->t1 : door->t2);
    // For the closed lower half, keep is the open lower half and other is the closed upper one.
    // Comparing with the exact state means a partner in the other state is not removed.
    const std::string other =
        h.lower ? (h.open ? door->t2 : door->t1) : (h.open ? door->b2 : door->b1);
    const bool lower = h.lower;
    n.after_destruct = [&s, keep, other, lower](v3i pos, const Node&) {
      // The same half in its other state now stands here, so this was a toggle and the partner
      // must stay.
      if (s.map().get_block(pos).name == keep) return;
      const v3i at = pos + v3i{0, lower ? 1 : -1, 0};
      // This also ends the chain: when the partner's removal calls its own handler, that one finds
      // this cell without its half and stops.
      if (s.map().get_block(at).name != other) return;
      if (lower)
        s.map().remove_block(at);
      else
        s.interact().dig_block(at);
    };
    ohmlinks::Effector effector;
    // May be null. The power checks below are then skipped, and the door closes as soon as it is
    // told that power went off.
    Ohmlink* signals = game_.ohmlink.get();
    // Closed halves react only to power arriving and open halves only to power leaving. A door
    // closed by hand while powered therefore stays closed until a new signal comes.
    if (!h.open) {
      // Power on either half opens the door (the upper half toggles the lower one).
      effector.action_on = [&s, door, lower](v3i pos, const Node&, const engine::Value&) {
        // Signals go straight to the toggle and do not ask for the owner.
        if (lower)
          toggle_half(s, *door, pos, door->b1);
        else if (s.map().get_block(pos - v3i{0, 1, 0}).name == door->b1)
          toggle_half(s, *door, pos - v3i{0, 1, 0}, door->b1);
      };
    } else {
      // It closes only when neither half is powered any longer.
      effector.action_off = [&s, door, lower, signals](v3i pos, const Node&, const engine::Value&) {
        const v3i up{0, 1, 0};
        auto close_lower = [&](v3i low) {
          // Checks the upper half only. The lower one is known to be without power by then, either
          // because its own signal just ended or because the upper half's branch has checked it.
          if (signals && signals->is_powered(low + up).powered()) return;
          toggle_half(s, *door, low, door->b2);
        };
        if (lower) return close_lower(pos);
        const v3i low = pos - up;
        // The upper half lost its power, but a lower half that is still powered holds the door
        // open.
        if (signals && signals->is_powered(low).powered()) return;
        if (s.map().get_block(low).name == door->b2) close_lower(low);
      };
    }
    ohmlinks::SignalDef sig;
    sig.effector = std::move(effector);
    ohmlinks::kOhmlinks.set(n, sig);
    s.registry().register_block(std::move(n));
    if (game_.doc) game_.doc->add_entry_alias("craftitems", name, "nodes", half);
  }
}

}  // namespace survival
