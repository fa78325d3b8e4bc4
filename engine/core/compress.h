// Text compression: zlib streams (RFC 1950) at the default level.
// Part of the engine's surface for games.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kDecompressDefaultLimit = size_t{256} * 1024 * 1024;

// The bytes as one zlib stream at the default compression level.
std::string compress(std::string_view bytes);
// The same at a zlib level (0 stores, 1 is the fastest, 9 the smallest; -1 the default).
std::string compress(std::string_view bytes, int level);

// The bytes of one complete zlib stream; absent for a damaged or truncated stream, for
// bytes after the stream's end, or when the output would exceed `limit` bytes.
std::optional<std::string> decompress(std::string_view bytes,
                                      size_t limit = kDecompressDefaultLimit);

}  // namespace engine
