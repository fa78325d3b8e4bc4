// The sign character map (character bytes to glyph image) and the text picture put
// together from it, glyph by glyph.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Logger;
}

namespace survival::vkr_signs {

inline constexpr int kCanvasSize = 115;
inline constexpr int kMaxGlyphs = 15;
inline constexpr int kMaxLines = 4;
inline constexpr int kLineHeight = 14;
inline constexpr int kGlyphAdvance = 6;  // a glyph is 5 pixels wide, 1 pixel apart
inline constexpr int kWallSignTop = 30;
inline constexpr const char* kReplacementGlyph = "_rc.png";

// Character bytes (one, or two for a two-byte character) -> glyph image name without
// ".png".
using CharacterMap = std::map<std::string, std::string, std::less<>>;

// Reads the records of three lines (character, image name, skipped line); absent when the
// file cannot be opened.
std::optional<CharacterMap> read_character_map(const std::filesystem::path& file);

// The text picture as a texture: a 115 by 115 canvas with each glyph's image at its
// place. The first line's top is 30 for the wall sign, 0 for any other name.
std::string text_picture(const CharacterMap& map, std::string_view text, std::string_view sign_name,
                         engine::Logger& log);

}  // namespace survival::vkr_signs
