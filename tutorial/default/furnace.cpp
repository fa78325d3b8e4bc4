// The furnace, idle and burning: its forms, hover texts, guards and the 1 s rule that
// burns its fuel and cooks its source, one second of burning per run.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "tutorial/default/containers.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::ItemStack;
using engine::v3i;

// These two names tie together registration, the swaps in swap_to and the node list of the timed
// rule.
constexpr const char* kIdle = "default:furnace";
constexpr const char* kBurning = "default:furnace_active";

// The form without its title, flame and arrow, which the two states draw differently.
std::string furnace_form(const Default& d, const std::string& title, const std::string& flame,
                         const std::string& arrow) {
  // The title arrives already translated, while the fixed labels are translated here. Flame and
  // arrow are raw picture texts with modifiers and are escaped below, so callers must not escape
  // them first.
  const engine::Translator S = d.game().server().translator("default");
  auto esc = [&S](const char* text) { return engine::form_escape(S(text)); };
  std::string f = "size[8,9.8]" + d.gui_bg + d.gui_bg_img + d.gui_slots;
  f += "label[0,0;" + engine::form_escape(title) + "]";
  f += "label[0,0.75;" + esc("Source:") + "]";
  f += "list[current_block;src;1.5,0.75;1,1;]";
  f += "label[0,2.75;" + esc("Fuel:") + "]";
  f += "list[current_block;fuel;1.5,2.75;1,1;]";
  f += "label[0,1.75;" + esc("Flame:") + "]";
  f += "image[1.5,1.75;1,1;" + engine::form_escape(flame) + "]";
  f += "label[3,1.25;" + esc("Progress:") + "]";
  f += "image[3,1.75;1,1;" + engine::form_escape(arrow) + "]";
  f += "label[4.75,0.45;" + esc("Output slots:") + "]";
  f += "list[current_block;dst;4.75,0.95;2,2;]";
  f += "label[0,4.25;" + esc("Player inventory:") + "]";
  f += "list[current_player;main;0,4.75;8,1;]";
  f += Default::get_hotbar_bg(0, 4.75);
  f += "list[current_player;main;0,6;8,3;8]";
  // The player's list is named after both dst and src, so it follows each of the two furnace lists
  // in the ring.
  f += "ring[current_block;dst]ring[current_player;main]ring[current_block;src]"
       "ring[current_player;main]";
  f += "label[0,9.2;" + d.gui_controls + "]";
  return f;
}

engine::BlockMeta* meta_of(Game& game, v3i pos) { return game.server().map().meta(pos); }

// The cooking result of the source list: the cooked stack, its cook time (0: nothing
// cookable) and the source after cooking.
std::pair<engine::CraftResult, std::vector<ItemStack>> cooking_of(engine::Server& s,
                                                                  const engine::Inventory& inv) {
  // The source slot is passed as a one-slot grid of width 1. This only computes a result; the
  // caller decides whether to store the item and the remaining source.
  return s.crafting().craft_result("cooking", 1, {inv.get_stack("src", 0)});
}

void set_texts(engine::BlockMeta& meta, const std::string& infotext, const std::string& form) {
  meta.set_string("infotext", infotext);
  meta.set_string("formspec", form);
}

// Carries light and state over, so the furnace keeps its facing when it changes between idle and
// burning. run_furnace goes on using its meta pointer after this call, so the swap has to leave
// the block's meta in place.
void swap_to(engine::Server& s, v3i pos, const char* name) {
  const engine::Node node = s.map().get_block(pos);
  s.map().swap_block(pos, {name, node.light, node.state});
}

