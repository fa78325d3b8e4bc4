/*
 * Moves player state between live Player objects, PlayerRecord values and rows of an SQLite table.
 * On the way out, record_of() takes a snapshot and save() writes a batch of them in one
 * transaction; on the way in, load() reads a row and apply_record() puts its usable parts into a
 * player. The store's methods first go through statements(), which creates the table and prepares
 * the shared statements once, and remembers a failure for the rest of the store's life. A record
 * that cannot be used can be copied to a second table by set_aside(), which has to happen before a
 * save replaces the row.
 */
#include "engine/players/player_store.h"

#include <cmath>

#include "engine/core/sqlite_db.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// The primary key on name is what makes INSERT OR REPLACE in save() overwrite a player's row
// instead of adding another.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " name TEXT PRIMARY KEY, x REAL, y REAL, z REAL, yaw REAL, pitch REAL,"
    " hp REAL, breath REAL, inventory BLOB, meta BLOB, last_login INTEGER)";

// Records that could not be used, kept as they were: no save touches them.
constexpr const char* kSetAsideSchema =
    "CREATE TABLE IF NOT EXISTS players_set_aside ("
    " name TEXT, set_aside_at INTEGER, reason TEXT, x REAL, y REAL, z REAL, yaw REAL,"
    " pitch REAL, hp REAL, breath REAL, inventory BLOB, meta BLOB, last_login INTEGER)";

