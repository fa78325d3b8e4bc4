// Fuzz target: any bytes read as table text must never crash, and whatever reads must
// write back to a text that reads as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/table_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = engine::deserialize(text);
  if (!value) return 0;
  auto written = engine::serialize(*value);
  // Escapes and whole numbers ("9e15") make the canonical text at most a few times as
  // long as the input; only a text that may pass the size limit can be refused.
  if (!written) {
    if (size * 8 > engine::kTableTextMaxBytes) return 0;
    std::abort();
  }
  auto again = engine::deserialize(*written);
  if (!again || !again->deep_equal(*value)) std::abort();
  auto rewritten = engine::serialize(*again);
  if (!rewritten || *rewritten != *written) std::abort();
  return 0;
}
