// Each player's help state: viewed and revealed entries with their counts, the notice
// sound on reveal, and the rebuild of the counts at join.
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kRevealSound = "doc_reveal";
constexpr double kRevealGain = 0.2;

// An unset flag counts as visible. add_entry writes true into entries that are hidden by their
// category's default, so no look at the category is needed here.
bool is_hidden(const Doc::EntryDef& def) { return def.hidden.value_or(false); }

}  // namespace

// Looks up without creating a record, so a name that has none gives null and callers must test for
// it.
Doc::PlayerRecord* Doc::player(const std::string& playername) {
  auto it = players_.find(playername);
  return it == players_.end() ? nullptr : &it->second;
}

const Doc::PlayerRecord* Doc::player(const std::string& playername) const {
  auto it = players_.find(playername);
  return it == players_.end() ? nullptr : &it->second;
}

// Also stamps the time that reveal_resolved compares against, so a reveal in the same second as
// this sound stays silent.
void Doc::play_reveal_sound(const std::string& playername, PlayerRecord& rec) {
  engine::SoundParams to_player;
  to_player.to = playername;
  game_.server().screens().play_sound({kRevealSound, kRevealGain}, to_player);
  rec.last_reveal_sound = game_.server().clock().wall_clock_seconds();
}

// Takes ids that resolve() has already accepted: the category pointer and at() are used without a
// test. An alias id passed in here would throw or dereference null.
void Doc::reveal_resolved(PlayerRecord& rec, const EntryIds& ids, const std::string& playername) {
  const Category& cat = *category(ids.category_id);
  StoredData& data = rec.stored_data;
  // The first touch of a category starts its count at the entries visible from the start; after
  // that, newly revealed hidden entries add to it. With 7 visible entries and 3 hidden ones the
  // count starts at 7, and one reveal makes it 8.
  if (!data.revealed.count(ids.category_id)) {
    data.revealed[ids.category_id];
    data.revealed_count[ids.category_id] = visible_from_start(cat);
    rec.as_read.reset();
  }
  // Visible entries are already part of the starting count, so adding them here would count them
  // twice.
  if (!is_hidden(cat.entries.at(ids.entry_id))) return;
  // A failed insert means the entry was revealed before: no count, no list rebuild and no sound.
  if (!data.revealed[ids.category_id].insert(ids.entry_id).second) return;
  ++data.revealed_count[ids.category_id];
  rec.entry_textlist_needs_updating = true;
  rec.as_read.reset();
  // Tested after the bookkeeping, so a player without the notice still gets the entry. An unset
  // setting means no sound.
  if (!rec.stored_data.notify_on_reveal.value_or(false)) return;
  // One notice a wall-clock second, however many entries it reveals (a clock set back
  // counts as a new second).
  const int64_t now = game_.server().clock().wall_clock_seconds();
  // With the last sound at second 100, a reveal at 100 is silent, one at 101 plays, and one at 99
  // plays too because the clock went back.
  if (rec.last_reveal_sound && now - *rec.last_reveal_sound < 1 && now >= *rec.last_reveal_sound)
    return;
  play_reveal_sound(playername, rec);
}

void Doc::mark_entry_as_viewed(const std::string& playername, const std::string& category_id,
                               const std::string& entry_id) {
  PlayerRecord* rec = player(playername);
  // Aliases are resolved first, so the view is stored under the real entry and its aliases share
  // one viewed state.
  std::optional<EntryIds> ids = resolve(category_id, entry_id);
  if (!rec || !ids) return;
  StoredData& data = rec->stored_data;
  if (!data.viewed.count(ids->category_id)) {
    data.viewed[ids->category_id];
    data.viewed_count[ids->category_id] = 0;
    rec->as_read.reset();
  }
  // The insert result keeps the count equal to the number of distinct entries: viewing the same
  // one again changes nothing.
  if (data.viewed[ids->category_id].insert(ids->entry_id).second) {
    ++data.viewed_count[ids->category_id];
    rec->entry_textlist_needs_updating = true;
    rec->as_read.reset();
  }
  // Viewing implies revealing. A hidden entry opened by force is thereby revealed for good and may
  // set off the notice sound.
  reveal_resolved(*rec, *ids, playername);
}

void Doc::mark_entry_as_revealed(const std::string& playername, const std::string& category_id,
                                 const std::string& entry_id) {
  PlayerRecord* rec = player(playername);
  std::optional<EntryIds> ids = resolve(category_id, entry_id);
  if (!rec || !ids) return;
  reveal_resolved(*rec, *ids, playername);
}

void Doc::mark_all_entries_as_revealed(const std::string& playername) {
  PlayerRecord* rec = player(playername);
  if (!rec) return;
  const engine::Translator tr = game_.server().translator("doc");
  StoredData& data = rec->stored_data;
  bool changed = false;
  for (const auto& [cid, cat] : categories_) {
    // Must come before data.revealed[cid] on the next line, which creates the key and would make
    // this test fail to see a first touch.
    if (!data.revealed.count(cid)) data.revealed_count[cid] = visible_from_start(cat);
    std::set<std::string>& set = data.revealed[cid];
    for (const auto& [eid, def] : cat.entries) {
      if (!set.insert(eid).second) continue;
      changed = true;
      // Visible ids go into the set as well, but only hidden ones raise the count, since the
      // starting count already includes the visible ones.
      if (is_hidden(def)) ++data.revealed_count[cid];
    }
  }
  rec->as_read.reset();
  if (changed) {
    rec->entry_textlist_needs_updating = true;
    // Plays without asking notify_on_reveal or the one-second limit, which are tested in
    // reveal_resolved.
    play_reveal_sound(playername, *rec);
    game_.server().screens().send_chat(playername, tr("All help entries revealed!"));
  } else {
    game_.server().screens().send_chat(playername, tr("All help entries are already revealed."));
  }
}