bool finite(v3f p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// The login time comes from the caller; everything else is read from the player.
PlayerRecord record_of(const Player& player, std::optional<int64_t> last_login) {
  PlayerRecord r;
  r.pos = player.get_pos();
  r.yaw = player.yaw();
  r.pitch = player.pitch();
  r.hp = player.health();
  r.breath = player.breath();
  r.inventory = player.inventory().serialize();
  r.meta = player.meta().to_text();
  r.last_login = last_login;
  return r;
}

// Each part is applied on its own, so one bad part does not cost the player the others. The return
// value speaks only of the position; damage to the rest is reported through `damage`.
bool apply_record(Player& player, const PlayerRecord& r, Logger& log, std::string* damage) {
  const std::string who = "[engine] the saved record of " + player.name();
  std::string damaged;
  // Builds a comma-separated list: a bad health and bad metadata give "health, metadata".
  auto note = [&damaged](const char* part) {
    damaged += (damaged.empty() ? "" : ", ") + std::string(part);
  };
  // The finite check comes first, so the limits check never sees NaN or infinity.
  const bool placed = finite(r.pos) && player.server().map().position_in_limits(r.pos);
  if (placed)
    player.set_pos(r.pos);
  else
    log.warning(who +
                " has a bad position (not finite or outside the world limits); the spawn "
                "rule places the player");
  // A finite position outside the limits was logged above but is not noted as damage: the record
  // is readable, only the place is unusable.
  if (!finite(r.pos)) note("position");
  player.set_yaw(r.yaw);
  player.set_pitch(r.pitch);
  // A missing health also fails this test, because load() turns a NULL into NaN.
  if (std::isfinite(r.hp)) {
    player.restore_health(r.hp);
  } else {
    log.warning(who + " has a bad health; it starts full");
    note("health");
  }
  if (std::isfinite(r.breath)) player.set_breath(r.breath);
  // Decoded into a temporary first, so unreadable data leaves the player's own lists untouched.
  // Lists the player has but the record lacks are not changed either.
  Inventory inv;
  if (inv.deserialize(r.inventory)) {
    for (const std::string& list : inv.lists()) {
      player.inventory().set_size(list, inv.get_size(list));
      player.inventory().set_width(list, inv.get_width(list));
      player.inventory().set_list(list, inv.get_list(list));
    }
  } else {
    log.warning(who + " has unreadable inventory lists; they start empty");
    note("inventory lists");
  }
  // Empty text means there is no metadata to restore, and does not count as damage.
  if (!r.meta.empty()) {
    if (std::optional<ItemMeta> meta = ItemMeta::from_text(r.meta)) {
      player.meta() = *meta;
    } else {
      log.warning(who + " has unreadable metadata; it starts empty");
      note("metadata");
    }
  }
  if (damage) *damage = damaged;
  return placed;
}

struct PlayerStore::Statements {
  SqliteStatement load, exists, store, remove;
};

PlayerStore::PlayerStore(SqliteDb& db, Logger& log) : db_(db), log_(log) {}

// Defined here, where Statements is a complete type, as the unique_ptr member needs for deleting
// it.
PlayerStore::~PlayerStore() = default;

// Returns the prepared statements, or null once setup has failed. The failure is remembered, so
// later calls neither retry nor log again.
PlayerStore::Statements* PlayerStore::statements() {
  if (st_) return st_.get();
  if (failed_) return nullptr;
  auto st = std::make_unique<Statements>();
  bool ok = db_.is_open() && db_.exec(kSchema);
  if (ok) {
    st->load = db_.prepare(
        "SELECT x, y, z, yaw, pitch, hp, breath, inventory, meta, last_login FROM players"
        " WHERE name = ?");
    st->exists = db_.prepare("SELECT 1 FROM players WHERE name = ?");
    st->store = db_.prepare(
        "INSERT OR REPLACE INTO players"
        " (name, x, y, z, yaw, pitch, hp, breath, inventory, meta, last_login)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st->remove = db_.prepare("DELETE FROM players WHERE name = ?");
    ok = st->load.valid() && st->exists.valid() && st->store.valid() && st->remove.valid();
  }
  if (!ok) {
    failed_ = true;
    log_.error(
        "[engine] the player records in players.sqlite cannot be used; players are not saved this "
        "run");
    return nullptr;
  }
  // Kept only when all four statements are valid, so callers need no check of their own for each
  // one.
  st_ = std::move(st);
  return st_.get();
}

// Parameters are bound from 1, while result columns are read from 0 in the order of the SELECT.
std::optional<PlayerRecord> PlayerStore::load(const std::string& name) {
  Statements* d = statements();
  if (!d) return std::nullopt;
  SqliteStatement& st = d->load;
  st.reset();
  st.bind_text(1, name);
  if (!st.next_row()) {
    st.reset();
    return std::nullopt;
  }
  PlayerRecord r;
  r.pos = {st.column_double(0), st.column_double(1), st.column_double(2)};
  r.yaw = st.column_double(3);
  r.pitch = st.column_double(4);
  // NaN marks a missing health, so that apply_record() reports it and leaves the player's own
  // value; a missing breath simply becomes the full 11.
  r.hp = st.column_is_null(5) ? NAN : st.column_double(5);
  r.breath = st.column_is_null(6) ? 11 : st.column_double(6);
  r.inventory = st.column_blob(7);
  r.meta = st.column_blob(8);
  if (!st.column_is_null(9)) r.last_login = st.column_int(9);
  // Reset only after every column has been copied out, as it ends the row and the read on the
  // table.
  st.reset();
  return r;
}

bool PlayerStore::exists(const std::string& name) {
  Statements* d = statements();
  if (!d) return false;
  d->exists.reset();
  d->exists.bind_text(1, name);
  bool found = d->exists.next_row();
  d->exists.reset();
  return found;
}

// An empty batch succeeds without a transaction, provided the database is usable. If a name occurs
// twice, the later record wins.
bool PlayerStore::save(const std::vector<std::pair<std::string, PlayerRecord>>& records) {
  Statements* d = statements();
  if (!d) return false;
  if (records.empty()) return true;
  SqliteTransaction tx(db_);
  if (!tx.active()) return false;
  for (const auto& [name, r] : records) {
    SqliteStatement& st = d->store;
    st.reset();
    st.bind_text(1, name)
        .bind(2, r.pos.x)
        .bind(3, r.pos.y)
        .bind(4, r.pos.z)
        .bind(5, r.yaw)
        .bind(6, r.pitch)
        .bind(7, r.hp)
        .bind(8, r.breath)
        .bind_blob(9, r.inventory)
        .bind_blob(10, r.meta);
    // The statement is reused for every record, so NULL is bound explicitly; otherwise the
    // previous player's login time could carry over.
    if (r.last_login)
      st.bind(11, *r.last_login);
    else
      st.bind_null(11);
    bool ok = st.run();
    st.reset();
    if (!ok) return false;  // the transaction rolls back
  }
  return tx.commit();
}

// The copy is made inside SQL and never passes through PlayerRecord, so values that load() would
// convert stay as stored. The target table has no key on name, so one player can be set aside
// several times.
bool PlayerStore::set_aside(const std::string& name, int64_t now, const std::string& reason) {
  if (!statements()) return false;
  if (!db_.exec(kSetAsideSchema)) return false;
  // Prepared on each call rather than with the shared statements, because it can only compile once
  // the table above exists.
  SqliteStatement st = db_.prepare(
      "INSERT INTO players_set_aside"
      " (name, set_aside_at, reason, x, y, z, yaw, pitch, hp, breath, inventory, meta, last_login)"
      " SELECT name, ?, ?, x, y, z, yaw, pitch, hp, breath, inventory, meta, last_login"
      " FROM players WHERE name = ?");
  return st.bind(1, now).bind_text(2, reason).bind_text(3, name).run();
}

// Deletes only the row in players; copies that were set aside stay.
bool PlayerStore::remove(const std::string& name) {
  Statements* d = statements();
  if (!d) return false;
  d->remove.reset();
  d->remove.bind_text(1, name);
  bool ok = d->remove.run();
  d->remove.reset();
  return ok;
}

}  // namespace engine
