// Console input split into lines as it arrives, whatever the pieces it comes in.
#include "app/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarry {
namespace {

struct Read {
  std::vector<std::string> lines;
  std::vector<size_t> refused;  // the bytes of each refused line when it was refused
};

Read read_in_pieces(const std::string& input, size_t piece, const std::string& stop_at = "") {
  Read r;
  LineReader reader(
      [&](std::string_view line) {
        r.lines.emplace_back(line);
        return std::string(line) != stop_at;
      },
      [&](size_t bytes) { r.refused.push_back(bytes); });
  for (size_t at = 0; at < input.size() && !reader.stopped(); at += piece)
    reader.feed(std::string_view(input).substr(at, piece));
  reader.finish();
  return r;
}

TEST(LineReader, LinesComeWholeAndLongOnesAreRefused) {
  const size_t max = LineReader::kMaxLine;
  const std::string longest(max, 'a'), too_long(max + 1, 'b');
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> lines;
    size_t refused;  // how many lines were refused
  };
  const Case cases[] = {
      {"plain lines", "a\nbb\n\nccc\n", {"a", "bb", "", "ccc"}, 0},
      {"a last line without newline", "a\nb", {"a", "b"}, 0},
      {"the longest line", longest + "\nx\n", {longest, "x"}, 0},
      {"one byte too long", too_long + "\nx\n", {"x"}, 1},
      {"too long, at the end", "x\n" + too_long, {"x"}, 1},
      {"eight megabytes without newline", std::string(8 << 20, 'z') + "\nafter\n", {"after"}, 1},
      {"two long lines", too_long + "\n" + too_long + "\ny", {"y"}, 2},
      {"stops at quit", "a\nquit\nb\n", {"a", "quit"}, 0},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 24}) {
      if (piece == 1 && c.input.size() > 300000) continue;  // one byte a call: too slow to matter
      const Read r = read_in_pieces(c.input, piece, "quit");
      EXPECT_EQ(r.lines, c.lines) << c.what << ", pieces of " << piece;
      EXPECT_EQ(r.refused.size(), c.refused) << c.what << ", pieces of " << piece;
      for (size_t bytes : r.refused) EXPECT_GT(bytes, max) << c.what;
    }
  }
}

}  // namespace
}  // namespace quarry
