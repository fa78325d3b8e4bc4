// The bucket package's loader: the liquid registry, the empty bucket, the three filled
// buckets of this game, their recipes and older names.
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_buckets/buckets_internal.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds the bucket items and ties them to the liquids they carry. load_vkr_buckets creates the
// VkrBuckets object first, registers the empty bucket, calls register_liquid for lava, water and
// river water, and last adds the recipes and aliases that refer to those items. register_liquid
// fills one map keyed by liquid block and two keyed by filled bucket, and installs handlers that
// pass the bucket's name on to place_filled or dispense_filled. The two water buckets also carry a
// check from water_check that can stop a placement or use up the water without one.
constexpr int kBucketStack = 16;
constexpr const char* kIron = "vkr_core:iron_ingot";

// Without the vkr_worlds package the answer is false, so water does not evaporate and lava is
// placed as kLavaSource everywhere.
bool in_nether(Game& game, engine::v3i pos) {
  return game.vkr_worlds && game.vkr_worlds->pos_to_dimension(engine::v3f(pos)) == "nether";
}

// The extra check of a water bucket: protection, then any cauldron is filled with its water,
// then water evaporates in the Nether.
VkrBuckets::ExtraCheck water_check(Game& game, const char* cauldron) {
  // The lambda keeps a reference to game and the bare cauldron pointer, so the game and the string
  // must both outlive the registered check.
  return [&game, cauldron](engine::v3i pos, const engine::ObjectRef& placer) {
    engine::Server& s = game.server();
    // Protection is tested first, so a refused player can neither fill a cauldron nor lose the
    // water. A dispenser hands in a null placer and goes straight to the cauldron test.
    if (placer) {
      const std::string name = placer->player_name();
      if (s.interact().is_protected(pos, name)) {
        s.interact().record_protection_violation(pos, name);
        return VkrBuckets::Check::Keep;
      }
    }
    // The cauldron case comes before the Nether case, so a cauldron standing in the Nether is
    // still filled instead of the water being lost.
    const engine::Node node = s.map().get_block(pos);
    if (s.registry().group_rating(node.name, "cauldron") != 0) {
      // A cauldron already full of this water is left as it is, yet the bucket is still emptied.
      // One with other contents is overwritten.
      if (node.name != cauldron) s.map().set_block(pos, engine::Node{cauldron, 0, 0});
      if (const engine::NodeDef* water = s.registry().block(kWaterSource)) {
        auto it = water->sounds.find("place");
        engine::SoundParams at;
        at.pos = engine::v3f(pos);
        if (it != water->sounds.end())
          s.screens().play_sound(engine::SoundSpec{it->second.name, 1.0, 1.0}, at);
      }
      return VkrBuckets::Check::Empty;
    }
    // The verdict is Empty and not Keep: the water is used up although no block is placed.
    if (in_nether(game, pos)) {
      engine::SoundParams at;
      at.pos = engine::v3f(pos);
      at.distance = 16;
      s.screens().play_sound(engine::SoundSpec{"fire_extinguish_flame", 0.25, 1.0}, at);
      return VkrBuckets::Check::Empty;
    }
    return VkrBuckets::Check::Place;
  };
}

// Common base of the empty and the filled buckets; callers add the place handler and the dispenser
// hook before registering the result. points_at_liquids is needed because a liquid block has to be
// pointed at before it can be collected.
engine::ItemDef bucket_item(const std::string& name, const std::string& description,
                            const std::string& image, const std::string& longdesc,
                            const std::string& usagehelp, engine::Groups groups) {
  engine::ItemDef def;
  def.name = name;
  def.description = description;
  def.inventory_image = image;
  def.stack_max = kBucketStack;
  def.points_at_liquids = true;
  def.groups = std::move(groups);
  doc_items::kLongdesc.set(def, longdesc);
  doc_items::kUsagehelp.set(def, usagehelp);
  return def;
}

}  // namespace

// Gives the pointed block's own right-click handler precedence over the bucket. A nullopt result
// means no handler ran: the player sneaks, the block is unknown or it has no handler. Otherwise
// the result is the stack to keep, and a handler that returns nothing yields the unchanged stack.
// The cake's handler does so, which keeps "handled" distinct from "not handled".
std::optional<engine::ItemStack> right_click_first(engine::Server& s,
                                                   const engine::ItemStack& stack,
                                                   const engine::ObjectRef& user,
                                                   const engine::PointedThing& pointed) {
  engine::Player* p = engine::player_of(user);
  if (p && p->controls().sneak) return std::nullopt;
  const engine::Node node = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(node.name);
  if (!def || !def->on_right_click) return std::nullopt;
  std::optional<engine::ItemStack> r =
      def->on_right_click(pointed.under, node, user, stack, pointed);
  return r ? *r : stack;
}

// The state travels in the stack's metadata as decimal text: state 3 is stored as "3", not as the
// character with code 3.
engine::ItemStack filled_from(const std::string& bucket, uint8_t state) {
  engine::ItemStack filled(bucket);
  filled.meta().set_legacy_text(std::to_string(state));
  return filled;
}

