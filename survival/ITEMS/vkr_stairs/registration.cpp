// The registration of a material's stair and slabs, and their placement.
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs_fields.h"
#include "survival/game.h"

namespace survival {

using engine::Box;
using engine::v3i;

namespace {

// Turns one material into a stair, a lower, an upper and a double slab, and decides where and
// which way up they land when placed. Registration takes looks from the caller or the recipe
// block, builds the definitions, hands them to the registry and adds recipes. The definitions call
// back into place_stair and place_slab through a captured pointer, so the VkrStairs object must
// outlive them. Both placers share one test for the upper half and let the pointed block's
// right-click handler go first, except that slabs stack before it is asked. A recipe block that
// supplies looks must already be registered.
constexpr const char* kStairLongdesc =
    "Stairs are useful to reach higher places by walking over them; jumping is not required. "
    "Placing stairs in a corner pattern will create corner stairs. Stairs placed on the ceiling "
    "or at the upper half of the side of a block will be placed upside down.";
constexpr const char* kSlabLongdesc =
    "Slabs are half as high as their full block counterparts and occupy either the lower or "
    "upper part of a block, depending on how it was placed. Slabs can be easily stepped on "
    "without needing to jump. When a slab is placed on another slab of the same type, a double "
    "slab is created.";
constexpr const char* kDoubleSlabLongdesc =
    "Double slabs are full blocks which are created by placing two slabs of the same kind on "
    "each other.";

// A cell reaches from -0.5 to 0.5 around its centre, so the two halves meet at y = 0. The stair
// joins the lower half with the upper back quarter.
const Box kLowerHalf{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}};
const Box kUpperHalf{{-0.5, 0, -0.5}, {0.5, 0.5, 0.5}};
const Box kUpperBack{{-0.5, 0, 0}, {0.5, 0.5, 0.5}};

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "group:wood" passes, "vkr_core:wood" and an empty text do not.
bool is_group_text(const std::string& item) { return item.rfind("group:", 0) == 0; }

// Tiles, sounds and hardness that the caller left out, from the recipe item's definition; a
// "group:" recipe item names no item, so then nothing may be missing.
struct Looks {
  std::vector<std::string> tiles;
  engine::Sounds sounds;
  double hardness = 0;
};

// Resolves each of the three fields on its own: the caller's value wins, then the recipe block's,
// and if neither exists the registration is refused with an error that names the field.
Looks complete_looks(const engine::Registry& reg, const std::string& what,
                     const std::string& recipeitem, const std::vector<std::string>& images,
                     const std::optional<engine::Sounds>& sounds, std::optional<double> hardness) {
  // Stays null for an empty name, a group or an unregistered block. That is no error by itself,
  // only once a field has to be taken from it.
  const engine::NodeDef* source =
      recipeitem.empty() || is_group_text(recipeitem) ? nullptr : reg.block(recipeitem);
  auto missing = [&](const char* field) {
    return engine::RegistrationError("[vkr_stairs] " + what + ": no " + field + " given and " +
                                     (recipeitem.empty()
                                          ? std::string("no recipe item")
                                          : "no registered block '" + recipeitem + "'") +
                                     " to take them from");
  };
  Looks looks;
  // An empty list counts as left out, unlike sounds and hardness, which are optional values: a
  // given hardness of 0 is kept and not replaced by the recipe block's.
  if (!images.empty())
    looks.tiles = images;
  else if (source)
    looks.tiles = source->tiles;
  else
    throw missing("images");
  if (sounds)
    looks.sounds = *sounds;
  else if (source)
    looks.sounds = source->sounds;
  else
    throw missing("sounds");
  if (hardness)
    looks.hardness = *hardness;
  else if (source)
    looks.hardness = vkr_autogroup::kHardness.get(*source, 0);
  else
    throw missing("hardness");
  return looks;
}

// The common base of stairs, lower slabs and double slabs. It starts as a light-carrying node box,
// and the callers change the drawtype or light where their shape differs.
engine::NodeDef half_block_def(const std::string& name, const Looks& looks) {
  engine::NodeDef def;
  // The leading colon belongs to the registration only; recipes, drops, aliases and later lookups
  // use the plain name.
  def.name = ":" + name;
  def.tiles = looks.tiles;
  def.sounds = looks.sounds;
  def.ground_content = false;
  def.carries_light = true;
  def.drawtype = "nodebox";
  vkr_autogroup::kHardness.set(def, looks.hardness);
  return def;
}

// A placer that is no player counts as not sneaking.
bool sneaking(const engine::Player* player) { return player && player->controls().sneak; }

// The pointed block's right-click handler takes the click of a player who does not sneak.
std::optional<std::optional<engine::ItemStack>> right_click_first(
    engine::Server& s, const engine::ItemStack& stack, const engine::ObjectRef& placer,
    const engine::PointedThing& pointed) {
  // The outer optional tells whether the click was taken. When it is empty the caller goes on to
  // place the item; otherwise the inner value is what the caller must return at once.
  const engine::Player* player = engine::player_of(placer);
  if (!player || sneaking(player)) return std::nullopt;
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  if (!def || !def->on_right_click) return std::nullopt;
  auto handler = def->on_right_click;
  std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
  // A handler that returns nothing leaves the stack as it was, so the inner value is present
  // whenever the click was taken.
  return std::optional<engine::ItemStack>(result ? *result : stack);
}

}  // namespace