// One run is one second. Burning fuel advances both timers, may finish an item, and ends the run
// early while flame is left. Otherwise the run falls through to look for new fuel. With fuel of 40
// seconds, run 1 lights it, run 2 brings fuel_time to 1 and shows 2%, and run 41 reaches 40 and
// can light the next item at once, without the block going idle in between.
void run_furnace(Game& game, v3i pos) {
  engine::Server& s = game.server();
  Default& d = *game.default_;
  const engine::Translator S = s.translator("default");
  engine::BlockMeta* meta = meta_of(game, pos);
  if (!meta) return;
  // Only absent timers are set, so progress already stored on the block survives.
  for (const char* key : {"fuel_totaltime", "fuel_time", "src_totaltime", "src_time"})
    if (!meta->contains(key)) meta->set_float(key, 0);
  engine::Inventory& inv = meta->inventory();

  // Looked up before the timers move, so the finished item and the remaining source come from the
  // same stack that was being cooked.
  auto [cooked, after_cooking] = cooking_of(s, inv);
  // Remembers that this run used up a second of flame, which tells a furnace that has just gone
  // out from one that was already idle.
  bool burnt = false;
  if (meta->get_float("fuel_time") < meta->get_float("fuel_totaltime")) {
    burnt = true;
    meta->set_float("fuel_time", meta->get_float("fuel_time") + 1);
    meta->set_float("src_time", meta->get_float("src_time") + 1);
    // With a cook time of 3, src_time goes 1, 2, 3 and the item is made on the third burning
    // second. With nothing cookable the time is 0, so src_time is reset on every burning second
    // and no progress builds up beforehand.
    if (meta->get_float("src_time") >= cooked.time) {
      // A result without room is not made; the cooking of the item starts over.
      if (!cooked.item.is_empty() && inv.room_for_item(s.registry(), "dst", cooked.item)) {
        // The result is added and the source replaced in the same step, after the room check, so a
        // full dst costs no source item.
        inv.add_item(s.registry(), "dst", cooked.item);
        inv.set_stack("src", 0, after_cooking.at(0));
      }
      meta->set_float("src_time", 0);
    }
  }
  const double fuel_time = meta->get_float("fuel_time");
  const double fuel_totaltime = meta->get_float("fuel_totaltime");
  if (fuel_time < fuel_totaltime) {
    // Share of the fuel already used, rounded down: 10 of 40 seconds gives 25. Since fuel_time is
    // below fuel_totaltime here, the total is above 0 and the division is sound.
    const int percent = int(std::floor(fuel_time / fuel_totaltime * 100));
    const std::string text = engine::format_c(
        S("Active furnace (Flame used: %d%%) (Rightclick to examine)"), {int64_t(percent)});
    swap_to(s, pos, kBurning);
    set_texts(*meta, text, d.get_furnace_active_formspec(pos, percent));
    return;
  }
  // Asked again because the step above may have replaced the source stack, and the last item may
  // be gone.
  auto [cookable, unused] = cooking_of(s, inv);
  auto [fuel, after_burning] = s.crafting().craft_result("fuel", 1, {inv.get_stack("fuel", 0)});
  if (fuel.time <= 0) {
    swap_to(s, pos, kIdle);
    set_texts(*meta, S("Furnace without fuel (Rightclick to examine)"),
              d.furnace_inactive_formspec);
    return;
  }
  // Fuel is not spent without something to cook. Only a furnace whose flame ended in this run is
  // swapped to idle here; one already idle keeps its present texts.
  if (cookable.item.is_empty()) {
    if (burnt) {
      swap_to(s, pos, kIdle);
      set_texts(*meta, S("Empty furnace (Rightclick to examine)"), d.furnace_inactive_formspec);
    }
    return;
  }
  // The next fuel item is lit; the block and its texts change at the next run.
  meta->set_float("fuel_totaltime", fuel.time);
  // src_time is left alone, so an item half cooked when the old fuel ran out carries on with the
  // new one.
  meta->set_float("fuel_time", 0);
  inv.set_stack("fuel", 0, after_burning.at(0));
}

}  // namespace

// The lowpart number is the share covered by the second picture. The flame shrinks as fuel is
// used, so percent 25 gives 75, while the arrow grows with cooking, so item_percent 0.25 gives 25.
std::string Default::furnace_active(v3i, int percent, double item_percent) const {
  const engine::Translator S = game_.server().translator("default");
  const int arrow = int(std::floor(item_percent * 100));
  return furnace_form(*this, S("This furnace is active and constantly burning its fuel."),
                      "default_furnace_fire_bg.png^[lowpart:" + std::to_string(100 - percent) +
                          ":default_furnace_fire_fg.png",
                      "gui_furnace_arrow_bg.png^[lowpart:" + std::to_string(arrow) +
                          ":gui_furnace_arrow_fg.png^[transformR270");
}

std::string Default::get_furnace_active_formspec(v3i pos, int percent) const {
  engine::Server& s = game_.server();
  double progress = 0;
  // Without meta, or with nothing cookable in the source, progress stays 0; the cook_time test
  // also prevents a division by zero. For example, src_time 1 of a cook time of 4 gives 0.25.
  if (const engine::BlockMeta* meta = s.map().find_meta(pos)) {
    const double cook_time = cooking_of(s, meta->inventory()).first.time;
    if (cook_time > 0) progress = meta->get_float("src_time") / cook_time;
  }
  return furnace_active(pos, percent, progress);
}

// Returns how many items may enter the list, 0 meaning refusal. Protection is asked first, so a
// refused player changes no text and the violation is recorded whatever the list.
int Default::furnace_allow(v3i pos, const std::string& list, const ItemStack& stack,
                           const engine::ObjectRef& player) {
  engine::Server& s = game_.server();
  if (refuse_if_protected(pos, player)) return 0;
  engine::BlockMeta* meta = s.map().meta(pos);
  if (list == "fuel") {
    // A burn time of 0 marks an item that is not fuel.
    if (s.crafting().craft_result("fuel", 1, {stack}).first.time == 0) return 0;
    if (meta && meta->inventory().is_empty("src"))
      meta->set_string("infotext",
                       s.translator("default")("Empty furnace (Rightclick to examine)"));
    return stack.get_count();
  }
  if (list == "src") return stack.get_count();
  return 0;
}

