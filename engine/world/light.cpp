#include "engine/world/light.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/light_grids.h"

namespace engine {

namespace {

v3i corner_min(v3i a, v3i b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
v3i corner_max(v3i a, v3i b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

bool alike_in_light(const LightProps& a, const LightProps& b) {
  return a.carries == b.carries && a.sun_passes == b.sun_passes && a.source == b.source;
}

}  // namespace

Light::Light(Server& server) : server_(server) {
  VoxelHooks& hooks = server_.map().voxel_hooks();
  hooks.compute_light = [this](VoxelBuffer& buffer, v3i p1, v3i p2, bool shadow) {
    compute_buffer_light(buffer, p1, p2, shadow);
  };
  // The map's write-back hook does not say which buffer wrote: its set_light floors are not
  // seen here (relight_written_box keeps them when the buffer is at hand).
  hooks.relight_map_box = [this](const VoxelBuffer* buffer, v3i p1, v3i p2) {
    if (buffer)
      relight_written_box(*buffer, p1, p2);
    else
      compute_light(p1, p2, true);
  };
}

void Light::refresh() {
  const bool rebuilt = props_.refresh(server_.registry(), [](const NodeDef& def, ContentId) {
    return LightProps{def.carries_light, def.sunlight_passes,
                      static_cast<uint8_t>(std::clamp(def.light_source, 0, 15))};
  });
  if (!rebuilt) return;
  table_.build(server_.registry());
  water_level_ = 1;
  const std::string text = server_.generator_setting("water_level").value_or("1");
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc() && end == text.data() + text.size())
    water_level_ = v;
  else
    server_.engine_log(LogLevel::Warning,
                       "light: water_level \"" + text + "\" is not a whole number, using 1");
}

const LightProps& Light::props(ContentId id) {
  refresh();
  return props_[id];
}

int Light::water_level() {
  refresh();
  return water_level_;
}

// The day curve of the outdoor sunlight, d = min(t, 1 - t), f = clamp((d - 0.19) / 0.06, 0, 1),
// D = 4 + floor(11 f):
//
//   t   0-0.19  0.20  0.21  0.22  0.23  0.24  0.25-0.75  0.76  0.77  0.78  0.79  0.80  0.81-1
//   D     4       5     7     9    11    13      15       13    11     9     7     5     4
//
// So the open sky gives 15 from 6:00 to 18:00 and 4 at night.
int Light::daylight(double time_of_day) {
  double t = std::isfinite(time_of_day) ? std::fmod(time_of_day, 1.0) : 0.0;
  if (t < 0) t += 1.0;
  const double d = std::min(t, 1.0 - t);
  const double f = std::clamp((d - 0.19) / 0.06, 0.0, 1.0);
  return 4 + static_cast<int>(std::floor(11.0 * f));
}

std::optional<int> Light::light_at(v3i pos) { return light_at(pos, server_.clock().time_of_day()); }

std::optional<int> Light::light_at(v3i pos, double time_of_day) {
  Map& map = server_.map();
  if (!map.in_limits(pos) || !map.loaded_section(section_of(pos))) return std::nullopt;
  const uint8_t byte = map.get_light_byte(pos);
  const int sun = std::max(0, sun_bank(byte) - (15 - daylight(time_of_day)));
  return std::max(block_bank(byte), sun);
}

void Light::compute_light(v3i p1, v3i p2, bool shadow) {
  refresh();
  const v3i lo = corner_min(p1, p2), hi = corner_max(p1, p2);
  MapLightGrid grid(server_.map(), water_level_);
  LightFlood<MapLightGrid> flood(grid, props_, queues_);
  if (!shadow) flood.set_open_sky_above(lo, hi);
  flood.update_box(lo, hi);
}

void Light::set_light(LightLevels levels, v3i p1, v3i p2) {
  const uint8_t byte = levels.byte();
  MapLightGrid grid(server_.map(), water_level());
  grid.for_each_held(corner_min(p1, p2), corner_max(p1, p2), [&](v3i, LightCell& c) {
    if (*c.light != byte) grid.write(c, byte);
  });
}

void Light::block_changed(v3i pos, ContentId old_id, ContentId new_id) {
  if (batch_depth_ > 0) {
    // Noted whatever the change: a later change of the cell may make it differ in light from
    // what it held before the batch, or alike again.
    batch_cells_.push_back({pos, old_id, new_id, static_cast<uint32_t>(batch_cells_.size())});
    return;
  }
  refresh();
  // Blocks alike in light change nothing in the model.
  if (alike_in_light(props_[old_id], props_[new_id])) return;
  MapLightGrid grid(server_.map(), water_level_);
  LightFlood<MapLightGrid> flood(grid, props_, queues_);
  flood.update_cell(pos);
}

void Light::end_batch() {
  if (batch_depth_ == 0 || --batch_depth_ > 0 || batch_cells_.empty()) return;
  refresh();
  std::vector<NotedCell>& cells = batch_cells_;
  MapLightGrid grid(server_.map(), water_level_);
  // The notes of each cell together, in the order they came.
  std::sort(cells.begin(), cells.end(), [](const NotedCell& a, const NotedCell& b) {
    if (a.pos.z != b.pos.z) return a.pos.z < b.pos.z;
    if (a.pos.y != b.pos.y) return a.pos.y < b.pos.y;
    if (a.pos.x != b.pos.x) return a.pos.x < b.pos.x;
    return a.order < b.order;
  });
  // Whether a cell's block now differs in light from the one before the batch. Notes that
  // follow each other (each one's old id the previous one's new id, the last one's new id
  // the block there now) start from the block before the batch. A handler that writes the
  // cell again from inside a write (its construct or after-destruct handler) is noted before
  // the write that called it, so the notes do not follow each other: the block before the
  // batch is then one of the notes' old ids, and the cell counts as changed when any of them
  // differs in light from the block there now. The changed cells move to the front.
  size_t changed = 0;
  v3i lo{}, hi{};
  for (size_t i = 0; i < cells.size();) {
    const v3i pos = cells[i].pos;
    size_t end = i + 1;
    while (end < cells.size() && cells[end].pos == pos) ++end;
    LightCell c;
    if (grid.at(pos, c)) {
      const LightProps& now = props_[c.id];
      bool follow = cells[end - 1].new_id == c.id, any_differs = false;
      for (size_t k = i; k < end; ++k) {
        if (k > i && cells[k].old_id != cells[k - 1].new_id) follow = false;
        if (!alike_in_light(props_[cells[k].old_id], now)) any_differs = true;
      }
      if (follow ? !alike_in_light(props_[cells[i].old_id], now) : any_differs) {
        lo = changed > 0 ? corner_min(lo, pos) : pos;
        hi = changed > 0 ? corner_max(hi, pos) : pos;
        cells[changed++].pos = pos;  // a slot already read (changed <= i)
      }
    }
    i = end;
  }
  // One cell update after another is sound although the cells not yet updated still hold
  // their light from before the batch: an update never lowers a cell that no longer carries
  // light nor spreads into it, and light spread from a stale value is strictly less than it
  // (or the full sunlight under a stale full-sun cell), so the later update of the stale
  // cell takes it all away again; a cell left too dark is lit by its own update. Past a few
  // cells the box over them costs less than the updates one by one.
  constexpr size_t kCellUpdates = 8;
  LightFlood<MapLightGrid> flood(grid, props_, queues_);
  if (changed > kCellUpdates)
    flood.update_box(lo, hi);
  else
    for (size_t i = 0; i < changed; ++i) flood.update_cell(cells[i].pos);
  cells.clear();
}

void Light::relight_written_box(const VoxelBuffer& buffer, v3i p1, v3i p2) {
  refresh();
  MapLightGrid grid(server_.map(), water_level_, &buffer);
  LightFlood<MapLightGrid> flood(grid, props_, queues_);
  flood.update_box(corner_min(p1, p2), corner_max(p1, p2));
}

void Light::compute_buffer_light(VoxelBuffer& buffer, v3i p1, v3i p2, bool shadow) {
  const v3i lo = corner_min(p1, p2), hi = corner_max(p1, p2);
  const v3i a = corner_max(lo, buffer.emin()), b = corner_min(hi, buffer.emax());
  // The box pass is the faster one from a single cell on (light_bench). A box that misses
  // the buffer goes through the flood: the buffer cells beside it may still shine.
  if (a.x > b.x || a.y > b.y || a.z > b.z) {
    compute_buffer_light_flood(buffer, lo, hi, shadow);
    return;
  }
  refresh();
  light_buffer_box(buffer, table_, water_level_, lo, hi, !shadow, box_queues_);
}

void Light::compute_buffer_light_flood(VoxelBuffer& buffer, v3i p1, v3i p2, bool shadow) {
  refresh();
  const v3i lo = corner_min(p1, p2), hi = corner_max(p1, p2);
  BufferLightGrid grid(buffer, props_, water_level_);
  LightFlood<BufferLightGrid> flood(grid, props_, queues_);
  if (!shadow) flood.set_open_sky_above(lo, hi);
  flood.update_box(lo, hi);
}

}  // namespace engine
