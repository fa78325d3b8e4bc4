// The frame of the dispenser and the dropper: their three blocks, the stored form with its
// nine slots, the orientation by the placer's look, the guards, the contents thrown out
// when dug and the once-per-world rule that renews the form.
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;

namespace {

// The form's 3 by 3 grid shows this many slots, so the list size and the grid in setup have to
// change together.
constexpr int kSlots = 9;
// Degrees from the horizontal, used with both signs in orientate.
constexpr double kSteepLook = 55;

// The one protection test behind the put, take and move guards. Anyone who is not a player, and a
// null reference too, is checked under the empty name. A refusal is also recorded as a violation,
// so calling this has a side effect.
bool refused(engine::Server& s, v3i pos, const engine::ObjectRef& player) {
  const std::string name = player && player->is_player() ? player->player_name() : "";
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

// Throws each stored stack whole at the cell, moved by -0.5 to 0.5 in steps of 0.1 in x
// and in z.
void throw_contents(engine::Server& s, v3i pos, const engine::Value& old_meta) {
  // The stacks come from the metadata handed over by the dig callback, as item texts under
  // inventory.main, not from the map at pos.
  const engine::Value stacks = old_meta.get(std::string("inventory")).get(std::string("main"));
  for (const engine::Value& text : stacks.list_items()) {
    // Entries that are not text or hold an empty text are passed over; an entry that parses to an
    // empty stack is dropped below as well, so no empty item is spawned.
    if (!text.is_string() || text.as_string().empty()) continue;
    const engine::ItemStack stack = s.registry().make_stack(text.as_string());
    if (stack.is_empty()) continue;
    // The cast keeps the division from being done in whole numbers: a draw of 7 gives 0.7 - 0.5 =
    // 0.2, where integer division would give 0.
    const double a = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    const double b = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    s.entities().spawn_item(engine::v3f(pos) + engine::v3f{a, 0, b}, stack);
  }
}

}  // namespace

// May run repeatedly on the same block: placing, constructing and the load rule all come through
// here, and each run overwrites the form text. Without metadata at pos it does nothing.
void VkrDispensers::setup(v3i pos, const std::string& title) {
  engine::Server& s = game_.server();
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return;
  const engine::Translator tr = s.translator("vkr_dispensers");
  engine::FormBuilder f;
  f.size(9, 8.75)
      .bgimage(0, 0, 9, 8.75, "crafting_inventory_9_slots.png")
      .append(game_.vkr_vars ? game_.vkr_vars->inventory_header : "");
  f.label(0, 0, title);
  f.list("current_block", "main", 3, 0.5, 3, 3);
  f.label(0, 4, tr("Inventory"));
  // The last argument starts this grid at index 9, so it shows indexes 9 to 35 of the player's
  // list; the single row below it shows 0 to 8.
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1);
  f.ring("current_block", "main").ring("current_player", "main");
  meta->set_string("formspec", f.text());
  meta->inventory().set_size("main", kSlots);
}

// Swaps only the block's name and copies light and state, so the form, slots and placer name
// written before it survive. A placer that is not a player leaves the block as it is.
void VkrDispensers::orientate(v3i pos, const engine::ObjectRef& placer, const std::string& up,
                              const std::string& down) {
  const engine::Player* player = engine::player_of(placer);
  if (!player) return;
  const double degrees = player->pitch() * 180 / std::numbers::pi;
  // Exactly 55 degrees stays horizontal, also after the round trip through radians.
  constexpr double kSteep = kSteepLook + 1e-9;
  engine::Map& map = game_.server().map();
  const Node b = map.get_block(pos);
  // A pitch of 56 degrees gives the block named by up, -56 the one named by down, and everything
  // from -55 to 55 keeps the horizontal one.
  if (degrees > kSteep)
    map.swap_block(pos, Node{up, b.light, b.state});
  else if (degrees < -kSteep)
    map.swap_block(pos, Node{down, b.light, b.state});
}