VkrStairs::VkrStairs(Game& game) : cornerstair(game), game_(game) {}

// Tells whether a placement belongs in the upper half of its cell, for stairs and slabs alike.
bool VkrStairs::placement_is_high(const engine::PointedThing& pointed) {
  // The target cell lies directly under the pointed block, so the player points at its underside;
  // the hit height does not matter then.
  if (pointed.under == pointed.above + v3i{0, 1, 0}) return true;
  // Both positions are equal when the pointed block is replaceable and gives way to the new one,
  // which then goes low wherever it was hit.
  if (pointed.under == pointed.above) return false;
  const double y = pointed.intersection_point.y;
  // Rounding down instead of cutting off keeps the fraction in 0 to 1 below zero too: -0.75 gives
  // 0.25, the upper half of the block at y = -1.
  const double f = y - std::floor(y);
  // Block centres lie on whole heights, so fractions between 0 and 0.5 are the upper half: 1.25 is
  // high and 0.75 is low. Both ends are excluded, which makes a hit at exactly mid-height low, and
  // also a hit on a top face, such as y = 0.5.
  return f > 0 && f < 0.5;
}

std::optional<engine::ItemStack> VkrStairs::place_stair(engine::ItemStack stack,
                                                        const engine::ObjectRef& placer,
                                                        const engine::PointedThing& pointed) const {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game_.server();
  // Has to come before any placing, since a taken click must leave the map untouched by this
  // stair.
  if (auto clicked = right_click_first(s, stack, placer, pointed)) return *clicked;
  // Without a placer there is no direction to derive, and the stair keeps facing 0, rising toward
  // +Z.
  uint8_t facing = 0;
  if (placer) {
    // Points from the placer to the target cell, so the stair rises away from the player: a cell
    // at +X of the player gives facing 1.
    const engine::v3f to = engine::v3f(pointed.above) - placer->get_pos();
    facing = engine::dir_to_facing(to);
  }
  // Upside down: the facing turned over, which keeps the horizontal direction of the back
  // (20 + facing, with 21 and 23 exchanged).
  constexpr uint8_t kUpsideDown[] = {20, 23, 22, 21};
  // The mask keeps the index within the four entries. Facing 1 placed high becomes 23, and placed
  // low stays 1.
  const uint8_t state = placement_is_high(pointed) ? kUpsideDown[facing & 3] : facing;
  return s.interact().place_block_item(std::move(stack), placer, pointed, state).first;
}

