/*
 * Opens the world's players.sqlite and stamps it with the save generation. The constructor only
 * creates the connection object, so open() must succeed before a generation can be recorded.
 */
#include "engine/server/players_database.h"

#include "engine/core/database_check.h"
#include "engine/core/sqlite_db.h"
#include "engine/server/server.h"

namespace engine {

PlayersDatabase::PlayersDatabase(Server& server)
    : server_(server), db_(std::make_unique<SqliteDb>(server.log())) {}

PlayersDatabase::~PlayersDatabase() = default;

bool PlayersDatabase::open() {
  if (server_.open_failed()) return false;  // not beside something that is not a world
  return db_->open(server_.world_path() / "players.sqlite",
                   parse_sqlite_sync(server_.settings().get("sqlite_synchronous").value_or("")));
}

bool PlayersDatabase::record_generation(int64_t generation) {
  // Without an open file the write is not attempted.
  return db_->is_open() && write_save_generation(*db_, generation);
}

}  // namespace engine