// Makes one shared record per block in source_take and lets the filled bucket refer to the last of
// them. For lava that is the kNetherLavaSource record, which does not matter for placing because
// both lava records hold the same source_place function. A key that is registered again is
// overwritten.
void VkrBuckets::register_liquid(SourcePlace source_place,
                                 const std::vector<std::string>& source_take,
                                 const std::string& itemname, const std::string& inventory_image,
                                 const std::string& name, const std::string& longdesc,
                                 const std::string& usagehelp, ExtraCheck extra_check,
                                 engine::Groups groups) {
  std::shared_ptr<const Liquid> last;
  for (const std::string& take : source_take) {
    last = std::make_shared<const Liquid>(Liquid{source_place, take, itemname});
    liquids[take] = last;
  }
  // Only a fixed block name can become a key. Lava's function has no single name, so both its
  // blocks must be listed in source_take.
  if (const auto* placed = std::get_if<std::string>(&source_place); placed && last)
    liquids[*placed] = last;
  // A liquid without a bucket stops here: it stays in liquids, but gets no item, check or
  // handlers.
  if (itemname.empty()) return;
  // A bucket that can be placed but not refilled still needs a record, so one is made with no
  // block to take.
  if (!last) last = std::make_shared<const Liquid>(Liquid{source_place, "", itemname});
  by_bucket_[itemname] = last;
  // An omitted check, as for lava, is stored as an empty std::function. Calling that would throw,
  // so the entry has to be tested before use.
  checks_[itemname] = std::move(extra_check);

  engine::ItemDef def =
      bucket_item(itemname, name, inventory_image, longdesc, usagehelp, std::move(groups));
  // The name is captured by copy because the itemname reference may not outlive this call. The
  // captured this requires the VkrBuckets object to live as long as the item definition is used.
  def.on_place = [this, itemname](engine::ItemStack stack, const engine::ObjectRef& placer,
                                  const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(
        place_filled(itemname, std::move(stack), placer, pointed));
  };
  vkr_dispensers::kOnDispense.set(
      def, OnDispense([this, itemname](engine::ItemStack stack, engine::v3i, engine::v3i drop_pos,
                                       const engine::Node& drop_node, engine::v3f,
                                       const std::string& placer) {
        return dispense_filled(itemname, std::move(stack), drop_pos, drop_node, placer);
      }));
  game_.server().registry().register_craft_item(def);
}

void load_vkr_buckets(Game& game) {
  engine::Server& s = game.server();
  // This must come first: the handlers below refer to this very object, so replacing
  // game.vkr_buckets later would leave them dangling.
  game.vkr_buckets = std::make_unique<VkrBuckets>(game);
  VkrBuckets& b = *game.vkr_buckets;
  const engine::Translator tr = s.translator("vkr_buckets");
  engine::Registry& reg = s.registry();

  engine::ItemDef empty = bucket_item(
      std::string(kBucketEmpty), tr("Empty Bucket"), "bucket.png",
      tr("A bucket can be used to collect and release liquids."),
      tr("Punch a liquid source to collect it. You can then use the filled bucket to place the "
         "liquid somewhere else."),
      {});
  empty.on_place = [&b](engine::ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(b.place_empty(std::move(stack), placer, pointed));
  };
  vkr_dispensers::kOnDispense.set(
      empty, OnDispense([&b](engine::ItemStack stack, engine::v3i, engine::v3i drop_pos,
                             const engine::Node& drop_node, engine::v3f, const std::string&) {
        return b.dispense_empty(std::move(stack), drop_pos, drop_node);
      }));
  reg.register_craft_item(empty);

  // The lava block is chosen at each placement from the position, so lava taken in one dimension
  // becomes the right kind in another. Both kinds fill the same bucket.
  b.register_liquid(
      VkrBuckets::SourcePlace(std::function<std::string(engine::v3i)>([&game](engine::v3i pos) {
        return std::string(in_nether(game, pos) ? kNetherLavaSource : kLavaSource);
      })),
      {kLavaSource, kNetherLavaSource}, kBucketLava, "bucket_lava.png", tr("Lava Bucket"),
      tr("A bucket can be used to collect and release liquids. This one is filled with hot lava, "
         "safely contained inside. Use with caution."),
      tr("Get in a safe distance and place the bucket to empty it and create a lava source at "
         "this spot. Don't burn yourself!"));
  b.register_liquid(
      std::string(kWaterSource), {kWaterSource}, kBucketWater, "bucket_water.png",
      tr("Water Bucket"),
      tr("A bucket can be used to collect and release liquids. This one is filled with water."),
      tr("Place it to empty the bucket and create a water source."),
      water_check(game, kCauldronFull), {{"water_bucket", 1}});
  // River water has its own bucket and its own full cauldron, so the two waters stay distinct when
  // poured.
  b.register_liquid(
      std::string(kRiverWaterSource), {kRiverWaterSource}, kBucketRiverWater,
      "bucket_river_water.png", tr("River Water Bucket"),
      tr("A bucket can be used to collect and release liquids. This one is filled with river "
         "water."),
      tr("Place it to empty the bucket and create a river water source."),
      water_check(game, kCauldronFullRiver), {{"water_bucket", 1}});

  s.crafting().register_craft(
      engine::CraftRecipe::shaped(kBucketEmpty, {{kIron, "", kIron}, {"", kIron, ""}}));
  // The replacement pair gives the empty bucket back when the lava is burnt, so the iron is not
  // lost.
  s.crafting().register_craft(
      engine::CraftRecipe::fuel(kBucketLava, 1000, {{kBucketLava, kBucketEmpty}}));

  reg.register_alias("bucket:bucket_empty", kBucketEmpty);
  reg.register_alias("bucket:bucket_water", kBucketWater);
  reg.register_alias("bucket:bucket_lava", kBucketLava);
}

}  // namespace survival
