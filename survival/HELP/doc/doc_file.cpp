// The world file doc.tvx: every player's stored help data as one line of table text, read
// once at load and written whole at every leave and at shutdown.
#include <filesystem>

#include "engine/core/table_text.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "survival/HELP/doc/doc.h"
#include "survival/game.h"

namespace survival {

namespace {

// Converts the players' help state to and from table values and moves it between memory and the
// world file. Loading parses the first line of the file and fills one record per player, keeping
// the raw value beside the decoded data. Saving gathers the records into one table, using the raw
// value where it is still held, and skips the write when the text equals the last one written.
// Damage is contained by level: an unusable file is renamed, while a bad record, field or category
// is logged and skipped.
constexpr const char* kFileName = "doc.tvx";
constexpr const char* kBadFileName = "doc.tvx.bad";

// Each id becomes a key with the value true: the set {h1, h2} under "nodes" gives nodes = {h1 =
// true, h2 = true}. A category with an empty set is still written, as an empty table.
engine::Value sets_to_value(const std::map<std::string, std::set<std::string>>& sets) {
  engine::Value out = engine::Value::table();
  for (const auto& [cid, ids] : sets) {
    engine::Value set = engine::Value::table();
    for (const std::string& id : ids) set.set(id, true);
    out.set(cid, set);
  }
  return out;
}

engine::Value counts_to_value(const std::map<std::string, int>& counts) {
  engine::Value out = engine::Value::table();
  for (const auto& [cid, n] : counts) out.set(cid, n);
  return out;
}

// A field that is present but not a table is logged and read as empty.
const engine::Table* table_field(const engine::Value& v, const char* field,
                                 const std::string& playername, engine::Logger& log) {
  const engine::Value& f = v.get(field);
  if (f.is_nil()) return nullptr;
  if (!f.is_table()) {
    log.warning("[doc] Help data of " + playername + ": " + field +
                " is not a table and is skipped.");
    return nullptr;
  }
  return f.table_ptr();
}

void read_sets(const engine::Value& v, const char* field, const std::string& playername,
               engine::Logger& log, std::map<std::string, std::set<std::string>>& out) {
  const engine::Table* t = table_field(v, field, playername, log);
  if (!t) return;
  for (const auto& [cid, set] : *t) {
    if (!cid.is_string() || !set.is_table()) {
      log.warning(std::string("[doc] Help data of ") + playername + ": a bad category in " + field +
                  " is skipped.");
      continue;
    }
    // This creates the category even if no id below passes. Ids marked false are dropped without a
    // log line: {h1 = true, h2 = false} reads as {h1}.
    std::set<std::string>& ids = out[cid.string()];
    for (const auto& [id, mark] : *set.table_ptr())
      if (id.is_string() && mark.truthy()) ids.insert(id.string());
  }
}

void read_counts(const engine::Value& v, const char* field, const std::string& playername,
                 engine::Logger& log, std::map<std::string, int>& out) {
  const engine::Table* t = table_field(v, field, playername, log);
  if (!t) return;
  for (const auto& [cid, n] : *t) {
    if (!cid.is_string() || !n.is_number()) {
      log.warning(std::string("[doc] Help data of ") + playername + ": a bad count in " + field +
                  " is skipped.");
      continue;
    }
    // The number is taken as it stands, without a check against the sets; the join hook rebuilds
    // the counts from the registry.
    out[cid.string()] = static_cast<int>(n.as_int());
  }
}

}  // namespace

engine::Value stored_data_to_value(const Doc::StoredData& data) {
  engine::Value v = engine::Value::table();
  v.set("viewed", sets_to_value(data.viewed));
  v.set("viewed_count", counts_to_value(data.viewed_count));
  v.set("revealed", sets_to_value(data.revealed));
  v.set("revealed_count", counts_to_value(data.revealed_count));
  // An unset choice is left out, so it reads back as unset and not as false.
  if (data.notify_on_reveal) v.set("notify_on_reveal", *data.notify_on_reveal);
  return v;
}

Doc::StoredData stored_data_from_value(const engine::Value& v, const std::string& playername,
                                       engine::Logger& log) {
  Doc::StoredData data;
  read_sets(v, "viewed", playername, log, data.viewed);
  read_counts(v, "viewed_count", playername, log, data.viewed_count);
  read_sets(v, "revealed", playername, log, data.revealed);
  read_counts(v, "revealed_count", playername, log, data.revealed_count);
  const engine::Value& notify = v.get("notify_on_reveal");
  if (notify.is_bool())
    data.notify_on_reveal = notify.as_bool();
  else if (!notify.is_nil())
    log.warning("[doc] Help data of " + playername +
                ": notify_on_reveal is not a boolean and is skipped.");
  return data;
}

void Doc::load_from_file() {
  engine::Server& s = game_.server();
  engine::Logger& log = s.log();
  engine::Storage& files = s.storage();
  if (!files.file_exists(kFileName)) return;
  // A file that cannot be used is put aside, so that the next save does not overwrite the
  // help state of every player it holds.
  auto put_aside = [&](const std::string& why) {
    log.error("[doc] " + std::string(kFileName) + " " + why + "; it is kept as " + kBadFileName +
              " and the help starts without player data.");
    // A doc.tvx.bad left from an earlier failure is replaced by this rename.
    files.rename_file(kFileName, kBadFileName);
  };
  std::optional<std::vector<std::string>> lines = files.read_lines(kFileName);
  if (!lines) {
    put_aside("cannot be read (" + files.last_file_error() + ")");
    return;
  }
  log.action("[doc] doc.tvx opened.");
  // An empty file holds nothing worth keeping, so it stays in place and a later save writes over
  // it.
  if (lines->empty() || lines->front().empty()) return;
  std::optional<engine::Value> v = engine::deserialize(lines->front());
  // The order matters: the table test must pass before the field is looked up. Text such as
  // "return 5" parses but stops at the second test.
  if (!v || !v->is_table() || !v->get("players_stored_data").is_table()) {
    put_aside("does not read as help data");
    return;
  }
  for (const auto& [name, record] : *v->get("players_stored_data").table_ptr()) {
    if (!name.is_string() || !record.is_table()) {
      log.warning("[doc] A player record of doc.tvx that is not a table is skipped.");
      continue;
    }
    PlayerRecord& rec = players_[name.string()];
    rec.stored_data = stored_data_from_value(record, name.string(), log);
    // Keeping the raw value lets fields that the decoder doesn't know survive a save for a player
    // who never joins.
    rec.as_read = record;
  }
  log.action("[doc] doc.tvx successfully read.");
}

void Doc::save_to_file() {
  engine::Server& s = game_.server();
  engine::Value players = engine::Value::table();
  for (const auto& [name, rec] : players_)
    players.set(name, rec.as_read ? *rec.as_read : stored_data_to_value(rec.stored_data));
  engine::Value file = engine::Value::table();
  file.set("players_stored_data", players);
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(s.world_path() / kFileName, ec);
  if (ec) path = s.world_path() / kFileName;
  std::optional<std::string> text = engine::serialize(file, &s.log());
  // Without the first test, a failed serialization would equal the still empty last_written_ on
  // the first save and return as if nothing had changed.
  if (text && text == last_written_) return;
  if (text && s.storage().write_file(path, *text)) {
    s.log().action("[doc] Wrote player data into " + path.string() + ".");
    // Set only after a successful write, so that a failed one is tried again at the next save even
    // if the data is the same.
    last_written_ = std::move(text);
    return;
  }
  s.log().error("[doc] Failed to write player data into " + path.string() + ".");
}

}  // namespace survival