std::optional<engine::ItemStack> VkrStairs::place_slab(engine::ItemStack stack,
                                                       const engine::ObjectRef& placer,
                                                       const engine::PointedThing& pointed) const {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game_.server();
  const engine::Registry& reg = s.registry();
  engine::Map& map = s.map();
  // The lower slab of the wielded kind (an upper slab names it as its other half).
  const std::string held = stack.get_name();
  // Both halves are treated as one kind from here on, under the lower slab's name, from which the
  // "_top" and "_double" names are built.
  std::string wielded = held;
  if (const engine::NodeDef* own = reg.block(held); own && own->group("slab_top") == 1)
    wielded = vkr_stairs::kOtherSlabHalf.get(*own);
  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);

  bool same_kind = false, stacks = false;
  if (under_def) {
    // The pointed block matches either as the lower slab itself or as the upper slab whose other
    // half is the wielded one.
    same_kind = wielded == under.name || wielded == vkr_stairs::kOtherSlabHalf.get(*under_def);
    const bool upper = under_def->group("slab_top") == 1;
    // Stacking needs the face that borders the free half: the top of a lower slab or the underside
    // of an upper one. At a side face, or on the top of an upper slab, the slab goes into the
    // front cell instead.
    stacks = same_kind && ((!upper && pointed.above == pointed.under + v3i{0, 1, 0}) ||
                           (upper && pointed.above == pointed.under - v3i{0, 1, 0}));
  }
  if (stacks) {
    const engine::Player* player = engine::player_of(placer);
    const std::string name = player ? player->name() : "";
    // This branch writes the map itself instead of going through place_block_item, so it makes its
    // own protection check. A placer that is no player is checked under an empty name and cannot
    // use the bypass.
    if (s.interact().is_protected(pointed.under, name) &&
        !(player && s.commands().has_priv(name, "protection_bypass"))) {
      s.interact().record_protection_violation(pointed.under, name);
      // The stack goes back whole, so a refused placement costs nothing.
      return stack;
    }
    // The double slab replaces the pointed slab in its own cell, and the front cell stays as it
    // was.
    map.set_block(pointed.under, engine::Node{wielded + "_double", under.light, under.state});
    if (!s.creative_mode()) stack.take(1);
    return stack;
  }

  // Reached only when the slabs do not stack, so stacking wins over a handler on the pointed slab.
  if (auto clicked = right_click_first(s, stack, placer, pointed)) return *clicked;
  // The stack is renamed so that the ordinary placement puts down the right half. An upper slab in
  // hand pointed at a low spot is thus placed as a lower one.
  stack.set_name(placement_is_high(pointed) ? wielded + "_top" : wielded);
  engine::ItemStack left =
      s.interact().place_block_item(std::move(stack), placer, pointed, 0).first;
  // Undoes the renaming for what remains, so four of five wielded slabs keep their name even if
  // the fifth landed as the other half. An empty stack has no name to restore.
  if (!left.is_empty()) left.set_name(held);
  return left;
}

