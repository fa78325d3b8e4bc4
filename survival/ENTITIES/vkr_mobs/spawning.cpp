// Natural spawning: each spawn rule is a timed block rule whose action tests the spot in a
// fixed order (the cheap tests first, the blocks last) and adds the creature above the
// matched block when every test passes.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/pos_text.h"
#include "engine/core/text.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/light.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

// A player within this many blocks of the spawn cell refuses the spawn.
constexpr double kPlayerTooClose = 10;
// Both bounds are on the 0 to 24000 scale that spawn_action makes from the clock. They are
// exclusive, so exactly 4500 or 19500 still counts as night.
constexpr double kDayStart = 4500;
constexpr double kDayEnd = 19500;

std::string pos_text(engine::v3f p) { return engine::pos_to_text({p.x, p.y, p.z}); }

// The cells a box needs along one axis: their offsets from the spawn cell and whether the
// width is even (the creature then stands on the border between two cells).
struct Span {
  int from = 0, to = 0;
  bool even = false;
};

// The cell count is the width rounded up, at least 1. An odd count is centred on the spawn cell: 3
// gives -1 to 1. An even count has one cell more on the positive side: a width of 1.8 rounds up to
// 2 and gives 0 to 1, and 4 gives -1 to 2.
Span span_of(double lo, double hi) {
  const int w = std::max(1, static_cast<int>(std::ceil(hi - lo)));
  if (w % 2 == 1) return {-(w / 2), w / 2, false};
  return {-(w / 2 - 1), w / 2, true};
}

// "chance" or "chance,limit": each part that reads as a number replaces the call's value.
void apply_setting(const std::string& text, double& chance, int& aoc) {
  const size_t comma = text.find(',');
  const std::string_view first = engine::trim(std::string_view(text).substr(0, comma));
  if (std::optional<double> n = engine::parse_decimal(first)) chance = *n;
  if (comma == std::string::npos) return;
  std::string_view second = std::string_view(text).substr(comma + 1);
  // Text after a second comma is dropped, and a fraction in the limit is cut off by the cast.
  second = engine::trim(second.substr(0, second.find(',')));
  if (std::optional<double> n = engine::parse_decimal(second)) aoc = static_cast<int>(*n);
}

}  // namespace

void Mobs::spawn_specific(const std::string& name, const std::vector<std::string>& nodes,
                          const std::vector<std::string>& neighbors, int min_light, int max_light,
                          double interval, double chance, int aoc, int min_height, int max_height,
                          std::optional<bool> day_toggle,
                          std::function<void(Mob&, engine::v3f pos)> on_spawn) {
  if (!mobs_spawn) return;
  engine::Server& s = server();
  // The setting's key is the creature's name itself. It is read before the rule is built, so its
  // values win over the call's, and a chance of zero leaves no rule registered.
  if (std::optional<std::string> setting = s.settings().get(name)) {
    apply_setting(*setting, chance, aoc);
    if (chance == 0) {
      s.log().warning("[mobs] " + name + " has spawning disabled");
      return;
    }
    s.log().action("[mobs] Chance setting for " + name + " changed to " +
                   engine::fmt_plain(chance) + " (total: " + std::to_string(aoc) + ")");
  }

  // The rule is shared because the action below outlives this call: copies of the action then
  // point at one record.
  auto rule = std::make_shared<MobSpawn>();
  *rule = MobSpawn{.name = name,
                   .nodes = nodes,
                   .neighbors = neighbors,
                   .min_light = min_light,
                   .max_light = max_light,
                   .interval = interval,
                   .chance = chance,
                   .active_object_count = aoc,
                   .min_height = min_height,
                   .max_height = max_height,
                   .day_toggle = day_toggle,
                   .on_spawn = std::move(on_spawn)};
  engine::TimedRule timed;
  timed.label = name + " spawning";
  timed.nodes = nodes;
  timed.neighbors = neighbors;
  timed.interval = interval;
  // The lower bound is applied before rounding down, so the result is at least 1. With a scale of
  // 2.5, a chance of 0.1 gives 0.25 and is raised to 1.
  timed.chance = static_cast<int>(std::floor(std::max(1.0, chance * mobs_spawn_chance)));
  timed.catch_up = false;
  // The list of tried names starts empty at each firing, so it bounds one chain of alternatives
  // only. The action holds a bare pointer to this object, which must therefore live as long as the
  // rule.
  timed.action = [this, rule](engine::v3i pos, const engine::Node& node, int, int aoc_wider) {
    std::vector<std::string> tried;
    spawn_action(*rule, rule->name, pos, node, aoc_wider, tried);
  };
  s.rules().register_timed_rule(std::move(timed));
}

void Mobs::spawn(MobSpawn def) {
  spawn_specific(def.name, def.nodes, def.neighbors, def.min_light, def.max_light, def.interval,
                 def.chance, def.active_object_count, def.min_height, def.max_height,
                 def.day_toggle, std::move(def.on_spawn));
}

