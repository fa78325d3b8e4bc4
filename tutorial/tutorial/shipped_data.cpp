/*
 * Turns the contents of the shipped data files into texts, sign rows and location rows. The three
 * parsers share the same line splitting and id rule, and work on strings already read, so they
 * open no files themselves. A bad entry is logged and skipped, and reading goes on with the next.
 */
#include "tutorial/tutorial/shipped_data.h"

#include <cctype>
#include <sstream>

#include "engine/core/format.h"

namespace tutorial {

namespace {

// Drops one carriage return at a line's end, so files with Windows line ends give the same ids and
// texts.
std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

bool skipped(const std::string& line) {
  return line.empty() || line[0] == '#' || line.find_first_not_of(' ') == std::string::npos;
}

bool valid_id(const std::string& id) {
  if (id.empty()) return false;
  // The cast is needed because isalnum is undefined for negative char values, as bytes beyond
  // ASCII can be.
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

std::map<std::string, std::string> parse_texts(const std::string& file, engine::Logger& log) {
  std::map<std::string, std::string> out;
  std::string id;
  std::vector<std::string> body;
  // Stores the text gathered so far, if its id is valid, and empties the body for the next. A
  // repeated id replaces the earlier text.
  auto finish = [&] {
    while (!body.empty() && body.back().empty()) body.pop_back();
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) text += (i ? "\n" : "") + body[i];
    if (!id.empty()) out[id] = text;
    body.clear();
  };
  for (const std::string& line : lines_of(file)) {
    if (line.rfind("=== ", 0) == 0) {
      finish();
      id = line.substr(4);
      if (!valid_id(id)) {
        log.warning("[tutorial] Skipping the text with the bad id \"" + id + "\".");
        // With no id, the lines up to the next header are dropped.
        id.clear();
      }
      continue;
    }
    if (id.empty()) continue;  // comments before the first text, or a skipped text
    // Drops blank lines before a text's first line; those between its paragraphs are kept.
    if (body.empty() && line.empty()) continue;
    body.push_back(line);
  }
  // The last text has no header after it to close it.
  finish();
  return out;
}

std::vector<SignRow> parse_signs(const std::string& file, engine::Logger& log) {
  std::vector<SignRow> out;
  for (const std::string& line : lines_of(file)) {
    if (skipped(line)) continue;
    const size_t eq = line.find(" = ");
    const std::string id = eq == std::string::npos ? "" : line.substr(0, eq);
    // Without a separator the id is empty, so valid_id fails before eq + 3 is looked at. The
    // second test refuses an empty caption.
    if (!valid_id(id) || eq + 3 >= line.size()) {
      log.warning("[tutorial] Skipping the sign line \"" + line + "\".");
      continue;
    }
    out.push_back({id, line.substr(eq + 3)});
  }
  return out;
}

std::vector<LocationRow> parse_locations(const std::string& file, engine::Logger& log) {
  std::vector<LocationRow> out;
  for (const std::string& line : lines_of(file)) {
    if (skipped(line)) continue;
    std::istringstream in(line);
    LocationRow row;
    std::vector<double> numbers;
    in >> row.id;
    for (std::string word; in >> word;) {
      const std::optional<double> n = engine::parse_decimal(word);
      if (!n) {
        // One bad word spoils the whole line: no numbers are left, so the count test below refuses
        // it.
        numbers.clear();
        break;
      }
      numbers.push_back(*n);
    }
    if (!valid_id(row.id) || numbers.size() < 4 || numbers.size() > 5) {
      log.warning("[tutorial] Skipping the location line \"" + line + "\".");
      continue;
    }
    row.location.pos = {numbers[0], numbers[1], numbers[2]};
    row.location.yaw = numbers[3];
    if (numbers.size() == 5) row.location.pitch = numbers[4];
    out.push_back(row);
  }
  return out;
}

}  // namespace tutorial
