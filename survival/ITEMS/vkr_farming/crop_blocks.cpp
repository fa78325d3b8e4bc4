// The builders that the crop files share: crop stage blocks, their help, food items and
// the place handlers of seeds and plantable foods.
#include <utility>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// The plant shape every crop block is placed with.
constexpr uint8_t kCropShape = 3;

}  // namespace

// Turns one stage row into a block definition without registering it, so that register_crop can
// still add help texts. Growing and mature blocks both come from here and differ only in what
// their rows hold.
engine::NodeDef crop_block(const StageRow& row) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = row.description;
  def.drawtype = "plantlike";
  def.tiles = {row.image};
  def.inventory_image = row.image;
  def.wield_image = row.image;
  // The state byte holds the plant's shape, not its age; the age lies in the block's name.
  // place_seed writes the placement state when planting and grow_plant carries the byte over from
  // stage to stage.
  def.state_mode = engine::StateMode::Plantshape;
  def.placement_state = kCropShape;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.blocks_movement = false;
  // A row counts sixteenths from the cell's centre, and the cell reaches from -0.5 to 0.5. A top
  // of 4 gives 0.25, a box 3/4 high; a row without a top gets the full cell.
  const double top = row.top ? *row.top / 16.0 : 0.5;
  def.selection_box =
      engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, top, 0.5}}});
  def.groups = {{"dig_immediate", 3}, {"not_in_creative_inventory", 1},
                {"plant", 1},         {"attached_node", 1},
                {"dig_by_water", 1},  {"destroy_by_lava_flow", 1},
                {"dig_by_piston", 1}};
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  def.drop = row.drop;
  vkr_autogroup::kBlastResistance.set(def, 0.0);
  return def;
}

// Gives the whole chain a single help entry, held by the first stage; the later ones are told to
// create none. register_crop makes up for that with aliases. The texts must arrive translated.
void set_stage_help(std::vector<engine::NodeDef>& stages, const std::string& entry_name,
                    const std::string& longdesc) {
  for (size_t i = 0; i < stages.size(); ++i) {
    if (i == 0) {
      doc_items::kEntryName.set(stages[i], entry_name);
      doc_items::kLongdesc.set(stages[i], longdesc);
    } else {
      doc_items::kCreateEntry.set(stages[i], false);
    }
  }
}

void set_mature_help(engine::NodeDef& mature, const std::string& longdesc) {
  doc_items::kLongdesc.set(mature, longdesc);
}

// Needs game.vkr_farming to exist already, while game.doc may be null, in which case the aliases
// are left out.
void register_crop(Game& game, const CropChain& chain) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_farming");
  std::vector<engine::NodeDef> stages;
  std::vector<std::string> names;
  for (const StageRow& row : chain.stages) {
    stages.push_back(crop_block(row));
    // The names are kept apart from the definitions because those are moved into the registry
    // before the aliases and the growth rule need the names.
    names.push_back(row.name);
  }
  set_stage_help(stages, tr(chain.entry_name), tr(chain.longdesc));
  engine::NodeDef mature = crop_block(chain.mature);
  set_mature_help(mature, tr(chain.mature_longdesc));
  for (engine::NodeDef& def : stages) s.registry().register_block(std::move(def));
  s.registry().register_block(std::move(mature));
  // The later stages open the first stage's help entry.
  if (game.doc)
    for (size_t i = 1; i < names.size(); ++i)
      game.doc->add_entry_alias("nodes", names[0], "nodes", names[i]);
  // Comes last because it moves the names away, which the alias loop above still reads.
  game.vkr_farming->add_plant(chain.identifier, chain.mature.name, std::move(names), chain.interval,
                              chain.chance);
}

engine::ItemDef food_item(Game& game, const FoodRow& row) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_farming");
  engine::ItemDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.inventory_image = row.image;
  def.wield_image = row.image;
  def.groups = row.groups;
  def.stack_max = row.stack_max;
  vkr_hunger::kSaturation.set(def, row.saturation);
  doc_items::kLongdesc.set(def, tr(row.longdesc));
  // Both handlers eat with the same points and replacement, so the food works whether or not a
  // block is pointed at. A caller may exchange on_place afterwards, as the carrot does.
  def.on_place = s.interact().eat_handler(row.points, row.replace);
  def.on_secondary_use = s.interact().eat_handler(row.points, row.replace);
  return def;
}

// The handler owns its copy of the plant name but refers to the game, which must outlive the
// registered item.
engine::OnPlace seed_place(Game& game, std::string plantname) {
  return [&game, plantname = std::move(plantname)](engine::ItemStack stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed) {
    return game.vkr_farming->place_seed(std::move(stack), placer, pointed, plantname);
  };
}

engine::OnPlace plant_or_eat(Game& game, std::string plantname, double points) {
  engine::OnUse eat = game.server().interact().eat_handler(points, "");
  return [&game, plantname = std::move(plantname), eat](engine::ItemStack stack,
                                                        const engine::ObjectRef& placer,
                                                        const engine::PointedThing& pointed) {
    // place_seed gets a copy, as the stack is still needed for eating. Any empty result leads to
    // eating, even one from a protected cell. A right-click handler's result is not empty, so a
    // carrot used on a clickable block is not eaten as well.
    if (auto planted = game.vkr_farming->place_seed(stack, placer, pointed, plantname))
      return planted;
    return eat(std::move(stack), placer, pointed);
  };
}

}  // namespace survival
