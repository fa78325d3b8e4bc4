// Sections and the database: loading, generating a missing section, saving and unloading.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

#include "engine/map/map.h"
#include "engine/map/map_background_save.h"
#include "engine/map/map_database.h"
#include "engine/map/section_codec.h"

namespace engine {

namespace {

std::string pos_text(v3i p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

// The sun bank full, the block bank dark: open sky.
constexpr uint8_t kOpenSkyLight = 0x0F;

// After this many sections were dropped (about 4 MiB of cells) the allocator is asked to
// return the memory it keeps.
constexpr size_t kDroppedBeforeTrim = 256;

// glibc keeps freed blocks of this size in its arenas (one per thread that allocated, the
// generation workers among them) instead of returning them; a player travelling far would
// see the process keep every area it left. Returning them walks every arena (10-15 ms after
// a large unload), so a thread of the process's own does it while the steps go on: the
// server thread only asks. (The trim holds one arena's lock at a time; it runs at the usual
// priority, so that an allocation waiting for that lock does not wait for a thread the
// system has put aside.) Asks made while a trim runs are served by one more trim.
#if defined(__GLIBC__)
// (Made once and never destroyed: its thread may be in a trim while the process exits.)
class MemoryReturner {
 public:
  static MemoryReturner& instance() {
    static MemoryReturner* const returner = new MemoryReturner;
    return *returner;
  }
  void ask() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_ = true;
      // A forked process has no copy of the thread: it starts its own.
      if (owner_ != getpid()) {
        owner_ = getpid();
        std::thread([this] { run(); }).detach();
      }
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return asked_; });
      asked_ = false;
      lock.unlock();
      malloc_trim(0);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool asked_ = false;
  pid_t owner_ = 0;  // the process whose thread serves the asks
};
#endif

void return_freed_memory() {
#if defined(__GLIBC__)
  MemoryReturner::instance().ask();
#endif
}

}  // namespace

SectionState Map::section_state(v3i section) {
  if (Section* s = find_loaded(section))
    return s->active ? SectionState::Active : SectionState::Loaded;
  if (is_unreadable(section)) return SectionState::Stored;
  if (!section_in_limits(section)) return SectionState::NeverGenerated;
  return db_->exists(section) ? SectionState::Stored : SectionState::NeverGenerated;
}

void Map::section_states(v3i smin, v3i smax, std::vector<SectionState>& out) {
  out.clear();
  bool any_unloaded = false;
  for (int32_t z = smin.z; z <= smax.z; ++z)
    for (int32_t y = smin.y; y <= smax.y; ++y)
      for (int32_t x = smin.x; x <= smax.x; ++x) {
        const v3i sp{x, y, z};
        if (Section* s = find_loaded(sp)) {
          out.push_back(s->active ? SectionState::Active : SectionState::Loaded);
        } else if (is_unreadable(sp)) {
          out.push_back(SectionState::Stored);
        } else {
          out.push_back(SectionState::NeverGenerated);
          any_unloaded = any_unloaded || section_in_limits(sp);
        }
      }
  if (!any_unloaded) return;
  const size_t nx = static_cast<size_t>(smax.x - smin.x + 1),
               ny = static_cast<size_t>(smax.y - smin.y + 1);
  for (const v3i& sp : db_->stored_in_box(smin, smax)) {
    const size_t k =
        (static_cast<size_t>(sp.z - smin.z) * ny + static_cast<size_t>(sp.y - smin.y)) * nx +
        static_cast<size_t>(sp.x - smin.x);
    if (k < out.size() && out[k] == SectionState::NeverGenerated && section_in_limits(sp))
      out[k] = SectionState::Stored;
  }
}