void VkrStairs::register_stair(const std::string& subname, const std::string& recipeitem,
                               const std::optional<engine::Groups>& groups,
                               const std::vector<std::string>& images,
                               const std::string& description,
                               const std::optional<engine::Sounds>& sounds,
                               std::optional<double> hardness,
                               const std::optional<std::string>& corner_override) {
  engine::Server& s = game_.server();
  const std::string name = std::string(vkr_stairs::kPrefix) + "stair_" + subname;
  // A stair has no fallback for its groups, whereas a slab takes them from its recipe item.
  if (!groups) throw engine::RegistrationError("[vkr_stairs] stair " + name + ": no groups given");
  const Looks looks =
      complete_looks(s.registry(), "stair " + name, recipeitem, images, sounds, hardness);
  engine::NodeDef def = half_block_def(name, looks);
  def.description = description;
  def.drawtype = "mesh";
  def.mesh = "stairs_stair.obj";
  def.state_mode = engine::StateMode::Facing;
  def.groups = *groups;
  // Set after the caller's groups are copied, so these two hold whatever the caller passed.
  def.groups["stair"] = 1;
  def.groups["building_block"] = 1;
  // The lower half and the upper back quarter; facing 0 rises toward +Z.
  def.box = engine::NodeBox::fixed_boxes({kLowerHalf, kUpperBack});
  doc_items::kLongdesc.set(def, s.translator("vkr_stairs")(kStairLongdesc));
  const VkrStairs* self = this;
  def.on_place = [self](engine::ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) {
    return self->place_stair(std::move(stack), placer, pointed);
  };
  s.registry().register_block(std::move(def));

  if (!recipeitem.empty()) {
    const std::string& r = recipeitem;
    engine::Crafting& crafting = s.crafting();
    // The two recipes are mirror images, so the steps may rise to either side of the grid; each
    // turns six items into four stairs.
    crafting.register_craft(
        engine::CraftRecipe::shaped(name + " 4", {{r, "", ""}, {r, r, ""}, {r, r, r}}));
    crafting.register_craft(
        engine::CraftRecipe::shaped(name + " 4", {{"", "", r}, {"", r, r}, {r, r, r}}));
  }
  // Must follow the registration above, because the corner forms are copied from the registered
  // stair and an unknown name is an error. The stair also gets its after-placement step there.
  cornerstair.add(name, corner_override);
}

void VkrStairs::register_slab(const std::string& subname, const std::string& recipeitem,
                              const std::optional<engine::Groups>& groups,
                              const std::vector<std::string>& images,
                              const std::string& description,
                              const std::optional<engine::Sounds>& sounds,
                              std::optional<double> hardness,
                              const std::optional<std::string>& double_description) {
  engine::Server& s = game_.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_stairs");
  const std::string lower_name = std::string(vkr_stairs::kPrefix) + "slab_" + subname;
  const std::string upper_name = lower_name + "_top", double_name = lower_name + "_double";
  const Looks looks =
      complete_looks(reg, "slab " + lower_name, recipeitem, images, sounds, hardness);

  // Groups given by the caller are used alone; the recipe item's are taken only when none were
  // given. A "group:" recipe names no item to read, so the slab then starts with no groups.
  engine::Groups own_groups;
  if (groups)
    own_groups = *groups;
  else if (const engine::ItemDef* source =
               is_group_text(recipeitem) ? nullptr : reg.item(recipeitem))
    own_groups = source->groups;

  engine::NodeDef lower = half_block_def(lower_name, looks);
  lower.description = description;
  lower.groups = own_groups;
  lower.groups["slab"] = 1;
  lower.groups["building_block"] = 1;
  lower.box = engine::NodeBox::fixed_boxes({kLowerHalf});
  // The two halves name each other, and place_slab relies on this link to recognise a slab of the
  // same kind from either half.
  vkr_stairs::kOtherSlabHalf.set(lower, upper_name);
  doc_items::kLongdesc.set(lower, tr(kSlabLongdesc));
  const VkrStairs* self = this;
  lower.on_place = [self](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing& pointed) {
    return self->place_slab(std::move(stack), placer, pointed);
  };

  // The upper slab: a copy of the lower one, in the upper half of the cell.
  engine::NodeDef upper = lower;
  // Being a copy, it keeps the lower slab's placement callback, looks and long description, and
  // below it changes only what sets an upper slab apart.
  upper.name = ":" + upper_name;
  upper.description = tr("Upper @1", {description});
  upper.groups["slab_top"] = 1;
  upper.groups["not_in_creative_inventory"] = 1;
  upper.groups["not_in_craft_guide"] = 1;
  upper.box = engine::NodeBox::fixed_boxes({kUpperHalf});
  upper.selection_box = upper.box;
  // Digging returns the lower slab, so both halves end up in the same stack of items.
  upper.drop = lower_name;
  vkr_stairs::kOtherSlabHalf.set(upper, lower_name);
  doc_items::kCreateEntry.set(upper, false);

  engine::NodeDef full = half_block_def(double_name, looks);
  // Fills the whole cell, so it is drawn as an ordinary cube and does not let light through as the
  // half slabs do.
  full.drawtype = "normal";
  full.carries_light = false;
  // Taken after the lower slab's own groups were added and before that definition is moved into
  // the registry. The slab group is then removed, since a double slab is no longer a half.
  full.groups = lower.groups;
  full.groups.erase("slab");
  full.groups["double_slab"] = 1;
  full.groups["not_in_creative_inventory"] = 1;
  full.groups["not_in_craft_guide"] = 1;
  // Gives back both slabs that went into it.
  full.drop = lower_name + " 2";
  doc_items::kLongdesc.set(full, tr(kDoubleSlabLongdesc));
  if (double_description) {
    full.description = *double_description;
  } else {
    // A missing description is no error: the text is made from the slab's own description, and the
    // log tells which block to complete.
    s.log().warning("[stairs] No explicit description for double slab '" + double_name +
                    "' added. Using auto-generated description.");
    full.description = tr("Double @1", {description});
  }

  // The definitions are moved away here, so whatever the upper and double slabs copy from the
  // lower one has to be copied earlier.
  reg.register_block(std::move(lower));
  reg.register_block(std::move(upper));
  reg.register_block(std::move(full));
  // The upper slab has no help entry of its own, so its name leads to the lower slab's; without
  // the help module this step is skipped.
  if (game_.doc) game_.doc->add_entry_alias("nodes", lower_name, "nodes", upper_name);
  if (!recipeitem.empty())
    s.crafting().register_craft(
        engine::CraftRecipe::shaped(lower_name + " 6", {{recipeitem, recipeitem, recipeitem}}));
}

