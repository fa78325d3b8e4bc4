/*
 * Turns a section, or the pending writes of one, into a version byte plus a compressed payload,
 * and back again. The encoders append fields to a Writer and pass its buffer to finish; the
 * decoders unpack through open_blob and take the same fields from a Reader. Nothing in the payload
 * labels a field, so the order and widths of writes and reads must match exactly, and a change to
 * one side needs the same change on the other. Read failures collect in the Reader's flag, and a
 * decoder returns a result only if that flag is still good and every byte was used.
 */
#include "engine/map/section_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/compress.h"

namespace engine {

namespace {

// The one flag bit the decoder accepts; a record with another bit set is refused.
constexpr uint8_t kFlagGenerated = 1;
constexpr size_t kMaxNameBytes = 1024;

class Writer {
 public:
  // Room for the cells of a plain section (three bytes each) and a little more.
  Writer() { out_.reserve(3 * kSectionVolume + 256); }
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  // Stores the bit pattern, low half first, so a finite value comes back bit for bit.
  void f64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    u32(static_cast<uint32_t>(bits));
    u32(static_cast<uint32_t>(bits >> 32));
  }
  void str(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    out_.append(s);
  }
  // Names are never empty and never longer than kMaxNameBytes ("unknown" stands in).
  void name(std::string_view s) {
    // The replacement keeps the length within what u16 can hold and Reader::name accepts; the name
    // passed in is not kept.
    if (s.empty() || s.size() > kMaxNameBytes) s = "unknown";
    u16(static_cast<uint16_t>(s.size()));
    out_.append(s);
  }
  void bytes(const std::vector<uint8_t>& b) {
    out_.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // As u16 for each value, in one go.
  void u16s(const std::vector<uint16_t>& values) {
    const size_t at = out_.size();
    out_.resize(at + 2 * values.size());
    // Taken after the resize, which may move the buffer.
    char* p = out_.data() + at;
    for (uint16_t v : values) {
      *p++ = static_cast<char>(static_cast<uint8_t>(v));
      *p++ = static_cast<char>(static_cast<uint8_t>(v >> 8));
    }
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Every read checks the remaining length first; a failed read poisons the reader.
class Reader {
 public:
  // Keeps a view only, so the payload string must outlive the reader and the views it hands out.
  explicit Reader(std::string_view s) : s_(s) {}
  bool ok() const { return ok_; }
  bool at_end() const { return ok_ && pos_ == s_.size(); }
  size_t remaining() const { return s_.size() - pos_; }
  // Never sets ok_ back to true. A refused read leaves pos_ where it was, so pos_ cannot pass the
  // end and remaining() cannot wrap below zero.
  bool need(size_t n) {
    if (!ok_ || remaining() < n) ok_ = false;
    return ok_;
  }
  uint8_t u8() {
    if (!need(1)) return 0;
    return static_cast<uint8_t>(s_[pos_++]);
  }
  uint16_t u16() {
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order.
    uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  // Non-finite values are refused: nothing this format stores may be NaN or infinite.
  double f64() {
    uint64_t lo = u32();
    uint64_t bits = lo | (static_cast<uint64_t>(u32()) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) ok_ = false;
    return ok_ ? d : 0;
  }
  std::string_view raw(size_t n) {
    if (!need(n)) return {};
    std::string_view v = s_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  // A u32-prefixed string of at most max bytes.
  std::string_view str(size_t max = SIZE_MAX) {
    uint32_t n = u32();
    if (n > max) ok_ = false;
    // With the default max, the bound comes from raw, which refuses a length beyond the remaining
    // bytes.
    return raw(n);
  }
  // A u16-prefixed block or kind name: not empty, at most kMaxNameBytes.
  std::string_view name() {
    uint16_t n = u16();
    if (n == 0 || n > kMaxNameBytes) ok_ = false;
    return raw(ok_ ? n : 0);
  }
  // Reads as many bytes as out already holds, so the caller must size the vector first.
  void bytes(std::vector<uint8_t>& out) {
    if (!need(out.size())) return;
    std::memcpy(out.data(), s_.data() + pos_, out.size());
    pos_ += out.size();
  }
  // A count of entries of at least min_entry bytes each (so a damaged count cannot ask
  // for more memory than the payload could describe).
  uint32_t count(size_t min_entry) {
    uint32_t n = u32();
    // The product is taken in 64 bits: 536870912 entries of 8 bytes would wrap to 0 in 32 bits and
    // pass.
    if (ok_ && static_cast<uint64_t>(n) * min_entry > remaining()) ok_ = false;
    return ok_ ? n : 0;
  }
  // A cell index, strictly after the previous one of the same list.
  int32_t cell_after(int32_t previous) {
    int32_t c = u16();
    // Callers start with -1 so that cell 0 is accepted. Strict order also rules out duplicates, so
    // the encoders must write cells in ascending order.
    if (c >= kSectionVolume || c <= previous) ok_ = false;
    return ok_ ? c : 0;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The version byte stays outside the compressed stream, so open_blob can refuse another version
// before decompressing.
std::string finish(uint8_t version, std::string& payload, int level = -1) {
  std::string out(1, static_cast<char>(version));
  out += compress(payload, level);
  return out;
}

std::optional<std::string> open_blob(std::string_view blob, uint8_t version) {
  if (blob.empty() || static_cast<uint8_t>(blob[0]) != version) return std::nullopt;
  return decompress(blob.substr(1), kSectionPayloadLimit);
}

}  // namespace

std::string encode_section(const Section& s, const NameOfId& name_of, int level) {
  Writer w;
  w.u8(s.generated ? kFlagGenerated : 0);
  w.f64(s.timestamp);
  w.f64(s.inactive_since);

  // The names used, in the order of their first cells. A section holds few kinds, mostly
  // in runs: the last one is remembered, a short list searched; a long one is indexed.
  std::unordered_map<ContentId, uint16_t> index_of;
  std::vector<ContentId> used;
  std::vector<uint16_t> cells(kSectionVolume);
  constexpr size_t kSearchedKinds = 32;
  // Gives the position of id in used, adding it if new. With 32 kinds listed, a new one makes 33
  // and copies all of them into index_of; later calls use the map alone, and the next new kind
  // gets index 33.
  auto index_in_used = [&](ContentId id) -> uint16_t {
    if (used.size() <= kSearchedKinds) {
      for (size_t k = 0; k < used.size(); ++k)
        if (used[k] == id) return static_cast<uint16_t>(k);
      used.push_back(id);
      if (used.size() > kSearchedKinds)
        for (size_t k = 0; k < used.size(); ++k)
          index_of.emplace(used[k], static_cast<uint16_t>(k));
      return static_cast<uint16_t>(used.size() - 1);
    }
    auto [it, fresh] = index_of.try_emplace(id, static_cast<uint16_t>(used.size()));
    if (fresh) used.push_back(id);
    return it->second;
  };
  // Looking up cell 0 before the loop puts its name at index 0, so the name count is at least 1,
  // as the decoder requires.
  ContentId last_id = s.ids[0];
  uint16_t last_index = index_in_used(last_id);
  for (int32_t i = 0; i < kSectionVolume; ++i) {
    if (s.ids[i] != last_id) {
      last_id = s.ids[i];
      last_index = index_in_used(last_id);
    }
    cells[i] = last_index;
  }
  w.u16(static_cast<uint16_t>(used.size()));
  for (ContentId id : used) {
    w.name(name_of(id));
  }
  w.u16s(cells);
  w.bytes(s.light);
  w.bytes(s.state);

  // The count precedes the entries, so this loop and the next must skip the same metadata or the
  // reader would lose its place.
  uint32_t metas = 0;
  for (const auto& [cell, m] : s.meta) metas += m.empty() ? 0 : 1;
  w.u32(metas);
  for (const auto& [cell, m] : s.meta) {
    if (m.empty()) continue;
    w.u16(static_cast<uint16_t>(cell));
    w.u32(static_cast<uint32_t>(m.fields().size()));
    for (const auto& [key, value] : m.fields()) {
      w.str(key);
      w.str(value);
    }
    w.str(m.inventory().empty() ? std::string() : m.inventory().serialize());
  }

  // Stopped timers are left out, which lets the decoder mark each timer it reads as started.
  uint32_t timers = 0;
  for (const auto& [cell, t] : s.timers) timers += t.started ? 1 : 0;
  w.u32(timers);
  for (const auto& [cell, t] : s.timers) {
    if (!t.started) continue;
    w.u16(static_cast<uint16_t>(cell));
    w.f64(t.timeout);
    w.f64(t.elapsed);
  }

  w.u32(static_cast<uint32_t>(s.static_objects.size()));
  for (const StaticObject& o : s.static_objects) {
    w.name(o.kind);
    w.f64(o.pos.x);
    w.f64(o.pos.y);
    w.f64(o.pos.z);
    w.str(o.data);
    w.f64(o.saved_at);
  }
  return finish(kSectionFormatVersion, w.out(), level);
}

std::unique_ptr<Section> decode_section(std::string_view blob, const IdOfName& id_of) {
  std::optional<std::string> payload = open_blob(blob, kSectionFormatVersion);
  if (!payload) return nullptr;
  Reader r(*payload);
  // Every cell is read below, or the record is refused.
  auto s = std::make_unique<Section>(Section::Unfilled{});
  uint8_t flags = r.u8();
  if (flags & ~kFlagGenerated) return nullptr;
  s->generated = (flags & kFlagGenerated) != 0;
  s->timestamp = r.f64();
  s->inactive_since = r.f64();

  uint16_t name_count = r.u16();
  // The reads above return 0 on failure, so this one check covers them all. A zero count must stop
  // here, or last below would wrap to 65535.
  if (!r.ok() || name_count == 0 || name_count > kSectionVolume) return nullptr;
  std::vector<ContentId> ids_of_index;
  ids_of_index.reserve(name_count);
  for (uint16_t k = 0; k < name_count; ++k) {
    std::string name(r.name());
    if (!r.ok()) return nullptr;
    // Runs before the cells are checked, so id_of may be called for names of a record that is then
    // refused.
    ids_of_index.push_back(id_of(name));
  }
  // The name index of every cell (two bytes, low byte first), read in one go; an index past
  // the names refuses the record.
  const std::string_view cells = r.raw(2 * static_cast<size_t>(kSectionVolume));
  if (!r.ok()) return nullptr;
  const auto* const b = reinterpret_cast<const unsigned char*>(cells.data());
  const ContentId* const id_of_index = ids_of_index.data();
  ContentId* const out = s->ids.data();
  const uint16_t last = static_cast<uint16_t>(name_count - 1);
  uint16_t largest = 0;
  for (size_t i = 0; i < static_cast<size_t>(kSectionVolume); ++i) {
    const auto k = static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    largest = std::max(largest, k);
    // The clamp keeps the lookup inside the table, and largest remembers the overrun for one check
    // after the loop. With 3 names, last is 2; a cell holding 9 reads entry 2, largest becomes 9
    // and the record is refused.
    out[i] = id_of_index[std::min(k, last)];
  }
  if (largest > last) return nullptr;
  r.bytes(s->light);
  r.bytes(s->state);

  // The smallest entry is a cell, a field count and an inventory length, 10 bytes in all.
  uint32_t metas = r.count(2 + 4 + 4);
  int32_t previous = -1;
  for (uint32_t k = 0; k < metas && r.ok(); ++k) {
    int32_t cell = r.cell_after(previous);
    previous = cell;
    // After a failed read cell is 0 and this may add an entry there; the section is then
    // discarded.
    BlockMeta& m = s->meta[cell];
    uint32_t fields = r.count(8);
    for (uint32_t f = 0; f < fields && r.ok(); ++f) {
      std::string key(r.str());
      std::string_view value = r.str();
      // ok() comes first because a failed read also gives an empty value.
      if (!r.ok() || value.empty() || m.contains(key)) return nullptr;
      m.set_string(key, value);
    }
    std::string_view inventory = r.str();
    if (!r.ok()) return nullptr;
    if (!inventory.empty() && !m.inventory().deserialize(inventory)) return nullptr;
  }

  uint32_t timers = r.count(2 + 8 + 8);
  previous = -1;
  for (uint32_t k = 0; k < timers && r.ok(); ++k) {
    int32_t cell = r.cell_after(previous);
    previous = cell;
    BlockTimer t;
    t.timeout = r.f64();
    t.elapsed = r.f64();
    t.started = true;
    if (r.ok()) s->timers[cell] = t;
  }

  uint32_t objects = r.count(2 + 1 + 24 + 4 + 8);
  for (uint32_t k = 0; k < objects && r.ok(); ++k) {
    StaticObject o;
    o.kind = std::string(r.name());
    o.pos.x = r.f64();
    o.pos.y = r.f64();
    o.pos.z = r.f64();
    o.data = std::string(r.str());
    o.saved_at = r.f64();
    if (r.ok()) s->static_objects.push_back(std::move(o));
  }
  // Loops stopped early by a failed read end up here too, as at_end() is false once the reader has
  // failed.
  if (!r.at_end()) return nullptr;
  return s;
}

std::string encode_pending(const PendingWrites& writes) {
  Writer w;
  w.u32(static_cast<uint32_t>(writes.size()));
  for (const auto& [cell, entry] : writes) {
    w.u16(static_cast<uint16_t>(cell));
    w.name(entry.first);
    w.u8(entry.second);
  }
  return finish(kPendingFormatVersion, w.out());
}

std::optional<PendingWrites> decode_pending(std::string_view blob) {
  std::optional<std::string> payload = open_blob(blob, kPendingFormatVersion);
  if (!payload) return std::nullopt;
  Reader r(*payload);
  PendingWrites out;
  // Cell, name length, one name byte and state: at least 6 bytes per write.
  uint32_t n = r.count(2 + 2 + 1 + 1);
  int32_t previous = -1;
  for (uint32_t k = 0; k < n && r.ok(); ++k) {
    int32_t cell = r.cell_after(previous);
    previous = cell;
    std::string name(r.name());
    uint8_t state = r.u8();
    if (r.ok()) out[cell] = {std::move(name), state};
  }
  // A count of 0 with nothing after it gives an empty map, which callers can tell apart from a
  // refused blob.
  if (!r.at_end()) return std::nullopt;
  return out;
}

}  // namespace engine
