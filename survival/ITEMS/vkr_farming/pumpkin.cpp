// Pumpkins: the stems, the faceless and the carved pumpkin (the stems' gourd), the jack
// o'lantern, the seeds and the pumpkin pie, with their recipes.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

// Registers the pumpkin family around one block builder, pumpkin_block, whose result each variant
// then adjusts. The carved pumpkin is the one that stems grow, so it goes through add_gourd after
// register_stems has set up the crop; the faceless pumpkin and the lantern are registered
// directly. Setting a carved pumpkin or a lantern ends in the golem checks kept by the farming
// object. The recipes at the end accept either pumpkin for seeds and pie, but only the carved one
// for the lantern.
constexpr const char* kPumpkin = "vkr_farming:pumpkin";
constexpr const char* kFace = "vkr_farming:pumpkin_face";
constexpr const char* kLantern = "vkr_farming:pumpkin_face_light";
constexpr const char* kSeeds = "vkr_farming:pumpkin_seeds";
constexpr const char* kStem = "vkr_farming:pumpkintige_unconnect";

// With this prefix the stages are named pumpkin_1 to pumpkin_7. Other items here, such as
// pumpkin_face and pumpkin_seeds, begin the same way, so code that looks for stages must check the
// number and not just the prefix.
const StemKind kPumpkinStems{
    .identifier = "plant_pumpkin_stem",
    .stage_prefix = "vkr_farming:pumpkin_",
    .stage_description = "Premature Pumpkin Stem (Stage @1)",
    .picture = "vkr_farming_pumpkin_stem_disconnected.png",
    .entry_name = "Premature Pumpkin Stem",
    .stage_help =
        "Pumpkin stems grow on farmland in 8 stages. On hydrated farmland, the growth "
        "is a bit quicker. Mature pumpkin stems are able to grow pumpkins.",
    .mature = kStem,
    .seeds = kSeeds,
    .seeds_description = "Pumpkin Seeds",
    .seeds_picture = "vkr_farming_pumpkin_seeds.png",
    .seeds_help =
        "Grows into a pumpkin stem which in turn grows pumpkins. Chickens like pumpkin "
        "seeds.",
    .seeds_usage =
        "Place the pumpkin seeds on farmland (which can be created with a hoe) to plant "
        "a pumpkin stem. Pumpkin stems grow in sunlight and grow faster on hydrated "
        "farmland. When mature, the stem attempts to grow a pumpkin next to it. "
        "Rightclick an animal to feed it pumpkin seeds.",
};

// The golem checks of the creature pack, iron golem first, for a carved pumpkin or jack
// o'lantern just set; none while the creature pack is not in the game.
void check_golems(Game& game, engine::v3i pos) {
  // The list of checks is read at the moment a block is set, not at registration. A pack that
  // loads after farming and adds its checks then is still served, and an empty list does nothing.
  if (game.vkr_farming) game.vkr_farming->check_golems(pos);
}

// Makes the part that the three pumpkins have in common. Only the sixth tile, the front, differs
// between them, and the facing state turns it to the chosen side. The caller may still change
// groups, light and handlers on the returned definition before registering it.
engine::NodeDef pumpkin_block(const engine::Translator& tr, const char* name,
                              const char* description, const char* front) {
  engine::NodeDef def;
  def.name = name;
  def.description = tr(description);
  def.state_mode = engine::StateMode::Facing;
  def.tiles = {"farming_pumpkin_top.png",  "farming_pumpkin_top.png",  "farming_pumpkin_side.png",
               "farming_pumpkin_side.png", "farming_pumpkin_side.png", front};
  def.groups = {{"handy", 1},          {"axey", 1},          {"plant", 1},
                {"building_block", 1}, {"dig_by_piston", 1}, {"enderman_takable", 1}};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  def.stack_max = 64;
  vkr_autogroup::kHardness.set(def, 1.0);
  vkr_autogroup::kBlastResistance.set(def, 5.0);
  return def;
}

}  // namespace

