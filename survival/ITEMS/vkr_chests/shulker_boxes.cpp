// The 16 shulker boxes: a box of 27 slots that refuses shulker boxes, packs its contents
// into its own item whenever it is removed and unpacks them when the item is placed or
// dispensed; the dye recipes, whose craft hook carries the contents into the dyed box.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_chests/chests_internal.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::ItemStack;
using engine::v3i;

// One row of kBoxes. The key, the shown name and the texture each follow their own colour naming:
// key "green" is shown as Lime and cut from the lime texture, while key "dark_green" is shown as
// Green. The key also forms the dye's item name in the recipe, so it cannot be changed to match
// the description.
struct BoxRow {
  std::string_view colour;       // the dye name in the block name
  const char* description;       // shown
  const char* creature_texture;  // the faces are cut from it
};
// Registration walks the rows in this order. The keys and their order are the same as in
// kShulkerColours in the header, so a change here belongs there too.
constexpr BoxRow kBoxes[] = {
    {"white", "White Shulker Box", "zuva_da_shulker_white.png"},
    {"grey", "Light Grey Shulker Box", "zuva_da_shulker_silver.png"},
    {"orange", "Orange Shulker Box", "zuva_da_shulker_orange.png"},
    {"cyan", "Cyan Shulker Box", "zuva_da_shulker_cyan.png"},
    {"magenta", "Magenta Shulker Box", "zuva_da_shulker_magenta.png"},
    {"violet", "Purple Shulker Box", "zuva_da_shulker_purple.png"},
    {"lightblue", "Light Blue Shulker Box", "zuva_da_shulker_light_blue.png"},
    {"blue", "Blue Shulker Box", "zuva_da_shulker_blue.png"},
    {"yellow", "Yellow Shulker Box", "zuva_da_shulker_yellow.png"},
    {"brown", "Brown Shulker Box", "zuva_da_shulker_brown.png"},
    {"green", "Lime Shulker Box", "zuva_da_shulker_lime.png"},
    {"dark_green", "Green Shulker Box", "zuva_da_shulker_green.png"},
    {"pink", "Pink Shulker Box", "zuva_da_shulker_pink.png"},
    {"red", "Red Shulker Box", "zuva_da_shulker_red.png"},
    {"dark_grey", "Grey Shulker Box", "zuva_da_shulker_gray.png"},
    {"black", "Black Shulker Box", "zuva_da_shulker_black.png"},
};
// The help entry belongs to the violet box; the others are its aliases.
constexpr std::string_view kCanonical = "violet";

// A 16 x 16 area of the creature texture at (x, y).
std::string cut(const char* texture, int x, int y) {
  // The texture is drawn on a 16 x 16 canvas, shifted left and up so that the wanted area lands at
  // the origin: x 32 and y 28 become the offset -32,-28, and what falls outside the canvas is cut
  // away.
  return "[combine:16x16:" + std::to_string(-x) + "," + std::to_string(-y) + "=" + texture;
}

std::vector<std::string> box_tiles(const BoxRow& row) {
  std::vector<std::string> tiles = {
      "vkr_chests_" + std::string(row.colour) + "_shulker_box_top.png",
      cut(row.creature_texture, 32, 28)};
  // Each side lays two cuts from the same texture column over each other, the area at y 16 on top
  // of the one at y 36. The order of the columns decides which side gets which picture.
  for (int x : {0, 32, 16, 48})
    tiles.push_back("(" + cut(row.creature_texture, x, 36) + ")^(" +
                    cut(row.creature_texture, x, 16) + ")");
  return tiles;
}

std::string box_form(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_chests");
  engine::FormBuilder f;
  f.size(9, 8.75)
      .bgimage(0, 0, 9, 8.75, "vkr_chests_inventory_chest.png")
      .append(game.vkr_vars ? game.vkr_vars->inventory_header : "");
  f.label(0, 0, tr("Shulker Box"));
  // The 9 x 3 grid shows exactly kShulkerBoxSize slots; if that size changes, the grid has to
  // change with it.
  f.list("current_block", "main", 0, 0.5, 9, 3);
  f.label(0, 4, tr("Inventory"));
  // The player's list is shown in two pieces: 27 slots starting at index 9 here, and the first
  // nine slots as the separate bottom row.
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1);
  f.ring("current_block", "main").ring("current_player", "main");
  return f.text();
}

