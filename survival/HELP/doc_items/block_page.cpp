// The body of a block's help page: collision and pointing, liquid, damage, movement,
// sounds, gravity, replacement, light, connections, mining and drops, each group followed
// by the registered factoids of its slot.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

using doc_items::newline;
using doc_items::newline2;

// A sound counts as silent both when its kind is missing from the table and when it is present
// with an empty name.
bool silent(const engine::Sounds& sounds, const char* kind) {
  auto it = sounds.find(kind);
  return it == sounds.end() || it->second.name.empty();
}

// A block with a liquid kind but a nonzero fake_liquid group gets no liquid section.
// factoid_mining_node tests the kind directly instead, so such a block gets no mining text either.
bool is_liquid(const engine::NodeDef& def) {
  return def.liquid.kind != engine::LiquidKind::None && def.group("fake_liquid") == 0;
}

bool is_wallmount(engine::StateMode m) {
  return m == engine::StateMode::Wallmount || m == engine::StateMode::ColourWallmount;
}

// The separator goes before each part but the first: "a" and "b" with ", " give "a, b", one part
// gives itself and no parts give an empty string.
std::string join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

}  // namespace

// Builds the text from top to bottom in one string. Each group appends its lines if its core
// factoid is switched on, then slot() appends what other packages registered for that place. The
// newline helpers work on the text so far, so moving a block changes the spacing as well as the
// order.
std::string DocItems::block_body(const DocItemsEntryData& data) const {
  std::string out;
  // The cast gives null both for a missing definition and for an item that is not a block; the
  // page then has no body, and the code below can use def freely.
  const engine::NodeDef* def = dynamic_cast<const engine::NodeDef*>(data.def);
  if (!def) return out;
  const std::string cid = "nodes";
  const bool liquid = is_liquid(*def);
  const auto slot = [&](const char* ftype) { out += factoid_custom(cid, ftype, data); };

  if (core_factoid_on("basics")) {
    out += tr("Collidable: @1", {def->blocks_movement ? tr("Yes") : tr("No")}) + "\n";
    // An unpointable liquid is worded differently because a tool with points_at_liquids set, such
    // as the liquid lookup tool, can still reach it.
    out += (def->pointable ? tr("Pointable: Yes")
            : liquid       ? tr("Pointable: Only by special items")
                           : tr("Pointable: No")) +
           "\n";
    newline2(out);
  }
  if (core_factoid_on("liquid") && liquid) {
    newline(out);
    out += tr("This block is a liquid with these properties:") + "\n";
    out += (def->liquid.renewable ? tr("• Renewable") : tr("• Not renewable")) + "\n";
    // A range of 0 means that the liquid stays in its source block, so a sentence replaces the
    // number.
    out +=
        (def->liquid.range == 0 ? tr("• No flowing")
                                : tr("• Flowing range: @1", {std::to_string(def->liquid.range)})) +
        "\n";
    out += tr("• Viscosity: @1", {std::to_string(def->liquid.viscosity)}) + "\n";
    newline2(out);
  }
  if (core_factoid_on("node_damage")) {
    const int dps = def->damage_per_second;
    // The singular has its own string so that translators see whole sentences. Zero and negative
    // values print nothing.
    if (dps > 1)
      out += tr("This block causes a damage of @1 hit points per second.", {std::to_string(dps)}) +
             "\n";
    else if (dps == 1)
      out += tr("This block causes a damage of @1 hit point per second.", {std::to_string(dps)}) +
             "\n";
    const int drown = def->drowning;
    if (drown > 1)
      out += tr("This block decreases your breath and causes a drowning damage of @1 hit points "
                "every 2 seconds.",
                {std::to_string(drown)}) +
             "\n";
    else if (drown == 1)
      out += tr("This block decreases your breath and causes a drowning damage of @1 hit point "
                "every 2 seconds.",
                {std::to_string(drown)}) +
             "\n";
    // The group is a signed percentage: 20 reads as increased by 20%, -30 as reduced by 30%, and
    // -100 or lower as no fall damage. The test for -100 must stay ahead of the one for below 0,
    // or -100 would read as "reduced by 100%".
    const int fall = def->group("fall_damage_add_percent");
    if (fall > 0)
      out +=
          tr("The fall damage on this block is increased by @1%.", {std::to_string(fall)}) + "\n";
    else if (fall <= -100)
      out += tr("This block negates all fall damage.") + "\n";
    else if (fall < 0)
      out += tr("The fall damage on this block is reduced by @1%.", {std::to_string(-fall)}) + "\n";
  }
  // This slot stands outside the switch, so registered damage factoids appear even when the
  // built-in ones are off.
  slot("damage");
  newline2(out);
  if (core_factoid_on("node_movement")) {
    if (def->group("disable_jump") == 1)
      out += tr("You can not jump while standing on this block.") + "\n";
    if (def->climbable) out += tr("This block can be climbed.") + "\n";
    if (const int bouncy = def->group("bouncy"))
      out += tr("This block will make you bounce off with an elasticity of @1%.",
                {std::to_string(bouncy)}) +
             "\n";
    if (def->group("slippery")) out += tr("This block is slippery.") + "\n";
    // Unlike the damage slot, this one sits inside the switch: turning node_movement off also
    // removes the factoids registered for movement.
    slot("movement");
    newline2(out);
  }
  if (core_factoid_on("sounds")) {
    const engine::Sounds& s = def->sounds;
    // Each flag also needs the action to make sense: walking needs a block that stops movement,
    // mining a diggable one, and building anything but air. Mining is silent if both dig and dug
    // are, building if both place and place_failed are.
    const bool walk = def->blocks_movement && silent(s, "footstep");
    const bool mine = def->diggable && silent(s, "dig") && silent(s, "dug");
    const bool build = silent(s, "place") && silent(s, "place_failed") && data.itemstring != "air";
    // The combined sentences cover all three actions, or mining with building. Other pairs, such
    // as walking and mining, fall through to the last branch and print one line each.
    if (walk && mine && build) {
      out += tr("This block is completely silent when walked on, mined or built.") + "\n";
    } else if (mine && build) {
      out += tr("This block is completely silent when mined or built.") + "\n";
    } else {
      if (walk) out += tr("Walking on this block is completely silent.") + "\n";
      if (mine) out += tr("Mining this block is completely silent.") + "\n";
      if (build) out += tr("Building this block is completely silent.") + "\n";
    }
  }
  slot("sound");
  newline2(out);
  if (core_factoid_on("gravity") && def->group("falling_node") == 1)
    out += tr("This block is affected by gravity and can fall.") + "\n";
  slot("gravity");
  newline2(out);
  if (core_factoid_on("drop_destroy")) {
    if (def->replaceable) {
      out += tr("Building another block at this block will place it inside and replace it.") + "\n";
      if (def->blocks_movement)
        out +=
            tr("Falling blocks can go through this block; they destroy it when doing so.") + "\n";
    }
    if (!def->blocks_movement) {
      // An unset drop differs from an empty string: unset means the block drops itself, empty
      // means it drops nothing. The variant is checked before std::get because std::get throws on
      // the other alternative.
      const bool drops_nothing = def->drop && std::holds_alternative<std::string>(*def->drop) &&
                                 std::get<std::string>(*def->drop).empty();
      // An item is promised when the block is not replaceable and has something to drop; in the
      // other cases the falling block simply destroys it.
      out += (!def->replaceable && !drops_nothing
                  ? tr("This block will drop as an item when a falling block ends up inside it.")
                  : tr("This block is destroyed when a falling block ends up inside it.")) +
             "\n";
    }
    // A wall-mounted block hangs on whichever neighbour it was fixed to, so its sentence speaks of
    // a surrounding block; other attached blocks depend on the one below.
    if (def->group("attached_node") == 1)
      out += (is_wallmount(def->state_mode)
                  ? tr("This block will drop as an item when it is not attached to a surrounding "
                       "block.")
                  : tr("This block will drop as an item when no collidable block is below it.")) +
             "\n";
    if (def->floodable) out += tr("Liquids can flow into this block and destroy it.") + "\n";
  }
  slot("drop_destroy");
  newline2(out);
  if (core_factoid_on("light")) {
    const int light = def->light_source;
    // Levels from 4 up count as a light source, 1 to 3 as a faint glow, and 0 prints nothing.
    if (light > 3)
      out += tr("This block is a light source with a light level of @1.", {std::to_string(light)}) +
             "\n";
    else if (light >= 1)
      out +=
          tr("This block glows faintly with a light level of @1.", {std::to_string(light)}) + "\n";
    // The case with both properties comes first, since either single test would also match it and
    // lose half of the sentence. A block with neither gets no line.
    if (def->carries_light && def->sunlight_passes)
      out += tr("This block allows light to propagate with a small loss of brightness, and "
                "sunlight can even go through losslessly.") +
             "\n";
    else if (def->carries_light)
      out += tr("This block allows light to propagate with a small loss of brightness.") + "\n";
    else if (def->sunlight_passes)
      out += tr("This block allows sunlight to propagate without loss in brightness.") + "\n";
  }
  slot("light");
  newline2(out);
  if (core_factoid_on("connects_to") && !def->joins.empty()) {
    std::vector<std::string> items, groups;
    for (const std::string& j : def->joins) {
      // Names and groups are collected apart because they get separate sentences. The prefix
      // "group:" is six characters long, so substr(6) leaves the group's name.
      if (j.rfind("group:", 0) == 0) {
        groups.push_back(get_group_name(j.substr(6)));
      } else if (j.empty() || j == "air") {
        auto it = item_name_overrides_.find(j);
        items.push_back(it->second);
      } else {
        items.push_back(display_description(j));
      }
    }
    const std::string sep = tr(", ");
    if (items.size() == 1)
      out += tr("This block connects to this block: @1.", {items.front()}) + "\n";
    else if (items.size() > 1)
      out += tr("This block connects to these blocks: @1.", {join(items, sep)}) + "\n";
    if (groups.size() == 1)
      out += tr("This block connects to blocks of the @1 group.", {groups.front()}) + "\n";
    else if (groups.size() > 1)
      out += tr("This block connects to blocks of the following groups: @1.", {join(groups, sep)}) +
             "\n";
    newline2(out);
  }
  slot("mining");
  newline(out);
  // No switch is tested here: factoid_mining_node and factoid_drops check their own and return an
  // empty string when they have nothing to say.
  out += factoid_mining_node(*def);
  newline2(out);
  out += factoid_drops(data.itemstring, *def);
  slot("drops");
  newline2(out);
  return out;
}

