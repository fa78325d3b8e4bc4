/*
 * Checks the map database against real files, each test in its own temporary directory. The tests
 * close and reopen a database, roll back a transaction, kill a process in the middle of one, open
 * a file that is no database and use the in-memory form.
 */
#include "engine/map/map_database.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine {
namespace {

class MapDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests provoke errors on purpose; the log still records them for checks such as
    // `log.contains`.
    log.set_stderr_enabled(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarry-mapdb-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in `tmpl`, so the string holds the real
    // directory afterwards.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
    file = dir / "map.sqlite";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  Logger log;
  std::filesystem::path dir, file;
};

TEST_F(MapDatabaseTest, StoreLoadExistsRemoveAndReopen) {
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end: 3 control bytes, 6 letters and 1 last byte make 10.
  const std::string blob("\0\1\2binary\xff", 10);
  {
    MapDatabase db(file, log);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db.load({1, 2, 3}).found, MapDatabase::Found::No);
    EXPECT_FALSE(db.exists({1, 2, 3}));
    ASSERT_TRUE(db.store({1, 2, 3}, blob));
    ASSERT_TRUE(db.store({-5, 0, 7}, "a"));
    ASSERT_TRUE(db.store({-5, 0, 7}, "b"));  // replaces
    ASSERT_TRUE(db.store({0, 0, -9}, "c"));
    ASSERT_TRUE(db.store_pending({1, 2, 3}, "pending"));
    EXPECT_TRUE(db.exists({1, 2, 3}));
  }
  // The first object is closed by now, so what follows is read back from the file.
  MapDatabase db(file, log);
  MapDatabase::Record r = db.load({1, 2, 3});
  ASSERT_EQ(r.found, MapDatabase::Found::Yes);
  EXPECT_EQ(r.data, blob);
  EXPECT_EQ(db.load({-5, 0, 7}).data, "b");
  EXPECT_EQ(db.list_sections(),
            (std::vector<v3i>{{0, 0, -9}, {1, 2, 3}, {-5, 0, 7}}));  // (z, y, x)
  // The same position holds a section record and a pending record, which must not mix.
  EXPECT_EQ(db.load_pending({1, 2, 3}).data, "pending");
  EXPECT_EQ(db.load_pending({1, 2, 4}).found, MapDatabase::Found::No);
  ASSERT_TRUE(db.remove({1, 2, 3}));
  ASSERT_TRUE(db.remove_pending({1, 2, 3}));
  EXPECT_FALSE(db.exists({1, 2, 3}));
  EXPECT_EQ(db.load_pending({1, 2, 3}).found, MapDatabase::Found::No);
}

TEST_F(MapDatabaseTest, RolledBackTransactionLeavesNothing) {
  MapDatabase db(file, log);
  ASSERT_TRUE(db.store({0, 0, 0}, "old"));
  ASSERT_TRUE(db.begin());
  EXPECT_FALSE(db.begin());  // no nesting
  ASSERT_TRUE(db.store({0, 0, 0}, "new"));
  ASSERT_TRUE(db.store({1, 0, 0}, "new"));
  db.rollback();
  EXPECT_EQ(db.load({0, 0, 0}).data, "old");
  EXPECT_FALSE(db.exists({1, 0, 0}));
  ASSERT_TRUE(db.begin());
  ASSERT_TRUE(db.store({1, 0, 0}, "kept"));
  ASSERT_TRUE(db.commit());
  EXPECT_EQ(db.load({1, 0, 0}).data, "kept");
}

// A process killed in the middle of a save leaves the sections of the last complete save.
TEST_F(MapDatabaseTest, KilledDuringATransactionKeepsTheLastCommit) {
  {
    // Closed again before the fork, as an SQLite connection must not be carried into a child
    // process.
    MapDatabase db(file, log);
    ASSERT_TRUE(db.begin());
    for (int x = 0; x < 50; ++x) ASSERT_TRUE(db.store({x, 0, 0}, std::string(5000, 'a')));
    ASSERT_TRUE(db.commit());
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child asserts nothing: a failed ASSERT would return from the test body and leave a second
  // process running the remaining tests.
  if (child == 0) {
    Logger quiet;
    quiet.set_stderr_enabled(false);
    MapDatabase db(file, quiet);
    db.begin();
    for (int x = 0; x < 50; ++x) db.store({x, 0, 0}, std::string(5000, 'b'));
    // Beyond overwriting sections 0 to 49 it adds 50 to 99, so a leaked write would show in the
    // data or in the count of 50.
    for (int x = 50; x < 100; ++x) db.store({x, 0, 0}, std::string(5000, 'b'));
    // SIGKILL runs no destructors, so the rollback in ~MapDatabase cannot help here.
    kill(getpid(), SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  MapDatabase db(file, log);
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(db.list_sections().size(), 50u);
  for (int x = 0; x < 50; ++x) EXPECT_EQ(db.load({x, 0, 0}).data, std::string(5000, 'a')) << x;
}

TEST_F(MapDatabaseTest, AFileThatIsNoDatabaseFailsEveryCall) {
  {
    // The inner scope closes the stream, so all 4096 bytes are in the file before it is opened as
    // a database.
    std::ofstream out(file, std::ios::binary);
    out << std::string(4096, 'x');
  }
  MapDatabase db(file, log);
  EXPECT_FALSE(db.ok());
  EXPECT_TRUE(log.contains("[engine]", LogLevel::Error));
  EXPECT_EQ(db.load({0, 0, 0}).found, MapDatabase::Found::Error);
  EXPECT_FALSE(db.store({0, 0, 0}, "x"));
  EXPECT_FALSE(db.begin());
  EXPECT_EQ(std::filesystem::file_size(file), 4096u);  // untouched
}

TEST_F(MapDatabaseTest, EmptyPathIsAPrivateMemoryDatabase) {
  // Both paths are empty, yet each object gets its own database: what `a` stores is unknown to
  // `b`.
  MapDatabase a({}, log), b({}, log);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(a.store({0, 0, 0}, "x"));
  EXPECT_FALSE(b.exists({0, 0, 0}));
}

}  // namespace
}  // namespace engine
