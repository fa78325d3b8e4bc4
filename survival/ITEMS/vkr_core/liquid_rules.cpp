// The world rules of liquids and plant columns: lava meeting water, flowing water washing
// blocks away and flowing lava burning them, cactus and sugar cane growth, and the canes
// that come down when the block under them is dug.
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/queries.h"
#include "engine/world/support.h"
#include "survival/ITEMS/vkr_core/cactus_cane.h"
#include "survival/ITEMS/vkr_core/liquids.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

constexpr v3i kUp{0, 1, 0};
constexpr v3i kDown{0, -1, 0};
constexpr double kResultGain = 0.25;
constexpr double kHearing = 16;
constexpr int kColumnHeight = 3;

void play_at(engine::Server& s, const char* sound, v3i pos) {
  engine::SoundParams at;
  at.pos = engine::v3f(pos);
  at.distance = kHearing;
  s.screens().play_sound(engine::SoundSpec{sound, kResultGain, 1.0}, at);
}

bool horizontal_face(v3i d) { return d.y == 0 && (d.x == 0) != (d.z == 0); }

// Lava at pos meets the water blocks of the 3x3x3 box around it; every water block is
// judged against the lava's kind as read at the start.
void lava_cooling(Game& game, v3i pos, const engine::Node& node) {
  engine::Server& s = game.server();
  const engine::NodeDef* lava = s.registry().block(node.name);
  if (!lava) return;
  const bool source = lava->liquid.kind == engine::LiquidKind::Source;
  const engine::AreaMatches water =
      s.queries().find_in_area(pos - v3i{1, 1, 1}, pos + v3i{1, 1, 1}, {"group:water"});
  for (const v3i w : water.positions) {
    const v3i d = w - pos;
    const bool below = d == kDown, above = d == kUp, beside = horizontal_face(d);
    if (below) {
      s.map().set_block(w, engine::Node{"vkr_core:stone", 0, 0});
      play_at(s, "fire_extinguish_flame", w);
      continue;
    }
    const char* result = nullptr;
    if (source && (above || beside)) {
      result = "vkr_core:obsidian";
    } else if (!source && beside) {
      result = "vkr_core:cobble";
    } else if (!source && above) {
      const engine::NodeDef* wdef = s.registry().block(s.map().get_block(w).name);
      if (wdef && wdef->liquid.kind == engine::LiquidKind::Flowing) result = "vkr_core:cobble";
    }
    if (!result) continue;
    s.map().set_block(pos, engine::Node{result, 0, 0});
    play_at(s, "fire_extinguish_flame", pos);
  }
}

// Runs `effect` on pos once for every neighbour (-X, +X, -Z, +Z, +Y) of group `group` that
// flows into it: any such block above, a source beside, or a flowing block beside whose
// state byte lies above 8 minus its range and below 9.
template <class Effect>
void flow_test(Game& game, v3i pos, const char* group, Effect effect) {
  engine::Server& s = game.server();
  constexpr v3i kNeighbours[] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}};
  for (const v3i d : kNeighbours) {
    const engine::Node n = s.map().get_block(pos + d);
    if (n.name == "ignore") continue;
    const engine::NodeDef* def = s.registry().block(n.name);
    if (!def || def->group(group) == 0) continue;
    bool flows = d.y > 0 || def->liquid.kind == engine::LiquidKind::Source;
    if (!flows && def->liquid.kind == engine::LiquidKind::Flowing) {
      const int range = def->liquid.range;
      flows = n.state > 8 - range && n.state < 9;
    }
    if (flows) effect(pos);
  }
}

void wash_away(Game& game, v3i pos) {
  engine::Server& s = game.server();
  const engine::Node node = s.map().get_block(pos);
  if (node.name == "air" || node.name == "ignore") return;
  const std::vector<std::string> drops = s.interact().drops_for(node, "");
  s.map().remove_block(pos);
  for (const std::string& item : drops) {
    if (item.empty()) continue;
    engine::Pcg32& r = s.random();
    const engine::v3f offset{r.next_float() * 0.5 - 0.25, r.next_float() * 0.5 - 0.25,
                             r.next_float() * 0.5 - 0.25};
    s.entities().spawn_item(engine::v3f(pos) + offset, s.registry().make_stack(item));
  }
}

