// The chorus plant's blocks and items: the live and dead flower and the stem, the fruit and
// the popped fruit with the cooking recipe, the flower's placement rule and the growth rule.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_end/registration.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::Box;
using engine::v3i;

// Registers the chorus plant's three blocks, its two fruit items, the cooking recipe between them
// and the timed rule that drives growth. The blocks start from one common definition in
// `chorus_def`, whose after-dig handler tells `vkr_end` to look for parts that have lost their
// hold. Placing a live flower goes through `place_flower`, which asks `flower_may_stand` about the
// target cell before anything is placed. Growth, detachment and eating are only forwarded from
// here to `game.vkr_end`, which the callbacks look up when they run, so it must exist by then.
constexpr double kGrowthInterval = 35;
constexpr int kGrowthChance = 4;
// The four side neighbours only; the cell below is judged separately in `flower_may_stand`, and
// the one above plays no part.
constexpr v3i kHorizontal[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

// A box in sixteenths from the block's centre.
Box centred(double x0, double y0, double z0, double x1, double y1, double z1) {
  // The arguments are doubles, so the division keeps fractions: -4 to 4 becomes -0.25 to 0.25, and
  // 8 becomes 0.5, the face of the block.
  return Box{{x0 / 16, y0 / 16, z0 / 16}, {x1 / 16, y1 / 16, z1 / 16}};
}

// The full cube with its twelve edges cut away by 2/16: a bar along x and four plates.
engine::NodeBox flower_boxes() {
  return engine::NodeBox::fixed_boxes({
      centred(-8, -6, -6, 8, 6, 6),
      centred(-6, -6, 6, 6, 6, 8),
      centred(-6, -6, -8, 6, 6, -6),
      centred(-6, 6, -6, 6, 8, 6),
      centred(-6, -8, -6, 6, -6, 6),
  });
}

// A core of 8/16 and an arm toward every side that joins a chorus part or end stone.
engine::NodeBox stem_boxes() {
  engine::NodeBox b;
  // The fixed core is present in each shape, while an arm appears only toward a neighbour named in
  // the stem's `joins` list. Each arm starts at 4/16, where the core ends, and runs to the face at
  // 8/16, so it meets the neighbour without a gap.
  b.type = engine::NodeBox::Type::Connected;
  b.fixed = {centred(-4, -4, -4, 4, 4, 4)};
  b.connect["top"] = {centred(-3, 4, -3, 3, 8, 3)};
  b.connect["bottom"] = {centred(-3, -8, -4, 3, -4, 4)};
  b.connect["front"] = {centred(-3, -3, -8, 3, 3, -4)};
  b.connect["back"] = {centred(-3, -3, 4, 3, 3, 8)};
  b.connect["left"] = {centred(-8, -3, -3, -4, 3, 3)};
  b.connect["right"] = {centred(4, -3, -3, 8, 3, 3)};
  return b;
}

// Builds what flower, dead flower and stem have in common; the caller adds shape, drops and help
// texts and then registers the result.
engine::NodeDef chorus_def(Game& game, const char* name, std::string description) {
  engine::NodeDef def;
  def.name = name;
  def.description = std::move(description);
  // The chorus rating has to stay 1: the detachment search passes over blocks with another rating,
  // so such a part would neither be dug nor lead the search further along the plant.
  def.groups = {{"handy", 1},
                {"axey", 1},
                {"dig_by_piston", 1},
                {"destroy_by_lava_flow", 1},
                {vkr_end::kChorusGroup, 1}};
  vkr_autogroup::kHardness.set(def, 0.4);
  vkr_autogroup::kBlastResistance.set(def, 2.0);
  def.sounds = VkrSounds::node_sound_wood_defaults();
  def.carries_light = true;
  def.sunlight_passes = true;
  def.drawtype = "nodebox";
  std::string tile = name;
  // The texture name is the block name with its first colon replaced, so "a:b" gives "a_b.png".
  // The name must contain a colon, since the search result is used as an index unchecked.
  tile[tile.find(':')] = '_';
  def.tiles = {tile + ".png"};
  // Runs once the block has been dug, so that the parts it held up can be examined. The handler
  // keeps a reference to `game`, which must outlive the registered definition.
  def.after_dig = [&game](v3i pos, const engine::Node&, const engine::Value&,
                          const engine::ObjectRef&) {
    game.vkr_end->check_detach_chorus_plant(pos);
  };
  return def;
}

// Also false when the placer is no player, so a caller that needs to know the difference has to
// test for a player itself.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

// A flower stands on a stem or end stone, or in the air beside exactly one stem.
bool flower_may_stand(engine::Map& map, v3i cell) {
  const std::string below = map.get_block(cell - v3i{0, 1, 0}).name;
  if (below == vkr_end::kChorusPlant || below == vkr_end::kEndStone) return true;
  // Side stems count only over air: with stone below, a flower is refused even beside a single
  // stem.
  if (below != "air") return false;
  int stems = 0;
  // Each match adds 1, so the sum runs from 0 to 4. A flower between two stems gives 2 and is
  // refused, just like one with none beside it.
  for (const v3i& d : kHorizontal) stems += map.get_block(cell + d).name == vkr_end::kChorusPlant;
  return stems == 1;
}

// Returns the stack as it came when nothing is pointed at or the flower may not stand there;
// otherwise the stack comes from the pointed block's handler or from the placement.
engine::ItemStack place_flower(Game& game, engine::ItemStack stack, const engine::ObjectRef& placer,
                               const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* under_def = s.registry().block(under.name);
  // The separate player test matters because `sneaking` is false for other placers too; without it
  // they would set off the pointed block's handler instead of placing.
  if (engine::player_of(placer) && !sneaking(placer) && under_def && under_def->on_right_click) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }
  // A replaceable block gives up its own cell to the flower, so the standing rule has to be tested
  // there and not in the cell in front of it.
  const v3i target = under_def && under_def->replaceable ? pointed.under : pointed.above;
  if (!flower_may_stand(map, target)) return stack;
  engine::SoundParams at;
  at.pos = engine::v3f(target);
  s.screens().play_sound({"default_place_node_hard", 1.0}, at);
  return s.interact().place_block_item(std::move(stack), placer, pointed).first;
}

