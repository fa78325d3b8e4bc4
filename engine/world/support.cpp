/*
 * Finds blocks that have lost what holds them up and turns them into falling entities or dropped
 * items. Both walkers, around and column, call check_single_support, which runs the installed
 * check; the default one reads traits per content id, tries falling, then attachment. A true
 * result means the cell changed, and the walkers use it to decide where to look next, so a
 * replacement check has to report its changes.
 */
#include "engine/world/support.h"

#include <deque>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"

namespace engine {

Support::Support(Server& server) : server_(server) {
  // Installing the default through the setter means support_check() yields a callable from the
  // start, so the first wrapper has something to call.
  set_support_check([this](v3i pos) { return default_support_check(pos); });
}

void Support::refresh() {
  traits_.refresh(server_.registry(), [](const NodeDef& def, ContentId id) {
    Traits t;
    t.falling = def.group("falling_node") > 0;
    t.attached = def.group("attached_node") > 0;
    t.blocks_movement = def.blocks_movement;
    t.defined = id != kIdUnknown;
    t.wallmounted = def.state_mode == StateMode::Wallmount;
    t.colour_wall = def.state_mode == StateMode::ColourWallmount;
    return t;
  });
}

bool Support::check_single_support(v3i pos) {
  return check_ ? check_(pos) : default_support_check(pos);
}

void Support::set_support_check(SupportCheck fn) {
  if (!fn) {
    server_.engine_log(LogLevel::Warning, "set_support_check: an empty check is ignored");
    return;
  }
  check_ = std::move(fn);
  check_owner_.replace(server_.log(), server_.current_package());
}

bool Support::default_support_check(v3i pos) {
  // Has to come before traits_ is indexed; fall() and drop_attached() rely on it.
  refresh();
  const ContentId id = server_.map().get_id(pos);
  if (id == kIdIgnore) return false;
  const Traits& t = traits_[id];
  // A block in both groups that can fall never reaches the attached rule; one that cannot fall
  // still gets its turn there.
  if (t.falling && fall(pos, id)) return true;
  if (t.attached && drop_attached(pos, id)) return true;
  return false;
}

bool Support::fall(v3i pos, ContentId id) {
  const ContentId below = server_.map().get_id(pos + v3i{0, -1, 0});
  if (below == kIdIgnore) return false;
  const Traits& b = traits_[below];
  if (!b.defined || b.blocks_movement) return false;
  return convert_to_falling(pos, id);
}

bool Support::spawn_falling_block(v3i pos) {
  refresh();
  const ContentId id = server_.map().get_id(pos);
  if (id == kIdIgnore || id == kIdAir) return false;
  return convert_to_falling(pos, id);
}

bool Support::convert_to_falling(v3i pos, ContentId id) {
  Map& map = server_.map();
  const Node node{server_.registry().content_name(id), 0, map.get_state(pos)};
  const BlockMeta* meta = map.find_meta(pos);
  // The table is taken before the cell is cleared, and a block without metadata hands over the
  // table of an empty BlockMeta.
  const Value meta_table = meta ? meta->to_table() : BlockMeta().to_table();
  // The entity first: when it cannot be added the block stays where it is.
  if (!server_.entities().spawn_falling_block(v3f(pos), node, meta_table)) {
    server_.engine_log(LogLevel::Warning,
                       "support check: no falling block entity for " + node.name);
    return false;
  }
  // Clearing waits until the entity exists; done earlier, a failed spawn would leave the block in
  // place without its metadata and timer.
  if (Section* s = map.loaded_section(section_of(pos))) {
    const int32_t i = cell_index(pos);
    s->meta.erase(i);
    s->timers.erase(i);
    s->modified = true;
  }
  return map.swap_block(pos, Node{"air", 0, 0});  // no handlers; light and liquids follow
}

bool Support::drop_attached(v3i pos, ContentId id) {
  Map& map = server_.map();
  const Traits& t = traits_[id];
  const uint8_t state = map.get_state(pos);
  v3i dir{0, -1, 0};
  if (t.wallmounted) dir = wallmount_to_dir(state);
  // The higher bits are not part of the direction: state 43 gives 43 & 7 = 3.
  if (t.colour_wall) dir = wallmount_to_dir(state & 7);
  const ContentId support = map.get_id(pos + dir);
  if (support == kIdIgnore || traits_[support].blocks_movement) return false;

  const Node node{server_.registry().content_name(id), 0, state};
  PlayerLink* link = server_.entities().player_link();
  // Without a player link the list is empty and the block goes without leaving items.
  const std::vector<std::string> drops =
      link ? link->drops_for(node, "") : std::vector<std::string>{};
  if (!map.remove_block(pos)) return false;
  for (const std::string& d : drops)
    server_.entities().spawn_item(v3f(pos), server_.registry().make_stack(d));
  return true;
}

bool Support::check_support_around(v3i pos) {
  // Cells may be queued repeatedly, because a later change nearby can take away support that an
  // earlier check found. Three changes make 7 + 3 * 6 = 25 checks before the queue runs dry.
  std::deque<v3i> fifo;
  fifo.push_back(pos);
  for (const v3i& d : kFaceDirs) fifo.push_back(pos + d);
  bool changed = false;
  for (size_t checks = 0; !fifo.empty() && checks < kMaxChecksAround; ++checks) {
    const v3i p = fifo.front();
    fifo.pop_front();
    if (!check_single_support(p)) continue;
    changed = true;
    for (const v3i& d : kFaceDirs) fifo.push_back(p + d);
  }
  return changed;
}

bool Support::check_support_column(v3i pos) {
  Map& map = server_.map();
  bool changed = false;
  for (v3i p = pos; map.in_limits(p) && check_single_support(p); p += v3i{0, 1, 0}) changed = true;
  return changed;
}

}  // namespace engine
