// Block timers: the timer handles, the per-step run with its restart rules, the catch-up
// after inactive time and the active flags of sections.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/map/map.h"

namespace engine {

namespace {

std::string pos_text(v3i p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

}  // namespace

// ---- handles ----

void TimerRef::start(double timeout) { set(timeout, 0); }

// Replaces the timer as a whole, so a running one loses its old timeout and elapsed time.
// Non-finite values are refused: with a NaN the test elapsed >= timeout in step_timers would never
// hold and the timer would never fire.
void TimerRef::set(double timeout, double elapsed) {
  if (!std::isfinite(timeout) || !std::isfinite(elapsed)) {
    map_->log_warning("block timer at " + pos_text(pos_) + ": the time is not a finite number");
    return;
  }
  BlockTimer* t = map_->timer_for_write(pos_);
  if (!t) return;
  *t = BlockTimer{timeout, elapsed, true};
  map_->note_timer_write(pos_);
}

void TimerRef::stop() {
  Section* s = map_->in_limits(pos_) ? map_->find_loaded(section_of(pos_)) : nullptr;
  if (!s) {
    map_->log_warning("block timer at " + pos_text(pos_) + ": the cell is not loaded");
    return;
  }
  if (s->timers.erase(cell_index(pos_)) > 0) s->modified = true;
  // Noted even when nothing was erased: inside its own handler the timer is already gone from the
  // section, and this note is what keeps run_timer from restarting it.
  map_->note_timer_write(pos_);
}

bool TimerRef::is_started() const {
  // Passing false keeps a mere query from creating an entry and marking the section modified.
  const BlockTimer* t = map_->timer_state(pos_, false);
  return t && t->started;
}

double TimerRef::get_timeout() const {
  const BlockTimer* t = map_->timer_state(pos_, false);
  return t && t->started ? t->timeout : 0;
}

double TimerRef::get_elapsed() const {
  const BlockTimer* t = map_->timer_state(pos_, false);
  return t && t->started ? t->elapsed : 0;
}

// ---- map side ----

BlockTimer* Map::timer_state(v3i p, bool create) {
  Section* s = in_limits(p) ? find_loaded(section_of(p)) : nullptr;
  if (!s) return nullptr;
  const int32_t i = cell_index(p);
  auto it = s->timers.find(i);
  if (it != s->timers.end()) return &it->second;
  if (!create) return nullptr;
  s->modified = true;
  // step_timers visits only the sections listed here, so a new timer in an unlisted section would
  // never advance.
  timer_sections_.insert(s->pos);
  return &s->timers[i];
}

BlockTimer* Map::timer_for_write(v3i p) {
  BlockTimer* t = timer_state(p, true);
  if (!t) {
    log_warning("block timer at " + pos_text(p) + ": the cell is not loaded");
    return nullptr;
  }
  mark_modified(p);
  return t;
}

// Marks every running handler at p, not just the innermost, so a write made from a nested handler
// also overrides the outer one's restart.
void Map::note_timer_write(v3i p) {
  for (auto& [pos, touched] : timer_watch_)
    if (pos == p) touched = true;
}

// Returns whether a handler ran, not whether the timer was restarted. The handler may unload the
// section, so s must not be used after the call.
bool Map::run_timer(v3i p, Section* s, int32_t index) {
  const v3i sp = s->pos;
  BlockTimer t;
  auto it = s->timers.find(index);
  if (it != s->timers.end()) {
    t = it->second;
    // Inside the handler the timer reads as stopped; the rules below decide what follows.
    s->timers.erase(it);
    s->modified = true;
  }
  // A copy: the handler may change definitions' owners or the map under it.
  const std::function<bool(v3i, double)> handler =
      ctx_.registry.content_def(s->ids[index]).on_timer;
  if (!handler) return false;  // a block without on_timer just stops its timer

  // Pushed before the call and popped right after it, so nested runs remove their own entries and
  // back() is this run's again.
  timer_watch_.emplace_back(p, false);
  const bool restart = handler(p, t.elapsed);
  const bool touched = timer_watch_.back().second;
  timer_watch_.pop_back();

  // A restart begins at 0 and drops the overshoot: with timeout 2 and elapsed 2.5 the next period
  // is a full 2, not 1.5. A start, set or stop made by the handler wins over its return value.
  if (restart && !touched && t.started) {
    if (Section* now_s = find_loaded(sp)) {
      now_s->timers[index] = BlockTimer{t.timeout, 0, true};
      now_s->modified = true;
    }
  }
  return true;
}

// Runs the handler at once, however little time has elapsed.
bool Map::fire_timer(v3i p) {
  Section* s = in_limits(p) ? find_loaded(section_of(p)) : nullptr;
  if (!s) return false;
  return run_timer(p, s, cell_index(p));
}

void Map::step_timers(double dtime, const std::vector<v3i>& active_sections) {
  std::vector<v3i> sorted_copy;
  const std::vector<v3i>* given = &active_sections;
  if (!std::is_sorted(active_sections.begin(), active_sections.end())) {
    sorted_copy = active_sections;
    std::sort(sorted_copy.begin(), sorted_copy.end());
    given = &sorted_copy;
  }
  // The given sections that hold timers, in (z, y, x) order; sections that hold none any
  // more are forgotten.
  std::vector<v3i> order;
  // The order is collected before any handler runs, because a handler that starts a timer can
  // insert into timer_sections_.
  for (auto it = timer_sections_.begin(); it != timer_sections_.end();) {
    const Section* s = find_loaded(*it);
    if (!s || s->timers.empty()) {
      it = timer_sections_.erase(it);
      continue;
    }
    if (std::binary_search(given->begin(), given->end(), *it)) order.push_back(*it);
    ++it;
  }
  std::vector<int32_t> cells;
  for (v3i sp : order) {
    Section* s = find_loaded(sp);
    if (!s || s->timers.empty()) continue;
    // The timers running at the start of this section's turn; ones that handlers start
    // during the turn wait for the next step.
    cells.clear();
    for (const auto& [i, t] : s->timers)
      if (t.started) cells.push_back(i);
    for (int32_t i : cells) {
      // Looked up again for each cell, since the previous handler may have unloaded the section or
      // stopped this timer.
      s = find_loaded(sp);
      if (!s) break;
      auto it = s->timers.find(i);
      if (it == s->timers.end() || !it->second.started) continue;
      it->second.elapsed += dtime;
      s->modified = true;
      // Fires at most once per step: timeout 1, elapsed 0 and dtime 5 give one call with elapsed
      // 5, not five calls.
      if (it->second.elapsed >= it->second.timeout) run_timer(cell_of_index(sp, i), s, i);
    }
  }
}

// Only adds the time; due timers fire in a later step_timers. The negated test also rejects a NaN.
void Map::add_inactive_time(Section& s, double T) {
  if (!(T > 0)) return;
  for (auto& [i, t] : s.timers) {
    if (!t.started) continue;
    t.elapsed += T;
    s.modified = true;
  }
}

ActiveChanges Map::update_active_sections(const std::vector<v3i>& active) {
  std::vector<v3i> want(active.begin(), active.end());
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  const double t = now();
  ActiveChanges out;
  // Only the sections wanted now and those marked active by the last call can change (a
  // section that is put into the map again starts inactive), so the other loaded sections,
  // often many more in a world a player travels through, are not visited. Both lists are
  // in (z, y, x) order and are merged in it.
  std::vector<v3i> now_active;
  now_active.reserve(want.size());
  auto visit = [&](v3i sp, bool w) {
    Section* found = find_loaded(sp);
    if (!found) return;
    Section& s = *found;
    if (w) now_active.push_back(sp);
    if (w && !s.active) {
      const double T = s.inactive_since >= 0 ? std::max(0.0, t - s.inactive_since) : 0.0;
      add_inactive_time(s, T);
      s.active = true;
      s.activity_changed = true;
      out.activated.emplace_back(sp, T);
    } else if (!w && s.active) {
      s.active = false;
      s.activity_changed = true;
      s.inactive_since = t;
      out.deactivated.push_back(sp);
      if (s.unload_wait == kWaitActive) deactivated_since_unload_.push_back(sp);
    }
  };
  auto w = want.begin();
  auto a = active_sections_.begin();
  while (w != want.end() || a != active_sections_.end()) {
    if (a == active_sections_.end() || (w != want.end() && *w < *a)) {
      visit(*w++, true);
    } else if (w == want.end() || *a < *w) {
      visit(*a++, false);
    } else {
      visit(*w++, true);
      ++a;
    }
  }
  active_sections_ = std::move(now_active);
  return out;
}

}  // namespace engine
