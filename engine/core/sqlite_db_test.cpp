/*
 * Runs the SQLite wrapper against real files in a temporary directory and checks both the returned
 * values and the log. The tests cover data written by one connection and read by the next, a file
 * that is not a database, and errors before and after opening. The fixture owns the logger and the
 * directory, so both outlive the databases that the test bodies create.
 */
#include "engine/core/sqlite_db.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SqliteDbTest : public ::testing::Test {
 protected:
  SqliteDbTest() {
    log.set_stderr_enabled(false);
    // The test name and the process id keep tests running in parallel out of each other's files;
    // leftovers under the same name are removed first.
    dir = fs::temp_directory_path() /
          ("quarry-sqlite-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~SqliteDbTest() override { fs::remove_all(dir); }

  Logger log;
  fs::path dir;
};

TEST_F(SqliteDbTest, BytesRoundTripAndRolledBackTransactionsLeaveNothing) {
  // The explicit length keeps the bytes after the NUL; built from the literal alone the string
  // would end at "a".
  const std::string blob("a\0b\xff", 4);
  {
    // This scope closes the first connection, so the checks below read what reached the file.
    SqliteDb db(log);
    ASSERT_TRUE(db.open(dir / "t.sqlite", SqliteSync::Off));
    ASSERT_TRUE(db.exec("CREATE TABLE t (k TEXT PRIMARY KEY, v BLOB, n INTEGER, d REAL)"));
    SqliteStatement ins = db.prepare("INSERT INTO t (k, v, n, d) VALUES (?, ?, ?, ?)");
    {
      SqliteTransaction tx(db);
      ASSERT_TRUE(tx.active());
      EXPECT_TRUE(ins.bind_text(1, std::string("k\0ey", 4))
                      .bind_blob(2, blob)
                      .bind(3, int64_t{-7})
                      .bind(4, 0.5)
                      .run());
      ins.reset();
      EXPECT_TRUE(ins.bind_text(1, "empty").bind_blob(2, "").bind_null(3).bind(4, 1.0).run());
      EXPECT_TRUE(tx.commit());
    }
    {
      SqliteTransaction tx(db);
      // Clears the values of the row before; n and d are not bound this time and would go in as
      // NULL.
      ins.reset();
      EXPECT_TRUE(ins.bind_text(1, "dropped").bind_blob(2, "x").run());
    }  // not committed: rolled back
    EXPECT_FALSE(db.in_transaction());
  }
  SqliteDb db(log);
  ASSERT_TRUE(db.open(dir / "t.sqlite"));
  SqliteStatement sel = db.prepare("SELECT k, v, n, d FROM t ORDER BY k");
  // Rows come sorted by k, so a surviving "dropped" row would be first and fail the next check.
  ASSERT_TRUE(sel.next_row());
  EXPECT_EQ(sel.column_text(0), "empty");
  EXPECT_EQ(sel.column_blob(1), "");
  EXPECT_FALSE(sel.column_is_null(1));
  EXPECT_TRUE(sel.column_is_null(2));
  ASSERT_TRUE(sel.next_row());
  EXPECT_EQ(sel.column_text(0), std::string("k\0ey", 4));
  EXPECT_EQ(sel.column_blob(1), blob);
  EXPECT_EQ(sel.column_int(2), -7);
  EXPECT_EQ(sel.column_double(3), 0.5);
  // No third row, and failed() shows that this is the end and not an error.
  EXPECT_FALSE(sel.next_row());
  EXPECT_FALSE(sel.failed());
}

TEST_F(SqliteDbTest, AFileThatIsNoDatabaseIsRefusedAndLeftAsItIs) {
  const std::string junk(4096, 'x');
  std::ofstream(dir / "junk.sqlite", std::ios::binary) << junk;
  SqliteDb db(log);
  EXPECT_FALSE(db.open(dir / "junk.sqlite"));
  EXPECT_FALSE(db.is_open());
  EXPECT_FALSE(db.last_error().empty());
  EXPECT_TRUE(log.contains("junk.sqlite", LogLevel::Error));
  // The file is read back whole: the failed open must not have changed a byte.
  std::ifstream in(dir / "junk.sqlite", std::ios::binary);
  std::stringstream back;
  back << in.rdbuf();
  EXPECT_EQ(back.str(), junk);
}

TEST_F(SqliteDbTest, ErrorsAreLoggedAndReportedWithoutThrowing) {
  SqliteDb db(log);
  EXPECT_FALSE(db.exec("SELECT 1"));  // not open
  SqliteStatement none = db.prepare("SELECT 1");
  EXPECT_FALSE(none.valid());
  EXPECT_FALSE(none.run());
  ASSERT_TRUE(db.open(dir / "e.sqlite"));
  SqliteStatement bad = db.prepare("SELEKT nonsense");
  EXPECT_FALSE(bad.valid());
  // Binding to an invalid statement can still be chained; the failure comes from next_row().
  EXPECT_FALSE(bad.bind(1, int64_t{1}).next_row());
  ASSERT_TRUE(db.exec("CREATE TABLE u (k INTEGER PRIMARY KEY)"));
  SqliteStatement ins = db.prepare("INSERT INTO u (k) VALUES (?)");
  EXPECT_TRUE(ins.bind(1, int64_t{1}).run());
  ins.reset();
  // The second 1 breaks the primary key. The error appears when the statement is stepped, not when
  // the value is bound.
  EXPECT_FALSE(ins.bind(1, int64_t{1}).run());  // duplicate key
  EXPECT_TRUE(ins.failed());
  EXPECT_NE(db.last_error().find("UNIQUE"), std::string::npos) << db.last_error();
  // The two are the text that did not prepare and the duplicate key. The failures before open()
  // were logged under "database", since no path was known yet.
  EXPECT_GE(log.count("e.sqlite", LogLevel::Error), 2u);
}

}  // namespace
}  // namespace engine
