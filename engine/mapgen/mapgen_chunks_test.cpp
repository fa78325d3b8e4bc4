// Chunks: generated once, whole, the same for the same seed in two worlds and two
// processes and whatever chunk was made before, other terrain for another seed; kept and
// loaded like any section; pending writes into a never-generated chunk survive its generation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/mapgen/mapgen_test_world.h"

namespace engine {
namespace {

using testing::chunk_digest;
using testing::chunk_names;
using testing::gen_world;
using testing::generate_at;

// A surface chunk and an underground one.
const v3i kCells[] = {{0, 0, 0}, {100, -100, -60}};

// Builds two separate worlds in one process and compares digests of the chunks that start at (-32,
// -32, -32) and (48, -112, -112).
TEST(MapgenDeterminism, SameSeedGivesTheSameChunksInTwoWorlds) {
  auto a = gen_world({}, "4242");
  auto b = gen_world({}, "4242");
  for (v3i cell : kCells) {
    const v3i minp = generate_at(a->server(), cell);
    ASSERT_EQ(generate_at(b->server(), cell), minp);
    const uint64_t da = chunk_digest(a->server(), minp);
    // chunk_digest returns 0 when a section is not loaded, so without this test two absent chunks
    // would compare as equal.
    ASSERT_NE(da, 0u);
    EXPECT_EQ(da, chunk_digest(b->server(), minp));
    // The digest mixes numeric content ids with light and state; the names also check that the ids
    // stand for the same blocks.
    EXPECT_EQ(chunk_names(a->server(), minp), chunk_names(b->server(), minp));
  }
}

TEST(MapgenDeterminism, GenerationOrderDoesNotChangeAChunk) {
  auto a = gen_world({}, "99");
  auto b = gen_world({}, "99");
  // b generates the neighbours first: their margins meet the chunk's cells.
  for (v3i n : {v3i{80, 0, 0}, v3i{0, 80, 0}, v3i{0, 0, -80}}) generate_at(b->server(), n);
  // World a generates this chunk with no neighbours made beforehand. A chunk edge is 80 cells, so
  // the three cells above lie in chunks that share a face with it.
  const v3i minp = generate_at(a->server(), {0, 0, 0});
  generate_at(b->server(), {0, 0, 0});
  // Compares block names only, not light or state bytes.
  EXPECT_EQ(chunk_names(a->server(), minp), chunk_names(b->server(), minp));
}

// The generation buffer is used again for the next chunk: a chunk of open sky, one of
// rock and a surface one made after a busy surface chunk hold nothing of it, for every
// generator.
TEST(MapgenDeterminism, AChunkMadeAfterAnotherHoldsNothingOfIt) {
  for (const char* name : {"singlenode", "flat", "terrain", "v6"}) {
    auto a = gen_world({{"mg_name", name}}, "77");
    generate_at(a->server(), {0, 0, 0});
    for (v3i cell : {v3i{2000, 400, 0}, v3i{2000, -300, 0}, v3i{-2000, 0, 500}}) {
      auto b = gen_world({{"mg_name", name}}, "77");
      const v3i minp = generate_at(a->server(), cell);
      ASSERT_EQ(generate_at(b->server(), cell), minp);
      EXPECT_EQ(chunk_names(a->server(), minp), chunk_names(b->server(), minp))
          << name << " " << cell.x << " " << cell.y << " " << cell.z;
    }
  }
}

// The child sends its digest through a pipe and reports success by its exit code; the parent then
// works out the same digest itself.
TEST(MapgenDeterminism, SameSeedGivesTheSameChunkInAnotherProcess) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    uint64_t d = 0;
    {
      // _exit runs no destructors, so the inner scope is what ends this world before the child
      // leaves.
      auto w = gen_world({}, "4242");
      d = chunk_digest(w->server(), generate_at(w->server(), kCells[0]));
    }
    const ssize_t n = write(fds[1], &d, sizeof d);
    // Leaves without returning into the test runner copied by fork; a short write becomes exit
    // code 1.
    _exit(n == static_cast<ssize_t>(sizeof d) ? 0 : 1);
  }
  // With the parent's write end closed, read sees end of file if the child dies before writing,
  // instead of waiting forever.
  close(fds[1]);
  uint64_t child = 0;
  ASSERT_EQ(read(fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Built after the fork, so the child did not inherit this world or anything it set up.
  auto w = gen_world({}, "4242");
  const uint64_t own = chunk_digest(w->server(), generate_at(w->server(), kCells[0]));
  EXPECT_NE(own, 0u);
  EXPECT_EQ(own, child);
}

TEST(MapgenDeterminism, AnotherSeedGivesOtherTerrain) {
  auto a = gen_world({}, "4242");
  auto b = gen_world({}, "4243");
  const v3i minp = generate_at(a->server(), kCells[0]);
  generate_at(b->server(), kCells[0]);
  const auto na = chunk_names(a->server(), minp), nb = chunk_names(b->server(), minp);
  size_t differ = 0;
  for (size_t i = 0; i < na.size(); ++i) differ += na[i] != nb[i];
  // A chunk has 80 * 80 * 80 = 512000 cells, so more than 5120 must differ.
  EXPECT_GT(differ, na.size() / 100);
}

TEST(MapgenChunks, AChunkIsGeneratedWholeOnceAndStoredLikeAnySection) {
  auto w = gen_world({{"section_unload_timeout", "0"}}, "5");
  Server& s = w->server();
  Map& map = s.map();
  const v3i minp = generate_at(s, {10, 10, 10});
  // minp is (-32, -32, -32), so the chunk covers sections -2 to 2 on each axis, 125 in total.
  for (int32_t z = 0; z < 5; ++z)
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        Section* sec = map.loaded_section(section_of(minp) + v3i{x, y, z});
        ASSERT_NE(sec, nullptr);
        EXPECT_TRUE(sec->generated);
      }
  // Section -3 on x belongs to the next chunk and must not count as generated.
  EXPECT_EQ(map.section_state(section_of(minp) - v3i{1, 0, 0}), SectionState::NeverGenerated);
  const auto before = chunk_names(s, minp);
  // A change survives: the chunk is never generated again, whether loaded or stored.
  ASSERT_TRUE(map.set_block(minp, Node{"g:marker", 0, 0}));
  map.prepare_section(section_of(minp));
  EXPECT_EQ(testing::name_at(s, minp), "g:marker");
  ASSERT_TRUE(w->restart());
  Server& s2 = w->server();
  EXPECT_EQ(s2.map().section_state(section_of(minp)), SectionState::Stored);
  s2.map().prepare_section(section_of(minp));
  EXPECT_EQ(testing::name_at(s2, minp), "g:marker");
  // chunk_names reads "ignore" for cells not loaded, so the whole chunk is brought back before
  // comparing.
  for (int32_t z = 0; z < 5; ++z)
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) s2.map().prepare_section(section_of(minp) + v3i{x, y, z});
  auto after = chunk_names(s2, minp);
  // Index 0 is minp, the one cell changed on purpose; the remaining cells must match exactly.
  after[0] = before[0];
  EXPECT_EQ(after, before);
}

