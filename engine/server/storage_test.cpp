/*
 * Runs package storage and the file calls against real servers in a temporary folder. Each test
 * opens a server on the same world path, and tests of saving close it and open another to see what
 * reached the disk. Refusals are checked twice, by the returned value and by counting new warning
 * lines, so a silent refusal would fail too.
 */
#include "engine/server/storage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/server/server.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A temporary folder holding a world and a package folder, removed at the end.
class StorageTest : public ::testing::Test {
 protected:
  // The test name and process id keep tests that run at the same time apart, and the folder is
  // cleared first in case an earlier run left one behind. data.txt mixes "\r\n" and "\n" line ends
  // on purpose, and outside.txt lies beside the world and package folders, so that the path rules
  // have something real to refuse.
  StorageTest() {
    root = fs::temp_directory_path() /
           ("quarry-storage-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "packages" / "pkg");
    std::ofstream(root / "packages" / "pkg" / "data.txt") << "line 1\r\nline 2\n";
    std::ofstream(root / "outside.txt") << "secret";
  }
  ~StorageTest() override { fs::remove_all(root); }

  // The world path stays the same within a test, so a second call reopens what the first server
  // saved. The first server must be destroyed by then.
  std::unique_ptr<Server> open(std::map<std::string, std::string> settings = {}) {
    ServerOptions o;
    o.world_path = root / "world";
    o.quiet = true;
    o.settings = std::move(settings);
    // emplace does not replace an existing key, so a test can still pass its own
    // sqlite_synchronous.
    o.settings.emplace("sqlite_synchronous", "off");  // test worlds need no disk syncs
    auto s = std::make_unique<Server>(std::move(o));
    EXPECT_FALSE(s->open_failed()) << s->open_error();
    return s;
  }

  fs::path root;
};

TEST_F(StorageTest, PackageStorageRoundTripsThroughAReopen) {
  {
    auto server = open();
    PackageStorage& st = server->storage().storage("pkg");
    st.set_string("name", "text with \"quotes\"\nand a newline");
    // The length is given because a plain literal would end at the zero byte. The value must come
    // back with all 3 bytes, which holds because values are stored as blobs.
    st.set_string("nul", std::string("a\0b", 3));
    st.set_int("count", -12);
    st.set_float("ratio", 0.25);
    st.set_string("gone", "x");
    // Setting "" removes the key again, so it must be missing after the reopen.
    st.set_string("gone", "");
    server->storage().storage("other").set_string("k", "v");
    EXPECT_TRUE(server->storage().save());
  }
  auto server = open();
  PackageStorage& st = server->storage().storage("pkg");
  EXPECT_EQ(st.get_string("name"), "text with \"quotes\"\nand a newline");
  EXPECT_EQ(st.get_string("nul"), std::string("a\0b", 3));
  EXPECT_EQ(st.get_int("count"), -12);
  EXPECT_EQ(st.get_float("ratio"), 0.25);
  EXPECT_FALSE(st.contains("gone"));
  // The order is that of the sorted map, not the order in which the keys were set.
  EXPECT_EQ(st.keys(), (std::vector<std::string>{"count", "name", "nul", "ratio"}));
  EXPECT_EQ(server->storage().storage("other").get_string("k"), "v");
  // Loading does not count as a change, so a save right after opening has nothing to write for
  // this store.
  EXPECT_FALSE(st.dirty());
}

TEST_F(StorageTest, ChangesAreSavedByTheServersSave) {
  {
    auto server = open();
    server->storage().storage("pkg").set_string("a", "1");
    server->save();
    // These two changes come after the explicit save, so just the shutdown can store them. Key "a"
    // already has a row by then, and the check at the end shows that the row is deleted and not
    // merely left out of the new ones.
    server->storage().storage("pkg").set_string("a", "");
    server->storage().storage("pkg").set_string("b", "2");
  }  // the shutdown saves too
  auto server = open();
  EXPECT_EQ(server->storage().storage("pkg").keys(), (std::vector<std::string>{"b"}));
}

TEST_F(StorageTest, TypedReadsOfUnreadableValuesGiveZero) {
  auto server = open();
  PackageStorage& st = server->storage().storage("pkg");
  // The whole text has to be a number: the leading 12 is not used.
  st.set_string("junk", "12 apples");
  EXPECT_EQ(st.get_int("junk"), 0);
  EXPECT_EQ(st.get_float("junk"), 0);
  EXPECT_EQ(st.get_int("absent"), 0);
  EXPECT_EQ(st.get_string("absent"), "");
}

TEST_F(StorageTest, WorldFilesAreWrittenAndReadBack) {
  auto server = open();
  Storage& files = server->storage();
  EXPECT_TRUE(files.write_file("doc.tvx", "return {}"));
  // An absolute path below the world folder works like a relative one, and the missing folder
  // "sub" is created by the write.
  EXPECT_TRUE(files.write_file(server->world_path() / "sub" / "deep.txt", "a\nb\n"));
  EXPECT_EQ(files.read_file("doc.tvx"), "return {}");
  EXPECT_EQ(files.read_lines("sub/deep.txt"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(files.file_exists(server->world_path() / "doc.tvx"));
  EXPECT_TRUE(files.write_file("doc.tvx", ""));
  // An empty file reads as a present, empty text, unlike the missing file below, which reads as
  // absent.
  EXPECT_EQ(files.read_file("doc.tvx"), "");
  // A missing file is a normal case: absent, no line, and a reason to read.
  size_t lines = server->log().lines().size();
  EXPECT_FALSE(files.read_file("missing.txt").has_value());
  EXPECT_FALSE(files.last_file_error().empty());
  EXPECT_EQ(server->log().lines().size(), lines);
}

TEST_F(StorageTest, WorldFilesAreRenamedOverOlderOnes) {
  auto server = open();
  Storage& files = server->storage();
  ASSERT_TRUE(files.write_file("doc.tvx", "new"));
  ASSERT_TRUE(files.write_file("doc.tvx.bad", "old"));
  EXPECT_TRUE(files.rename_file("doc.tvx", "doc.tvx.bad"));
  EXPECT_FALSE(files.file_exists("doc.tvx"));
  EXPECT_EQ(files.read_file("doc.tvx.bad"), "new");

  // Counted beforehand, because the check below expects exactly three more: one failed rename and
  // two refused paths, each logged with the same opening words.
  size_t warnings = server->log().count("[engine] renaming", LogLevel::Warning);
  EXPECT_FALSE(files.rename_file("missing.txt", "other.txt"));
  EXPECT_FALSE(files.last_file_error().empty());
  EXPECT_FALSE(files.rename_file("doc.tvx.bad", "../outside.bad"));  // out of the world folder
  EXPECT_FALSE(files.rename_file("doc.tvx.bad", "map.sqlite"));      // the engine's own file
  EXPECT_EQ(server->log().count("[engine] renaming", LogLevel::Warning), warnings + 3);
  // The refused and failed renames must leave the source file as it was.
  EXPECT_EQ(files.read_file("doc.tvx.bad"), "new");
  EXPECT_FALSE(fs::exists(root / "outside.bad"));
}

TEST_F(StorageTest, PathsLeavingTheRootsAreRefused) {
  auto server = open();
  // Loading the package is what makes its folder readable; the read of data.txt below depends on
  // it.
  ASSERT_TRUE(server->load_packages({{"pkg", root / "packages" / "pkg", {}}}));
  Storage& files = server->storage();
  const fs::path world = server->world_path();
  const fs::path package = root / "packages" / "pkg";

  EXPECT_EQ(files.read_lines(package / "data.txt"), (std::vector<std::string>{"line 1", "line 2"}));
  // "sub" does not exist here, yet the path still resolves to world.conf in the world folder. The
  // engine's own files may be read, just not written.
  EXPECT_TRUE(files.read_file(world / "sub" / ".." / "world.conf").has_value());

  size_t warnings = server->log().count("refused", LogLevel::Warning);
  EXPECT_FALSE(files.read_file("../outside.txt").has_value());
  // Starts inside a readable folder but climbs out of it, so a check of the path's beginning as
  // text would let it through.
  EXPECT_FALSE(files.read_file(package / ".." / ".." / "outside.txt").has_value());
  EXPECT_FALSE(files.read_file(root / "outside.txt").has_value());
  EXPECT_FALSE(files.file_exists(root / "outside.txt"));
  EXPECT_FALSE(files.write_file("../escaped.txt", "x"));
  EXPECT_FALSE(files.write_file(package / "new.txt", "x"));  // package folders are read-only
  EXPECT_FALSE(files.write_file("storage.sqlite", "x"));     // the engine's own files
  // The target is the world folder itself, which is not a file within it.
  EXPECT_FALSE(files.write_file(world, "x"));
  // One warning for each call above: three reads, one lookup and four writes.
  EXPECT_EQ(server->log().count("refused", LogLevel::Warning), warnings + 8);
  EXPECT_FALSE(fs::exists(root / "escaped.txt"));
  EXPECT_FALSE(fs::exists(package / "new.txt"));
  EXPECT_FALSE(files.last_file_error().empty());
}

TEST_F(StorageTest, UnrestrictedAccessOnlyForTrustedPackagesWhileTheyLoad) {
  auto server = open({{"trusted_packages", "other, pkg"}});
  // Left empty until a load function runs, so a function that was never called fails the checks
  // below instead of passing as false.
  std::optional<bool> trusted, untrusted;
  ASSERT_TRUE(server->load_packages({
      {"pkg", root / "packages" / "pkg",
       [&](Server& s) {
         auto files = s.storage().request_unrestricted_file_access();
         trusted = files.has_value();
         if (files) {
           // The same file that the restricted calls refuse in the test above.
           EXPECT_EQ(files->read_file(root / "outside.txt"), "secret");
           // Deleting: a file, then nothing left to delete; a folder is refused.
           ASSERT_TRUE(files->write_file(root / "old.meta", "x"));
           EXPECT_TRUE(files->remove_file(root / "old.meta"));
           EXPECT_FALSE(std::filesystem::exists(root / "old.meta"));
           // The file is already gone, and having nothing to delete counts as success.
           EXPECT_TRUE(files->remove_file(root / "old.meta"));
           std::filesystem::create_directories(root / "kept");
           EXPECT_FALSE(files->remove_file(root / "kept"));
           EXPECT_TRUE(std::filesystem::exists(root / "kept"));
         }
       }},
      {"plain",
       {},
       [&](Server& s) { untrusted = s.storage().request_unrestricted_file_access().has_value(); }},
  }));
  EXPECT_EQ(trusted, true);
  EXPECT_EQ(untrusted, false);
  // No package is loading any more, so even a package named in the setting could not get a handle
  // now.
  EXPECT_FALSE(server->storage().request_unrestricted_file_access().has_value());
}

}  // namespace
}  // namespace engine
