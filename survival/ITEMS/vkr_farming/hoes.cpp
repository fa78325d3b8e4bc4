// The five hoes: tilling turns a cultivatable block with air above into farmland (coarse
// dirt into dirt) for the wear of one of the hoe's uses; and their recipes.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

// The whole wear range of a tool. One tilling adds this divided by the hoe's uses: 65535 / 60 =
// 1092.25 for wood, which the wear test reads back as 1092.
constexpr double kFullWear = 65535;
constexpr const char* kStick = "vkr_core:stick";

// One row supplies a hoe's item definition, its two crafting recipes and its fuel or cooking
// recipe. `uses` is a divisor in till and must be above zero.
struct HoeRow {
  const char* name;
  const char* description;
  const char* image;
  int uses;
  double full_punch_time;
  const char* material;        // the recipe material and the repair material
  const char* fuel_or_nugget;  // "fuel" for a burn time of 10 s, else the item it cooks into
};

// The wood hoe has to stay first: register_hoes treats row 0 specially in the help.
const HoeRow kHoes[] = {
    {"vkr_farming:hoe_wood", "Wood Hoe", "farming_tool_woodhoe.png", 60, 1, "group:wood", "fuel"},
    {"vkr_farming:hoe_stone", "Stone Hoe", "farming_tool_stonehoe.png", 132, 0.5, "vkr_core:cobble",
     ""},
    {"vkr_farming:hoe_iron", "Iron Hoe", "farming_tool_steelhoe.png", 251, 0.33333333,
     "vkr_core:iron_ingot", "vkr_core:iron_nugget"},
    {"vkr_farming:hoe_gold", "Golden Hoe", "farming_tool_goldhoe.png", 33, 1, "vkr_core:gold_ingot",
     "vkr_core:gold_nugget"},
    {"vkr_farming:hoe_diamond", "Diamond Hoe", "farming_tool_diamondhoe.png", 1562, 0.25,
     "vkr_core:diamond", ""},
};

constexpr const char* kLongdesc =
    "Hoes are essential tools for growing crops. They are used to create farmland in order to "
    "plant seeds on it. Hoes can also be used as very weak weapons in a pinch.";
constexpr const char* kUsagehelp =
    "Use the hoe on a cultivatable block (by rightclicking it) to turn it into farmland. Dirt, "
    "grass blocks and grass paths are cultivatable blocks. Using a hoe on coarse dirt turns it "
    "into dirt.";

struct Tilled {
  const char* name;
  // Loudness of the digging sound played for this result.
  double gain;
};

// What a block of this `cultivatable` rating becomes.
std::optional<Tilled> tilled(int rating) {
  // Coarse dirt therefore takes two uses to become farmland: the first gives dirt at gain 0.6, the
  // second farmland at gain 0.5.
  if (rating == 2) return Tilled{vkr_farming::kSoil, 0.5};
  if (rating == 1) return Tilled{"vkr_core:dirt", 0.6};
  return std::nullopt;
}

// Returns the stack after a tilling, or whatever the clicked block's own handler returned. Every
// path that tills nothing gives nullopt, with no sound and no wear.
std::optional<engine::ItemStack> till(Game& game, int uses, engine::ItemStack stack,
                                      const engine::ObjectRef& placer,
                                      const engine::PointedThing& pointed) {
  // Comes first so that a block with a right-click action gets the click instead of being tilled.
  if (auto handled = right_click_first(game, stack, placer, pointed)) return handled;
  if (!pointed.is_node()) return std::nullopt;
  engine::Server& s = game.server();
  const engine::v3i pos = pointed.under;
  const engine::Node node = s.map().get_block(pos);
  // Anything above blocks tilling, even a snow layer or a young wheat plant.
  if (s.map().get_block(pos + engine::v3i{0, 1, 0}).name != "air") return std::nullopt;
  const std::string name = player_name(placer);
  // Checked before the block's rating, so a click on a protected block is recorded as a violation
  // even if it could not be tilled.
  if (s.interact().is_protected(pos, name)) {
    s.interact().record_protection_violation(pos, name);
    return std::nullopt;
  }
  const std::optional<Tilled> result = tilled(s.registry().group_rating(node.name, "cultivatable"));
  if (!result) return std::nullopt;
  // The old state value is carried over: dirt with state 4 becomes farmland with state 4.
  s.map().set_block(pos, engine::Node{result->name, 0, node.state});
  engine::SoundParams at;
  at.pos = engine::v3f(pos);
  s.screens().play_sound(engine::SoundSpec{"default_dig_crumbly", result->gain}, at);
  // `stack` is this function's own copy, so the wear reaches the player through the return value.
  if (!s.creative_mode()) stack.add_wear(kFullWear / uses);
  return stack;
}

engine::ItemDef hoe_def(Game& game, const engine::Translator& tr, const HoeRow& row) {
  engine::ItemDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.inventory_image = row.image;
  def.wield_image = row.image;
  def.groups = {{"tool", 1}, {"hoe", 1}};
  engine::ToolProfile profile;
  profile.full_punch_time = row.full_punch_time;
  profile.damage["fleshy"] = 1;
  def.tool = profile;
  vkr_anvils::kRepairMaterial.set(def, std::string(row.material));
  doc_items::kLongdesc.set(def, tr(kLongdesc));
  doc_items::kUsagehelp.set(def, tr(kUsagehelp));
  // Copied so that the callback keeps a plain number and not a reference to the row. `game` is
  // captured by reference and must outlive the item.
  const int uses = row.uses;
  def.on_place = [&game, uses](engine::ItemStack stack, const engine::ObjectRef& placer,
                               const engine::PointedThing& pointed) {
    return till(game, uses, std::move(stack), placer, pointed);
  };
  return def;
}

}  // namespace

void register_hoes(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_farming");
  engine::Crafting& crafting = s.crafting();
  for (const HoeRow& row : kHoes) {
    engine::ItemDef def = hoe_def(game, tr, row);
    // Compares pointers, not text. It works because `row` refers to the table's own element, so
    // the first row alone matches.
    if (row.name == kHoes[0].name) doc_items::kHidden.set(def, false);
    s.registry().register_tool(def);
    const std::string m = row.material;
    // The stick may stand under the right or the left piece of material, so each hoe gets two
    // mirrored shapes.
    crafting.register_craft(
        engine::CraftRecipe::shaped(row.name, {{m, m}, {"", kStick}, {"", kStick}}));
    crafting.register_craft(
        engine::CraftRecipe::shaped(row.name, {{m, m}, {kStick, ""}, {kStick, ""}}));
    // For cooking, the result comes first and the hoe is the input: an iron hoe gives an iron
    // nugget after 10 seconds.
    const std::string extra = row.fuel_or_nugget;
    if (extra == "fuel")
      crafting.register_craft(engine::CraftRecipe::fuel(row.name, 10));
    else if (!extra.empty())
      crafting.register_craft(engine::CraftRecipe::cooking(extra, row.name, 10));
  }
}

}  // namespace survival
