// The block functions of the package (lava cooling, digging the block above, falling
// blocks) and the lava-cooling rules that call them.
#include "tutorial/default/block_rules.h"

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

constexpr double kCoolGain = 0.25;

}  // namespace

// The new block is written with both bytes at 0, so nothing of the lava's state carries over into
// the stone or obsidian.
void Default::set_cooled(engine::v3i pos, const char* result) {
  engine::Server& s = game_.server();
  s.map().set_block(pos, engine::Node{result, 0, 0});
  engine::SoundParams at;
  at.pos = engine::v3f(pos);
  s.screens().play_sound({"default_cool_lava", kCoolGain, 1.0}, at);
}

void Default::cool_lava_flowing(engine::v3i pos) { set_cooled(pos, "default:stone"); }
void Default::cool_lava_source(engine::v3i pos) { set_cooled(pos, "default:obsidian"); }

// Compares the block above with the node passed in, not with what the map holds at pos, so it also
// works once pos has been emptied. Without a digger nothing happens.
void Default::dig_up(engine::v3i pos, const engine::Node& node, const engine::ObjectRef& digger) {
  if (!digger) return;
  engine::Server& s = game_.server();
  const engine::v3i above = pos + engine::v3i{0, 1, 0};
  const engine::Node up = s.map().get_block(above);
  if (up.name == node.name) s.interact().run_on_dig(above, up, digger);
}

// True if the entity was created; a null result from the spawn becomes false.
bool Default::spawn_falling_node(engine::v3f p, const std::string& nodename) {
  return game_.server().entities().spawn_falling_block(p, engine::Node{nodename, 0, 0},
                                                       engine::Value()) != nullptr;
}

// Both actions keep the raw pointer d, so game.default_ has to be set before this call and must
// live as long as the rules can run.
void register_lava_rules(Game& game) {
  Default* d = game.default_.get();
  engine::Rules& rules = game.server().rules();
  // Flowing lava first.
  engine::TimedRule flowing;
  flowing.label = "default:lava_flowing cooling";
  flowing.nodes = {"default:lava_flowing"};
  // Both water blocks carry this group, so a source or flowing water is enough.
  flowing.neighbors = {"group:water"};
  flowing.interval = 1;
  // With a chance of 1 no matching block is skipped at random, so lava next to water cools on the
  // first run of the rule.
  flowing.chance = 1;
  flowing.action = [d](engine::v3i pos, const engine::Node&, int, int) {
    d->cool_lava_flowing(pos);
  };
  rules.register_timed_rule(std::move(flowing));
  engine::TimedRule source;
  source.label = "default:lava_source cooling";
  source.nodes = {"default:lava_source"};
  source.neighbors = {"group:water"};
  source.interval = 1;
  source.chance = 1;
  source.action = [d](engine::v3i pos, const engine::Node&, int, int) { d->cool_lava_source(pos); };
  rules.register_timed_rule(std::move(source));
}

}  // namespace tutorial
