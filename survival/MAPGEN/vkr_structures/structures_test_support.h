// Test support for the structure library: scripted generators, a survival world with the
// library loaded and an area ready to build in, and small schematics written by a test
// into a folder that the builders then read instead of the shipped one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/schematic.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"
#include "survival/testing/standin_blocks.h"
#include "survival/testing/survival_world.h"

namespace survival::structures_testing {

using engine::v3i;

// Prepared draws (clamped into the asked range), then `rest` for every later draw: the
// lowest or the highest value of the range. Records every range asked for.
class Scripted : public engine::RandomSource {
 public:
  enum class Rest { Lowest, Highest };
  explicit Scripted(std::deque<int64_t> draws = {}, Rest rest = Rest::Lowest)
      : draws_(std::move(draws)), rest_(rest) {}
  uint32_t next_u32() override { return 0; }
  double next_float() override { return 0; }
  int64_t next(int64_t a, int64_t b) override {
    ranges.push_back({a, b});
    if (draws_.empty()) return rest_ == Rest::Lowest ? a : b;
    const int64_t v = draws_.front();
    draws_.pop_front();
    return std::clamp(v, a, b);
  }
  // How many draws asked for exactly a..b.
  size_t count(int64_t a, int64_t b) const {
    return static_cast<size_t>(std::count(ranges.begin(), ranges.end(), std::pair{a, b}));
  }
  std::vector<std::pair<int64_t, int64_t>> ranges;

 private:
  std::deque<int64_t> draws_;
  Rest rest_;
};

// A schematic of placed air of the given size with blocks set at cells.
class FixtureSchematic {
 public:
  explicit FixtureSchematic(v3i size) {
    s_.size = size;
    s_.palette = {{"air", 0, 255, false}};
    s_.cells.assign(s_.volume(), 0);
  }
  FixtureSchematic& set(v3i at, const std::string& name, uint8_t state = 0) {
    const engine::SchematicEntry entry{name, state, 255, false};
    auto it = std::find(s_.palette.begin(), s_.palette.end(), entry);
    if (it == s_.palette.end()) it = s_.palette.insert(s_.palette.end(), entry);
    s_.cells[s_.index(at.x, at.y, at.z)] = static_cast<uint16_t>(it - s_.palette.begin());
    return *this;
  }
  std::string text() const {
    std::string error;
    auto t = engine::schematic_text(s_, error);
    EXPECT_TRUE(t.has_value()) << error;
    return t.value_or("");
  }

 private:
  engine::Schematic s_;
};

// The whole survival game (with stand-ins for the stone-brick stairs while their package
// is missing) on the simple terrain: stone below y 0, air above.
inline testing::SurvivalWorldOptions structure_options(std::string seed = "1",
                                                       int64_t random_seed = 1) {
  testing::SurvivalWorldOptions o;
  o.seed = std::move(seed);
  o.random_seed = random_seed;
  o.insert_before = "vkr_autogroup";
  o.inserted = {testing::stair_standin_package()};
  return o;
}

class StructureWorld {
 public:
  explicit StructureWorld(testing::SurvivalWorldOptions o = structure_options())
      : w(std::move(o)) {}

  engine::Server& s() { return w.server(); }
  VkrStructures& st() { return *w.game().vkr_structures; }
  engine::Map& map() { return s().map(); }
  std::string at(v3i p) { return map().get_block(p).name; }
  uint8_t state(v3i p) { return map().get_state(p); }
  // Loads the box and keeps it active.
  void area(v3i p1, v3i p2) { w.world().activate_area(p1, p2); }

  // Makes the builders read the schematics from a folder of the world that holds only the
  // given files (name between "vkr_structures_" and ".tvxs", and the file's text).
  void use_files(const std::vector<std::pair<std::string, std::string>>& files) {
    const std::filesystem::path folder = w.world().path() / "fixture_schematics";
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : files)
      std::ofstream(folder / ("vkr_structures_" + name + ".tvxs")) << text;
    st().schematics_folder = folder;
  }

  // The non-empty stacks of a block's list, as sorted item strings.
  std::vector<std::string> stacks(v3i p, const std::string& list = "main") {
    std::vector<std::string> out;
    const engine::BlockMeta* meta = map().find_meta(p);
    if (!meta) return out;
    for (const engine::ItemStack& st : meta->inventory().get_list(list))
      if (!st.is_empty()) out.push_back(st.to_string());
    std::sort(out.begin(), out.end());
    return out;
  }

  testing::SurvivalWorld w;
};

}  // namespace survival::structures_testing
