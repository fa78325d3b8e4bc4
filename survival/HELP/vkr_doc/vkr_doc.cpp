// The game's fifteen help factoids, in the order they stand on a page's slots, and the
// help button of the inventory screens.
#include "survival/HELP/vkr_doc/vkr_doc.h"

#include <array>

#include "engine/core/format.h"
#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/game.h"

namespace survival {

namespace {

using Def = engine::ItemDef;

// Membership alone counts here, so a group listed with rating 0 is still present. Where the rating
// matters, the factoids below compare d.group() instead.
bool present(const Def& d, const char* g) { return d.groups.count(g) > 0; }

// The tools of a dig group, best material first.
struct ToolNames {
  const char* group;
  // Position matters: factoid 14 takes the first 6 − r names for a rating r, so a higher rating
  // cuts names off the end. Reordering them changes which tools a page claims.
  std::array<const char*, 5> names;
};
// Rows are walked top to bottom, so a block in two of these groups lists its pickaxes before its
// axes.
constexpr ToolNames kToolNames[] = {
    {"pickaxey",
     {"Diamond Pickaxe", "Iron Pickaxe", "Stone Pickaxe", "Golden Pickaxe", "Wooden Pickaxe"}},
    {"axey", {"Diamond Axe", "Iron Axe", "Stone Axe", "Golden Axe", "Wooden Axe"}},
    {"shovely",
     {"Diamond Shovel", "Iron Shovel", "Stone Shovel", "Golden Shovel", "Wooden Shovel"}},
};

// The separator goes in front of every part but the first, so a single part comes out bare and an
// empty list gives an empty string.
std::string join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

}  // namespace

// Needs game.doc to be set already, since both the button handler and the factoids hang on it. The
// handler keeps a bare Doc pointer, so the Doc that game owns has to live as long as the hook can
// fire.
void load_vkr_doc(Game& game) {
  engine::Server& s = game.server();
  if (game.doc) {
    Doc* doc = game.doc.get();
    s.hooks().form_submit.push_back(
        [doc](engine::Player& p, const std::string&, const engine::Fields& fields) {
          // Neither the form's name nor the field's value is looked at; the presence of the field
          // is enough.
          if (fields.count(doc::kInventoryButton)) doc->show_doc(p.name());
        });
  }
  // This check comes after the hook, so the help button is answered even when there is no item
  // help to extend.
  if (!game.doc || !game.doc->sub.items) return;
  DocItems& items = *game.doc->sub.items;
  // Copied into each generator rather than referenced, because the generators outlive this
  // function.
  const engine::Translator tr = s.translator("vkr_doc");
  const engine::Registry* reg = &s.registry();
  // Factoid 14 takes the place of the built-in mining lines; with node_mining left on, a block's
  // page would carry both.
  items.disable_core_factoid("node_mining");
  items.disable_core_factoid("tool_capabilities");
  // An absent category stands for all of them, which is how craft items and tools come to show the
  // food and repair lines.
  const std::optional<std::string> nodes = std::string("nodes"), all = std::nullopt;
  using Gen = DocItems::FactoidGenerator;
  const auto add = [&](const std::optional<std::string>& cid, const char* slot, Gen gen) {
    items.register_factoid(cid, slot, std::move(gen));
  };

  // 1. Water.
  add(nodes, "drop_destroy", [tr](const std::string&, const Def& d) {
    return present(d, "dig_by_water")
               ? tr("Water can flow into this block and cause it to drop as an item.")
               : "";
  });
  // 2. Hoes.
  add(nodes, "groups", [tr](const std::string&, const Def& d) -> std::string {
    // The exact rating picks the sentence: 1 gives dirt, 2 gives farmland, and other ratings say
    // nothing.
    if (d.group("cultivatable") == 1) return tr("This block can be turned into dirt with a hoe.");
    if (d.group("cultivatable") == 2)
      return tr("This block can be turned into farmland with a hoe.");
    return "";
  });
  // 3. Soils.
  add(nodes, "groups", [tr](const std::string&, const Def& d) {
    // These groups are independent, so the lines add up: a block with soil_sapling 2 that is also
    // in soil_sugarcane gets two lines, each ended by its own newline.
    std::string out;
    if (d.group("soil_sapling") == 2)
      out += tr("This block acts as a soil for all saplings.") + "\n";
    if (d.group("soil_sapling") == 1)
      out += tr("This block acts as a soil for some saplings.") + "\n";
    if (present(d, "soil_sugarcane")) out += tr("Sugar canes will grow on this block.") + "\n";
    if (present(d, "soil_nether_wart")) out += tr("Nether wart will grow on this block.") + "\n";
    return out;
  });
  // 4. Leaf decay.
  add(nodes, "groups", [tr](const std::string& name, const Def& d) -> std::string {
    if (!present(d, "leafdecay")) return "";
    // The group's rating doubles as the distance in the text: leafdecay 4 reads "within a distance
    // of 4".
    const std::string distance = std::to_string(d.group("leafdecay"));
    // The drop belongs to NodeDef, not to the general item definition, hence the cast. A
    // definition that is no node, or a node with no drop set, gets the wording without drops.
    const auto* node = dynamic_cast<const engine::NodeDef*>(&d);
    bool drops = false;
    if (node && node->drop) {
      const std::string* text = std::get_if<std::string>(&*node->drop);
      // A drop that is not a plain string counts as a real drop. A string counts only if it is
      // neither empty nor the block's own name.
      drops = !text || (!text->empty() && *text != name);
    }
    return drops ? tr("This block quickly decays when there is no wood block of any species within "
                      "a distance of @1. When decaying, it disappears and may drop one of its "
                      "regular drops. The block does not decay when the block has been placed by "
                      "a player.",
                      {distance})
                 : tr("This block quickly decays and disappears when there is no wood block of any "
                      "species within a distance of @1. The block does not decay when the block "
                      "has been placed by a player.",
                      {distance});
  });
  // 5. Plants.
  add(nodes, "groups", [tr](const std::string&, const Def& d) -> std::string {
    if (d.group("place_flowerlike") == 1)
      return tr(
          "This plant can only grow on grass blocks and dirt. To survive, it needs to have "
          "an unobstructed view to the sky above or be exposed to a light level of 8 or "
          "higher.");
    if (d.group("place_flowerlike") == 2)
      return tr(
          "This plant can grow on grass blocks, podzol, dirt and coarse dirt. To survive, it "
          "needs to have an unobstructed view to the sky above or be exposed to a light "
          "level of 8 or higher.");
    return "";
  });
  // 6., 7. Fire and items.
  add(nodes, "groups", [tr](const std::string&, const Def& d) {
    return present(d, "flammable") ? tr("This block is flammable.") : "";
  });
  add(nodes, "groups", [tr](const std::string&, const Def& d) {
    return present(d, "destroys_items") ? tr("This block destroys any item it touches.") : "";
  });
  // 8. Eating.
  add(all, "use", [tr](const std::string&, const Def& d) -> std::string {
    // An item with its own usage help is skipped, so the page doesn't explain its use twice.
    // Presence of eatable is enough here, even with rating 0, while factoid 9 needs a positive
    // rating.
    if (!present(d, "eatable") || doc_items::kUsagehelp.has(d)) return "";
    const bool when_full = d.group("can_eat_when_full") == 1;
    std::vector<std::string> lines;
    // The food rating chooses the verb: 2 is eaten, 3 is drunk, anything else, including no
    // rating, is "consumed". Only the eating branch also says when a full hunger bar is no
    // obstacle; the other two stay silent then.
    if (d.group("food") == 2) {
      lines.push_back(tr("To eat it, wield it, then rightclick."));
      lines.push_back(when_full ? tr("You can eat this even when your hunger bar is full.")
                                : tr("You cannot eat this when your hunger bar is full."));
    } else if (d.group("food") == 3) {
      lines.push_back(tr("To drink it, wield it, then rightclick."));
      if (!when_full) lines.push_back(tr("You cannot drink this when your hunger bar is full."));
    } else {
      lines.push_back(tr("To consume it, wield it, then rightclick."));
      if (!when_full) lines.push_back(tr("You cannot consume this when your hunger bar is full."));
    }
    if (d.group("no_eat_delay") != 1)
      lines.push_back(
          tr("You have to wait for about 2 seconds before you can eat or drink again."));
    return join(lines, "\n");
  });
  // 9. Food values.
  add(all, "groups", [tr](const std::string&, const Def& d) -> std::string {
    // The rating itself is the number of hunger points. With eatable 5 and saturation 6.0 the
    // result is "Hunger points restored: 5" and, on a second line, "Saturation points restored:
    // 6.0".
    if (d.group("eatable") <= 0) return "";
    std::string out = tr("Hunger points restored: @1", {std::to_string(d.group("eatable"))});
    const double saturation = vkr_hunger::kSaturation.get(d);
    if (saturation > 0)
      out += "\n" + tr("Saturation points restored: @1", {engine::fmt_fixed(saturation, 1)});
    return out;
  });
  // 10. Repair.
  add(all, "groups", [tr, reg](const std::string&, const Def& d) -> std::string {
    if (!vkr_anvils::kRepairMaterial.has(d)) return "";
    const std::string material = vkr_anvils::kRepairMaterial.get(d);
    // The material is either an item name or a "group:" string, and the item lookup is tried
    // first. A name that is not registered and has no group prefix falls through to the empty
    // result.
    if (const engine::ItemDef* m = reg->item(material); m && !m->description.empty())
      return tr("This item can be repaired at an anvil with: @1.", {m->description});
    // Has to stand before the general group test, which would match this string too and print the
    // bare group name.
    if (material == "group:wood")
      return tr("This item can be repaired at an anvil with any wooden planks.");
    // Searching backwards from position 0 is a starts-with test. The six characters of "group:"
    // are then cut off, so "group:stone" prints as "stone".
    if (material.rfind("group:", 0) == 0)
      return tr("This item can be repaired at an anvil with any item in the “@1” group.",
                {material.substr(6)});
    return "";
  });
  // 11. Renaming.
  add(all, "groups", [tr](const std::string&, const Def& d) {
    return d.group("no_rename") == 1 ? tr("This item cannot be renamed at an anvil.") : "";
  });
  // 12., 13. Falling blocks that crush.
  add(nodes, "gravity", [tr](const std::string&, const Def& d) {
    return d.group("crush_after_fall") == 1 ? tr("This block crushes any block it falls into.")
                                            : "";
  });
  add(nodes, "gravity", [tr](const std::string&, const Def& d) {
    // The formula is fixed text and nothing here computes it, so a change to the damage rule must
    // be repeated in this string. By it, a fall of 5 blocks deals 8 points, and the limit of 40 is
    // reached at 21.
    return d.group("crush_after_fall") == 1
               ? tr("When this block falls deeper than 1 block, it causes damage to any player it "
                    "hits. The damage dealt is B×2−2 hit points with B = number of blocks fallen. "
                    "The damage can never be more than 40 HP.")
               : "";
  });
  // 14. Mining.
  add(nodes, "mining", [tr](const std::string&, const Def& d) {
    std::string out;
    // Rating 3 replaces the whole tool list with one sentence; hardness and blast lines still
    // follow.
    if (d.group("dig_immediate") == 3) {
      out += tr("This block can be mined by any tool instantly.") + "\n";
    } else {
      std::string list;
      for (const ToolNames& tools : kToolNames) {
        const int r = d.group(tools.group);
        // Also guards the array below: a missing group has rating 0, which would ask for six names
        // out of five.
        if (r < 1 || r > 5) continue;
        // The rating is the weakest material that works, counted from the end of the list: rating
        // 1 prints all five names, rating 3 prints diamond, iron and stone, and rating 5 prints
        // diamond alone.
        for (int i = 0; i < 6 - r; ++i) list += "• " + tr(tools.names[i]) + "\n";
      }
      if (present(d, "shearsy") || present(d, "shearsy_wool")) list += "• " + tr("Shears") + "\n";
      if (present(d, "swordy") || present(d, "swordy_cobweb")) list += "• " + tr("Sword") + "\n";
      if (present(d, "handy")) list += "• " + tr("Hand") + "\n";
      // The second newline leaves a blank line before the hardness. With nothing to list, the
      // heading is dropped as well.
      if (!list.empty()) out += tr("This block can be mined by:") + "\n" + list + "\n";
    }
    const double hardness = vkr_autogroup::kHardness.get(d, 0);
    // A hardness of -1 marks a block shown as infinitely hard; an unset one is printed as 0.00.
    out +=
        hardness == -1 ? tr("Hardness: ∞") : tr("Hardness: @1", {engine::fmt_fixed(hardness, 2)});
    if (vkr_autogroup::kBlastResistance.get(d, 0) >= 1000)
      out += "\n" + tr("This block will not be destroyed by TNT explosions.");
    return out;
  });
  // 15. Shears.
  add(nodes, "drops", [tr, reg](const std::string&, const Def& d) -> std::string {
    // The field takes several forms: true means the block drops itself, a table lists item
    // strings, and anything else, false included, gives no line.
    const engine::Value drop = vkr_item_entity::kShearsDrop.get(d);
    if (drop.is_bool() && drop.as_bool())
      return tr("This block drops itself when mined by shears.");
    if (!drop.is_table()) return "";
    std::vector<std::string> parts;
    for (const engine::Value& v : drop.list_items()) {
      const engine::ItemStack st = engine::ItemStack::from_string(v.as_string());
      if (st.is_empty()) continue;
      const engine::ItemDef* def = reg->item(st.get_name());
      // Falls back to the raw item name when the item is unknown or has no description, so the
      // list doesn't show a blank.
      const std::string name = def && !def->description.empty() ? def->description : st.get_name();
      // The count is written only above one: two of an item described as "Tall Grass" read "2×Tall
      // Grass", a single one just "Tall Grass".
      parts.push_back(st.get_count() > 1 ? tr("@1×@2", {std::to_string(st.get_count()), name})
                                         : name);
    }
    return tr("This blocks drops the following when mined by shears: @1", {join(parts, ", ")});
  });
}

}  // namespace survival
