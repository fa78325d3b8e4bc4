#include "engine/map/cell_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/map/test_map_world.h"

namespace engine {
namespace {

using testing_map::TestMapWorld;

// A random walk over the cells of a 3x3x3 block of sections around the origin (negative
// coordinates included), with writes, unloads and reloads between the reads: every read of
// the reader must give what the map gives at that moment.
TEST(CellReader, ReadsWhatTheMapReadsWhileSectionsComeAndGo) {
  TestMapWorld w;
  Map& map = *w.map;
  for (int z = -1; z <= 1; ++z)
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) ASSERT_TRUE(map.prepare_section({x, y, z}));
  const ContentId stone = w.id("t:stone"), timed = w.id("t:timed");
  CellReader reader(map);
  Pcg32 random(7);
  auto draw = [&](int a, int b) { return static_cast<int32_t>(random.next_int(a, b)); };
  auto any_cell = [&] { return v3i{draw(-20, 19), draw(-20, 19), draw(-20, 19)}; };
  int compared_unloaded = 0;
  for (int round = 0; round < 4000; ++round) {
    const v3i p = any_cell();
    switch (draw(0, 9)) {
      case 0:
        map.set_raw(p, draw(0, 1) ? stone : timed, static_cast<uint8_t>(draw(0, 255)),
                    static_cast<uint8_t>(draw(0, 255)));
        break;
      case 1: ASSERT_TRUE(map.unload_section(section_of(p))); break;
      case 2: map.load_section(section_of(p)); break;
      default: break;
    }
    const v3i q = any_cell();
    ASSERT_EQ(reader.id(q), map.get_id(q)) << testing_map::text(q);
    ASSERT_EQ(reader.state(q), map.get_state(q)) << testing_map::text(q);
    ASSERT_EQ(reader.light(q), map.get_light_byte(q)) << testing_map::text(q);
    ASSERT_EQ(reader.loaded(q), map.loaded_section(section_of(q)) != nullptr);
    // The section handed out for reads of its arrays is the one the cell reads from.
    const Section* sec = reader.section(q);
    ASSERT_EQ(sec, map.loaded_section(section_of(q)));
    if (sec) ASSERT_EQ(sec->ids[CellReader::index_in_section(q)], map.get_id(q));
    if (!reader.loaded(q)) ++compared_unloaded;
  }
  EXPECT_GT(compared_unloaded, 0);  // the walk did read cells of sections that were gone
}

// A read through the reader keeps a section in use as a read of the map does, and not
// while the map's reads do not count as uses.
TEST(CellReader, ReadsCountAsUsesAsTheMapsOwnReadsDo) {
  struct Case {
    bool reads_count;
    bool read_section_stays;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    TestMapWorld w;
    Map& map = *w.map;
    for (int x = 0; x < 3; ++x) ASSERT_TRUE(map.prepare_section({x, 0, 0}));
    ASSERT_TRUE(map.save(false));
    CellReader reader(map);
    EXPECT_EQ(reader.id({16 + 1, 2, 3}), map.get_id({16 + 1, 2, 3}));
    w.advance(29);
    map.set_reads_count_as_use(c.reads_count);
    reader.id({16 + 5, 6, 7});  // remembered from the first read
    map.set_reads_count_as_use(true);
    w.advance(1.5);
    map.unload_unused({}, 0);
    EXPECT_EQ(map.loaded_section({1, 0, 0}) != nullptr, c.read_section_stays) << c.reads_count;
    EXPECT_EQ(map.loaded_section({0, 0, 0}), nullptr);
    EXPECT_EQ(map.loaded_section({2, 0, 0}), nullptr);
  }
}

// The cells of a section whose chunk is still being generated read as they stand, or as
// "ignore" for a reader that asks so, until the generation is finished.
TEST(CellReader, SectionsBeingGeneratedReadAsTheReaderAsks) {
  TestMapWorld w;
  Map& map = *w.map;
  auto section = std::make_unique<Section>();
  section->ids.assign(kSectionVolume, w.id("t:stone"));
  section->generated = false;
  Section& installed = map.install_section({0, 0, 0}, std::move(section));
  CellReader as_they_stand(map);
  CellReader as_ignore(map, CellReader::Ungenerated::AsIgnore);
  const v3i p{4, 5, 6};
  EXPECT_EQ(as_they_stand.id(p), w.id("t:stone"));
  EXPECT_EQ(as_ignore.id(p), kIdIgnore);
  EXPECT_FALSE(as_ignore.loaded(p));
  EXPECT_EQ(as_ignore.section(p), nullptr);
  EXPECT_EQ(as_they_stand.section(p), &installed);
  installed.generated = true;
  EXPECT_EQ(as_ignore.id(p), w.id("t:stone"));
  EXPECT_EQ(as_they_stand.id(p), w.id("t:stone"));
}

}  // namespace
}  // namespace engine