// True when the actor may not use the box at pos; the refusal is then also recorded as a
// protection violation, so this is more than a query. An actor that is not a player is checked
// under an empty name.
bool refused(engine::Server& s, v3i pos, const engine::ObjectRef& player) {
  const std::string name = player && player->is_player() ? player->player_name() : "";
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

bool holds_anything(const std::vector<ItemStack>& slots) {
  return std::any_of(slots.begin(), slots.end(),
                     [](const ItemStack& st) { return !st.is_empty(); });
}

// Sets the box's "main" from the contents text of an item (27 slots in any case).
void unpack(engine::Server& s, v3i pos, const std::string& text) {
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return;
  // The whole list is replaced, not merged, so anything the box held before this call is gone.
  meta->inventory().set_list("main", read_shulker_contents(s.registry(), text));
  meta->inventory().set_size("main", kShulkerBoxSize);
}

// The horizontal facing of a direction: +Z 0, +X 1, -Z 2, -X 3; up and down 0.
uint8_t facing_of(engine::v3f dir) {
  // Both horizontal parts under 0.5 means the direction is vertical: (0, 1, 0) gives 0. Otherwise
  // the longer axis wins and a tie goes to Z, so (-1, 0, 0) gives 3 and (0, 0, -1) gives 2.
  if (std::abs(dir.x) < 0.5 && std::abs(dir.z) < 0.5) return 0;
  if (std::abs(dir.z) >= std::abs(dir.x)) return dir.z > 0 ? 0 : 2;
  return dir.x > 0 ? 1 : 3;
}

// Builds the whole definition of one colour. The handlers outlive this call: they hold game and
// the server by reference, which must live as long as the registered block, and copy the name
// because it is a local.
engine::NodeDef box_block(Game& game, const BoxRow& row) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_chests");
  const std::string name = shulker_box_name(row.colour);
  engine::NodeDef def;
  def.name = name;
  def.description = tr(row.description);
  def.tiles = box_tiles(row);
  def.groups = {{"handy", 1},      {"pickaxey", 1},      {"container", 3},
                {"deco_block", 1}, {"dig_by_piston", 1}, {"shulker_box", 1}};
  // Each box item carries its own contents in its stack text, so two boxes must not share a stack.
  def.stack_max = 1;
  def.drop = engine::Drop("");  // the box item comes from the destruct handler
  def.state_mode = engine::StateMode::Facing;
  def.carries_light = true;
  def.ground_content = false;
  def.sounds = VkrSounds::node_sound_stone_defaults();
  vkr_autogroup::kHardness.set(def, 6);
  vkr_autogroup::kBlastResistance.set(def, 30);
  // Only the canonical colour carries the help texts; the others switch their own entry off and
  // are reached through the aliases made in register_shulker_boxes.
  if (row.colour == kCanonical) {
    doc_items::kEntryName.set(def, tr("Shulker Box"));
    doc_items::kLongdesc.set(
        def, tr("A shulker box is a portable container which provides 27 inventory slots for "
                "any item except shulker boxes. Shulker boxes keep their inventory when broken, "
                "so shulker boxes as well as their contents can be taken as a single item. "
                "Shulker boxes come in many different colors."));
    doc_items::kUsagehelp.set(
        def, tr("To access the inventory of a shulker box, place and right-click it. To take a "
                "shulker box and its contents with you, just break and collect it, the items "
                "will not fall out."));
  } else {
    doc_items::kCreateEntry.set(def, false);
  }

  def.on_construct = [&game, &s](v3i pos) {
    engine::BlockMeta* meta = s.map().meta(pos);
    if (!meta) return;
    meta->set_string("formspec", box_form(game));
    meta->inventory().set_size("main", kShulkerBoxSize);
  };
  def.after_place = [&s](v3i pos, const engine::ObjectRef&, const ItemStack& stack,
                         const engine::PointedThing&) {
    // The text travels from on_destruct through the item to this point. An item that never held
    // anything has no text and gives 27 empty slots.
    unpack(s, pos, stack.meta().get_legacy_text());
    // In creative mode an empty box stays in the stack; a filled one is used up, so that
    // its contents exist only once.
    if (!s.creative_mode()) return false;
    // The placed inventory is asked, not the item's text: a box that was emptied and broken still
    // carries a text, a list of 27 empty strings, and would look filled.
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    return !meta || meta->inventory().is_empty("main");
  };
  // Packs the slots into a new box item while the block's metadata can still be read. Without
  // metadata the slots count as empty, and outside creative mode a plain box still drops.
  def.on_destruct = [&s, name](v3i pos) {
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    const std::vector<ItemStack> slots =
        meta ? meta->inventory().get_list("main") : std::vector<ItemStack>{};
    // The counterpart of after_place: in creative mode placing an empty box did not use up the
    // item, so dropping one here would add a second.
    if (s.creative_mode() && !holds_anything(slots)) return;
    ItemStack box(name);
    box.meta().set_legacy_text(shulker_contents_text(slots));
    s.entities().spawn_item(engine::v3f(pos), box);
  };
  // An explosion removes the block, and the destruct handler packs the box: nothing more.
  def.on_blast = [](v3i, double) { return std::vector<ItemStack>{}; };

  def.allow_move = [&s](v3i pos, const std::string&, int, const std::string&, int, int count,
                        const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : count;
  };
  def.allow_take = [&s](v3i pos, const std::string&, int, const ItemStack& stack,
                        const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : stack.get_count();
  };
  def.allow_put = [&s](v3i pos, const std::string&, int, const ItemStack& stack,
                       const engine::ObjectRef& player) {
    if (refused(s, pos, player)) return 0;
    // The contents are stored as text inside the item, so a box within a box would nest one
    // contents text in another, growing with each level.
    if (s.registry().group_rating(stack.get_name(), "shulker_box") != 0) return 0;
    return stack.get_count();
  };

  // A dispenser sets the box in front of it with its contents; it acts for the player who
  // placed it, so a protected cell keeps the box in the dispenser.
  vkr_dispensers::kOnDispense.set(
      def,
      OnDispense([&s](ItemStack stack, v3i, v3i drop_pos, const engine::Node& drop_node,
                      engine::v3f drop_dir, const std::string& placer) -> std::optional<ItemStack> {
        // An unknown block name gives no definition and counts as occupied. Returning the stack
        // unchanged leaves the box in the dispenser.
        const engine::NodeDef* there = s.registry().block(drop_node.name);
        if (!there || !there->replaceable) return stack;
        if (s.interact().is_protected(drop_pos, placer)) return stack;
        // The block has to be set before unpacking, because unpack writes into the metadata at
        // that position and does nothing when there is none.
        s.map().set_block(drop_pos, engine::Node{stack.get_name(), 0, facing_of(drop_dir)});
        unpack(s, drop_pos, stack.meta().get_legacy_text());
        // Taken last: a stack holds a single box, so this empties it, and both the name and the
        // contents text are read from it above.
        stack.take(1);
        return stack;
      }));
  return def;
}

}  // namespace

