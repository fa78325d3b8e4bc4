// A world opens only when each of its databases can be read and written, holds its tables,
// is intact and is not older than the recorded save generation; a refused world's files
// stay byte for byte as they were, and no -wal or -shm file is left beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/sqlite_db.h"
#include "engine/core/world_files.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::TestWorld;
using testing::TestWorldOptions;

PackageSpec block_package() {
  return testing::test_package(
      "test", [](Server& s) { s.registry().register_block(testing::test_block("test:block")); });
}

TestWorldOptions options_at(const fs::path& world) {
  TestWorldOptions o;
  o.folder = world;
  o.packages = {block_package()};
  o.game = "";
  return o;
}

// A world of two sessions: a block in the map, a player holding a stack, a storage value;
// each session's end recorded a save generation.
fs::path made_world(const fs::path& dir) {
  const fs::path world = dir / "w";
  TestWorld w(options_at(world));
  EXPECT_TRUE(w.ok());
  w->map().prepare_section({0, 0, 0});
  w->map().set_block({1, 2, 3}, Node{"test:block", 0, 0});
  Player* ana = w->players().join("ana").player.get();
  ana->inventory().set_stack("main", 0, ItemStack("test:block", 7));
  w->storage().storage("test").set_string("key", "value");
  EXPECT_TRUE(w.restart());
  return world;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.is_regular_file())
      out[e.path().filename().string()] = read_whole_file(e.path()).value_or("(unreadable)");
  return out;
}

void set_byte(const fs::path& file, size_t offset, unsigned char value) {
  std::string bytes = read_whole_file(file).value();
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = static_cast<char>(value);
  ASSERT_TRUE(write_file_atomic(file, bytes));
}

void exec(const fs::path& file, const std::string& sql) {
  Logger log;
  log.set_stderr_enabled(false);
  SqliteDb db(log);
  ASSERT_TRUE(db.open(file, SqliteSync::Off));
  ASSERT_TRUE(db.exec(sql)) << db.last_error();
}

int64_t scalar(const fs::path& file, const std::string& sql) {
  Logger log;
  log.set_stderr_enabled(false);
  SqliteDb db(log);
  if (!db.open_read_only(file)) return -1;
  SqliteStatement st = db.prepare(sql);
  return st.next_row() ? st.column_int(0) : -1;
}

// Changes one letter of the player's name inside the page of the players' name index, so
// that the index no longer finds the row ("row 1 missing from index").
void damage_name_index(const fs::path& file) {
  const int64_t page = scalar(file,
                              "SELECT rootpage FROM sqlite_master WHERE name = "
                              "'sqlite_autoindex_players_1'");
  const int64_t size = scalar(file, "PRAGMA page_size");
  ASSERT_GT(page, 0);
  std::string bytes = read_whole_file(file).value();
  const size_t from = static_cast<size_t>((page - 1) * size);
  const size_t at = bytes.find("ana", from);
  ASSERT_LT(at, from + static_cast<size_t>(size));
  bytes[at + 2] = 'b';
  ASSERT_TRUE(write_file_atomic(file, bytes));
}

void garbage(const fs::path& file) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "this is no database ";
  ASSERT_TRUE(write_file_atomic(file, text));
}

