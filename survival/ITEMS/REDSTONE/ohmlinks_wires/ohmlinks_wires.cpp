// The wire blocks, their shape update and the redstone item's alias and cooking recipe.
#include "survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h"

#include <array>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;

namespace ohmlinks_wires {

// The suffix matters beyond the name: the shape update finds out whether a wire is powered by
// looking for "_off" in it. Code "10000000" with on set gives "ohmlinks:wire_10000000_on".
std::string wire_name(const std::string& code, bool on) {
  return "ohmlinks:wire_" + code + (on ? "_on" : "_off");
}

// The list is built on the first call and then shared. Each n is read as four base-3 digits, one
// per side, lowest digit first, which gives 3^4 = 81 codes, and n = 0 puts the dot first.
const std::vector<std::string>& shape_codes() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> out;
    // Each side: no arm, an arm, or an arm and a climb.
    for (int n = 0; n < 81; ++n) {
      // Characters 0 to 3 are the arms toward +X, +Z, -X and -Z; characters 4 to 7 are the climbs
      // on the same sides. For n = 5 the digits are 2, 1, 0, 0, which gives "11001000": an arm and
      // a climb on +X, an arm on +Z.
      std::string code = "00000000";
      int rest = n;
      for (int side = 0; side < 4; ++side, rest /= 3) {
        int s = rest % 3;
        if (s >= 1) code[side] = '1';
        // A digit of 2 has already set the arm one line up, so no code has a climb without its
        // arm.
        if (s == 2) code[side + 4] = '1';
      }
      out.push_back(code);
    }
    return out;
  }();
  return codes;
}

}  // namespace ohmlinks_wires

