// Entities and their sections: activation with the active area, static records and the
// saving rule, deactivation into inactive sections, and records kept for sections that
// were never generated.
#include <algorithm>
#include <cmath>

#include "engine/core/table_text.h"
#include "engine/core/world_files.h"
#include "engine/map/map.h"
#include "engine/server/active_area.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"

namespace engine {

namespace {

constexpr const char* kPendingFile = "entities_pending.txt";

v3i section_at(v3f pos) { return section_of(cell_of(pos)); }

bool finite(v3f p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

int chebyshev(v3i a, v3i b) {
  return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
}

}  // namespace

// Read from the section index (in ascending id, as the index keeps it), so that a save of
// every loaded section does not scan every entity once per section.
std::vector<std::shared_ptr<Entity>> Entities::entities_in(v3i section) {
  std::vector<std::shared_ptr<Entity>> out;
  auto it = index_.find(section);
  if (it == index_.end()) return out;
  for (Entity* e : it->second)
    if (e->is_valid()) out.push_back(std::static_pointer_cast<Entity>(e->shared_from_this()));
  return out;
}

bool Entities::section_is_active(v3i section) const { return active_sections_.count(section) > 0; }

// Whether a section lies in the active area now (also while it is being loaded, before
// the area is recomputed).
bool Entities::in_active_area(v3i section) const {
  const ActiveArea& area = server_.active_area();
  if (area.is_active(section) || area.forced().count(section)) return true;
  const int r = area.range();
  for (const v3i& c : area.player_sections())
    if (chebyshev(c, section) <= r) return true;
  return false;
}

void Entities::strip_mirrors(Section& section) {
  auto it = mirrors_.find(section.pos);
  if (it == mirrors_.end()) return;
  auto& list = section.static_objects;
  const size_t n = std::min(it->second, list.size());
  list.erase(list.end() - static_cast<std::ptrdiff_t>(n), list.end());
  mirrors_.erase(it);
}

// ---- Activation

void Entities::activate_section(Section& section) {
  strip_mirrors(section);
  std::vector<StaticObject> records = std::move(section.static_objects);
  section.static_objects.clear();
  struct Activation {
    std::shared_ptr<Entity> entity;
    std::string data;
    double away;
  };
  std::vector<Activation> created;
  const double now = server_.clock().game_time_precise();
  for (StaticObject& rec : records) {
    auto it = kind_index_.find(rec.kind);
    if (it == kind_index_.end()) {
      // Kept until its package returns.
      section.static_objects.push_back(std::move(rec));
      continue;
    }
    if (!finite(rec.pos)) {
      server_.engine_log(LogLevel::Warning,
                         "a stored " + rec.kind + " with a bad position is dropped");
      section.modified = true;
      continue;
    }
    std::shared_ptr<Entity> e = add_entity(kinds_[it->second].kind, rec.pos);
    e->record_section = section.pos;
    e->record_data = rec.data;
    e->seen_section = section_at(rec.pos);
    const double away = std::isfinite(rec.saved_at) ? std::max(0.0, now - rec.saved_at) : 0.0;
    created.push_back({e, std::move(rec.data), away});
  }
  for (Activation& a : created) a.entity->run_on_activate(a.data, a.away);
}

void Entities::section_loaded(Section& section) {
  if (!in_active_area(section.pos)) return;
  active_sections_.insert(section.pos);
  active_version_ = ~uint64_t{0};  // compared with the area again at the next update
  activate_section(section);
}

void Entities::update_active() {
  flush_pending();
  const ActiveArea& area = server_.active_area();
  if (area.version() == active_version_) return;
  const std::set<v3i>& now = area.sections();
  std::vector<v3i> left, joined;
  for (const v3i& s : active_sections_)
    if (!now.count(s)) left.push_back(s);
  std::sort(left.begin(), left.end());  // (z, y, x) order
  for (const v3i& s : now)
    if (!active_sections_.count(s)) joined.push_back(s);
  active_version_ = area.version();
  if (left.empty() && joined.empty()) return;
  active_sections_ = std::unordered_set<v3i>(now.begin(), now.end());
  Map& map = server_.map();
  for (const v3i& s : left)
    if (map.loaded_section(s)) deactivate_in(s);
  for (const v3i& s : joined)
    if (Section* sec = map.loaded_section(s)) activate_section(*sec);
  drop_removed();
}

// ---- Deactivation and records

std::optional<StaticObject> Entities::take_record(const std::shared_ptr<Entity>& e, v3i section) {
  if (!e->is_valid()) return std::nullopt;
  std::optional<StaticObject> rec;
  if (e->get_properties().saved) {
    std::string data = e->saved_data();
    if (!e->is_valid()) return std::nullopt;  // the handler removed it
    rec = StaticObject{e->kind_name(), e->get_pos(), std::move(data),
                       server_.clock().game_time_precise()};
  }
  if (e->record_section && !(*e->record_section == section))
    server_.map().mark_section_modified(*e->record_section);
  e->record_section.reset();
  e->deactivate();
  forget(e->id());
  return rec;
}

void Entities::store_record(v3i section, StaticObject record) {
  Map& map = server_.map();
  if (Section* sec = map.loaded_section(section)) {
    strip_mirrors(*sec);
    sec->static_objects.push_back(std::move(record));
    sec->modified = true;
    return;
  }
  if (!map.section_in_limits(section)) {
    server_.engine_log(LogLevel::Warning,
                       "a " + record.kind + " outside the world limits is dropped");
    return;
  }
  // Never generated (or not loaded any more): kept until the section is loaded.
  pending_[section].push_back(std::move(record));
  pending_dirty_ = true;
}

// Every entity standing in the section goes into its static records (handlers may change
// the map meanwhile, so each record is stored on its own).
void Entities::deactivate_in(v3i section) {
  for (const std::shared_ptr<Entity>& e : entities_in(section))
    if (std::optional<StaticObject> rec = take_record(e, section))
      store_record(section, std::move(*rec));
}

void Entities::deactivate_into(const std::shared_ptr<Entity>& e, v3i section) {
  Map& map = server_.map();
  if (!map.loaded_section(section) && map.section_state(section) == SectionState::Stored) {
    map.load_section(section);
    if (!e->is_valid()) return;
    if (section_is_active(section)) return;  // loading it made it active
  }
  if (!map.section_in_limits(section)) {
    server_.engine_log(LogLevel::Warning, e->kind_name() + " left the world limits and is removed");
    e->remove();
    return;
  }
  if (std::optional<StaticObject> rec = take_record(e, section))
    store_record(section, std::move(*rec));
}

void Entities::end_step() {
  flush_pending();
  Map& map = server_.map();
  // A section that gains an entity without a record there is saved next time; the one
  // holding its old record drops it then.
  auto note_section = [&map](Entity& e, v3i k) {
    if (e.seen_section && *e.seen_section == k) return;
    const bool has_record_here = e.record_section && *e.record_section == k;
    if (!has_record_here) map.mark_section_modified(k);
    if (e.record_section && !has_record_here) map.mark_section_modified(*e.record_section);
    e.seen_section = k;
  };
  // Entities are looked at in place until the first one that leaves the active area: its
  // deactivation runs handlers, so it and those after it are taken from a list.
  // Removed ones are dropped on the way (the places before it close up).
  std::optional<size_t> first_leaving;
  size_t kept = 0;
  // Neighbours in id order mostly share a section: its activity is looked up once for them.
  std::optional<v3i> last_active;
  size_t i = 0;
  for (; i < active_.size(); ++i) {
    ActiveSlot& a = active_[i];
    if (!a.entity) continue;
    if (!a.entity->is_valid()) {
      index_remove(*a.entity);
      a.entity.reset();
      continue;
    }
    Entity& e = *a.entity;
    const v3i k = section_at(e.get_pos());
    note_section(e, k);
    bool leaving = false;
    if (!(last_active && *last_active == k)) {
      if (section_is_active(k))
        last_active = k;
      else
        leaving = true;
    }
    if (kept != i) active_[kept] = std::move(a);
    if (leaving) {
      first_leaving = kept;
      ++kept;
      ++i;
      break;
    }
    ++kept;
  }
  // The places after the first leaving one move up behind those kept.
  for (; i < active_.size(); ++i) {
    if (!active_[i].entity) continue;
    if (kept != i) active_[kept] = std::move(active_[i]);
    ++kept;
  }
  active_.resize(kept);
  if (!first_leaving) return;
  std::vector<std::shared_ptr<Entity>> list;
  for (size_t j = *first_leaving; j < active_.size(); ++j)
    if (active_[j].entity->is_valid()) list.push_back(active_[j].entity);
  for (const std::shared_ptr<Entity>& e : list) {
    if (!e->is_valid()) continue;
    const v3i k = section_at(e->get_pos());
    note_section(*e, k);
    if (!section_is_active(k)) deactivate_into(e, k);
  }
  drop_removed();
}

void Entities::write_records(Section& section) {
  const size_t genuine = section.static_objects.size();
  const double now = server_.clock().game_time_precise();
  for (const std::shared_ptr<Entity>& e : entities_in(section.pos)) {
    if (!e->is_valid() || !e->get_properties().saved) continue;
    if (!e->record_section || !(*e->record_section == section.pos)) {
      std::string data = e->saved_data();
      if (!e->is_valid()) continue;
      if (e->record_section) server_.map().mark_section_modified(*e->record_section);
      e->record_section = section.pos;
      e->record_data = std::move(data);
      section.modified = true;
    }
    section.static_objects.push_back({e->kind_name(), e->get_pos(), e->record_data, now});
  }
  if (section.static_objects.size() > genuine)
    mirrors_[section.pos] = section.static_objects.size() - genuine;
}

void Entities::section_saving(Section& section, bool unloading) {
  // Most loaded sections hold no entity and no mirrored record: nothing to strip, write or
  // deactivate there.
  if (!index_.count(section.pos) && !mirrors_.count(section.pos)) {
    if (unloading && active_sections_.erase(section.pos)) active_version_ = ~uint64_t{0};
    return;
  }
  strip_mirrors(section);
  // A section forced or near a player counts as active even before the area is next
  // recomputed (a save right after an area was made active).
  const bool active = section_is_active(section.pos) || in_active_area(section.pos);
  const bool leaving = unloading || server_.is_shut_down() || !active;
  if (!leaving) {
    write_records(section);
    return;
  }
  const v3i key = section.pos;
  deactivate_in(key);
  if (unloading && active_sections_.erase(key)) active_version_ = ~uint64_t{0};
}

void Entities::deactivate_all() {
  std::vector<std::shared_ptr<Entity>> list;
  for (const ActiveSlot& a : active_)
    if (a.entity && a.entity->is_valid()) list.push_back(a.entity);
  Map& map = server_.map();
  for (const std::shared_ptr<Entity>& e : list) {
    if (!e->is_valid()) continue;
    const v3i k = section_at(e->get_pos());
    if (!map.loaded_section(k) && map.section_state(k) == SectionState::Stored) map.load_section(k);
    if (std::optional<StaticObject> rec = take_record(e, k)) store_record(k, std::move(*rec));
  }
  active_sections_.clear();
  active_version_ = ~uint64_t{0};
  drop_removed();
}

// ---- Records of never-generated sections

void Entities::flush_pending() {
  if (pending_.empty()) return;
  Map& map = server_.map();
  std::vector<v3i> ready;
  for (const auto& [k, list] : pending_)
    if (map.loaded_section(k)) ready.push_back(k);
  for (const v3i& k : ready) {
    auto it = pending_.find(k);
    if (it == pending_.end()) continue;
    std::vector<StaticObject> records = std::move(it->second);
    pending_.erase(it);
    pending_dirty_ = true;
    Section* sec = map.loaded_section(k);
    if (!sec) continue;
    strip_mirrors(*sec);
    for (StaticObject& r : records) sec->static_objects.push_back(std::move(r));
    sec->modified = true;
    if (section_is_active(k)) activate_section(*sec);
  }
}

// Run after the map has saved: the records written for active entities come out of the
// sections' lists again, and the records of never-generated sections go to their file.
bool Entities::save_pending() {
  Map& map = server_.map();
  std::vector<v3i> keys;
  for (const auto& [k, n] : mirrors_) keys.push_back(k);
  for (const v3i& k : keys)
    if (Section* sec = map.loaded_section(k))
      strip_mirrors(*sec);
    else
      mirrors_.erase(k);
  if (!pending_dirty_ || server_.world_path().empty()) return true;
  Value list = Value::table();
  for (const auto& [k, records] : pending_)
    for (const StaticObject& r : records) {
      Value t = Value::table();
      t.set("sx", k.x);
      t.set("sy", k.y);
      t.set("sz", k.z);
      t.set("kind", r.kind);
      t.set("x", r.pos.x);
      t.set("y", r.pos.y);
      t.set("z", r.pos.z);
      t.set("data", r.data);
      t.set("saved_at", r.saved_at);
      list.push_back(t);
    }
  std::optional<std::string> text = serialize(list, &server_.log());
  std::string err;
  if (!text ||
      !write_file_atomic(server_.world_path() / kPendingFile, *text, &err, server_.file_sync())) {
    server_.engine_log(LogLevel::Error, "cannot write " + std::string(kPendingFile) + ": " + err);
    return false;
  }
  pending_dirty_ = false;
  return true;
}

void Entities::load_pending() {
  if (server_.world_path().empty()) return;
  std::error_code ec;
  const auto path = server_.world_path() / kPendingFile;
  if (!std::filesystem::exists(path, ec)) return;
  std::optional<std::string> text = read_whole_file(path);
  std::optional<Value> list = text ? deserialize(*text, &server_.log()) : std::nullopt;
  if (!list || !list->is_table()) {
    server_.engine_log(LogLevel::Warning,
                       std::string(kPendingFile) + " is unreadable; left as it is");
    return;
  }
  for (const Value& t : list->list_items()) {
    const Value& kind = t.get("kind");
    const Value& data = t.get("data");
    bool ok = kind.is_string() && data.is_string();
    for (const char* key : {"sx", "sy", "sz", "x", "y", "z", "saved_at"})
      ok = ok && t.get(key).is_number() && std::isfinite(t.get(key).as_number());
    if (!ok) {
      server_.engine_log(LogLevel::Warning,
                         "a bad record in " + std::string(kPendingFile) + " is skipped");
      continue;
    }
    const v3i k{static_cast<int32_t>(t.get("sx").as_int()),
                static_cast<int32_t>(t.get("sy").as_int()),
                static_cast<int32_t>(t.get("sz").as_int())};
    pending_[k].push_back({kind.as_string(),
                           {t.get("x").as_number(), t.get("y").as_number(), t.get("z").as_number()},
                           data.as_string(),
                           t.get("saved_at").as_number()});
  }
}

}  // namespace engine