// Relies on mininggroups_, which gather_descs fills from the dig abilities of all registered
// items; before that has run, no group of a block would be recognised as minable.
std::string DocItems::factoid_mining_node(const engine::NodeDef& def) const {
  std::string out;
  if (!core_factoid_on("node_mining") || !def.pointable ||
      def.liquid.kind != engine::LiquidKind::None)
    return out;
  std::vector<std::pair<std::string, int>> mining;
  // Keeps the groups that some registered item can dig; purely descriptive groups such as
  // falling_node stay out unless a tool lists them.
  for (const auto& [group, rating] : def.groups)
    if (mininggroups_.count(group)) mining.emplace_back(group, rating);
  const bool no_dig_group = mining.empty() && !mininggroups_.count("dig_immediate");
  const bool drops_nothing = def.drop && std::holds_alternative<std::string>(*def.drop) &&
                             std::get<std::string>(*def.drop).empty();
  const int immediate = def.group("dig_immediate");
  const bool unminable =
      !def.diggable || no_dig_group || def.group("immortal") == 1 || def.group("unbreakable") == 1;
  // The two immediate ratings are tested before unminable, so a block with dig_immediate 2 or 3
  // gets the quick wording whatever its other groups say.
  if (immediate == 2)
    out += (drops_nothing ? tr("This block can be destroyed by any mining tool in half a second.")
                          : tr("This block can be mined by any mining tool in half a second.")) +
           "\n";
  else if (immediate == 3)
    out += (drops_nothing ? tr("This block can be destroyed by any mining tool immediately.")
                          : tr("This block can be mined by any mining tool immediately.")) +
           "\n";
  else if (unminable)
    out += (drops_nothing ? tr("This block can not be destroyed by ordinary mining tools.")
                          : tr("This block can not be mined by ordinary mining tools.")) +
           "\n";
  // Ratings make no difference to a block that breaks at once, so a dig_immediate of 3 leaves them
  // out; 2 keeps them.
  if (immediate != 3 && !mining.empty()) {
    out += tr("This block can be mined by mining tools which match any of the following mining "
              "ratings and its toughness level.") +
           "\n" + tr("Mining ratings:") + "\n";
    for (const auto& [group, rating] : mining)
      out += tr("• @1: @2", {get_group_name(group), std::to_string(rating)}) + "\n";
    out += tr("Toughness level: @1", {std::to_string(def.group("level"))}) + "\n";
  }
  return out;
}