namespace {

constexpr const char* kDot = "00000000";

// Fourteen offsets: the six faces, then the four sides one level up and one level down. Level
// diagonals such as (1, 0, 1) are absent, so wires that touch at a corner do not link. The same
// list serves as the conductor rules and as the search pattern of the shape update.
ohmlinks::RuleList wire_rules() {
  using ohmlinks::make_rule;
  return Value::list(
      {make_rule(-1, 0, 0, true), make_rule(1, 0, 0, true), make_rule(0, -1, 0, true),
       make_rule(0, 1, 0, true), make_rule(0, 0, -1, true), make_rule(0, 0, 1, true),
       make_rule(1, 1, 0), make_rule(1, -1, 0), make_rule(-1, 1, 0), make_rule(-1, -1, 0),
       make_rule(0, 1, 1), make_rule(0, -1, 1), make_rule(0, 1, -1), make_rule(0, -1, -1)});
}

// The boxes of a shape: flat strips from the floor, climbs standing against the sides.
std::vector<engine::Box> shape_boxes(const std::string& code) {
  // Heights count from the block's centre, so the floor is at -0.5. The value w is half a strip's
  // width: a strip is 2/16 wide and 1/64 thick.
  const float floor = -0.5f, flat = -0.5f + 1.0f / 64, w = 1.0f / 16;
  if (code == kDot) return {{{-0.5f, floor, -0.5f}, {0.5f, flat, 0.5f}}};
  std::vector<engine::Box> boxes = {{{-w, floor, -w}, {w, flat, w}}};
  // Arm strips toward +X, +Z, -X, -Z.
  const std::array<engine::Box, 4> arms = {{{{w, floor, -w}, {0.5f, flat, w}},
                                            {{-w, floor, w}, {w, flat, 0.5f}},
                                            {{-0.5f, floor, -w}, {-w, flat, w}},
                                            {{-w, floor, -0.5f}, {w, flat, -w}}}};
  // A climb starts 1/16 above the floor and ends 1/64 above the cell's top, which is the height of
  // the upper surface of a wire lying one level up, so the two meet.
  const float low = floor + 1.0f / 16, top = 0.5f + 1.0f / 64, thick = 1.0f / 16;
  const std::array<engine::Box, 4> climbs = {{{{0.5f - thick, low, -w}, {0.5f, top, w}},
                                              {{-w, low, 0.5f - thick}, {w, top, 0.5f}},
                                              {{-0.5f, low, -w}, {-0.5f + thick, top, w}},
                                              {{-w, low, -0.5f}, {w, top, -0.5f + thick}}}};
  // The sides go round in order, so i and (i + 1) % 4 are at right angles; the modulo pairs -Z (3)
  // with +X (0).
  for (int i = 0; i < 4; ++i) {
    if (code[i] == '1') boxes.push_back(arms[i]);
    if (code[i + 4] == '1') boxes.push_back(climbs[i]);
    // Two arms at right angles meet in a wider centre square.
    if (code[i] == '1' && code[(i + 1) % 4] == '1')
      boxes.push_back({{-2 * w, floor, -2 * w}, {2 * w, flat, 2 * w}});
  }
  return boxes;
}

engine::NodeDef common_def(const std::string& code) {
  engine::NodeDef d;
  // The leading colon is not part of the final name: wire_name and the lookups use the name
  // without it.
  d.name = ":ohmlinks:wire_" + code;
  d.drawtype = "nodebox";
  engine::NodeBox box;
  box.type = engine::NodeBox::Type::Fixed;
  box.fixed = shape_boxes(code);
  d.box = box;
  engine::NodeBox selection;
  selection.type = engine::NodeBox::Type::Fixed;
  // The selection is a flat slab over the whole cell for each shape, so a thin strip can be
  // pointed at anywhere on the floor.
  selection.fixed = {{{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f + 1.0f / 16, 0.5f}}};
  d.selection_box = selection;
  d.carries_light = true;
  d.sunlight_passes = true;
  d.blocks_movement = false;
  d.ground_content = false;
  // Whatever its shape or power, a dug wire gives back the off dot, the one wire that serves as an
  // item.
  d.drop = engine::Drop(ohmlinks_wires::wire_name(kDot, false));
  d.sounds = VkrSounds::node_sound_defaults();
  d.groups = {{"dig_immediate", 3}, {"ohmlink_conductor_craftable", 1}, {"attached_node", 1},
              {"dig_by_water", 1},  {"destroy_by_lava_flow", 1},        {"dig_by_piston", 1}};
  // Set in the common part, so that both the off and the on block carry the mark that is_wire
  // reads.
  ohmlinks_wires::kWire.set(d, true);
  return d;
}

constexpr v3i kFaces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Works out wire shapes from the neighbours. Its const methods fill lookup caches, hence the
// mutable members. One instance is shared by the hook for as long as the hook exists.
class WireShapes {
 public:
  explicit WireShapes(Ohmlink& o) : o_(o), rules_(wire_rules()) {}

  const ohmlinks::RuleList& rules() const { return rules_; }

  // Remembers one name and its answer, and only once the server has started, since definitions can
  // still change before that. An unknown name is no wire.
  bool is_wire(const std::string& name) const {
    engine::Server& s = o_.server();
    // Once the server runs the definitions stay: the last answer serves the same name.
    if (s.started() && memo_known_ && name == memo_name_) return memo_wire_;
    const engine::NodeDef* d = s.registry().block(name);
    const bool wire = d && ohmlinks_wires::kWire.get(*d);
    if (s.started()) {
      memo_name_ = name;
      memo_wire_ = wire;
      memo_known_ = true;
    }
    return wire;
  }

  // Whether the block at p is a wire, by content id (every block placed, dug or moved asks
  // this of its neighbours).
  bool is_wire_at(v3i p) const {
    engine::Server& s = o_.server();
    const engine::ContentId id = o_.content_id_at(p);
    // Before the start, or for an id the registry does not know, the answer comes from the block's
    // name and is not stored by id.
    if (!s.started() || !s.registry().is_known_id(id)) return is_wire(s.map().get_block(p).name);
    // The table grows on demand and new entries start as unknown. With 200 entries, id 500 grows
    // it to 501; that id is then looked up by name once and read from the table afterwards.
    if (id >= wire_by_id_.size()) wire_by_id_.resize(id + 1, -1);
    if (wire_by_id_[id] < 0) wire_by_id_[id] = is_wire(s.registry().content_name(id)) ? 1 : 0;
    return wire_by_id_[id] == 1;
  }