Section* Map::load_section(v3i section) {
  if (Section* s = find_loaded(section)) return s;
  if (!section_in_limits(section) || is_unreadable(section)) return nullptr;
  MapDatabase::Record rec = db_->load(section);
  if (rec.found == MapDatabase::Found::No) return nullptr;
  std::unique_ptr<Section> s;
  if (rec.found == MapDatabase::Found::Yes)
    s = decode_section(rec.data, [this](const std::string& name) {
      return ctx_.registry.content_id_for_stored(name);
    });
  if (!s) {
    // Kept as it is: never overwritten, never generated over; the section stays unloaded.
    unreadable_.insert(section);
    log_error("section " + pos_text(section) +
              (rec.found == MapDatabase::Found::Error ? ": the map database cannot be read"
                                                      : ": its stored record cannot be read") +
              "; it is left as it is and stays unloaded");
    return nullptr;
  }
  s->pos = section;
  s->modified = false;
  s->active = false;
  s->last_access = now();
  // Times stored after the record (a save at shutdown that found it unchanged) hold.
  if (stored_times_.count(section))
    if (std::optional<MapDatabase::Times> t = db_->load_times(section);
        t && t->timestamp > s->timestamp) {
      s->timestamp = t->timestamp;
      s->inactive_since = t->inactive_since;
    }
  if (s->inactive_since < 0) s->inactive_since = s->timestamp;
  wire(*s);
  note_for_unload(*s);
  if (!s->timers.empty()) timer_sections_.insert(section);
  Section& ref = *s;
  last_section_ = nullptr;
  sections_[section] = std::move(s);
  ++sections_version_;
  if (on_loaded_) on_loaded_(ref);
  return find_loaded(section);
}

Section* Map::prepare_section(v3i section) {
  if (Section* s = load_section(section)) return s;
  if (!section_in_limits(section) || is_unreadable(section)) return nullptr;
  if (generator_) {
    if (!generator_(section)) {
      log_error("section " + pos_text(section) + ": generation failed");
      return nullptr;
    }
    return find_loaded(section);
  }
  generate_default(section);
  return find_loaded(section);
}

bool Map::prepare_sections(const std::vector<v3i>& sections) {
  if (generator_ && batch_generator_) {
    std::vector<v3i> fresh;
    for (const v3i& sp : sections)
      if (!find_loaded(sp) && section_in_limits(sp) && !is_unreadable(sp) &&
          section_state(sp) == SectionState::NeverGenerated)
        fresh.push_back(sp);
    if (fresh.size() > 1) batch_generator_(fresh);
  }
  bool ok = true;
  for (const v3i& sp : sections) ok = prepare_section(sp) != nullptr && ok;
  return ok;
}

void Map::generate_default(v3i section) {
  if (!default_stone_) {
    const std::string stone = ctx_.registry.resolve_alias("mapgen_stone");
    if (ctx_.registry.block(stone)) {
      default_stone_ = ctx_.registry.content_id(stone);
    } else {
      log_error(
          "the generator role alias mapgen_stone names no block; \"unknown\" is used instead");
      default_stone_ = kIdUnknown;
    }
  }
  auto s = std::make_unique<Section>();
  const int32_t y0 = section_origin(section).y;
  for (int32_t i = 0; i < kSectionVolume; ++i) {
    const bool below = y0 + (i / 16) % 16 < 0;
    s->ids[i] = below ? *default_stone_ : kIdAir;
    s->light[i] = below ? 0 : kOpenSkyLight;
  }
  for (const auto& [cell, write] : pending_writes(section)) {
    s->ids[cell] = ctx_.registry.content_id_for_stored(write.first);
    s->state[cell] = write.second;
  }
  clear_pending_writes(section);
  install_section(section, std::move(s));
}

