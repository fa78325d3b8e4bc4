// The chorus detachment: after a dig, every chorus body beside the dug cell that no longer
// touches end stone is dug, part by part, as a dig by nobody.
//
// Digging a part runs its own after-dig handler, which starts the detachment again from
// that part. Those searches would only reach the rest of the same body, which is being dug
// anyway, so the parts being dug are not searched from again; any other start that comes up
// while a body is dug waits in a list and is walked after it. Nothing nests, however large
// the body, and every body is dug in the order its search found it.
#include <array>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// The six face neighbours in the order the searches visit them.
constexpr std::array<v3i, 6> kNeighbours = {v3i{0, 1, 0},  v3i{0, 0, 1}, v3i{-1, 0, 0},
                                            v3i{0, 0, -1}, v3i{1, 0, 0}, v3i{0, -1, 0}};

}  // namespace

std::optional<std::vector<v3i>> VkrEnd::detached_body(v3i start) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  std::vector<v3i> body;
  std::unordered_set<uint64_t> seen{engine::pos_key(start)};
  std::deque<v3i> queue{start};
  while (!queue.empty()) {
    const v3i cell = queue.front();
    queue.pop_front();
    const std::string name = map.get_block(cell).name;
    if (name == vkr_end::kEndStone) return std::nullopt;
    if (reg.group_rating(name, vkr_end::kChorusGroup) != 1) continue;
    body.push_back(cell);
    for (const v3i& d : kNeighbours)
      if (seen.insert(engine::pos_key(cell + d)).second) queue.push_back(cell + d);
  }
  return body;
}

void VkrEnd::detach_around(v3i start) {
  engine::Interact& interact = game_.server().interact();
  for (const v3i& d : kNeighbours) {
    const std::optional<std::vector<v3i>> body = detached_body(start + d);
    if (!body || body->empty()) continue;
    for (const v3i& part : *body) digging_.insert(engine::pos_key(part));
    for (const v3i& part : *body) interact.dig_block(part);
    for (const v3i& part : *body) digging_.erase(engine::pos_key(part));
  }
}

void VkrEnd::detach_chorus_plant(v3i start) {
  if (detaching_) {
    if (!digging_.count(engine::pos_key(start))) pending_starts_.push_back(start);
    return;
  }
  detaching_ = true;
  pending_starts_.push_back(start);
  while (!pending_starts_.empty()) {
    const v3i next = pending_starts_.front();
    pending_starts_.pop_front();
    detach_around(next);
  }
  detaching_ = false;
}

}  // namespace survival