void VkrStairs::register_stair_and_slab(const std::string& subname, const std::string& recipeitem,
                                        const std::optional<engine::Groups>& groups,
                                        const std::vector<std::string>& images,
                                        const std::string& desc_stair, const std::string& desc_slab,
                                        const std::optional<engine::Sounds>& sounds,
                                        std::optional<double> hardness,
                                        const std::optional<std::string>& double_description,
                                        const std::optional<std::string>& corner_override) {
  // Each registration takes its own copy of the groups.
  register_stair(subname, recipeitem, groups, images, desc_stair, sounds, hardness,
                 corner_override);
  // Comes second, so if the stair is refused, for example for missing groups, the error leaves
  // before a slab is registered.
  register_slab(subname, recipeitem, groups, images, desc_slab, sounds, hardness,
                double_description);
}

// Derives everything except the names and texts from a block that already exists, which also
// serves as the recipe item.
void VkrStairs::register_stair_and_slab_simple(const std::string& subname,
                                               const std::string& sourcenode,
                                               const std::string& desc_stair,
                                               const std::string& desc_slab,
                                               const std::string& desc_double_slab,
                                               const std::optional<std::string>& corner_override) {
  const engine::NodeDef* source = game_.server().registry().block(sourcenode);
  if (!source)
    throw engine::RegistrationError("[vkr_stairs] stairs and slabs '" + subname +
                                    "': the source block " + sourcenode + " is not registered");
  // Only the groups that govern digging are carried over, and only with a rating other than 0. A
  // block with pickaxey 1 and some group outside this list passes on pickaxey alone.
  engine::Groups groups;
  for (const char* g : {"dig_immediate", "handy", "pickaxey", "axey", "shovely", "shearsy",
                        "shearsy_wool", "swordy", "swordy_wool"})
    if (const int rating = source->group(g)) groups[g] = rating;
  // Taken as copies, so the values passed on do not depend on the source definition while new
  // blocks are being added to the registry.
  const std::vector<std::string> tiles = source->tiles;
  const engine::Sounds sounds = source->sounds;
  const double hardness = vkr_autogroup::kHardness.get(*source, 0);
  register_stair_and_slab(subname, sourcenode, groups, tiles, desc_stair, desc_slab, sounds,
                          hardness, desc_double_slab, corner_override);
}

}  // namespace survival
