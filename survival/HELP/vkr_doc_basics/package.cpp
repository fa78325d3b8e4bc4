// The general help's load: the two categories in their fixed entry order, then the
// entries of the main text file, then the game's own entries.
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/vkr_doc_basics/vkr_doc_basics.h"
#include "survival/game.h"

namespace survival {

namespace {

struct CategoryRow {
  const char* id;
  const char* name;
  const char* description;
  // Entry ids in display order. They have to match the ids under which the entries are registered,
  // such as those in the "===" lines of the text file.
  std::vector<std::string> order;
};

const CategoryRow kCategories[] = {
    {"basics",
     "Basics",
     "Everything you need to know to get started with playing",
     {"quick_start", "controls", "point",    "items",   "inventory", "hotbar",  "tools",
      "weapons",     "nodes",    "mine",     "build",   "craft",     "cook",    "hunger",
      "mobs",        "animals",  "minimap",  "cam",     "sneak",     "players", "liquids",
      "light",       "groups",   "glossary", "terrivox"}},
    {"advanced",
     "Advanced usage",
     "Advanced information which may be nice to know, but is not crucial to gameplay",
     {"creative", "console", "commands", "privs", "movement_modes", "coordinates", "settings",
      "online"}},
};

}  // namespace

// Without the help nothing is loaded, and the calls below rely on this check: register_text_file
// uses game.doc without testing it.
void load_vkr_doc_basics(Game& game) {
  if (!game.doc) return;
  const engine::Translator tr = game.server().translator("vkr_doc_basics");
  for (const CategoryRow& row : kCategories) {
    Doc::CategoryDef def;
    def.name = tr(row.name);
    def.description = tr(row.description);
    // Entries of both categories share this page builder, so their data takes the shape
    // register_text_file gives it: a text and an optional list of images.
    def.build_formspec = game.doc->entry_builders.text_and_gallery;
    // The custom mode goes together with sorting_data, which carries the row's order.
    def.sorting = "custom";
    def.sorting_data = row.order;
    game.doc->add_category(row.id, std::move(def));
  }
  vkr_doc_basics::register_text_file(game, "basics.txt");
  vkr_doc_basics::register_extension(game);
}

}  // namespace survival
