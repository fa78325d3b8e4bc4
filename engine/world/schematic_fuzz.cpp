// Fuzz target: any bytes read as a `.tvxs` schematic must never crash; a schematic that
// reads is sound, and its written text reads back as the same schematic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/world/schematic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto schematic = engine::parse_schematic(text, error);
  if (!schematic) {
    if (error.empty()) std::abort();  // a refusal always names its reason
    return 0;
  }
  if (schematic->problem()) std::abort();
  auto written = engine::schematic_text(*schematic, error);
  if (!written) return 0;  // a palette too large for the keys
  auto again = engine::parse_schematic(*written, error);
  if (!again || !(*again == *schematic)) std::abort();
  return 0;
}
