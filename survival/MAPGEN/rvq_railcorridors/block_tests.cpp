// The block tests of the corridor builder: ground, rail surface, platform need and the
// buildable set, over block properties indexed by content id.
#include <memory>
#include <string>
#include <vector>

#include "engine/map/cell_reader.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/MAPGEN/rvq_railcorridors/props.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/game.h"

namespace survival {

using engine::ContentId;
using engine::v3i;

void RvqRailcorridors::index_blocks() {
  engine::Server& s = game_.server();
  engine::Registry& reg = s.registry();
  // The Props object is made once and refilled in place, so references that callers hold stay
  // valid across a rebuild.
  if (!props_) props_ = std::make_unique<Props>();
  Props& p = *props_;
  const size_t n = reg.block_count();
  p.bits.assign(n, 0);
  p.falling.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const auto id = static_cast<ContentId>(i);
    // Skipped ids keep zero bits, so an unknown or ignored cell counts as neither ground nor
    // walkable, and set_id refuses to change it.
    if (id == engine::kIdUnknown || id == engine::kIdIgnore) continue;
    const engine::NodeDef* def = reg.block_of(id);
    if (!def) continue;
    uint8_t b = Props::kDefined;
    // Air is ground without being walkable: corridors may be dug through caves, yet IsGround still
    // rejects an air cell.
    if (id == engine::kIdAir || def->is_ground_content()) b |= Props::kGround;
    if (id != engine::kIdAir && def->blocks_movement) b |= Props::kWalkable;
    if (def->is_liquid()) b |= Props::kLiquid;
    if (!def->box || def->box->type == engine::NodeBox::Type::Regular) b |= Props::kFullCube;
    if (def->group("attached_node") != 0) b |= Props::kAttached;
    if (def->group("falling_node") != 0) b |= Props::kFallingGroup;
    p.bits[i] = b;
    // Only a group value of exactly 1 counts here, while the bit above takes any non-zero value: 2
    // sets the bit but leaves this 0.
    p.falling[i] = static_cast<uint8_t>(def->group("falling_node") == 1 ? 1 : 0);
  }
  p.dirt = id_of(nodes.dirt);
  p.chest = id_of(nodes.chest);
  p.rail = id_of(nodes.rail);
  p.torch_floor = id_of(nodes.torch_floor);
  p.torch_wall = id_of(nodes.torch_wall);
  p.cobweb = id_of(nodes.cobweb);
  p.spawner = id_of(nodes.spawner);
  // id_at and set_id compare this count with the registry's and index again when the two differ.
  p.block_count = n;
  reader_ = std::make_unique<engine::CellReader>(s.map());
}

ContentId RvqRailcorridors::id_of(const std::string& name) {
  engine::Registry& reg = game_.server().registry();
  // Empty and unregistered names become kIdUnknown, which set_id refuses to place.
  if (name.empty() || !reg.block(name)) return engine::kIdUnknown;
  return reg.content_id(name);
}

ContentId RvqRailcorridors::id_at(v3i p) {
  if (!props_ || props_->block_count != game_.server().registry().block_count()) index_blocks();
  return reader_->id(p);
}

bool RvqRailcorridors::IsGround(v3i p) {
  const ContentId id = id_at(p);
  return props_->ground(id) && props_->walkable(id) && !props_->liquid(id);
}

bool RvqRailcorridors::IsRailSurface(v3i p) {
  const ContentId id = id_at(p);
  if (!props_->walkable(id) || !props_->full_cube(id)) return false;
  // Without the first test, a cell that reads as kIdUnknown would equal an unregistered rail and
  // be refused.
  return props_->rail == engine::kIdUnknown || id_at(p + v3i{0, 2, 0}) != props_->rail;
}

// The pair says whether q needs a platform and whether the block below it is a falling one. Stone
// below gives {false, false}, sand {true, true}, air over stone {true, false}, and air over dirt
// {false, false}. A block that is not ground never asks for a platform.
std::pair<bool, bool> RvqRailcorridors::NeedsPlatform(v3i q) {
  const ContentId below = id_at(q - v3i{0, 1, 0});
  const ContentId below2 = id_at(q - v3i{0, 2, 0});
  if (!props_->ground(below)) return {false, false};
  const bool falling = props_->falling_block(below);
  const bool unsupported = !props_->walkable(below) && below2 != props_->dirt;
  return {unsupported || falling, falling};
}

bool RvqRailcorridors::set_id(v3i p, ContentId id, uint8_t state, bool check_above,
                              bool can_replace_rail) {
  // This comes before the reference below is taken, since props_ is null until the first indexing.
  if (!props_ || props_->block_count != game_.server().registry().block_count()) index_blocks();
  const Props& pr = *props_;
  if (id == engine::kIdUnknown) return false;
  if (check_above) {
    const ContentId above = id_at(p + v3i{0, 1, 0});
    if (!pr.defined(above) || pr.attached(above)) return false;
    if (pr.liquid(above) && above != pr.cobweb) return false;
  }
  const ContentId here = id_at(p);
  // Blocks that are not ground stay as they are, apart from cobwebs and the two torches; a rail
  // gives way only when the caller allows it.
  const bool settable = (pr.ground(here) && !pr.liquid(here)) ||
                        (here != engine::kIdUnknown &&
                         (here == pr.cobweb || here == pr.torch_wall || here == pr.torch_floor)) ||
                        (can_replace_rail && pr.rail != engine::kIdUnknown && here == pr.rail);
  if (!settable) return false;
  // Air over air changes nothing (no metadata, no handlers): most of a dig through a cave.
  if (here == engine::kIdAir && id == engine::kIdAir) return true;
  return game_.server().map().set_block(p, id, state);
}

bool RvqRailcorridors::SetNodeIfCanBuild(v3i p, const std::string& block, uint8_t state,
                                         bool check_above, bool can_replace_rail) {
  return set_id(p, id_of(block), state, check_above, can_replace_rail);
}

}  // namespace survival
