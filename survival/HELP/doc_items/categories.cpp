// The item help's three categories: their page builder, the order of the tools, the
// entries gathered once every package has loaded, and the reveal of items that players
// meet (dig, punch, place, craft, eat, inventory, carrying them).
#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/inventory.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

// Compared with the summed step times in poll(), so it is in the same unit as dtime.
constexpr double kPollInterval = 8;

// The strings must match the ids in register_categories and those used by gather_descs, or
// reveal_item would mark entries in a category that does not hold them.
const char* category_of(const engine::ItemDef& def) {
  if (def.kind == engine::ItemKind::Block) return "nodes";
  if (def.kind == engine::ItemKind::Tool) return "tools";
  return "craftitems";
}

// What the tool sort compares of a tool with dig abilities.
struct DigSummary {
  size_t count = 0;
  std::string first_group;
  double uses = 0;
  double min_time = 0;
};

DigSummary summarize(const engine::ToolProfile& tool) {
  DigSummary s;
  s.count = tool.dig.size();
  if (tool.dig.empty()) return s;
  // Safe to dereference because the empty case returned above. Group name and uses come from this
  // first ability alone, while min_time looks at them all.
  const auto& [group, first] = *tool.dig.begin();
  s.first_group = group;
  // Each level multiplies the uses by three, so 20 uses at max_level 2 count as 20 × 9 = 180.
  s.uses = first.uses * std::pow(3.0, first.max_level);
  bool any_short = false;
  double min = 0;
  bool have = false;
  for (const auto& [g, ability] : tool.dig) {
    // One ability with no more than a single rated time sets min_time to 0 for the whole tool,
    // which puts it ahead of tools with a measured time in tool_before.
    if (ability.times.size() <= 1) any_short = true;
    for (const auto& [rating, time] : ability.times) {
      // The time is shared out over the levels, with at least 1 as divisor: 3 seconds at max_level
      // 2 count as 1.5, at level 0 as 3.
      const double t = time / std::max(ability.max_level, 1);
      if (!have || t < min) min = t;
      have = true;
    }
  }
  s.min_time = any_short ? 0 : min;
  return s;
}

double durability_number(const engine::ItemDef& def) {
  // Durability may also be given as something other than a number; that sorts as 0, after the
  // positive numbers.
  const engine::Value v = doc_items::kDurability.get(def);
  return v.is_number() ? v.as_number() : 0;
}

}  // namespace

// The order runs: bare hand, tools that dig, tools with a profile but no digging, items without a
// profile by falling durability, and unregistered names. It serves as a sorting comparison, so
// equal entries must give false in both directions; keep that when adding a rule.
bool DocItems::tool_before(const std::string& eid_a, const std::string& eid_b) const {
  if (eid_a == eid_b) return false;
  if (eid_a.empty()) return true;
  if (eid_b.empty()) return false;
  const engine::Registry& reg = game_.server().registry();
  const engine::ItemDef* a = reg.item(eid_a);
  const engine::ItemDef* b = reg.item(eid_b);
  if (!a || !b) return a && !b;
  if (a->tool.has_value() != b->tool.has_value()) return a->tool.has_value();
  if (!a->tool) return durability_number(*a) > durability_number(*b);
  const bool dig_a = !a->tool->dig.empty(), dig_b = !b->tool->dig.empty();
  if (dig_a != dig_b) return dig_a;
  // Two tools that dig nothing count as equal here, so neither is placed before the other.
  if (!dig_a) return false;
  const DigSummary sa = summarize(*a->tool), sb = summarize(*b->tool);
  // Fewer dig groups come first, which puts specialised tools ahead of those that dig many kinds.
  if (sa.count != sb.count && std::max(sa.count, sb.count) > 1) return sa.count < sb.count;
  // Times and uses are compared between tools of the same first group: the faster one leads, and
  // at equal times the longer lasting one. Different groups go by name.
  if (sa.first_group == sb.first_group) {
    if (sa.min_time != sb.min_time) return sa.min_time < sb.min_time;
    return sa.uses > sb.uses;
  }
  return sa.first_group < sb.first_group;
}

