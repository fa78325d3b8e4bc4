// The cold blocks as tables: the ice blocks, then the top snow levels and the snow block.
#include "survival/ITEMS/vkr_core/ice_snow.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds the definitions of the ice and snow blocks and hands them to the block registry.
// register_ice_snow_blocks drives it: it turns each table row into an ice block, each level number
// into a top snow block, and fills in the snow block by hand. Plain fields are set first, and the
// make_ functions then attach the handlers before the definition is registered. Blocks that share
// a help entry with their first form are linked to it by a separate alias table, which has to stay
// in step with the names registered here.
struct GroupValue {
  const char* name;
  int value;
};

// Selects the handlers ice_def attaches and nothing else: Ice gets the water it leaves when dug,
// Frosted gets the aging timer, and Packed gets none. Looks, groups and help text come from the
// other fields of the row.
enum class IceKind { Ice, Packed, Frosted };

struct IceRow {
  IceKind kind;
  const char* name;
  const char* description;
  // Unused slots hold a null name and are skipped by ice_def, so a row may have fewer than four
  // groups. A fifth group needs a larger array.
  GroupValue groups[4];
  bool glass_like;  // drawn glass-like with its texture's alpha, carries light
  bool ground_content = false;
  const char* texture;
  const char* longdesc = nullptr;  // nullptr: no help entry of its own
};

constexpr const char* kFrostedLongdesc =
    "Frosted ice is a short-lived solid translucent block. It melts into a water source within a "
    "few seconds.";

// Designated initializers must follow the order of the fields in IceRow. Of the frosted stages
// only stage 0 has a longdesc; stages 1 to 3 leave it null and so need a line in kHelpAliases. The
// frosted names must equal what frosted_ice_name returns for 0 to 3.
constexpr IceRow kIceBlocks[] = {
    {.kind = IceKind::Ice,
     .name = "vkr_core:ice",
     .description = "Ice",
     .groups = {{"handy", 1}, {"pickaxey", 1}, {"slippery", 3}, {"building_block", 1}},
     .glass_like = true,
     .ground_content = true,
     .texture = "default_ice.png",
     .longdesc = "Ice is a translucent solid block usually found in cold areas. It melts near "
                 "block light sources at a light level of 12 or higher. When it melts or is broken "
                 "while resting on top of another block, it will turn into a water source."},
    {.kind = IceKind::Packed,
     .name = "vkr_core:packed_ice",
     .description = "Packed Ice",
     .groups = {{"handy", 1}, {"pickaxey", 1}, {"slippery", 3}, {"building_block", 1}},
     .glass_like = false,
     .ground_content = true,
     .texture = "vkr_core_ice_packed.png",
     .longdesc = "Packed ice is a compressed form of ice. It is opaque and solid."},
    {.kind = IceKind::Frosted,
     .name = "vkr_core:frosted_ice_0",
     .description = "Frosted Ice",
     .groups =
         {{"handy", 1}, {"frosted_ice", 1}, {"slippery", 3}, {"not_in_creative_inventory", 1}},
     .glass_like = true,
     .texture = "vkr_core_frosted_ice_0.png",
     .longdesc = kFrostedLongdesc},
    {.kind = IceKind::Frosted,
     .name = "vkr_core:frosted_ice_1",
     .description = "Frosted Ice",
     .groups =
         {{"handy", 1}, {"frosted_ice", 1}, {"slippery", 3}, {"not_in_creative_inventory", 1}},
     .glass_like = true,
     .texture = "vkr_core_frosted_ice_1.png"},
    {.kind = IceKind::Frosted,
     .name = "vkr_core:frosted_ice_2",
     .description = "Frosted Ice",
     .groups =
         {{"handy", 1}, {"frosted_ice", 1}, {"slippery", 3}, {"not_in_creative_inventory", 1}},
     .glass_like = true,
     .texture = "vkr_core_frosted_ice_2.png"},
    {.kind = IceKind::Frosted,
     .name = "vkr_core:frosted_ice_3",
     .description = "Frosted Ice",
     .groups =
         {{"handy", 1}, {"frosted_ice", 1}, {"slippery", 3}, {"not_in_creative_inventory", 1}},
     .glass_like = true,
     .texture = "vkr_core_frosted_ice_3.png"},
};

