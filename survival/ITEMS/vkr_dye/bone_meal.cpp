// Bone meal as a fertilizer: one portion applied to a pointed block advances saplings, crops
// and cocoa pods, grows small mushrooms into huge ones, covers grass with tall grass and
// flowers of the biome, doubles tall grass and ferns and makes two-high flowers give one more.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/schematics.h"
#include "survival/ITEMS/vkr_cocoas/vkr_cocoas.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_core/vkr_core_fields.h"
#include "survival/ITEMS/vkr_dye/vkr_dye.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/ITEMS/vkr_mushrooms/vkr_mushrooms.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

constexpr v3i kUp{0, 1, 0};

// Dandelion stands twice so that a uniform draw by index gives it 2 chances in 9 and each other
// flower 1 in 9.
const std::vector<std::string> kPlainsFlowers = {
    "vkr_flowers:dandelion",   "vkr_flowers:dandelion",    "vkr_flowers:poppy",
    "vkr_flowers:oxeye_daisy", "vkr_flowers:tulip_orange", "vkr_flowers:tulip_red",
    "vkr_flowers:tulip_white", "vkr_flowers:tulip_pink",   "vkr_flowers:azure_bluet"};
const std::vector<std::string> kFlowerForestFlowers = {
    "vkr_flowers:dandelion",    "vkr_flowers:poppy",       "vkr_flowers:oxeye_daisy",
    "vkr_flowers:tulip_orange", "vkr_flowers:tulip_red",   "vkr_flowers:tulip_white",
    "vkr_flowers:tulip_pink",   "vkr_flowers:azure_bluet", "vkr_flowers:allium"};
const std::vector<std::string> kSwampFlowers = {"vkr_flowers:blue_orchid"};
// The fallback of flowers_at, for cells whose biome is unknown or has no row in the table below.
const std::vector<std::string> kSimpleFlowers = {"vkr_flowers:dandelion", "vkr_flowers:poppy"};

struct BiomeFlowers {
  std::vector<std::string_view> biomes;
  const std::vector<std::string>* flowers;
};
// Names are compared whole, so each shore, ocean or underground variant needs its own entry; one
// that is left out falls back to kSimpleFlowers.
const BiomeFlowers kBiomeFlowers[] = {
    {{"Swampland", "Swampland_shore", "Swampland_ocean", "Swampland_deep_ocean",
      "Swampland_underground"},
     &kSwampFlowers},
    {{"FlowerForest", "FlowerForest_beach", "FlowerForest_ocean", "FlowerForest_deep_ocean",
      "FlowerForest_underground"},
     &kFlowerForestFlowers},
    {{"Plains", "Plains_beach", "Plains_ocean", "Plains_deep_ocean", "Plains_underground",
      "SunflowerPlains", "SunflowerPlains_ocean", "SunflowerPlains_deep_ocean",
      "SunflowerPlains_underground"},
     &kPlainsFlowers},
};

// Crops by the text their block names contain; a stage count of 0 draws 2 to 5.
struct CropRow {
  // Matched anywhere in the block name. The trailing underscore keeps ripe crops out:
  // "vkr_farming:wheat_" is found in wheat_6 but not in the mature vkr_farming:wheat. It also lets
  // in names such as pumpkin_face, for which grow_plant has the last word.
  std::string_view contains;
  const char* identifier;
  int stages;
  int chance;  // percent
};
constexpr CropRow kCrops[] = {
    {"vkr_farming:wheat_", "plant_wheat", 0, 100},
    {"vkr_farming:potato_", "plant_potato", 0, 100},
    {"vkr_farming:carrot_", "plant_carrot", 0, 100},
    {"vkr_farming:pumpkin_", "plant_pumpkin_stem", 0, 100},
    {"vkr_farming:melontige_", "plant_melon_stem", 0, 100},
    {"vkr_farming:beetroot_", "plant_beetroot", 1, 75},
};

// The two halves of the two-high flowers and the plant item that each gives.
struct TallFlower {
  // The bottom half's block name serves as the item name too.
  std::string_view bottom, top;
};
constexpr TallFlower kTallFlowers[] = {
    {"vkr_flowers:rose_bush", "vkr_flowers:rose_bush_top"},
    {"vkr_flowers:peony", "vkr_flowers:peony_top"},
    {"vkr_flowers:lilac", "vkr_flowers:lilac_top"},
    {"vkr_flowers:sunflower", "vkr_flowers:sunflower_top"},
};

// Tall grass and the fern and the two halves they turn into.
struct Doubling {
  std::string_view small;
  const char* bottom;
  const char* top;
};
constexpr Doubling kDoublings[] = {
    {"vkr_flowers:tallgrass", "vkr_flowers:double_grass", "vkr_flowers:double_grass_top"},
    {"vkr_flowers:fern", "vkr_flowers:double_fern", "vkr_flowers:double_fern_top"},
};

