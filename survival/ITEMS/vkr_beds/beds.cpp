// register_bed: the foot and head blocks of one bed, placing the pair along the placer's
// look and removing the partner half when either half goes.
#include <cmath>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/world/support.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_beds/beds_internal.h"
#include "survival/ITEMS/vkr_beds/vkr_beds.h"
#include "survival/game.h"

namespace survival {

// Maps a facing to the step from foot to head. Only the low two bits count, so a state with higher
// bits set still gives a horizontal direction.
engine::v3i VkrBeds::facing_dir(uint8_t facing) {
  static constexpr engine::v3i kDirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  return kDirs[facing & 3];
}

// Gives 1 for a foot half, 2 for a head half, and 0 for other blocks and unregistered names.
int VkrBeds::bed_group(const std::string& block) const {
  const engine::NodeDef* def = game_.server().registry().block(block);
  return def ? def->group("bed") : 0;
}

// Compares with a tolerance of 0.1 instead of exactly, because the stored positions are floating
// point. The first match wins.
std::optional<std::string> VkrBeds::occupant(engine::v3f head) const {
  for (const auto& [name, at] : bed_pos)
    if ((at - head).length() <= 0.1) return name;
  return std::nullopt;
}

namespace {

// A cell the block in it lets a bed half into.
bool free_cell(engine::Server& s, engine::v3i pos) {
  // An unregistered block counts as occupied, so a bed does not overwrite it.
  const engine::NodeDef* def = s.registry().block(s.map().get_block(pos).name);
  return def && def->replaceable;
}

// True when the placer may not build at pos; the refusal is recorded there.
bool refused_by_protection(engine::Server& s, engine::v3i pos, const std::string& name) {
  // The bypass privilege is looked up only for a named placer; with an empty name a protected cell
  // is refused. A violation is recorded only when the refusal stands.
  if (!s.interact().is_protected(pos, name)) return false;
  if (!name.empty() && s.commands().has_priv(name, "protection_bypass")) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

}  // namespace

// Puts down both halves or neither: protection and space are checked for the foot and the head
// before the first block is written. A refusal returns the stack as it came.
std::optional<engine::ItemStack> VkrBeds::place(engine::ItemStack stack,
                                                const engine::ObjectRef& placer,
                                                const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game_.server();
  engine::Player* p = engine::player_of(placer);
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* under_def = s.registry().block(under.name);
  // A block that answers right-clicks (a chest) is used instead, unless the placer sneaks.
  if (p && !p->controls().sneak && under_def && under_def->on_right_click) {
    std::optional<engine::ItemStack> r =
        under_def->on_right_click(pointed.under, under, placer, stack, pointed);
    // A handler that returns no stack leaves the held one unchanged.
    return r ? r : stack;
  }
  // A replaceable block that was clicked gives way to the foot; otherwise the foot goes into the
  // cell in front of the clicked face.
  const engine::v3i foot = under_def && under_def->replaceable ? pointed.under : pointed.above;
  const std::string name = p ? p->name() : "";
  if (refused_by_protection(s, foot, name)) return stack;
  if (!free_cell(s, foot)) return stack;
  // Without a player the bed is laid out as if the placer looked along +Z.
  const uint8_t facing = engine::dir_to_facing(p ? p->look_dir() : engine::v3f{0, 0, 1});
  const engine::v3i head = foot + facing_dir(facing);
  if (refused_by_protection(s, head, name)) return stack;
  if (!free_cell(s, head)) return stack;
  // Cuts the foot suffix off the item name to get the bed's base name, from which both half names
  // are built. This relies on the handler being set on the foot item only.
  const std::string bed = stack.get_name().substr(
      0, stack.get_name().size() - std::string(vkr_beds::kFootSuffix).size());
  // Both halves get the same facing, which remove_partner later needs to find and recognise the
  // other one.
  s.map().set_block(foot, engine::Node{vkr_beds::foot_name(bed), 0, facing});
  s.map().set_block(head, engine::Node{vkr_beds::head_name(bed), 0, facing});
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

// Removes the other half of the bed whose half at pos is going, but only when that cell
// holds the matching half (the same bed, the other half, the same facing): a lone half
// of an edited world takes nothing else with it. The partner's own handler runs while the
// cell is in `removing_` and leaves this half alone.
void VkrBeds::remove_partner(engine::v3i pos, bool is_head) {
  engine::Server& s = game_.server();
  for (const engine::v3i& busy : removing_)
    if (busy == pos) return;
  const engine::Node self = s.map().get_block(pos);
  const uint8_t facing = self.state & 3;
  // The head lies one step along the facing from the foot, so the way back subtracts it. A foot at
  // x = 5 with facing 1 has its head at x = 6, and that head leads back to x = 5.
  const engine::v3i other = is_head ? pos - facing_dir(facing) : pos + facing_dir(facing);
  const engine::Node there = s.map().get_block(other);
  const std::string own_bed = beds_internal::bed_of(self.name);
  if (own_bed.empty() || beds_internal::bed_of(there.name) != own_bed) return;
  // A foot looks for group 2 and a head for group 1, so a neighbouring bed of the same kind is
  // spared when its nearby half is the wrong one or faces elsewhere.
  if (bed_group(there.name) != (is_head ? 1 : 2) || (there.state & 3) != facing) return;
  removing_.push_back(pos);
  s.map().remove_block(other);
  removing_.pop_back();
  // Runs after the partner's cell has been cleared, so that blocks around it are checked against
  // the emptied cell.
  s.support().check_support_around(other);
}

// Builds the foot and then the head in one loop: shared properties first, then those of the half.
// Afterwards come the alias, the recipe and the help link, which refer to the finished names.
void VkrBeds::register_bed(const std::string& name, const BedDef& def) {
  engine::Server& s = game_.server();
  const engine::Translator tr = s.translator("vkr_beds");
  const std::string foot = vkr_beds::foot_name(name), head = vkr_beds::head_name(name);
  for (const bool is_head : {false, true}) {
    engine::NodeDef d;
    d.name = is_head ? head : foot;
    d.drawtype = "nodebox";
    d.carries_light = true;
    d.state_mode = engine::StateMode::Facing;
    d.ground_content = false;
    // These are the foot's values; the head replaces "bed" with 2 and "bouncy" with 33 further
    // down.
    d.groups = {{"handy", 1},         {"flammable", 3}, {"bed", 1},
                {"dig_by_piston", 1}, {"bouncy", 66},   {"fall_damage_add_percent", -50}};
    const auto& boxes = is_head ? def.nodebox_top : def.nodebox_bottom;
    // A box the definition leaves out is not set, so the block definition's default applies.
    if (boxes) d.box = engine::NodeBox::fixed_boxes(*boxes);
    if (const auto& b = is_head ? def.selectionbox_top : def.selectionbox_bottom)
      d.selection_box = engine::NodeBox::fixed_boxes({*b});
    if (const auto& b = is_head ? def.collisionbox_top : def.collisionbox_bottom)
      d.collision_box = engine::NodeBox::fixed_boxes({*b});
    d.tiles = is_head ? def.tiles_top : def.tiles_bottom;
    d.sounds = def.sounds ? *def.sounds : VkrSounds::node_sound_wood_defaults();
    vkr_autogroup::kHardness.set(d, 0.2);
    vkr_autogroup::kBlastResistance.set(d, 1.0);
    if (is_head) {
      d.groups["bed"] = 2;
      d.groups["bouncy"] = 33;
      d.groups["not_in_creative_inventory"] = 1;
      // The head gives the foot item, the half that can be placed as a whole bed.
      d.drop = engine::Drop(foot);
      doc_items::kCreateEntry.set(d, false);
    } else {
      d.description = def.description;
      d.stack_max = 1;
      d.groups["deco_block"] = 1;
      d.inventory_image = def.inventory_image;
      d.wield_image = def.wield_image;
      // Falls back to the package's shared help text when the bed brings none.
      doc_items::kLongdesc.set(d, def.longdesc ? *def.longdesc : beds_internal::longdesc(s, tr));
      doc_items::kUsagehelp.set(d, def.usagehelp ? *def.usagehelp : beds_internal::usagehelp(tr));
      if (def.create_entry) doc_items::kCreateEntry.set(d, *def.create_entry);
      if (def.entry_name) doc_items::kEntryName.set(d, *def.entry_name);
      // The block callbacks keep a pointer to this object, so it must outlive the registered
      // blocks.
      d.on_place = [this](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing& pointed) {
        return place(std::move(stack), placer, pointed);
      };
    }
    // Either half answers and passes on which one was clicked. Clicks by anything but a player are
    // ignored, and the held stack comes back unchanged.
    d.on_right_click = [this, is_head](engine::v3i pos, const engine::Node&,
                                       const engine::ObjectRef& clicker, engine::ItemStack stack,
                                       const engine::PointedThing&) {
      engine::Player* p = engine::player_of(clicker);
      if (p && on_rightclick) on_rightclick(pos, *p, is_head);
      return std::optional<engine::ItemStack>(stack);
    };
    d.on_destruct = [this, is_head](engine::v3i pos) {
      remove_partner(pos, is_head);
      // Whoever lies in this bed gets up (the entries hold head positions).
      const std::optional<std::string> who = occupant(engine::v3f(pos));
      if (!who || !kick_player) return;
      // The entry may name someone who is no longer a connected player, so the lookup can come
      // back empty.
      if (engine::Player* p = game_.server().players().player(*who)) kick_player(*p);
    };
    s.registry().register_block(std::move(d));
  }
  // Lets the plain bed name stand for the foot item, which the recipe below uses as its result.
  s.registry().register_alias(name, foot);
  if (!def.recipe.empty())
    s.crafting().register_craft(engine::CraftRecipe::shaped(name, def.recipe));
  // The head has no help entry of its own, so it opens the foot's unless the bed asks for no
  // entry.
  if (game_.doc && def.create_entry.value_or(true))
    game_.doc->add_entry_alias("nodes", foot, "nodes", head);
}

}  // namespace survival
