// The bucket procedures: placing and taking liquids, filling and emptying cauldrons, and the
// dispenser hooks.
#include <string>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_buckets/buckets_internal.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/game.h"

namespace survival {

// A liquid names its source either by a fixed string or by a function of the position, which lets
// the same bucket place different blocks in different places. A function that is not set gives an
// empty name instead of a throw.
std::string VkrBuckets::place_name(const Liquid& liquid, engine::v3i pos) {
  if (const auto* name = std::get_if<std::string>(&liquid.source_place)) return *name;
  const auto& fn = std::get<std::function<std::string(engine::v3i)>>(liquid.source_place);
  return fn ? fn(pos) : std::string();
}

// A liquid may be listed under several block names, but a bucket can pick up just the one given as
// source_take. A liquid without a bucket item can't be taken at all. The pointer refers into
// liquids and lasts no longer than that entry.
const VkrBuckets::Liquid* VkrBuckets::takeable(const std::string& block) const {
  auto it = liquids.find(block);
  if (it == liquids.end() || it->second->itemname.empty()) return nullptr;
  return it->second->source_take == block ? it->second.get() : nullptr;
}

// An unregistered block counts as not replaceable, so nothing is poured over it.
bool VkrBuckets::replaceable(engine::v3i pos) {
  engine::Server& s = game_.server();
  const engine::NodeDef* def = s.registry().block(s.map().get_block(pos).name);
  return def && def->replaceable;
}

void VkrBuckets::play_block_sound(const std::string& block, const char* which, engine::v3f pos) {
  engine::Server& s = game_.server();
  const engine::NodeDef* def = s.registry().block(block);
  if (!def) return;
  auto it = def->sounds.find(which);
  if (it == def->sounds.end()) return;
  // The draw from -10 to 10 gives a pitch between 0.95 and 1.05, so repeated uses don't sound the
  // same.
  const double pitch = 1 + 0.005 * static_cast<double>(s.random().next(-10, 10));
  engine::SoundParams at;
  at.pos = pos;
  s.screens().play_sound(engine::SoundSpec{it->second.name, 1.0, pitch}, at);
}

// Does nothing without a player name, as when no placer is given, without the help package, or for
// a block that has no help entry.
void VkrBuckets::reveal_liquid(const std::string& player, const std::string& block) {
  if (player.empty() || !game_.doc || !game_.doc->entry_exists("nodes", block)) return;
  game_.doc->mark_entry_as_revealed(player, "nodes", block);
}

// An unknown block is logged and leaves the map as it was. The sound comes after the block is set.
void VkrBuckets::place_liquid(const std::string& block, engine::v3i pos) {
  engine::Server& s = game_.server();
  const engine::NodeDef* def = s.registry().block(block);
  if (!def) {
    s.log().error("[vkr_buckets] no liquid block " + block + " to place");
    return;
  }
  // A placed source carries its liquid range as its state byte.
  s.map().set_block(pos, engine::Node{block, 0, static_cast<uint8_t>(def->liquid.range)});
  play_block_sound(block, "place", engine::v3f(pos));
}

// Returns what the hand holds after one item of the stack was used. A single bucket is swapped for
// the turned one in place. From a larger stack one is taken and the turned item goes elsewhere: 3
// water buckets become 2 in hand and one empty bucket in "main".
engine::ItemStack VkrBuckets::turn_into(engine::ItemStack stack, const engine::ObjectRef& player,
                                        const engine::ItemStack& turned) {
  if (stack.get_count() <= 1) return turned;
  stack.take(1);
  engine::Player* p = engine::player_of(player);
  if (!p) return stack;
  engine::Server& s = game_.server();
  const engine::ItemStack left = p->inventory().add_item(s.registry(), "main", turned);
  // Whatever "main" had no room for is dropped at the player's feet, so a full inventory doesn't
  // lose the bucket.
  if (!left.is_empty()) s.entities().spawn_item(p->get_pos(), left);
  return stack;
}

// Returns the new wielded stack for a use of a full bucket. A block's own right-click handler goes
// first, then the bucket's special check, then the pouring. An early return hands back the stack
// unchanged, so the bucket stays full.
engine::ItemStack VkrBuckets::place_filled(const std::string& bucket, engine::ItemStack stack,
                                           const engine::ObjectRef& placer,
                                           const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game_.server();
  if (std::optional<engine::ItemStack> clicked = right_click_first(s, stack, placer, pointed))
    return *clicked;
  auto rec = by_bucket_.find(bucket);
  if (rec == by_bucket_.end()) return stack;
  // The name is worked out once, from the pointed block, and is also used when the liquid ends up
  // in the cell above.
  const std::string block = place_name(*rec->second, pointed.under);
  const std::string name = placer ? placer->player_name() : std::string();
  bool emptied = false;
  auto check = checks_.find(bucket);
  // A bucket without a check is simply poured.
  const Check verdict =
      check != checks_.end() && check->second ? check->second(pointed.under, placer) : Check::Place;
  if (verdict == Check::Keep) return stack;
  // The check has already dealt with the liquid, for instance by filling a cauldron, so the bucket
  // is emptied without a source being placed.
  if (verdict == Check::Empty) {
    emptied = true;
  } else {
    // The pointed block is tried first, so a replaceable plant gives way to the liquid; otherwise
    // the cell at the clicked face gets it. The first replaceable cell decides: if it is
    // protected, the other one is not tried.
    for (const engine::v3i target : {pointed.under, pointed.above}) {
      if (!replaceable(target)) continue;
      if (s.interact().is_protected(target, name)) {
        s.interact().record_protection_violation(target, name);
        return stack;
      }
      place_liquid(block, target);
      reveal_liquid(name, block);
      emptied = true;
      break;
    }
  }
  // In creative mode the liquid is placed, but the held stack stays as it is.
  if (!emptied || s.creative_mode()) return stack;
  return turn_into(std::move(stack), placer, engine::ItemStack(kBucketEmpty));
}

// Takes a liquid source or empties a full cauldron. Protection is asked about the pointed block
// itself, as that is the one that changes.
engine::ItemStack VkrBuckets::place_empty(engine::ItemStack stack, const engine::ObjectRef& placer,
                                          const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game_.server();
  if (std::optional<engine::ItemStack> clicked = right_click_first(s, stack, placer, pointed))
    return *clicked;
  const std::string name = placer ? placer->player_name() : std::string();
  if (s.interact().is_protected(pointed.under, name)) {
    s.interact().record_protection_violation(pointed.under, name);
    return stack;
  }
  // The block is copied before it is removed, because its name and state are still needed for the
  // bucket, the sound and the help entry.
  const engine::Node node = s.map().get_block(pointed.under);
  const bool creative = s.creative_mode();
  // Stays unset when nothing could be taken and also in creative mode, where the block still
  // changes but the hand does not.
  std::optional<engine::ItemStack> filled;
  if (const Liquid* liquid = takeable(node.name)) {
    if (!creative) filled = filled_from(liquid->itemname, node.state);
    s.map().remove_block(pointed.under);
    play_block_sound(node.name, "dug", engine::v3f(pointed.under));
    reveal_liquid(name, node.name);
  } else if (node.name == kCauldronFull || node.name == kCauldronFullRiver) {
    const bool river = node.name == kCauldronFullRiver;
    s.map().set_block(pointed.under, engine::Node{kCauldronEmpty, 0, 0});
    // This bucket carries no legacy text, unlike one filled from a source block, so buckets from
    // cauldrons stack with each other.
    if (!creative) filled = engine::ItemStack(river ? kBucketRiverWater : kBucketWater);
    play_block_sound(river ? kRiverWaterSource : kWaterSource, "dug", engine::v3f(pointed.under));
  }
  if (!filled) return stack;
  return turn_into(std::move(stack), placer, *filled);
}

// Returns the stack the dispenser is left with. Here just the one cell in front is tried, and no
// creative rule applies.
std::optional<engine::ItemStack> VkrBuckets::dispense_filled(const std::string& bucket,
                                                             engine::ItemStack stack,
                                                             engine::v3i drop_pos,
                                                             const engine::Node& drop_node,
                                                             const std::string& placer) {
  engine::Server& s = game_.server();
  // The dispenser pours only where its owner may build.
  if (s.interact().is_protected(drop_pos, placer)) {
    s.interact().record_protection_violation(drop_pos, placer);
    return stack;
  }
  auto rec = by_bucket_.find(bucket);
  if (rec == by_bucket_.end()) return stack;
  auto check = checks_.find(bucket);
  // There is no player to pass on. Both other verdicts keep the bucket full, so a check that
  // empties a bucket held in hand does not empty one in a dispenser.
  if (check != checks_.end() && check->second && check->second(drop_pos, nullptr) != Check::Place)
    return stack;
  const engine::NodeDef* def = s.registry().block(drop_node.name);
  if (!def || !def->replaceable) return stack;
  place_liquid(place_name(*rec->second, drop_pos), drop_pos);
  return engine::ItemStack(kBucketEmpty);
}

// Fills the bucket from a source in front. With nothing to take, the bucket is thrown out as an
// item and an empty stack is returned, which tells the caller that nothing is left.
std::optional<engine::ItemStack> VkrBuckets::dispense_empty(engine::ItemStack stack,
                                                            engine::v3i drop_pos,
                                                            const engine::Node& drop_node) {
  engine::Server& s = game_.server();
  if (const Liquid* liquid = takeable(drop_node.name)) {
    s.map().remove_block(drop_pos);
    play_block_sound(drop_node.name, "dug", engine::v3f(drop_pos));
    return filled_from(liquid->itemname, drop_node.state);
  }
  s.entities().spawn_item(engine::v3f(drop_pos), stack);
  return engine::ItemStack();
}

}  // namespace survival