// Any name other than the frame's up and down is treated as horizontal, so the caller has to pass
// a block of this frame.
v3i VkrDispensers::drop_dir(const ContainerFrame& frame, const Node& block) {
  if (block.name == frame.up) return {0, 1, 0};
  if (block.name == frame.down) return {0, -1, 0};
  // Indexed by the facing: 0 throws toward -Z, 1 toward -X, 2 toward +Z and 3 toward +X.
  static constexpr v3i kBackward[] = {{0, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  // The mask keeps the index within the four entries whatever the other state bits hold; a state
  // of 5 reads entry 1.
  return kBackward[block.state & 3];
}

// Collects the indexes of the filled slots first and draws among those, so one draw is enough
// however many slots are empty. A block without metadata also gives -1.
int VkrDispensers::random_slot(v3i pos) {
  engine::Server& s = game_.server();
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  if (!meta) return -1;
  std::vector<int> full;
  for (int i = 0; i < meta->inventory().get_size("main"); ++i)
    if (!meta->inventory().get_stack("main", i).is_empty()) full.push_back(i);
  // Has to come before the draw, whose upper bound would be -1 for an empty list.
  if (full.empty()) return -1;
  // With stacks in slots 0 and 4 the list is {0, 4}, and a draw of 1 returns slot 4.
  return full[static_cast<size_t>(s.random().next(0, static_cast<int64_t>(full.size()) - 1))];
}

// The reduced stack has to be written back to the slot. A caller that still needs the item copies
// it first, as the dropper does with peek(1), because the last one leaves the slot empty.
void VkrDispensers::take_one(v3i pos, int slot) {
  engine::BlockMeta* meta = game_.server().map().meta(pos);
  if (!meta) return;
  engine::ItemStack stack = meta->inventory().get_stack("main", slot);
  stack.take(1);
  meta->inventory().set_stack("main", slot, stack);
}

void VkrDispensers::drop_item(v3i pos, const engine::ItemStack& stack) {
  if (engine::ObjectRef obj = game_.server().entities().spawn_item(engine::v3f(pos), stack))
    obj->set_velocity({0, 0, 0});
}

// The callbacks built here keep this object and the server by pointer or reference, so both have
// to outlive the registered blocks. Title, action and names are copied into them, so the frame
// itself may go away after the call.
void VkrDispensers::register_frame(const ContainerFrame& frame) {
  engine::Server& s = game_.server();
  const std::string title = frame.title;
  for (const std::string& name : {frame.horizontal, frame.up, frame.down}) {
    const bool horizontal = name == frame.horizontal;
    engine::NodeDef d;
    d.name = name;
    d.description = horizontal         ? frame.description
                    : name == frame.up ? frame.description_up
                                       : frame.description_down;
    d.ground_content = false;
    d.sounds = VkrSounds::node_sound_stone_defaults();
    // The container group also matters to droppers: one facing this block tries to move its item
    // into it and never drops the item in front of it.
    d.groups = {{"pickaxey", 1}, {"container", 2}, {"material_stone", 1}};
    vkr_autogroup::kHardness.set(d, 3.5);
    vkr_autogroup::kBlastResistance.set(d, 17.5);
    const std::string top = "default_furnace_top.png", bottom = "default_furnace_bottom.png";
    const std::string side = "default_furnace_side.png";
    const std::string vertical_front = frame.front_texture + "vertical.png";
    if (horizontal) {
      d.state_mode = engine::StateMode::Facing;
      d.tiles = {top, bottom, side, side, side, frame.front_texture + "horizontal.png"};
      doc_items::kLongdesc.set(d, frame.longdesc);
      doc_items::kUsagehelp.set(d, frame.usagehelp);
    } else {
      // Tiles begin with top and bottom, so the front picture goes first for the upward block and
      // second for the downward one.
      d.tiles = name == frame.up
                    ? std::vector<std::string>{vertical_front, bottom, side, side, side, side}
                    : std::vector<std::string>{top, vertical_front, side, side, side, side};
      d.groups["not_in_creative_inventory"] = 1;
      // Digging a vertical block gives back the horizontal item, which can then be placed in any
      // direction again.
      d.drop = engine::Drop(frame.horizontal);
      doc_items::kCreateEntry.set(d, false);
    }
    ohmlinks::SignalDef sig;
    ohmlinks::Effector e;
    // Read without a null check, so game_.ohmlink has to be set before a frame is registered.
    e.rules.list = game_.ohmlink->rules.alldirs;
    e.action_on = [action = frame.action_on](v3i pos, const Node& b, const engine::Value&) {
      action(pos, b);
    };
    sig.effector = e;
    ohmlinks::kOhmlinks.set(d, sig);

    // A block set by a command or a structure gets its form and slots as well.
    d.on_construct = [this, title](v3i pos) { setup(pos, title); };
    d.after_place = [this, title, horizontal, keep = frame.acts_for_placer, frame_up = frame.up,
                     frame_down = frame.down](v3i pos, const engine::ObjectRef& placer,
                                              const engine::ItemStack&,
                                              const engine::PointedThing&) {
      // The form and slots come first, then the placer's name, and the turn comes last, relying on
      // the swap to keep that metadata.
      setup(pos, title);
      // The dispense hooks act on behalf of the player who placed the block.
      if (keep && placer && placer->is_player())
        if (engine::BlockMeta* meta = game_.server().map().meta(pos))
          meta->set_string(vkr_dispensers::kPlacerKey, placer->player_name());
      // A vertical block that is placed directly keeps its direction whatever the look.
      if (horizontal) orientate(pos, placer, frame_up, frame_down);
      return false;
    };
    // The result is the number of items allowed: the whole stack, or 0 when protection refuses.
    d.allow_put = [&s](v3i pos, const std::string&, int, const engine::ItemStack& stack,
                       const engine::ObjectRef& player) {
      return refused(s, pos, player) ? 0 : stack.get_count();
    };
    d.allow_take = d.allow_put;
    d.allow_move = [&s](v3i pos, const std::string&, int, const std::string&, int, int count,
                        const engine::ObjectRef& player) {
      return refused(s, pos, player) ? 0 : count;
    };
    d.after_dig = [&s](v3i pos, const Node&, const engine::Value& old_meta,
                       const engine::ObjectRef&) { throw_contents(s, pos, old_meta); };
    s.registry().register_block(d);
  }

  // Blocks stored earlier keep the form text they were saved with, so this rule visits all three
  // names and runs setup on them.
  s.rules().register_load_rule(
      {.name = frame.load_rule,
       .label = "Update " + frame.title + " formspecs (0.51.0)",
       .nodes = {frame.horizontal, frame.up, frame.down},
       .run_at_every_load = false,
       .action = [this, title, prefix = frame.log_prefix](v3i pos, const Node&, double) {
         setup(pos, title);
         game_.server().log().action(prefix + " Node formspec updated at " + engine::text_of(pos));
       }});

  // The help is optional. The vertical blocks make no entry of their own, so their names lead to
  // the horizontal one's.
  if (game_.doc)
    for (const std::string& alias : {frame.up, frame.down})
      game_.doc->add_entry_alias("nodes", frame.horizontal, "nodes", alias);
}

}  // namespace survival
