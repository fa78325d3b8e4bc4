/*
 * Exercises schematics at two levels: the text format alone, and placing and writing through a
 * live test world. The text tests take one small sample, parse it, write it back and swap single
 * lines to provoke each error. The world tests build a schematic in code or save one from the map,
 * place it, then compare block names and states with hand-worked results. Tests with random
 * choices replay the same seed, so the order and number of draws are part of what is checked.
 * Worlds are created inside the tests, so blocks, cached files and log lines do not carry over
 * from one test to the next.
 */
#include "engine/world/schematics.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/map/voxel_buffer.h"
#include "engine/server/storage.h"
#include "engine/world/queries.h"
#include "engine/world/query_test_world.h"

namespace engine {
namespace {

using testing::QueryWorld;

// Gives a position as "x,y,z" for failure messages, so a failing cell in a loop can be told from
// its neighbours.
std::string text(v3i p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

// A world with the sections of cells 0-47 on every axis ready (air).
struct SchematicWorld : QueryWorld {
  // Along y just cells 0 to 15 are prepared. Along x and z the ready area ends at 47, so x = 48
  // starts section 3, which stays never generated; the writer test depends on that edge.
  SchematicWorld() { prepare({0, 0, 0}, {47, 15, 47}); }
  Schematics& schematics() { return server().schematics(); }
  Node node(v3i p) {
    const Node n = map().get_block(p);
    // Light is set to 0 here and in block(), so the two compare equal whenever name and state
    // agree.
    return Node{n.name, 0, n.state};  // light left out of comparisons
  }
};

Node block(std::string name, uint8_t state = 0) { return Node{std::move(name), 0, state}; }

// A schematic in code: the entries and, per cell in index order, an entry number.
Schematic make(v3i size, std::vector<SchematicEntry> palette, std::vector<uint16_t> cells) {
  // Nothing is checked here: cells must hold one number for each position of size, each below the
  // palette's length. Layer chances keep the default of Schematic.
  Schematic s;
  s.size = size;
  s.palette = std::move(palette);
  s.cells = std::move(cells);
  return s;
}

// The text with its line `number` (1-based) replaced.
std::string with_line(const std::string& base, int number, const std::string& line) {
  // getline strips the line end and the loop adds one back, so replacing a line with "" leaves a
  // blank line and the later lines keep their numbers. A number past the end changes nothing.
  std::istringstream in(base);
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) out += (n == number ? line : l) + "\n";
  return out;
}

const std::string kSample =
    "tvxs 1\n"                       // 1
    "# two layers of a 2 x 1 row\n"  // 2
    "size 2 2 1\n"                   // 3
    "keys 1\n"                       // 4
    "layer_probability 255 128\n"    // 5
    "palette 2\n"                    // 6
    ". air 0 0\n"                    // 7
    "s q:stone 0 255 force\n"        // 8
    "layer 0\n"                      // 9
    "s.\n"                           // 10
    "\n"                             // 11
    "layer 1\n"                      // 12
    ".s\n";                          // 13

TEST(SchematicText, ReadsTheFormatAndWritesItBack) {
  std::string error;
  const auto s = parse_schematic(kSample, error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->size, (v3i{2, 2, 1}));
  // Entries keep the order of the file, so "." is entry 0 and "s" is entry 1, the only one marked
  // force.
  EXPECT_EQ(s->palette,
            (std::vector<SchematicEntry>{{"air", 0, 0, false}, {"q:stone", 0, 255, true}}));
  EXPECT_EQ(s->layer_probability, (std::vector<uint8_t>{255, 128}));
  // Row "s." of layer 0 gives 1, 0 and row ".s" of layer 1 gives 0, 1: x runs fastest.
  EXPECT_EQ(s->cells, (std::vector<uint16_t>{1, 0, 0, 1}));  // (x, y) = (0,0) (1,0) (0,1) (1,1)
  const auto written = schematic_text(*s, error);
  ASSERT_TRUE(written) << error;
  // The writer picks its own keys: air gets "." and the stone entry becomes "a" although the
  // sample called it "s". The comment and the blank line are not kept, so the text differs while
  // the schematic stays equal.
  EXPECT_EQ(*written,
            "tvxs 1\nsize 2 2 1\nkeys 1\nlayer_probability 255 128\npalette 2\n. air 0 0\na "
            "q:stone 0 255 force\n"
            "layer 0\na.\nlayer 1\n.a\n");
  EXPECT_EQ(parse_schematic(*written, error), s);
  // Windows line ends and blanks around the lines are accepted too.
  std::string crlf;
  // Each "\n" turns into a blank, a carriage return and "\n", which tests trailing blanks and
  // Windows line ends in one pass.
  for (char c : kSample) crlf += c == '\n' ? std::string(" \r\n") : std::string(1, c);
  EXPECT_EQ(parse_schematic(crlf, error), s) << error;
}

TEST(SchematicText, LayersOfOneBlockAndLongRunsAreWrittenShort) {
  // An 80-wide box: an empty layer, a floor with a strip of one other block, and a layer of
  // single cells, where runs would be longer than the keys themselves.
  const v3i size{80, 3, 4};
  // All cells start as entry 0, so layer 0 needs no further work and stays pure air.
  Schematic s = Schematic::filled(size, {"air", 0, 0, false});
  s.palette.push_back({"q:stone", 0, 255, false});
  s.palette.push_back({"q:glass", 0, 255, false});
  for (int32_t z = 0; z < size.z; ++z)
    for (int32_t x = 0; x < size.x; ++x) {
      // Cells x = 10, 11 and 12 take entry 2 and the rest entry 1, so a row splits into runs of
      // 10, 3 and 67, together the width of 80.
      s.cells[s.index(x, 1, z)] = x >= 10 && x < 13 ? 2 : 1;
      // Neighbouring cells along x always differ here, so runs would have length 1 and cost more
      // than one key per cell. Row z = 0 reads 0, 1, 2, 0, 1, 2, written ".ab.ab".
      s.cells[s.index(x, 2, z)] = static_cast<uint16_t>((x + z) % 3);
    }
  std::string error;
  const auto written = schematic_text(s, error);
  ASSERT_TRUE(written) << error;
  // A layer of one block is written on its header line with a single key, while a layer with long
  // runs gets pairs of length and key per row.
  EXPECT_NE(written->find("\nlayer 0 .\nlayer 1\n10 a 3 b 67 a\n"), std::string::npos);
  EXPECT_NE(written->find("\nlayer 2\n.ab.ab"), std::string::npos);
  // Layer 2 alone needs 4 rows of 80 keys, or 320 characters. The 200 on top must cover all the
  // rest, which would fail if layer 1 were written cell by cell too.
  EXPECT_LT(written->size(), size_t{80 * 4 + 200});
  EXPECT_EQ(parse_schematic(*written, error), s) << error;
  // Two-character keys take runs too.
  for (int i = 0; i < 100; ++i)
    s.palette.push_back({"q:chest", static_cast<uint8_t>(i), 255, false});
  // The palette now has 103 entries, more than one-character keys can name. No cell uses the added
  // ones, so the runs stay the same and only the keys grow.
  const auto wide = schematic_text(s, error);
  ASSERT_TRUE(wide) << error;
  EXPECT_NE(wide->find("\nlayer 0 ..\nlayer 1\n10 .a 3 .b 67 .a\n"), std::string::npos);
  EXPECT_EQ(parse_schematic(*wide, error), s) << error;
}

TEST(SchematicText, UsesTwoCharacterKeysForLargePalettes) {
  std::vector<SchematicEntry> palette;
  std::vector<uint16_t> cells;
  for (uint16_t i = 0; i < 100; ++i) {
    // Air sits in the middle of the palette to show that it gets the dot key by its name, not by
    // being first. The chests differ in state, so the other 99 entries are distinct.
    palette.push_back(i == 50 ? SchematicEntry{"air", 0, 255, false}
                              : SchematicEntry{"q:chest", static_cast<uint8_t>(i), 255, false});
    cells.push_back(i);
  }
  const Schematic s = make({10, 1, 10}, palette, cells);
  std::string error;
  const auto written = schematic_text(s, error);
  ASSERT_TRUE(written) << error;
  EXPECT_NE(written->find("\nkeys 2\n"), std::string::npos);
  EXPECT_NE(written->find("\n.. air 0 255\n"), std::string::npos);
  EXPECT_EQ(parse_schematic(*written, error), s) << error;
  // Air at index 50 survives the cut, so the palette is air plus 92 others, the most that
  // one-character keys can hold. One entry more is what the "palette 94" case of the malformed
  // lines rejects.
  palette.resize(93);  // 92 keys besides "." still fit one character
  // The old cells ran up to 99 and would name entries that the shortened palette no longer has.
  cells.assign(100, 0);
  const auto narrow = schematic_text(make({10, 1, 10}, palette, cells), error);
  ASSERT_TRUE(narrow);
  EXPECT_NE(narrow->find("\nkeys 1\n"), std::string::npos);
}

TEST(SchematicText, EachMalformedLineIsNamed) {
  struct Case {
    std::string text;
    std::string error;  // the start of the reason
  };
  const std::vector<Case> cases = {
      {"", "line 1: the text ends where the header"},
      {"# only a comment\n", "line 2: the text ends where the header"},
      {with_line(kSample, 1, "tvxs 2"), "line 1: unsupported version \"2\""},
      {with_line(kSample, 1, "schematic 1"), "line 1: expected the header"},
      {with_line(kSample, 3, "size 2 x 1"), "line 3: size \"x\""},
      {with_line(kSample, 3, "size 2 0 1"), "line 3: size \"0\""},
      {with_line(kSample, 3, "size 2 2"), "line 3: expected \"size sx sy sz\""},
      {with_line(kSample, 3, "size 60000 60000 2"), "line 3: the size has"},
      {with_line(kSample, 4, "keys 3"), "line 4: expected \"keys 1\" or \"keys 2\""},
      {with_line(kSample, 4, "size 2 2 1"), "line 4: a second size line"},
      {with_line(kSample, 4, "colour red"), "line 4: unknown line"},
      {with_line(kSample, 3, "keys 1"), "line 4: a second keys line"},
      {with_line(kSample, 5, "layer_probability 255 256"), "line 5: layer probability \"256\""},
      {with_line(kSample, 5, "layer_probability 255"),
       "line 6: the layer_probability line (line 5) has 1 values"},
      {with_line(with_line(kSample, 3, "keys 1"), 4, "palette 2"),
       "line 4: the palette comes before the size"},
      {with_line(kSample, 6, "palette 0"), "line 6: expected \"palette n\""},
      {with_line(kSample, 6, "palette 94"), "line 6: expected \"palette n\""},
      {with_line(kSample, 8, "s q:stone 0"), "line 8: expected a palette entry"},
      {with_line(kSample, 8, "st q:stone 0 255"), "line 8: key \"st\" is not 1 character long"},
      {with_line(kSample, 8, ". q:stone 0 255"), "line 8: key \".\" is used twice"},
      {with_line(kSample, 8, "s q:stone 256 255"), "line 8: state \"256\""},
      {with_line(kSample, 8, "s q:stone 0 -1"), "line 8: probability \"-1\""},
      {with_line(kSample, 8, "s q:stone 0 255 forced"), "line 8: expected \"force\""},
      {with_line(kSample, 9, "layer 1"), "line 9: expected \"layer 0\""},
      {with_line(kSample, 9, "stratum 0"), "line 9: expected \"layer 0\""},
      {with_line(kSample, 10, "s.s"), "line 10: row 0 of layer 0 has 3 characters, expected 2"},
      {with_line(kSample, 10, "sx"), "line 10: key \"x\" is not in the palette"},
      {with_line(kSample, 13, ""), "line 14: the text ends where row 0 of layer 1"},
      {with_line(kSample, 9, "layer 0 x"), "line 9: key \"x\" is not in the palette"},
      {with_line(kSample, 9, "layer 0 s s"), "line 9: expected \"layer 0\""},
      {with_line(kSample, 10, "1 s"), "line 10: row 0 of layer 0 has runs of 1 cells, expected 2"},
      {with_line(kSample, 10, "1 s 2 ."), "line 10: row 0 of layer 0: run length \"2\""},
      {with_line(kSample, 10, "2 s 1 ."), "line 10: row 0 of layer 0 has more runs than its 2"},
      {with_line(kSample, 10, "0 s 2 ."), "line 10: row 0 of layer 0: run length \"0\""},
      {with_line(kSample, 10, "s 2"), "line 10: row 0 of layer 0: run length \"s\""},
      {with_line(kSample, 10, "1 s ."), "line 10: row 0 of layer 0: runs come in pairs"},
      {with_line(kSample, 10, "1 s 1 x"), "line 10: key \"x\" is not in the palette"},
      {kSample + "layer 2\n", "line 14: text after the last layer"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(parse_schematic(c.text, error), std::nullopt) << c.error;
    // rfind from position 0 can match only at the start, so the case fixes the line number and the
    // beginning of the reason and leaves the rest of the wording free.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
  }
  // Through the server: a log line naming the file and the line, nothing placed.
  SchematicWorld w;
  // The same fault is sent through a file, where the message must also gain the file name in front
  // of the line number.
  ASSERT_TRUE(w.server().storage().write_file("bad.tvxs", with_line(kSample, 10, "sx")));
  EXPECT_EQ(w.schematics().place_schematic(v3i{1, 1, 1}, std::filesystem::path("bad.tvxs")),
            std::nullopt);
  EXPECT_TRUE(w.world.logged("schematic \"bad.tvxs\": line 10: key \"x\" is not in the palette",
                             LogLevel::Error));
  // The text is parsed as a whole before any cell is written, so a fault in a row leaves the map
  // as it was.
  EXPECT_EQ(w.name_at({1, 1, 1}), "air");
  EXPECT_EQ(w.schematics().load_schematic_text("tvxs 1\n"), nullptr);
  EXPECT_TRUE(w.world.logged("schematic text: line 2: the text ends", LogLevel::Error));
  EXPECT_EQ(w.schematics().load_schematic("missing.tvxs"), nullptr);
  EXPECT_TRUE(w.world.logged("load_schematic: cannot read \"missing.tvxs\"", LogLevel::Error));
}

TEST(Schematics, WrittenBoxPlacedWithRotation90ReproducesTheBoxTurned) {
  SchematicWorld w;
  const v3i from{2, 1, 2};
  // (x, y, z) relative to the box corner; sx = 3, sy = 2, sz = 2.
  struct Cell {
    // Offset from the lowest corner of the box, before turning.
    v3i at;
    Node node;
    // State expected after the quarter turn: a chest goes from 0 to 1 and from 8 to 17, a torch
    // from 2 to 5, while a torch with state 0 keeps it.
    uint8_t turned_state;
  };
  const std::vector<Cell> cells = {
      {{0, 0, 0}, block("q:stone"), 0},     {{1, 0, 0}, block("q:dirt"), 0},
      {{2, 0, 0}, block("q:sand"), 0},      {{0, 0, 1}, block("q:chest", 0), 1},
      {{1, 0, 1}, block("air"), 0},         {{2, 0, 1}, block("q:torch", 2), 5},
      {{0, 1, 0}, block("q:grass"), 0},     {{1, 1, 0}, block("air"), 0},
      {{2, 1, 0}, block("q:stone"), 0},     {{0, 1, 1}, block("q:dirt"), 0},
      {{1, 1, 1}, block("q:chest", 8), 17}, {{2, 1, 1}, block("q:torch", 0), 0},
  };
  for (const Cell& c : cells) w.put(from + c.at, c.node.name, c.node.state);
  // Both corners belong to the box, so adding {2, 1, 1} yields the 3 x 2 x 2 cells listed above.
  ASSERT_TRUE(w.schematics().write_schematic(from, from + v3i{2, 1, 1}, {}, "schems/box.tvxs"));
  // Over a field of dirt: the forced placement rewrites every cell, air included.
  const v3i to{20, 3, 20};
  // The field has the turned size, 2 x 2 x 3. Without dirt underneath, an air cell that was never
  // written would look the same as one that was.
  w.fill(to, to + v3i{1, 1, 2}, "q:dirt");
  const auto result =
      w.schematics().place_schematic(to, std::filesystem::path("schems/box.tvxs"), "90", {}, true);
  EXPECT_EQ(result, PlaceResult::Placed);
  for (const Cell& c : cells) {
    // A quarter turn maps (x, y, z) to (z, y, sx - 1 - x) with sx = 3. The torch at (2, 0, 1)
    // lands on (1, 0, 0) and the stone at (0, 0, 0) on (0, 0, 2), so no offset goes negative and
    // the corner stays the lowest one.
    const v3i target = to + v3i{c.at.z, c.at.y, 3 - 1 - c.at.x};
    EXPECT_EQ(w.node(target), block(c.node.name, c.turned_state)) << text(c.at);
  }
  EXPECT_EQ(w.name_at(to + v3i{2, 0, 0}), "air");  // the turned box is 2 wide in x
}

TEST(Schematics, RotationsKeepTheLowestCornerAndTurnFacing) {
  // sx = 3, sz = 2: a facing chest at (0, 0, 0), everything else never placed.
  const Schematic s =
      make({3, 1, 2}, {{"air", 0, 0, false}, {"q:chest", 0, 255, false}}, {1, 0, 0, 0, 0, 0});
  struct Case {
    std::string rotation;
    v3i at;
    uint8_t facing;
    PlaceFlags flags;
  };
  // The offset is where the chest at the origin ends up. Turned by 270 the box is 2 wide in x, so
  // it moves to x = 1. For the centred 90 case the uncentred place (0, 0, 2) less the halves (1,
  // 0, 1), rounded down, gives (-1, 0, 1); the y half of a height of 1 is 0.
  const std::vector<Case> cases = {
      {"0", {0, 0, 0}, 0, {}},
      {"90", {0, 0, 2}, 1, {}},
      {"180", {2, 0, 1}, 2, {}},
      {"270", {1, 0, 0}, 3, {}},
      // Centring subtracts half the turned size: 90 makes it 2 x 1 x 3.
      {"90", {-1, 0, 1}, 1, {true, true, true}},
      {"0", {-1, 0, -1}, 0, {true, false, true}},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps chests of earlier cases out of the count below.
    SchematicWorld w;
    const v3i corner{10, 4, 10};
    EXPECT_EQ(w.schematics().place_schematic(corner, s, c.rotation, {}, false, c.flags),
              PlaceResult::Placed);
    EXPECT_EQ(w.node(corner + c.at), block("q:chest", c.facing)) << c.rotation;
    // Exactly one chest in the area shows that no second copy was left at the unturned or
    // uncentred place.
    const auto found = w.server().queries().find_in_area({0, 0, 0}, {20, 10, 20}, {"q:chest"});
    EXPECT_EQ(found.positions.size(), 1u) << c.rotation;
  }
  // "random" takes one of the four from the generator given.
  std::set<v3i> seen;
  for (int64_t seed = 0; seed < 12; ++seed) {
    SchematicWorld a, b;
    // Two generators with the same seed, used in separate worlds, must choose the same rotation;
    // otherwise the result would depend on something besides the generator passed in.
    Pcg32 ga(seed), gb(seed);
    const v3i corner{10, 4, 10};
    ASSERT_EQ(a.schematics().place_schematic(corner, s, "random", {}, false, {}, &ga),
              PlaceResult::Placed);
    ASSERT_EQ(b.schematics().place_schematic(corner, s, "random", {}, false, {}, &gb),
              PlaceResult::Placed);
    const auto pa =
        a.server().queries().find_in_area(corner, corner + v3i{2, 0, 2}, {"q:chest"}).positions;
    const auto pb =
        b.server().queries().find_in_area(corner, corner + v3i{2, 0, 2}, {"q:chest"}).positions;
    ASSERT_EQ(pa.size(), 1u);
    EXPECT_EQ(pa, pb);
    // The four rotations put the chest on four different cells, so its position reveals which one
    // was drawn and what facing must go with it.
    const std::map<v3i, uint8_t> facing_at = {
        {{0, 0, 0}, 0}, {{0, 0, 2}, 1}, {{2, 0, 1}, 2}, {{1, 0, 0}, 3}};
    ASSERT_TRUE(facing_at.count(pa[0] - corner)) << text(pa[0]);
    EXPECT_EQ(a.map().get_state(pa[0]), facing_at.at(pa[0] - corner));
    seen.insert(pa[0] - corner);
  }
  // Twelve seeds must give at least two different rotations, which rules out a fixed choice
  // without requiring that all four appear.
  EXPECT_GT(seen.size(), 1u);
  SchematicWorld w;
  EXPECT_EQ(w.schematics().place_schematic(v3i{1, 1, 1}, s, "45"), std::nullopt);
  EXPECT_TRUE(w.world.logged("place_schematic: unknown rotation \"45\"", LogLevel::Error));
}

TEST(Schematics, WriteRuleForceAndReplacements) {
  // Cell 0: stone; cell 1: sand marked force; cell 2: air (chance 255).
  const Schematic s = make(
      {3, 1, 1}, {{"q:stone", 0, 255, false}, {"q:sand", 0, 255, true}, {"air", 0, 255, false}},
      {0, 1, 2});
  struct Case {
    std::string ground;  // what the cells hold before
    bool force;
    SchematicReplacements replacements;
    std::vector<std::string> after;
  };
  // Without force, dirt and grass keep their cells and air gives way; the sand is written in
  // either case because its entry carries the force mark. With force on, even the air entry
  // replaces dirt. Replacements apply to air as well, and the new name is resolved like any block
  // name, so "q:rock" ends up as q:stone.
  const std::vector<Case> cases = {
      {"q:dirt", false, {}, {"q:dirt", "q:sand", "q:dirt"}},
      {"q:dirt", true, {}, {"q:stone", "q:sand", "air"}},
      {"air", false, {}, {"q:stone", "q:sand", "air"}},
      {"q:grass", false, {}, {"q:grass", "q:sand", "q:grass"}},
      {"air", false, {{"q:stone", "q:rock"}, {"q:sand", "q:dirt"}}, {"q:stone", "q:dirt", "air"}},
      {"q:dirt", true, {{"air", "q:chest"}}, {"q:stone", "q:sand", "q:chest"}},
  };
  for (const Case& c : cases) {
    SchematicWorld w;
    const v3i at{5, 5, 5};
    w.fill(at, at + v3i{2, 0, 0}, c.ground);
    ASSERT_EQ(w.schematics().place_schematic(at, s, "0", c.replacements, c.force),
              PlaceResult::Placed);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(w.name_at(at + v3i{i, 0, 0}), c.after[static_cast<size_t>(i)])
          << c.ground << " " << i;
  }
  // A replacement naming no block leaves those cells alone, with a warning.
  SchematicWorld w;
  EXPECT_EQ(w.schematics().place_schematic(v3i{5, 5, 5}, s, "0", {{"q:stone", "q:nothing"}}),
            PlaceResult::Placed);
  // The ground is air, which stone would have filled, so air here means the cell was skipped. The
  // sand beside it is still placed: one unknown name does not stop the rest.
  EXPECT_EQ(w.name_at({5, 5, 5}), "air");
  EXPECT_EQ(w.name_at({6, 5, 5}), "q:sand");
  EXPECT_TRUE(w.world.logged("no block named \"q:nothing\"", LogLevel::Warning));
}

TEST(Schematics, RunsNoHandlersAndKeepsMetadata) {
  SchematicWorld w;
  const v3i at{3, 3, 3};
  w.put(at + v3i{1, 0, 0}, "q:dirt");
  // The metadata is set before the block is replaced, so the check at the end shows that it
  // outlives a change of block.
  w.map().meta(at + v3i{1, 0, 0})->set_string("owner", "sam");
  const Schematic s = Schematic::filled({2, 1, 1}, {"q:marker", 0, 255, false});
  // Force is needed because the second cell holds dirt, which would otherwise stay.
  ASSERT_EQ(w.schematics().place_schematic(at, s, "0", {}, true), PlaceResult::Placed);
  EXPECT_EQ(w.name_at(at), "q:marker");
  EXPECT_EQ(w.name_at(at + v3i{1, 0, 0}), "q:marker");
  EXPECT_EQ(w.map().meta(at)->get_string("constructed"), "");
  EXPECT_EQ(w.map().meta(at + v3i{1, 0, 0})->get_string("owner"), "sam");
}

TEST(Schematics, ProbabilitiesDrawFromTheCallersGenerator) {
  // 8 x 1 x 8 cells of chance 128: a cell is placed when next(0, 254) < 128, z then x.
  const Schematic half = Schematic::filled({8, 1, 8}, {"q:stone", 0, 128, false});
  SchematicWorld w;
  Pcg32 gen(42);
  ASSERT_EQ(w.schematics().place_schematic(v3i{1, 1, 1}, half, "0", {}, false, {}, &gen),
            PlaceResult::Placed);
  // A second generator with the same seed predicts each cell. This works only while placement
  // makes one draw per cell with z as the outer loop; another order or an extra draw shifts the
  // results that follow.
  Pcg32 replay(42);
  int placed = 0;
  for (int32_t z = 0; z < 8; ++z)
    for (int32_t x = 0; x < 8; ++x) {
      // The draw has 255 possible values, 0 to 254, so chance 128 accepts 0 to 127. By the same
      // test 255 would accept every draw and 0 none.
      const bool want = replay.next(0, 254) < 128;
      placed += want;
      EXPECT_EQ(w.name_at({1 + x, 1, 1 + z}), want ? "q:stone" : "air") << x << "," << z;
    }
  EXPECT_GT(placed, 0);
  EXPECT_LT(placed, 64);
  // Equal states mean that placement drew exactly 64 times, with no draw left over after the last
  // cell.
  EXPECT_EQ(gen.state(), replay.state());

  // Chances 255 and 0 and whole layers decide without drawing.
  Schematic layers = Schematic::filled({4, 3, 4}, {"q:dirt", 0, 255, false});
  // Layer 1 has chance 0 and lands on y = 2, since the corner is at y = 1. Two layers of 4 x 4
  // remain, the 32 blocks counted below.
  layers.layer_probability = {255, 0, 255};
  Pcg32 untouched(7);
  const uint64_t before = untouched.state();
  ASSERT_EQ(w.schematics().place_schematic(v3i{20, 1, 20}, layers, "0", {}, false, {}, &untouched),
            PlaceResult::Placed);
  // Certain outcomes must not use up a draw, or adding such cells to a schematic would change the
  // random results that come after it.
  EXPECT_EQ(untouched.state(), before);
  const auto dirt = w.server().queries().find_in_area({20, 1, 20}, {23, 3, 23}, {"q:dirt"});
  EXPECT_EQ(dirt.positions.size(), 32u);
  for (v3i p : dirt.positions) EXPECT_NE(p.y, 2);
}

TEST(Schematics, CellsOutsideTheLimitsAreSkippedAndNeverGeneratedOnesPend) {
  SchematicWorld w;
  Map& map = w.map();
  v3i top_section{0, section_of(map.limit_max()).y, 0};
  // The highest section may reach past the limit and not count as inside; the one below it is then
  // the last usable section.
  if (!map.section_in_limits(top_section)) --top_section.y;
  const int32_t top = top_section.y * 16 + 15;  // the highest cell the map can hold
  const Schematic column = Schematic::filled({1, 3, 1}, {"q:stone", 0, 255, false});
  // The column covers top - 1, top and top + 1. The last cell is outside the limits and is
  // dropped, so two writes remain for the section.
  EXPECT_EQ(w.schematics().place_schematic(v3i{3, top - 1, 3}, column), PlaceResult::Partial);
  const auto pending = map.pending_writes(top_section);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].second.first, "q:stone");
  // Pending writes wait for the section; placing does not generate it.
  EXPECT_EQ(map.section_state(top_section), SectionState::NeverGenerated);
  // One cell lower all three fit. Waiting as pending writes still counts as Placed, because only
  // cells outside the limits make a result Partial.
  EXPECT_EQ(w.schematics().place_schematic(v3i{3, top - 2, 3}, column), PlaceResult::Placed);
}

TEST(Schematics, PlacesIntoAVoxelBufferOnly) {
  SchematicWorld w;
  VoxelBuffer buffer(w.map());
  buffer.read_box({0, 0, 0}, {15, 15, 15});
  const Schematic row = Schematic::filled({3, 1, 1}, {"q:stone", 0, 255, false});
  // The row covers x = 14, 15 and 16 while the buffer ends at 15, so the last cell is lost.
  EXPECT_EQ(w.schematics().place_schematic_on_buffer(buffer, {14, 2, 2}, row),
            PlaceResult::Partial);
  // Turned by 90 the row is 1 wide and 3 deep, covering z = 2 to 4 at x = 1, all within the
  // buffer.
  EXPECT_EQ(w.schematics().place_schematic_on_buffer(buffer, {1, 2, 2}, row, "90"),
            PlaceResult::Placed);
  EXPECT_EQ(buffer.get_block_at({15, 2, 2}).name, "q:stone");
  EXPECT_EQ(buffer.get_block_at({1, 2, 4}).name, "q:stone");  // turned: along z
  EXPECT_EQ(w.name_at({15, 2, 2}), "air");                    // the map waits for the write-back
  buffer.write_back(false);
  EXPECT_EQ(w.name_at({14, 2, 2}), "q:stone");
  EXPECT_EQ(w.name_at({15, 2, 2}), "q:stone");
  // The cell cut off at the buffer's edge does not reach the map on the write-back either.
  EXPECT_EQ(w.name_at({16, 2, 2}), "air");
  EXPECT_EQ(w.name_at({1, 2, 3}), "q:stone");
}

TEST(Schematics, WriterPaletteProbabilitiesAndIgnoreCells) {
  SchematicWorld w;
  w.put({0, 0, 0}, "q:stone");
  w.put({0, 0, 1}, "q:chest", 3);
  w.put({1, 0, 1}, "q:stone");
  ASSERT_TRUE(w.schematics().write_schematic({0, 0, 0}, {1, 0, 1}, {{{1, 0, 1}, 100}}, "a.tvxs",
                                             {{0, 200}}));
  // Keys follow first sight with z outside x: stone at (0, 0, 0), air at (1, 0, 0), chest at (0,
  // 0, 1), stone at (1, 0, 1). The last stone has chance 100 rather than 255, so it needs an entry
  // of its own, "c". Air gets "." without using up a letter.
  EXPECT_EQ(
      w.server().storage().read_file("a.tvxs"),
      "tvxs 1\nsize 2 1 2\nkeys 1\nlayer_probability 200\npalette 4\na q:stone 0 255\n. air 0 255\n"
      "b q:chest 3 255\nc q:stone 0 100\nlayer 0\na.\nbc\n");
  // Cells of a never-generated section: an "ignore" entry that is never placed.
  ASSERT_TRUE(w.schematics().write_schematic({46, 0, 0}, {49, 0, 0}, {}, "edge.tvxs"));
  const auto edge = w.schematics().load_schematic("edge.tvxs");
  ASSERT_TRUE(edge);
  // Cells x = 46 and 47 are loaded air, and 48 and 49 lie in the section that was never generated,
  // so the box gives two entries.
  EXPECT_EQ(edge->palette,
            (std::vector<SchematicEntry>{{"air", 0, 255, false}, {"ignore", 0, 0, false}}));
  // Dirt makes the two halves distinguishable: the forced air clears x = 10 and 11, while the
  // ignore cells at 12 and 13 have chance 0 and leave it in place even with force.
  w.fill({10, 0, 0}, {13, 0, 0}, "q:dirt");
  ASSERT_EQ(w.schematics().place_schematic(v3i{10, 0, 0}, *edge, "0", {}, true),
            PlaceResult::Placed);
  EXPECT_EQ(w.name_at({11, 0, 0}), "air");
  EXPECT_EQ(w.name_at({12, 0, 0}), "q:dirt");
  // Reading the box loads sections that are stored but must not generate section 3 as a side
  // effect.
  EXPECT_EQ(w.map().section_state({3, 0, 0}), SectionState::NeverGenerated);
}

TEST(Schematics, FilesStayInTheWorldFolderUnlessUnrestricted) {
  SchematicWorld w;
  testing::TempFolder outside;
  const auto path = outside.path() / "out.tvxs";
  EXPECT_FALSE(w.schematics().write_schematic({0, 0, 0}, {1, 1, 1}, {}, path));
  EXPECT_FALSE(std::filesystem::exists(path));
  UnrestrictedFiles files(w.server().log());
  EXPECT_TRUE(w.schematics().write_schematic({0, 0, 0}, {1, 1, 1}, {}, path, {}, &files));
  EXPECT_TRUE(std::filesystem::exists(path));
  // The file exists by now, so null comes from the folder rule and not from a missing file.
  EXPECT_EQ(w.schematics().load_schematic(path), nullptr);
  const auto loaded = w.schematics().load_schematic(path, &files);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size, (v3i{2, 2, 2}));
}

