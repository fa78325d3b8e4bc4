/*
 * Lets the console act as a player in the world: digging, placing, using, punching, moving items,
 * crafting and dropping. The handlers share one pattern: check the words, note the state before
 * the action, call the engine's interaction or inventory code, then print what changed, or the
 * refusal the player object recorded. The engine decides whether an action is allowed; the code
 * here supplies the pointed block and explains the outcome. Digging is the one action that also
 * runs the server clock, through the console.
 */
#include "app/console_interact.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/world/raycast.h"

namespace quarry {

using engine::ItemStack;
using engine::Player;
using engine::PointedThing;
using engine::text_of;
using engine::v3f;
using engine::v3i;

namespace {

// An empty text needs no test of its own, as from_chars reports it as an error. Leftover
// characters and overflow are refused too.
std::optional<int64_t> whole(std::string_view text) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

// The limit keeps the cast in range and leaves room for place to add a face direction without
// overflow.
std::optional<int32_t> coordinate(std::string_view text) {
  auto v = whole(text);
  if (!v || *v < -1000000 || *v > 1000000) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Gives nullopt when fewer than three words follow first or one of them is not a coordinate. Extra
// words are the caller's to count.
std::optional<v3i> cell(const RequestLine& l, size_t first) {
  if (l.words.size() < first + 3) return std::nullopt;
  auto x = coordinate(l.words[first]), y = coordinate(l.words[first + 1]),
       z = coordinate(l.words[first + 2]);
  if (!x || !y || !z) return std::nullopt;
  return v3i{*x, *y, *z};
}

std::string stack_text(const ItemStack& s) { return s.is_empty() ? "(empty)" : s.to_string(); }

void print_wield(Console& c, Player& p) {
  const ItemStack s = p.wielded();
  std::string line = "wield " + std::to_string(p.wield_index()) + ": " + stack_text(s);
  // Wear is printed for tools alone; other stacks show just their text.
  if (!s.is_empty() && c.server().registry().tool(s.get_name()))
    line += " (wear " + std::to_string(s.get_wear()) + ")";
  c.print(line);
}

// The refusal with what the player could not know from its words: why a pointed block
// cannot be pointed at.
void refused(Console& c, Player& p, std::optional<v3i> pointed = std::nullopt) {
  std::string why = p.last_refusal();
  // The added explanation hangs on the exact wording of the engine's refusal. If that wording
  // changes, the plain refusal is still printed but the reason is lost.
  if (pointed && why == "pointed block not pointable") {
    const engine::Node n = c.server().map().get_block(*pointed);
    const engine::NodeDef* def = c.server().registry().block(n.name);
    // Air is tested first, so it gets its own wording even though it may have a definition. A
    // block with no definition falls through to the general wording.
    if (n.name == "air")
      why += ": " + text_of(*pointed) + " is air, which nothing can point at";
    else if (def && def->is_liquid())
      why += ": " + text_of(*pointed) + " holds " + n.name +
             ", a liquid, which only an item that points at liquids (a bucket) can point at";
    else
      why += ": " + text_of(*pointed) + " holds " + n.name + ", which cannot be pointed at";
  }
  c.print("refused: " + why);
}

// The pointed thing of a block as the eye sees it (the face the ray from the eye to its
// centre enters), or the block itself when something else is in the way.
PointedThing pointed_block(engine::Server& s, Player& p, v3i pos) {
  // Other things along the ray are passed over, and the first hit on the wanted block is returned,
  // with the face it was entered by.
  for (const PointedThing& hit : engine::raycast(s, p.eye_pos(), v3f(pos), false, true))
    if (hit.is_node() && hit.under == pos) return hit;
  // Here under and above are the same cell, so the result names the block but no face.
  return PointedThing::node(pos, pos);
}

struct Face {
  const char* name;
  v3i dir;
};
// The words that place accepts as FACE, with the step from the clicked block to the cell beside
// that face.
constexpr Face kFaces[] = {{"+x", {1, 0, 0}},  {"-x", {-1, 0, 0}}, {"+y", {0, 1, 0}},
                           {"-y", {0, -1, 0}}, {"+z", {0, 0, 1}},  {"-z", {0, 0, -1}}};

std::string describe(const PointedThing& pt) {
  if (pt.is_node()) return "the block at " + text_of(pt.under);
  // An object hit whose object is gone is described as nothing, as the pointer is tested before it
  // is used.
  if (pt.is_object() && pt.object)
    return pt.object->is_player() ? "player " + pt.object->player_name()
                                  : "entity " + pt.object->kind_name();
  return "nothing";
}

// A location that does not parse is shown as it was typed.
std::string list_text(const Player& p, const ConsoleList& l) {
  auto loc = engine::InventoryLocation::parse(l.location);
  return loc ? console_list_text(*loc, l.list, p.name()) : l.location + ":" + l.list;
}

// Why a placement changed nothing, as far as the request shows it.
std::string why_nothing_placed(engine::Server& s, const ItemStack& held, v3i under, v3i above) {
  if (held.is_empty()) return "nothing is wielded";
  const engine::Registry& reg = s.registry();
  const std::string name = reg.resolve_alias(held.get_name());
  if (!reg.block(name)) return name + " is not a block: it cannot be placed";
  // A block with no definition counts as not replaceable.
  auto replaceable = [&](v3i at) {
    const engine::NodeDef* def = reg.block(s.map().get_block(at).name);
    return def && def->replaceable;
  };
  // One replaceable cell is enough for a placement, so the "occupied" answer needs both to be
  // taken.
  if (!replaceable(under) && !replaceable(above))
    return "the cell " + text_of(above) + " is occupied by " + s.map().get_block(above).name +
           " (a block goes into a free cell beside the pointed face)";
  if (reg.group_rating(name, engine::kGroupNotObtainable) != 0)
    return name + " cannot be placed by a player";
  return "the placement of " + name +
         " changed no block (a protected cell, or a block that "
         "needs a support there)";
}

// Null when the location does not parse or the player has no access to it, so callers test the
// result before printing.
engine::Inventory* list_inventory(Console& c, Player& p, const ConsoleList& l) {
  auto loc = engine::InventoryLocation::parse(l.location);
  return loc ? c.server().inventories().accessible(p, *loc) : nullptr;
}

// ---- The requests.

void dig_request(Console& c, Player& p, const RequestLine& l) {
  auto pos = cell(l, 1);
  if (!pos || l.words.size() != 4) return c.print("usage: dig X Y Z");
  engine::Server& s = c.server();
  engine::Interact& in = s.interact();
  // Copied before the dig, because the block is gone by the time its name is printed.
  const engine::Node node = s.map().get_block(*pos);
  const double start = s.clock().game_time_precise();
  // Cleared so that a refusal left from an earlier request is not reported as the reason this dig
  // failed.
  p.set_last_refusal("");
  if (!in.primary(p, pointed_block(s, p, *pos))) return refused(c, p, *pos);
  // primary can succeed without starting a dig, and then there is nothing to wait for or finish.
  if (!p.dig) return c.print("no dig started at " + text_of(*pos));
  const engine::PlayerDig how = in.player_dig_params(p, node);
  // The wait goes through the console, so news and progress lines appear during a long dig. For
  // 0.12 s this runs two steps of 0.05 s and one of 0.02 s. The run can end early on shutdown or
  // interruption; dig_finish is called even then and decides the result.
  if (how.params.time > 0) c.run_seconds(how.params.time);
  if (!in.dig_finish(p, *pos)) {
    if (!p.last_refusal().empty()) refused(c, p);
    return c.print(node.name + " at " + text_of(*pos) + " not dug");
  }
  // Measured on the game clock, so it gives the time that really passed, not the time the tool was
  // expected to need.
  const double took = s.clock().game_time_precise() - start;
  c.print("dug " + node.name + " at " + text_of(*pos) + " in " + engine::fmt_fixed(took, 2) + " s");
  print_wield(c, p);
}

void place_request(Console& c, Player& p, const RequestLine& l) {
  auto pos = cell(l, 1);
  if (!pos || (l.words.size() != 4 && l.words.size() != 5))
    return c.print("usage: place X Y Z [FACE]");
  // The top face is the default: "place 10 5 10" aims at the cell 10,6,10, while "place 10 5 10
  // +x" aims at 11,5,10.
  v3i dir{0, 1, 0};
  if (l.words.size() == 5) {
    bool found = false;
    for (const Face& f : kFaces)
      if (l.words[4] == f.name) {
        dir = f.dir;
        found = true;
      }
    if (!found) return c.print("FACE is one of +x -x +y -y +z -z");
  }
  engine::Server& s = c.server();
  const v3i above = *pos + dir;
  // Both cells are remembered, since a placement may fill the cell beside the face or replace the
  // clicked block itself. Comparing them afterwards shows what happened without relying on the
  // engine's return value.
  const engine::Node under_before = s.map().get_block(*pos),
                     above_before = s.map().get_block(above);
  const ItemStack held = p.wielded();
  // The next number of the form log serves as a mark: if it has moved after the action, a form was
  // shown.
  const uint64_t forms_before = s.screens().form_log().next_seq();
  // The face comes from the request, so the pointed thing is built directly and no ray is cast
  // from the eye.
  if (!s.interact().secondary(p, PointedThing::node(*pos, above))) return refused(c, p, *pos);
  bool changed = false;
  for (v3i at : {*pos, above}) {
    const engine::Node now = s.map().get_block(at);
    if (now == (at == *pos ? under_before : above_before)) continue;
    c.print("placed " + now.name + " at " + text_of(at) + " (state " + std::to_string(now.state) +
            ")");
    changed = true;
  }
  // A right-click handler that showed a form (a chest's) did what the player asked.
  if (!changed && s.screens().form_log().next_seq() == forms_before)
    c.print("nothing placed: " + why_nothing_placed(s, held, *pos, above));
  print_wield(c, p);
}

void use_request(Console& c, Player& p, const RequestLine& l) {
  if (l.words.size() != 1) return c.print("usage: use");
  engine::Interact& in = c.server().interact();
  // No coordinates are given, so the target is whatever the player is pointing at, which may be a
  // block, an object or nothing.
  const PointedThing pt = in.pointed_from_player(p);
  // Kept from before the action, because using an item can consume or change it; print_wield then
  // shows the new state.
  const ItemStack held = p.wielded();
  if (!in.primary(p, pt)) return refused(c, p);
  c.print("used " + stack_text(held) + " on " + describe(pt));
  print_wield(c, p);
}

void rightclick_request(Console& c, Player& p, const RequestLine& l) {
  auto pos = cell(l, 1);
  if (!pos || l.words.size() != 4) return c.print("usage: rightclick X Y Z");
  engine::Server& s = c.server();
  const engine::Node node = s.map().get_block(*pos);
  const engine::NodeDef* def = s.registry().block(node.name);
  const engine::BlockMeta* meta = s.map().find_meta(*pos);
  const bool form = meta && !meta->get_string("formspec").empty();
  // place uses the same secondary call, so a block with neither a right-click handler nor a form
  // in its metadata is turned away here, before the wielded item could come into play.
  if (!(def && def->on_right_click) && !form)
    return c.print(node.name + " at " + text_of(*pos) + " has no right-click");
  if (!s.interact().secondary(p, pointed_block(s, p, *pos))) return refused(c, p, *pos);
  c.print("right-clicked " + node.name + " at " + text_of(*pos));
  print_wield(c, p);
}

void punch_request(Console& c, Player& p, const RequestLine& l) {
  auto pos = cell(l, 1);
  if (!pos || l.words.size() != 4) return c.print("usage: punch X Y Z");
  engine::Server& s = c.server();
  const engine::Node node = s.map().get_block(*pos);
  // Starts like dig, but the clock is not run and the pending dig is dropped on the next line, so
  // the block is not left half dug by this player.
  if (!s.interact().primary(p, pointed_block(s, p, *pos))) return refused(c, p, *pos);
  p.dig.reset();  // a punch, not the start of a dig
  c.print("punched " + node.name + " at " + text_of(*pos));
}

void move_request(Console& c, Player& p, const RequestLine& l) {
  const char* usage = "usage: move FROM_LIST I TO_LIST J [COUNT]";
  if (l.words.size() != 5 && l.words.size() != 6) return c.print(usage);
  auto from = parse_console_list(l.words[1]), to = parse_console_list(l.words[3]);
  auto i = whole(l.words[2]), j = whole(l.words[4]);
  // A missing COUNT becomes 0, while a COUNT that is not a number stays nullopt and leads to the
  // usage line.
  std::optional<int64_t> count =
      l.words.size() == 6 ? whole(l.words[5]) : std::optional<int64_t>(0);
  if (!from || !to || !i || !j || !count) return c.print(usage);
  // Makes the casts to int below fit. Negative numbers pass this test and are left for
  // inventory_move to judge.
  auto in_int = [](int64_t v) { return v >= -1000000 && v <= 1000000; };
  if (!in_int(*i) || !in_int(*j) || !in_int(*count)) return c.print(usage);
  if (!c.server().inventories().inventory_move(p, from->location, from->list, static_cast<int>(*i),
                                               to->location, to->list, static_cast<int>(*j),
                                               static_cast<int>(*count)))
    return refused(c, p);
  const std::string from_text = list_text(p, *from), to_text = list_text(p, *to);
  if (auto* inv = list_inventory(c, p, *from)) print_list(c, *inv, from->list, from_text);
  // A move inside one list would print it twice; the texts are compared instead of the typed
  // words, so two spellings that lead to the same text count as one list.
  if (to_text != from_text)
    if (auto* inv = list_inventory(c, p, *to)) print_list(c, *inv, to->list, to_text);
}

void craft_request(Console& c, Player& p, const RequestLine& l) {
  if (l.words.size() != 1) return c.print("usage: craft");
  engine::Server& s = c.server();
  // The result is worked out first, so that its size is known when a slot is chosen below.
  const ItemStack result = s.crafting().player_craft_result(p);
  if (result.is_empty()) return c.print("nothing to craft");
  engine::Inventory& inv = p.inventory();
  const engine::Registry& reg = s.registry();
  int slot = -1;
  // The first pass looks for a stack that can take the whole result: with a limit of 99 and a
  // result of 4, a stack of 95 fits and one of 96 does not. The result is never split over two
  // slots.
  for (int i = 0; i < inv.get_size("main") && slot < 0; ++i) {
    ItemStack st = inv.get_stack("main", i);
    if (!st.is_empty() && st.item_can_stack(result) &&
        st.get_count() + result.get_count() <= reg.stack_max(st))
      slot = i;
  }
  // The second pass runs when no stack had room, and takes the first empty slot.
  for (int i = 0; i < inv.get_size("main") && slot < 0; ++i)
    if (inv.get_stack("main", i).is_empty()) slot = i;
  if (slot < 0) return c.print("no room for " + result.to_string());
  // Crafting is done by moving the item out of the preview list, the same way as other moves, so
  // the engine's own checks and refusals apply.
  if (!s.inventories().inventory_move(p, "current_player", "craftpreview", 0, "current_player",
                                      "main", slot))
    return refused(c, p);
  // Shows the slot after the move, so when the result joined an existing stack the count is the
  // total there, not the amount crafted.
  c.print("crafted " + inv.get_stack("main", slot).to_string() + " into main " +
          std::to_string(slot));
  print_list(c, inv, "craft");
}

// The drop key: the wielded stack goes to the item's discard handler (the game's throws
// the stack, or one item while sneaking); with COUNT only that many are offered.
void drop_request(Console& c, Player& p, const RequestLine& l) {
  const char* usage = "usage: drop [COUNT]";
  if (l.words.size() > 2) return c.print(usage);
  std::optional<int64_t> count = l.words.size() == 2 ? whole(l.words[1]) : int64_t{0};
  // 0 stands for "no COUNT given" in the call below, so a typed 0 is refused instead of being
  // taken as the whole drop.
  if (!count || *count < 0 || *count > 65535 || (l.words.size() == 2 && *count == 0))
    return c.print(usage);
  const ItemStack before = p.wielded();
  if (before.is_empty()) return c.print("nothing wielded");
  if (!c.server().inventories().inventory_drop(p, "current_player", "main", p.wield_index(),
                                               static_cast<int>(*count)))
    return refused(c, p);
  const ItemStack after = p.wielded();
  // What is left counts only if the hand still holds the same item; an empty hand or another item
  // means the whole stack went. From 20 to 19 gives 1 thrown.
  const int left =
      !after.is_empty() && after.get_name() == before.get_name() ? after.get_count() : 0;
  const int thrown = before.get_count() - left;
  // The drop can be accepted and still leave the stack as large as before, which is reported as
  // nothing dropped.
  if (thrown <= 0)
    c.print("nothing dropped");
  else
    c.print("dropped " + before.get_name() + " " + std::to_string(thrown));
  print_wield(c, p);
}

}  // namespace

// The handlers here take a Player, which the console's table does not know about. as_player wraps
// each one into a plain request handler, and they share the one view passed in, so the caller need
// not keep its own copy alive for them.
void add_interact_requests(Console& console, std::shared_ptr<PlayerView> view) {
  struct Row {
    const char* word;
    const char* usage;
    const char* help;
    PlayerRequest fn;
  };
  const Row rows[] = {
      {"dig", "dig X Y Z", "dig a block, holding the dig as long as it takes (the clock steps)",
       dig_request},
      {"place", "place X Y Z [FACE]",
       "place the wielded item against a face (+x -x +y -y +z -z, default +y)", place_request},
      {"use", "use", "use the wielded item on what the player points at", use_request},
      {"rightclick", "rightclick X Y Z", "right-click a block", rightclick_request},
      {"punch", "punch X Y Z", "punch a block with the wielded item", punch_request},
      {"move", "move FROM_LIST I TO_LIST J [COUNT]",
       "move items (lists: player:main, node:X,Y,Z:main, detached:NAME:main; slots 0-based)",
       move_request},
      {"craft", "craft", "take the craft result into the main list", craft_request},
      {"drop", "drop [COUNT]",
       "throw the wielded stack as the drop key does (the game's handler: one item while "
       "sneaking), or COUNT of it",
       drop_request},
  };
  for (const Row& r : rows)
    console.add_request(r.word, Request{r.usage, r.help, as_player(view, r.fn)});
}

}  // namespace quarry