// A huge mushroom's schematic file and the corner offset from the small mushroom.
struct HugeMushroom {
  std::string_view small;
  const char* file;
  // Added to the mushroom's position to give the placement corner. A brown mushroom at (3, 1, 3)
  // places its schematic from (0, 0, 0), so the schematic's lowest layer lies level with the
  // ground block.
  v3i corner;
};
constexpr HugeMushroom kHugeMushrooms[] = {
    {vkr_mushrooms::kBrown, "vkr_mushrooms_huge_brown.tvxs", {-3, -1, -3}},
    {vkr_mushrooms::kRed, "vkr_mushrooms_huge_red.tvxs", {-2, -1, -2}},
};

bool mushroom_soil(const engine::Registry& reg, const std::string& name) {
  return name == "vkr_core:mycelium" || name == "vkr_core:dirt" || name == "vkr_core:coarse_dirt" ||
         name == "vkr_core:podzol" || reg.group_rating(name, "grass_block") == 1;
}

// Gives the state value that colours tall grass like the ground it stands on. An unregistered
// ground block, or one whose field is absent or not a number, gives 0.
uint8_t grass_palette_index(const engine::Registry& reg, const std::string& ground) {
  const engine::NodeDef* def = reg.block(ground);
  if (!def) return 0;
  const engine::Value index = vkr_core::kGrassPaletteIndex.get(*def, engine::Value());
  return index.is_number() ? static_cast<uint8_t>(index.as_number()) : 0;
}

}  // namespace

// Tries the kinds of plant in turn; the first kind that matches decides the result, and later ones
// are not tried. True means that the portion took effect and should be used up, false that it
// should be kept. An absent user stands for a use without a player, such as a dispenser's, and
// skips the protection checks here and in cover_grass.
bool VkrDye::apply_bone_meal(const engine::PointedThing& pointed,
                             const std::optional<std::string>& user) {
  if (!pointed.is_node()) return false;
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  const v3i pos = pointed.under;
  const engine::Node node = map.get_block(pos);
  // Draws from 1 to 100 inclusive, so chance(45) succeeds for 45 of the 100 values.
  auto chance = [&s](int percent) { return s.random().next_int(1, 100) <= percent; };

  // Asked before anything is drawn or changed, so a refused use leaves the block as it was.
  if (user && s.interact().is_protected(pos, *user)) {
    s.interact().record_protection_violation(pos, *user);
    return false;
  }

  if (reg.group_rating(node.name, "sapling") >= 1) {
    // The growth function is a field filled in by another package file. Testing it first matters
    // because calling an empty std::function throws.
    if (!chance(45) || !game_.vkr_core || !game_.vkr_core->grow_sapling) return false;
    return game_.vkr_core->grow_sapling(pos, node);
  }
  if (reg.group_rating(node.name, "mushroom") == 1) return grow_huge_mushroom(pos, node);
  for (const CropRow& crop : kCrops) {
    if (node.name.find(crop.contains) == std::string::npos) continue;
    if (!game_.vkr_farming) return false;
    // Crops with a chance of 100 skip the draw. Beetroot passes for 1 to 75 and keeps the bone
    // meal for 76 to 100.
    if (crop.chance < 100 && !chance(crop.chance)) return false;
    const int stages = crop.stages > 0 ? crop.stages : static_cast<int>(s.random().next_int(2, 5));
    return game_.vkr_farming->grow_plant(crop.identifier, pos, node, stages, true);
  }
  // A ripe pod, cocoa_3, is not listed and falls through to the final false.
  if (node.name == "vkr_cocoas:cocoa_1" || node.name == "vkr_cocoas:cocoa_2") {
    if (!game_.vkr_cocoas) return false;
    game_.vkr_cocoas->grow(pos);
    return true;
  }
  // Passes the cell in front of the pointed face, not the cell over the block: using a side face
  // moves the covered area sideways and leaves it at the height of the pointed block.
  if (reg.group_rating(node.name, "grass_block") == 1) return cover_grass(pointed.above, user);
  for (const TallFlower& f : kTallFlowers)
    if (node.name == f.bottom || node.name == f.top) {
      // The plant itself stays, so each use gives one more item. Either half gives the item named
      // after the bottom half.
      s.entities().spawn_item(engine::v3f(pos), engine::ItemStack(std::string(f.bottom)));
      return true;
    }
  for (const Doubling& d : kDoublings) {
    if (node.name != d.small) continue;
    // Checked before the first write, so that a lower half is never set without its upper one. An
    // unregistered block above has no definition and counts as an obstacle.
    const engine::NodeDef* above = reg.block(map.get_block(pos + kUp).name);
    if (!above || !above->replaceable) return false;
    // Both halves take over the state of the small plant, which holds its grass colour.
    map.set_block(pos, engine::Node{d.bottom, 0, node.state});
    map.set_block(pos + kUp, engine::Node{d.top, 0, node.state});
    return true;
  }
  return false;
}

