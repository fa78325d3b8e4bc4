// The fishing package's loader: the fish rows, the fishing rod and its cast, the recipes.
#include "survival/ITEMS/vkr_fishing/vkr_fishing.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

using namespace vkr_fishing;

// One fish item. cooks_into names another row of kFish without the prefix, which load_vkr_fishing
// adds to both sides of the recipe. points feeds both the eatable group and the eating handler, so
// the two stay equal.
struct FishRow {
  const char* name;  // after "vkr_fishing:"
  const char* description;
  int points;
  double saturation;
  const char* cooks_into;  // "" when it does not cook
  const char* longdesc;
};

const FishRow kFish[] = {
    {"fish_raw", "Raw Fish", 2, 0.4, "fish_cooked",
     "Raw fish is obtained by fishing and is a food item which can be eaten safely. Cooking it "
     "improves its nutritional value."},
    {"fish_cooked", "Cooked Fish", 5, 6, "", "Mmh, fish! This is a healthy food item."},
    {"salmon_raw", "Raw Salmon", 2, 0.4, "salmon_cooked",
     "Raw salmon is obtained by fishing and is a food item which can be eaten safely. Cooking it "
     "improves its nutritional value."},
    {"salmon_cooked", "Cooked Salmon", 6, 9.6, "",
     "This is a healthy food item which can be eaten."},
    {"clownfish_raw", "Clownfish", 1, 0.2, "",
     "Clownfish may be obtained by fishing (and luck) and is a food item which can be eaten "
     "safely."},
    {"pufferfish_raw", "Pufferfish", 1, 0.2, "",
     "Pufferfish are a common species of fish and can be obtained by fishing. They can "
     "technically be eaten, but they are very bad for humans. Eating a pufferfish only restores "
     "1 hunger point and will poison you very badly (which drains your health non-fatally) and "
     "causes serious food poisoning (which increases your hunger)."},
};

std::string fish_name(const char* name) { return std::string("vkr_fishing:") + name; }

// The cast's draw: 85 in 100 fish, 10 junk, 5 treasure.
const LootDefinition& table_for(int64_t r) {
  // Both limits are inclusive: 85 is still fish, 86 to 95 is junk and 96 to 100 is treasure.
  if (r <= 85) return fish_table();
  if (r <= 95) return junk_table();
  return treasure_table();
}

// Handles one use of the rod and returns the stack to keep in hand. The catch is stored before the
// wear is added, so the cast that breaks the rod still gives its catch. A user who is not a player
// gets no catch, but the rod wears all the same.
engine::ItemStack cast(Game& game, engine::ItemStack rod, const engine::ObjectRef& user,
                       const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return rod;
  engine::Server& s = game.server();
  engine::Player* p = engine::player_of(user);
  const engine::Node node = s.map().get_block(pointed.under);
  // The block's own right-click handler goes first and ends the use, with no catch and no casting
  // wear. A sneaking player skips it.
  if (!p || !p->controls().sneak) {
    const engine::NodeDef* def = s.registry().block(node.name);
    if (def && def->on_right_click) {
      std::optional<engine::ItemStack> r =
          def->on_right_click(pointed.under, node, user, rod, pointed);
      return r ? *r : rod;
    }
  }
  // Matches part of the name, so source and flowing water both count, while river water, whose
  // name lacks this text, does not.
  if (node.name.find("vkr_core:water") == std::string::npos) return rod;

  // A generator of its own for each cast, so that catches differ between worlds.
  engine::Pcg32 pr(s.clock().wall_clock_seconds() * s.random().next(1, 100));
  const LootDefinition& table = table_for(pr.next(1, 100));
  // The generator that picked the table goes on to draw from it. Without the loot service nothing
  // is drawn, yet the rod still wears.
  const std::vector<std::string> drawn =
      game.vkr_loot ? game.vkr_loot->get_loot(table, pr) : std::vector<std::string>{};
  const engine::ItemStack caught =
      drawn.empty() ? engine::ItemStack() : s.registry().make_stack(drawn.front());
  if (p && !caught.is_empty()) {
    // A full main list does not lose the catch: it lands at the player's feet.
    const engine::ItemStack left = p->inventory().room_for_item(s.registry(), "main", caught)
                                       ? p->inventory().add_item(s.registry(), "main", caught)
                                       : caught;
    // left is what add_item could not place, or the whole catch when there was no room. If the
    // spawn fails too, the log line is the only trace of the stack.
    if (!left.is_empty() && !s.entities().spawn_item(p->get_pos(), left))
      s.log().warning("[vkr_fishing] lost the catch " + left.to_string() + " of " + p->name());
  }
  // The creative check comes first, so add_wear does not run in creative mode. It returns true on
  // the use that breaks the rod, and the stack returned below is then empty.
  if (!s.creative_mode() && rod.add_wear(kWearPerCast)) {
    engine::SoundParams at;
    at.pos = engine::v3f(pointed.above);
    s.screens().play_sound(engine::SoundSpec{"default_tool_breaks", 0.5}, at);
  }
  return rod;
}

engine::ItemDef rod_def(Game& game, const engine::Translator& tr) {
  engine::ItemDef def;
  def.name = kFishingRod;
  def.description = tr("Fishing Rod");
  def.inventory_image = "vkr_fishing_fishing_rod.png";
  def.stack_max = 1;
  def.groups = {{"tool", 1}, {"not_in_creative_inventory", 1}};
  // cast looks for water in the pointed block, so the rod must be able to point at liquids.
  def.points_at_liquids = true;
  def.sounds["breaks"] = engine::SoundSpec{"default_tool_breaks"};
  doc_items::kLongdesc.set(def, tr("Fishing rods can be used to catch fish."));
  doc_items::kUsagehelp.set(def, tr("Rightclick a water source to try to go fishing. Who knows "
                                    "what you're going to catch?"));
  // Holds game by reference, so game must outlive the registered item.
  def.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                         const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    return cast(game, std::move(stack), user, pointed);
  };
  return def;
}

engine::ItemDef fish_def(engine::Server& s, const FishRow& row, const engine::Translator& tr) {
  engine::ItemDef def;
  def.name = fish_name(row.name);
  def.description = tr(row.description);
  def.inventory_image = std::string("vkr_fishing_") + row.name + ".png";
  def.stack_max = 64;
  def.groups = {{"food", 2}, {"eatable", row.points}};
  vkr_hunger::kSaturation.set(def, row.saturation);
  doc_items::kLongdesc.set(def, tr(row.longdesc));
  // One handler serves both uses, so a fish can be eaten while pointing at a block or at nothing.
  def.on_place = s.interact().eat_handler(row.points, "");
  def.on_secondary_use = def.on_place;
  return def;
}

}  // namespace

void load_vkr_fishing(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_fishing");
  engine::Registry& reg = s.registry();
  reg.register_tool(rod_def(game, tr));
  for (const FishRow& row : kFish) reg.register_craft_item(fish_def(s, row, tr));

  using R = engine::CraftRecipe;
  // Only raw fish and raw salmon name a result, so just these two get a cooking recipe. The items
  // are registered by the loop above, so both names in a recipe already exist here.
  for (const FishRow& row : kFish)
    if (*row.cooks_into)
      s.crafting().register_craft(R::cooking(fish_name(row.cooks_into), fish_name(row.name), 10));
  s.crafting().register_craft(R::fuel(kFishingRod, 15));
}

}  // namespace survival
