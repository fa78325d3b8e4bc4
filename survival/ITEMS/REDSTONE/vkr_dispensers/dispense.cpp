// The dispense step: one item of a random slot goes onto an armor stand or a player, is
// set as a head or pumpkin block, spawns its creature, runs its own dispense hook or is
// dropped; and the dispenser package's load.
#include <array>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers.h"
#include "survival/ITEMS/gearward_stand/gearward_stand.h"
#include "survival/game.h"

namespace survival {

using engine::ItemStack;
using engine::Node;
using engine::v3i;
using namespace vkr_dispensers;

namespace {

// Needs its own name check, because it may be set as a block like the heads without being in their
// group.
constexpr const char* kCarvedPumpkin = "vkr_farming:pumpkin_face";

// The armor groups in the order they are tested, with the stand's list and the player's
// armor slot (0-based) of each.
struct ArmorSlot {
  const char* group;
  const char* stand_list;
  // The numbers run from 1 to 4, so slot 0 of the player's armor list is not touched here.
  int slot;
};
// The first matching group decides, as the armor branch in dispense ends with a return: an item in
// two of these groups is treated as the one listed earlier.
constexpr std::array<ArmorSlot, 4> kArmor = {{{"armor_head", "armor_head", 1},
                                              {"armor_torso", "armor_torso", 2},
                                              {"armor_legs", "armor_legs", 3},
                                              {"armor_feet", "armor_feet", 4}}};

ContainerFrame dispenser_frame(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_dispensers");
  ContainerFrame f;
  f.horizontal = kDispenser;
  f.up = kDispenserUp;
  f.down = kDispenserDown;
  f.description = tr("Dispenser");
  f.description_up = tr("Upwards-Facing Dispenser");
  f.description_down = tr("Downwards-Facing Dispenser");
  f.title = tr("Dispenser");
  f.front_texture = "vkr_dispensers_dispenser_front_";
  f.load_rule = "vkr_dispensers:update_formspecs_0_51_0";
  f.log_prefix = "[vkr_dispenser]";
  f.acts_for_placer = true;
  f.longdesc =
      tr("A dispenser is a block which acts as a redstone component which, when powered with "
         "redstone power, dispenses an item. It has a container with 9 inventory slots.");
  f.usagehelp =
      tr("Place the dispenser in one of 6 possible directions. The \"hole\" is where items will "
         "fly out of the dispenser. Use the dispenser to access its inventory. Insert the items "
         "you wish to dispense. Supply the dispenser with redstone energy once to dispense a "
         "random item.\n\nThe dispenser will do different things, depending on the dispensed "
         "item:\n\n• Arrows: Are launched\n• Eggs and snowballs: Are thrown\n• Fire charges: "
         "Are fired in a straight line\n• Armor: Will be equipped to players and armor stands\n"
         "• Boats: Are placed on water or are dropped\n• Minecart: Are placed on rails or are "
         "dropped\n• Bone meal: Is applied on the block it is facing\n• Empty buckets: Are used "
         "to collect a liquid source\n• Filled buckets: Are used to place a liquid source\n• "
         "Heads, pumpkins: Equipped to players and armor stands, or placed as a block\n• Shulker "
         "boxes: Are placed as a block\n• TNT: Is placed and ignited\n• Flint and steel: Is used "
         "to ignite a fire in air and to ignite TNT\n• Spawn eggs: Will summon the mob they "
         "contain\n• Other items: Are simply dropped");
  // The dispenser object is looked up when the action runs, so the frame only needs the game to
  // stay alive.
  f.action_on = [&game](v3i pos, const Node& block) { game.vkr_dispensers->dispense(pos, block); };
  return f;
}

}  // namespace

void VkrDispensers::setup_dispenser(v3i pos) {
  setup(pos, game_.server().translator("vkr_dispensers")("Dispenser"));
}

void VkrDispensers::orientate_dispenser(v3i pos, const engine::ObjectRef& placer) {
  orientate(pos, placer, kDispenserUp, kDispenserDown);
}

// Tries the special cases in order: armor, spawn eggs, the item's own hook, then a plain drop.
// Each branch returns by itself, and the item leaves the inventory only where that branch has used
// it, so a blocked dispense costs nothing.
void VkrDispensers::dispense(v3i pos, const Node& block) {
  engine::Server& s = game_.server();
  engine::Registry& reg = s.registry();
  engine::Map& map = s.map();
  // Only the three block names are filled in, for drop_dir to find the direction from the block
  // and its state.
  ContainerFrame frame;
  frame.horizontal = kDispenser;
  frame.up = kDispenserUp;
  frame.down = kDispenserDown;
  const v3i dir = drop_dir(frame, block);
  const v3i droppos = pos + dir;
  const Node dropnode = map.get_block(droppos);
  // A drop block without a definition counts as one that blocks movement: nothing happens.
  const engine::NodeDef* dropdef = reg.block(dropnode.name);
  if (!dropdef) return;

  const int slot = random_slot(pos);
  // A negative slot means there is nothing to dispense.
  if (slot < 0) return;
  engine::BlockMeta* meta = map.meta(pos);
  engine::Inventory& inv = meta->inventory();
  const ItemStack stack = inv.get_stack("main", slot);
  // Looks at one item without removing it; the slot is changed later, once the outcome is known.
  const ItemStack dispensed = stack.peek(1);
  const std::string name = dispensed.get_name();
  // An item without a definition is handled as a plain item.
  const engine::ItemDef* def = reg.item(name);

  // Armor: onto a stand in front (or one lower), else onto a player there, else a head or
  // carved pumpkin as a block; it is never dropped.
  for (const ArmorSlot& a : kArmor) {
    // An item without a definition has no groups, so it passes through this loop to the plain
    // drop.
    if (!def || def->group(a.group) == 0) continue;
    std::optional<v3i> stand;
    if (dropnode.name == kArmorStand)
      stand = droppos;
    else if (map.get_block(droppos - v3i{0, 1, 0}).name == kArmorStand)
      stand = droppos - v3i{0, 1, 0};
    // A stand takes priority over a player. If its list has no room the dispense ends here, and
    // the item is neither given to a player nor placed.
    if (stand) {
      engine::BlockMeta* sm = map.meta(*stand);
      if (sm && sm->inventory().room_for_item(reg, a.stand_list, dispensed)) {
        sm->inventory().add_item(reg, a.stand_list, dispensed);
        refresh_armor_stand(game_, *stand);
        take_one(pos, slot);
      }
      return;
    }
    engine::Player* target = nullptr;
    // Searches around the position in front first and then one lower. The first player found is
    // used, even if that player's slot turns out to be taken.
    for (v3i at : {droppos, droppos - v3i{0, 1, 0}}) {
      for (const engine::ObjectRef& obj : s.entities().objects_in_radius(engine::v3f(at), 1))
        if (engine::Player* p = engine::player_of(obj)) {
          target = p;
          break;
        }
      if (target) break;
    }
    if (target) {
      engine::Inventory* mirror = s.inventories().standalone_inventory(target->name() + "_armor");
      engine::Inventory& own = target->inventory();
      // Both copies of the armor must be free, so that nothing worn is overwritten. If one is
      // taken, the code goes on to the block placement below.
      if (own.get_stack("armor", a.slot).is_empty() &&
          (!mirror || mirror->get_stack("armor", a.slot).is_empty())) {
        own.set_stack("armor", a.slot, dispensed);
        // The player's list and the standalone one are written together so that they keep showing
        // the same armor.
        if (mirror) mirror->set_stack("armor", a.slot, dispensed);
        if (refresh_armor) refresh_armor(*target);
        take_one(pos, slot);
        return;
      }
    }
    // A head or carved pumpkin that nobody could wear needs a replaceable block in front. Other
    // armor, such as boots facing a player who already wears some, stays in the dispenser.
    if ((def->group("head") > 0 || name == kCarvedPumpkin) && dropdef->replaceable) {
      // The placed block takes over the dispenser's own state.
      map.set_block(droppos, Node{name, 0, block.state});
      take_one(pos, slot);
    }
    return;
  }

  if (def && def->group("spawn_egg") > 0) {
    // The egg's item name is also the name of the entity to spawn. With a solid block in front the
    // egg is kept.
    if (!dropdef->blocks_movement) {
      s.entities().spawn_entity(engine::v3f(droppos), name);
      take_one(pos, slot);
    }
    return;
  }

  // An item has to ask for this by its field; by default a block that stops movement also stops
  // the dispense.
  const bool into_walkable = def && kDispenseIntoWalkable.get(*def, false);
  if (dropdef->blocks_movement && !into_walkable) return;
  const OnDispense* hook = def ? kOnDispense.get(*def) : nullptr;
  // Covers both an item without the field and one whose stored function is empty.
  if (!hook || !*hook) {
    drop_item(droppos, dispensed);
    take_one(pos, slot);
    return;
  }
  // A hook may set, remove or ignite a block: only where the dispenser's placer may build.
  const std::string placer = meta->get_string(kPlacerKey);
  // The check comes before the hook, as nothing could be undone afterwards. Plain drops and the
  // cases above do not reach it.
  if (s.interact().is_protected(droppos, placer)) return;
  // One item is taken after the hook whatever it returns. No value or an empty stack means it was
  // used up, and a hook that did nothing has to return the item itself for it to be kept.
  const std::optional<ItemStack> result =
      (*hook)(dispensed, pos, droppos, dropnode, engine::v3f(dir), placer);
  // The hook may have changed the dispenser's inventory: read the slot again.
  engine::BlockMeta* after = map.meta(pos);
  // If the hook left no metadata at this position, there is no inventory to write back to.
  if (!after) return;
  engine::Inventory& now = after->inventory();
  ItemStack left = now.get_stack("main", slot);
  left.take(1);
  now.set_stack("main", slot, left);
  if (!result) return;
  // A last item is replaced in its own slot. From a stack of 3 whose hook returns a different
  // item, 2 stay in the slot and the result goes wherever the inventory has room, or else is
  // dropped in front.
  if (left.is_empty())
    now.set_stack("main", slot, *result);
  else if (!result->is_empty() && now.room_for_item(reg, "main", *result))
    now.add_item(reg, "main", *result);
  else if (!result->is_empty())
    drop_item(droppos, *result);
}

void load_vkr_dispensers(Game& game) {
  // The object has to exist before the next line, which registers the blocks through it.
  game.vkr_dispensers = std::make_unique<VkrDispensers>(game);
  game.vkr_dispensers->register_frame(dispenser_frame(game));
  const char* cobble = "vkr_core:cobble";
  // Seven cobble around a bow, with redstone below it. The redstone is given by its old name,
  // which is an alias of the unpowered wire dot.
  game.server().crafting().register_craft(
      engine::CraftRecipe::shaped(kDispenser, {{cobble, cobble, cobble},
                                               {cobble, "vkr_bows:bow", cobble},
                                               {cobble, "ohmlinks:redstone", cobble}}));
}

}  // namespace survival