void register_furnaces(Game& game) {
  engine::Server& s = game.server();
  Default* d = game.default_.get();
  const engine::Translator S = s.translator("default");
  // Built before the blocks are registered, because on_construct and run_furnace copy this text
  // into the meta. It needs the form pieces to be set already.
  d->furnace_inactive_formspec =
      furnace_form(*d, S("This furnace is inactive. Please read the sign above."),
                   "default_furnace_fire_bg.png", "gui_furnace_arrow_bg.png^[transformR270");
  // Both states get the same lists and guards, so a swap between them changes looks, light and
  // groups but not how the inventory behaves.
  for (const bool burning : {false, true}) {
    engine::NodeDef def;
    def.name = burning ? kBurning : kIdle;
    def.description = S("furnace");
    const std::string front =
        burning ? "default_furnace_front_active.png" : "default_furnace_front.png";
    def.tiles = {"default_furnace_top.png",  "default_furnace_bottom.png",
                 "default_furnace_side.png", "default_furnace_side.png",
                 "default_furnace_side.png", front};
    def.state_mode = engine::StateMode::Facing;
    def.ground_content = false;
    def.sounds = Default::node_sound_stone_defaults();
    def.groups = {{"creative_breakable", 1}};
    if (burning) {
      def.light_source = 8;
      // Digging a burning furnace yields the idle block, so the burning one does not end up as an
      // item that way.
      def.drop = std::string(kIdle);
      def.groups["not_in_creative_inventory"] = 1;
      def.groups["hot"] = 1;
    }
    // The slot counts must match the form: one each for fuel and src, and 4 for the 2 by 2 dst
    // grid.
    def.on_construct = [d, &s](v3i pos) {
      engine::BlockMeta* meta = s.map().meta(pos);
      if (!meta) return;
      set_texts(*meta, s.translator("default")("Inactive furnace (Rightclick to examine)"),
                d->furnace_inactive_formspec);
      meta->inventory().set_size("fuel", 1);
      meta->inventory().set_size("src", 1);
      meta->inventory().set_size("dst", 4);
      meta->inventory().set_width("dst", 2);
    };
    // All three lists must be empty before the furnace can be dug, output included.
    def.can_dig = [&s](v3i pos, const engine::ObjectRef&) {
      const engine::BlockMeta* meta = s.map().find_meta(pos);
      if (!meta) return true;
      const engine::Inventory& inv = meta->inventory();
      return inv.is_empty("fuel") && inv.is_empty("dst") && inv.is_empty("src");
    };
    def.allow_put = [d](v3i pos, const std::string& list, int, const ItemStack& stack,
                        const engine::ObjectRef& player) {
      return d->furnace_allow(pos, list, stack, player);
    };
    // Between its own lists: the rules of the target list for the stack in the source slot,
    // granting the requested count.
    def.allow_move = [d, &s](v3i pos, const std::string& from_list, int from_i,
                             const std::string& to_list, int, int count,
                             const engine::ObjectRef& player) {
      const engine::BlockMeta* meta = s.map().find_meta(pos);
      if (!meta) return 0;
      const ItemStack stack = meta->inventory().get_stack(from_list, from_i);
      // furnace_allow answers for the whole stack, so only its zero or non-zero result counts
      // here. Moving 3 out of 10 fuel items gets 10 back and grants 3.
      return d->furnace_allow(pos, to_list, stack, player) == 0 ? 0 : count;
    };
    def.allow_take = [d](v3i pos, const std::string&, int, const ItemStack& stack,
                         const engine::ObjectRef& player) {
      // Taking has no list rules, so results, fuel and source can all be removed by a player whom
      // protection lets through.
      return d->refuse_if_protected(pos, player) ? 0 : stack.get_count();
    };
    s.registry().register_block(std::move(def));
  }

  engine::TimedRule rule;
  rule.label = "default:furnace burning";
  // The idle block has to be included, since the same rule is what lights it.
  rule.nodes = {kIdle, kBurning};
  // run_furnace adds 1 to its timers per run, so this interval is what makes them seconds. Another
  // interval would change burning and cooking speed unless that step changes as well.
  rule.interval = 1;
  rule.chance = 1;
  rule.action = [&game](v3i pos, const engine::Node&, int, int) { run_furnace(game, pos); };
  s.rules().register_timed_rule(std::move(rule));
}

}  // namespace tutorial
