// The general help texts: the categories "Basics" and "Advanced usage" with their entries,
// read from the package's data files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Logger;
}

namespace survival {

class Game;

namespace vkr_doc_basics {

// One entry of a text file: its category, id, title, gallery pictures and text lines.
struct TextEntry {
  std::string category_id, entry_id, title;
  std::vector<std::string> images;
  std::vector<std::string> lines;
};

// The entries of a text file's lines (the form is described at the top of data/basics.txt).
// A malformed entry is logged ("[vkr_doc_basics] ...", naming the file) and left out.
std::vector<TextEntry> parse_texts(const std::vector<std::string>& lines,
                                   std::string_view file_name, engine::Logger& log);

// Registers the entries of the package's data file (logged and nothing registered when it
// cannot be read).
void register_text_file(Game& game, const std::string& file_name);

// The four entries written for this game (the second file of the package).
void register_extension(Game& game);

}  // namespace vkr_doc_basics

// Registers both categories and every entry (after `doc`).
void load_vkr_doc_basics(Game& game);

}  // namespace survival
