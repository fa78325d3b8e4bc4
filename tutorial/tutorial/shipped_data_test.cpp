/*
 * Feeds the three parsers small inputs that mix good and bad entries, with one shared log so the
 * warnings can be counted together at the end.
 */
#include "tutorial/tutorial/shipped_data.h"

#include <gtest/gtest.h>

namespace tutorial {
namespace {

TEST(ShippedData, TextsSignsAndLocationsAreReadAndBadLinesSkipped) {
  engine::Logger log;
  const auto texts = parse_texts(
      "# comment\nignored before the first text\n=== one\n\nfirst line\n\nlast line\n\n\n"
      "=== bad id!\nskipped\n=== two\n[EYE] stays a line\n",
      log);
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"one", "first line\n\nlast line"},
                                                       {"two", "[EYE] stays a line"}}));
  const auto signs =
      parse_signs("# c\nintro = Introduction\nno caption here\n = x\nb = B = C\n", log);
  ASSERT_EQ(signs.size(), 2u);
  EXPECT_EQ(signs[0].id, "intro");
  EXPECT_EQ(signs[0].caption, "Introduction");
  // The line splits at its first separator, so a later one stays in the caption.
  EXPECT_EQ(signs[1].caption, "B = C");
  const auto locations =
      parse_locations("intro 1 2 3 0.5\ngoodbye 4 5 6 1 0.25\nshort 1 2\nnan x 1 2 3\n", log);
  ASSERT_EQ(locations.size(), 2u);
  EXPECT_EQ(locations[0].location.pos, (engine::v3f{1, 2, 3}));
  // Four numbers leave the pitch unset, which differs from a pitch of 0.
  EXPECT_FALSE(locations[0].location.pitch);
  EXPECT_EQ(locations[1].location.pitch, 0.25);
  size_t warnings = 0;
  for (const auto& line : log.lines())
    if (line.text.find("[tutorial] Skipping") == 0) ++warnings;
  // One bad text id, two sign lines and two location lines: 1 + 2 + 2 = 5.
  EXPECT_EQ(warnings, 5u);
}

}  // namespace
}  // namespace tutorial