bool Map::write_sections(const std::vector<Section*>& list,
                         const std::vector<Section*>& times_only) {
  bool pending_dirty = false;
  for (const auto& [pos, e] : pending_) pending_dirty |= e.dirty && !e.unreadable;
  if (list.empty() && times_only.empty() && !pending_dirty) return true;
  if (!db_->begin()) {
    log_error("saving the map: cannot start a transaction");
    return false;
  }
  const double t = now();
  const NameOfId name_of = [this](ContentId id) { return ctx_.registry.content_name(id); };
  // Saving runs while the world waits: the fastest zlib level unless the world asks for
  // smaller records.
  const int level = static_cast<int>(
      std::clamp<int64_t>(ctx_.settings.get_int("map_compression_level", 1), -1, 9));
  std::vector<double> old_stamps;
  old_stamps.reserve(list.size() + times_only.size());
  bool ok = true;
  for (Section* s : list) {
    old_stamps.push_back(s->timestamp);
    // A section saved while active (or never marked) counts as inactive from now on.
    const double inactive = s->inactive_since;
    if (s->active || inactive < 0) s->inactive_since = t;
    s->timestamp = t;
    std::string blob = encode_section(*s, name_of, level);
    s->inactive_since = inactive;
    // Its record now holds its times: older ones kept beside it go.
    if (!db_->store(s->pos, blob) || (stored_times_.count(s->pos) && !db_->remove_times(s->pos))) {
      ok = false;
      break;
    }
  }
  for (Section* s : times_only) {
    if (!ok) break;
    old_stamps.push_back(s->timestamp);
    const double inactive = s->active || s->inactive_since < 0 ? t : s->inactive_since;
    s->timestamp = t;
    ok = db_->store_times(s->pos, {t, inactive});
  }
  for (auto& [pos, e] : pending_) {
    if (!ok) break;
    if (!e.dirty || e.unreadable) continue;
    ok = e.writes.empty() ? db_->remove_pending(pos)
                          : db_->store_pending(pos, encode_pending(e.writes));
  }
  if (ok) ok = db_->commit();
  if (!ok) {
    db_->rollback();
    for (size_t k = 0; k < old_stamps.size(); ++k)
      (k < list.size() ? list[k] : times_only[k - list.size()])->timestamp = old_stamps[k];
    log_error("saving the map failed; the sections stay modified in memory");
    return false;
  }
  for (Section* s : list) {
    s->modified = false;
    s->activity_changed = false;
    stored_times_.erase(s->pos);
  }
  for (Section* s : times_only) {
    s->activity_changed = false;
    stored_times_.insert(s->pos);
  }
  for (auto it = pending_.begin(); it != pending_.end();) {
    it->second.dirty = false;
    // Clean and empty entries need not be remembered.
    it = it->second.writes.empty() && !it->second.unreadable ? pending_.erase(it) : std::next(it);
  }
  return true;
}

bool Map::save(bool everything) {
  if (everything) return save_where([](const Section&) { return true; });
  return save_where([](const Section& s) { return bool(s.modified); });
}

bool Map::save_for_shutdown() {
  // The records of unchanged sections stand; only their times are out of date.
  return save_where([](const Section& s) { return bool(s.modified); },
                    [](const Section& s) { return s.active || s.activity_changed; });
}

bool Map::save_where(bool (*wanted)(const Section& s), bool (*times_wanted)(const Section& s)) {
  // Its sections are written before this save's, so this save's copies win.
  wait_background_save();
  if (on_saving_)
    for (v3i sp : loaded_sections())
      if (Section* s = find_loaded(sp)) on_saving_(*s, false);
  std::vector<Section*> list, times_only;
  for (v3i sp : loaded_sections()) {
    Section* s = find_loaded(sp);
    if (!s || is_unreadable(sp)) continue;
    if (wanted(*s))
      list.push_back(s);
    else if (times_wanted && times_wanted(*s))
      times_only.push_back(s);
  }
  return write_sections(list, times_only);
}

bool Map::unload_section(v3i section) {
  Section* s = find_loaded(section);
  if (!s) return true;
  wait_background_save();
  if (on_saving_) on_saving_(*s, true);
  s = find_loaded(section);
  if (!s) return true;
  if (s->modified && !is_unreadable(section) && !write_sections({s})) return false;
  for (auto* list : {&waiting_active_, &waiting_kept_, &waiting_writing_}) list->erase(section);
  last_section_ = nullptr;
  copy_pool_->section_gone(section);
  sections_.erase(section);
  ++sections_version_;
  return true;
}

void Map::note_for_unload(Section& s) {
  s.unload_wait = kWaitTime;
  s.unload_noted = s.last_access;
  unload_queue_.push({s.last_access, s.pos});
}

