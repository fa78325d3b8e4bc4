// The furnace blocks: their definition, the lists and guards, the notices that start the
// timer and unlock the iron achievement, and the contents thrown out when it is dug or
// blown up.
#include "survival/ITEMS/vkr_furnaces/vkr_furnaces.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_furnaces/furnace_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds the idle and the burning furnace from one function and registers both with their craft
// recipe. The two share the guards, the timer step and the ways contents are thrown out, while the
// idle one alone sets up the slots and starts the timer on a put or move. Each put or move is
// checked against protection first, then against what the target slot accepts. Contents reach
// throw_stacks by two paths: from the saved metadata table after a dig, and from the live
// inventory on a blast. The callbacks keep references to Game and its server, so both must outlive
// the registered blocks.
constexpr const char* kLists[] = {"src", "dst", "fuel"};  // the order they are thrown out in
constexpr const char* kIronIngot = "vkr_core:iron_ingot";
constexpr const char* kAcquireIron = "vkr:acquireIron";

// Throws each stack at the cell, moved by -0.5 to 0.5 in steps of 0.1 in x and in z.
void throw_stacks(engine::Server& s, engine::v3i pos,
                  const std::vector<engine::ItemStack>& stacks) {
  for (const engine::ItemStack& stack : stacks) {
    if (stack.is_empty()) continue;
    // The cast keeps the division fractional: a draw of 7 gives 0.7 - 0.5 = 0.2, where
    // whole-number division would leave just 0 or 1 before the shift. x and z are drawn separately
    // for each stack, so the stacks spread out.
    const double a = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    const double b = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    s.entities().spawn_item(engine::v3f(pos) + engine::v3f{a, 0, b}, stack);
  }
}

// The stacks of the lists in the metadata table of a dug block, src, dst and fuel in order.
std::vector<engine::ItemStack> stacks_of(engine::Server& s, const engine::Value& old_meta) {
  std::vector<engine::ItemStack> out;
  // Metadata that is no table, or has no inventory table, gives an empty result, and throw_stacks
  // then does nothing.
  if (!old_meta.is_table()) return out;
  const engine::Value inventory = old_meta.get(std::string("inventory"));
  if (!inventory.is_table()) return out;
  for (const char* list : kLists) {
    const engine::Value stacks = inventory.get(std::string(list));
    // A missing list is passed over so that the others are still thrown out.
    if (!stacks.is_table()) continue;
    // Slots are held here as item strings; empty ones are skipped and the rest are rebuilt into
    // stacks by the registry.
    for (const engine::Value& text : stacks.list_items())
      if (text.is_string() && !text.as_string().empty())
        out.push_back(s.registry().make_stack(text.as_string()));
  }
  return out;
}

