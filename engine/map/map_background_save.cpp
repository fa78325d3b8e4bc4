// The periodic save off the server thread: the modified sections are copied in one step
// and a writer thread encodes and stores the copies, so the world does not wait for zlib and
// SQLite. The copies are written in one transaction: a kill at any moment leaves the last
// committed save whole.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "engine/map/map_background_save.h"
#include "engine/map/map_database.h"
#include "engine/map/section_codec.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

// The writer's niceness: about a tenth of a core against a busy server thread (enough to
// finish a save before the sections it holds are due to unload), all of an idle one.
constexpr int kWriterNice = 10;

// The writer yields to the server thread where the two share a core: its work can wait a
// few steps, the steps cannot. (Where the system refuses, it runs at the usual priority.)
void lower_writer_priority() {
#if defined(__linux__)
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWriterNice);
#endif
}

void write_copies(MapDatabase& db, Map::BackgroundSave& job) {
  lower_writer_priority();
  bool ok = db.begin();
  const NameOfId name_of = [&job](ContentId id) { return job.names.name(id); };
  for (const auto& copy : job.copies) {
    if (!ok) break;
    ok = db.store(copy->pos, encode_section(*copy, name_of, job.level));
  }
  for (const auto& [pos, blob] : job.pending) {
    if (!ok) break;
    ok = blob ? db.store_pending(pos, *blob) : db.remove_pending(pos);
  }
  if (ok) ok = db.commit();
  if (!ok) db.rollback();
  job.ok = ok;
  job.done.store(true, std::memory_order_release);
}

}  // namespace

namespace {

// What a save stores that may change without `modified` being set, or that the save sets.
void refresh_times_and_objects(Section& copy, const Section& s) {
  copy.pos = s.pos;
  copy.static_objects = s.static_objects;
  copy.timestamp = s.timestamp;
  copy.generated = s.generated;
  copy.inactive_since = s.inactive_since;
  copy.active = s.active;
}

}  // namespace

std::unique_ptr<Section> Map::SaveCopyPool::buffer() {
  if (free_.empty()) return std::make_unique<Section>();
  std::unique_ptr<Section> b = std::move(free_.back());
  free_.pop_back();
  return b;
}

void Map::SaveCopyPool::forget(std::unordered_map<v3i, Ahead>::iterator it) {
  if (it->second.copy) free_.push_back(std::move(it->second.copy));
  ahead_.erase(it);
}

std::unique_ptr<Section> Map::SaveCopyPool::copy_of(const Section& s) {
  auto it = ahead_.find(s.pos);
  std::unique_ptr<Section> copy;
  if (it != ahead_.end()) {
    Ahead& a = it->second;
    if (a.copy && a.current && a.of == &s && a.changes == s.modified.changes()) {
      copy = std::move(a.copy);
      refresh_times_and_objects(*copy, s);
    } else if (a.copy) {
      copy = std::move(a.copy);
      *copy = s;
    }
    ahead_.erase(it);
  }
  if (!copy) {
    copy = buffer();
    *copy = s;
  }
  return copy;
}

void Map::SaveCopyPool::give_back(std::vector<std::unique_ptr<Section>>& copies) {
  for (std::unique_ptr<Section>& copy : copies) free_.push_back(std::move(copy));
  copies.clear();
}

void Map::SaveCopyPool::look_at(const Section& s, size_t& copies_left) {
  auto it = ahead_.find(s.pos);
  // Only a finished section that waits for the next save is worth a copy.
  if (!s.modified || !s.generated) {
    if (it != ahead_.end()) forget(it);
    return;
  }
  if (it == ahead_.end()) {
    ahead_.emplace(s.pos, Ahead{&s, s.modified.changes(), nullptr, false});
    return;
  }
  Ahead& a = it->second;
  if (a.of != &s || a.changes != s.modified.changes()) {
    // It changed since the last look: a section that changes all the time is copied at the
    // save only.
    a.of = &s;
    a.changes = s.modified.changes();
    a.current = false;
    return;
  }
  if (a.current || copies_left == 0) return;
  if (!a.copy) a.copy = buffer();
  *a.copy = s;
  a.current = true;
  --copies_left;
}

