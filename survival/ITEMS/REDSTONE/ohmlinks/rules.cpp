// Rules: the relative positions through which blocks link, the preset lists, and the rule
// arithmetic (rotations, inversion, flattening, the rule groups of multi-state conductors).
#include <cmath>

#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks_internal.h"

namespace survival {

using engine::v3i;
using engine::Value;
using ohmlinks::RuleList;

namespace ohmlinks {

// A link rule is a small table of x, y and z plus an optional spread flag, and a rule list is
// either flat or a list of groups of such rules. Rules are unpacked to a vector, turned or
// negated, and packed again, so inputs are not modified. The presets are filled by make_presets,
// which has to run before the per-direction getters or the neighbour search are used. Group
// numbers found here become the 1-based bit numbers by which multi-state conductors track their
// sections.
Value make_rule(int x, int y, int z, bool spread) {
  Value r = Value::table();
  r.set("x", x);
  r.set("y", y);
  r.set("z", z);
  if (spread) r.set("spread", true);
  return r;
}

v3i rule_offset(const Value& rule) {
  return {static_cast<int32_t>(rule["x"].as_int()), static_cast<int32_t>(rule["y"].as_int()),
          static_cast<int32_t>(rule["z"].as_int())};
}

bool rule_spread(const Value& rule) { return rule["spread"].truthy(); }

// Compares position only: two rules that differ in spread or name still count as equal, so a link
// can be found in a group whatever its flags.
bool rules_equal(const Value& a, const Value& b) {
  return a["x"].as_number() == b["x"].as_number() && a["y"].as_number() == b["y"].as_number() &&
         a["z"].as_number() == b["z"].as_number();
}

}  // namespace ohmlinks

namespace {

// A copy of the rule moved to a new place, keeping `spread` and `name`.
Value moved_rule(const Value& rule, v3i p) {
  Value r = ohmlinks::make_rule(p.x, p.y, p.z, ohmlinks::rule_spread(rule));
  if (rule.has("name")) r.set("name", rule["name"]);
  return r;
}

// Applies turn to the offset of each rule and collects the results in the same order. The result
// is a new table, so a preset can be rotated several ways from one source.
template <class F>
RuleList rotated(const RuleList& rules, F turn) {
  RuleList out = Value::table();
  for (const Value& r : rules.list_items())
    out.push_back(moved_rule(r, turn(ohmlinks::rule_offset(r))));
  return out;
}

// The fourth number of a row is the spread flag; any non-zero value sets it.
RuleList list_of(std::initializer_list<std::array<int, 4>> rows) {
  RuleList out = Value::table();
  for (const auto& r : rows) out.push_back(ohmlinks::make_rule(r[0], r[1], r[2], r[3] != 0));
  return out;
}

// +x, -x, +y, -y, +z, -z; -1 for a vector that is none of the six.
int dir_index(v3i d) {
  // The numbers returned here are positions in buttonlike_dirs and wallmounted_dirs, so this order
  // and the order in make_presets must change together.
  if (d == v3i{1, 0, 0}) return 0;
  if (d == v3i{-1, 0, 0}) return 1;
  if (d == v3i{0, 1, 0}) return 2;
  if (d == v3i{0, -1, 0}) return 3;
  if (d == v3i{0, 0, 1}) return 4;
  if (d == v3i{0, 0, -1}) return 5;
  return -1;
}

}  // namespace

// A quarter turn about the y axis: +x goes to +z, +z to -x. For example (1, 0, 0) becomes (0, 0,
// 1), and a second turn gives (-1, 0, 0).
RuleList Ohmlink::rotate_rules_right(const RuleList& rules) {
  return rotated(rules, [](v3i p) { return v3i{-p.z, p.y, p.x}; });
}
// The reverse of rotate_rules_right: (1, 0, 0) becomes (0, 0, -1).
RuleList Ohmlink::rotate_rules_left(const RuleList& rules) {
  return rotated(rules, [](v3i p) { return v3i{p.z, p.y, -p.x}; });
}
// A quarter turn about the z axis that takes +x to +y and -y to +x; z is untouched.
RuleList Ohmlink::rotate_rules_down(const RuleList& rules) {
  return rotated(rules, [](v3i p) { return v3i{-p.y, p.x, p.z}; });
}
// The reverse of rotate_rules_down: +x goes to -y, and -y to -x.
RuleList Ohmlink::rotate_rules_up(const RuleList& rules) {
  return rotated(rules, [](v3i p) { return v3i{p.y, -p.x, p.z}; });
}

// Lists count from 1. Only the first entry is inspected: a rule has an x, a group of rules does
// not, so a list must not mix the two. The callers here handle an empty list before asking.
bool Ohmlink::is_flat(const RuleList& rules) { return rules[1].has("x"); }

// Removes one level of grouping and keeps the order. A rule that stands in two groups appears
// twice in the result.
RuleList Ohmlink::flattenrules(const RuleList& rules) {
  if (rules.length() == 0) return Value::table();
  if (is_flat(rules)) return rules;
  RuleList out = Value::table();
  for (const Value& group : rules.list_items())
    for (const Value& r : group.list_items()) out.push_back(r);
  return out;
}

// Gives the rule as seen from the other end of the link: (1, -1, 0) becomes (-1, 1, 0). Spread is
// kept, but a name is not carried over.
Value Ohmlink::invertRule(const Value& rule) {
  v3i p = ohmlinks::rule_offset(rule);
  return ohmlinks::make_rule(-p.x, -p.y, -p.z, ohmlinks::rule_spread(rule));
}

// Returns the 1-based number of the first group holding the link's position. Flat and empty lists
// have no groups and give nullopt, as does a link found in none.
std::optional<int> Ohmlink::rule2metaindex(const Value& link, const RuleList& rules) {
  if (rules.length() == 0 || is_flat(rules)) return std::nullopt;
  std::vector<Value> groups = rules.list_items();
  for (size_t g = 0; g < groups.size(); ++g)
    for (const Value& r : groups[g].list_items())
      if (ohmlinks::rules_equal(r, link)) return static_cast<int>(g + 1);
  return std::nullopt;
}

int Ohmlink::rule2bit(const Value& link, const RuleList& rules) {
  if (link.is_nil() || rules.length() == 0 || is_flat(rules)) return 1;
  // A link that is in no group has no bit of its own; the first group answers.
  return rule2metaindex(link, rules).value_or(1);
}

// Selects the rules that belong to the same section as the link. A flat list is one section and
// comes back whole; in a grouped list, an unmatched link yields an empty table.
RuleList Ohmlink::rule2meta(const Value& link, const RuleList& rules) {
  if (rules.length() == 0) return Value::table();
  if (is_flat(rules)) return rules;
  std::optional<int> index = rule2metaindex(link, rules);
  if (!index) return Value::table();
  return rules[*index];
}

std::vector<Ohmlink::Neighbor> Ohmlink::vkr_get_neighbors(v3i pos) const {
  // The offsets of the shared list, read once (every placed and dug block asks).
  if (alldirs_offsets_.empty() || !(alldirs_of_ == rules.alldirs)) {
    // The loop below appends, so without this the offsets of the earlier list would stay in the
    // cache.
    alldirs_offsets_.clear();
    for (const Value& r : rules.alldirs.list_items())
      alldirs_offsets_.push_back({ohmlinks::rule_offset(r), r});
    // Remembers which list the cache was read from, so that replacing rules.alldirs triggers a new
    // read.
    alldirs_of_ = rules.alldirs;
  }
  std::vector<Neighbor> out;
  out.reserve(alldirs_offsets_.size());
  for (const Neighbor& n : alldirs_offsets_) out.push_back({pos + n.pos, n.link});
  return out;
}

// Picks the list whose spread rule points along the block's facing direction; a direction outside
// the six uses the +x list.
RuleList Ohmlink::Rules::buttonlike_get(const engine::Node& block) const {
  int i = dir_index(engine::facing_to_dir(block.state));
  return buttonlike_dirs[i < 0 ? 0 : i];
}

// As buttonlike_get, but a direction outside the six falls back to entry 3, the unrotated floor
// list for -y.
RuleList Ohmlink::Rules::wallmounted_get(const engine::Node& block) const {
  int i = dir_index(engine::wallmount_to_dir(block.state));
  return wallmounted_dirs[i < 0 ? 3 : i];
}

// The preset lists; the direction-dependent ones are rotated once here.
void make_presets(Ohmlink::Rules& r) {
  // The six face neighbours, then the eight positions one step sideways and one step up or down.
  r.default_ = list_of({{0, 0, -1, 0},
                        {1, 0, 0, 0},
                        {-1, 0, 0, 0},
                        {0, 0, 1, 0},
                        {0, 1, 0, 0},
                        {0, -1, 0, 0},
                        {1, 1, 0, 0},
                        {1, -1, 0, 0},
                        {-1, 1, 0, 0},
                        {-1, -1, 0, 0},
                        {0, 1, 1, 0},
                        {0, -1, 1, 0},
                        {0, 1, -1, 0},
                        {0, -1, -1, 0}});
  r.alldirs = list_of(
      {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}});
  r.pplate = list_of(
      {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0}});
  r.buttonlike = list_of(
      {{0, 0, -1, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {1, 0, 0, 1}});
  r.floor = list_of(
      {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0}});
  r.flat = list_of({{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}});
  r.vkr_alldirs_spread = list_of(
      {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}});

  const RuleList& b = r.buttonlike;
  // The base list spreads towards +x, and each entry turns that rule onto the direction of its
  // index. Entry 1 is -x, reached by two right turns: +x to +z to -x.
  r.buttonlike_dirs = {b,
                       Ohmlink::rotate_rules_right(Ohmlink::rotate_rules_right(b)),
                       Ohmlink::rotate_rules_down(b),
                       Ohmlink::rotate_rules_up(b),
                       Ohmlink::rotate_rules_right(b),
                       Ohmlink::rotate_rules_left(b)};
  const RuleList& f = r.floor;
  RuleList up = Ohmlink::rotate_rules_up(f);
  // The base list spreads towards -y, which is entry 3. One up turn moves that rule to -x; from
  // there a second up turn gives +y, a left turn +z and a right turn -x to -z.
  r.wallmounted_dirs = {Ohmlink::rotate_rules_down(f),  up,
                        Ohmlink::rotate_rules_up(up),   f,
                        Ohmlink::rotate_rules_left(up), Ohmlink::rotate_rules_right(up)};
}

}  // namespace survival