// True when the player may not touch the block. It also records the violation, so call it once per
// attempt. An action without a player is checked under an empty name.
bool refused(engine::Server& s, engine::v3i pos, const engine::ObjectRef& player) {
  const std::string name = player ? player->player_name() : std::string();
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

// What a put into a list may take of the stack (after the protection check).
int put_count(engine::Server& s, engine::v3i pos, const std::string& list, int i,
              const engine::ItemStack& stack) {
  // The source slot takes any item, with no look at the cooking recipes.
  if (list == "src") return stack.get_count();
  // That leaves "dst", which accepts nothing from a player: the output slot can be emptied by hand
  // but not filled.
  if (list != "fuel") return 0;
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  // A furnace without metadata counts as having an empty fuel slot.
  const bool slot_empty = !meta || meta->inventory().get_stack("fuel", i).is_empty();
  // The empty bucket is answered before the fuel lookup, so it gets in whether or not a fuel
  // recipe names it, but singly and into an empty slot.
  if (stack.get_name() == kBucketEmpty) return slot_empty ? 1 : 0;
  // The recipe is asked about a single item, because one fuel item burns at a time; the copy
  // leaves the caller's stack as it was.
  engine::ItemStack one = stack;
  one.set_count(1);
  auto [burn, left] = s.crafting().craft_result(engine::CraftMethod::Fuel, 1, {one});
  if (burn.time == 0) return 0;
  const bool replaced = !left.empty() && !left[0].is_empty();
  // A fuel that leaves an item behind goes in one at a time and into an empty slot. For a stack of
  // 16 the answer is 1 or 0, while a plain fuel gets the full 16.
  if (replaced) return slot_empty ? 1 : 0;
  return stack.get_count();
}

// Makes the definition of either block; what stands outside the if and else below applies to both.
// The lambdas capture the reference s by reference, which binds to the server itself and so stays
// valid after this function returns.
engine::NodeDef furnace_block(Game& game, bool active) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_furnaces");
  engine::NodeDef def;
  def.name = active ? kFurnaceActive : kFurnace;
  def.description = tr(active ? "Burning Furnace" : "Furnace");
  def.tiles = {"default_furnace_top.png",
               "default_furnace_bottom.png",
               "default_furnace_side.png",
               "default_furnace_side.png",
               "default_furnace_side.png",
               active ? "default_furnace_front_active.png" : "default_furnace_front.png"};
  def.state_mode = engine::StateMode::Facing;
  def.ground_content = false;
  def.groups = {{"pickaxey", 1}, {"container", 4}, {"deco_block", 1}, {"material_stone", 1}};
  def.sounds = VkrSounds::node_sound_stone_defaults();
  vkr_autogroup::kHardness.set(def, 3.5);
  vkr_autogroup::kBlastResistance.set(def, 17.5);
  if (active) {
    def.groups["not_in_creative_inventory"] = 1;
    def.carries_light = true;
    def.light_source = 13;
    // A dug burning furnace yields the idle one, the same item that on_blast returns for both
    // blocks.
    def.drop = engine::Drop(std::string(kFurnace));
    doc_items::kCreateEntry.set(def, false);
  } else {
    doc_items::kLongdesc.set(
        def,
        tr("Furnaces cook or smelt several items, using a furnace fuel, into something else."));
    doc_items::kUsagehelp.set(
        def, tr("Use the furnace to open the furnace menu. Place a furnace fuel in the lower slot "
                "and the source material in the upper slot. The furnace will slowly use its fuel "
                "to smelt the item. The result will be placed into the output slot at the right "
                "side.") +
                 "\n" +
                 tr("Use the recipe book to see what you can smelt, what you can use as fuel and "
                    "how long it will burn."));
    def.on_construct = [&game, &s](engine::v3i pos) {
      engine::BlockMeta* meta = s.map().meta(pos);
      if (!meta) return;
      // The form is stored in the block's own metadata, and each of the three lists gets a single
      // slot, which is why stacks are looked up by list name and index 0.
      meta->set_string("formspec", vkr_furnaces::idle_form(furnace_header(game)));
      for (const char* list : kLists) meta->inventory().set_size(list, 1);
    };
    // A put or move starts the step, which decides whether the furnace burns.
    def.on_put = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack&,
                      const engine::ObjectRef&) { s.map().timer(pos).start(1.0); };
    def.on_move = [&s](engine::v3i pos, const std::string&, int, const std::string&, int, int,
                       const engine::ObjectRef&) { s.map().timer(pos).start(1.0); };
  }
  def.on_timer = [&game](engine::v3i pos, double elapsed) {
    return furnace_step(game, pos, elapsed);
  };
  // The form's recipe-book button opens the book for the player who pressed it.
  def.on_form = [&game](engine::v3i, const std::string&, const engine::Fields& fields,
                        const engine::ObjectRef& sender) {
    if (!fields.count("craftguide") || !sender || !sender->is_player()) return;
    // Looked up at each press, because the recipe book sets the function after these blocks are
    // registered. The check matters: calling an empty std::function throws.
    if (game.vkr_furnaces && game.vkr_furnaces->show_recipe_book)
      game.vkr_furnaces->show_recipe_book(sender->player_name());
  };
  def.allow_put = [&s](engine::v3i pos, const std::string& list, int i,
                       const engine::ItemStack& stack, const engine::ObjectRef& player) {
    if (refused(s, pos, player)) return 0;
    return put_count(s, pos, list, i, stack);
  };
  def.allow_move = [&s](engine::v3i pos, const std::string& from_list, int from_i,
                        const std::string& to_list, int to_i, int,
                        const engine::ObjectRef& player) {
    if (refused(s, pos, player)) return 0;
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    if (!meta) return 0;
    // A move is judged as a put of the source stack into the target list, so nothing can be moved
    // into "dst", and an output item enters "fuel" only if it passes the fuel rules.
    return put_count(s, pos, to_list, to_i, meta->inventory().get_stack(from_list, from_i));
  };
  def.allow_take = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack& stack,
                        const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : stack.get_count();
  };
  def.on_take = [&s](engine::v3i, const std::string& list, int, const engine::ItemStack& stack,
                     const engine::ObjectRef& player) {
    // Only a take from the output slot counts; an ingot lifted back out of the source slot unlocks
    // nothing.
    if (list == "dst" && stack.get_name() == kIronIngot && player)
      s.screens().unlock_achievement(player->player_name(), kAcquireIron);
  };
  def.after_dig = [&s](engine::v3i pos, const engine::Node&, const engine::Value& old_meta,
                       const engine::ObjectRef&) { throw_stacks(s, pos, stacks_of(s, old_meta)); };
  // An explosion throws the contents out as a dig does; the lists are emptied so that the
  // removal that follows loses nothing twice.
  def.on_blast = [&s](engine::v3i pos, double) {
    // Without metadata there are no contents to throw, but the furnace itself is still returned
    // below.
    if (engine::BlockMeta* meta = s.map().meta(pos)) {
      std::vector<engine::ItemStack> stacks;
      // The stacks are copied before the lists are cleared, since clearing first would lose them.
      // Empty ones may come along, as throw_stacks skips them.
      for (const char* list : kLists)
        for (const engine::ItemStack& st : meta->inventory().get_list(list)) stacks.push_back(st);
      // One empty stack per list keeps the single slot that on_construct gave it.
      for (const char* list : kLists) meta->inventory().set_list(list, {engine::ItemStack()});
      throw_stacks(s, pos, stacks);
    }
    return std::vector<engine::ItemStack>{engine::ItemStack(kFurnace)};
  };
  return def;
}

}  // namespace

void load_vkr_furnaces(Game& game) {
  engine::Server& s = game.server();
  // Made at load so that the recipe book, which loads later, finds an object to set its function
  // on.
  game.vkr_furnaces = std::make_unique<VkrFurnaces>();
  s.registry().register_block(furnace_block(game, false));
  s.registry().register_block(furnace_block(game, true));
  // The burning furnace has no help entry of its own.
  if (game.doc) game.doc->add_entry_alias("nodes", kFurnace, "nodes", kFurnaceActive);
  const std::string c = "vkr_core:cobble";
  s.crafting().register_craft(
      engine::CraftRecipe::shaped(kFurnace, {{c, c, c}, {c, "", c}, {c, c, c}}));
}

}  // namespace survival
