// Leaf decay (a keeper search within the leaves' `leafdecay` distance, limited by a
// per-second budget and shortened by a keeper cache) and the growth and decay of vines.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/queries.h"
#include "engine/world/support.h"
#include "survival/ITEMS/vkr_core/tree_rules.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// Timed rules remove leaves that no keeper holds and let vines spread or fall.
// register_leaf_and_vine_rules creates the shared LeafDecayState and registers the rules. A leaf
// first tries its remembered keeper, and only then a map search paid from a budget that a step
// callback sets anew. If the search finds nothing, the leaf's drops are spawned, its cell is
// cleared and vines near it are checked again. Vine growth and vine decay both rest on
// check_vines_supported.
constexpr const char* kVine = "vkr_core:vine";
constexpr int kSearchesPerSecond = 5000;
constexpr int kVineCrowd = 5;

// Must name the same blocks as keeper(): the search uses this list, while the cache check uses
// keeper(). A cell that reads "ignore" counts as a keeper, so a leaf that finds one in range
// stays.
const std::vector<std::string> kKeeperNames = {"ignore", "group:tree"};

bool keeper(const engine::Registry& reg, const std::string& name) {
  return name == "ignore" || reg.group_rating(name, "tree") != 0;
}

void update_tables(LeafDecayState& st, const engine::Registry& reg) {
  const size_t n = std::min(reg.block_count(), size_t{engine::kFirstUnknownNameId});
  // The walk over all blocks runs again only when their number changes, not on each leaf visit.
  // Ids past the tables are rated by name instead.
  if (st.tables_for_blocks == n) return;
  st.decay_distance.assign(n, 0);
  st.keeps.assign(n, 0);
  for (size_t id = 0; id < n; ++id) {
    const std::string& name = reg.content_name(static_cast<engine::ContentId>(id));
    st.decay_distance[id] = reg.group_rating(name, "leafdecay");
    st.keeps[id] = keeper(reg, name) ? 1 : 0;
  }
  st.tables_for_blocks = n;
}

// The decay distance of the block at pos, read by its content id when the cell still holds it.
int decay_distance(engine::Server& s, const LeafDecayState& st, v3i pos, const engine::Node& node) {
  const engine::Registry& reg = s.registry();
  const engine::ContentId id = s.map().get_id(pos);
  // The cell may hold another block by now; its id would then give the wrong distance, so the
  // rating comes from the name in node.
  if (id < st.decay_distance.size() && reg.content_name(id) == node.name)
    return st.decay_distance[id];
  return reg.group_rating(node.name, "leafdecay");
}

bool keeps_leaves(const engine::Registry& reg, const LeafDecayState& st, engine::ContentId id) {
  return id < st.keeps.size() ? st.keeps[id] != 0 : keeper(reg, reg.content_name(id));
}

// Drops the vines beside a decayed leaf that hang on nothing any more.
void drop_unsupported_vines(Game& game, v3i pos) {
  engine::Server& s = game.server();
  constexpr v3i kAround[] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, -1}};
  for (const v3i& d : kAround) {
    const v3i p = pos + d;
    const engine::Node n = s.map().get_block(p);
    if (n.name != kVine || check_vines_supported(game, p, n)) continue;
    s.map().remove_block(p);
    s.support().check_around(p);
  }
}

void leaf_decay(Game& game, v3i pos, const engine::Node& node) {
  engine::Server& s = game.server();
  const engine::Registry& reg = s.registry();
  LeafDecayState& st = *game.vkr_core->leafdecay;
  update_tables(st, reg);
  const int d = decay_distance(s, st, pos, node);
  if (d <= 0 || node.state != 0) return;
  if (st.enable_cache) {
    if (auto it = st.trunk_cache.find(pos); it != st.trunk_cache.end()) {
      // Only the keeper's position is remembered, so the block there is read afresh. Once the
      // trunk is gone the entry is dropped and the same visit goes on to a search.
      if (keeps_leaves(reg, st, s.map().get_id(it->second))) return;
      st.trunk_cache.erase(it);
    }
  }
  // Leaves with a valid remembered keeper returned above and cost nothing. With the budget spent,
  // a leaf is left standing, not treated as unkept.
  if (st.allow_accumulator <= 0) return;
  --st.allow_accumulator;
  if (const auto found = s.queries().find_near(pos, d, kKeeperNames)) {
    if (st.enable_cache) st.trunk_cache[pos] = *found;
    return;
  }
  engine::Pcg32& random = s.random();
  for (const std::string& item : s.interact().drops_for(node, "")) {
    const engine::v3f offset{static_cast<float>(random.next_float() - 0.5),
                             static_cast<float>(random.next_float() - 0.5),
                             static_cast<float>(random.next_float() - 0.5)};
    s.entities().spawn_item(engine::v3f(pos) + offset, engine::ItemStack::from_string(item));
  }
  // The leaf has to leave the map before the vines are checked, because check_vines_supported
  // reads this cell and could still accept it as their wall.
  s.map().remove_block(pos);
  s.support().check_around(pos);
  drop_unsupported_vines(game, pos);
}

