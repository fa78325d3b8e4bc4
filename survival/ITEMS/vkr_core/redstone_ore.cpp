// Redstone ore: a punch or a walk-over lights it for a while; every further punch or
// walk-over of the lit ore starts that while anew; then it goes out by itself.
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/stone.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kUnlit = "vkr_core:stone_with_redstone";
constexpr const char* kLit = "vkr_core:stone_with_redstone_lit";

// A swap: the state byte stays and no construct or destruct handler runs.
void swap_to(engine::Server& s, engine::v3i pos, const char* name) {
  engine::Node node = s.map().get_block(pos);
  node.name = name;
  s.map().swap_block(pos, node);
}

void light(engine::Server& s, engine::v3i pos) {
  swap_to(s, pos, kLit);
  s.map().timer(pos).start(kRedstoneOreLitTime);
}

void keep_lit(engine::Server& s, engine::v3i pos) { s.map().timer(pos).start(kRedstoneOreLitTime); }

}  // namespace

void make_redstone_ore(Game& game, engine::NodeDef& def) {
  engine::Server& s = game.server();
  def.on_punch = [&s](engine::v3i pos, const engine::Node&, const engine::ObjectRef&,
                      const engine::PointedThing&) { light(s, pos); };
  def.on_walk_over = [&s](engine::v3i pos, const engine::Node&, const engine::ObjectRef&) {
    light(s, pos);
  };
}

void make_redstone_ore_lit(Game& game, engine::NodeDef& def) {
  engine::Server& s = game.server();
  def.carries_light = true;
  def.light_source = 9;
  // No help entry of its own: it is a help alias of the unlit ore.
  doc_items::kCreateEntry.set(def, false);
  def.on_punch = [&s](engine::v3i pos, const engine::Node&, const engine::ObjectRef&,
                      const engine::PointedThing&) { keep_lit(s, pos); };
  def.on_walk_over = [&s](engine::v3i pos, const engine::Node&, const engine::ObjectRef&) {
    keep_lit(s, pos);
  };
  def.on_timer = [&s](engine::v3i pos, double) {
    swap_to(s, pos, kUnlit);
    return false;
  };
}

}  // namespace survival
