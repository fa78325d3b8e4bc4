// Generation reads the map database while another connection writes it (as the periodic
// save's writer thread does): its reads wait for no write lock, so they neither fail nor
// stall behind the writer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/sqlite_db.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::gen_world;
using testing::name_at;

TEST(GenerationReads, ReadTheDatabaseWhileAnotherConnectionHoldsItsWriteLock) {
  struct Case {
    const char* what;
    // Reads the map (`stored` lies in the margin of the chunk at `next`) and gives the block
    // it read at `stored`.
    std::function<std::string(Server&, v3i stored, v3i next)> read;
  };
  const Case cases[] = {
      {"a chunk generated beside stored ones",
       [](Server& s, v3i stored, v3i next) {
         s.map().prepare_section(section_of(next));
         return name_at(s, next) == "ignore" ? "" : name_at(s, stored);
       }},
      {"a batch of chunks",
       [](Server& s, v3i stored, v3i next) {
         s.map().prepare_sections({section_of(next), section_of(next + v3i{0, 0, 80})});
         return name_at(s, next + v3i{0, 0, 80}) == "ignore" ? "" : name_at(s, stored);
       }},
      {"a voxel buffer over stored and never-generated sections",
       [](Server& s, v3i stored, v3i next) {
         VoxelBuffer buf(s.map());
         buf.read_box(stored, next);
         return buf.get_block_at(stored).name;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = gen_world({{"mapgen_threads", "0"}, {"section_unload_timeout", "0"}}, "3");
    Server& s = w->server();
    const v3i first = testing::generate_at(s, {0, 0, 0});
    // A cell of the first chunk in the margin of the next one along x.
    const v3i stored = first + v3i{70, 0, 0};
    const std::string block = name_at(s, stored);
    // The first chunk is stored and dropped from memory: reading it means the database.
    ASSERT_TRUE(s.map().save(true));
    s.map().unload_unused({}, 0);
    ASSERT_EQ(s.map().loaded_section(section_of(stored)), nullptr);
    SqliteDb writer(s.log());
    ASSERT_TRUE(writer.open(w->path() / "map.sqlite"));
    ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE"));
    const v3i next = first + v3i{80, 0, 0};
    const std::string read = c.read(s, stored, next);
    writer.exec("ROLLBACK");
    EXPECT_FALSE(w->logged("", LogLevel::Error));
    EXPECT_EQ(read, block);
  }
}

}  // namespace
}  // namespace engine