void burn_away(Game& game, v3i pos) {
  engine::Server& s = game.server();
  s.map().remove_block(pos);
  play_at(s, "builtin_item_lava", pos);
  s.support().check_single(pos);
}

// The height of the column of `name` from pos upward, counted up to `limit`; `top` gets
// the last counted cell.
int column(engine::Map& map, v3i pos, const char* name, int limit, v3i& top) {
  int count = 0;
  top = pos - kUp;
  for (v3i p = pos; count < limit && map.get_block(p).name == name; p = p + kUp) {
    ++count;
    top = p;
  }
  return count;
}

void grow_cactus(Game& game, v3i pos) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  if (s.registry().group_rating(map.get_block(pos + kDown).name, "sand") == 0) return;
  v3i top;
  if (column(map, pos, kCactus, kColumnHeight + 1, top) >= kColumnHeight) return;
  if (map.get_block(top + kUp).name == "air") map.set_block(top + kUp, engine::Node{kCactus, 0, 0});
}

void grow_reeds(Game& game, v3i pos) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const v3i soil = pos + kDown;
  if (s.registry().group_rating(map.get_block(soil).name, "soil_sugarcane") == 0) return;
  if (!s.queries().find_near(soil, 1, {"group:water", "group:frosted_ice"})) return;
  v3i top;
  if (column(map, pos, kReeds, kColumnHeight, top) >= kColumnHeight) return;
  if (map.get_block(top + kUp).name == "air") map.set_block(top + kUp, engine::Node{kReeds, 0, 0});
}

// After any dig: every cane standing above the dug cell comes down as an item.
void drop_canes_above(Game& game, v3i pos) {
  engine::Server& s = game.server();
  for (v3i p = pos + kUp; s.map().get_block(p).name == kReeds; p = p + kUp) {
    s.map().remove_block(p);
    s.entities().spawn_item(engine::v3f(p), s.registry().make_stack(kReeds));
  }
}

}  // namespace

void load_liquid_rules(Game& game) {
  engine::Server& s = game.server();
  VkrCore& core = *game.vkr_core;
  core.grow_cactus = [&game](v3i pos, const engine::Node&) { grow_cactus(game, pos); };
  core.grow_reeds = [&game](v3i pos, const engine::Node&) { grow_reeds(game, pos); };
  struct Row {
    const char* label;
    const char* nodes;
    const char* neighbours;
    double interval;
    int chance;
    void (*action)(Game&, v3i, const engine::Node&);
  };
  const Row rows[] = {
      {kLavaCoolingRule, "group:lava", "group:water", 1, 1, lava_cooling},
      {kWashAwayRule, "group:dig_by_water", "group:water", 1, 1,
       [](Game& g, v3i pos, const engine::Node&) {
         flow_test(g, pos, "water", [&g](v3i p) { wash_away(g, p); });
       }},
      {kLavaBurnRule, "group:destroy_by_lava_flow", "group:lava", 1, 1,
       [](Game& g, v3i pos, const engine::Node&) {
         flow_test(g, pos, "lava", [&g](v3i p) { burn_away(g, p); });
       }},
      {kCactusGrowthRule, kCactus, "group:sand", 25, 10,
       [](Game& g, v3i pos, const engine::Node& n) { g.vkr_core->grow_cactus(pos, n); }},
      {kReedsGrowthRule, kReeds, "group:soil_sugarcane", 25, 10,
       [](Game& g, v3i pos, const engine::Node& n) { g.vkr_core->grow_reeds(pos, n); }},
  };
  for (const Row& row : rows) {
    engine::TimedRule r;
    r.label = row.label;
    r.nodes = {row.nodes};
    r.neighbors = {row.neighbours};
    r.interval = row.interval;
    r.chance = row.chance;
    r.catch_up = true;
    r.action = [&game, action = row.action](v3i pos, const engine::Node& node, int, int) {
      action(game, pos, node);
    };
    s.rules().register_timed_rule(std::move(r));
  }
  s.hooks().dig_block.push_back([&game](v3i pos, const engine::Node&, const engine::ObjectRef&) {
    drop_canes_above(game, pos);
  });
}

}  // namespace survival