TEST(MapgenChunks, PendingWritesGoInFirstAndAreNeverOverwritten) {
  auto w = gen_world({{"mg_flags", "nodecorations"}}, "5");
  Server& s = w->server();
  const v3i deep{3, -20, 3}, sky{3, 40, 3};
  ASSERT_TRUE(s.map().set_block(deep, Node{"g:marker", 0, 0}));  // a pending write
  ASSERT_TRUE(s.map().set_block(sky, Node{"g:clay", 0, 0}));
  EXPECT_EQ(s.map().section_state(section_of(deep)), SectionState::NeverGenerated);
  // One call covers both cells: y -20 and y 40 lie in the chunk from y -32 to 47.
  generate_at(s, deep);
  EXPECT_EQ(testing::name_at(s, deep), "g:marker");
  EXPECT_EQ(testing::name_at(s, sky), "g:clay");
  // The writes must also leave the pending list once they are in the chunk.
  EXPECT_TRUE(s.map().pending_writes(section_of(deep)).empty());
}

TEST(MapgenChunks, SectionsOutsideTheLimitsAreNotGenerated) {
  auto w = gen_world({{"world_limit", "200"}});
  Map& map = w->server().map();
  // y 400 is past the limit of 200; the next line shows that the same world does generate inside
  // it.
  EXPECT_EQ(map.prepare_section(section_of({0, 400, 0})), nullptr);
  EXPECT_NE(map.prepare_section(section_of({0, 0, 0})), nullptr);
}

}  // namespace
}  // namespace engine