// Category `nodes` on both sides.
constexpr HelpAlias kHelpAliases[] = {
    {"vkr_core:frosted_ice_0", "vkr_core:frosted_ice_1"},
    {"vkr_core:frosted_ice_0", "vkr_core:frosted_ice_2"},
    {"vkr_core:frosted_ice_0", "vkr_core:frosted_ice_3"},
    {"vkr_core:snow", "vkr_core:snow_2"},
    {"vkr_core:snow", "vkr_core:snow_3"},
    {"vkr_core:snow", "vkr_core:snow_4"},
    {"vkr_core:snow", "vkr_core:snow_5"},
    {"vkr_core:snow", "vkr_core:snow_6"},
    {"vkr_core:snow", "vkr_core:snow_7"},
    {"vkr_core:snow", "vkr_core:snow_8"},
};

constexpr const char* kWater = "vkr_core:water_source";
constexpr const char* kSnowball = "vkr_throwing:snowball";

// Ice dug by a player leaves a water source when it rested on a block, outside the Nether.
void make_ice(Game& game, engine::NodeDef& def) {
  engine::Server& s = game.server();
  def.node_dig_prediction = kWater;
  // The handler is stored in the definition and runs long after this function has returned, so the
  // game and the server it refers to must outlive the registered block.
  def.after_dig = [&game, &s](engine::v3i pos, const engine::Node&, const engine::Value&,
                              const engine::ObjectRef&) {
    // Only the cell directly below decides. Ice at {2, 2, 0} looks at {2, 1, 0}: packed ice there
    // gives water, while air or the void block ends the handler and the dug cell stays empty.
    const engine::v3i below = pos + engine::v3i{0, -1, 0};
    const std::string under = s.map().get_block(below).name;
    if (under == "air" || under == "ignore" || under == "vkr_core:void") return;
    // Without vkr_worlds no dimension can be asked for, and the ice then leaves water at any
    // height.
    if (game.vkr_worlds && game.vkr_worlds->pos_to_dimension(engine::v3f(below)) == "nether")
      return;
    s.map().set_block(pos, engine::Node{kWater, 0, 0});
  };
}

// Turns one row into a complete definition. Hardness, blast resistance, stack size and sounds are
// the same for all ice blocks and so are set here instead of in the table.
engine::NodeDef ice_def(Game& game, const engine::Translator& tr, const IceRow& row) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  for (const GroupValue& g : row.groups)
    if (g.name) def.groups[g.name] = g.value;
  def.tiles = {row.texture};
  // These fields go together: the alpha of the texture shows only with blending on. Packed ice
  // skips them all and keeps the defaults of NodeDef.
  if (row.glass_like) {
    def.drawtype = "glasslike";
    def.use_texture_alpha = "blend";
    def.carries_light = true;
  }
  def.ground_content = row.ground_content;
  def.stack_max = 64;
  def.drop = engine::Drop(std::string());
  def.sounds = VkrSounds::node_sound_glass_defaults();
  vkr_autogroup::kHardness.set(def, 0.5);
  vkr_autogroup::kBlastResistance.set(def, 2.5);
  // A row without text must switch its entry off explicitly, as the alias table points its name to
  // the entry of stage 0.
  if (row.longdesc)
    doc_items::kLongdesc.set(def, tr(row.longdesc));
  else
    doc_items::kCreateEntry.set(def, false);  // a help alias of the first stage
  // The handlers come last, on a definition that already has its name, groups and other fields.
  switch (row.kind) {
    case IceKind::Ice: make_ice(game, def); break;
    case IceKind::Frosted: make_frosted_ice(game, def); break;
    case IceKind::Packed: break;
  }
  return def;
}

