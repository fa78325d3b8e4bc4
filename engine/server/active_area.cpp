#include "engine/server/active_area.h"

#include <algorithm>

#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr int64_t kMaxForcedSections = 100000;

// The section range covering a cell box, corners in any order.
std::pair<v3i, v3i> section_box(v3i p1, v3i p2) {
  v3i a = section_of({std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)});
  v3i b = section_of({std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)});
  return {a, b};
}

template <class Fn>
void for_box(v3i a, v3i b, Fn fn) {
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t y = a.y; y <= b.y; ++y)
      for (int32_t x = a.x; x <= b.x; ++x) fn(v3i{x, y, z});
}

}  // namespace

bool ActiveArea::force_active(v3i p1, v3i p2) {
  auto [a, b] = section_box(p1, p2);
  const int64_t n = int64_t{b.x - a.x + 1} * (b.y - a.y + 1) * (b.z - a.z + 1);
  if (n > kMaxForcedSections) {
    server_.engine_log(LogLevel::Warning, "force_active: area too large");
    return false;
  }
  for_box(a, b, [&](v3i s) { forced_.insert(s); });
  ++forced_version_;
  return true;
}

void ActiveArea::unforce_active(v3i p1, v3i p2) {
  auto [a, b] = section_box(p1, p2);
  // Walk the forced set rather than the box, which may be huge.
  for (auto it = forced_.begin(); it != forced_.end();) {
    const v3i s = *it;
    const bool inside =
        s.x >= a.x && s.x <= b.x && s.y >= a.y && s.y <= b.y && s.z >= a.z && s.z <= b.z;
    it = inside ? forced_.erase(it) : std::next(it);
  }
  ++forced_version_;
}

int ActiveArea::range() const {
  return static_cast<int>(
      std::clamp<int64_t>(server_.settings().get_int("active_block_range", 3), 0, 32));
}

std::vector<v3i> ActiveArea::player_sections() const {
  std::vector<v3i> out;
  if (!player_positions_) return out;
  for (const v3f& p : player_positions_()) out.push_back(section_of(cell_of(p)));
  return out;
}

void ActiveArea::update(double dtime) {
  Map& map = server_.map();
  const int r = range();
  Inputs inputs{player_sections(), r, forced_version_, map.sections_version()};
  // Nothing that decides the set changed since it was computed: every section of it is
  // active already and none joins or leaves.
  if (computed_from_ && *computed_from_ == inputs) return;
  // Players standing in one section share one box.
  std::vector<v3i> centres = inputs.centres;
  std::sort(centres.begin(), centres.end());
  centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
  std::set<v3i> next;
  for (const v3i& c : centres)
    for_box(c - v3i{r, r, r}, c + v3i{r, r, r}, [&](v3i s) {
      if (map.loaded_section(s)) next.insert(s);
    });
  for (const v3i& s : forced_)
    if (map.loaded_section(s)) next.insert(s);

  if (next != active_) ++version_;
  active_ = std::move(next);
  active_list_.assign(active_.begin(), active_.end());
  // The map gives the timers their catch-up and remembers when sections went inactive,
  // measuring with the clock of this step, which has already advanced by dtime. A joining
  // section gets this step's dtime from the timer step itself, so its inactive time
  // starts dtime later; a leaving section misses this step's dtime too (its timers run no
  // more), so its inactive time starts dtime earlier. Nothing is counted twice or lost.
  for (const v3i& s : active_list_) {
    Section* sec = map.loaded_section(s);
    if (sec && !sec->active && sec->inactive_since >= 0) sec->inactive_since += dtime;
  }
  const ActiveChanges changes = map.update_active_sections(active_list_);
  for (const v3i& s : changes.deactivated) {
    if (Section* sec = map.loaded_section(s)) sec->inactive_since -= dtime;
    server_.rules().section_deactivated(s);
  }
  for (const auto& [s, inactive_for] : changes.activated)
    server_.rules().section_activated(s, inactive_for);
  // The map's version from before: when the rules' callbacks loaded or dropped sections,
  // the next update computes again.
  computed_from_ = std::move(inputs);
}

}  // namespace engine