bool Doc::entry_viewed(const std::string& playername, const std::string& category_id,
                       const std::string& entry_id) const {
  const PlayerRecord* rec = player(playername);
  std::optional<EntryIds> ids = resolve(category_id, entry_id);
  if (!rec || !ids) return false;
  // Uses find rather than operator[], so asking about an untouched category adds nothing to the
  // record.
  auto set = rec->stored_data.viewed.find(ids->category_id);
  return set != rec->stored_data.viewed.end() && set->second.count(ids->entry_id);
}

bool Doc::entry_revealed(const std::string& playername, const std::string& category_id,
                         const std::string& entry_id) const {
  std::optional<EntryIds> ids = resolve(category_id, entry_id);
  if (!ids) return false;
  const EntryDef& def = category(ids->category_id)->entries.at(ids->entry_id);
  // Answered before the player is looked up, so a visible entry counts as revealed even for a name
  // without a record. Only hidden entries depend on the stored set.
  if (!is_hidden(def)) return true;
  const PlayerRecord* rec = player(playername);
  if (!rec) return false;
  auto set = rec->stored_data.revealed.find(ids->category_id);
  return set != rec->stored_data.revealed.end() && set->second.count(ids->entry_id);
}

// Empty means there is no record for the player, while 0 means nothing viewed. The first question
// about a category creates its empty set and zero count, which is why this method is not const.
std::optional<int> Doc::get_viewed_count(const std::string& playername,
                                         const std::string& category_id) {
  PlayerRecord* rec = player(playername);
  if (!rec) return std::nullopt;
  StoredData& data = rec->stored_data;
  if (!data.viewed.count(category_id)) {
    data.viewed[category_id];
    data.viewed_count[category_id] = 0;
  }
  return data.viewed_count[category_id];
}

std::optional<int> Doc::get_revealed_count(const std::string& playername,
                                           const std::string& category_id) {
  PlayerRecord* rec = player(playername);
  if (!rec) return std::nullopt;
  const Category* cat = category(category_id);
  // A category that is not registered gives 0 and leaves no trace in the player's data.
  if (!cat) return 0;
  StoredData& data = rec->stored_data;
  if (!data.revealed.count(category_id)) {
    data.revealed[category_id];
    data.revealed_count[category_id] = visible_from_start(*cat);
  }
  return data.revealed_count[category_id];
}

std::optional<int> Doc::get_hidden_count(const std::string& playername,
                                         const std::string& category_id) const {
  const PlayerRecord* rec = player(playername);
  if (!rec) return std::nullopt;
  const Category* cat = category(category_id);
  if (!cat) return 0;
  auto count = rec->stored_data.revealed_count.find(category_id);
  // No stored count yet means nothing hidden has been revealed, so the category's own number
  // holds.
  if (count == rec->stored_data.revealed_count.end()) return cat->hidden_count;
  // The stored count covers visible and revealed entries. With 10 entries, 3 of them hidden and 1
  // of those revealed, it is 8, which leaves 2 hidden.
  return cat->entry_count - count->second;
}

std::optional<Doc::Selection> Doc::get_selection(const std::string& playername) const {
  const PlayerRecord* rec = player(playername);
  // Needs a category; the entry inside the selection may still be empty.
  if (!rec || !rec->category) return std::nullopt;
  return Selection{*rec->category, rec->entry};
}

void Doc::set_notify_on_reveal(const std::string& playername, bool on) {
  PlayerRecord* rec = player(playername);
  if (!rec) return;
  rec->stored_data.notify_on_reveal = on;
  rec->as_read.reset();
}

// Creates the record for a new name, and for a known name brings its counts in line with the
// registry. Categories and entries should be registered before players join, as later changes are
// not counted until the next join.
void Doc::on_join(const std::string& playername) {
  auto [it, is_new] = players_.try_emplace(playername);
  // A new record holds nothing to recount; its counts are set up when a category is first touched.
  if (is_new) return;
  PlayerRecord& rec = it->second;
  rec.as_read.reset();
  StoredData& data = rec.stored_data;
  // Counts against the registry as it is now: ids that are gone stay but count for nothing.
  for (const auto& [cid, cat] : categories_) {
    // operator[] creates missing sets, so after this loop the record has sets and counts for all
    // registered categories.
    std::set<std::string>& viewed = data.viewed[cid];
    std::set<std::string>& revealed = data.revealed[cid];
    int viewed_count = 0;
    for (const std::string& eid : viewed)
      if (cat.entries.count(eid)) {
        ++viewed_count;
        // Restores the rule that a viewed entry is also revealed. It has to happen before the
        // revealed set is counted below, or a viewed hidden entry would be missing from that
        // count.
        revealed.insert(eid);
      }
    // Example: 7 entries visible from the start, viewed holds one hidden entry and one id that is
    // gone. The viewed count becomes 1 and the revealed count 8.
    int revealed_count = visible_from_start(cat);
    for (const std::string& eid : revealed)
      if (auto e = cat.entries.find(eid); e != cat.entries.end() && is_hidden(e->second))
        ++revealed_count;
    data.viewed_count[cid] = viewed_count;
    data.revealed_count[cid] = revealed_count;
  }
}

}  // namespace survival