TEST(WorldDatabases, AWorldWithADatabaseThatCannotBeUsedIsRefusedAndLeftAsItWas) {
  using Damage = std::function<void(const fs::path& world, const fs::path& dir)>;
  struct Case {
    const char* what;
    Damage damage;
    std::vector<std::string> reasons;  // in the open error
  };
  auto in = [](const char* name, std::function<void(const fs::path&)> fn) -> Damage {
    return [name, fn](const fs::path& w, const fs::path&) { fn(w / name); };
  };
  auto cut_to = [](uintmax_t n) { return [n](const fs::path& f) { fs::resize_file(f, n); }; };
  auto byte = [](size_t offset, unsigned char value) {
    return [offset, value](const fs::path& f) { set_byte(f, offset, value); };
  };
  // An older copy: the file as the first session left it, under a world that saved again.
  auto older = [](const char* name) -> Damage {
    return [name](const fs::path& w, const fs::path& dir) {
      fs::copy_file(w / name, dir / "old");
      {
        TestWorld again(options_at(w));
        ASSERT_TRUE(again.ok());
      }
      fs::copy_file(dir / "old", w / name, fs::copy_options::overwrite_existing);
    };
  };
  const Case cases[] = {
      {"players cut to 4096 bytes",
       in("players.sqlite", cut_to(4096)),
       {"The players database", "players.sqlite cannot be used; the world is not opened ("}},
      {"players of garbage",
       in("players.sqlite", garbage),
       {"players.sqlite cannot be used", "file is not a database"}},
      {"storage of garbage",
       in("storage.sqlite", garbage),
       {"The package storage", "storage.sqlite cannot be used", "file is not a database"}},
      {"players made read-only by its header",
       in("players.sqlite", byte(18, 3)),
       {"players.sqlite cannot be written", "readonly database"}},
      {"storage made read-only by its header",
       in("storage.sqlite", byte(18, 3)),
       {"storage.sqlite cannot be written", "readonly database"}},
      {"players with a damaged name index",
       in("players.sqlite", damage_name_index),
       {"players.sqlite cannot be used", "it is damaged:", "missing from index"}},
      {"map made read-only by its header",
       in("map.sqlite", byte(18, 3)),
       {"The map database", "map.sqlite cannot be written", "readonly database"}},
      {"map with bad reserved bytes (20)",
       in("map.sqlite", byte(20, 1)),
       {"map.sqlite cannot be written", "malformed"}},
      {"map with a bad free-list page (36)",
       in("map.sqlite", byte(36, 0xff)),
       {"map.sqlite cannot be written", "malformed"}},
      {"map with a bad largest root page (52)",
       in("map.sqlite", byte(52, 3)),
       {"map.sqlite cannot be written", "malformed"}},
      {"map with a bad page count (31)",
       in("map.sqlite", byte(31, 0xff)),
       {"map.sqlite cannot be used", "malformed"}},
      {"a map of one byte",
       in("map.sqlite", cut_to(1)),
       {"map.sqlite cannot be used", "too short for a database"}},
      {"a map without its sections",
       in("map.sqlite", [](const fs::path& f) { exec(f, "DROP TABLE sections"); }),
       {"map.sqlite cannot be used", "it has no table \"sections\""}},
      {"players deleted",
       in("players.sqlite", [](const fs::path& f) { fs::remove(f); }),
       {"players.sqlite is missing but", "records save generation 2 (the database has 0)",
        "map_accept_older"}},
      {"players emptied", in("players.sqlite", cut_to(0)), {"players.sqlite is empty but"}},
      {"storage deleted",
       in("storage.sqlite", [](const fs::path& f) { fs::remove(f); }),
       {"storage.sqlite is missing but"}},
      {"an older players database",
       older("players.sqlite"),
       {"players.sqlite has save generation 2, older than generation 3"}},
      {"an older storage",
       older("storage.sqlite"),
       {"storage.sqlite has save generation 2, older than generation 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path world = made_world(dir.path());
    c.damage(world, dir.path());
    const std::map<std::string, std::string> before = files_of(world);
    {
      ServerOptions o;
      o.world_path = world;
      o.game = "";
      o.quiet = true;
      Server server(o);
      ASSERT_TRUE(server.open_failed());
      for (const std::string& r : c.reasons)
        EXPECT_NE(server.open_error().find(r), std::string::npos) << server.open_error();
      EXPECT_FALSE(server.load_packages({block_package()}));
    }
    EXPECT_EQ(files_of(world), before);
  }
}

// Opened anyway with map_accept_older: a warning names the database, and the next save
// records the generation in it again.
TEST(WorldDatabases, MapAcceptOlderOpensAMissingOrOlderDatabaseWithAWarning) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& world, const fs::path& dir)> damage;
    const char* warning;
  };
  const Case cases[] = {
      {"players deleted",
       [](const fs::path& w, const fs::path&) { fs::remove(w / "players.sqlite"); },
       "players.sqlite is missing but"},
      {"storage emptied",
       [](const fs::path& w, const fs::path&) { fs::resize_file(w / "storage.sqlite", 0); },
       "storage.sqlite is empty but"},
      {"an older players database",
       [](const fs::path& w, const fs::path& dir) {
         fs::copy_file(w / "players.sqlite", dir / "old");
         { TestWorld again(options_at(w)); }
         fs::copy_file(dir / "old", w / "players.sqlite", fs::copy_options::overwrite_existing);
       },
       "players.sqlite has save generation 2, older than generation 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path world = made_world(dir.path());
    c.damage(world, dir.path());
    TestWorldOptions o = options_at(world);
    o.settings = {{"map_accept_older", "true"}};
    {
      TestWorld w(o);
      ASSERT_TRUE(w.ok()) << w->open_error();
      EXPECT_TRUE(w.logged(c.warning, LogLevel::Warning));
      EXPECT_TRUE(w.logged("opened anyway (map_accept_older)", LogLevel::Warning));
    }
    // The save at the end recorded the world's generation in every database again.
    TestWorld again(options_at(world));
    EXPECT_TRUE(again.ok()) << again->open_error();
  }
}

