/*
 * Turns sign text into a texture string. A map file is split into lines and read as records that
 * pair character bytes with an image name. Text is then cut at line breaks, each line is matched
 * against the map to get its glyph images, and these are written into one combined texture,
 * centred line by line. Nothing is kept between calls, so the caller owns the map.
 */
#include "survival/ITEMS/vkr_signs/character_map.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/log.h"
#include "survival/ITEMS/vkr_signs/vkr_signs.h"

namespace survival::vkr_signs {

namespace {

// Splits at each '\n' and drops it. Empty lines in the middle are kept, which the three-line
// record count relies on; a final '\n' adds no extra line.
std::vector<std::string> lines_of(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t end = content.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The glyph images of one line, at most kMaxGlyphs.
std::vector<std::string> glyphs_of(const CharacterMap& map, std::string_view line,
                                   engine::Logger& log) {
  // The limit counts glyphs, not bytes: fifteen two-byte characters use thirty bytes. Whatever
  // follows is dropped.
  std::vector<std::string> glyphs;
  size_t i = 0;
  while (i < line.size() && glyphs.size() < static_cast<size_t>(kMaxGlyphs)) {
    // One byte is tried before two, so a one-byte entry wins over a longer one starting with the
    // same byte.
    if (auto one = map.find(line.substr(i, 1)); one != map.end()) {
      glyphs.push_back(one->second + ".png");
      i += 1;
    } else if (auto two = i + 2 <= line.size() ? map.find(line.substr(i, 2)) : map.end();
               two != map.end()) {
      glyphs.push_back(two->second + ".png");
      i += 2;
    } else {
      glyphs.push_back(kReplacementGlyph);
      // Advancing before logging makes the reported position count from 1. Only one byte is
      // skipped, so the next byte is looked up on its own.
      i += 1;
      log.verbose("[vkr_signs] Unknown symbol in '" + std::string(line) + "' at " +
                  std::to_string(i));
    }
  }
  return glyphs;
}

}  // namespace

std::optional<CharacterMap> read_character_map(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::vector<std::string> lines = lines_of(content);
  CharacterMap map;
  // A record whose second line is missing maps nothing; a later record replaces an
  // earlier one.
  for (size_t at = 0; at + 1 < lines.size(); at += 3) map[lines[at]] = lines[at + 1];
  return map;
}

std::string text_picture(const CharacterMap& map, std::string_view text, std::string_view sign_name,
                         engine::Logger& log) {
  std::string picture =
      "[combine:" + std::to_string(kCanvasSize) + "x" + std::to_string(kCanvasSize);
  int y = sign_name == kWallSign ? kWallSignTop : 0;
  size_t start = 0;
  for (int n = 0; n < kMaxLines && start <= text.size(); ++n, y += kLineHeight) {
    // Without a further '\n', find gives npos and the minimum becomes the text's end. The start
    // then moves one past the size, which ends the loop.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::vector<std::string> glyphs = glyphs_of(map, text.substr(start, end - start), log);
    start = end + 1;
    // The gap after the last glyph is not counted: 15 glyphs are 89 wide and start at x = 13, one
    // glyph is 5 wide and starts at 55.
    const int width = kGlyphAdvance * static_cast<int>(glyphs.size()) - 1;
    int x = (kCanvasSize - width) / 2;  // both positive: division rounds down
    for (const std::string& glyph : glyphs) {
      picture.append(":").append(std::to_string(x)).append(",").append(std::to_string(y));
      picture.append("=").append(glyph);
      x += kGlyphAdvance;
    }
  }
  return picture;
}

}  // namespace survival::vkr_signs
