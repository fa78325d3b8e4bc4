/*
 * Checks the text helpers, the translator and the compress and decompress pair. Most tests walk a
 * table of inputs and wanted results and stream something about the case into the failure message,
 * so new behaviour is usually covered by one more row. The translator tests share a fixture that
 * writes a small catalogue into a temporary folder before each test and deletes it afterwards. The
 * compression tests mostly work on repeatable generated bytes, which they round-trip, damage or
 * decompress under a size limit.
 */
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/compress.h"

namespace engine {
namespace {

TEST(Text, Colorize) {
  EXPECT_EQ(colorize("#FF0000", "Hot"), "\x1b(c:#FF0000)Hot\x1b(c:)");
  EXPECT_EQ(strip_colors(colorize("red", "a") + " b " + colorize("#0f0", "c")), "a b c");
  for (std::string_view c : {"#abc", "#A0B1C2", "#a0b1c2ff", "white", "dark_grey", "orange"})
    EXPECT_TRUE(is_colour(c)) << c;
  // These fail by digit count (none, 2, 4 or 7), by a digit outside hexadecimal, or by name; "Red"
  // is refused although "red" is used above, so names are matched with their case.
  for (std::string_view c :
       {"", "#", "#ab", "#abcd", "#abcdefg", "#ggg", "purple", "Red", "#a0b1c2f"})
    EXPECT_FALSE(is_colour(c)) << c;
}

// The fillers put a multi-byte character right at the limit of 30: 29 letters and a 2-byte
// character make 31 bytes, so the cut falls back to 29, while 28 letters and the same character
// make exactly 30 and stay whole.
TEST(Text, CutUtf8KeepsWholeCharacters) {
  struct Case {
    std::string text;
    size_t max;
    std::string want;
  };
  const std::string ae = "\xc3\xa4";            // 2 bytes
  const std::string euro = "\xe2\x82\xac";      // 3 bytes
  const std::string grin = "\xf0\x9f\x98\x80";  // 4 bytes
  const Case cases[] = {
      {"short", 30, "short"},
      {std::string(36, 'a'), 30, std::string(30, 'a')},
      {std::string(29, 'a') + ae, 30, std::string(29, 'a')},
      {std::string(28, 'a') + ae + "b", 30, std::string(28, 'a') + ae},
      {std::string(28, 'a') + euro, 30, std::string(28, 'a')},
      {std::string(27, 'a') + euro + "b", 30, std::string(27, 'a') + euro},
      {std::string(27, 'a') + grin, 30, std::string(27, 'a')},
      {grin + grin, 4, grin},
      {grin, 0, ""},
  };
  for (const Case& c : cases) {
    const std::string got(cut_utf8(c.text, c.max));
    EXPECT_EQ(got, c.want) << c.text.size() << " bytes cut at " << c.max;
    EXPECT_LE(got.size(), c.max);
  }
}

// Player text loses every control a terminal or a text display obeys, C1 and the
// bidirectional ones included, while ordinary characters of any script stay.
TEST(Text, PlayerTextLosesEveryControl) {
  struct Case {
    const char* what;
    std::string text, want;
  };
  const Case cases[] = {
      {"C0 and DEL",
       "a\x07"
       "b\x7f",
       "a?b?"},
      {"line breaks and tabs", "a\nb\tc\rd", "a b c d"},
      {"CSI U+009B",
       "\xc2\x9b"
       "31mred",
       "?31mred"},
      {"OSC U+009D",
       "\xc2\x9d"
       "0;title\xc2\x9c",
       "?0;title?"},
      {"NEL U+0085", "one\xc2\x85two", "one?two"},
      {"the first and last C1", "\xc2\x80\xc2\x9f", "??"},
      {"U+00A0 and U+00E9 stay", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
      {"right-to-left override U+202E",
       "abc\xe2\x80\xae"
       "def",
       "abc?def"},
      {"embeddings U+202A to U+202D", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "????"},
      {"isolates U+2066 to U+2069", "\xe2\x81\xa6x\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "?x???"},
      {"U+2029 and U+206A stay", "\xe2\x80\xa9\xe2\x81\xaa", "\xe2\x80\xa9\xe2\x81\xaa"},
      {"a raw C1 byte",
       "a\x9b"
       "1m",
       "a?1m"},
      {"a stray continuation byte", "\x85", "?"},
      {"an overlong NEL", "\xe0\x82\x85", "???"},
      {"a cut character", "ok\xe2\x80", "ok??"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"four bytes stay", "\xf0\x9f\x99\x82", "\xf0\x9f\x99\x82"},
      {"colour escapes stay", "\x1b(c:#f00)red\x1b(c:)", "\x1b(c:#f00)red\x1b(c:)"},
      {"a C1 inside an escape", "\x1b(c:\xc2\x9b)", "?(c:?)"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_player_text(c.text), c.want) << c.what;
  // Only '\n' is spared by the flag; U+0085, also a line break to some displays, is still
  // replaced.
  EXPECT_EQ(clean_player_text("two\nlines\xc2\x85", true), "two\nlines?");
}

TEST(Text, StripColors) {
  // An escape that is never closed loses just ESC and the byte after it, so "open\x1b(c:#fff"
  // keeps "c:#fff"; a lone ESC at the end has no byte after it and simply goes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\x1b(c:#fff)x\x1b(c:)y", "xy"},
      {"\x1b(T@domain)t\x1b"
       "E",
       "t"},
      {"a\x1b"
       "Fb",
       "ab"},
      {"open\x1b(c:#fff", "openc:#fff"},
      {"end\x1b", "end"},
      {"\x1b(c:red)\x1b(c:blue)two\x1b(c:)\x1b(c:)", "two"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(strip_colors(text), expected) << text;
}

TEST(Text, FormEscape) {
  // The backslash must itself be escaped, or the reader of the form would take it as the start of
  // an escape: d\e becomes d\\e.
  EXPECT_EQ(form_escape("a[b],c;d\\e"), "a\\[b\\]\\,c\\;d\\\\e");
  EXPECT_EQ(form_escape("plain text: ok"), "plain text: ok");
}

TEST(Text, SubstitutePlaceholders) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
    std::string expected;
  };
  // A placeholder is one digit long, so "@10" is argument 1 followed by "0". The scan runs left to
  // right and takes "@@" as a pair first, which is why "@@1" ends as "@1" and not as "@" plus the
  // argument.
  const std::vector<Case> cases = {
      {"@1 has @2", {"Ann", "5"}, "Ann has 5"},
      {"@2 before @1, @1 again", {"a", "b"}, "b before a, a again"},
      {"mail@@host", {}, "mail@host"},
      {"@1 and @2", {"only"}, "only and @2"},
      {"@0 @a @ end@", {"x"}, "@0 @a @ end@"},
      {"@9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}, "nine"},
      {"@10", {"one"}, "one0"},
      {"@1", {"@2 @@"}, "@2 @@"},  // arguments are not scanned again
      {"@@1", {"x"}, "@1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(substitute_placeholders(c.text, c.args), c.expected) << c.text;
}

TEST(Text, ParseCatalogue) {
  // In "trailing@@=x=y" the pair "@@" is taken whole, so its second '@' does not turn the '=' into
  // an escaped one; that '=' separates and the later one belongs to the translation. "Hello"
  // occurs twice and the last line wins, even without a line end.
  auto entries = parse_catalogue(
      "\xEF\xBB\xBF# textdomain: demo\n"
      "Hello=Hallo\r\n"
      "\n"
      "a@=b=a gleich b\n"
      "Two@nlines=Zwei@nZeilen\n"
      "@1 at 100@@=@1 bei 100@@\n"
      "untranslated=\n"
      "no separator\n"
      "trailing@@=x=y\n"
      "Hello=Servus");
  // Listed in the map's bytewise key order ('@', 'H', 'T', 'a', 't'), because the loop below walks
  // both in step. A new entry has to be put in its sorted place.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"@1 at 100@@", "@1 bei 100@@"}, {"Hello", "Servus"},   {"Two\nlines", "Zwei\nZeilen"},
      {"a=b", "a gleich b"},           {"trailing@@", "x=y"},
  };
  // This must be an ASSERT: with fewer entries than expected the loop would move the iterator past
  // the end.
  ASSERT_EQ(entries.size(), expected.size());
  auto it = entries.begin();
  for (const auto& [source, translation] : expected) {
    EXPECT_EQ(it->first, source);
    EXPECT_EQ(it->second, translation);
    ++it;
  }
}

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, so tests of this fixture running side by side do not
    // delete each other's catalogue.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("translator_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_ / "locale");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before a test constructs its Translator. The text holds four entries, since the '#'
    // line does not count.
    std::ofstream(folder_ / "locale" / "demo.de.tr", std::ios::binary)
        << "# textdomain: demo\n"
           "Stone=Stein\n"
           "@1 placed @2=@2 platziert von @1\n"
           "Price: 5@@=Preis: 5@@\n"
           "Key@=Value=Schlüssel@=Wert\n";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(TranslatorTest, TranslatesWithTheCatalogue) {
  Translator t("demo", folder_, "de");
  EXPECT_EQ(t.entries(), 4u);
  EXPECT_EQ(t("Stone"), "Stein");
  EXPECT_EQ(t("@1 placed @2", {"Ann", "torch"}), "torch platziert von Ann");
  EXPECT_EQ(t("@1 placed @2", {"Ann"}), "@2 platziert von Ann");
  // The look-up uses the source with its "@@" intact; only the translation found goes through
  // placeholder substitution, which makes it a single '@'.
  EXPECT_EQ(t("Price: 5@@"), "Preis: 5@");
  EXPECT_EQ(t("Key=Value"), "Schlüssel=Wert");
  // A text without an entry still has its placeholders replaced.
  EXPECT_EQ(t("Missing @1", {"x"}), "Missing x");
  EXPECT_EQ(t.translate("Stone", {}), "Stein");
}

TEST_F(TranslatorTest, SourceTextWithoutCatalogue) {
  // The three ways to have no catalogue in an existing folder: no language, a language without a
  // file, and a domain without a file.
  const std::vector<std::pair<std::string, std::string>> setups = {
      {"demo", ""}, {"demo", "fr"}, {"other", "de"}};
  for (const auto& [domain, language] : setups) {
    Translator t(domain, folder_, language);
    EXPECT_EQ(t.entries(), 0u) << domain << "." << language;
    EXPECT_EQ(t("Stone"), "Stone");
    EXPECT_EQ(t("@1 placed @2", {"Ann", "torch"}), "Ann placed torch");
  }
  Translator nowhere("demo", folder_ / "no such folder", "de");
  EXPECT_EQ(nowhere("Stone"), "Stone");
}

// Every seventh byte comes from a fixed-seed generator and the rest cycle through 'a' to 'e', so
// the data is partly compressible and identical on each run. The unsigned multiplication may wrap,
// which is well defined.
std::string sample_bytes(size_t n) {
  std::string s;
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s += static_cast<char>(i % 7 == 0 ? (x >> 16) : 'a' + i % 5);
  }
  return s;
}

TEST(Compress, RoundTrips) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  const std::vector<std::string> cases = {"", "x", every_byte, std::string(3 << 20, 'q'),
                                          sample_bytes(200000)};
  for (const auto& bytes : cases) {
    std::string z = compress(bytes);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x78);  // zlib header, default level
    EXPECT_EQ(static_cast<unsigned char>(z[1]), 0x9C);
    EXPECT_EQ(decompress(z), bytes) << bytes.size();
  }
  // Deflate can shrink a run of one byte about a thousandfold, so these 3 MiB need roughly 3 KB
  // and the bound leaves room.
  EXPECT_LT(compress(std::string(3 << 20, 'q')).size(), 10000u);
}

// Covers input that is empty, foreign, cut short, followed by extra bytes or altered. The last
// byte of a zlib stream belongs to its checksum, so flipping one bit there leaves the compressed
// data itself intact and tests the checksum alone.
TEST(Compress, BadInputIsAbsent) {
  const std::string good = compress(sample_bytes(5000));
  std::string flipped_checksum = good;
  flipped_checksum.back() = static_cast<char>(flipped_checksum.back() ^ 1);
  std::string flipped_body = good;
  flipped_body[good.size() / 2] = static_cast<char>(flipped_body[good.size() / 2] ^ 0x55);
  const std::vector<std::string> cases = {
      "",
      "not compressed at all",
      good.substr(0, 1),
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 1),
      good + "junk",
      good + good,
      flipped_checksum,
      flipped_body,
      std::string(good.size(), '\0'),
  };
  for (const auto& bytes : cases) EXPECT_FALSE(decompress(bytes)) << bytes.size();
}

// The limit is inclusive: 100000 bytes pass at 100000 and fail at 99999. Zero is a real limit, not
// "unlimited", so only an empty result fits it.
TEST(Compress, OutputLimit) {
  const std::string bytes = sample_bytes(100000);
  const std::string z = compress(bytes);
  EXPECT_EQ(decompress(z, bytes.size()), bytes);
  EXPECT_FALSE(decompress(z, bytes.size() - 1));
  EXPECT_FALSE(decompress(compress("x"), 0));
  EXPECT_EQ(decompress(compress(""), 0), "");
}

}  // namespace
}  // namespace engine
