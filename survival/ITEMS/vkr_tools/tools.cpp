// The mining tools and weapons of every kind and material, and the shears: their tool
// profiles take the digging-time lists as they stand.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// One use adds ceil(65535 / 238) = 276 wear, so 237 uses leave 65412 and the 238th passes 65535.
constexpr int kShearsUses = 238;

// Dereferences the vkr_autogroup pass unchecked, so it may run only after load_vkr_tools has found
// the pass in the game.
engine::DigAbility ability(const Game& game, const std::string& group, int uses) {
  return dig_ability(game.vkr_autogroup->digtimes, group, uses);
}

// A null usage leaves the field unset, so has() can tell a tool without usage help from one with
// it; longdesc has no such check and must be given.
void set_help(engine::ItemDef& def, const engine::Translator& tr, const char* longdesc,
              const char* usage) {
  doc_items::kLongdesc.set(def, tr(longdesc));
  if (usage) doc_items::kUsagehelp.set(def, tr(usage));
}

// The index m picks one column in kToolMaterials and in the kind's descriptions, punch times and
// damage, so it must stay within 0 to kMaterialCount - 1.
engine::ItemDef tool_def(Game& game, const engine::Translator& tr, const ToolKind& kind, int m) {
  const ToolMaterial& material = kToolMaterials[m];
  engine::ItemDef def;
  def.name = tool_name(kind, material);
  def.description = tr(kind.descriptions[m]);
  // The picture stem is separate from the material's name: iron gives vkr_tools:pick_iron but
  // default_tool_steelpick.png.
  def.inventory_image = std::string("default_tool_") + material.picture + kind.picture + ".png";
  // The null test must come first, as a string_view cannot be built from a null pointer. The view
  // compares the text, not the addresses.
  const bool shovel = kind.dig_group && std::string_view(kind.dig_group) == "shovely";
  if (shovel) def.wield_image = def.inventory_image + "^[transformR90";
  engine::ToolProfile profile;
  profile.full_punch_time = kind.full_punch_time[m];
  profile.drop_tier = material.rank;
  if (kind.dig_group) {
    // Here the material has a time list of its own: pickaxey and iron give pickaxey_dig_iron.
    const std::string group = std::string(kind.dig_group) + "_dig_" + material.name;
    profile.dig[group] = ability(game, group, material.uses);
  } else {
    // Swords come this way: their materials share the lists swordy_dig and swordy_cobweb_dig and
    // differ only in uses. Null slots are skipped.
    for (const char* group : kind.own_abilities)
      if (group) profile.dig[group] = ability(game, group, material.uses);
  }
  profile.damage["fleshy"] = kind.damage[m];
  // This copies the profile, so the abilities and the damage have to be in it by now.
  def.tool = profile;
  for (const ToolGroup& g : kind.groups)
    if (g.name) def.groups[g.name] = g.value;
  def.sounds["breaks"] = engine::SoundSpec{"default_tool_breaks", 1.0};
  vkr_anvils::kRepairMaterial.set(def, material.material);
  set_help(def, tr, kind.longdesc, kind.usagehelp);
  if (m == 0) doc_items::kHidden.set(def, false);  // the wooden tools are listed from the start
  if (shovel) def.on_place = grass_path_handler(game);
  return def;
}

engine::ItemDef shears_def(Game& game, const engine::Translator& tr) {
  engine::ItemDef def;
  def.name = "vkr_tools:shears";
  def.description = tr("Shears");
  def.inventory_image = "default_tool_shears.png";
  def.wield_image = def.inventory_image;
  def.stack_max = 1;
  engine::ToolProfile profile;
  profile.full_punch_time = 0.5;
  profile.drop_tier = 1;
  for (const char* group : {"shearsy_dig", "shearsy_wool_dig"})
    profile.dig[group] = ability(game, group, kShearsUses);
  def.tool = profile;
  def.groups = {{"tool", 1}, {"shears", 1}};
  def.sounds["breaks"] = engine::SoundSpec{"default_tool_breaks", 1.0};
  set_help(def, tr,
           "Shears are tools to shear sheep and to mine a few block types. Shears are a special "
           "mining tool and can be used to obtain the original item from grass, leaves and similar "
           "blocks that require cutting.",
           "To shear sheep or carve faceless pumpkins, use the “place” key on them. Faces can only "
           "be carved at the side of faceless pumpkins. Mining works as usual, but the drops are "
           "different for a few blocks.");
  def.on_place = pumpkin_carving_handler(game);
  return def;
}

}  // namespace

void register_tools(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_tools");
  // Four kinds in five materials give 20 tools, and the shears make 21.
  for (const ToolKind& kind : kToolKinds)
    for (int m = 0; m < kMaterialCount; ++m)
      s.registry().register_tool(tool_def(game, tr, kind, m));
  s.registry().register_tool(shears_def(game, tr));
}

}  // namespace survival