void remove_vine(engine::Server& s, v3i pos) {
  s.map().remove_block(pos);
  s.support().check_around(pos);
}

int vines_near(engine::Server& s, v3i pos) {
  // The box is 9 by 3 by 9 cells and includes pos itself, so four other vines are enough to reach
  // kVineCrowd.
  return static_cast<int>(
      s.queries().find_in_area(pos - v3i{4, 1, 4}, pos + v3i{4, 1, 4}, {kVine}).positions.size());
}

void vine_growth(Game& game, v3i pos, const engine::Node& node) {
  engine::Server& s = game.server();
  if (!check_vines_supported(game, pos, node)) {
    remove_vine(s, pos);
    return;
  }
  constexpr v3i kDirections[] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  const v3i dir = kDirections[s.random().next(0, 5)];
  const v3i wall = engine::wallmount_to_dir(node.state);
  const v3i target = pos + dir;
  const engine::Node vine{kVine, 0, node.state};
  auto free_on_wall = [&] {
    return s.map().get_block(target).name == "air" &&
           supports_vines(game, s.map().get_block(target + wall).name);
  };
  // Growth downward needs neither a wall nor room in the crowd count, since the new vine has the
  // same state and hangs from this one. The chance is 1 in 6 for the direction times 1 in 2, so 1
  // in 12 per run.
  if (dir.y == -1) {
    if (s.random().next(1, 2) == 1 && s.map().get_block(target).name == "air")
      s.map().set_block(target, vine);
    return;
  }
  if (vines_near(s, pos) >= kVineCrowd) return;
  if (dir.y == 1) {
    if (s.random().next(1, 2) == 1 && free_on_wall()) s.map().set_block(target, vine);
    return;
  }
  if (dir != wall && free_on_wall()) s.map().set_block(target, vine);
}

}  // namespace

bool supports_vines(Game& game, const std::string& name) {
  const engine::NodeDef* def = game.server().registry().block(name);
  if (!def || !def->blocks_movement) return false;
  // A missing box counts as a full cube. Both shapes must be full, so a block with a lowered
  // nodebox holds no vine.
  const auto full = [](const std::optional<engine::NodeBox>& box) {
    return !box || box->type == engine::NodeBox::Type::Regular;
  };
  return full(def->box) && full(def->collision_box);
}

bool check_vines_supported(Game& game, v3i pos, const engine::Node& node) {
  engine::Map& map = game.server().map();
  const v3i dir = engine::wallmount_to_dir(node.state);
  const std::string wall = map.get_block(pos + dir).name;
  if (wall == "ignore" || supports_vines(game, wall)) return true;
  // Only a vine on a side wall may hang from an equal vine above it. A hanging column therefore
  // fails from the top: each lower vine without its own wall loses support when the one above
  // goes.
  if (dir.y != 0) return false;
  const engine::Node above = map.get_block(pos + v3i{0, 1, 0});
  return above.name == "ignore" || (above.name == kVine && above.state == node.state);
}

void register_leaf_and_vine_rules(Game& game) {
  engine::Server& s = game.server();
  VkrCore& core = *game.vkr_core;
  core.leafdecay = std::make_shared<LeafDecayState>();
  core.supports_vines = [&game](const std::string& name) { return supports_vines(game, name); };
  core.check_vines_supported = [&game](v3i pos, const engine::Node& node) {
    return check_vines_supported(game, pos, node);
  };
  std::shared_ptr<LeafDecayState> state = core.leafdecay;
  s.scheduler().on_step([state](double dtime) {
    // The budget is overwritten each step, not added to, so unused searches do not pile up. A step
    // of 0.1 seconds allows 500.
    state->allow_accumulator = static_cast<int64_t>(std::floor(dtime * kSearchesPerSecond));
  });
  struct Row {
    const char* label;
    std::vector<std::string> nodes, neighbors;
    double interval;
    int chance;
    void (*action)(Game&, v3i, const engine::Node&);
  };
  const Row rows[] = {
      {kLeafDecayRule, {"group:leafdecay"}, {"air", "group:liquid"}, 2, 5, leaf_decay},
      {kVinesGrowthRule, {kVine}, {}, 47, 4, vine_growth},
      {kVinesDecayRule,
       {kVine},
       {"air"},
       4,
       8,
       [](Game& g, v3i pos, const engine::Node& node) {
         if (!check_vines_supported(g, pos, node)) remove_vine(g.server(), pos);
       }},
  };
  for (const Row& row : rows) {
    engine::TimedRule r;
    r.label = row.label;
    r.nodes = row.nodes;
    r.neighbors = row.neighbors;
    r.interval = row.interval;
    r.chance = row.chance;
    r.catch_up = true;
    // The action pointer is copied because rows ends with this function; game is held by reference
    // and must outlive the rule.
    r.action = [&game, action = row.action](v3i pos, const engine::Node& node, int, int) {
      action(game, pos, node);
    };
    s.rules().register_timed_rule(std::move(r));
  }
}

}  // namespace survival
