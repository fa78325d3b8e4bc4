#include "engine/map/section_codec.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/compress.h"

namespace engine {
namespace {

// A stand-in name table: ids 0..2 reserved, 3.. for the names in order of first use.
struct Names {
  std::map<std::string, ContentId> ids{{"unknown", 0}, {"air", 1}, {"ignore", 2}};
  std::map<ContentId, std::string> names{{0, "unknown"}, {1, "air"}, {2, "ignore"}};
  ContentId id(const std::string& n) {
    auto [it, fresh] = ids.try_emplace(n, static_cast<ContentId>(ids.size()));
    if (fresh) names[it->second] = n;
    return it->second;
  }
  NameOfId name_of() {
    return [this](ContentId id) { return names.at(id); };
  }
  IdOfName id_of() {
    return [this](const std::string& n) { return id(n); };
  }
};

Section sample(Names& names) {
  Section s;
  for (int32_t i = 0; i < kSectionVolume; ++i) {
    s.ids[i] = i < 2048 ? names.id("t:stone") : kIdAir;
    s.light[i] = static_cast<uint8_t>(i * 7);
    s.state[i] = static_cast<uint8_t>(i * 13);
  }
  s.ids[5] = names.id("gone:block");  // a name without a definition keeps its name
  s.ids[4095] = names.id("t:chest");
  BlockMeta& m = s.meta[4095];
  m.set_string("infotext", "Chest");
  m.set_string(std::string("bin\0key", 7), std::string("v\0\xff", 3));
  m.inventory().set_size("main", 2);
  m.inventory().set_stack("main", 1, ItemStack::from_string("t:stone 5"));
  s.meta[7];  // empty metadata is not stored
  s.timers[4095] = BlockTimer{2.5, 1.25, true};
  s.timers[6] = BlockTimer{1, 0, false};  // not started: not stored
  s.static_objects.push_back(StaticObject{"t:sheep", v3f{1.5, -2.25, 3}, "return {hp = 3}", 120.5});
  s.static_objects.push_back(StaticObject{"t:cart", v3f{0, 0, 0}, std::string("\0\1", 2), 0});
  s.timestamp = 99.75;
  s.inactive_since = 50;
  s.generated = false;
  return s;
}

TEST(SectionCodec, RoundTripKeepsEverything) {
  Names names;
  const Section s = sample(names);
  const std::string blob = encode_section(s, names.name_of());
  ASSERT_EQ(static_cast<uint8_t>(blob[0]), kSectionFormatVersion);

  // Decoding with a fresh name table maps the stored names to that table's ids.
  Names other;
  other.id("t:zzz");  // different id numbering
  std::unique_ptr<Section> d = decode_section(blob, other.id_of());
  ASSERT_TRUE(d);
  for (int32_t i = 0; i < kSectionVolume; ++i) {
    ASSERT_EQ(other.names.at(d->ids[i]), names.names.at(s.ids[i])) << i;
    ASSERT_EQ(d->light[i], s.light[i]) << i;
    ASSERT_EQ(d->state[i], s.state[i]) << i;
  }
  ASSERT_EQ(d->meta.size(), 1u);
  const BlockMeta& m = d->meta.at(4095);
  EXPECT_EQ(m.fields(), s.meta.at(4095).fields());
  EXPECT_EQ(m.inventory().get_list("main"), s.meta.at(4095).inventory().get_list("main"));
  ASSERT_EQ(d->timers.size(), 1u);
  EXPECT_EQ(d->timers.at(4095).timeout, 2.5);
  EXPECT_EQ(d->timers.at(4095).elapsed, 1.25);
  EXPECT_TRUE(d->timers.at(4095).started);
  ASSERT_EQ(d->static_objects.size(), 2u);
  EXPECT_EQ(d->static_objects[0].kind, "t:sheep");
  EXPECT_EQ(d->static_objects[0].pos, (v3f{1.5, -2.25, 3}));
  EXPECT_EQ(d->static_objects[0].data, "return {hp = 3}");
  EXPECT_EQ(d->static_objects[0].saved_at, 120.5);
  EXPECT_EQ(d->static_objects[1].data, std::string("\0\1", 2));
  EXPECT_EQ(d->timestamp, 99.75);
  EXPECT_EQ(d->inactive_since, 50);
  EXPECT_FALSE(d->generated);
  EXPECT_FALSE(d->modified);

  // Encoding the decoded section gives the same bytes (stable format).
  EXPECT_EQ(encode_section(*d, other.name_of()), blob);
}

// Sections of one kind of block up to hundreds, in runs and scattered: every cell comes
// back with its block's name, and the decoded section encodes to the same bytes.
TEST(SectionCodec, SectionsOfFewAndManyKindsRoundTrip) {
  struct Case {
    int kinds;
    int run;  // cells in a row of one kind
  };
  for (const Case& c : {Case{1, 1}, Case{31, 7}, Case{32, 1}, Case{33, 5}, Case{40, 1},
                        Case{300, 3}, Case{4096, 1}}) {
    Names names;
    Section s;
    for (int32_t i = 0; i < kSectionVolume; ++i)
      s.ids[i] = names.id("t:k" + std::to_string((i / c.run * 7919) % c.kinds));
    const std::string blob = encode_section(s, names.name_of());
    Names other;
    std::unique_ptr<Section> d = decode_section(blob, other.id_of());
    ASSERT_TRUE(d) << c.kinds;
    for (int32_t i = 0; i < kSectionVolume; ++i)
      ASSERT_EQ(other.names.at(d->ids[i]), names.names.at(s.ids[i])) << c.kinds << " " << i;
    EXPECT_EQ(encode_section(*d, other.name_of()), blob) << c.kinds;
  }
}

TEST(SectionCodec, DamagedBlobsGiveAbsent) {
  Names names;
  const std::string blob = encode_section(sample(names), names.name_of());
  const std::string payload = *decompress(blob.substr(1));
  auto wrap = [](std::string p) {
    return std::string(1, static_cast<char>(kSectionFormatVersion)) + compress(p);
  };

  EXPECT_FALSE(decode_section("", names.id_of()));
  EXPECT_FALSE(
      decode_section(std::string(1, static_cast<char>(kSectionFormatVersion)), names.id_of()));
  EXPECT_FALSE(decode_section("garbage that is not a section at all", names.id_of()));
  std::string wrong_version = blob;
  wrong_version[0] = static_cast<char>(kSectionFormatVersion + 1);
  EXPECT_FALSE(decode_section(wrong_version, names.id_of()));
  EXPECT_FALSE(decode_section(blob.substr(0, blob.size() - 1), names.id_of()));  // truncated stream
  EXPECT_FALSE(decode_section(blob + "x", names.id_of()));           // bytes after the stream
  EXPECT_FALSE(decode_section(wrap(payload + "x"), names.id_of()));  // trailing payload

  // Every truncation of the payload is refused (the reader never runs past the end).
  for (size_t n = 0; n < payload.size(); n += (n < 200 || n + 400 > payload.size()) ? 1 : 97)
    EXPECT_FALSE(decode_section(wrap(payload.substr(0, n)), names.id_of())) << n;

  // Single damaged bytes decode to a section or to absent, never crash; a name index out
  // of range or unknown flags are refused.
  for (size_t at = 0; at < payload.size(); at += 37) {
    std::string p = payload;
    p[at] = static_cast<char>(p[at] ^ 0xA5);
    (void)decode_section(wrap(p), names.id_of());
  }
  std::string flags = payload;
  flags[0] = static_cast<char>(0x80);
  EXPECT_FALSE(decode_section(wrap(flags), names.id_of()));
}

TEST(SectionCodec, CountsLargerThanThePayloadAreRefused) {
  // A section of air with a metadata count far beyond what the rest could hold.
  Names names;
  Section s;
  std::string payload = *decompress(encode_section(s, names.name_of()).substr(1));
  // flags(1) timestamp(8) inactive(8) names: count(2) + "air"(2+3), cells 8192, light, state.
  const size_t meta_count_at = 1 + 8 + 8 + 2 + 2 + 3 + 2 * 4096 + 4096 + 4096;
  ASSERT_LT(meta_count_at + 4, payload.size());
  for (int b = 0; b < 4; ++b) payload[meta_count_at + b] = static_cast<char>(0xFF);
  const std::string blob =
      std::string(1, static_cast<char>(kSectionFormatVersion)) + compress(payload);
  EXPECT_FALSE(decode_section(blob, names.id_of()));
}

TEST(SectionCodec, PendingWritesRoundTripAndDamage) {
  const PendingWrites w = {{0, {"t:stone", 3}}, {4095, {"t:torch", 255}}, {17, {"air", 0}}};
  const std::string blob = encode_pending(w);
  std::optional<PendingWrites> back = decode_pending(blob);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, w);
  EXPECT_EQ(decode_pending(encode_pending({})), PendingWrites{});
  EXPECT_FALSE(decode_pending(""));
  EXPECT_FALSE(decode_pending("xyz"));
  EXPECT_FALSE(decode_pending(blob.substr(0, blob.size() - 2)));
  std::string v = blob;
  v[0] = 9;
  EXPECT_FALSE(decode_pending(v));
  // Cells out of order (a duplicate) are refused.
  std::string payload = *decompress(blob.substr(1));
  std::string dup =
      payload.substr(0, 4) + payload.substr(4, 2 + 2 + 7 + 1) + payload.substr(4, 2 + 2 + 7 + 1);
  dup[0] = 2;
  EXPECT_FALSE(
      decode_pending(std::string(1, static_cast<char>(kPendingFormatVersion)) + compress(dup)));
}

}  // namespace
}  // namespace engine
