// The three anvil blocks: one definition with its damage level, the lists and their
// guards, the notices that use up the inputs, the name form, the contents thrown out
// when it is dug and the damage of a fall; the help and the recipe.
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
#include "survival/ENTITIES/vkr_falling_nodes/vkr_falling_nodes_fields.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_anvils/anvil_internal.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils.h"
#include "survival/game.h"

namespace survival {

namespace anvil {

// Spawns each stack whole as one dropped item, at the height of pos and shifted along x and z by
// -0.5 to 0.5 in steps of 0.1: a draw of 3 gives 3 / 10 - 0.5 = -0.2. Empty stacks are skipped
// before the draws, so they use up no random numbers.
void throw_stacks(engine::Server& s, engine::v3i pos,
                  const std::vector<engine::ItemStack>& stacks) {
  for (const engine::ItemStack& stack : stacks) {
    if (stack.is_empty()) continue;
    const double x = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    const double z = static_cast<double>(s.random().next(0, 10)) / 10 - 0.5;
    s.entities().spawn_item(engine::v3f(pos) + engine::v3f{x, 0, z}, stack);
  }
}

}  // namespace anvil

namespace {

// What differs between the three anvils; everything else in their definitions is shared. A higher
// level means more damage, and 1 is the undamaged anvil.
struct LevelRow {
  const char* name;
  const char* description;
  int level;  // the group `anvil` rating
  const char* top;
};
constexpr LevelRow kLevels[] = {
    {kAnvil, "Anvil", 1, "vkr_anvils_anvil_top_damaged_0.png"},
    {kAnvilDamage1, "Slightly Damaged Anvil", 2, "vkr_anvils_anvil_top_damaged_1.png"},
    {kAnvilDamage2, "Very Damaged Anvil", 3, "vkr_anvils_anvil_top_damaged_2.png"},
};

// True when the position is protected against the player. It also records the violation, so it
// should be asked once per request. Without a player the protection is checked for the empty name.
bool refused(engine::Server& s, engine::v3i pos, const engine::ObjectRef& player) {
  const std::string name = player ? player->player_name() : std::string();
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

// The input stacks of a dug anvil's metadata table.
std::vector<engine::ItemStack> inputs_of(engine::Server& s, const engine::Value& old_meta) {
  // Missing metadata, a missing inventory or a missing input list each end in an empty result, so
  // nothing is thrown out then. Empty slots are left out too, which loses the slot numbers, but
  // throwing does not need them.
  std::vector<engine::ItemStack> out;
  if (!old_meta.is_table()) return out;
  const engine::Value inventory = old_meta.get(std::string("inventory"));
  if (!inventory.is_table()) return out;
  const engine::Value stacks = inventory.get(std::string("input"));
  if (!stacks.is_table()) return out;
  for (const engine::Value& text : stacks.list_items())
    if (text.is_string() && !text.as_string().empty())
      out.push_back(s.registry().make_stack(text.as_string()));
  return out;
}

// After a result was used up: the use damage, and the screen closed when it destroyed the
// anvil.
void after_use(VkrAnvils& anvils, engine::Server& s, engine::v3i pos,
               const engine::ObjectRef& player) {
  // use_damage has to stand first in the condition. Behind the player checks, a use without a
  // player would never wear the anvil down.
  if (anvils.use_damage(pos) && player && player->is_player())
    s.screens().close_form(player->player_name());
}

// The percentages are plain text and not taken from the code that applies them, so a change to the
// repair or damage rules has to be repeated here.
std::string usage_help(const engine::Translator& tr) {
  const std::vector<std::string> lines = {
      tr("To use an anvil, rightclick it. An anvil has 2 input slots (on the left) and one "
         "output slot."),
      tr("To rename items, put an item stack in one of the item slots while keeping the other "
         "input slot empty. Type in a name, hit enter or “Set Name”, then take the renamed item "
         "from the output slot."),
      tr("There are two possibilities to repair tools (and armor):"),
      tr("• Tool + Tool: Place two tools of the same type in the input slots. The “health” of "
         "the repaired tool is the sum of the “health” of both input tools, plus a 12% bonus."),
      tr("• Tool + Material: Some tools can also be repaired by combining them with an item that "
         "it's made of. For example, iron pickaxes can be repaired with iron ingots. This repairs "
         "the tool by 25%."),
      tr("Armor counts as a tool. It is possible to repair and rename a tool in a single step."),
  };
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out + "\n" +
         tr("The anvil has limited durability and 3 damage levels: undamaged, slightly damaged "
            "and very damaged. Each time you repair or rename something, there is a 12% chance "
            "the anvil gets damaged. Anvils also have a chance of being damaged when they fall by "
            "more than 1 block. If a very damaged anvil is damaged again, it is destroyed.");
}

// Builds the block for one row. The callbacks hold references to the server and to the game's
// anvil object, so both must exist before this runs and live as long as the registered block can
// be used.
engine::NodeDef anvil_block(Game& game, const LevelRow& row) {
  engine::Server& s = game.server();
  VkrAnvils& anvils = *game.vkr_anvils;
  const engine::Translator tr = s.translator("vkr_anvils");
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.groups = {{"pickaxey", 1},         {"falling_node", 1}, {"falling_node_damage", 1},
                {"crush_after_fall", 1}, {"deco_block", 1},   {"anvil", row.level}};
  // Damaged anvils stay out of the creative inventory and get no help entry of their own;
  // load_vkr_anvils points them to the entry of the undamaged one.
  if (row.level > 1) {
    def.groups["not_in_creative_inventory"] = 1;
    doc_items::kCreateEntry.set(def, false);
  } else {
    doc_items::kLongdesc.set(
        def, tr("The anvil allows you to repair tools and armor, and to give names to items. It "
                "has a limited durability, however. Don't let it fall on your head, it could be "
                "quite painful!"));
    doc_items::kUsagehelp.set(def, usage_help(tr));
  }
  vkr_autogroup::kHardness.set(def, 5.0);
  vkr_autogroup::kBlastResistance.set(def, 6000.0);
  def.sounds = VkrSounds::node_sound_metal_defaults();
  def.drawtype = "nodebox";
  // The top plate, the neck and the foot, measured in sixteenths of a block from its centre. The
  // neck reaches up to 5/16, into the plate that starts at 2/16. The divisor is written 16.0
  // because a whole-number division such as 2 / 16 would give 0.
  def.box = engine::NodeBox::fixed_boxes({
      engine::Box{{-8 / 16.0, 2 / 16.0, -5 / 16.0}, {8 / 16.0, 8 / 16.0, 5 / 16.0}},
      engine::Box{{-5 / 16.0, -4 / 16.0, -2 / 16.0}, {5 / 16.0, 5 / 16.0, 2 / 16.0}},
      engine::Box{{-8 / 16.0, -8 / 16.0, -5 / 16.0}, {8 / 16.0, -4 / 16.0, 5 / 16.0}},
  });
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  def.state_mode = engine::StateMode::Facing;
  def.tiles = {std::string(row.top) + "^[transformR90",
               "vkr_anvils_anvil_base.png",
               "vkr_anvils_anvil_side.png",
               "vkr_anvils_anvil_side.png",
               "vkr_anvils_anvil_side.png",
               "vkr_anvils_anvil_side.png"};

  def.on_construct = [&s, &anvils](engine::v3i pos) {
    engine::BlockMeta* meta = s.map().meta(pos);
    if (!meta) return;
    meta->inventory().set_size("input", 2);
    meta->inventory().set_size("output", 1);
    meta->set_string("formspec", anvils.form(""));
  };
  // Stores the typed name, then rebuilds the result and the form from it.
  def.on_form = [&s, &anvils](engine::v3i pos, const std::string&, const engine::Fields& fields,
                              const engine::ObjectRef& sender) {
    if (refused(s, pos, sender)) return;
    // A submission with neither name field, such as one that merely closes the form, must not
    // reach the code below, which would replace the stored name with an empty one.
    if (!fields.count("name_button") && !fields.count("name")) return;
    engine::BlockMeta* meta = s.map().meta(pos);
    if (!meta) return;
    auto it = fields.find("name");
    const std::string name(
        engine::cut_utf8(it == fields.end() ? "" : it->second, VkrAnvils::MAX_NAME_LENGTH));
    // The name goes into the metadata before update_output runs, because that call is handed only
    // the position. The form is rebuilt last, so it shows the name as it was cut.
    meta->set_string(anvil::kSetName, name);
    anvils.update_output(pos);
    meta->set_string("formspec", anvils.form(name));
  };

  def.allow_take = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack& stack,
                        const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : stack.get_count();
  };
  // The protection check comes before the list check, so an attempt on the output of a protected
  // anvil is recorded as well.
  def.allow_put = [&s](engine::v3i pos, const std::string& list, int,
                       const engine::ItemStack& stack, const engine::ObjectRef& player) {
    if (refused(s, pos, player)) return 0;
    return list == "output" ? 0 : stack.get_count();
  };
  // Nothing may be moved into the output. A result may move from the output into an input slot
  // only if that slot is empty. With two inputs in place no such move is possible, so a repair
  // leaves only by being taken, and on_move has to use up just a single input.
  def.allow_move = [&s](engine::v3i pos, const std::string& from_list, int from_i,
                        const std::string& to_list, int to_i, int count,
                        const engine::ObjectRef& player) {
    if (refused(s, pos, player)) return 0;
    if (to_list == "output") return 0;
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    if (from_list == "output" && to_list == "input" &&
        (!meta || !meta->inventory().get_stack("input", to_i).is_empty()))
      return 0;
    (void)from_i;
    return count;
  };
  def.on_put = [&anvils](engine::v3i pos, const std::string&, int, const engine::ItemStack&,
                         const engine::ObjectRef&) { anvils.update_output(pos); };
  // Taking an input only changes the preview. Taking the result is what pays for it, in one of
  // three ways depending on what lies in the input slots.
  def.on_take = [&s, &anvils](engine::v3i pos, const std::string& list, int,
                              const engine::ItemStack& taken, const engine::ObjectRef& player) {
    if (list != "output") {
      anvils.update_output(pos);
      return;
    }
    engine::BlockMeta* meta = s.map().meta(pos);
    if (!meta) return;
    engine::Inventory& inv = meta->inventory();
    std::vector<engine::ItemStack> in = inv.get_list("input");
    // Makes both indexes below valid even if the stored list is shorter.
    in.resize(2);
    if (!in[0].is_empty() && !in[1].is_empty()) {
      // The pair holds the slot numbers of the tool and of the material, since the player may
      // place them either way round.
      if (auto tm = anvils.tool_and_material(in[0], in[1])) {
        engine::ItemStack& tool = in[static_cast<size_t>(tm->first)];
        engine::ItemStack& material = in[static_cast<size_t>(tm->second)];
        // The tool's wear decides how much material goes, so it has to be read before the tool is
        // cleared.
        material.take(VkrAnvils::materials_used(tool.get_wear(), material.get_count()));
        tool.clear();
      } else {
        // Two inputs that are not tool and material: one item is used from each slot.
        in[0].take(1);
        in[1].take(1);
      }
    } else {
      // With one input the result is the same stack renamed, so as many items go as were taken:
      // taking 2 of 5 renamed items leaves 3 in the slot.
      engine::ItemStack& only = in[0].is_empty() ? in[1] : in[0];
      only.take(taken.get_count());
    }
    // The changes were made on a copy and count only once written back. That must happen before
    // after_use, which can destroy the anvil and its metadata.
    inv.set_list("input", in);
    // The output keeps what is left of the result until the next change.
    after_use(anvils, s, pos, player);
  };
  // Handles moves inside the anvil. Moving the result into the free input slot uses up the same
  // number of items from the other slot: with 5 items in slot 0, moving 2 renamed ones to slot 1
  // leaves 3 in slot 0.
  def.on_move = [&s, &anvils](engine::v3i pos, const std::string& from_list, int,
                              const std::string& to_list, int to_i, int count,
                              const engine::ObjectRef& player) {
    if (from_list == "output" && to_list == "input") {
      if (engine::BlockMeta* meta = s.map().meta(pos)) {
        engine::Inventory& inv = meta->inventory();
        const int other = to_i == 0 ? 1 : 0;
        engine::ItemStack rest = inv.get_stack("input", other);
        rest.take(count);
        inv.set_stack("input", other, rest);
      }
      // The preview is brought up to date while the anvil certainly still stands, since after_use
      // may destroy it.
      anvils.update_output(pos);
      after_use(anvils, s, pos, player);
      return;
    }
    anvils.update_output(pos);
  };
  // The output holds only a preview: only the inputs are thrown out.
  def.after_dig = [&s](engine::v3i pos, const engine::Node&, const engine::Value& old_meta,
                       const engine::ObjectRef&) {
    // The block is already dug, so the inputs are read from the metadata handed to this hook and
    // not from the map.
    anvil::throw_stacks(s, pos, inputs_of(s, old_meta));
  };
  // The chance of damage is 5 percent per block fallen: a fall of 4 blocks damages the anvil on
  // draws of 1 to 20, and from 20 blocks on every draw does. A fall of one block does nothing,
  // though it still uses up a random number.
  vkr_falling_nodes::kAfterFalling.set(def, [&anvils](engine::v3i pos, int depth) {
    const int64_t draw = anvils.random(1, 100);
    if (depth > 1 && draw <= 5 * depth) anvils.damage_anvil(pos);
  });
  return def;
}

}  // namespace

// The anvil object is created first because anvil_block dereferences it for each row. The blocks
// are registered before the help aliases and the recipe that name them.
void load_vkr_anvils(Game& game) {
  engine::Server& s = game.server();
  game.vkr_anvils = std::make_unique<VkrAnvils>(game);
  for (const LevelRow& row : kLevels) s.registry().register_block(anvil_block(game, row));
  // Both damaged anvils open the undamaged anvil's help entry. Without the help package this is
  // skipped.
  if (game.doc)
    for (const char* damaged : {kAnvilDamage1, kAnvilDamage2})
      game.doc->add_entry_alias("nodes", kAnvil, "nodes", damaged);
  const std::string block = "vkr_core:ironblock", ingot = "vkr_core:iron_ingot";
  // Three iron blocks on top, one ingot in the middle and three ingots below; "" marks a cell that
  // must stay empty.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kAnvil, {{block, block, block}, {"", ingot, ""}, {ingot, ingot, ingot}}));
}

}  // namespace survival
