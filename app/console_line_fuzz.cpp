// Fuzz target: any bytes as console input, in pieces of any size, split into lines and
// words without crashing; every line handed on is complete and within the length limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/console.h"
#include "app/line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece size, the rest is the input.
  const size_t piece = 1 + data[0] % 64;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t seen = 0;
  quarry::LineReader reader(
      [&](std::string_view line) {
        if (line.size() > quarry::LineReader::kMaxLine) std::abort();
        if (line.find('\n') != std::string_view::npos) std::abort();
        seen += line.size() + 1;
        for (const std::string& w : quarry::split_words(line))
          if (w.empty() || w.find_first_of(" \t") != std::string::npos) std::abort();
        return true;
      },
      [](size_t bytes) {
        if (bytes <= quarry::LineReader::kMaxLine) std::abort();
      });
  for (size_t at = 0; at < input.size(); at += piece) reader.feed(input.substr(at, piece));
  reader.finish();
  if (seen > input.size() + 1) std::abort();
  return 0;
}
