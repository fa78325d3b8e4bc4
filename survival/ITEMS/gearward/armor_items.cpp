// The item file of the armor package: helmets, chestplates, leggings and boots of five
// materials as tool items, their crafting recipes and their smelting back into nuggets.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// Used for every smelting recipe here, whichever piece is melted.
constexpr double kCookTime = 10;

// What a piece owes to its slot, whatever it is made of. Each kind is paired with each material to
// give the actual items.
struct PieceKind {
  const char* name;   // "helmet", ...
  const char* group;  // the slot group
  int points_above_helmet;
  // The pointer carries no length, so rows must match the number of strings in the shape array; a
  // larger number would read past its end.
  const char* const* shape;  // rows of 'M' (material) and ' ' (empty)
  int rows;
};

constexpr const char* kHelmetShape[] = {"MMM", "M M"};
constexpr const char* kChestplateShape[] = {"M M", "MMM", "MMM"};
constexpr const char* kLeggingsShape[] = {"MMM", "M M", "M M"};
constexpr const char* kBootsShape[] = {"M M", "M M"};

// Boots have the helmet's points, leggings 5 and chestplates 10 more.
constexpr PieceKind kKinds[] = {
    {"helmet", "armor_head", 0, kHelmetShape, 2},
    {"chestplate", "armor_torso", 10, kChestplateShape, 3},
    {"leggings", "armor_legs", 5, kLeggingsShape, 3},
    {"boots", "armor_feet", 0, kBootsShape, 2},
};

// What a piece owes to its material. The kind supplies the rest: slot group, extra points and
// recipe shape.
struct PieceMaterial {
  const char* name;  // the last word of the item names
  // The heal values of all worn pieces are summed when health is lost, so four iron pieces give 20
  // before the configured multiplier. The use value is the wear added to a piece at each such
  // loss, 250 for iron.
  int helmet_points, heal, use;
  const char* repair;
  const char* craft_from;       // nullptr: crafted elsewhere
  const char* smelts_to;        // nullptr: no smelting
  // The order must follow kKinds, because the registering loop picks the text by the kind's index;
  // swapping two entries would give items the wrong names.
  const char* descriptions[4];  // helmet, chestplate, leggings, boots
};

// Chain is the one material without a crafting recipe, yet it is repaired with iron ingots and
// smelts to iron nuggets. Leather and diamond can be crafted but not smelted.
constexpr PieceMaterial kMaterials[] = {
    {.name = "leather",
     .helmet_points = 5,
     .heal = 0,
     .use = 100,
     .repair = "vkr_mobitems:leather",
     .craft_from = "vkr_mobitems:leather",
     .smelts_to = nullptr,
     .descriptions = {"Leather Cap", "Leather Tunic", "Leather Pants", "Leather Boots"}},
    {.name = "iron",
     .helmet_points = 10,
     .heal = 5,
     .use = 250,
     .repair = "vkr_core:iron_ingot",
     .craft_from = "vkr_core:iron_ingot",
     .smelts_to = "vkr_core:iron_nugget",
     .descriptions = {"Iron Helmet", "Iron Chestplate", "Iron Leggings", "Iron Boots"}},
    {.name = "gold",
     .helmet_points = 15,
     .heal = 10,
     .use = 500,
     .repair = "vkr_core:gold_ingot",
     .craft_from = "vkr_core:gold_ingot",
     .smelts_to = "vkr_core:gold_nugget",
     .descriptions = {"Golden Helmet", "Golden Chestplate", "Golden Leggings", "Golden Boots"}},
    {.name = "diamond",
     .helmet_points = 20,
     .heal = 15,
     .use = 750,
     .repair = "vkr_core:diamond",
     .craft_from = "vkr_core:diamond",
     .smelts_to = nullptr,
     .descriptions = {"Diamond Helmet", "Diamond Chestplate", "Diamond Leggings", "Diamond Boots"}},
    {.name = "chain",
     .helmet_points = 15,
     .heal = 10,
     .use = 500,
     .repair = "vkr_core:iron_ingot",
     .craft_from = nullptr,
     .smelts_to = "vkr_core:iron_nugget",
     .descriptions = {"Chain Helmet", "Chain Chestplate", "Chain Leggings", "Chain Boots"}},
};

constexpr const char* kLongDesc =
    "This is a piece of equippable armor which reduces the amount of damage you receive.";
constexpr const char* kUsage =
    "To equip it, put it on the corresponding armor slot in your inventory menu.";

// The single source of item names, such as "gearward:helmet_iron", so the registered tools and
// their recipes cannot disagree.
std::string piece_name(const PieceKind& kind, const PieceMaterial& material) {
  return std::string("gearward:") + kind.name + "_" + material.name;
}

// Builds the whole definition of one piece. The armor code later reads the numbers back from the
// item's groups, so the group names here must match the ones it asks for.
engine::ItemDef piece_def(const engine::Translator& tr, const PieceKind& kind,
                          const PieceMaterial& material, const char* description) {
  engine::ItemDef def;
  def.name = piece_name(kind, material);
  def.description = tr(description);
  def.inventory_image = std::string("gearward_inv_") + kind.name + "_" + material.name + ".png";
  // The rating of the slot group is the piece's armor points: a diamond chestplate gets 20 + 10 =
  // 30, diamond boots 20 + 0 = 20.
  def.groups[kind.group] = material.helmet_points + kind.points_above_helmet;
  // Leather has a heal of 0 and so does not carry the group at all.
  if (material.heal != 0) def.groups["armor_heal"] = material.heal;
  def.groups["armor_use"] = material.use;
  doc_items::kLongdesc.set(def, tr(kLongDesc));
  doc_items::kUsagehelp.set(def, tr(kUsage));
  vkr_anvils::kRepairMaterial.set(def, material.repair);
  return def;
}

// Expands a shape into the grid the recipe wants, with an empty string for a free cell. Leather
// boots become two rows of leather, empty, leather; the gap is kept because it is part of the
// shape.
std::vector<std::vector<std::string>> recipe_rows(const PieceKind& kind,
                                                  const std::string& material) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < kind.rows; ++r) {
    std::vector<std::string> cells;
    for (const char* c = kind.shape[r]; *c; ++c) cells.push_back(*c == 'M' ? material : "");
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace

// Registers all twenty tools first and the recipes after them, so each recipe refers to a piece
// that already exists. The null entries in the material table decide which recipes follow: 16
// shaped ones (four materials) and 12 smelting ones (three materials).
void load_armor_pieces(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("gearward");
  // The kinds are walked by index here, since the same index also selects the description.
  for (const PieceMaterial& material : kMaterials)
    for (size_t k = 0; k < std::size(kKinds); ++k)
      s.registry().register_tool(piece_def(tr, kKinds[k], material, material.descriptions[k]));
  engine::Crafting& crafting = s.crafting();
  for (const PieceMaterial& material : kMaterials)
    for (const PieceKind& kind : kKinds) {
      const std::string piece = piece_name(kind, material);
      if (material.craft_from)
        crafting.register_craft(
            engine::CraftRecipe::shaped(piece, recipe_rows(kind, material.craft_from)));
      // The nugget is the result and the piece the input, the reverse of the crafting recipe
      // above, where the piece is the result.
      if (material.smelts_to)
        crafting.register_craft(engine::CraftRecipe::cooking(material.smelts_to, piece, kCookTime));
    }
}

}  // namespace survival
