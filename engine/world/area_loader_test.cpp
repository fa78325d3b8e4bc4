/*
 * Checks the area loader against a real server and map by recording each callback as a Call and
 * comparing the whole sequence, so order, outcome and remaining count are tested together. Some
 * tests call the loader's step() directly, while others step the world or shut the server down to
 * prove that the server drives the queue. Boxes are given in cells, and a section is 16 cells
 * along each axis.
 */
#include "engine/world/area_loader.h"

#include <gtest/gtest.h>

#include "engine/world/query_test_world.h"

namespace engine {
namespace {

using testing::QueryWorld;

struct Call {
  v3i section;
  AreaOutcome outcome;
  int64_t remaining;
  // Comparing member by member lets a test match a whole vector of calls in one EXPECT_EQ.
  bool operator==(const Call&) const = default;
};

// GoogleTest prints values through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Call& c) {
  return o << "(" << c.section.x << "," << c.section.y << "," << c.section.z << ") "
           << static_cast<int>(c.outcome) << " " << c.remaining;
}

// The callback holds a reference to the vector, so the vector must live until the request has been
// worked or cancelled.
AreaCallback record(std::vector<Call>& calls) {
  return [&calls](v3i s, AreaOutcome o, int64_t r) { calls.push_back({s, o, r}); };
}

// The cells of one section, as a box.
std::pair<v3i, v3i> cells(v3i section) {
  return {section_origin(section), section_origin(section) + v3i{15, 15, 15}};
}

// A section just beyond the top of the map.
v3i beyond_top(Map& map) { return section_of(map.limit_max()) + v3i{0, 1, 0}; }

// Pins the numbers themselves, so inserting or reordering an enumerator fails here.
TEST(AreaLoader, OutcomeCodes) {
  EXPECT_EQ(static_cast<int>(AreaOutcome::Cancelled), 0);
  EXPECT_EQ(static_cast<int>(AreaOutcome::Errored), 1);
  EXPECT_EQ(static_cast<int>(AreaOutcome::FromMemory), 2);
  EXPECT_EQ(static_cast<int>(AreaOutcome::FromDisk), 3);
  EXPECT_EQ(static_cast<int>(AreaOutcome::Generated), 4);
}

TEST(AreaLoader, EachKindOfSectionGetsItsOutcomeInRequestOrder) {
  QueryWorld w;
  Map& map = w.map();
  AreaLoader& loader = w.server().area_loader();
  const v3i loaded{0, 0, 0}, stored{1, 0, 0}, fresh{2, 0, 0}, outside = beyond_top(map);
  // One box from the first cell of section 0 to the last cell of section 1 makes both present;
  // section 1 is unloaded below.
  w.prepare(cells(loaded).first, cells(stored).second);
  // Cell x 20 lies in section 1 (cells 16 to 31), so finding the block again at the end shows that
  // the stored content came back.
  w.put({20, 3, 4}, "q:stone");
  ASSERT_TRUE(map.unload_section(stored));
  ASSERT_EQ(map.section_state(stored), SectionState::Stored);
  std::vector<Call> calls;
  // Each request covers one section, so its single call has 0 remaining. The order mixes the
  // kinds, so that the results can only match if request order is kept.
  for (v3i s : {fresh, outside, stored, loaded})
    ASSERT_TRUE(loader.request_area(cells(s).first, cells(s).second, record(calls)));
  EXPECT_EQ(loader.queued(), 4);
  EXPECT_TRUE(calls.empty());  // nothing before a step
  loader.step();
  EXPECT_EQ(calls, (std::vector<Call>{{fresh, AreaOutcome::Generated, 0},
                                      {outside, AreaOutcome::Errored, 0},
                                      {stored, AreaOutcome::FromDisk, 0},
                                      {loaded, AreaOutcome::FromMemory, 0}}));
  EXPECT_EQ(loader.queued(), 0);
  EXPECT_NE(map.loaded_section(fresh), nullptr);
  EXPECT_EQ(w.name_at({20, 3, 4}), "q:stone");
  // A generator that fails gives ERRORED and leaves the section never generated.
  map.set_generator([](v3i) { return false; });
  calls.clear();
  // A single cell is enough to request its whole section.
  loader.request_area(cells({5, 0, 0}).first, cells({5, 0, 0}).first, record(calls));
  loader.step();
  EXPECT_EQ(calls, (std::vector<Call>{{{5, 0, 0}, AreaOutcome::Errored, 0}}));
  EXPECT_EQ(map.section_state({5, 0, 0}), SectionState::NeverGenerated);
}

TEST(AreaLoader, WorksSixteenSectionsPerStepFirstInFirstOut) {
  QueryWorld w;
  AreaLoader& loader = w.server().area_loader();
  std::vector<Call> first, second;
  // 5 x 2 x 4 = 40 sections, then one more request of 2.
  ASSERT_TRUE(loader.request_area({0, 0, 0}, {79, 31, 63}, record(first)));
  // Cells x 0 to 16 touch sections 0 and 1, and y 100 lies in section 6 (cells 96 to 111).
  ASSERT_TRUE(loader.request_area({0, 100, 0}, {16, 100, 0}, record(second)));
  std::vector<v3i> order;
  for (int32_t z = 0; z < 4; ++z)
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 5; ++x) order.push_back({x, y, z});
  // The 42 queued sections take steps of 16, 16 and 10. The third step finishes the first request
  // with 8 and spends 2 on the second, so the fourth finds nothing to do.
  const size_t after_step[] = {16, 32, 40, 40};
  for (size_t step = 0; step < 4; ++step) {
    w.world.step();  // the server loop works the queue
    ASSERT_EQ(first.size(), after_step[step]) << step;
  }
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].section, order[i]) << i;
    // The count excludes the section being reported: 39 at the first call, 0 at the fortieth.
    EXPECT_EQ(first[i].remaining, static_cast<int64_t>(39 - i));
    EXPECT_EQ(first[i].outcome, AreaOutcome::Generated);
  }
  EXPECT_EQ(second, (std::vector<Call>{{{0, 6, 0}, AreaOutcome::Generated, 1},
                                       {{1, 6, 0}, AreaOutcome::Generated, 0}}));
}