// Top snow of a level: a layer of 2/16 per level, a full cube at level 8.
engine::NodeDef top_snow_def(Game& game, const engine::Translator& tr, int level) {
  engine::NodeDef def;
  def.name = top_snow_name(level);
  // Only level 1 gets a description and help texts. The other levels keep an empty description,
  // which also keeps them out of the creative inventory.
  if (level == 1) {
    def.description = tr("Top Snow");
    doc_items::kLongdesc.set(
        def,
        tr("Top snow is a layer of snow. It melts near light sources other than the sun with a "
           "light level of 12 or higher.") +
            "\n" +
            tr("Top snow can be stacked and has one of 8 different height levels. At levels 2-8, "
               "top snow is collidable. Top snow drops 2-9 snowballs, depending on its height."));
    doc_items::kUsagehelp.set(
        def, tr("This block can only be placed on full solid blocks and on another top snow "
                "(which increases its height)."));
    doc_items::kHidden.set(def, false);
  } else {
    doc_items::kCreateEntry.set(def, false);  // a help alias of level 1
  }
  // The top_snow group carries the level as its value, so the height can be read from a definition
  // without parsing its name.
  def.groups = {{"shovely", 1},       {"attached_node", 1}, {"deco_block", 1},
                {"dig_by_piston", 1}, {"snow_cover", 1},    {"top_snow", level}};
  // The box starts at the cell floor, -0.5, and rises by an eighth of a block per level: level 3
  // ends at -0.5 + 6/16 = -0.125. Level 8 would end at 0.5, the whole cell, so it keeps the
  // default shape and needs no box.
  if (level < kTopSnowLevels) {
    def.drawtype = "nodebox";
    def.box = engine::NodeBox::fixed_boxes(
        {engine::Box{{-0.5, -0.5, -0.5}, {0.5, -0.5 + 2.0 * level / 16.0, 0.5}}});
  }
  def.tiles = {"default_snow.png"};
  def.wield_image = "default_snow.png";
  // The item in the hand grows thicker with the level, from 1 to 8 times along the last axis.
  def.wield_scale = {1, 1, static_cast<double>(level)};
  // Level 1 is walked through; from level 2 on the snow collides.
  def.blocks_movement = level >= 2;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.replaceable = true;
  def.floodable = true;
  def.node_placement_prediction = "";
  def.stack_max = 64;
  // One snowball more than the level: level 1 gives the item string "vkr_throwing:snowball 2" and
  // level 8 gives "vkr_throwing:snowball 9".
  def.drop = engine::Drop(std::string(kSnowball) + " " + std::to_string(level + 1));
  def.sounds = VkrSounds::node_sound_snow_defaults();
  vkr_autogroup::kHardness.set(def, 0.1);
  vkr_autogroup::kBlastResistance.set(def, 0.5);
  make_top_snow(game, def, level);
  return def;
}

}  // namespace

// The span points into a constant table with static storage, so callers may keep it.
std::span<const HelpAlias> ice_snow_help_aliases() { return kHelpAliases; }

// The stage is not checked; a number outside 0 to 3 yields a name that is not registered here.
std::string frosted_ice_name(int stage) { return "vkr_core:frosted_ice_" + std::to_string(stage); }

// Level 1 has no suffix, so its name cannot be built by the pattern of the others: 1 gives
// "vkr_core:snow", 2 gives "vkr_core:snow_2".
std::string top_snow_name(int level) {
  return level == 1 ? std::string("vkr_core:snow") : "vkr_core:snow_" + std::to_string(level);
}

void register_ice_snow_blocks(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  // One translator serves all the blocks; the builders take it by reference and use it only while
  // they run.
  for (const IceRow& row : kIceBlocks) s.registry().register_block(ice_def(game, tr, row));
  for (int level = 1; level <= kTopSnowLevels; ++level)
    s.registry().register_block(top_snow_def(game, tr, level));

  // The snow block is a block of its own and not top snow level 8: it has no top_snow group, drops
  // 4 snowballs instead of 9 and is twice as hard, 0.2 against 0.1.
  engine::NodeDef block;
  block.name = "vkr_core:snowblock";
  block.description = tr("Snow");
  block.groups = {{"shovely", 1}, {"building_block", 1}, {"snow_cover", 1}};
  block.tiles = {"default_snow.png"};
  block.stack_max = 64;
  block.drop = engine::Drop(std::string(kSnowball) + " 4");
  block.sounds = VkrSounds::node_sound_snow_defaults();
  vkr_autogroup::kHardness.set(block, 0.2);
  vkr_autogroup::kBlastResistance.set(block, 1.0);
  doc_items::kLongdesc.set(block, tr("This is a full block of snow. Snow of this thickness "
                                     "is usually found in areas of extreme cold."));
  doc_items::kHidden.set(block, false);
  // The handlers must be attached before the next line, which moves the definition away and leaves
  // nothing here to change.
  make_snow_cover(game, block);
  s.registry().register_block(std::move(block));
}

}  // namespace survival