// Returns nothing when the block drops itself, since that needs no mention: drop is then unset or
// names the block. A string drop is handled first and returns; a table drop goes through chances,
// sorting and one of four opening sentences.
std::string DocItems::factoid_drops(const std::string& itemstring,
                                    const engine::NodeDef& def) const {
  std::string out;
  if (!core_factoid_on("drops") || !def.drop || itemstring == "air") return out;
  const auto item_text = [&](const std::string& name, int count) {
    return count != 1 ? tr("@1×@2", {std::to_string(count), display_description(name)})
                      : display_description(name);
  };
  if (const std::string* single = std::get_if<std::string>(&*def.drop)) {
    if (single->empty()) return tr("This block won't drop anything when mined.") + "\n";
    if (*single == itemstring) return out;
    // The string may carry a count after the name, so it is parsed before the name is shown: a
    // count of 3 gives "3×" and the description, a count of 1 the description alone.
    const engine::ItemStack stack = engine::ItemStack::from_string(*single);
    if (stack.is_empty() || stack.get_name() == itemstring) return out;
    const std::string what = stack.get_count() > 1
                                 ? tr("@1×@2", {std::to_string(stack.get_count()),
                                                display_description(stack.get_name())})
                                 : display_description(stack.get_name());
    return tr("This block will drop the following when mined: @1.", {what}) + "\n";
  }
  const engine::DropTable& table = std::get<engine::DropTable>(*def.drop);
  const int max = table.max_items;
  struct Listed {
    std::string text;
    double rarity;  // effective rarity
    size_t index;
  };
  std::vector<Listed> listed;
  double none_before = 1;  // chance that no earlier entry dropped (maximum count 1)
  for (size_t i = 0; i < table.items.size(); ++i) {
    const engine::DropEntry& e = table.items[i];
    // Rarity means one in so many. Values below 1 are raised to 1, a certain drop, which also
    // keeps the division from hitting zero.
    const double rarity = std::max(1, e.rarity);
    double chance = 1 / rarity;
    // With a limit of one, an entry gets its turn when those before it failed. Rarities 4, 2 and 1
    // give 1/4, then 3/4 × 1/2 = 3/8, then 3/8 × 1 = 3/8, which add up to 1. none_before goes 3/4,
    // 3/8, 0.
    if (max == 1) {
      chance = none_before / rarity;
      none_before *= (rarity - 1) / rarity;
    }
    // Reached with a limit of one after an entry of rarity 1: none_before is then 0, so later
    // entries can not drop and are left out.
    if (chance <= 0) continue;
    std::vector<std::pair<std::string, int>> items;
    for (const std::string& s : e.items) {
      const engine::ItemStack st = engine::ItemStack::from_string(s);
      if (st.is_empty()) continue;
      // Repeated names are added up in the order of their first appearance, so a stack of 2 and a
      // stack of 1 of the same item read as one stack of 3.
      auto same = std::find_if(items.begin(), items.end(),
                               [&](const auto& p) { return p.first == st.get_name(); });
      if (same == items.end())
        items.emplace_back(st.get_name(), st.get_count());
      else
        same->second += st.get_count();
    }
    // An entry without usable items is not listed, but its share of the chance was already taken
    // from none_before above, so the figures of later entries stay right.
    if (items.empty()) continue;
    std::vector<std::string> parts;
    for (const auto& [name, count] : items) parts.push_back(item_text(name, count));
    listed.push_back({join(parts, tr(" and ")), max == 1 ? 1 / chance : rarity, i});
  }
  // The likeliest drop comes first, and the stable sort keeps table order among equals. Tables
  // with a limit above one stay in their own order.
  if (max <= 1)
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return a.rarity < b.rarity; });
  std::vector<std::string> texts;
  for (const Listed& l : listed) {
    // A single certain drop needs no percentage. In a table with several entries a certain one
    // still shows 100%, to set it apart from the others.
    if (l.rarity == 1 && table.items.size() == 1) {
      texts.push_back(l.text);
    } else if (l.rarity > 200) {
      texts.push_back(tr("@1 (<0.5%)", {l.text}));
    } else {
      // Rarity 4 gives exactly 25 and reads "(25%)"; rarity 3 gives 33.33, which is rounded and
      // marked as "(ca. 33%)".
      const double percent = 1 / l.rarity * 100;
      const std::string whole = engine::fmt_plain(std::nearbyint(percent));
      texts.push_back(percent != std::floor(percent) ? tr("@1 (ca. @2%)", {l.text, whole})
                                                     : tr("@1 (@2%)", {l.text, whole}));
    }
  }
  const std::string list = join(texts, tr(", "));
  // A limit of 0 stands for no limit, so its sentence names none. With a limit of one, the word
  // "randomly" appears when the table has more than one entry.
  if (max == 0)
    out += tr("This block will drop the following items when mined: @1.", {list});
  else if (max == 1 && table.items.size() == 1)
    out += tr("This block will drop the following when mined: @1.", {list});
  else if (max == 1)
    out += tr("This block will randomly drop one of the following when mined: @1.", {list});
  else
    out +=
        tr("This block will randomly drop up to @1 drops of the following possible drops when "
           "mined: @2.",
           {std::to_string(max), list});
  newline(out);
  return out;
}

}  // namespace survival