std::string shulker_box_name(std::string_view colour) {
  return "vkr_chests:" + std::string(colour) + "_shulker_box";
}

std::string shulker_contents_text(const std::vector<ItemStack>& slots) {
  engine::Value list = engine::Value::table();
  // Writes exactly 27 entries whatever the length of the input: a shorter list is padded with
  // empty strings and entries past 27 are dropped. Empty slots are written too, since the position
  // in the list is the slot number.
  for (int i = 0; i < kShulkerBoxSize; ++i) {
    const size_t at = static_cast<size_t>(i);
    list.push_back(engine::Value(at < slots.size() && !slots[at].is_empty() ? slots[at].to_string()
                                                                            : std::string()));
  }
  return engine::serialize(list).value_or("");
}

// The reverse of shulker_contents_text. It returns 27 slots on every path, so callers need no size
// check.
std::vector<ItemStack> read_shulker_contents(const engine::Registry& reg, std::string_view text) {
  std::vector<ItemStack> slots(kShulkerBoxSize);
  if (text.empty()) return slots;
  const std::optional<engine::Value> read = engine::deserialize(text);
  if (!read || !read->is_table()) return slots;
  const std::vector<engine::Value> items = read->list_items();
  // Entry i goes to slot i, and an entry that is not a string leaves its slot empty without
  // shifting the later ones: a string, a number and a string fill slots 0 and 2.
  for (size_t i = 0; i < items.size() && i < slots.size(); ++i)
    if (items[i].is_string()) slots[i] = reg.make_stack(items[i].as_string());
  return slots;
}

void register_shulker_boxes(Game& game) {
  engine::Server& s = game.server();
  for (const BoxRow& row : kBoxes) {
    s.registry().register_block(box_block(game, row));
    if (row.colour != kCanonical && game.doc)
      game.doc->add_entry_alias("nodes", shulker_box_name(kCanonical), "nodes",
                                shulker_box_name(row.colour));
    // The group accepts a box of any colour, including the target colour itself. The recipe yields
    // a plain box; the craft hook below adds the contents.
    s.crafting().register_craft(engine::CraftRecipe::shapeless(
        shulker_box_name(row.colour), {"group:shulker_box", "vkr_dye:" + std::string(row.colour)}));
  }
  const std::string shell = "vkr_mobitems:shulker_shell";
  // Three rows of one cell: shell, chest, shell. No box goes in, so the craft hook finds nothing
  // to copy and the new box starts without contents.
  s.crafting().register_craft(
      engine::CraftRecipe::shaped(shulker_box_name(kCanonical), {{shell}, {kChest}, {shell}}));

  // Dyeing makes a new box item: it takes the contents of the box it was made from.
  s.hooks().craft.push_back([&s](const ItemStack& result, engine::Player&,
                                 const std::vector<ItemStack>& old_grid,
                                 engine::Inventory&) -> std::optional<ItemStack> {
    const engine::Registry& reg = s.registry();
    if (reg.group_rating(result.get_name(), "shulker_box") == 0) return std::nullopt;
    // The grid as it was before the craft is searched, and the first box found supplies the text;
    // the dye recipe takes just one. Returning nullopt leaves the result as it is.
    for (const ItemStack& cell : old_grid) {
      if (cell.is_empty() || reg.group_rating(cell.get_name(), "shulker_box") == 0) continue;
      // Copying the result keeps the new colour's item name; only the contents text is taken from
      // the old box.
      ItemStack dyed = result;
      dyed.meta().set_legacy_text(cell.meta().get_legacy_text());
      return dyed;
    }
    return std::nullopt;
  });
}

}  // namespace survival