TEST(AreaLoader, AChunkGeneratedOnceCompletesItsOtherSections) {
  QueryWorld w;
  Map& map = w.map();
  int generated = 0;
  // "Chunks" of two sections along x: generating one installs both.
  map.set_generator([&map, &generated](v3i s) {
    // Rounds down to the even section that starts the pair: x 3 gives 1 * 2 = 2, so sections 2 and
    // 3 are installed.
    const int32_t x0 = floor_div(s.x, 2) * 2;
    for (int32_t x = x0; x < x0 + 2; ++x)
      map.install_section({x, s.y, s.z}, std::make_unique<Section>());
    ++generated;
    return true;
  });
  std::vector<Call> calls;
  w.server().area_loader().request_area({0, 0, 0}, {63, 0, 0}, record(calls));
  w.server().area_loader().step();
  // Sections 1 and 3 are already in memory when their turn comes, because generating their
  // neighbour installed them.
  EXPECT_EQ(calls, (std::vector<Call>{{{0, 0, 0}, AreaOutcome::Generated, 3},
                                      {{1, 0, 0}, AreaOutcome::FromMemory, 2},
                                      {{2, 0, 0}, AreaOutcome::Generated, 1},
                                      {{3, 0, 0}, AreaOutcome::FromMemory, 0}}));
  EXPECT_EQ(generated, 2);
}

TEST(AreaLoader, RequestsFromCallbacksWaitForTheNextStep) {
  QueryWorld w;
  AreaLoader& loader = w.server().area_loader();
  std::vector<Call> calls, later;
  loader.request_area({0, 0, 0}, {0, 0, 0}, [&](v3i s, AreaOutcome o, int64_t r) {
    calls.push_back({s, o, r});
    // The step fixed its budget at 1 before this callback ran, so the new request for section 1
    // stays queued.
    loader.request_area({16, 0, 0}, {16, 0, 0}, record(later));
  });
  loader.step();
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(later.empty());
  loader.step();
  EXPECT_EQ(later, (std::vector<Call>{{{1, 0, 0}, AreaOutcome::Generated, 0}}));
}

TEST(AreaLoader, ShutdownCancelsWhatIsLeft) {
  QueryWorld w;
  std::vector<Call> calls;
  // Cells 0 to 319 make 20 sections, so one step works 16 and leaves 4 for the shutdown to cancel.
  ASSERT_TRUE(w.server().area_loader().request_area({0, 0, 0}, {16 * 20 - 1, 0, 0}, record(calls)));
  w.world.step();
  ASSERT_EQ(calls.size(), 16u);
  w.server().shutdown();
  ASSERT_EQ(calls.size(), 20u);
  for (size_t i = 16; i < 20; ++i) {
    EXPECT_EQ(calls[i].outcome, AreaOutcome::Cancelled);
    EXPECT_EQ(calls[i].section, (v3i{static_cast<int32_t>(i), 0, 0}));
    // Cancelled sections keep counting down: 3 for section 16, 0 for section 19.
    EXPECT_EQ(calls[i].remaining, static_cast<int64_t>(19 - i));
  }
  // Cancelling reports a section without generating it.
  EXPECT_EQ(w.map().section_state({19, 0, 0}), SectionState::NeverGenerated);
  EXPECT_EQ(w.server().area_loader().queued(), 0);
}

TEST(AreaLoader, PreparesAndLoadsAtOnce) {
  QueryWorld w;
  Map& map = w.map();
  AreaLoader& loader = w.server().area_loader();
  std::vector<Call> calls;
  EXPECT_TRUE(loader.prepare_area_now({0, 0, 0}, {31, 0, 0}, record(calls)));
  EXPECT_EQ(calls, (std::vector<Call>{{{0, 0, 0}, AreaOutcome::Generated, 1},
                                      {{1, 0, 0}, AreaOutcome::Generated, 0}}));
  EXPECT_EQ(loader.queued(), 0);
  const v3i outside = beyond_top(map);
  // A section outside the limits makes the result false; with no callback given, nothing is
  // reported.
  EXPECT_FALSE(loader.prepare_area_now(section_origin(outside), section_origin(outside)));

  ASSERT_TRUE(map.unload_section({1, 0, 0}));
  // The box covers sections 0 to 2: the first is loaded already, the second is read back, and the
  // third is skipped without making the result false.
  EXPECT_TRUE(loader.load_area_now({0, 0, 0}, {47, 0, 0}));
  EXPECT_EQ(map.section_state({1, 0, 0}), SectionState::Loaded);
  EXPECT_EQ(map.section_state({2, 0, 0}), SectionState::NeverGenerated);
}

TEST(AreaLoader, RefusesHugeRequests) {
  QueryWorld w;
  std::vector<Call> calls;
  // Sections -1875 to 1875 are 3751 along each axis, about 52.8 billion in all, far above the
  // limit of 1,048,576.
  EXPECT_FALSE(w.server().area_loader().request_area({-30000, -30000, -30000},
                                                     {30000, 30000, 30000}, record(calls)));
  EXPECT_TRUE(w.world.logged("request_area: the box covers", LogLevel::Error));
  EXPECT_EQ(w.server().area_loader().queued(), 0);
  // A step after the refusal confirms that no part of the box was queued.
  w.server().area_loader().step();
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace engine
