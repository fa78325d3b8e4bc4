// The text files of the general help: reading them and registering their entries with the
// help through the page builder of text and gallery.
#include <filesystem>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/value.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/vkr_doc_basics/vkr_doc_basics.h"
#include "survival/game.h"

namespace survival::vkr_doc_basics {

namespace {

// The trailing blank belongs to the marker, so a line of bare equals signs doesn't start an entry.
constexpr std::string_view kEntryStart = "=== ";

bool starts_with(std::string_view line, std::string_view prefix) {
  // On a line shorter than the prefix, substr returns what there is and the comparison fails, so
  // no length check is needed.
  return line.substr(0, prefix.size()) == prefix;
}

// Drops the empty lines at the end of an entry's text.
void trim_tail(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

}  // namespace

// Walks the lines once, holding one open entry. An entry is a "=== CATEGORY ID" line, then title
// and image lines, then "text:" and the text up to the next entry line. A faulty entry is logged
// and left out while the others still load.
std::vector<TextEntry> parse_texts(const std::vector<std::string>& lines,
                                   std::string_view file_name, engine::Logger& log) {
  std::vector<TextEntry> out;
  std::optional<TextEntry> current;
  bool in_text = false, bad = false;
  size_t started_at = 0;
  // Setting bad mutes the rest of the entry, so it yields one error instead of one per line.
  auto reject = [&](size_t line_no, const std::string& why) {
    log.error("[vkr_doc_basics] " + std::string(file_name) + ":" + std::to_string(line_no) + ": " +
              why + "; the entry is left out");
    bad = true;
  };
  // Closes the open entry, if there is one, and keeps it only if it is sound. A "text:" line with
  // nothing after it passes, since in_text is what gets tested.
  auto finish = [&] {
    if (!current) return;
    if (!bad && !in_text) reject(started_at, "no text");
    if (!bad && current->title.empty()) reject(started_at, "no title");
    if (!bad) {
      trim_tail(current->lines);
      out.push_back(std::move(*current));
    }
    current.reset();
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t line_no = i + 1;
    if (starts_with(line, kEntryStart)) {
      // Must run before the flags are reset, because it judges the previous entry by them.
      finish();
      current = TextEntry{};
      in_text = bad = false;
      started_at = line_no;
      const std::string rest = line.substr(kEntryStart.size());
      const size_t blank = rest.find(' ');
      // Demands exactly one blank with something on both sides: "basics mine" passes, while
      // "basics", "basics " and "basics mine two" are refused.
      if (blank == std::string::npos || blank == 0 || blank + 1 >= rest.size() ||
          rest.find(' ', blank + 1) != std::string::npos) {
        reject(line_no, "an entry begins with \"=== CATEGORY ID\"");
        continue;
      }
      current->category_id = rest.substr(0, blank);
      current->entry_id = rest.substr(blank + 1);
      continue;
    }
    if (!current) {
      // Reached only before the first entry line; blank lines and # comments are allowed there.
      if (!line.empty() && line[0] != '#') reject(line_no, "text outside an entry");
      bad = false;
      continue;
    }
    if (bad) continue;
    if (in_text) {
      // Inside the text a line is kept as it stands, so blank lines and lines starting with #
      // belong to the entry.
      current->lines.push_back(line);
    } else if (line.empty() || line[0] == '#') {
      continue;
    } else if (starts_with(line, "title: ")) {
      // A repeated title replaces the earlier one, whereas image lines add up in order.
      current->title = line.substr(7);
    } else if (starts_with(line, "image: ")) {
      current->images.push_back(line.substr(7));
    } else if (line == "text:") {
      in_text = true;
    } else {
      reject(line_no, "unknown line \"" + line + "\"");
    }
  }
  // The last entry has no following entry line to close it.
  finish();
  return out;
}

// Requires game.doc to be set. A file that cannot be read is logged and adds no entries.
void register_text_file(Game& game, const std::string& file_name) {
  engine::Server& s = game.server();
  const std::filesystem::path folder = s.package_path("vkr_doc_basics").value_or(".");
  std::optional<std::vector<std::string>> lines =
      s.storage().read_lines(folder / "data" / file_name);
  if (!lines) {
    s.log().error("[vkr_doc_basics] cannot read the help texts " + file_name);
    return;
  }
  const engine::Translator tr = s.translator("vkr_doc_basics");
  for (const TextEntry& e : parse_texts(*lines, file_name, s.log())) {
    std::string text;
    for (size_t i = 0; i < e.lines.size(); ++i) {
      if (i > 0) text += "\n";
      // Each line is translated separately, so a translation key is one line of the file. Blank
      // lines skip the translator and survive as breaks: "a", "", "b" become "a\n\nb".
      if (!e.lines[i].empty()) text += tr(e.lines[i]);
    }
    engine::Value data = engine::Value::table();
    data.set("text", text);
    if (!e.images.empty()) {
      engine::Value images = engine::Value::table();
      for (const std::string& image : e.images) {
        engine::Value picture = engine::Value::table();
        picture.set("image", image);
        images.push_back(picture);
      }
      data.set("images", images);
    }
    Doc::EntryDef def;
    def.name = tr(e.title);
    def.data = std::move(data);
    game.doc->add_entry(e.category_id, e.entry_id, std::move(def));
  }
}

}  // namespace survival::vkr_doc_basics