void register_blocks(Game& game, const engine::Translator& tr) {
  engine::Registry& reg = game.server().registry();

  engine::NodeDef flower = chorus_def(game, vkr_end::kChorusFlower, tr("Chorus Flower"));
  flower.groups["deco_block"] = 1;
  flower.box = flower_boxes();
  // The whole cube can be pointed at, although the drawn shape has its edges cut away.
  flower.selection_box = engine::NodeBox::regular();
  flower.node_placement_prediction = "";
  flower.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                            const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(place_flower(game, std::move(stack), placer, pointed));
  };
  doc_items::kLongdesc.set(
      flower, tr("A chorus flower is the living part of a chorus plant. It grows the plant step "
                 "by step, may die of old age, and dies when it has no room to grow."));
  doc_items::kUsagehelp.set(
      flower, tr("Place it and wait for it to grow. It can only be placed on top of end stone, on "
                 "top of a chorus plant stem, or beside exactly one chorus plant stem."));
  reg.register_block(flower);

  engine::NodeDef dead = chorus_def(game, vkr_end::kChorusFlowerDead, tr("Dead Chorus Flower"));
  dead.groups["deco_block"] = 1;
  dead.box = flower_boxes();
  dead.selection_box = engine::NodeBox::regular();
  // Digging a dead flower yields a live one, so a plant that has stopped growing can be started
  // anew.
  dead.drop = engine::Drop(std::string(vkr_end::kChorusFlower));
  doc_items::kLongdesc.set(
      dead, tr("A dead chorus flower no longer grows. Harvesting it gives a fresh chorus flower "
               "which can grow again."));
  reg.register_block(dead);

  engine::NodeDef stem = chorus_def(game, vkr_end::kChorusPlant, tr("Chorus Plant Stem"));
  stem.groups["not_in_creative_inventory"] = 1;
  stem.box = stem_boxes();
  // These are the neighbours toward which the stem shows an arm. A new block that should join the
  // plant visibly has to be added here, as the chorus group alone does not draw an arm.
  stem.joins = {vkr_end::kChorusPlant, vkr_end::kChorusFlower, vkr_end::kChorusFlowerDead,
                vkr_end::kEndStone};
  // The fruit is the table's only entry, so a dug stem never yields a stem item.
  engine::DropEntry fruit;
  fruit.items = {vkr_end::kChorusFruit};
  fruit.rarity = 2;
  engine::DropTable drops;
  drops.items = {fruit};
  stem.drop = engine::Drop(drops);
  doc_items::kLongdesc.set(
      stem, tr("A chorus plant stem holds a chorus plant together. It needs end stone as its "
               "soil and grows from chorus flowers."));
  reg.register_block(stem);
}

