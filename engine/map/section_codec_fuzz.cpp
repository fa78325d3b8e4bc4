// Fuzz target: any bytes given to the section and pending-write decoders must never crash,
// and whatever decodes must encode to a blob that decodes and encodes to the same bytes.
// Inputs starting with an even byte are wrapped as a compressed payload of the current
// version, so the fuzzer reaches the field reader and not only the zlib check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/compress.h"
#include "engine/map/section_codec.h"

namespace {

struct Names {
  std::map<std::string, engine::ContentId> ids;
  std::map<engine::ContentId, std::string> names;
  engine::ContentId id(const std::string& n) {
    auto [it, fresh] = ids.try_emplace(n, static_cast<engine::ContentId>(ids.size()));
    if (fresh) names[it->second] = n;
    return it->second;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string section_blob(in), pending_blob(in);
  if (!in.empty() && (static_cast<uint8_t>(in[0]) & 1) == 0) {
    const std::string payload = engine::compress(in.substr(1));
    section_blob = std::string(1, static_cast<char>(engine::kSectionFormatVersion)) + payload;
    pending_blob = std::string(1, static_cast<char>(engine::kPendingFormatVersion)) + payload;
  }

  Names names;
  auto id_of = [&](const std::string& n) { return names.id(n); };
  auto name_of = [&](engine::ContentId id) { return names.names.at(id); };
  if (auto s = engine::decode_section(section_blob, id_of)) {
    const std::string again = engine::encode_section(*s, name_of);
    auto s2 = engine::decode_section(again, id_of);
    if (!s2 || engine::encode_section(*s2, name_of) != again) std::abort();
  }
  if (auto p = engine::decode_pending(pending_blob)) {
    const std::string again = engine::encode_pending(*p);
    auto p2 = engine::decode_pending(again);
    if (!p2 || *p2 != *p) std::abort();
  }
  return 0;
}
