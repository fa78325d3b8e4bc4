// The item help's interface `doc.sub.items`: the help fields that item packages set in
// their definitions, the shared texts and switches, the factoid registry, and the parts of
// an item's help page (header, tool and block bodies, footer, picture).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "survival/HELP/doc_items/doc_items_fields.h"

namespace survival {

class Game;

// What an item's entry hands its page builder.
struct DocItemsEntryData {
  std::string longdesc, usagehelp, image;
  std::string itemstring;  // "" for the bare hand
  const engine::ItemDef* def = nullptr;
};

class DocItems {
 public:
  // Shared long descriptions for the item packages.
  struct Temp {
    std::string deco, build, craftitem, eat, eat_bad, rotate_node;
  };
  struct Settings {
    bool friendly_group_names = false;
    bool itemstring = false;  // the item-name line for every player
  };
  // A factoid: a text about an item ("" for nothing).
  using FactoidGenerator =
      std::function<std::string(const std::string& itemstring, const engine::ItemDef& def)>;
  struct Factoid {
    FactoidGenerator fgen;
    std::string ftype;  // the slot
  };

  explicit DocItems(Game& game);

  Temp temp;
  Settings settings;

  // true for "nodes", "tools" and "craftitems"; false with no category (the factoid goes
  // to all three); nothing for any other category.
  std::optional<bool> register_factoid(const std::optional<std::string>& category_id,
                                       const std::string& ftype, FactoidGenerator fgen);
  void disable_core_factoid(const std::string& name);
  bool core_factoid_on(const std::string& name) const { return !forbidden_.count(name); }
  void add_friendly_group_names(const std::map<std::string, std::string>& names);
  void add_notable_groups(const std::vector<std::string>& groups);
  std::string get_group_name(const std::string& group) const;
  std::string get_entry_name(const std::string& itemname) const;
  // The item's description for the help: "Unknown item (@1)" (logged) when it is not
  // registered, the item name when it has no description.
  std::string display_description(const std::string& itemname) const;

  // Page parts.
  std::string factoids_header(const DocItemsEntryData& data, const std::string& cid) const;
  std::string factoids_footer(const DocItemsEntryData& data, const std::string& playername,
                              const std::string& cid) const;
  std::string factoid_custom(const std::string& cid, const std::string& ftype,
                             const DocItemsEntryData& data) const;
  std::string factoid_toolcaps(const engine::ToolProfile* tool, bool show_uses) const;
  std::string tool_body(const DocItemsEntryData& data) const;
  std::string block_body(const DocItemsEntryData& data) const;
  std::string factoid_mining_node(const engine::NodeDef& def) const;
  std::string factoid_drops(const std::string& itemstring, const engine::NodeDef& def) const;
  std::string entry_image(const DocItemsEntryData& data) const;

  const std::set<std::string>& mininggroups() const { return mininggroups_; }

  // The three categories and their entries.
  void register_categories();
  // The entries of every eligible item, and the dig and notable groups (once, when every
  // package has loaded).
  void gather_descs();
  std::string build_page(const engine::Value& data, const std::string& playername,
                         const std::string& cid) const;
  // The order of the tools' entries: true when the entry a comes before b.
  bool tool_before(const std::string& eid_a, const std::string& eid_b) const;

  // Reveals an item's entry to the player; false for an empty name or an unknown item.
  bool reveal_item(const std::string& playername, const std::string& itemname);
  void reveal_items_in_inventory(engine::Player& player);
  // The poll of every player's main list (every 8 s of steps).
  void poll(double dtime);
  void register_reveal_hooks();

 private:
  std::string tr(std::string_view text, std::initializer_list<std::string> args = {}) const;

  Game& game_;
  std::map<std::string, std::string> groupdefs_;
  std::set<std::string> mininggroups_;
  std::set<std::string> miscgroups_;
  std::map<std::string, std::string> item_name_overrides_;
  std::set<std::string> forbidden_;
  std::map<std::string, std::vector<Factoid>> factoid_generators_;
  double poll_timer_ = 0;
};

// The text operations of the help pages.
namespace doc_items {
// One line break unless the text is empty or ends with one.
void newline(std::string& text);
// Nothing for an empty text; else the text ends with two line breaks.
void newline2(std::string& text);
std::string scrub_newlines(std::string text);
}  // namespace doc_items

// Creates `doc.sub.items` with its shared texts and switches (after `doc`).
void load_doc_items(Game& game);

}  // namespace survival
