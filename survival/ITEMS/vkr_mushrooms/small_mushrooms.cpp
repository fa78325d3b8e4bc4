// The small mushrooms, their placement rule, the mushroom stew, and the rule that spreads
// mushrooms in the dark and uproots them in light.
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_mushrooms/mushrooms_internal.h"
#include "survival/ITEMS/vkr_mushrooms/vkr_mushrooms.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// The limit is inclusive in both directions. Noon light of exactly 12 still passes noon_light_ok,
// and spread_or_die uproots only above it, so 13 is the first level that counts as too bright.
constexpr int kMaxNoonLight = 12;
// The count compared with this includes the mushroom that is trying to spread, because its own
// cell lies inside the counted box. Four others of its kind are therefore enough to stop it.
constexpr int kCrowd = 5;

// The match is by exact block name, not by group. These four grounds lift the light limit in both
// places that use it: placing a mushroom on them, and keeping one alive there.
bool mushroom_ground(const std::string& name) {
  return name == "vkr_core:podzol" || name == "vkr_core:podzol_snow" ||
         name == "vkr_core:mycelium" || name == "vkr_core:mycelium_snow";
}

// The fixed time 0.5 makes the answer the same at night as by day, so a spot that is only dark
// after sunset does not pass. A cell whose light is not known fails too.
bool noon_light_ok(engine::Server& s, v3i pos) {
  const std::optional<int> light = s.light().light_at(pos, 0.5);
  return light && *light <= kMaxNoonLight;
}

struct SmallRow {
  const char* name;
  const char* description;
  const char* image;
  int light;
  const char* first_paragraph;
};

// The texts are the untranslated source strings; small_def passes each through the translator.
// Properties that the two species share belong in small_def, not here.
constexpr SmallRow kSmall[] = {
    {vkr_mushrooms::kBrown, "Brown Mushroom", "farming_mushroom_brown.png", 1,
     "Brown mushrooms are fungi which grow and spread in darkness, but are sensitive to light. "
     "They are inedible as such, but they can be used to craft food items."},
    {vkr_mushrooms::kRed, "Red Mushroom", "farming_mushroom_red.png", 0,
     "Red mushrooms are fungi which grow and spread in darkness, but are sensitive to light. "
     "They are inedible as such, but they can be used to craft food items."},
};

// The returned function keeps a reference to the game and is stored in the block definition, so
// the game must outlive the registry entry.
PlantCondition placement_condition(Game& game) {
  return [&game](v3i pos, const engine::Node&, const engine::ItemStack&) {
    engine::Server& s = game.server();
    const std::optional<engine::Node> below = s.map().get_block_or_absent(pos - v3i{0, 1, 0});
    // An absent or "ignore" block below refuses the placement before its name or groups are looked
    // at.
    if (!below || below->name == "ignore") return PlantVerdict{engine::Value(false), 0};
    const engine::Registry& reg = s.registry();
    // On mycelium or podzol the light is not even looked up. Elsewhere noon light must be 12 or
    // less and both ratings exactly 1, which is stricter than spread_cell_ok, where a rating other
    // than 0 is enough.
    const bool ok = mushroom_ground(below->name) ||
                    (noon_light_ok(s, pos) && reg.group_rating(below->name, "solid") == 1 &&
                     reg.group_rating(below->name, "opaque") == 1);
    return PlantVerdict{engine::Value(ok), 0};
  };
}

engine::NodeDef small_def(Game& game, const engine::Translator& tr, const SmallRow& row) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.drawtype = "plantlike";
  def.tiles = {row.image};
  def.inventory_image = row.image;
  def.wield_image = row.image;
  def.sunlight_passes = true;
  def.carries_light = true;
  def.blocks_movement = false;
  def.light_source = row.light;
  def.stack_max = 64;
  def.groups = {{"dig_immediate", 3},        {"mushroom", 1},
                {"attached_node", 1},        {"dig_by_water", 1},
                {"destroy_by_lava_flow", 1}, {"dig_by_piston", 1},
                {"enderman_takable", 1},     {"deco_block", 1}};
  def.sounds = VkrSounds::node_sound_leaves_defaults();
  // The box is 6/16 wide and 6/16 high, from -0.5 up to -0.125. It only serves selection, since
  // the block does not stop movement.
  def.selection_box = engine::NodeBox::fixed_boxes(
      {engine::Box{{-3.0 / 16, -0.5, -3.0 / 16}, {3.0 / 16, -0.5 + 6.0 / 16, 3.0 / 16}}});
  vkr_autogroup::kBlastResistance.set(def, 0.0);
  // The species paragraph and the shared rule text are translated separately and joined by a blank
  // line, so both species use one translation of the second part.
  doc_items::kLongdesc.set(
      def, tr(row.first_paragraph) + "\n\n" +
               tr("A mushroom spreads in darkness to a nearby cell with a daylight level of 12 or "
                  "less, unless five mushrooms of its kind grow close by. On blocks other than "
                  "mycelium and podzol it is uprooted when the light around it is brighter than "
                  "12."));
  doc_items::kUsagehelp.set(
      def, tr("This mushroom can be placed on mycelium and podzol at any light level. It can also "
              "be placed on blocks which are both solid and opaque, as long as the light level at "
              "daytime is not higher than 12."));
  // The helper is dereferenced here without a test, so game.vkr_util must be set before the
  // mushrooms are registered.
  def.on_place = game.vkr_util->generate_on_place_plant_function(placement_condition(game));
  return def;
}

