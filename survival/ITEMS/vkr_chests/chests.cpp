// The chest blocks: one registration per base name (small chest, left and right half), the
// joining and splitting of large chests, their screens, guards and notices, and the contents
// thrown out when a chest is dug or blown up.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_chests/chests_internal.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/game.h"

namespace survival {

namespace {

// Slots in one block's "main" list. A large chest is two blocks with 27 slots each, not one list
// of 54.
constexpr int kChestSize = 27;

// The values 0, 1 and 2 also index Family::tiles, so the order here must match the order in which
// the tile sets are filled in.
enum class Part { Small, Left, Right };

// One look and state of a chest, registered as three blocks. Base and canonical differ only for
// the open trapped chest: its base is "trapped_chest_on" but its canonical name is
// "trapped_chest", so it drops the closed chest and uses the closed chest's form names.
struct Family {
  std::string base;       // own base name (splits keep it)
  std::string canonical;  // joins, new halves and screens use it
  std::string description;
  bool hidden_entry;
  std::vector<std::string> tiles[3];
};

// Adds the package prefix: "chest" gives "vkr_chests:chest".
std::string full(const std::string& base) { return "vkr_chests:" + base; }
// The small chest has no suffix; base "trapped_chest_on" with Part::Right gives
// "vkr_chests:trapped_chest_on_right".
std::string name_of(const std::string& base, Part part) {
  return full(base) + (part == Part::Left ? "_left" : part == Part::Right ? "_right" : "");
}
// Small would also give "left", so callers pass only Left or Right.
const char* side_of(Part part) { return part == Part::Right ? "right" : "left"; }

// Keeps the low two bits, so the result is always 0 to 3; a state of 6 gives 2.
int facing(uint8_t state) { return state & 3; }

// The other half of the half at pos (nothing for a facing outside 0 to 3).
std::optional<engine::v3i> partner(engine::v3i pos, uint8_t state, Part part) {
  // The part says what the block at pos is or would become, not the side to look on. With facing
  // 0, a right half at (0,1,2) has its partner at (-1,1,2).
  return VkrUtil::get_double_container_neighbor_pos(pos, facing(state), side_of(part));
}

// Closes the form of this one block for every connected player. The position is part of the form
// name, so players who opened a large chest through its other half need a second call with that
// half's position.
void close_screens(Game& game, const std::string& canonical, engine::v3i pos) {
  engine::Server& s = game.server();
  const std::string form = VkrChests::form_name(canonical, pos);
  for (engine::Player* p : s.players().connected_players()) s.screens().close_form(p->name(), form);
}

// Throws each stack at the cell, moved by -0.5 to 0.5 in steps of 0.1 in x and in z.
void throw_stacks(engine::Server& s, engine::v3i pos,
                  const std::vector<engine::ItemStack>& stacks) {
  for (const engine::ItemStack& stack : stacks) {
    if (stack.is_empty()) continue;
    // The cast keeps the division from being done in integers: a draw of 7 gives 0.7 - 0.5 = 0.2,
    // where integer division would give 0 - 0.5.
    const double a = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    const double b = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    s.entities().spawn_item(engine::v3f(pos) + engine::v3f{a, 0, b}, stack);
  }
}

// Rebuilds the stacks of "main" from the metadata value saved before the block went, for use when
// there is no live inventory left to read. Stacks are stored as text there, and empty texts stand
// for empty slots and are skipped.
std::vector<engine::ItemStack> main_of(engine::Server& s, const engine::Value& old_meta) {
  std::vector<engine::ItemStack> out;
  const engine::Value stacks = old_meta.get(std::string("inventory")).get(std::string("main"));
  for (const engine::Value& text : stacks.list_items())
    if (text.is_string() && !text.as_string().empty())
      out.push_back(s.registry().make_stack(text.as_string()));
  return out;
}

// Names a block's inventory for forms, for example "block:(2,1,2)".
std::string block_loc(engine::v3i pos) { return "block:" + engine::text_of(pos); }

// Builds the screen of a single chest. The hidden "input" list is not drawn or linked here, as a
// small chest refuses puts into it.
std::string small_form(Game& game, engine::v3i pos) {
  engine::FormBuilder f;
  f.size(9, 8.75)
      .bgimage(0, 0, 9, 8.75, "vkr_chests_inventory_chest.png")
      .append(game.vkr_vars ? game.vkr_vars->inventory_header : "");
  f.label(0, 0, "Chest");
  f.list(block_loc(pos), "main", 0, 0.5, 9, 3);
  f.label(0, 4, "Inventory");
  // Starts at slot 9, so these three rows show the player's slots 9 to 35; the row below shows
  // slots 0 to 8.
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1);
  // The ring pairs the two lists, so a shift-click sends a stack from one to the other.
  f.ring(block_loc(pos), "main").ring("current_player", "main");
  return f.text();
}

// Builds the screen for both halves at once, with the left half's 27 slots above the right half's.
// It looks the same whichever half was clicked; that position matters only for the "input" list
// used by shift-clicks.
std::string large_form(Game& game, engine::v3i clicked, engine::v3i left, engine::v3i right) {
  engine::FormBuilder f;
  f.size(9, 11.5)
      .bgimage(0, 0, 9, 11.5, "vkr_chests_inventory_chest_large.png")
      .append(game.vkr_vars ? game.vkr_vars->inventory_header : "");
  f.label(0, 0, "Large Chest");
  f.list(block_loc(left), "main", 0, 0.5, 9, 3);
  f.list(block_loc(right), "main", 0, 3.5, 9, 3);
  f.label(0, 7, "Inventory");
  f.list("current_player", "main", 0, 7.5, 9, 3, 9);
  f.list("current_player", "main", 0, 10.75, 9, 1);
  // The order of the rings matters. A shift-click from the player goes to the clicked half's
  // undrawn "input" list, where allow_put and on_put spread the stack over both halves. The next
  // two rings send stacks from either half back to the player. Linking the player straight to one
  // half's "main" would leave the other half out.
  f.ring("current_player", "main").ring(block_loc(clicked), "input");
  f.ring(block_loc(left), "main").ring("current_player", "main");
  f.ring(block_loc(right), "main").ring("current_player", "main");
  return f.text();
}

// Besides answering, this records a violation when the position is protected, so call it once per
// attempt. A missing player is checked under an empty name.
bool refused(engine::Server& s, engine::v3i pos, const engine::ObjectRef& player) {
  const std::string name = player ? player->player_name() : std::string();
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

// Writes one action line, such as "ana moves stuff in chest at (2,1,2)".
void notice(engine::Server& s, const engine::ObjectRef& player, const char* what, engine::v3i pos) {
  const std::string name = player ? player->player_name() : std::string();
  s.log().action(name + " " + what + " " + engine::text_of(pos));
}

// Null when the block has no metadata, which callers must check. The pointer leads into the
// block's metadata, so use it at once and don't keep it past a change of the block.
engine::Inventory* inventory_at(engine::Server& s, engine::v3i pos) {
  engine::BlockMeta* meta = s.map().meta(pos);
  return meta ? &meta->inventory() : nullptr;
}

// Builds the definition of one part of one family. The callbacks hold the game and server by
// reference, so both must outlive the registered block, while names and the part are copied
// because fam and the locals are gone when the callbacks run.
engine::NodeDef chest_block(Game& game, const Family& fam, Part part) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_chests");
  engine::NodeDef def;
  def.name = name_of(fam.base, part);
  if (part == Part::Small && !fam.description.empty()) def.description = tr(fam.description);
  def.tiles = fam.tiles[static_cast<int>(part)];
  def.state_mode = engine::StateMode::Facing;
  def.carries_light = true;
  def.ground_content = false;
  def.sounds = VkrSounds::node_sound_wood_defaults();
  // Every part drops the small canonical chest: digging one half gives one chest item, and an open
  // trapped chest gives a closed one.
  def.drop = engine::Drop(full(fam.canonical));
  vkr_autogroup::kHardness.set(def, 2.5);
  vkr_autogroup::kBlastResistance.set(def, 2.5);
  def.groups = {{"handy", 1}, {"axey", 1}, {"material_wood", 1}};
  if (part == Part::Small) {
    def.groups["container"] = 2;
    def.groups["deco_block"] = 1;
    // Keeps the open trapped chest out of the creative inventory. Halves are kept out below for
    // every family, which leaves only the small closed chests on offer.
    if (fam.hidden_entry) def.groups["not_in_creative_inventory"] = 1;
  } else {
    def.groups["container"] = part == Part::Left ? 5 : 6;
    def.groups["not_in_creative_inventory"] = 1;
  }
  // These three names are canonical, so a join looks for closed chests and makes closed halves,
  // even when the block being set is of the open family.
  const std::string small = full(fam.canonical);
  const std::string left = name_of(fam.canonical, Part::Left);
  const std::string right = name_of(fam.canonical, Part::Right);

  if (part == Part::Small) {
    // Prepares the lists, then picks the final shape. The lists come first and are made for every
    // small chest because a later join only swaps the block's name; the on_construct of a half
    // does not create them.
    def.on_construct = [&s, small, left, right](engine::v3i pos) {
      if (engine::BlockMeta* meta = s.map().meta(pos)) {
        meta->inventory().set_size("main", kChestSize);
        meta->inventory().set_width("main", 9);
        // The one hidden slot that shift-clicks aim at once this chest is part of a large one.
        meta->inventory().set_size("input", 1);
      }
      // Only the facing is kept, and both halves get it, so a joined neighbour is turned to match
      // the new chest.
      const uint8_t state = static_cast<uint8_t>(facing(s.map().get_state(pos)));
      const auto swap = [&](engine::v3i p, const std::string& name) {
        // swap_block keeps the metadata, so a neighbour that already holds items keeps them when
        // it becomes a half. The light is read at each cell so that neither block takes over the
        // other's.
        s.map().swap_block(p, engine::Node{name, s.map().get_light_byte(p), state});
      };
      // The new chest first tries to be the right half, so a small chest on its left wins when
      // both sides have one. Only the exact small canonical name counts: halves, chests of another
      // family and open trapped chests are passed over.
      if (auto l = partner(pos, state, Part::Right); l && s.map().get_block(*l).name == small) {
        swap(pos, right);
        swap(*l, left);
        return;
      }
      // With no match on the left, the new chest becomes the left half of a small chest on its
      // right.
      if (auto r = partner(pos, state, Part::Left); r && s.map().get_block(*r).name == small) {
        swap(pos, left);
        swap(*r, right);
        return;
      }
      // No neighbour to join. The swap still reduces the state to the facing and turns an open
      // trapped chest that was set directly into a closed one.
      swap(pos, small);
    };
    def.on_destruct = [&game, canonical = fam.canonical](engine::v3i pos) {
      close_screens(game, canonical, pos);
    };
  } else {
    // Set directly without its partner, a half falls back to the small chest.
    const std::string opposite = part == Part::Left ? right : left;
    // Accepts the half only when the partner cell already holds the opposite half under its
    // canonical name; otherwise the block is swapped to the small chest with its light and state
    // unchanged.
    def.on_construct = [&s, part, opposite, small](engine::v3i pos) {
      const engine::Node node = s.map().get_block(pos);
      auto other = partner(pos, node.state, part);
      if (other && s.map().get_block(*other).name == opposite) return;
      s.map().swap_block(pos, engine::Node{small, node.light, node.state});
    };
    // Uses the base rather than the canonical name, so that when half of an open trapped chest is
    // removed, the remaining open half is recognised and becomes the small open chest.
    const std::string own_opposite =
        name_of(fam.base, part == Part::Left ? Part::Right : Part::Left);
    // Splits a large chest when one half goes. It runs while the block is still in place, which is
    // why its state can be read here to find the partner. The partner keeps its own metadata and
    // so its 27 slots; this half's contents are thrown by after_dig or on_blast.
    def.on_destruct = [&game, &s, part, own_opposite, canonical = fam.canonical,
                       own_small = full(fam.base)](engine::v3i pos) {
      close_screens(game, canonical, pos);
      const engine::Node node = s.map().get_block(pos);
      auto other = partner(pos, node.state, part);
      // Leaves the other cell alone when it no longer holds the matching half, so an unrelated
      // block is never turned into a chest.
      if (!other || s.map().get_block(*other).name != own_opposite) return;
      // The large screen shows both halves, so viewers who opened it through the partner would
      // otherwise go on seeing the removed half's list.
      close_screens(game, canonical, *other);
      s.map().swap_block(*other,
                         engine::Node{own_small, s.map().get_light_byte(*other), node.state});
    };
  }

  // Opens the small or large screen for a player. Clickers that are not players, and halves whose
  // partner position can't be worked out, get nothing.
  def.on_right_click = [&game, &s, part, canonical = fam.canonical](
                           engine::v3i pos, const engine::Node& node,
                           const engine::ObjectRef& clicker, engine::ItemStack,
                           const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    engine::Player* p = engine::player_of(clicker);
    if (!p) return std::nullopt;
    std::string text;
    if (part == Part::Small) {
      text = small_form(game, pos);
    } else {
      auto other = partner(pos, node.state, part);
      if (!other) return std::nullopt;
      // The clicked position goes in first and the halves follow in left, right order, so a click
      // on the right half passes its partner as left and itself as right.
      text = part == Part::Left ? large_form(game, pos, pos, *other)
                                : large_form(game, pos, *other, pos);
    }
    // The form name uses the canonical name, so a trapped chest's screen keeps the same name after
    // the block turns into its open variant and close_screens can still find it.
    s.screens().show_form(p->name(), VkrChests::form_name(canonical, pos), text);
    // The canonical name matches closed and open trapped chests alike, so a second player who
    // opens an already open one is passed on too.
    if (canonical == "trapped_chest" && game.vkr_chests)
      game.vkr_chests->open_trapped(pos, p->name());
    return std::nullopt;
  };

  def.after_dig = [&s](engine::v3i pos, const engine::Node&, const engine::Value& old_meta,
                       const engine::ObjectRef&) { throw_stacks(s, pos, main_of(s, old_meta)); };
  // An explosion throws the contents out as a dig does; the list is emptied so that the
  // removal that follows loses nothing twice.
  def.on_blast = [&s, drop = full(fam.canonical)](engine::v3i pos, double) {
    if (engine::Inventory* inv = inventory_at(s, pos)) {
      throw_stacks(s, pos, inv->get_list("main"));
      // Replaces the list with 27 empty stacks, so its size stays the same while its contents are
      // gone.
      inv->set_list("main", std::vector<engine::ItemStack>(kChestSize));
    }
    // One small canonical chest, whichever half or variant was hit.
    return std::vector<engine::ItemStack>{engine::ItemStack(drop)};
  };

  // The guards return how many items may go; 0 refuses the whole action and has already recorded
  // the violation.
  def.allow_move = [&s](engine::v3i pos, const std::string&, int, const std::string&, int,
                        int count, const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : count;
  };
  def.allow_take = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack& stack,
                        const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : stack.get_count();
  };
  // Decides puts into both lists. Into "main" the whole stack is allowed and the engine places it.
  // Into "input" the answer is -1 or 0: with -1 the stack leaves the player's slot but does not
  // land in "input", and on_put must store it.
  def.allow_put = [&s, part](engine::v3i pos, const std::string& list, int,
                             const engine::ItemStack& stack, const engine::ObjectRef& player) {
    if (refused(s, pos, player)) return 0;
    if (list != "input") return stack.get_count();
    if (part == Part::Small) return 0;
    // The whole stack goes into one half's main list or not at all; the notice stores it.
    const engine::Node node = s.map().get_block(pos);
    auto other = partner(pos, node.state, part);
    if (!other) return 0;
    const engine::v3i first = part == Part::Left ? pos : *other;
    const engine::v3i second = part == Part::Left ? *other : pos;
    // Each half is asked for room for the whole stack on its own. With room for 10 in each half, a
    // stack of 20 is refused although 20 would fit in total.
    for (const engine::v3i half : {first, second})
      if (engine::Inventory* inv = inventory_at(s, half);
          inv && inv->room_for_item(s.registry(), "main", stack))
        return -1;
    return 0;
  };
  def.on_move = [&s](engine::v3i pos, const std::string&, int, const std::string&, int, int,
                     const engine::ObjectRef& player) {
    notice(s, player, "moves stuff in chest at", pos);
  };
  def.on_take = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack&,
                     const engine::ObjectRef& player) {
    notice(s, player, "takes stuff from chest at", pos);
  };
  // Logs every put, then stores stacks aimed at "input", since allow_put's -1 leaves that to this
  // callback. Stacks put into "main" are already in place and must not be added again.
  def.on_put = [&s, part](engine::v3i pos, const std::string& list, int,
                          const engine::ItemStack& stack, const engine::ObjectRef& player) {
    notice(s, player, "moves stuff to chest at", pos);
    if (part == Part::Small || list != "input") return;
    const engine::Node node = s.map().get_block(pos);
    auto other = partner(pos, node.state, part);
    if (!other) return;
    // Both halves fill the left half first.
    const engine::v3i left_pos = part == Part::Left ? pos : *other;
    const engine::v3i right_pos = part == Part::Left ? *other : pos;
    // Each add_item returns what did not fit. With room for 10 in the left half, a stack of 64
    // leaves a rest of 54, which goes on to the right half.
    engine::ItemStack rest = stack;
    if (engine::Inventory* inv = inventory_at(s, left_pos))
      rest = inv->add_item(s.registry(), "main", rest);
    if (!rest.is_empty())
      if (engine::Inventory* inv = inventory_at(s, right_pos))
        rest = inv->add_item(s.registry(), "main", rest);
    // Normally nothing is left, as allow_put found a half with room for the whole stack. Any rest
    // is thrown at the clicked half rather than lost.
    if (!rest.is_empty()) throw_stacks(s, pos, {rest});
  };
  doc_items::kHidden.set(def, fam.hidden_entry);
  return def;
}

