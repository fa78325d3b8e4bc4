// The trapped chest's signal: opening switches it (both halves of a large one) to the open
// family and on, the player who opened it last closing the screen or leaving switches it
// off, and every load switches off what nobody can have open. Also the package loader.
#include <memory>
#include <string>

#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/vkr_chests/chests_internal.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kClosedLeft = "vkr_chests:trapped_chest_left";
constexpr const char* kClosedRight = "vkr_chests:trapped_chest_right";
constexpr const char* kOpenLeft = "vkr_chests:trapped_chest_on_left";
constexpr const char* kOpenRight = "vkr_chests:trapped_chest_on_right";

}  // namespace

void VkrChests::signal(engine::v3i pos, bool on) {
  const auto& fn = on ? receptor_on : receptor_off;
  // The callbacks stay empty when the game has no signal core, and calling an empty std::function
  // would throw.
  if (fn) fn(pos);
}

// Switches the block by its present name. A chest that is already open matches neither branch, so
// it is not signalled again and only the record at the end changes.
void VkrChests::open_trapped(engine::v3i pos, const std::string& player) {
  engine::Map& map = game_.server().map();
  const engine::Node node = map.get_block(pos);
  // Light and state are carried over, because the low two bits of the state are the facing by
  // which the partner half is found, here and again when closing.
  const auto swap = [&](engine::v3i p, const char* name) {
    const engine::Node n = map.get_block(p);
    map.swap_block(p, engine::Node{name, n.light, n.state});
  };
  if (node.name == kTrappedChest) {
    swap(pos, kTrappedChestOn);
    signal(pos, true);
  } else if (node.name == kClosedLeft || node.name == kClosedRight) {
    const bool left = node.name == kClosedLeft;
    auto other =
        VkrUtil::get_double_container_neighbor_pos(pos, node.state & 3, left ? "left" : "right");
    swap(pos, left ? kOpenLeft : kOpenRight);
    signal(pos, true);
    if (other) {
      swap(*other, left ? kOpenRight : kOpenLeft);
      signal(*other, true);
    }
  }
  // One entry per player: a later opening replaces the earlier position.
  open_chests[player] = pos;
}

// Decides by the block found at pos, not by who opened it, so a record whose chest has since been
// dug or already closed changes nothing and gives false.
bool VkrChests::turn_off(engine::v3i pos) {
  engine::Map& map = game_.server().map();
  const engine::Node node = map.get_block(pos);
  const auto swap = [&](engine::v3i p, const char* name) {
    const engine::Node n = map.get_block(p);
    map.swap_block(p, engine::Node{name, n.light, n.state});
    signal(p, false);
  };
  if (node.name == kTrappedChestOn) {
    swap(pos, kTrappedChest);
    return true;
  }
  if (node.name != kOpenLeft && node.name != kOpenRight) return false;
  const bool left = node.name == kOpenLeft;
  swap(pos, left ? kClosedLeft : kClosedRight);
  // Uses the copy of the node read before the swap, whose name and facing still describe the open
  // half.
  auto other =
      VkrUtil::get_double_container_neighbor_pos(pos, node.state & 3, left ? "left" : "right");
  // The partner is switched only if it is the matching open half; a closed half or a different
  // block there is left alone and sends no signal.
  if (other && map.get_block(*other).name == (left ? kOpenRight : kOpenLeft))
    swap(*other, left ? kClosedRight : kClosedLeft);
  return true;
}

void VkrChests::close_trapped(const std::string& player) {
  auto it = open_chests.find(player);
  if (it == open_chests.end()) return;
  // Must come before the erase, which ends the life of the iterator that holds the position.
  turn_off(it->second);
  open_chests.erase(it);
}

void load_vkr_chests(Game& game) {
  engine::Server& s = game.server();
  game.vkr_chests = std::make_unique<VkrChests>(game);
  // The hooks below keep this reference, so the object must stay in place for as long as they can
  // run.
  VkrChests& chests = *game.vkr_chests;
  if (Ohmlink* o = game.ohmlink.get()) {
    chests.receptor_on = [o](engine::v3i pos) { o->receptor_on(pos, o->rules.pplate); };
    chests.receptor_off = [o](engine::v3i pos) { o->receptor_off(pos, o->rules.pplate); };
  }
  register_chests(game);
  register_ender_chest(game);
  register_shulker_boxes(game);
  register_form_update_rule(game);
  s.hooks().form_submit.push_back(
      [&chests](engine::Player& p, const std::string& form, const engine::Fields& fields) {
        // Only the prefix of the screen name is compared. The position in it is not read:
        // close_trapped takes the block from the player's record.
        if (form.rfind("vkr_chests:trapped_chest_", 0) == 0 && fields.count("quit"))
          chests.close_trapped(p.name());
      });
  // A player who leaves may never send the closing "quit", so the chest is closed here as well.
  s.hooks().leave.push_back([&chests](engine::Player& p, bool) { chests.close_trapped(p.name()); });
  engine::LoadRule reset;
  reset.name = "vkr_chests:reset_trapped_chests";
  reset.label = "Close open trapped chests";
  reset.nodes = {kTrappedChestOn, kOpenLeft, kOpenRight};
  // open_chests is not saved, so after a restart no player's closing could switch off a chest that
  // was stored open.
  reset.run_at_every_load = true;
  reset.action = [&s, &chests](engine::v3i pos, const engine::Node&, double) {
    s.log().error("[vkr_chests] an open trapped chest at " + engine::text_of(pos) +
                  " is closed at load");
    // For a large chest this call closes both halves; if the rule then runs for the partner,
    // turn_off finds it closed and does nothing.
    chests.turn_off(pos);
  };
  s.rules().register_load_rule(reset);
}

}  // namespace survival
