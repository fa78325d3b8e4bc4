// Fuzz target: any bytes as form text print as readable lines without crashing; every
// line is indented and holds no control byte, so that no form can garble a terminal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/form_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quarry::FormContext ctx;
  ctx.player = "ana";
  ctx.block = engine::v3i{1, 2, 3};
  for (const std::string& line : quarry::readable_form(engine::parse_form(text), ctx)) {
    if (line.rfind("  ", 0) != 0) std::abort();
    for (char c : line) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x20 || b == 0x7F) std::abort();
    }
  }
  return 0;
}