// File names for the six faces in the order top, bottom, right, left, back, front, which all tile
// sets in this code follow.
std::vector<std::string> chest_tiles(const std::string& prefix, Part part) {
  if (part == Part::Small)
    return {prefix + "_top.png",  prefix + "_bottom.png", prefix + "_right.png",
            prefix + "_left.png", prefix + "_back.png",   prefix + "_front.png"};
  // Flips a picture sideways, so one "big" picture serves both halves. The right half flips top,
  // bottom and front; the back is seen from behind, so there the left half is the flipped one.
  const std::string mirror = "^[transformFX";
  const bool left = part == Part::Left;
  return {prefix + "_top_big.png" + (left ? "" : mirror),
          prefix + "_top_big.png" + (left ? "" : mirror),
          prefix + "_right.png",
          prefix + "_left.png",
          prefix + "_side_big.png" + (left ? mirror : ""),
          prefix + "_front_big.png" + (left ? "" : mirror)};
}

}  // namespace

// Gives each block its own form name, for example "vkr_chests:chest_0_1_2". Showing and closing a
// screen must both build the name here, or close_screens would miss open forms.
std::string VkrChests::form_name(const std::string& canonical, engine::v3i pos) {
  return "vkr_chests:" + canonical + "_" + std::to_string(pos.x) + "_" + std::to_string(pos.y) +
         "_" + std::to_string(pos.z);
}

