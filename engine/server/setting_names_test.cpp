// A misspelt setting is told from a real one once the packages have loaded: every key
// that the platform, the world's generator or a package reads is known.
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using testing::TestWorld;

TEST(SettingNames, KeysNoPartReadsAreUnknownAndBadValuesAreNamed) {
  // A package that reads two settings while it loads and one only later (declared).
  PackageSpec pkg = testing::test_package("reader", [](Server& s) {
    s.settings().get_bool("reader_flag", false);
    s.settings().get_number("reader_speed", 1);
    s.settings().get("reader_text");
    s.settings().declare("reader_late", Settings::kReadAsBool);
  });
  struct Case {
    const char* key;
    const char* value;
    std::string problem;  // "" when fine
    bool unknown;
  };
  const Case cases[] = {
      {"no_such_setting", "1", "unknown setting no_such_setting", true},
      {"reader_flag", "maybe", "reader_flag = maybe is not a boolean", false},
      {"reader_flag", "yes", "", false},
      {"reader_speed", "fast", "reader_speed = fast is not a number", false},
      {"reader_speed", "2.5", "", false},
      {"reader_text", "anything", "", false},
      {"reader_late", "perhaps", "reader_late = perhaps is not a boolean", false},
      {"day_length", "100", "", false},        // a platform key
      {"mgflat_spflags", "hills", "", false},  // a generator setting
  };
  for (const Case& c : cases) {
    TestWorld w({pkg}, {{c.key, c.value}});
    ASSERT_TRUE(w.ok());
    const std::vector<Server::SettingProblem> problems = w->check_setting_names();
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << c.key << ": " << problems.front().text;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.key;
    EXPECT_EQ(problems[0].key, c.key);
    EXPECT_EQ(problems[0].text.rfind(c.problem, 0), 0u) << problems[0].text;
    EXPECT_EQ(problems[0].unknown, c.unknown) << c.key;
  }
}

// A step that is about to generate map chunks for the players' keep ranges at once says how
// many, once for each walk of the ranges; with background generation no step waits for
// them, and none is announced.
TEST(GenerationNotice, AStepAnnouncesTheChunksItGenerates) {
  for (const char* per_step : {"0", "1"}) {
    SCOPED_TRACE(std::string("mapgen_chunks_per_step ") + per_step);
    testing::TestWorldOptions o;
    o.settings = {{"mg_name", "flat"}, {"mapgen_chunks_per_step", per_step}};
    TestWorld w(o);
    ASSERT_TRUE(w.ok());
    std::vector<size_t> notices;
    w->set_generation_notice([&](size_t chunks) { notices.push_back(chunks); });
    w.step();
    EXPECT_TRUE(notices.empty()) << "no player, no keep range";
    w->force_active({0, 0, 0}, {0, 0, 0});
    w.step();
    if (per_step == std::string("0")) {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_GE(notices[0], 1u);
    } else {
      EXPECT_TRUE(notices.empty());
    }
    w.step(3);
    for (int k = 0; k < 1000 && w->mapgen().queued_chunks() > 0; ++k) {
      w->mapgen().wait_for_workers();
      w.step();
    }
    EXPECT_EQ(notices.size(), per_step == std::string("0") ? 1u : 0u)
        << "the generated chunks are not announced again";
    const Section* sec = w->map().loaded_section({0, 0, 0});
    ASSERT_NE(sec, nullptr);
    EXPECT_TRUE(sec->generated);
  }
}

}  // namespace
}  // namespace engine
