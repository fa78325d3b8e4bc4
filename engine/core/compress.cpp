/*
 * Both directions drive one zlib stream in a loop: hand over the next piece of input once the last
 * is used up, offer room for output, call zlib and keep what it produced. Compression writes
 * straight into a string that doubles when full. Decompression goes through a fixed buffer, so the
 * size limit is checked before anything is appended.
 */
#include "engine/core/compress.h"

#include <zlib.h>

#include <algorithm>

namespace engine {

namespace {

// zlib counts in uInt; feed larger inputs in pieces.
constexpr size_t kPiece = size_t{1} << 30;

Bytef* in_ptr(std::string_view s, size_t at) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(s.data() + at));
}

}  // namespace

std::string compress(std::string_view bytes) { return compress(bytes, Z_DEFAULT_COMPRESSION); }

std::string compress(std::string_view bytes, int level) {
  if (level < -1 || level > 9) level = Z_DEFAULT_COMPRESSION;
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) return std::string();
  std::string out;
  // The bound covers only the first piece; larger inputs rely on the doubling below. The extra 64
  // bytes also keep the size above zero, without which doubling would never grow it.
  out.resize(std::min<size_t>(deflateBound(&z, static_cast<uLong>(std::min(bytes.size(), kPiece))),
                              kPiece) +
             64);
  size_t in_at = 0;
  size_t out_at = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0 && in_at < bytes.size()) {
      size_t n = std::min(bytes.size() - in_at, kPiece);
      z.next_in = in_ptr(bytes, in_at);
      z.avail_in = static_cast<uInt>(n);
      in_at += n;
    }
    if (out_at == out.size()) out.resize(out.size() * 2);
    size_t room = std::min(out.size() - out_at, kPiece);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + out_at);
    z.avail_out = static_cast<uInt>(room);
    // in_at counts bytes handed over, not bytes consumed, so Z_FINISH starts with the last piece
    // and is repeated until the stream ends.
    rc = deflate(&z, in_at == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    out_at += room - z.avail_out;
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) break;
  }
  deflateEnd(&z);
  out.resize(out_at);
  return out;
}

std::optional<std::string> decompress(std::string_view bytes, size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::string out;
  char buf[1 << 15];
  size_t in_at = 0;
  int rc = Z_OK;
  bool ok = false;
  for (;;) {
    if (z.avail_in == 0 && in_at < bytes.size()) {
      size_t n = std::min(bytes.size() - in_at, kPiece);
      z.next_in = in_ptr(bytes, in_at);
      z.avail_in = static_cast<uInt>(n);
      in_at += n;
    }
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    size_t produced = sizeof buf - z.avail_out;
    // out never grows past limit, so the unsigned subtraction cannot wrap.
    if (produced > limit - out.size()) break;
    out.append(buf, produced);
    if (rc == Z_STREAM_END) {
      // Nothing may follow the stream.
      ok = z.avail_in == 0 && in_at == bytes.size();
      break;
    }
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && in_at == bytes.size()) break;  // truncated
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
  }
  inflateEnd(&z);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace engine