size_t Map::unload_unused(const std::vector<v3i>& keep_centres, int keep_range) {
  const double timeout = ctx_.settings.get_number("section_unload_timeout", 30);
  const double t = now();
  // Players often share a section: each distinct centre is tested once.
  std::vector<v3i> centres = keep_centres;
  std::sort(centres.begin(), centres.end());
  centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
  auto kept = [&](v3i sp) {
    return std::any_of(centres.begin(), centres.end(), [&](v3i c) {
      return std::abs(sp.x - c.x) <= keep_range && std::abs(sp.y - c.y) <= keep_range &&
             std::abs(sp.z - c.z) <= keep_range;
    });
  };
  // While a background save writes, the database has one writer: only sections that need no
  // saving go, and none whose copy is still being written (a reload would read the old one).
  const bool writing = background_save_running();
  std::vector<v3i> drop;
  // Where a section that may go waits next: for its time (again), for what keeps it, or it
  // goes now.
  auto judge = [&](Section& s) {
    if (t - s.last_access < timeout) {
      note_for_unload(s);
    } else if (s.active) {
      s.unload_wait = kWaitActive;
      waiting_active_.insert(s.pos);
    } else if (kept(s.pos)) {
      s.unload_wait = kWaitKept;
      waiting_kept_.insert(s.pos);
    } else if (writing && (s.modified || in_background_save(s.pos))) {
      s.unload_wait = kWaitWriting;
      waiting_writing_.insert(s.pos);
    } else {
      s.unload_wait = kWaitGoing;
      drop.push_back(s.pos);
    }
  };
  // The sections of a waiting list whose reason may have ended are judged again.
  auto judge_again = [&](std::unordered_set<v3i>& list, uint8_t wait, v3i sp) {
    if (list.erase(sp) == 0) return;
    Section* s = find_loaded(sp);
    if (s && s->unload_wait == wait) judge(*s);
  };
  for (const v3i& sp : deactivated_since_unload_) judge_again(waiting_active_, kWaitActive, sp);
  deactivated_since_unload_.clear();
  if (keep_range != keep_range_) {
    const std::vector<v3i> all(waiting_kept_.begin(), waiting_kept_.end());
    for (const v3i& sp : all) judge_again(waiting_kept_, kWaitKept, sp);
  } else if (centres != keep_centres_) {
    // Only the boxes of the centres that are gone can have let a section go.
    for (const v3i& c : keep_centres_) {
      if (std::binary_search(centres.begin(), centres.end(), c)) continue;
      for (int32_t z = -keep_range; z <= keep_range; ++z)
        for (int32_t y = -keep_range; y <= keep_range; ++y)
          for (int32_t x = -keep_range; x <= keep_range; ++x)
            judge_again(waiting_kept_, kWaitKept, c + v3i{x, y, z});
    }
  }
  keep_centres_ = centres;
  keep_range_ = keep_range;
  if (!writing && !waiting_writing_.empty()) {
    const std::vector<v3i> all(waiting_writing_.begin(), waiting_writing_.end());
    for (const v3i& sp : all) judge_again(waiting_writing_, kWaitWriting, sp);
  }
  // The sections whose time may have come, oldest use first. A note that no longer matches
  // its section (dropped, loaded again, or waiting for something else) is left out.
  while (!unload_queue_.empty() && t - unload_queue_.top().last_use >= timeout) {
    const UnloadNote note = unload_queue_.top();
    unload_queue_.pop();
    Section* s = find_loaded(note.section);
    if (s && s->unload_wait == kWaitTime && s->unload_noted == note.last_use) judge(*s);
  }
  if (drop.empty()) return 0;
  std::sort(drop.begin(), drop.end());  // (z, y, x) order
  if (on_saving_)
    for (v3i sp : drop)
      if (Section* s = find_loaded(sp)) on_saving_(*s, true);
  std::vector<Section*> to_save;
  for (v3i sp : drop) {
    Section* s = find_loaded(sp);
    if (s && s->modified && !is_unreadable(sp)) to_save.push_back(s);
  }
  // When the save fails, only the sections that need no saving go; the others wait for
  // their time again. The saving callback may have marked a section modified while a
  // background save writes: it stays for now.
  const bool saved = writing ? to_save.empty() : write_sections(to_save);
  size_t dropped = 0;
  last_section_ = nullptr;
  for (v3i sp : drop) {
    auto it = sections_.find(sp);
    if (it == sections_.end() || it->second->unload_wait != kWaitGoing) continue;
    if (!saved && it->second->modified) {
      note_for_unload(*it->second);
      continue;
    }
    copy_pool_->section_gone(sp);
    sections_.erase(it);
    ++sections_version_;
    ++dropped;
  }
  dropped_since_trim_ += dropped;
  if (dropped_since_trim_ >= kDroppedBeforeTrim) {
    dropped_since_trim_ = 0;
    return_freed_memory();
  }
  return dropped;
}

}  // namespace engine
