// The factoid registry and the page parts every item shares: the header (help texts,
// stack size, range, notices, tool profile), the tool body, the footer (groups, fuel,
// item name) and the entry picture.
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/players/crafting.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace doc_items {

// Ends the text with a line break unless it is empty or already has one. A part that added nothing
// therefore leaves no blank line at the top of a page, and calling this twice changes nothing.
void newline(std::string& text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
}

// Ends a non-empty text with one blank line: "a" and "a\n" both become "a\n\n". The size test in
// the last step keeps the index size() - 2 from wrapping round when the text is a single line
// break.
void newline2(std::string& text) {
  if (text.empty()) return;
  if (text.back() != '\n') text += '\n';
  if (text.size() < 2 || text[text.size() - 2] != '\n') text += '\n';
}

// Works on its own copy and puts one space for each line break, so the length stays the same and
// the caller's text is untouched.
std::string scrub_newlines(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace doc_items

namespace {

using doc_items::newline;
using doc_items::newline2;

// Used when the hand's definition is missing or gives no range of its own.
constexpr double kHandRange = 4;

enum class Noun { Block, Tool, Item };

// Any category other than "nodes" and "tools" counts as an item, so an unknown id still gets a
// fitting sentence.
Noun noun_of(const std::string& cid) {
  if (cid == "nodes") return Noun::Block;
  if (cid == "tools") return Noun::Tool;
  return Noun::Item;
}

// One of three full sentences by the page's category.
const char* pick(Noun n, const char* block, const char* tool, const char* item) {
  return n == Noun::Block ? block : n == Noun::Tool ? tool : item;
}

std::string one_decimal(double x) { return engine::fmt_fixed(x, 1); }

// The separator goes before every part but the first, so one part comes out bare and an empty list
// gives "".
std::string join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

}  // namespace

// Has three results. Without a category the generator goes to every category present at that
// moment and the result is false; with a known category it goes to that one and the result is
// true; with an unknown category nothing is stored and the result is empty. A category added later
// would not receive the earlier general generators.
std::optional<bool> DocItems::register_factoid(const std::optional<std::string>& category_id,
                                               const std::string& ftype, FactoidGenerator fgen) {
  if (!category_id) {
    // Copied, not moved, because each category's list needs its own generator.
    for (auto& [cid, list] : factoid_generators_) list.push_back({fgen, ftype});
    return false;
  }
  auto list = factoid_generators_.find(*category_id);
  if (list == factoid_generators_.end()) return std::nullopt;
  list->second.push_back({std::move(fgen), ftype});
  return true;
}

// The builders below ask core_factoid_on for "basics", "tool_capabilities", "groups", "fuel" and
// "itemstring". A name outside these matches none of those checks.
void DocItems::disable_core_factoid(const std::string& name) { forbidden_.insert(name); }

// A group named again takes the newer name; groups not in the argument keep theirs.
void DocItems::add_friendly_group_names(const std::map<std::string, std::string>& names) {
  for (const auto& [group, name] : names) groupdefs_[group] = name;
}

// Only groups collected here are listed by the footer. Adding one twice has no further effect.
void DocItems::add_notable_groups(const std::vector<std::string>& groups) {
  miscgroups_.insert(groups.begin(), groups.end());
}

// Falls back to the raw group id when no friendly name is known or the setting is off, so the
// result can be shown either way.
std::string DocItems::get_group_name(const std::string& group) const {
  auto it = groupdefs_.find(group);
  if (it != groupdefs_.end() && settings.friendly_group_names) return it->second;
  return group;
}

// Looks in a fixed order: the entry name in the definition, then the override for this item
// string, then the description. The override is tried even when the item is not registered, and an
// unknown item without one gives "".
std::string DocItems::get_entry_name(const std::string& itemname) const {
  const engine::ItemDef* def = game_.server().registry().item(itemname);
  if (def && doc_items::kEntryName.has(*def)) return doc_items::kEntryName.get(*def);
  if (auto it = item_name_overrides_.find(itemname); it != item_name_overrides_.end())
    return it->second;
  return def ? def->description : "";
}

// Meant for naming an item inside a sentence, so line breaks become spaces. Unlike get_entry_name
// it ignores entry names and overrides, falls back to the item string when the description is
// empty, and logs a warning for an unknown item.
std::string DocItems::display_description(const std::string& itemname) const {
  const engine::ItemDef* def = game_.server().registry().item(itemname);
  if (!def) {
    game_.server().log().warning("[doc] Unknown item detected: " + itemname);
    return tr("Unknown item (@1)", {itemname});
  }
  if (def->description.empty()) return itemname;
  return doc_items::scrub_newlines(def->description);
}

// Runs the category's generators of one type in the order they were registered and ends each
// result with a line break. The pages here ask for "use", "groups" and "misc"; a generator stored
// under another type is never run by them. An unknown category or a missing definition gives "".
std::string DocItems::factoid_custom(const std::string& cid, const std::string& ftype,
                                     const DocItemsEntryData& data) const {
  std::string out;
  auto list = factoid_generators_.find(cid);
  if (list == factoid_generators_.end() || !data.def) return out;
  for (const Factoid& f : list->second) {
    if (f.ftype != ftype || !f.fgen) continue;
    out += f.fgen(data.itemstring, *data.def);
    newline(out);
  }
  return out;
}

// Goes through the digging groups once and fills three lists side by side, then prints each list
// under its own heading. An empty list thus drops its heading too. Melee damage follows as a
// separate part.
std::string DocItems::factoid_toolcaps(const engine::ToolProfile* tool, bool show_uses) const {
  if (!core_factoid_on("tool_capabilities") || !tool) return "";
  std::string levels, times, uses;
  for (const auto& [group, ability] : tool->dig) {
    const std::string name = get_group_name(group);
    levels += tr("• @1: @2", {name, std::to_string(ability.max_level)}) + "\n";
    // Only the ratings 3, 2 and 1 are shown, in that order; a rating without a time is skipped.
    for (int rating : {3, 2, 1}) {
      auto t = ability.times.find(rating);
      if (t == ability.times.end()) continue;
      const std::string max = one_decimal(t->second);
      // The shortest time is the listed one divided by the top level: 3 s with level 2 gives 1.5 s
      // - 3.0 s. The lower bound of 1 prevents a division by zero at level 0. The rounded texts
      // are compared, so times that look the same are printed once.
      const std::string min = one_decimal(t->second / std::max(ability.max_level, 1));
      times +=
          (min != max ? tr("• @1, rating @2: @3 s - @4 s", {name, std::to_string(rating), min, max})
                      : tr("• @1, rating @2: @3 s", {name, std::to_string(rating), min})) +
          "\n";
    }
    if (show_uses && ability.uses > 0)
      for (int level = 0; level <= ability.max_level; ++level) {
        // Each level below the top one triples the uses: 20 uses with top level 2 give 180 at
        // level 0, 60 at level 1 and 20 at level 2.
        const double count = ability.uses * std::pow(3.0, ability.max_level - level);
        // From 65535 on the count is shown as unlimited. With 20 uses and top level 8, level 0
        // gives 131220 and is unlimited, while level 1 gives 43740 and is printed.
        uses += (count < 65535 ? tr("• @1, level @2: @3 uses",
                                    {name, std::to_string(level), engine::fmt_plain(count)})
                               : tr("• @1, level @2: Unlimited", {name, std::to_string(level)})) +
                "\n";
      }
  }
  std::string out;
  if (!levels.empty()) {
    out += tr("This tool is capable of mining.") + "\n" + tr("Maximum toughness levels:") + "\n" +
           levels;
    newline(out);
  }
  if (!times.empty()) out += tr("Mining times:") + "\n" + times;
  if (!uses.empty()) out += tr("Mining durability:") + "\n" + uses;
  // Sets the melee part off by a blank line; a tool that cannot dig has no text yet, so nothing is
  // added.
  newline2(out);
  if (!tool->damage.empty()) {
    out += tr("This is a melee weapon which deals damage by punching.") + "\n" +
           tr("Maximum damage per hit:") + "\n";
    for (const auto& [group, damage] : tool->damage)
      out += tr("• @1: @2 HP", {get_group_name(group), std::to_string(damage)}) + "\n";
    out += tr("Full punch interval: @1 s", {one_decimal(tool->full_punch_time)}) + "\n";
  }
  return out;
}

// Every part is optional and closes itself with newline or newline2, which is why parts that are
// switched off or empty leave no gaps. Switching off "basics" also drops the custom "use"
// factoids, as they are fetched inside that block.
std::string DocItems::factoids_header(const DocItemsEntryData& data, const std::string& cid) const {
  std::string out;
  if (!data.def) return out;
  const engine::ItemDef& def = *data.def;
  const Noun noun = noun_of(cid);
  // The hand is the item with the empty item string. It gets no stack size line.
  const bool hand = data.itemstring.empty();
  if (core_factoid_on("basics")) {
    if (!data.longdesc.empty()) {
      out += tr("Description: @1", {data.longdesc});
      newline2(out);
    }
    if (!data.usagehelp.empty()) {
      out += tr("Usage help: @1", {data.usagehelp});
      newline2(out);
    }
    out += factoid_custom(cid, "use", data);
    newline2(out);
    if (!hand) {
      // The item's own limit wins; otherwise the registry's default for its kind is used.
      const int stack_max =
          def.stack_max.value_or(game_.server().registry().default_stack_max(def.kind));
      out += tr("Maximum stack size: @1", {std::to_string(stack_max)});
      newline(out);
    }
    // Three cases: an own range is printed as it is, the hand without one gets the fallback, and
    // another item without one refers to the hand by its entry name with the hand's range in
    // brackets.
    if (def.range) {
      out += tr("Range: @1", {engine::fmt_plain(*def.range)});
    } else if (hand) {
      out += tr("Range: @1", {engine::fmt_plain(kHandRange)});
    } else {
      const engine::ItemDef* hand_def = game_.server().registry().item("");
      const double hand_range = hand_def && hand_def->range ? *hand_def->range : kHandRange;
      out += tr("Range: @1 (@2)", {get_entry_name(""), engine::fmt_plain(hand_range)});
    }
    newline2(out);
    if (def.points_at_liquids)
      out += tr(pick(noun, "This block points to liquids.", "This tool points to liquids.",
                     "This item points to liquids.")) +
             "\n";
    if (def.on_use)
      out += tr(pick(noun,
                     "Punches with this block don't work as usual; melee combat and mining are "
                     "either not possible or work differently.",
                     "Punches with this tool don't work as usual; melee combat and mining are "
                     "either not possible or work differently.",
                     "Punches with this item don't work as usual; melee combat and mining are "
                     "either not possible or work differently.")) +
             "\n";
  }
  newline(out);
  // Uses per level are listed only for tools that carry no durability text, since tool_body prints
  // that text and the two would otherwise stand on one page.
  const bool uses = noun == Noun::Tool && !doc_items::kDurability.has(def);
  // An item without a tool profile passes null, for which the tool part is empty.
  out += factoid_toolcaps(def.tool ? &*def.tool : nullptr, uses);
  newline2(out);
  return out;
}

// A number is printed as a count of uses and a string as it is written. A value of another type,
// or none, leaves the body empty.
std::string DocItems::tool_body(const DocItemsEntryData& data) const {
  std::string out;
  if (!data.def) return out;
  const engine::Value durability = doc_items::kDurability.get(*data.def);
  if (durability.is_number())
    out += tr("Durability: @1 uses", {engine::fmt_plain(durability.as_number())});
  else if (durability.is_string())
    out += tr("Durability: @1", {durability.as_string()});
  newline2(out);
  return out;
}

// The order is custom groups, notable groups, fuel, custom "misc" factoids and last the item
// string. The player's name matters only for that last part.
std::string DocItems::factoids_footer(const DocItemsEntryData& data, const std::string& playername,
                                      const std::string& cid) const {
  std::string out;
  if (!data.def) return out;
  const engine::ItemDef& def = *data.def;
  const Noun noun = noun_of(cid);
  engine::Server& s = game_.server();
  out += factoid_custom(cid, "groups", data);
  newline2(out);
  if (core_factoid_on("groups")) {
    std::vector<std::string> names;
    // Membership alone counts here; the rating is not looked at. With no notable group neither
    // sentence below is printed.
    for (const auto& [group, rating] : def.groups)
      if (miscgroups_.count(group)) names.push_back(get_group_name(group));
    if (names.size() == 1)
      out += tr(pick(noun, "This block belongs to the @1 group.",
                     "This tool belongs to the @1 group.", "This item belongs to the @1 group."),
                {names.front()}) +
             "\n";
    else if (names.size() > 1)
      out += tr(pick(noun, "This block belongs to these groups: @1.",
                     "This tool belongs to these groups: @1.",
                     "This item belongs to these groups: @1."),
                {join(names, tr(", "))}) +
             "\n";
    newline2(out);
  }
  if (core_factoid_on("fuel")) {
    // Asks the crafting system as a furnace would, with a single item in a grid of width 1. A time
    // of 0 means that the item does not burn.
    auto [fuel, after] = s.crafting().craft_result(engine::CraftMethod::Fuel, 1,
                                                   {engine::ItemStack(data.itemstring, 1)});
    if (fuel.time > 0) {
      const std::string burn =
          fuel.time == 1 ? tr("1 second") : tr("@1 seconds", {engine::fmt_plain(fuel.time)});
      out += tr(pick(noun, "This block can serve as a smelting fuel with a burning time of @1.",
                     "This tool can serve as a smelting fuel with a burning time of @1.",
                     "This item can serve as a smelting fuel with a burning time of @1."),
                {burn});
      // What stays behind is named only if there is something and it differs from the item burnt.
      // The list is tested for being empty first, because front() needs an element.
      if (!after.empty() && !after.front().is_empty() &&
          after.front().get_name() != data.itemstring)
        out += tr(" Using it as fuel turns it into: @1.",
                  {display_description(after.front().get_name())});
      newline(out);
    }
  }
  newline2(out);
  out += factoid_custom(cid, "misc", data);
  newline2(out);
  // With the setting on everybody sees the item string; otherwise only players with the "give" or
  // "debug" privilege do.
  if (core_factoid_on("itemstring") &&
      (settings.itemstring || s.commands().has_priv(playername, "give") ||
       s.commands().has_priv(playername, "debug")))
    out += tr("Itemstring: \"@1\"", {data.itemstring});
  return out;
}

// The hand has no item string to draw, so its wield image is used. For other items an image given
// with the entry goes before the item's own picture. Air and entries without a definition get no
// picture.
std::string DocItems::entry_image(const DocItemsEntryData& data) const {
  if (data.itemstring == "air" || !data.def) return "";
  engine::FormBuilder f;
  // One unit left of the entry's end, so that the picture of width 1 ends at its edge.
  const double x = Doc::FORMSPEC.ENTRY_END_X - 1, y = Doc::FORMSPEC.ENTRY_START_Y;
  if (data.itemstring.empty())
    f.image(x, y, 1, 1, data.def->wield_image);
  else if (!data.image.empty())
    f.image(x, y, 1, 1, data.image);
  else
    f.itemimage(x, y, 1, 1, data.itemstring);
  return f.text();
}

}  // namespace survival