void Mobs::register_spawn(const std::string& name, const std::vector<std::string>& nodes,
                          int max_light, int min_light, double chance, int active_object_count,
                          int max_height, std::optional<bool> day_toggle) {
  // The light limits change places here: this method takes the maximum first, spawn_specific the
  // minimum.
  spawn_specific(name, nodes, {"air"}, min_light, max_light, 30, chance, active_object_count,
                 -31000, max_height, day_toggle);
}

// Runs for the rule's own creature and, by recursion, for smaller alternatives. Limits, light,
// heights and callback come from the same rule each time; only the name changes.
void Mobs::spawn_action(const MobSpawn& rule, const std::string& name, engine::v3i pos,
                        const engine::Node& node, int aoc_wider, std::vector<std::string>& tried) {
  engine::Server& s = server();
  tried.push_back(name);
  // The refusal text reads this by reference. Early refusals therefore name the matched block, and
  // those after the reassignment below name the cell above it.
  engine::v3f at = engine::v3f(pos);
  auto refuse = [&](const char* reason) {
    s.log().info("Mob spawn of " + name + " at " + pos_text(at) + " failed, " + reason);
  };

  const std::shared_ptr<const MobDef> def = definition(name);
  if (!spawning_mobs.count(name) || !def || !s.entities().entity_kind(name)) {
    s.log().warning("Mob spawn of " + name +
                    " failed, unknown entity or mob is not registered for spawning!");
    return;
  }
  if (spawn_abm_check && spawn_abm_check(pos, node, name)) {
    refuse("spawn check rejected it!");
    return;
  }
  // Two separate limits: all objects in the wider area against the global cap, and creatures of
  // this name against the rule. Reaching a limit is enough, so with a limit of 1 a single creature
  // refuses the next.
  if (aoc_wider >= max_objects_per_block ||
      count_mobs(engine::v3f(pos), name).first >= rule.active_object_count) {
    refuse("too crowded!");
    return;
  }
  // Without a toggle any hour will do; true allows only the day and false only the night.
  if (rule.day_toggle) {
    const double t = s.clock().time_of_day() * 24000;
    const bool day = kDayStart < t && t < kDayEnd;
    if (day && !*rule.day_toggle) {
      refuse("mob needs light!");
      return;
    }
    if (!day && *rule.day_toggle) {
      refuse("mob needs daylight!");
      return;
    }
  }

  const engine::v3i cell = pos + engine::v3i{0, 1, 0};
  at = engine::v3f(cell);
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(at, kPlayerTooClose))
    if (o->is_player()) {
      refuse("player too close!");
      return;
    }
  if (!mobs_spawn_protected && s.interact().is_protected(cell, "")) {
    refuse("position is protected!");
    return;
  }
  if (cell.y > rule.max_height || cell.y < rule.min_height) {
    refuse("out of height limit!");
    return;
  }
  const std::optional<int> light = s.light().light_at(cell);
  if (!light || *light > rule.max_light || *light < rule.min_light) {
    refuse("bad light!");
    return;
  }

  const engine::Box& box = def->collisionbox;
  const Span x = span_of(box.min.x, box.max.x);
  const Span z = span_of(box.min.z, box.max.z);
  // This is the highest offset, not a count: a box 2.7 tall rounds up to 3 cells, offsets 0 to 2.
  // A flat box still tests the spawn cell.
  const int height = std::max(0, static_cast<int>(std::ceil(box.max.y - box.min.y)) - 1);
  for (int dy = 0; dy <= height; ++dy)
    for (int dx = x.from; dx <= x.to; ++dx)
      for (int dz = z.from; dz <= z.to; ++dz) {
        if (!blocks_movement(node_ok(cell + engine::v3i{dx, dy, dz}))) continue;
        refuse("too little space!");
        const std::string& small = def->spawn_small_alternative;
        // A smaller creature needs the spawn cell too, so a blocked one rules it out at once. The
        // search in the tried names ends cycles, such as a kind that names itself.
        if (!small.empty() && !blocks_movement(node_ok(cell)) &&
            std::find(tried.begin(), tried.end(), small) == tried.end()) {
          s.log().info("Trying to spawn smaller alternative mob: " + small);
          spawn_action(rule, small, pos, node, aoc_wider, tried);
        }
        // The first blocking cell settles the outcome, so at most one alternative is started from
        // here.
        return;
      }

  // An even span has no middle cell, so the creature shifts half a block: cells 0 and 1 give 0.5.
  const engine::v3f spawn_pos =
      engine::v3f(cell) + engine::v3f{x.even ? 0.5 : 0.0, 0.5, z.even ? 0.5 : 0.0};
  engine::ObjectRef o = s.entities().spawn_entity(spawn_pos, name);
  if (!o) return;
  s.log().action("Mob spawned: " + name + " at " + pos_text(spawn_pos));
  if (!rule.on_spawn) return;
  if (Mob* m = creature(*o)) rule.on_spawn(*m, spawn_pos);
}

}  // namespace survival