void register_fruits(Game& game, const engine::Translator& tr) {
  engine::Server& s = game.server();
  engine::ItemDef fruit;
  fruit.name = vkr_end::kChorusFruit;
  fruit.description = tr("Chorus Fruit");
  fruit.groups = {{"food", 2}, {"transport", 1}, {"eatable", 4}, {"can_eat_when_full", 1}};
  vkr_hunger::kSaturation.set(fruit, 2.4);
  fruit.inventory_image = "vkr_end_chorus_fruit.png";
  fruit.wield_image = fruit.inventory_image;
  // One handler fills both use slots below, so either way of using the fruit ends in
  // `eat_chorus_fruit` and the stack it returns replaces the one in use.
  auto eat = [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                     const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(
        game.vkr_end->eat_chorus_fruit(std::move(stack), user, pointed));
  };
  fruit.on_place = eat;
  fruit.on_secondary_use = eat;
  doc_items::kLongdesc.set(
      fruit, tr("Chorus fruits are the fruits of the chorus plant, the plant of the End. Eating "
                "one teleports you to the top of a random solid block nearby, never into a "
                "liquid, a solid or a harmful block. The teleport may fail where there are few "
                "places to go."));
  s.registry().register_craft_item(fruit);

  engine::ItemDef popped;
  popped.name = vkr_end::kChorusFruitPopped;
  popped.description = tr("Popped Chorus Fruit");
  popped.groups = {{"craftitem", 1}};
  popped.inventory_image = "vkr_end_chorus_fruit_popped.png";
  popped.wield_image = popped.inventory_image;
  // The help object and its items part may both be absent; the popped fruit is then registered
  // without a long text.
  if (game.doc && game.doc->sub.items)
    doc_items::kLongdesc.set(popped, game.doc->sub.items->temp.craftitem);
  s.registry().register_craft_item(popped);

  // The result is named first and the ingredient second. Both items are already registered at this
  // point.
  s.crafting().register_craft(
      engine::CraftRecipe::cooking(vkr_end::kChorusFruitPopped, vkr_end::kChorusFruit, 10));
}

}  // namespace

void register_chorus_plant(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_end");
  register_blocks(game, tr);
  register_fruits(game, tr);

  engine::TimedRule rule;
  rule.label = vkr_end::kChorusGrowthRule;
  // Only the live flower is listed, so dead flowers and stems are never picked for a growth step;
  // a plant whose flowers have all died stays as it is.
  rule.nodes = {vkr_end::kChorusFlower};
  rule.interval = kGrowthInterval;
  rule.chance = kGrowthChance;
  rule.action = [&game](v3i pos, const engine::Node& node, int, int) {
    game.vkr_end->grow_chorus_plant_step(pos, node);
  };
  s.rules().register_timed_rule(rule);
}

}  // namespace survival
