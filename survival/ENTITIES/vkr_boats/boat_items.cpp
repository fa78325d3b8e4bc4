// The six boat items: placing on water, dispensing, the recipes, the fuel and the help.
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ENTITIES/vkr_boats/boats_internal.h"
#include "survival/ENTITIES/vkr_boats/vkr_boats.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// wood goes into the image names and id into the item name, and the two differ for oak: item
// vkr_boats:boat, texture vkr_boats_texture_oak_boat.png. The oak id has to go on yielding kBoat,
// which the entity uses as its default item.
struct BoatRow {
  const char* wood;
  const char* id;
  const char* description;
  const char* planks;
};

constexpr BoatRow kBoats[] = {
    {"oak", "boat", "Oak Boat", "vkr_core:wood"},
    {"spruce", "boat_spruce", "Spruce Boat", "vkr_core:sprucewood"},
    {"birch", "boat_birch", "Birch Boat", "vkr_core:birchwood"},
    {"jungle", "boat_jungle", "Jungle Boat", "vkr_core:junglewood"},
    {"acacia", "boat_acacia", "Acacia Boat", "vkr_core:acaciawood"},
    {"dark_oak", "boat_dark_oak", "Dark Oak Boat", "vkr_core:darkwood"},
};

// Has to equal the entity's waterline: a boat placed at this height is already where the surface
// step would put it, since floor(4.35) + 0.35 = 4.35.
constexpr double kWaterline = 0.35;
constexpr double kFuelSeconds = 20;

std::string item_name(const BoatRow& r) { return std::string("vkr_boats:") + r.id; }

bool is_water(engine::Server& s, engine::v3i pos) {
  return s.registry().group_rating(s.map().get_block(pos).name, "water") != 0;
}

// Returns the stack the placer is left with. It comes back unchanged when nothing was placed,
// whether the target was no block, no water, or the spawn failed.
std::optional<engine::ItemStack> place_boat(Game& game, engine::ItemStack stack,
                                            const engine::ObjectRef& placer,
                                            const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  engine::Player* p = placer ? placer->as_player() : nullptr;
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  // The pointed block's own right-click goes first, and sneaking skips it. A placer that is no
  // player cannot sneak, so the block's handler always wins there.
  if (def && def->on_right_click && !(p && p->controls().sneak)) {
    auto r = def->on_right_click(pointed.under, under, placer, stack, pointed);
    return r ? *r : stack;
  }
  if (!is_water(s, pointed.under)) return stack;
  const double yaw = p ? p->yaw() : 0;
  if (!boats::spawn_boat(game, engine::v3f(pointed.under) + engine::v3f{0, kWaterline, 0},
                         stack.get_name(), yaw))
    return stack;
  // Taken only after the spawn succeeded, so a failed one costs no item; creative mode keeps the
  // stack.
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

void register_boat_item(Game& game, const BoatRow& r) {
  engine::ItemDef d;
  d.name = item_name(r);
  d.description = r.description;
  d.inventory_image = d.wield_image = std::string("vkr_boats_") + r.wood + "_boat.png";
  d.stack_max = 1;
  d.groups = {{"boat", 1}, {"transport", 1}};
  // Lets the player point at water itself; place_boat needs the water cell as pointed.under.
  d.points_at_liquids = true;
  // The oak boat carries the help text for all woods, and the other five switch their own entry
  // off. The entity's lookup registration points at the same oak entry.
  if (d.name == vkr_boats::kBoat) {
    doc_items::kEntryName.set(d, std::string("Boat"));
    doc_items::kLongdesc.set(d, std::string("Boats are used to travel on the surface of water."));
    doc_items::kUsagehelp.set(
        d, std::string("Rightclick on a water source to place the boat. Rightclick the boat to "
                       "enter it. Use [Left] and [Right] to steer, [Forwards] to speed up and "
                       "[Backwards] to slow down or move backwards. Rightclick the boat again "
                       "to leave it, punch the boat to make it drop as an item."));
  } else {
    doc_items::kCreateEntry.set(d, false);
  }
  d.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                       const engine::PointedThing& pointed) {
    return place_boat(game, std::move(stack), placer, pointed);
  };
  // Onto water (or air over water) in front of the dispenser, else thrown out as an item.
  vkr_dispensers::kOnDispense.set(
      d, OnDispense([&game](engine::ItemStack stack, engine::v3i, engine::v3i drop_pos,
                            const engine::Node&, engine::v3f,
                            const std::string&) -> std::optional<engine::ItemStack> {
        engine::Server& s = game.server();
        const bool onto_water =
            is_water(s, drop_pos) || (s.map().get_block(drop_pos).name == "air" &&
                                      is_water(s, drop_pos - engine::v3i{0, 1, 0}));
        // A spawn that fails ends like a spot without water: the item is thrown out. Since the
        // stack becomes either a boat or a dropped item, nothing is handed back below.
        if (!onto_water || !boats::spawn_boat(game, engine::v3f(drop_pos), stack.get_name(), 0))
          s.entities().spawn_item(engine::v3f(drop_pos), stack);
        return std::nullopt;
      }));
  engine::Server& s = game.server();
  s.registry().register_craft_item(std::move(d));
  // d has been moved from by now, so the name is built from the row again. The recipe is a U of
  // five planks of the boat's own wood.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      item_name(r), {{r.planks, "", r.planks}, {r.planks, r.planks, r.planks}}));
}

}  // namespace

namespace vkr_boats {

std::string texture_of(const std::string& itemstring) {
  // Needs the exact item name, without a count. The empty result also tells on_activate that a
  // saved item is no boat.
  for (const BoatRow& r : kBoats)
    if (item_name(r) == itemstring) return std::string("vkr_boats_texture_") + r.wood + "_boat.png";
  return "";
}

}  // namespace vkr_boats

void load_vkr_boats(Game& game) {
  for (const BoatRow& r : kBoats) register_boat_item(game, r);
  // One recipe by group covers every row, because register_boat_item puts each item into the group
  // boat.
  game.server().crafting().register_craft(engine::CraftRecipe::fuel("group:boat", kFuelSeconds));
  boats::register_boat_entity(game);
}

}  // namespace survival
