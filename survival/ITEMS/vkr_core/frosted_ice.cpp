// Frosted ice: every 1.5 s a block ages one stage when it is lit and has few frosted
// neighbours (else only on a 1-in-3 draw); the last stage melts, and that melt ages every
// frosted block around it once.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "engine/world/queries.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ITEMS/vkr_core/ice_snow.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr std::string_view kPrefix = "vkr_core:frosted_ice_";
constexpr int kLastStage = 3;

// The stage of a frosted ice block, absent for any other block.
std::optional<int> stage_of(const std::string& name) {
  if (name.size() != kPrefix.size() + 1 || name.compare(0, kPrefix.size(), kPrefix) != 0)
    return std::nullopt;
  const char c = name.back();
  if (c < '0' || c - '0' > kLastStage) return std::nullopt;
  return c - '0';
}

// Ages the block at pos one stage, melting the last stage: into a water source, or into
// nothing in the Nether. The first melt of a check ages every block of the list once more
// (without spreading further); the melted block's own cell is skipped as it is no frosted
// ice any longer.
void age(Game& game, engine::v3i pos, const std::vector<engine::v3i>& found, bool first_melt) {
  engine::Server& s = game.server();
  engine::Node node = s.map().get_block(pos);
  const std::optional<int> stage = stage_of(node.name);
  if (!stage) return;
  if (*stage < kLastStage) {
    node.name = frosted_ice_name(*stage + 1);
    s.map().swap_block(pos, node);  // no construct handler: the running timer stays
    return;
  }
  const bool nether =
      game.vkr_worlds && game.vkr_worlds->pos_to_dimension(engine::v3f(pos)) == "nether";
  if (nether)
    s.map().remove_block(pos);
  else
    s.map().set_block(pos, engine::Node{"vkr_core:water_source", 0, 0});
  if (!first_melt) return;
  for (const engine::v3i& other : found) age(game, other, found, false);
}

bool check(Game& game, engine::v3i pos) {
  engine::Server& s = game.server();
  const std::optional<int> stage = stage_of(s.map().get_block(pos).name);
  if (!stage) return false;
  const engine::v3i one{1, 1, 1};
  const std::vector<engine::v3i> found =
      s.queries().find_in_area(pos - one, pos + one, {"group:frosted_ice"}).positions;
  const std::optional<int> light = s.light().light_at(pos);
  const bool lit = light && *light > 11 - *stage;
  if ((found.size() < 4 && lit) || s.random().next_int(1, 3) == 1) age(game, pos, found, true);
  // Checked again while the cell still holds frosted ice; a melted block has no more checks.
  if (stage_of(s.map().get_block(pos).name)) s.map().timer(pos).start(kFrostedIceCheck);
  return false;
}

}  // namespace

void make_frosted_ice(Game& game, engine::NodeDef& def) {
  engine::Server& s = game.server();
  def.on_construct = [&s](engine::v3i pos) { s.map().timer(pos).start(kFrostedIceCheck); };
  def.on_timer = [&game](engine::v3i pos, double) { return check(game, pos); };
}

}  // namespace survival