// Runs the cheap tests first: soil, kind and a 40 percent draw come before the scan of up to 294
// cells. Nothing in the map changes until the schematic is in hand.
bool VkrDye::grow_huge_mushroom(v3i pos, const engine::Node& node) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  if (!mushroom_soil(reg, map.get_block(pos - kUp).name)) return false;
  const HugeMushroom* kind = nullptr;
  for (const HugeMushroom& m : kHugeMushrooms)
    if (node.name == m.small) kind = &m;
  if (!kind) return false;
  if (s.random().next_int(1, 100) > 40) return false;
  // The three cells straight above must be air; leaves, which the wider scan below accepts, stop
  // the growth here.
  for (int dy = 1; dy <= 3; ++dy)
    if (map.get_block(pos + v3i{0, dy, 0}).name != "air") return false;
  // The space for the cap is 7 by 7 cells wide, from 3 to 8 above the mushroom, and is the same
  // for both kinds. A single block other than air or leaves stops the growth.
  for (int x = -3; x <= 3; ++x)
    for (int y = 3; y <= 8; ++y)
      for (int z = -3; z <= 3; ++z) {
        const std::string name = map.get_block(pos + v3i{x, y, z}).name;
        if (name != "air" && reg.group_rating(name, "leaves") == 0) return false;
      }
  // Loaded before the mushroom goes, so that a missing file leaves it standing.
  const std::filesystem::path file = mushroom_schematics / kind->file;
  const std::shared_ptr<const engine::Schematic> schematic = s.schematics().load_schematic(file);
  if (!schematic) {
    s.log().error("[vkr_dye] The huge mushroom " + file.string() + " cannot be loaded");
    return false;
  }
  // The mushroom's own cell lies inside the schematic, at (3, 1, 3) for brown and (2, 1, 2) for
  // red, so it is emptied before the placement. If the placement fails, the saved node goes back.
  map.remove_block(pos);
  if (!s.schematics().place_schematic(pos + kind->corner, *schematic, "0")) {
    map.set_block(pos, node);
    return false;
  }
  return true;
}

// Goes over the 5 by 5 cells around `front` in one layer. It returns true even when nothing was
// planted, so bone meal on a grass block is used up each time.
bool VkrDye::cover_grass(v3i front, const std::optional<std::string>& user) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  for (int x = -2; x <= 2; ++x)
    for (int z = -2; z <= 2; ++z) {
      const v3i cell = front + v3i{x, 0, z};
      if (map.get_block(cell).name != "air") continue;
      const std::string ground = map.get_block(cell - kUp).name;
      // A stricter group than the one that lets a grass block be pointed at: a snowy block can
      // start the spread but gets no plant.
      if (reg.group_rating(ground, "grass_block_no_snow") != 1) continue;
      // Asked only for cells that could take a plant, so filled or bare-ground cells record no
      // violation. A protected cell is skipped and the rest are still covered.
      if (user && s.interact().is_protected(cell, *user)) {
        s.interact().record_protection_violation(cell, *user);
        continue;
      }
      // One cell in ten stays bare. Of the others nine in ten get tall grass, which makes 81
      // percent tall grass, 9 percent flowers and 10 percent nothing.
      if (s.random().next_int(1, 100) > 90) continue;
      if (s.random().next_int(1, 100) <= 90) {
        map.set_block(cell,
                      engine::Node{"vkr_flowers:tallgrass", 0, grass_palette_index(reg, ground)});
      } else {
        const std::vector<std::string>& flowers = flowers_at(cell);
        // Both bounds are inclusive, hence the minus one. The flower lists must not be empty, or
        // the range would run from 0 to -1.
        const auto pick = s.random().next_int(0, static_cast<int64_t>(flowers.size()) - 1);
        map.set_block(cell, engine::Node{flowers[static_cast<size_t>(pick)], 0, 0});
      }
    }
  return true;
}

// Returns a reference to one of the lists at the top, which live as long as the program.
// cover_grass asks for each flower's own cell, so one use across a biome border can mix both sets.
const std::vector<std::string>& VkrDye::flowers_at(v3i pos) {
  // The "v6" setting bypasses the biome lookup altogether.
  if (v6) return kPlainsFlowers;
  engine::Mapgen& mapgen = game_.server().mapgen();
  const std::optional<engine::BiomeData> data = mapgen.biome_data(pos);
  if (!data) return kSimpleFlowers;
  const std::optional<std::string> name = mapgen.biome_name(data->id);
  if (!name) return kSimpleFlowers;
  for (const BiomeFlowers& row : kBiomeFlowers)
    for (std::string_view biome : row.biomes)
      if (*name == biome) return *row.flowers;
  return kSimpleFlowers;
}

}  // namespace survival