// Registers nine blocks, three parts for each of three families, then the recipes. Help, signals
// and aliases are added only when their packages are present.
void register_chests(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_chests");
  const std::string usage =
      "To access its inventory, rightclick it. When broken, the items will drop out.";
  Family chest{"chest", "chest", "Chest", false, {}};
  // Written out because these pictures mix two prefixes, while chest_tiles builds a set from a
  // single one.
  chest.tiles[0] = {"default_chest_top.png",      "vkr_chests_chest_bottom.png",
                    "vkr_chests_chest_right.png", "vkr_chests_chest_left.png",
                    "vkr_chests_chest_back.png",  "default_chest_front.png"};
  chest.tiles[1] = {"default_chest_top_big.png",
                    "default_chest_top_big.png",
                    "vkr_chests_chest_right.png",
                    "vkr_chests_chest_left.png",
                    "default_chest_side_big.png^[transformFX",
                    "default_chest_front_big.png"};
  chest.tiles[2] = {"default_chest_top_big.png^[transformFX",
                    "default_chest_top_big.png^[transformFX",
                    "vkr_chests_chest_right.png",
                    "vkr_chests_chest_left.png",
                    "default_chest_side_big.png",
                    "default_chest_front_big.png^[transformFX"};
  Family trapped{"trapped_chest", "trapped_chest", "Trapped Chest", false, {}};
  // The open state: no description and hidden from help and the creative inventory. It shares the
  // closed chest's pictures, so opening doesn't change the look.
  Family trapped_on{"trapped_chest_on", "trapped_chest", "", true, {}};
  for (Family* fam : {&trapped, &trapped_on})
    for (Part part : {Part::Small, Part::Left, Part::Right})
      fam->tiles[static_cast<int>(part)] = chest_tiles("vkr_chests_chest_trapped", part);

  // A null longdesc means the family gets no help text of its own.
  const struct {
    Family* fam;
    const char* longdesc;
  } rows[] = {
      {&chest,
       "Chests are containers which provide 27 inventory slots. Chests can be turned into large "
       "chests with double the capacity by placing two chests next to each other."},
      {&trapped,
       "A trapped chest is a container which provides 27 inventory slots. When it is opened, it "
       "sends a redstone signal to its adjacent blocks as long it stays open. Trapped chests can "
       "be turned into large trapped chests with double the capacity by placing two trapped "
       "chests next to each other."},
      {&trapped_on, nullptr},
  };
  for (const auto& row : rows) {
    for (Part part : {Part::Small, Part::Left, Part::Right}) {
      engine::NodeDef def = chest_block(game, *row.fam, part);
      if (part == Part::Small && row.longdesc) {
        doc_items::kLongdesc.set(def, tr(row.longdesc));
        doc_items::kUsagehelp.set(def, tr(usage));
      }
      // The trapped families are power sources with the pressure-plate outputs: off while
      // closed, on while open.
      if (game.ohmlink && row.fam != &chest) {
        ohmlinks::SignalDef sig;
        sig.receptor = ohmlinks::Receptor{row.fam == &trapped_on ? "on" : "off",
                                          {game.ohmlink->rules.pplate, {}}};
        ohmlinks::kOhmlinks.set(def, sig);
      }
      // Called once all optional fields are set on def, which lasts only for this round of the
      // loop.
      s.registry().register_block(def);
      // Each half's help is that of the small block of its own base.
      if (part != Part::Small && game.doc)
        game.doc->add_entry_alias("nodes", name_of(row.fam->base, Part::Small), "nodes", def.name);
    }
  }
  // Eight wood of any kind around an empty middle make a chest. The trapped chest gets only a fuel
  // recipe here.
  const std::string w = "group:wood";
  s.crafting().register_craft(
      engine::CraftRecipe::shaped(kChest, {{w, w, w}, {w, "", w}, {w, w, w}}));
  s.crafting().register_craft(engine::CraftRecipe::fuel(kChest, 15));
  s.crafting().register_craft(engine::CraftRecipe::fuel(kTrappedChest, 15));
}

}  // namespace survival