// A world killed after a save keeps its -wal files. Refused, the world keeps them as they
// were: not merged into the databases, not removed. A map whose log lost its last frame
// (the save that recorded the newest generation) is older than the record.
TEST(WorldDatabases, ARefusedWorldKeepsTheLogsOfItsDatabases) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& world)> damage;
    const char* reason;
  };
  const Case cases[] = {
      {"the map's log cut in its last frame",
       [](const fs::path& w) {
         fs::resize_file(w / "map.sqlite-wal", fs::file_size(w / "map.sqlite-wal") - 100);
       },
       "map.sqlite has save generation 2, older than generation 3"},
      {"players of garbage beside an intact map log",
       [](const fs::path& w) {
         garbage(w / "players.sqlite");
         fs::remove(w / "players.sqlite-wal");
       },
       "players.sqlite cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path world = made_world(dir.path());
    const fs::path copy = dir.path() / "killed";
    {
      TestWorld w(options_at(world));
      ASSERT_TRUE(w.ok());
      w->map().prepare_section({16, 0, 0});
      w->map().set_block({17, 1, 1}, Node{"test:block", 0, 0});
      ASSERT_TRUE(w->save());
      // What a kill at this moment leaves: the files as they stand (the -shm is rebuilt).
      fs::create_directories(copy);
      for (const fs::directory_entry& e : fs::directory_iterator(world))
        if (e.is_regular_file() && e.path().extension() != ".sqlite-shm")
          fs::copy_file(e.path(), copy / e.path().filename());
      w->abandon();
    }
    ASSERT_TRUE(fs::exists(copy / "map.sqlite-wal"));
    ASSERT_GT(fs::file_size(copy / "map.sqlite-wal"), 100u);
    c.damage(copy);
    const std::map<std::string, std::string> before = files_of(copy);
    {
      ServerOptions o;
      o.world_path = copy;
      o.game = "";
      o.quiet = true;
      Server server(o);
      EXPECT_TRUE(server.open_failed());
      EXPECT_NE(server.open_error().find(c.reason), std::string::npos) << server.open_error();
    }
    EXPECT_EQ(files_of(copy), before);
  }
}

// The save generation beside the map is a whole number in range, or the world is refused.
TEST(WorldDatabases, ASaveGenerationOutOfRangeIsRefused) {
  struct Case {
    const char* text;
    bool opens;
  };
  const Case cases[] = {
      {"generation = 1e300\n", false},
      {"generation = 9223372036854775807\n", false},
      {"generation = 99999999999999999999\n", false},
      {"generation = -1\n", false},
      {"generation = 1.5\n", false},
      {"generation = 0x10\n", false},
      {"generation =\n", false},
      {"generation = 2\n", true},
      {"generation = 0\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempFolder dir;
    const fs::path world = made_world(dir.path());
    ASSERT_TRUE(write_file_atomic(world / "map.generation", c.text));
    const std::map<std::string, std::string> before = files_of(world);
    TestWorld w(options_at(world));
    EXPECT_EQ(w.ok(), c.opens) << w->open_error();
    if (!c.opens) {
      EXPECT_NE(w->open_error().find("map.generation: no save generation"), std::string::npos)
          << w->open_error();
      EXPECT_EQ(files_of(world), before);
    }
  }
}

}  // namespace
}  // namespace engine