std::string DocItems::build_page(const engine::Value& data, const std::string& playername,
                                 const std::string& cid) const {
  engine::FormBuilder f;
  if (!data.is_table()) {
    f.label(0, 1, tr("NO DATA AVALIABLE!"));
    return f.text();
  }
  DocItemsEntryData d;
  d.itemstring = data.get("itemstring").as_string();
  d.longdesc = data.get("longdesc").as_string();
  d.usagehelp = data.get("usagehelp").as_string();
  d.image = data.get("image").as_string();
  // The entry stores strings, not a pointer, so the definition is looked up each time the page is
  // built. It can come back null, which block_body accepts.
  d.def = game_.server().registry().item(d.itemstring);
  // Miscellaneous items have no body of their own; their page is the header and footer with the
  // shared factoids.
  std::string text = factoids_header(d, cid);
  if (cid == "nodes")
    text += block_body(d);
  else if (cid == "tools")
    text += tool_body(d);
  text += factoids_footer(d, playername, cid);
  f.append(entry_image(d));
  f.append(game_.doc->widgets.text(text, Doc::FORMSPEC.ENTRY_START_X, Doc::FORMSPEC.ENTRY_START_Y,
                                   Doc::FORMSPEC.ENTRY_WIDTH - 1.2, Doc::FORMSPEC.ENTRY_HEIGHT));
  return f.text();
}

void DocItems::register_categories() {
  Doc& doc = *game_.doc;
  struct Row {
    const char* id;
    const char* name;
    const char* description;
  };
  const Row rows[] = {
      {"nodes", "Blocks",
       "Item reference of blocks and other things which are capable of occupying space"},
      {"tools", "Tools and weapons", "Item reference of all wieldable tools and weapons"},
      {"craftitems", "Miscellaneous items",
       "Item reference of items which are neither blocks, tools or weapons (esp. crafting "
       "items)"},
  };
  for (const Row& row : rows) {
    Doc::CategoryDef def;
    def.name = tr(row.name);
    def.description = tr(row.description);
    // Entries start hidden, which is why the reveal hooks below exist; an entry whose hidden flag
    // is set in gather_descs departs from this.
    def.hide_entries_by_default = true;
    const std::string cid = row.id;
    // cid is copied into the closure because it ends with this loop pass. The closure also holds
    // this, so the DocItems object must outlive the category.
    def.build_formspec = [this, cid](const engine::Value& data, const std::string& player) {
      return build_page(data, player, cid);
    };
    if (cid == "tools") {
      def.sorting = "function";
      def.sorting_function = [this](const std::string& a, const Doc::EntryDef&,
                                    const std::string& b,
                                    const Doc::EntryDef&) { return tool_before(a, b); };
    }
    doc.add_category(row.id, def);
  }
}