  // Does the block at n link to p?
  bool links(v3i n, v3i p) const {
    Node block = o_.server().map().get_block(n);
    // A block without a signal definition has no rules and never gives a wire an arm.
    if (!o_.signal_of(block.name)) return false;
    ohmlinks::RuleList rules =
        is_wire(block.name) ? rules_ : Ohmlink::flattenrules(o_.get_any_rules(&block));
    // It is the neighbour's rules that decide, not those of p. A wire at (5, 25, 8) has the rule
    // (-1, -1, 0), which leads to (4, 24, 8), so it links to a wire there.
    for (const Value& r : rules.list_items())
      if (n + ohmlinks::rule_offset(r) == p) return true;
    return false;
  }

  // Rebuilds the shape from nothing, so arms toward vanished neighbours disappear. The caller must
  // know that p holds a wire, because the block there is overwritten. A linking wire at (1, 1, 0)
  // gives "10001000"; one at (-1, -1, 0) gives "00100000", an arm without a climb.
  void recompute(v3i p) const {
    engine::Map& map = o_.server().map();
    std::string code = kDot;
    for (const Value& r : rules_.list_items()) {
      v3i d = ohmlinks::rule_offset(r);
      if (!links(p + d, p)) continue;
      int side = d.x == 1 ? 0 : d.z == 1 ? 1 : d.x == -1 ? 2 : d.z == -1 ? 3 : -1;
      // Straight up and straight down have neither an x nor a z step, so a link there changes
      // nothing.
      if (side < 0) continue;
      code[side] = '1';
      if (d.y == 1) code[side + 4] = '1';
    }
    // The power state is read from the old name and kept; a reshape must not switch the wire on or
    // off.
    bool off = map.get_block(p).name.find("_off") != std::string::npos;
    map.set_block(p, Node{ohmlinks_wires::wire_name(code, !off), 0, 0});
  }

  // `block` and the map at p are looked at separately, so the neighbours are still reshaped by the
  // rules of `block` when p already holds something else. Neighbours get recompute and not update,
  // so a change does not spread along the trail.
  void update(v3i p, const Node& block) const {
    if (is_wire_at(p)) recompute(p);
    ohmlinks::RuleList rules;
    if (is_wire(block.name)) {
      rules = rules_;
    } else if (o_.signal_of(block.name)) {
      rules = Ohmlink::flattenrules(o_.get_any_rules(&block));
    } else if (o_.is_opaque(block.name)) {
      // Its input and output rules alike are the six faces.
      for (v3i f : kFaces)
        if (is_wire_at(p + f)) recompute(p + f);
      return;
    }
    // A block that is neither wire, signal component nor opaque leaves the rules unset, and no
    // neighbour needs a look.
    if (!rules.is_table()) return;
    for (const Value& r : rules.list_items()) {
      v3i n = p + ohmlinks::rule_offset(r);
      if (is_wire_at(n)) recompute(n);
    }
  }

