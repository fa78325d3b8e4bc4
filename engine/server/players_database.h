// The world's players.sqlite: one connection, held by the server, that the privileges and
// the player records share.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Server;
class SqliteDb;

class PlayersDatabase {
 public:
  explicit PlayersDatabase(Server& server);
  ~PlayersDatabase();
  PlayersDatabase(const PlayersDatabase&) = delete;
  PlayersDatabase& operator=(const PlayersDatabase&) = delete;

  // Opens the file in the world folder with the server's `sqlite_synchronous`; false (and
  // logged) when it cannot be opened. Until then every statement on it fails.
  bool open();
  SqliteDb& db() { return *db_; }
  // Records the world's save generation in the file (after a save); false when it fails.
  bool record_generation(int64_t generation);

 private:
  Server& server_;
  std::unique_ptr<SqliteDb> db_;
};

}  // namespace engine
