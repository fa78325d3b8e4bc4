// Sections made unfilled reuse the cell arrays of destroyed ones: they always have arrays of
// the full size, whatever was destroyed before them, and every maker that relies on them
// writes every cell (decoded records here; a new chunk's sections in the generation tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/compress.h"
#include "engine/map/map.h"
#include "engine/map/section_codec.h"

namespace engine {
namespace {

// Destroys many sections whose cells hold `id`, light 0xAB and state 0xCD (so that kept
// arrays, if any, hold them), and sections whose arrays were moved away or shrunk.
void destroy_sections_holding(ContentId id) {
  std::vector<std::unique_ptr<Section>> gone;
  for (size_t k = 0; k < Section::kKeptArrays + 8; ++k) {
    auto s = std::make_unique<Section>();
    std::fill(s->ids.begin(), s->ids.end(), id);
    std::fill(s->light.begin(), s->light.end(), uint8_t{0xAB});
    std::fill(s->state.begin(), s->state.end(), uint8_t{0xCD});
    gone.push_back(std::move(s));
  }
  Section moved_from;
  Section taker(std::move(moved_from));
  Section shrunk;
  shrunk.ids.resize(10);
  shrunk.light.clear();
  gone.clear();
}

TEST(SectionArrays, UnfilledSectionsHaveWholeArraysAndOthersStartAsAir) {
  struct Case {
    const char* what;
    bool destroy_first;
  };
  for (const Case& c : {Case{"nothing destroyed before", false},
                        Case{"many destroyed before, some moved from or shrunk", true}}) {
    if (c.destroy_first) destroy_sections_holding(777);
    std::vector<std::unique_ptr<Section>> made;
    for (int k = 0; k < 40; ++k) made.push_back(std::make_unique<Section>(Section::Unfilled{}));
    for (const auto& s : made) {
      ASSERT_EQ(s->ids.size(), static_cast<size_t>(kSectionVolume)) << c.what;
      ASSERT_EQ(s->light.size(), static_cast<size_t>(kSectionVolume)) << c.what;
      ASSERT_EQ(s->state.size(), static_cast<size_t>(kSectionVolume)) << c.what;
      EXPECT_TRUE(s->meta.empty() && s->timers.empty() && s->static_objects.empty()) << c.what;
    }
    // An ordinary section is air with no light whatever arrays were kept.
    const Section plain;
    EXPECT_EQ(std::count(plain.ids.begin(), plain.ids.end(), kIdAir), kSectionVolume) << c.what;
    EXPECT_EQ(std::count(plain.light.begin(), plain.light.end(), 0), kSectionVolume) << c.what;
    EXPECT_EQ(std::count(plain.state.begin(), plain.state.end(), 0), kSectionVolume) << c.what;
  }
}

// Decoding into reused arrays gives exactly the stored cells, and a record whose cells name
// an index past its names is refused wherever the cell lies.
TEST(SectionArrays, DecodedRecordsOverKeptArraysHoldTheirOwnCells) {
  std::vector<std::string> names = {"unknown", "air", "ignore", "t:stone", "t:dirt"};
  auto name_of = [&](ContentId id) { return names.at(id); };
  auto id_of = [&](const std::string& n) {
    for (size_t k = 0; k < names.size(); ++k)
      if (names[k] == n) return static_cast<ContentId>(k);
    return kIdUnknown;
  };
  Section stored;
  for (int32_t i = 0; i < kSectionVolume; ++i) {
    stored.ids[i] = static_cast<ContentId>(i % 3 == 0 ? 3 : i % 7 == 0 ? 4 : kIdAir);
    stored.light[i] = static_cast<uint8_t>(i * 5);
    stored.state[i] = static_cast<uint8_t>(i * 11);
  }
  const std::string blob = encode_section(stored, name_of);
  destroy_sections_holding(4);
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<Section> d = decode_section(blob, id_of);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ids, stored.ids);
    EXPECT_EQ(d->light, stored.light);
    EXPECT_EQ(d->state, stored.state);
  }

  // The payload (after the version byte, compressed): flags, two times, the names (count,
  // then each with its length), then two bytes per cell.
  std::string payload = *decompress(blob.substr(1));
  size_t cells_at = 1 + 8 + 8 + 2;
  const auto name_count = static_cast<uint16_t>(static_cast<uint8_t>(payload[17]) |
                                                static_cast<uint8_t>(payload[18]) << 8);
  for (uint16_t n = 0; n < name_count; ++n) {
    const size_t len = static_cast<uint8_t>(payload[cells_at]) |
                       static_cast<size_t>(static_cast<uint8_t>(payload[cells_at + 1])) << 8;
    cells_at += 2 + len;
  }
  struct Bad {
    int32_t cell;
    uint16_t index;
  };
  for (const Bad& b : {Bad{0, name_count}, Bad{1234, static_cast<uint16_t>(name_count + 7)},
                       Bad{kSectionVolume - 1, 0xFFFF}}) {
    std::string p = payload;
    p[cells_at + 2 * static_cast<size_t>(b.cell)] = static_cast<char>(b.index & 0xFF);
    p[cells_at + 2 * static_cast<size_t>(b.cell) + 1] = static_cast<char>(b.index >> 8);
    const std::string damaged = std::string(1, blob[0]) + compress(p);
    EXPECT_FALSE(decode_section(damaged, id_of)) << "cell " << b.cell << " index " << b.index;
    // The same record with a valid index there decodes.
    p[cells_at + 2 * static_cast<size_t>(b.cell)] = 1;
    p[cells_at + 2 * static_cast<size_t>(b.cell) + 1] = 0;
    EXPECT_TRUE(decode_section(std::string(1, blob[0]) + compress(p), id_of)) << b.cell;
  }
}

}  // namespace
}  // namespace engine