// Must run once all items and recipes are registered, since it reads them a single time. The first
// pass collects the groups that the pages later explain or filter by; the second creates one entry
// per described item in the categories from register_categories.
void DocItems::gather_descs() {
  engine::Server& s = game_.server();
  const engine::Registry& reg = s.registry();
  Doc& doc = *game_.doc;
  for (const engine::ItemDef* def : reg.registered_items()) {
    if (def->tool)
      for (const auto& [group, ability] : def->tool->dig) mininggroups_.insert(group);
    for (const engine::RecipeInfo& recipe : s.crafting().recipes_for(def->name))
      for (const auto& [cell, input] : recipe.items)
        if (input.rfind("group:", 0) == 0) {
          std::string list = input.substr(6);
          size_t at = 0;
          // An input may name several groups: "group:a,b" yields "a" and "b". Without a further
          // comma, the oversized length makes substr stop at the end. The <= lets a trailing comma
          // give a last empty name, as substr at exactly size() is valid.
          while (at <= list.size()) {
            const size_t comma = list.find(',', at);
            miscgroups_.insert(list.substr(at, comma - at));
            if (comma == std::string::npos) break;
            at = comma + 1;
          }
        }
    if (const auto* node = dynamic_cast<const engine::NodeDef*>(def))
      for (const std::string& j : node->joins)
        if (j.rfind("group:", 0) == 0) miscgroups_.insert(j.substr(6));
  }
  // These keys are the ones build_page reads back, so a renamed key has to change in both places.
  const auto entry_data = [](const engine::ItemDef& def, const std::string& longdesc) {
    engine::Value data = engine::Value::table();
    data.set("itemstring", def.name);
    data.set("longdesc", longdesc);
    data.set("usagehelp", doc_items::kUsagehelp.get(def));
    data.set("image", doc_items::kImage.get(def));
    return data;
  };
  // The bare hand.
  if (const engine::ItemDef* hand = reg.item("");
      hand && doc_items::kCreateEntry.get(*hand, true)) {
    // Stored before the next lines read it as the entry's title; block_body also takes the hand's
    // name from this map.
    if (doc_items::kEntryName.has(*hand))
      item_name_overrides_[""] = doc_items::kEntryName.get(*hand);
    Doc::EntryDef e;
    e.name = doc_items::scrub_newlines(item_name_overrides_[""]);
    e.hidden = doc_items::kHidden.get(*hand, false);
    const std::string longdesc =
        doc_items::kLongdesc.has(*hand)
            ? doc_items::kLongdesc.get(*hand)
            : tr("Whenever you are not wielding any item, you use the hand which acts as a tool "
                 "with its own capabilities. When you are wielding an item which is not a "
                 "mining tool or a weapon it will behave as if it would be the hand.");
    engine::Value data = engine::Value::table();
    data.set("itemstring", "");
    data.set("longdesc", longdesc);
    e.data = data;
    doc.add_entry("tools", "", e);
  }
  const auto add = [&](const engine::ItemDef& def, const char* cid) {
    // The setting has three states. True creates the entry even without a description, false
    // suppresses it, and unset leaves it to whether the item has a description or an entry name,
    // with "ignore" left out.
    const engine::Value forced = doc_items::kCreateEntry.value(def);
    const bool create = (forced.is_bool() && forced.as_bool()) ||
                        ((!def.description.empty() || doc_items::kEntryName.has(def)) &&
                         !(forced.is_bool() && !forced.as_bool()) && def.name != "ignore");
    if (!create) return;
    std::string longdesc = doc_items::kLongdesc.get(def);
    if (def.name == "air" && !doc_items::kLongdesc.has(def))
      longdesc =
          tr("A transparent block, basically empty space. It is usually left behind after "
             "digging something.");
    Doc::EntryDef e;
    e.name = doc_items::scrub_newlines(get_entry_name(def.name));
    // Air can not be collected, so it is shown from the start. An explicit hidden setting is read
    // afterwards and wins over this.
    if (def.name == "air") e.hidden = false;
    const engine::Value hidden = doc_items::kHidden.value(def);
    if (hidden.is_bool()) e.hidden = hidden.as_bool();
    e.data = entry_data(def, longdesc);
    doc.add_entry(cid, def.name, e);
  };
  for (const engine::ItemDef* def : reg.registered_blocks()) add(*def, "nodes");
  for (const engine::ItemDef* def : reg.registered_tools()) add(*def, "tools");
  for (const engine::ItemDef* def : reg.registered_craft_items()) add(*def, "craftitems");
}

// Empty or unregistered names are refused, so callers may pass stack names unchecked. True means
// that the mark was handed to the help system, not that the entry was new to the player.
bool DocItems::reveal_item(const std::string& playername, const std::string& itemname) {
  if (playername.empty() || itemname.empty()) return false;
  const engine::ItemDef* def = game_.server().registry().item(itemname);
  if (!def) return false;
  game_.doc->mark_entry_as_revealed(playername, category_of(*def), itemname);
  return true;
}

