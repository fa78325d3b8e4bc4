// The saved player records in the world's players.sqlite: position, look, health,
// breath, inventory lists, metadata and the last login time of each player.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/log.h"

namespace engine {

class Player;
class SqliteDb;

struct PlayerRecord {
  v3f pos;
  double yaw = 0, pitch = 0;
  double hp = 20, breath = 11;
  std::string inventory;              // Inventory::serialize()
  std::string meta;                   // ItemMeta::to_text()
  std::optional<int64_t> last_login;  // wall-clock seconds
};

// The record of a player object, and a record's values put into a player. Values that
// cannot be used (a non-finite position, unreadable lists or metadata) are logged and
// leave the player's own defaults in place. apply_record tells whether the position was
// usable.
PlayerRecord record_of(const Player& player, std::optional<int64_t> last_login);
// `damage`, when given, receives what of the record could not be used ("" when all of it
// could; a position outside the limits is no damage).
bool apply_record(Player& player, const PlayerRecord& record, Logger& log,
                  std::string* damage = nullptr);

// The records live in the server's players.sqlite (PlayersDatabase), beside the privileges.
class PlayerStore {
 public:
  // The table and statements are made at the first use; a database that cannot be used
  // is logged once and every call then fails.
  PlayerStore(SqliteDb& db, Logger& log);
  ~PlayerStore();
  PlayerStore(const PlayerStore&) = delete;
  PlayerStore& operator=(const PlayerStore&) = delete;

  // Absent when there is no record, or it cannot be read.
  std::optional<PlayerRecord> load(const std::string& name);
  bool exists(const std::string& name);
  // All in one transaction: either every record is written or none.
  bool save(const std::vector<std::pair<std::string, PlayerRecord>>& records);
  bool remove(const std::string& name);
  // Copies the player's stored record as it stands, byte for byte, into the table
  // `players_set_aside` with the time and the reason, so that a record that cannot be used
  // outlives the saves that write the player's new one. False when that fails.
  bool set_aside(const std::string& name, int64_t now, const std::string& reason);

 private:
  struct Statements;
  Statements* statements();
  SqliteDb& db_;
  Logger& log_;
  std::unique_ptr<Statements> st_;
  bool failed_ = false;
};

}  // namespace engine