void register_pumpkin(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_farming");
  register_stems(game, kPumpkinStems);

  // The plain side picture is passed as the front, so all four sides look the same.
  engine::NodeDef faceless =
      pumpkin_block(tr, kPumpkin, "Faceless Pumpkin", "farming_pumpkin_side.png");
  doc_items::kLongdesc.set(faceless, tr("A faceless pumpkin is a decorative block. It can be "
                                        "carved with shears to obtain pumpkin seeds."));
  doc_items::kUsagehelp.set(faceless, tr("To carve a face into the pumpkin, use the shears on "
                                         "the side you want to carve."));
  reg.register_block(std::move(faceless));

  engine::NodeDef face = pumpkin_block(tr, kFace, "Pumpkin", "farming_pumpkin_face.png");
  // These two are added to the shared groups, unlike the lantern below, whose list replaces them.
  face.groups["armor_head"] = 1;
  face.groups["non_combat_armor"] = 1;
  // Its armor_head 1 counts as one armor point when worn, as any head piece's does.
  doc_items::kLongdesc.set(face, tr("A pumpkin can be worn as a helmet, which gives you one "
                                    "armor point. Pumpkins grow from pumpkin stems, which in "
                                    "turn grow from pumpkin seeds."));

  engine::NodeDef stem;
  stem.description = tr("Mature Pumpkin Stem");
  stem.tiles = {"vkr_farming_pumpkin_stem_disconnected.png^[colorize:#FFA800:127"};
  stem.inventory_image = stem.tiles[0];
  stem.wield_image = stem.tiles[0];
  doc_items::kLongdesc.set(stem, tr(kMatureStemHelp));
  // The stem rule runs every 30 seconds at 1 in 15, about once in 450 seconds for one stem. The
  // golem check is passed as the extra construct step, because add_gourd takes over the block
  // definition and registers it. The handler holds a reference to the game, which must outlive the
  // registered blocks.
  game.vkr_farming->add_gourd(kStem, "vkr_farming:pumpkintige_linked", kStem, std::move(stem),
                              stem_drop(kSeeds), kFace, std::move(face), 30, 15,
                              "vkr_farming_pumpkin_stem_connected.png^[colorize:#FFA800:127",
                              [&game](engine::v3i pos) { check_golems(game, pos); });

  engine::NodeDef lantern =
      pumpkin_block(tr, kLantern, "Jack o'Lantern", "farming_pumpkin_face_light.png");
  // The whole list is replaced, which drops the plant and enderman_takable groups that
  // pumpkin_block set.
  lantern.groups = {{"handy", 1}, {"axey", 1}, {"building_block", 1}, {"dig_by_piston", 1}};
  lantern.carries_light = true;
  lantern.light_source = 14;
  lantern.ground_content = false;
  // The lantern does not pass through add_gourd, so it gets its golem check directly as its
  // construct handler.
  lantern.on_construct = [&game](engine::v3i pos) { check_golems(game, pos); };
  doc_items::kLongdesc.set(lantern, tr("A jack o'lantern is a traditional Halloween decoration "
                                       "made from a pumpkin. It glows brightly."));
  reg.register_block(std::move(lantern));

  engine::ItemDef pie = food_item(
      game, FoodRow{.name = "vkr_farming:pumpkin_pie",
                    .description = "Pumpkin Pie",
                    .image = "vkr_farming_pumpkin_pie.png",
                    .groups = {{"food", 2}, {"eatable", 8}},
                    .points = 8,
                    .saturation = 4.8,
                    .stack_max = 64,
                    .longdesc = "A pumpkin pie is a tasty food item which can be eaten."});
  reg.register_craft_item(std::move(pie));

  engine::Crafting& crafting = s.crafting();
  // The carved pumpkin lies above the torch; a faceless one does not fit this recipe.
  crafting.register_craft(engine::CraftRecipe::shaped(kLantern, {{kFace}, {"vkr_torches:torch"}}));
  // Each pass adds two recipes for one kind of pumpkin: four seeds from a single block, and a pie
  // with sugar and egg in any arrangement.
  for (const char* pumpkin : {kPumpkin, kFace}) {
    crafting.register_craft(engine::CraftRecipe::shaped(std::string(kSeeds) + " 4", {{pumpkin}}));
    crafting.register_craft(engine::CraftRecipe::shapeless(
        "vkr_farming:pumpkin_pie", {pumpkin, "vkr_core:sugar", "vkr_throwing:egg"}));
  }
}

}  // namespace survival
