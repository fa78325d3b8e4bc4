#include "engine/mapgen/id_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Rows of every length around the sizes taken at once, with one odd cell at every place:
// the row tests must see it wherever it lies (in a full round, a word of the rest, or the
// last cells), and must not see a block that only differs from the wanted one in a bit
// that a borrow between the word's lanes could reach.
TEST(IdRows, FindOneOddCellAnywhereInRowsOfEveryLength) {
  struct Case {
    ContentId background, odd;
  };
  const Case cases[] = {
      {3, 4},            // plain neighbours
      {0, 1},            // "unknown" beside air
      {0x8000, 0},       // lanes that differ only in the top bit
      {1, 0x8001},       // the same the other way
      {0xFFFF, 0x7FFF},  // every bit but the top one
      {0x0100, 0x0001},  // a borrow from the lane's upper byte
  };
  const size_t lengths[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 20, 31, 32, 33, 79, 80};
  for (const Case& c : cases)
    for (size_t n : lengths) {
      const std::vector<ContentId> plain(n, c.background);
      SCOPED_TRACE(testing::Message()
                   << "background " << c.background << ", odd " << c.odd << ", length " << n);
      EXPECT_TRUE(ids_uniform(plain.data(), n));
      EXPECT_TRUE(ids_all(plain.data(), n, c.background));
      EXPECT_FALSE(ids_all(plain.data(), n, c.odd));
      EXPECT_TRUE(ids_hold(plain.data(), n, c.background));
      EXPECT_FALSE(ids_hold(plain.data(), n, c.odd));
      for (size_t k = 0; k < n; ++k) {
        std::vector<ContentId> row = plain;
        row[k] = c.odd;
        SCOPED_TRACE(testing::Message() << "odd cell at " << k);
        EXPECT_EQ(ids_uniform(row.data(), n), n == 1);
        EXPECT_FALSE(ids_all(row.data(), n, c.background));
        EXPECT_EQ(ids_all(row.data(), n, c.odd), n == 1);
        EXPECT_TRUE(ids_hold(row.data(), n, c.odd));
        EXPECT_EQ(ids_hold(row.data(), n, c.background), n > 1);
        // Among other blocks looked for at once.
        const ContentId with_odd[] = {0x1234, c.odd, 0x4321};
        const ContentId without[] = {0x1234, 0x4321};
        EXPECT_TRUE(ids_hold_any(row.data(), n, with_odd, 3));
        EXPECT_EQ(ids_hold_any(row.data(), n, without, 2), false);
      }
    }
}

TEST(IdRows, AnEmptyRowHoldsNothingAndIsOfOneBlock) {
  const ContentId none[1] = {7};
  EXPECT_TRUE(ids_uniform(none, 0));
  EXPECT_TRUE(ids_all(none, 0, 3));
  EXPECT_FALSE(ids_hold(none, 0, 7));
  EXPECT_FALSE(ids_hold_any(none, 0, none, 1));
}

// A row read at any offset (the buffer's rows start anywhere in its array).
TEST(IdRows, RowsThatStartAtAnyCellOfTheArray) {
  std::vector<ContentId> cells(100, 5);
  cells[50] = 9;
  for (size_t start = 0; start < 10; ++start) {
    SCOPED_TRACE(start);
    EXPECT_TRUE(ids_hold(cells.data() + start, 80, 9));
    EXPECT_FALSE(ids_uniform(cells.data() + start, 80));
    EXPECT_TRUE(ids_uniform(cells.data() + start, 50 - start));
  }
}

}  // namespace
}  // namespace engine