void DocItems::reveal_items_in_inventory(engine::Player& player) {
  // Empty slots need no test, as reveal_item ignores an empty name.
  for (const engine::ItemStack& stack : player.inventory().get_list("main"))
    reveal_item(player.name(), stack.get_name());
}

void DocItems::poll(double dtime) {
  poll_timer_ += dtime;
  if (poll_timer_ <= kPollInterval) return;
  for (engine::Player* p : game_.server().players().connected_players())
    reveal_items_in_inventory(*p);
  // The remainder is kept so that the rhythm does not drift: 8.3 leaves 0.3. One very long step of
  // 20 leaves 4 and still causes a single pass.
  poll_timer_ = std::fmod(poll_timer_, kPollInterval);
}

// Call it once, as each call would add another set of hooks. They all hold this, so the object
// must live as long as the server runs them.
void DocItems::register_reveal_hooks() {
  engine::Hooks& hooks = game_.server().hooks();
  hooks.dig_block.push_back(
      [this](engine::v3i, const engine::Node& old, const engine::ObjectRef& digger) {
        // Blocks can be removed without a player, hence the checks. old is used because the place
        // itself may already hold something else, and the inventory is scanned so that what was
        // just dug up is revealed too.
        if (!digger || !digger->is_player() || digger->player_name().empty() || old.name.empty())
          return;
        reveal_item(digger->player_name(), old.name);
        if (engine::Player* p = game_.server().players().player(digger->player_name()))
          reveal_items_in_inventory(*p);
      });
  hooks.punch_block.push_back([this](engine::v3i, const engine::Node& node,
                                     const engine::ObjectRef& puncher,
                                     const engine::PointedThing&) {
    if (puncher && puncher->is_player()) reveal_item(puncher->player_name(), node.name);
  });
  hooks.place_block.push_back([this](engine::v3i, const engine::Node&,
                                     const engine::ObjectRef& placer, const engine::Node&,
                                     const engine::ItemStack& stack, const engine::PointedThing&) {
    // The held item is revealed rather than the block that was set, as the two names can differ.
    if (placer && placer->is_player() && !stack.is_empty())
      reveal_item(placer->player_name(), stack.get_name());
    return false;
  });
  hooks.craft.push_back([this](const engine::ItemStack& result, engine::Player& player,
                               const std::vector<engine::ItemStack>&,
                               engine::Inventory&) -> std::optional<engine::ItemStack> {
    if (!result.is_empty()) reveal_item(player.name(), result.get_name());
    // No replacement is offered, so the crafted result stays as it is.
    return std::nullopt;
  });
  hooks.inventory_action.push_back([this](engine::Player& player, const std::string& action,
                                          engine::Inventory&,
                                          const engine::InventoryActionInfo& info) {
    // Other actions, such as moves within an inventory, reveal nothing here.
    if (action == "put" || action == "take") reveal_item(player.name(), info.stack.get_name());
  });
  hooks.eat.push_back([this](double, const std::string& replace_with, const engine::ItemStack&,
                             const engine::ItemStack& after, const engine::ObjectRef& user,
                             const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    if (!user || !user->is_player() || after.is_empty()) return std::nullopt;
    reveal_item(user->player_name(), after.get_name());
    // An empty replace_with means that nothing is left behind in place of the food.
    if (!replace_with.empty()) reveal_item(user->player_name(), replace_with);
    return std::nullopt;
  });
  // Covers what players already carry when they join, which would otherwise wait for the next
  // poll.
  hooks.join.push_back(
      [this](engine::Player& p, std::optional<double>) { reveal_items_in_inventory(p); });
  // The poll catches items that reach the main inventory without passing through one of the hooks
  // above, at the cost of a short delay.
  game_.server().scheduler().on_step([this](double dtime) { poll(dtime); });
}

}  // namespace survival