void Map::SaveCopyPool::prepare(const std::unordered_map<v3i, std::unique_ptr<Section>>& sections) {
  if (next_ >= round_.size()) {
    // A new round: the sections loaded now; what is remembered of sections that are gone
    // (or were loaded again) is let go.
    round_.clear();
    round_.reserve(sections.size());
    for (const auto& [pos, s] : sections) round_.push_back(pos);
    next_ = 0;
    for (auto it = ahead_.begin(); it != ahead_.end();) {
      auto found = sections.find(it->first);
      if (found != sections.end() && found->second.get() == it->second.of) {
        ++it;
        continue;
      }
      if (it->second.copy) free_.push_back(std::move(it->second.copy));
      it = ahead_.erase(it);
    }
  }
  size_t copies_left = kCopiesPerPoll + std::min(made_since_poll_, kMostExtraCopies);
  made_since_poll_ = 0;
  // Generated sections first: each is looked at once a poll until it is copied, gone, saved
  // or has run out of looks.
  for (size_t n = made_.size(); n > 0 && copies_left > 0; --n) {
    Made m = made_.front();
    made_.pop_front();
    auto found = sections.find(m.pos);
    if (found == sections.end()) continue;
    look_at(*found->second, copies_left);
    auto it = ahead_.find(m.pos);
    if (it == ahead_.end() || it->second.current || --m.looks_left <= 0) continue;
    made_.push_back(m);
  }
  const size_t looks = std::clamp(round_.size() / kPollsPerRound, kFewestLooks, kMostLooks);
  for (size_t k = 0; k < looks && next_ < round_.size(); ++k, ++next_) {
    auto found = sections.find(round_[next_]);
    if (found != sections.end()) look_at(*found->second, copies_left);
  }
  // Spare buffers beyond what the sections waiting for a save may need are let go.
  if (--until_count_ <= 0) {
    until_count_ = kPollsBetweenCounts;
    target_ = 0;
    for (const auto& [pos, s] : sections)
      if (s->modified) ++target_;
  }
  const size_t keep = std::max(kKeptBuffers, target_ > ahead_.size() ? target_ - ahead_.size() : 0);
  for (size_t k = 0; k < kFreedPerPoll && free_.size() > keep; ++k) free_.pop_back();
}

Map::~Map() { wait_background_save(); }

bool Map::start_background_save() {
  if (background_ || ctx_.world_path.empty()) return false;
  if (!writer_db_)
    writer_db_ = std::make_unique<MapDatabase>(ctx_.world_path / "map.sqlite", writer_log_);
  for (const LogLine& line : writer_log_.lines()) ctx_.log.log(line.level, line.text);
  writer_log_.clear();
  if (!writer_db_->ok()) return false;

  // (The list of loaded sections is made again only when the entities' records loaded or
  // dropped some.)
  std::vector<v3i> loaded = loaded_sections();
  const uint64_t listed_at = sections_version_;
  if (on_saving_)
    for (v3i sp : loaded)
      if (Section* s = find_loaded(sp)) on_saving_(*s, false);
  if (sections_version_ != listed_at) loaded = loaded_sections();
  auto job = std::make_unique<BackgroundSave>();
  const double t = now();
  for (v3i sp : loaded) {
    Section* s = find_loaded(sp);
    if (!s || !s->modified || is_unreadable(sp)) continue;
    std::unique_ptr<Section> copy = copy_pool_->copy_of(*s);
    // A section saved while active (or never marked) counts as inactive from now on.
    if (copy->active || copy->inactive_since < 0) copy->inactive_since = t;
    copy->timestamp = t;
    job->old_stamps.push_back(s->timestamp);
    s->timestamp = t;
    // A change from now on marks it modified again, for the next save.
    s->modified = false;
    s->activity_changed = false;
    job->positions.insert(sp);
    job->copies.push_back(std::move(copy));
  }
  for (auto& [pos, e] : pending_) {
    if (!e.dirty || e.unreadable) continue;
    job->pending.emplace_back(
        pos, e.writes.empty() ? std::nullopt : std::optional(encode_pending(e.writes)));
    e.dirty = false;
  }
  if (job->copies.empty() && job->pending.empty()) return true;  // nothing to write
  job->names = ctx_.registry.content_names();
  job->level = static_cast<int>(
      std::clamp<int64_t>(ctx_.settings.get_int("map_compression_level", 1), -1, 9));
  BackgroundSave& ref = *job;
  background_ = std::move(job);
  ref.thread = std::thread([&db = *writer_db_, &ref] { write_copies(db, ref); });
  return true;
}

std::optional<bool> Map::poll_background_save() {
  // Copies for the next save are made ahead while this one writes too.
  if (copies_ahead(ctx_)) copy_pool_->prepare(sections_);
  if (!background_ || !background_->done.load(std::memory_order_acquire)) return std::nullopt;
  return take_in_background_save();
}

bool Map::wait_background_save() { return background_ ? take_in_background_save() : true; }

bool Map::take_in_background_save() {
  std::unique_ptr<BackgroundSave> job = std::move(background_);
  job->thread.join();
  for (const LogLine& line : writer_log_.lines()) ctx_.log.log(line.level, line.text);
  writer_log_.clear();
  if (!job->ok) {
    for (size_t k = 0; k < job->copies.size(); ++k)
      if (Section* s = find_loaded(job->copies[k]->pos)) {
        s->modified = true;
        s->timestamp = job->old_stamps[k];
      }
    for (const auto& [pos, blob] : job->pending) pending_[pos].dirty = true;
    log_error("saving the map failed; the sections stay modified in memory");
    copy_pool_->give_back(job->copies);
    return false;
  }
  // Clean and empty entries need not be remembered.
  for (auto it = pending_.begin(); it != pending_.end();)
    it = !it->second.dirty && it->second.writes.empty() && !it->second.unreadable
             ? pending_.erase(it)
             : std::next(it);
  copy_pool_->give_back(job->copies);
  return true;
}

bool Map::in_background_save(v3i section) const {
  return background_ && background_->positions.count(section) > 0;
}

}  // namespace engine