// How many blocks of this id lie in the box lo..hi.
int count_in_box(engine::Map& map, engine::ContentId id, v3i lo, v3i hi) {
  // Both corners belong to the box. With the offsets of 4, 1 and 4 used below, that is 9 * 3 * 9 =
  // 243 lookups.
  int n = 0;
  for (int32_t z = lo.z; z <= hi.z; ++z)
    for (int32_t y = lo.y; y <= hi.y; ++y)
      for (int32_t x = lo.x; x <= hi.x; ++x) n += map.get_id({x, y, z}) == id ? 1 : 0;
  return n;
}

// A free cell with a noon light of 12 or less over a block of the given groups.
bool spread_cell_ok(engine::Server& s, v3i cell, bool need_solid) {
  const std::optional<engine::Node> here = s.map().get_block_or_absent(cell);
  const std::optional<engine::Node> below = s.map().get_block_or_absent(cell - v3i{0, 1, 0});
  if (!here || here->name != "air" || !below || below->name == "ignore") return false;
  if (!noon_light_ok(s, cell)) return false;
  const engine::Registry& reg = s.registry();
  // Opaque ground is needed for both steps of a spread, solid ground only when the caller asks for
  // it, which it does for the cell that is planted.
  if (reg.group_rating(below->name, "opaque") == 0) return false;
  return !need_solid || reg.group_rating(below->name, "solid") != 0;
}

// One call either uproots the mushroom or tries once to spread it, never both. Death is tested
// first, so a mushroom in too bright a place cannot seed another before it goes.
void spread_or_die(Game& game, v3i pos, const engine::Node& node) {
  engine::Server& s = game.server();
  const std::optional<engine::Node> below = s.map().get_block_or_absent(pos - v3i{0, 1, 0});
  if (!below) return;
  // Unlike noon_light_ok this passes no time of day. Unknown light counts as 0, so a mushroom is
  // not uprooted merely because its light cannot be read.
  if (!mushroom_ground(below->name) && s.light().light_at(pos).value_or(0) > kMaxNoonLight) {
    s.interact().dig_block(pos);
    return;
  }
  const engine::ContentId id = s.registry().content_id(node.name);
  if (count_in_box(s.map(), id, pos - v3i{4, 1, 4}, pos + v3i{4, 1, 4}) >= kCrowd) return;
  engine::Pcg32& r = s.random();
  v3i r1 = pos;
  r1.x += static_cast<int32_t>(r.next(-1, 1));
  // The difference of two draws leans towards staying level: 0-0 and 1-1 give 0, while only 1-0
  // gives 1 and only 0-1 gives -1.
  r1.y += static_cast<int32_t>(r.next(0, 1) - r.next(0, 1));
  r1.z += static_cast<int32_t>(r.next(-1, 1));
  // This first cell is a stepping stone that must be free and dark itself. If all the draws are 0
  // it is the mushroom's own cell, which is not air, and the attempt ends.
  if (!spread_cell_ok(s, r1, false)) return;
  // The second step stays on the same level, so a mushroom lands at most 2 cells away in x and z
  // and 1 in y. From (0, 5, 0) the path may be (1, 4, 0), then (2, 4, -1).
  v3i r2 = r1;
  r2.x += static_cast<int32_t>(r.next(-1, 1));
  r2.z += static_cast<int32_t>(r.next(-1, 1));
  if (!spread_cell_ok(s, r2, true)) return;
  s.map().set_block(r2, {node.name, 0, 0});
}

}  // namespace

void register_small_mushrooms(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_mushrooms");
  for (const SmallRow& row : kSmall) s.registry().register_block(small_def(game, tr, row));

  engine::ItemDef stew;
  stew.name = vkr_mushrooms::kStew;
  stew.description = tr("Mushroom Stew");
  stew.inventory_image = "farming_mushroom_stew.png";
  stew.wield_image = stew.inventory_image;
  stew.stack_max = 1;
  stew.groups = {{"food", 3}, {"eatable", 6}};
  vkr_hunger::kSaturation.set(stew, 7.2);
  doc_items::kLongdesc.set(stew, tr("Mushroom stew is a healthy soup which can be consumed to "
                                    "restore some hunger points."));
  stew.on_place = s.interact().eat_handler(6, "vkr_core:bowl");
  stew.on_secondary_use = s.interact().eat_handler(6, "vkr_core:bowl");
  s.registry().register_craft_item(stew);
  // Being shapeless, the recipe takes the bowl and the two mushrooms in any arrangement, but it
  // needs one of each species.
  s.crafting().register_craft(engine::CraftRecipe::shapeless(
      vkr_mushrooms::kStew, {"vkr_core:bowl", vkr_mushrooms::kBrown, vkr_mushrooms::kRed}));

  // One rule serves both species; the node handed to the action tells spread_or_die which kind to
  // count and to plant.
  engine::TimedRule rule;
  rule.label = vkr_mushrooms::kSpreadRule;
  rule.nodes = {vkr_mushrooms::kBrown, vkr_mushrooms::kRed};
  rule.interval = 11;
  rule.chance = 50;
  rule.action = [&game](v3i pos, const engine::Node& node, int, int) {
    spread_or_die(game, pos, node);
  };
  s.rules().register_timed_rule(std::move(rule));
}

}  // namespace survival