 private:
  Ohmlink& o_;
  ohmlinks::RuleList rules_;
  // Indexed by content id: 1 is a wire, 0 is not.
  mutable std::vector<int8_t> wire_by_id_;  // -1 not yet known
  mutable std::string memo_name_;
  mutable bool memo_wire_ = false, memo_known_ = false;
};

// Registers the off and on block of one shape. The inner apply functions capture by value, so they
// do not depend on this call's locals.
void register_wire(Ohmlink& o, const std::string& code, const ohmlinks::RuleList& rules) {
  const bool dot = code == kDot;
  engine::NodeDef common = common_def(code);
  auto variant = [&](bool on) {
    auto apply = [code, rules, dot, on](engine::NodeDef& d) {
      ohmlinks::SignalDef s;
      // Each block names its counterpart, the off wire its on block and the on wire its off block,
      // both with the same code, so switching power keeps the shape.
      s.conductor =
          ohmlinks::Conductor{.state = on ? "on" : "off",
                              .rules = {rules, {}},
                              .onstate = on ? "" : ohmlinks_wires::wire_name(code, true),
                              .offstate = on ? ohmlinks_wires::wire_name(code, false) : "",
                              .states = {}};
      ohmlinks::kOhmlinks.set(d, s);
      // Both states use the same textures; the larger value lays a stronger red over them.
      const int tint = on ? 192 : 128;
      const std::string colour = "^[colorize:#FF0000:" + std::to_string(tint);
      if (dot) {
        d.tiles = {"redstone_redstone_dust_dot.png" + colour,
                   "redstone_redstone_dust_dot.png" + colour,
                   "blank.png",
                   "blank.png",
                   "blank.png",
                   "blank.png"};
      } else {
        // Dot and both lines form a cross, so one image does for all shapes with arms, and the
        // boxes decide which parts are seen. The parentheses limit the rotation to the second
        // line, while the colour covers the whole.
        std::string face =
            "redstone_redstone_dust_dot.png^redstone_redstone_dust_line0.png^("
            "redstone_redstone_dust_line1.png^[transformR90)" +
            colour;
        std::string side = "redstone_redstone_dust_line0.png" + colour;
        d.tiles = {face, face, side, side, side, side};
      }
      if (!on) d.groups["craftitem"] = 1;
      // Of the 162 blocks, just the off dot stays in the creative inventory.
      if (on || !dot) d.groups["not_in_creative_inventory"] = 1;
      if (dot && !on) {
        d.description = "Redstone";
        d.inventory_image = d.wield_image = "redstone_redstone_dust.png";
        doc_items::kLongdesc.set(
            d, std::string("Redstone is a versatile conductive mineral which transmits redstone "
                           "power. It can be placed on the ground as a trail. A redstone trail "
                           "can be in two states: Powered or not powered. A powered redstone "
                           "trail will power (and thus activate) adjacent redstone components. "
                           "Redstone power can be received from various redstone components, "
                           "such as a block of redstone or a button. Redstone power is used to "
                           "activate numerous mechanisms, such as redstone lamps or pistons."));
        doc_items::kUsagehelp.set(
            d, std::string("Place redstone on the ground to build a redstone trail. The trails "
                           "will connect to each other automatically and it can also go over "
                           "hills. Read the help entries on the other redstone components to "
                           "learn how redstone components interact."));
      } else {
        const char* what = dot ? (on ? "Powered Redstone Spot (@1)" : "Redstone Trail (@1)")
                               : (on ? "Powered Redstone Trail (@1)" : "Redstone Trail (@1)");
        std::string text = what;
        // All four texts contain the placeholder, so the search succeeds; the on block of
        // "10100000" becomes "Powered Redstone Trail (10100000)".
        text.replace(text.find("@1"), 2, code);
        d.description = text;
        doc_items::kCreateEntry.set(d, false);
      }
    };
    return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
  };
  o.register_node(common.name, common, variant(false), variant(true));
}

}  // namespace

// Gives 81 * 2 - 1 = 161 pairs; the off dot is left out because it is the entry the others point
// to.
std::vector<std::pair<std::string, std::string>> wire_help_aliases() {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string dot = ohmlinks_wires::wire_name(kDot, false);
  for (const std::string& code : ohmlinks_wires::shape_codes())
    for (bool on : {false, true})
      if (on || code != kDot) out.emplace_back(dot, ohmlinks_wires::wire_name(code, on));
  return out;
}

void load_ohmlinks_wires(Game& game) {
  engine::Server& server = game.server();
  Ohmlink& o = *game.ohmlink;
  // Held by a shared pointer because the hook registered below keeps using it after this function
  // returns.
  auto shapes = std::make_shared<WireShapes>(o);
  for (const std::string& code : ohmlinks_wires::shape_codes())
    register_wire(o, code, shapes->rules());
  o.register_autoconnect_hook("wire",
                              [shapes](v3i pos, const Node& block) { shapes->update(pos, block); });
  server.registry().register_alias("ohmlinks:redstone", ohmlinks_wires::wire_name(kDot, false));
  // The recipe names its result by the alias registered just before; the cooking time is 10.
  server.crafting().register_craft(
      engine::CraftRecipe::cooking("ohmlinks:redstone", "vkr_core:stone_with_redstone", 10));
  if (game.doc)  // the variants have no help entry of their own
    for (const auto& [entry, alias] : wire_help_aliases())
      game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace survival
