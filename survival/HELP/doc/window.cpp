// Opening the help window on one of its tabs, and the window's answers to what a player
// submits in it.
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/game.h"

namespace survival {

namespace {

// The line number of a text-list event ("select:n" or "activate:n"), and whether it was
// a double-click.
struct ListEvent {
  // Counts from 1, as the text lists do; subtract 1 to index the id vectors.
  int line = 0;
  bool activate = false;
};

std::optional<ListEvent> list_event(const std::string& value) {
  const size_t colon = value.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string kind = value.substr(0, colon);
  if (kind != "select" && kind != "activate") return std::nullopt;
  try {
    size_t used = 0;
    const int line = std::stoi(value.substr(colon + 1), &used);
    // The number must fill the rest of the string: for "select:3x" stoi uses 1 character of 2, so
    // the event is dropped. Zero and negative lines go the same way.
    if (used != value.size() - colon - 1 || line < 1) return std::nullopt;
    return ListEvent{line, kind == "activate"};
  } catch (const std::exception&) {
    // stoi throws when there is no number and when it does not fit an int.
    return std::nullopt;
  }
}

}  // namespace

bool Doc::show(const std::string& playername, const std::string& formname,
               const std::string& text) {
  return game_.server().screens().show_form(playername, formname, text);
}

// True means the error form has been shown and the caller must stop.
bool Doc::refuse_without_categories(const std::string& playername) {
  if (category_count_ > 0) return false;
  show(playername, "doc:error_no_categories", formspec_error_no_categories());
  return true;
}

// Entry, selected line and cached list belong to the previous category, so they are dropped
// together with it. Keeping the line would select an unrelated entry in the new list.
void Doc::select_category(PlayerRecord& rec, const std::optional<std::string>& id) {
  rec.category = id;
  rec.entry.reset();
  rec.catsel.reset();
  rec.entry_textlist_needs_updating = true;
}

void Doc::show_doc(const std::string& playername) {
  if (refuse_without_categories(playername)) return;
  show(playername, "doc:main", formspec_core(1) + formspec_main(playername));
}

void Doc::show_category(const std::string& playername, const std::string& category_id) {
  if (refuse_without_categories(playername)) return;
  PlayerRecord* rec = player(playername);
  if (!rec) return;
  // The id is not checked here; formspec_category answers an unregistered one with the page that
  // asks for a category.
  select_category(*rec, category_id);
  show_category_tab(playername);
}

void Doc::show_category_tab(const std::string& playername) {
  // Expects that the player has a record, as the callers have checked; the same goes for
  // show_entry_tab.
  PlayerRecord& rec = *player(playername);
  show(playername, "doc:category", formspec_core(2) + formspec_category(rec.category, playername));
}

void Doc::show_entry_tab(const std::string& playername) {
  PlayerRecord& rec = *player(playername);
  show(playername, "doc:entry",
       formspec_core(3) + formspec_entry(rec.category, rec.entry, playername));
}

void Doc::show_entry(const std::string& playername, const std::string& category_id,
                     const std::string& entry_id, bool ignore_hidden) {
  if (refuse_without_categories(playername)) return;
  PlayerRecord* rec = player(playername);
  std::optional<EntryIds> ids = resolve(category_id, entry_id);
  if (!rec || !ids) return;
  // Must stand before mark_entry_as_viewed, which reveals the entry and would make this test pass
  // every time.
  if (!ignore_hidden && !entry_revealed(playername, ids->category_id, ids->entry_id)) {
    show(playername, "doc:error_hidden", formspec_error_hidden(ids->category_id, ids->entry_id));
    return;
  }
  // From here on the resolved ids are used, so an alias opens, selects and marks its target.
  rec->category = ids->category_id;
  rec->entry = ids->entry_id;
  // Comes before the list is built, so that an entry opened with ignore_hidden is already revealed
  // and gets a line in it.
  mark_entry_as_viewed(playername, ids->category_id, ids->entry_id);
  rec->entry_textlist_needs_updating = true;
  generate_entry_list(ids->category_id, playername);
  // The line number is what the next and previous buttons count from; without one they do nothing.
  auto line = rec->catsel_list.find(ids->entry_id);
  rec->catsel = line == rec->catsel_list.end() ? std::nullopt : std::optional<int>(line->second);
  // A new entry starts at its first gallery page; the old index could lie beyond its images.
  rec->galidx = 1;
  show_entry_tab(playername);
}

// line must lie between 1 and the size of entry_ids, which the callers check, as the index below
// does not.
void Doc::open_line(const std::string& playername, PlayerRecord& rec, int line) {
  rec.catsel = line;
  rec.entry = rec.entry_ids[line - 1];
  mark_entry_as_viewed(playername, *rec.category, *rec.entry);
  // Needed even if the entry was viewed before: the selected line has changed, and it is part of
  // the cached list text.
  rec.entry_textlist_needs_updating = true;
  rec.galidx = 1;
  show_entry_tab(playername);
}

void Doc::process_form(engine::Player& player_ref, const std::string& formname,
                       const engine::Fields& fields) {
  const std::string& name = player_ref.name();
  // Submissions from other forms, including the two error forms, are ignored.
  if (formname != "doc:main" && formname != "doc:category" && formname != "doc:entry") return;
  PlayerRecord* rec = player(name);
  if (!rec) return;
  auto field = [&](const char* key) -> const std::string* {
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
  };

  // A tab change is handled alone: other fields sent along with it are not looked at.
  if (const std::string* tab = field("doc_header")) {
    if (*tab == "1") {
      show_doc(name);
    } else if (*tab == "2") {
      show_category_tab(name);
    } else if (*tab == "3") {
      rec->galidx = 1;
      show_entry_tab(name);
      // A single click in the entry list chooses an entry without marking it as viewed, so opening
      // this tab has to do it.
      if (rec->category && rec->entry) mark_entry_as_viewed(name, *rec->category, *rec->entry);
    }
    return;
  }

  if (formname == "doc:main") {
    for (const auto& [key, value] : fields) {
      static const std::string kPrefix = "doc_button_category_";
      // Buttons carry the category id after the prefix, so "doc_button_category_nodes" opens
      // "nodes". An id that is not registered is passed over.
      if (key.rfind(kPrefix, 0) != 0) continue;
      const std::string id = key.substr(kPrefix.size());
      if (!categories_.count(id)) continue;
      select_category(*rec, id);
      show_category_tab(name);
      break;
    }
    if (const std::string* list = field("doc_mainlist")) {
      // The same list that formspec_main drew from, so line n is ids[n - 1] as long as the
      // categories have not changed since.
      const std::vector<std::string> ids = registered_order();
      std::optional<ListEvent> ev = list_event(*list);
      if (ev && ev->line <= static_cast<int>(ids.size())) {
        select_category(*rec, ids[ev->line - 1]);
        // A single click just chooses the category; a double-click also opens its tab.
        if (ev->activate) show_category_tab(name);
      }
    }
    if (field("doc_button_goto_category")) {
      // Selecting the current category again clears its entry and line, so the list opens with
      // nothing chosen.
      select_category(*rec, rec->category);
      show_category_tab(name);
    }
    if (const std::string* notify = field("doc_setting_notify_on_reveal"))
      set_notify_on_reveal(name, *notify == "true");
    return;
  }

  if (formname == "doc:category") {
    if (field("doc_button_goto_entry") && rec->category) {
      // Cleared first, so that without a valid line the tab shows the page that asks for an entry.
      rec->entry.reset();
      // The line may come from an earlier, longer list, so it is checked against the current ids
      // before use.
      if (rec->catsel && *rec->catsel >= 1 &&
          *rec->catsel <= static_cast<int>(rec->entry_ids.size()))
        rec->entry = rec->entry_ids[*rec->catsel - 1];
      rec->galidx = 1;
      show_entry_tab(name);
      if (rec->entry) mark_entry_as_viewed(name, *rec->category, *rec->entry);
    }
    if (field("doc_button_goto_main")) show_doc(name);
    if (const std::string* list = field("doc_catlist")) {
      std::optional<ListEvent> ev = list_event(*list);
      if (ev && rec->category && ev->line <= static_cast<int>(rec->entry_ids.size())) {
        if (ev->activate) {
          open_line(name, *rec, ev->line);
        } else {
          rec->catsel = ev->line;
          rec->entry = rec->entry_ids[ev->line - 1];
          // The new selection is part of the list text, so the cached one is out of date.
          rec->entry_textlist_needs_updating = true;
        }
      }
    }
    return;
  }

  // "doc:entry": the first of its buttons that was pressed.
  if (field("doc_button_goto_main")) {
    show_doc(name);
  } else if (field("doc_button_goto_category")) {
    show_category_tab(name);
  } else if (field("doc_button_goto_next")) {
    if (rec->catsel && rec->category && *rec->catsel < static_cast<int>(rec->entry_ids.size()))
      open_line(name, *rec, *rec->catsel + 1);
  } else if (field("doc_button_goto_prev")) {
    if (rec->catsel && rec->category && *rec->catsel > 1 &&
        *rec->catsel <= static_cast<int>(rec->entry_ids.size()))
      open_line(name, *rec, *rec->catsel - 1);
  } else if (field("doc_button_gallery_prev")) {
    // Moves a whole page back and never below image 1: with 3 a page, 4 becomes 1, while 1 stays
    // because 1 - 3 is not positive.
    if (rec->galidx - rec->galrows > 0) rec->galidx -= rec->galrows;
    show_entry_tab(name);
  } else if (field("doc_button_gallery_next")) {
    // Uses the values that gallery() stored when it last drew. With 7 images and 3 a page the
    // index goes 1, 4, 7 and then stays, as 10 exceeds 7.
    if (rec->galidx + rec->galrows <= rec->maxgalidx) rec->galidx += rec->galrows;
    show_entry_tab(name);
  }
}

}  // namespace survival