TEST(Schematics, LoadsAreCachedByPathUntilCleared) {
  SchematicWorld w;
  Storage& storage = w.server().storage();
  ASSERT_TRUE(storage.write_file("c.tvxs", kSample));
  const auto first = w.schematics().load_schematic("c.tvxs");
  ASSERT_TRUE(first);
  // Writing through the storage goes past Schematics, so the cache does not learn of the change.
  ASSERT_TRUE(storage.write_file("c.tvxs", with_line(kSample, 8, "s q:dirt 0 255")));
  // This compares the pointers: the cache hands out the same object, not an equal copy read again.
  EXPECT_EQ(w.schematics().load_schematic("c.tvxs"), first);
  w.schematics().clear_registered_schematics();
  const auto second = w.schematics().load_schematic("c.tvxs");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->palette[1].name, "q:dirt");
  // Writing the file anew also drops the cached copy.
  w.put({0, 0, 0}, "q:sand");
  ASSERT_TRUE(w.schematics().write_schematic({0, 0, 0}, {0, 0, 0}, {}, "c.tvxs"));
  // No clear is needed this time: without the drop on writing, the old palette with air first
  // would come back.
  EXPECT_EQ(w.schematics().load_schematic("c.tvxs")->palette[0].name, "q:sand");
}

TEST(Schematics, RefusesUnsoundSchematicsBuiltInCode) {
  SchematicWorld w;
  Schematic s = Schematic::filled({2, 2, 2}, {"q:stone", 0, 255, false});
  // The palette has a single entry, number 0, so 4 points past its end. A schematic built in code
  // has not been through the parser, so placement has to check this itself.
  s.cells[3] = 4;
  EXPECT_EQ(w.schematics().place_schematic(v3i{1, 1, 1}, s), std::nullopt);
  EXPECT_TRUE(w.world.logged("cell 3 names no palette entry", LogLevel::Error));
  // Seven cells are left for a box of eight.
  s.cells.pop_back();
  EXPECT_EQ(w.schematics().place_schematic(v3i{1, 1, 1}, s), std::nullopt);
  // Both refusals come before the first write, so the corner cell is still air.
  EXPECT_EQ(w.name_at({1, 1, 1}), "air");
}

}  // namespace
}  // namespace engine
