/*
 * Turns boxes of cells into boxes of sections and brings their sections into memory, either
 * through a queue that step() drains a little at a time or at once within the call. Queued
 * requests sit in a deque, and the front one is walked by its cursor until nothing remains. Both
 * step() and prepare_area_now() pass a section to work(), which decides the outcome, and then to
 * report(), which runs the callback.
 */
#include "engine/world/area_loader.h"

#include <algorithm>
#include <exception>

#include "engine/map/map.h"
#include "engine/server/server.h"

namespace engine {

// One request: its section box walked in (z, y, x) order by a cursor.
struct AreaLoader::Request {
  // Both corners are inclusive and in section coordinates.
  v3i lo, hi;
  int64_t total = 0, done = 0;
  AreaCallback callback;
  v3i cursor;

  int64_t remaining() const { return total - done; }
  // The next section; the cursor moves on (x fastest).
  v3i take() {
    const v3i s = cursor;
    ++done;
    // From lo (0,0,0) to hi (1,1,0) the order is (0,0,0), (1,0,0), (0,1,0), (1,1,0). Nothing here
    // stops the cursor after the last section, so callers take only from a request with sections
    // remaining.
    if (++cursor.x > hi.x) {
      cursor.x = lo.x;
      if (++cursor.y > hi.y) {
        cursor.y = lo.y;
        ++cursor.z;
      }
    }
    return s;
  }
};

namespace {

int64_t section_count(v3i lo, v3i hi) {
  // The bounds are inclusive, hence the + 1: (0,0,0) to (4,1,3) gives 5 * 2 * 4 = 40. Widening
  // comes first, so that the subtraction is not done in 32 bits.
  return (int64_t{hi.x} - lo.x + 1) * (int64_t{hi.y} - lo.y + 1) * (int64_t{hi.z} - lo.z + 1);
}

}  // namespace

AreaLoader::AreaLoader(Server& server) : server_(server) {}
AreaLoader::~AreaLoader() = default;

std::optional<std::pair<v3i, v3i>> AreaLoader::section_box(const char* what, v3i p1, v3i p2) const {
  const v3i lo = section_of({std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)});
  const v3i hi = section_of({std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)});
  const int64_t n = section_count(lo, hi);
  if (n > kMaxRequestSections) {
    server_.engine_log(LogLevel::Error, std::string(what) + ": the box covers " +
                                            std::to_string(n) + " sections, more than " +
                                            std::to_string(kMaxRequestSections));
    return std::nullopt;
  }
  return std::make_pair(lo, hi);
}

bool AreaLoader::request_area(v3i p1, v3i p2, AreaCallback callback) {
  const auto box = section_box("request_area", p1, p2);
  if (!box) return false;
  auto r = std::make_shared<Request>();
  r->lo = box->first;
  r->hi = box->second;
  r->cursor = r->lo;
  r->total = section_count(r->lo, r->hi);
  r->callback = std::move(callback);
  queue_.push_back(std::move(r));
  return true;
}

int64_t AreaLoader::queued() const {
  int64_t n = 0;
  for (const auto& r : queue_) n += r->remaining();
  return n;
}

AreaOutcome AreaLoader::work(v3i section) {
  Map& map = server_.map();
  // These checks come first, so that a section outside the limits or with an unreadable record is
  // neither loaded nor generated below.
  if (!map.section_in_limits(section) || map.is_unreadable(section)) return AreaOutcome::Errored;
  if (map.loaded_section(section)) return AreaOutcome::FromMemory;
  if (map.section_state(section) == SectionState::Stored)
    return map.load_section(section) ? AreaOutcome::FromDisk : AreaOutcome::Errored;
  return map.prepare_section(section) ? AreaOutcome::Generated : AreaOutcome::Errored;
}

void AreaLoader::report(const AreaCallback& callback, v3i section, AreaOutcome outcome,
                        int64_t remaining) {
  if (!callback) return;
  try {
    callback(section, outcome, remaining);
  } catch (const std::exception& e) {
    // A std::exception from a callback ends here, so the sections after it still get their turn.
    server_.engine_log(LogLevel::Error, std::string("area loading callback failed: ") + e.what());
  }
}

void AreaLoader::step() {
  // A callback that calls step() returns here at once, so nesting cannot exceed the budget of the
  // outer step.
  if (stepping_) return;
  stepping_ = true;
  // Sections queued by the callbacks of this step wait for the next one.
  const int64_t budget = std::min<int64_t>(kSectionsPerStep, queued());
  // The budget alone does not bound the loop, because a callback may empty the queue through
  // cancel_all().
  for (int64_t i = 0; i < budget && !queue_.empty(); ++i) {
    const std::shared_ptr<Request> r = queue_.front();  // kept alive through its callback
    const v3i section = r->take();
    // A finished request leaves the queue before its callback runs, so a callback that cancels or
    // queues more does not meet it at the front.
    if (r->remaining() == 0) queue_.pop_front();
    const AreaOutcome outcome = work(section);
    report(r->callback, section, outcome, r->remaining());
  }
  stepping_ = false;
}

void AreaLoader::cancel_all() {
  // Only what was queued when the cancelling began: a callback's new request is not worked
  // any more, and must not keep this loop going.
  int64_t left = queued();
  while (left > 0 && !queue_.empty()) {
    const std::shared_ptr<Request> r = queue_.front();
    const v3i section = r->take();
    if (r->remaining() == 0) queue_.pop_front();
    --left;
    report(r->callback, section, AreaOutcome::Cancelled, r->remaining());
  }
}

bool AreaLoader::prepare_area_now(v3i p1, v3i p2, const AreaCallback& callback) {
  const auto box = section_box("prepare_area_now", p1, p2);
  if (!box) return false;
  const auto [lo, hi] = *box;
  int64_t remaining = section_count(lo, hi);
  bool ok = true;
  for (int32_t z = lo.z; z <= hi.z; ++z)
    for (int32_t y = lo.y; y <= hi.y; ++y)
      for (int32_t x = lo.x; x <= hi.x; ++x) {
        const AreaOutcome outcome = work({x, y, z});
        // The section is worked before this line, so one error does not keep the rest of the box
        // from being prepared.
        ok = ok && outcome != AreaOutcome::Errored;
        report(callback, {x, y, z}, outcome, --remaining);
      }
  return ok;
}

bool AreaLoader::load_area_now(v3i p1, v3i p2) {
  const auto box = section_box("load_area_now", p1, p2);
  if (!box) return false;
  const auto [lo, hi] = *box;
  Map& map = server_.map();
  bool ok = true;
  for (int32_t z = lo.z; z <= hi.z; ++z)
    for (int32_t y = lo.y; y <= hi.y; ++y)
      for (int32_t x = lo.x; x <= hi.x; ++x) {
        const v3i s{x, y, z};
        if (map.loaded_section(s) || map.section_state(s) != SectionState::Stored) continue;
        // load_section() stands to the left of &&, so it still runs after an earlier failure.
        ok = map.load_section(s) != nullptr && ok;
      }
  return ok;
}

}  // namespace engine
