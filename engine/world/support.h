// The replaceable support check for falling and attached blocks.
// Part of the engine's surface for games.
#pragma once

#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/core/replaceable.h"
#include "engine/world/id_table.h"

namespace engine {

class Server;

// One support check: true when it changed the block at pos.
using SupportCheck = std::function<bool(v3i pos)>;

// The support check, run by digs, placements, liquid changes and the falling block's
// landing (never by set_block, swap_block or remove_block themselves).
//
// The default rule:
//  - falling: a block of group falling_node whose block below is not "ignore", has a
//    definition and does not block movement: its metadata table is taken, the cell becomes
//    air without handlers (metadata and timer cleared), and an entity of the kind registered
//    as "platform:falling_block" is added at pos and gets take_block(node, meta_table);
//  - attached: a block of group attached_node whose support (the neighbour in its wall-mount
//    direction for wall-mount modes, else the block below) is neither "ignore" nor a block
//    that blocks movement: remove_block(pos) (handlers run), and each of its drops for the
//    bare hand becomes a dropped item at pos.
class Support {
 public:
  static constexpr size_t kMaxChecksAround = 10000;

  explicit Support(Server& server);
  Support(const Support&) = delete;
  Support& operator=(const Support&) = delete;

  // The current check at one cell.
  bool check_single_support(v3i pos);
  // Replaces the check; a wrapper keeps the previous one (support_check()) and calls it
  // first. An empty function is refused.
  void set_support_check(SupportCheck fn);
  SupportCheck support_check() const { return check_; }
  // The platform's own rule, whatever check is installed.
  bool default_support_check(v3i pos);

  // Turns the block at pos into a falling block entity as the falling rule does, whatever
  // lies below; false when the cell is not loaded or holds air.
  bool spawn_falling_block(v3i pos);

  // pos and its six neighbours (+Y, -Y, +X, -X, +Z, -Z) first in first out; every check that
  // changes something adds that cell's six neighbours; at most kMaxChecksAround checks.
  // True when anything changed.
  bool check_support_around(v3i pos);
  // pos and upward while each check changes something. True when anything changed.
  bool check_support_column(v3i pos);

  // Shorter names used by the interaction code.
  bool check_around(v3i pos) { return check_support_around(pos); }
  bool check_single(v3i pos) { return check_single_support(pos); }

 private:
  struct Traits {
    bool falling = false;
    bool attached = false;
    bool blocks_movement = true;
    bool defined = false;
    bool wallmounted = false;  // the state byte is a wall mount
    bool colour_wall = false;  // bits 0-2 of the state byte are a wall mount
  };
  void refresh();
  bool fall(v3i pos, ContentId id);
  bool convert_to_falling(v3i pos, ContentId id);
  bool drop_attached(v3i pos, ContentId id);

  Server& server_;
  SupportCheck check_;
  SlotOwner check_owner_{"support check"};
  IdTable<Traits> traits_;
};

}  // namespace engine
