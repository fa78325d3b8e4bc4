// The stored form of a map section and of a section's pending writes: a version byte
// followed by one zlib stream of little-endian fields; decoding never trusts its input.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/map/map.h"

namespace engine {

inline constexpr uint8_t kSectionFormatVersion = 1;
inline constexpr uint8_t kPendingFormatVersion = 1;
// Decompressed payloads larger than this are treated as damaged.
inline constexpr size_t kSectionPayloadLimit = size_t{64} * 1024 * 1024;

// Content ids <-> the names stored in the blob (the registry in the running server).
using NameOfId = std::function<std::string(ContentId)>;
using IdOfName = std::function<ContentId(const std::string&)>;

// Blocks (names used and a name index per cell), light and state bytes, metadata with
// inventories, started timers, static objects, the timestamp, the time the section last
// became inactive and the generated flag. Empty metadata is left out.
// `level` is the zlib level of the stream (-1: zlib's default).
std::string encode_section(const Section& s, const NameOfId& name_of, int level = -1);
// Absent for anything that is not a complete blob of this version (truncated, damaged,
// trailing bytes, out-of-range indices, non-finite numbers, duplicate cells).
std::unique_ptr<Section> decode_section(std::string_view blob, const IdOfName& id_of);

// Pending writes of one never-generated section: cell index -> (block name, state byte).
using PendingWrites = std::map<int32_t, std::pair<std::string, uint8_t>>;
std::string encode_pending(const PendingWrites& writes);
std::optional<PendingWrites> decode_pending(std::string_view blob);

}  // namespace engine
