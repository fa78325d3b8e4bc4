// The game's seven doors and seven trapdoors, their recipes and fuel, and the older names
// of the package `doors`.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/ITEMS/vkr_doors/vkr_doors.h"
#include "survival/ITEMS/vkr_doors/vkr_doors_parts.h"
#include "survival/game.h"

namespace survival::vkr_doors {

namespace {

// One wooden door's data, held as C strings so that the table below can be constexpr. Item id and
// texture word are separate fields because they differ for oak: "wooden" gives the item name while
// "wood" gives the texture names.
struct DoorRow {
  const char* id;       // the item is vkr_doors:<id>_door
  const char* texture;  // W of the texture names
  const char* description;
  const char* icon;
  // Fills all six cells of the door's recipe.
  const char* plank;
};

// The iron door has no row, because its groups, hardness, sounds and way of opening differ from
// those the loop gives to each row.
constexpr DoorRow kWoodenDoors[] = {
    {"wooden", "wood", "Oak Door", "doors_item_wood.png", "vkr_core:wood"},
    {"acacia", "acacia", "Acacia Door", "vkr_doors_door_acacia.png", "vkr_core:acaciawood"},
    {"birch", "birch", "Birch Door", "vkr_doors_door_birch.png", "vkr_core:birchwood"},
    {"dark_oak", "dark_oak", "Dark Oak Door", "vkr_doors_door_dark_oak.png", "vkr_core:darkwood"},
    {"jungle", "jungle", "Jungle Door", "vkr_doors_door_jungle.png", "vkr_core:junglewood"},
    {"spruce", "spruce", "Spruce Door", "vkr_doors_door_spruce.png", "vkr_core:sprucewood"},
};

// Unlike a door row, this one holds the full item name, since the oak trapdoor is plain
// "vkr_doors:trapdoor" with no wood in its name.
struct TrapdoorRow {
  const char* name;
  const char* description;
  // Used twice, as the large face of the block and as the wield image.
  const char* front;
  const char* side;
  const char* plank;
};

constexpr TrapdoorRow kWoodenTrapdoors[] = {
    {"vkr_doors:trapdoor", "Oak Trapdoor", "doors_trapdoor.png", "doors_trapdoor_side.png",
     "vkr_core:wood"},
    {"vkr_doors:acacia_trapdoor", "Acacia Trapdoor", "vkr_doors_trapdoor_acacia.png",
     "vkr_doors_trapdoor_acacia_side.png", "vkr_core:acaciawood"},
    {"vkr_doors:birch_trapdoor", "Birch Trapdoor", "vkr_doors_trapdoor_birch.png",
     "vkr_doors_trapdoor_birch_side.png", "vkr_core:birchwood"},
    {"vkr_doors:spruce_trapdoor", "Spruce Trapdoor", "vkr_doors_trapdoor_spruce.png",
     "vkr_doors_trapdoor_spruce_side.png", "vkr_core:sprucewood"},
    {"vkr_doors:dark_oak_trapdoor", "Dark Oak Trapdoor", "vkr_doors_trapdoor_dark_oak.png",
     "vkr_doors_trapdoor_dark_oak_side.png", "vkr_core:darkwood"},
    {"vkr_doors:jungle_trapdoor", "Jungle Trapdoor", "vkr_doors_trapdoor_jungle.png",
     "vkr_doors_trapdoor_jungle_side.png", "vkr_core:junglewood"},
};

// Older door names of the package `doors` and their current ones.
constexpr std::pair<const char*, const char*> kOldDoors[] = {
    {"door", "wooden_door"},        {"door_jungle", "jungle_door"},
    {"door_spruce", "spruce_door"}, {"door_dark_oak", "dark_oak_door"},
    {"door_birch", "birch_door"},   {"door_acacia", "acacia_door"},
    {"door_iron", "iron_door"},
};

// The part brings its own leading underscore: "wood" with "_side_lower" gives
// "vkr_doors_door_wood_side_lower.png".
std::string texture(const char* w, const char* part) {
  return std::string("vkr_doors_door_") + w + part + ".png";
}

// The grid is two wide and three high. The " 3" joined to the name is the output count, so six of
// the material give three doors.
void register_door_recipe(engine::Crafting& crafting, const std::string& door,
                          const std::string& m) {
  crafting.register_craft(engine::CraftRecipe::shaped(door + " 3", {{m, m}, {m, m}, {m, m}}));
}

}  // namespace

// Needs game.vkr_doors to be set already, as it is dereferenced here. Doors and trapdoors are
// handed to that object, while recipes, fuel and aliases go straight to the engine.
void register_content(Game& game) {
  engine::Server& s = game.server();
  engine::Crafting& crafting = s.crafting();
  const engine::Translator tr = s.translator("vkr_doors");
  VkrDoors& doors = *game.vkr_doors;

  for (const DoorRow& row : kWoodenDoors) {
    // register_door adds _b_1, _t_1, _b_2 and _t_2 to this name for the four blocks, so the oak
    // door gives vkr_doors:wooden_door_b_1 and so on.
    const std::string name = std::string("vkr_doors:") + row.id + "_door";
    // A fresh definition for each row: register_door takes it by reference and writes extra groups
    // and default sounds into it, which a shared object would carry over to the next door.
    DoorDefinition d;
    d.description = tr(row.description);
    d.longdesc =
        tr("Wooden doors are 2-block high barriers which can be opened or closed by hand and by a "
           "redstone signal.");
    d.usagehelp =
        tr("To open or close a wooden door, rightclick it or supply its lower half with a redstone "
           "signal.");
    d.inventory_image = row.icon;
    // register_door throws when no groups are set.
    d.groups = engine::Groups{{"handy", 1}, {"axey", 1}, {"material_wood", 1}};
    d.hardness = 3;
    d.blast_resistance = 15;
    // The first texture covers the two large faces, the second the narrow edges.
    d.tiles_bottom = {texture(row.texture, "_lower"), texture(row.texture, "_side_lower")};
    d.tiles_top = {texture(row.texture, "_upper"), texture(row.texture, "_side_upper")};
    // The opening and closing sounds stay unset here, so register_door fills in its wooden
    // defaults.
    d.sounds = VkrSounds::node_sound_wood_defaults();
    doors.register_door(name, d);
    register_door_recipe(crafting, name, row.plank);
    // Only the wooden doors become fuel; the iron door below gets a recipe but no burn time.
    crafting.register_craft(engine::CraftRecipe::fuel(name, 10));
  }

  DoorDefinition iron;
  iron.description = tr("Iron Door");
  iron.longdesc =
      tr("Iron doors are 2-block high barriers which can only be opened or closed by a redstone "
         "signal, but not by hand.");
  iron.usagehelp =
      tr("To open or close an iron door, supply its lower half with a redstone signal.");
  iron.inventory_image = "doors_item_steel.png";
  // Without "handy" or "axey", unlike the wooden doors.
  iron.groups = engine::Groups{{"pickaxey", 1}};
  iron.hardness = 5;
  iron.blast_resistance = 25;
  // The suffix mirrors the front picture. register_door adds the same suffix once more for the
  // opposite face, so it must stay at the end of the texture name.
  iron.tiles_bottom = {texture("iron", "_lower") + "^[transformFX", texture("iron", "_side_lower")};
  iron.tiles_top = {texture("iron", "_upper") + "^[transformFX", texture("iron", "_side_upper")};
  iron.sounds = VkrSounds::node_sound_metal_defaults();
  // Set here because register_door would otherwise choose the same sounds as for wood.
  iron.sound_open = "doors_steel_door_open";
  iron.sound_close = "doors_steel_door_close";
  // Makes register_door leave out the right-click handler; the signal handlers are set up either
  // way.
  iron.only_redstone_can_open = true;
  doors.register_door("vkr_doors:iron_door", iron);
  register_door_recipe(crafting, "vkr_doors:iron_door", "vkr_core:iron_ingot");

  for (const TrapdoorRow& row : kWoodenTrapdoors) {
    TrapdoorDefinition t;
    t.description = tr(row.description);
    t.longdesc =
        tr("Wooden trapdoors are horizontal barriers which can be opened and closed by hand or a "
           "redstone signal. They occupy the upper or lower part of a block, depending on how they "
           "have been placed. When open, they can be climbed like a ladder.");
    t.usagehelp =
        tr("To open or close the trapdoor, rightclick it or send a redstone signal to it.");
    t.tile_front = row.front;
    t.tile_side = row.side;
    t.wield_image = row.front;
    t.groups = engine::Groups{{"handy", 1}, {"axey", 1}, {"material_wood", 1}};
    t.hardness = 3;
    t.blast_resistance = 15;
    t.sounds = VkrSounds::node_sound_wood_defaults();
    doors.register_trapdoor(row.name, t);
    // Three wide and two high, the door's grid laid on its side: six planks give two trapdoors.
    const std::string m = row.plank;
    crafting.register_craft(
        engine::CraftRecipe::shaped(std::string(row.name) + " 2", {{m, m, m}, {m, m, m}}));
    crafting.register_craft(engine::CraftRecipe::fuel(row.name, 15));
  }

  TrapdoorDefinition iron_trapdoor;
  iron_trapdoor.description = tr("Iron Trapdoor");
  iron_trapdoor.longdesc =
      tr("Iron trapdoors are horizontal barriers which can only be opened and closed by redstone "
         "signals, but not by hand. They occupy the upper or lower part of a block, depending on "
         "how they have been placed. When open, they can be climbed like a ladder.");
  iron_trapdoor.tile_front = "doors_trapdoor_steel.png";
  iron_trapdoor.tile_side = "doors_trapdoor_steel_side.png";
  iron_trapdoor.wield_image = "doors_trapdoor_steel.png";
  iron_trapdoor.groups = engine::Groups{{"pickaxey", 1}};
  iron_trapdoor.hardness = 5;
  iron_trapdoor.blast_resistance = 25;
  iron_trapdoor.sounds = VkrSounds::node_sound_metal_defaults();
  // The iron trapdoor shares its two sounds with the iron door.
  iron_trapdoor.sound_open = "doors_steel_door_open";
  iron_trapdoor.sound_close = "doors_steel_door_close";
  iron_trapdoor.only_redstone_can_open = true;
  doors.register_trapdoor("vkr_doors:iron_trapdoor", iron_trapdoor);
  const std::string ingot = "vkr_core:iron_ingot";
  // A two by two grid with no count after the name, so four ingots give a single trapdoor.
  crafting.register_craft(
      engine::CraftRecipe::shaped("vkr_doors:iron_trapdoor", {{ingot, ingot}, {ingot, ingot}}));

  engine::Registry& reg = s.registry();
  // Seven old names with five endings each make 35 aliases. The empty ending covers the item and
  // the other four its halves, so "doors:door_iron_b_1" leads to "vkr_doors:iron_door_b_1". The
  // endings must stay equal to those that register_door adds.
  for (const auto& [older, current] : kOldDoors)
    for (const char* ending : {"", "_t_1", "_b_1", "_t_2", "_b_2"})
      reg.register_alias(std::string("doors:") + older + ending,
                         std::string("vkr_doors:") + current + ending);
  // These four keep their names and change only the package, which brings the total to 39 aliases.
  for (const char* trapdoor : {"trapdoor", "trapdoor_open", "iron_trapdoor", "iron_trapdoor_open"})
    reg.register_alias(std::string("doors:") + trapdoor, std::string("vkr_doors:") + trapdoor);
}

}  // namespace survival::vkr_doors
