// The help window's tabs as form text: the frame, the category list, the entry list of a
// category (cached per player), an entry's page with its navigation, and the error forms.
#include <algorithm>

#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kButtonRows = 9;     // the window height less 1, rounded down
constexpr int kButtonColumns = 4;  // the window width divided by 4, rounded up
constexpr double kListY = 1.5;     // text lists stand under the one-unit intro

}  // namespace

engine::Translator Doc::tr() const { return game_.server().translator("doc"); }

// The id in the title keeps several nameless entries apart.
std::string Doc::entry_title(const std::string& entry_id, const EntryDef& def) const {
  return def.name.empty() ? tr()("Nameless entry (@1)", {entry_id}) : def.name;
}

// The display order: ids without a registered category are left out and repeated ids keep their
// first place. formspec_main and process_form both use it, which is what makes list lines and
// categories match.
std::vector<std::string> Doc::registered_order() const {
  std::vector<std::string> ids;
  for (const std::string& id : category_order_)
    if (categories_.count(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
  return ids;
}

// The frame of the three tab pages; it sets the window size, so it must stand before the page's
// own text. tab counts from 1, matching the "1" to "3" that process_form receives in doc_header.
std::string Doc::formspec_core(int tab) const {
  const engine::Translator t = tr();
  engine::FormBuilder f;
  f.size(FORMSPEC.WIDTH, FORMSPEC.HEIGHT);
  f.tabs(0, 0, "doc_header", {t("Category list"), t("Entry list"), t("Entry")}, tab);
  return f.text();
}

std::string Doc::formspec_main(const std::string& playername) {
  const engine::Translator t = tr();
  // May be null: the page is then drawn with the notice box unticked and no category selected.
  const PlayerRecord* rec = player(playername);
  engine::FormBuilder f;
  std::string intro = t("This is the help.");
  if (category_count_ > 0)
    intro += "\n" + t("Please select a category you wish to learn more about:");
  f.textarea(0.35, 0.5, FORMSPEC.WIDTH - 0.5, 1, "", "", intro);
  const std::vector<std::string> ids = registered_order();
  const bool notify = rec && rec->stored_data.notify_on_reveal.value_or(false);
  const std::string notify_label = t("Play notification sound when new help is available");
  // Up to 9 * 4 = 36 categories get a button each; with more than that the page changes to a text
  // list.
  if (static_cast<int>(ids.size()) <= kButtonRows * kButtonColumns) {
    // As many columns as the buttons need: 9 categories give 8 / 9 + 1 = 1, and 10 give 9 / 9 + 1
    // = 2. The empty case is kept apart because size() - 1 would wrap around on an unsigned zero.
    const int columns = ids.empty() ? 1 : static_cast<int>(ids.size() - 1) / kButtonRows + 1;
    const double width = FORMSPEC.WIDTH / columns;
    for (size_t i = 0; i < ids.size(); ++i) {
      const CategoryDef& def = categories_.at(ids[i]).def;
      // process_form cuts this prefix off again to get the id, so the two must stay the same.
      const std::string name = "doc_button_category_" + ids[i];
      // Fills column by column: the button with index 10 lands in column 1, row 1, at y = 1.5 +
      // 0.95 = 2.45.
      const double x = static_cast<double>(i / kButtonRows) * width;
      const double y = kListY + static_cast<double>(i % kButtonRows) * 0.95;
      f.button(x, y, width, 1, name, def.name);
      if (!def.description.empty()) f.tooltip(name, def.description);
    }
    f.checkbox(0, FORMSPEC.HEIGHT - 0.3, "doc_setting_notify_on_reveal", notify_label, notify);
  } else {
    std::vector<std::string> names;
    // Lines count from 1, so 0 means that nothing is selected.
    int selected = 0;
    for (const std::string& id : ids) {
      names.push_back(categories_.at(id).def.name);
      // Read after the push, so the size is the line number of the category just added.
      if (rec && rec->category == id) selected = static_cast<int>(names.size());
    }
    f.textlist(0, kListY, FORMSPEC.WIDTH - 0.2, FORMSPEC.HEIGHT - 2, "doc_mainlist", names,
               selected);
    f.button(0, FORMSPEC.HEIGHT - 0.5, 3, 0.8, "doc_button_goto_category", t("Show category"));
    f.checkbox(3.5, FORMSPEC.HEIGHT - 0.3, "doc_setting_notify_on_reveal", notify_label, notify);
  }
  return f.text();
}

// Returns entry ids, not titles, for all entries including hidden ones; generate_entry_list
// filters them for each player. An unregistered category gives an empty list.
std::vector<std::string> Doc::get_sorted_entry_names(const std::string& cid) const {
  std::vector<std::string> out;
  const Category* cat = category(cid);
  if (!cat) return out;
  const std::string& sorting = cat->def.sorting;
  if (sorting == "custom") {
    // Listed ids come first, once each and only if they exist; the rest follow in stored order.
    // With entries a, b, c and the list c, x, c the result is c, a, b.
    for (const std::string& id : cat->def.sorting_data)
      if (cat->entries.count(id) && std::find(out.begin(), out.end(), id) == out.end())
        out.push_back(id);
    for (const auto& [id, def] : cat->entries)
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    return out;
  }
  for (const auto& [id, def] : cat->entries) out.push_back(id);
  if (sorting == "nosort") return out;
  // Without a function this mode falls through to sorting by name, as does a sorting value that is
  // not known here.
  if (sorting == "function" && cat->def.sorting_function) {
    std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
      // The category's function has to behave as a strict "comes before": returning true for equal
      // entries breaks the contract of std::stable_sort.
      return cat->def.sorting_function(a, cat->entries.at(a), b, cat->entries.at(b));
    });
    return out;
  }
  // By name, bytewise; equal names keep the order of their ids.
  std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
    return cat->entries.at(a).name < cat->entries.at(b).name;
  });
  return out;
}

// Builds the list text and, with it, the two tables that connect lines and entries. process_form
// and show_entry read those tables, so they must always come from the same run as the text.
std::string Doc::generate_entry_list(const std::string& cid, const std::string& playername) {
  PlayerRecord* rec = player(playername);
  if (!rec) return "";
  // The cached text is good only for the player's current category and until something sets the
  // update flag. An empty list is not taken from the cache but built again.
  if (rec->entry_textlist && !rec->catsel_list.empty() && rec->category == cid &&
      !rec->entry_textlist_needs_updating)
    return *rec->entry_textlist;
  rec->entry_ids.clear();
  rec->catsel_list.clear();
  std::vector<std::string> lines;
  // Null for an unregistered category, but then the sorted list is empty and the loop below never
  // uses it.
  const Category* cat = category(cid);
  for (const std::string& eid : get_sorted_entry_names(cid)) {
    // Entries still hidden from the player get no line, so line numbers differ between players.
    // With a, b, c and b hidden, entry_ids is a, c and the lines are a = 1, c = 2.
    if (!entry_revealed(playername, cid, eid)) continue;
    const EntryDef& def = cat->entries.at(eid);
    const bool viewed = entry_viewed(playername, cid, eid);
    // Nameless entries are red and named ones cyan until viewed, then white; viewing turns the red
    // paler. The code is put in front of the title, where the text list takes it as the line's
    // colour.
    const char* colour =
        def.name.empty() ? (viewed ? "#FF4444" : "#FF0000") : (viewed ? "#FFFFFF" : "#00FFFF");
    rec->entry_ids.push_back(eid);
    rec->catsel_list[eid] = static_cast<int>(rec->entry_ids.size());
    lines.push_back(colour + entry_title(eid, def));
  }
  engine::FormBuilder f;
  f.textlist(0, kListY, FORMSPEC.WIDTH - 0.2, FORMSPEC.HEIGHT - 2.5, "doc_catlist", lines,
             rec->catsel.value_or(0));
  rec->entry_textlist = f.text();
  // Cleared last, once text and tables agree; whoever changes the viewed or revealed state or the
  // selection sets it again.
  rec->entry_textlist_needs_updating = false;
  return *rec->entry_textlist;
}

std::string Doc::no_category_page() const {
  const engine::Translator t = tr();
  engine::FormBuilder f;
  f.label(0, 0.5, t("Help > (No Category)"));
  f.label(0, 1.5,
          t("You haven't chosen a category yet. Please choose one in the category list first."));
  f.button(0, 2.5, 4, 1, "doc_button_goto_main", t("Go to category list"));
  return f.text();
}

std::string Doc::formspec_category(const std::optional<std::string>& id,
                                   const std::string& playername) {
  const engine::Translator t = tr();
  // No category chosen and a category that is not registered lead to the same page.
  const Category* cat = id ? category(*id) : nullptr;
  if (!cat) return no_category_page();
  engine::FormBuilder f;
  f.label(0, 0.5, t("Help > @1", {cat->def.name}));
  const auto goto_main = [&](double y) {
    f.button(0, y, 4, 1, "doc_button_goto_main", t("Go to category list"));
  };
  if (cat->entry_count == 0) {
    f.label(0, 1.5, t("This category is empty."));
    goto_main(2.5);
    return f.text();
  }
  // Also sets up the count on first use, so a player who has never touched this category gets the
  // number of entries visible from the start.
  const int revealed = get_revealed_count(playername, *id).value_or(0);
  if (revealed == 0) {
    f.label(0, 1.5,
            t("Currently all entries in this category are hidden from you.") + "\n" +
                t("Unlock new entries by progressing in the game."));
    goto_main(2.5);
    return f.text();
  }
  f.label(0, 1, t("This category has the following entries:"));
  // Refreshes entry_ids as well, which the handling of this tab's clicks depends on.
  f.append(generate_entry_list(*id, playername));
  f.button(0, FORMSPEC.HEIGHT - 1, 3, 1, "doc_button_goto_entry", t("Show entry"));
  const int viewed = get_viewed_count(playername, *id).value_or(0);
  const int hidden = cat->entry_count - revealed;
  std::string counters = t("Number of entries: @1", {std::to_string(cat->entry_count)});
  // With 10 entries, 8 revealed and 5 viewed, this shows 3 new and 2 hidden. Viewing also reveals,
  // so viewed reaches the total only when no entry is left hidden.
  if (viewed < cat->entry_count) {
    counters += "\n" + engine::colorize("#00FFFF",
                                        t("New entries: @1", {std::to_string(revealed - viewed)}));
    if (hidden > 0)
      counters +=
          "\n" + engine::colorize("#999999", t("Hidden entries: @1", {std::to_string(hidden)}));
  } else {
    counters += "\n" + t("All entries read.");
  }
  f.label(FORMSPEC.WIDTH - 4.5, FORMSPEC.HEIGHT - 1.2, counters);
  return f.text();
}

std::string Doc::formspec_entry_navigation(const std::string& category_id,
                                           const std::string&) const {
  const engine::Translator t = tr();
  engine::FormBuilder f;
  if (get_entry_count(category_id) < 1) return "";
  // Both buttons are drawn on the first and last entry too; process_form ignores a press that
  // would leave the list.
  f.button(FORMSPEC.WIDTH - 2, FORMSPEC.HEIGHT - 0.5, 1, 0.5, "doc_button_goto_prev", "<");
  f.button(FORMSPEC.WIDTH - 1, FORMSPEC.HEIGHT - 0.5, 1, 0.5, "doc_button_goto_next", ">");
  f.tooltip("doc_button_goto_prev", t("Show previous entry"));
  f.tooltip("doc_button_goto_next", t("Show next entry"));
  return f.text();
}

std::string Doc::formspec_entry(const std::optional<std::string>& category_id,
                                const std::optional<std::string>& entry_id,
                                const std::string& playername) {
  const engine::Translator t = tr();
  const Category* cat = category_id ? category(*category_id) : nullptr;
  if (!cat) return no_category_page();
  engine::FormBuilder f;
  // An alias resolves to its target here, which may lie in another category than the one asked
  // for. Title, builder and navigation below therefore use the resolved ids.
  std::optional<EntryIds> ids = entry_id ? resolve(*category_id, *entry_id) : std::nullopt;
  if (!ids) {
    f.label(0, 0.5, t("Help > @1 > (No Entry)", {cat->def.name}));
    // Sends the player to the entry list only if it has something to choose from, otherwise back
    // to the categories.
    if (cat->entry_count > 0) {
      f.label(0, 1.5,
              t("You haven't chosen an entry yet. Please choose one in the entry list first."));
      f.button(0, 2.5, 4, 1, "doc_button_goto_category", t("Go to entry list"));
    } else {
      f.label(0, 1.5, t("This category does not have any entries."));
      f.button(0, 2.5, 4, 1, "doc_button_goto_main", t("Go to category list"));
    }
    return f.text();
  }
  const Category& target = categories_.at(ids->category_id);
  const EntryDef& def = target.entries.at(ids->entry_id);
  f.label(0, 0.5, t("Help > @1 > @2", {target.def.name, entry_title(ids->entry_id, def)}));
  // The category's builder turns the entry's data into the page body, and the player's name lets
  // it find that player's gallery page. Without a builder the page has just its title and
  // navigation.
  if (target.def.build_formspec) f.append(target.def.build_formspec(def.data, playername));
  f.append(formspec_entry_navigation(ids->category_id, ids->entry_id));
  return f.text();
}

// A form of its own with its own size, not put behind formspec_core, so it shows no tabs that
// would lead nowhere.
std::string Doc::formspec_error_no_categories() const {
  const engine::Translator t = tr();
  engine::FormBuilder f;
  f.size(8, 6);
  f.textarea(0.25, 0, 8, 6, "", "",
             engine::colorize("#FF0000", t("Error: No help available.")) + "\n\n" +
                 t("No categories have been registered, but they are required to provide "
                   "help.") +
                 "\n" +
                 t("The help core does not come with any help content on its own. It needs "
                   "other packages that add help to it. Please make sure such packages are "
                   "enabled for this world, and try again.") +
                 "\n\n" + t("Recommended packages: the item help and the basic help texts."));
  f.exitbutton(3, 5, 2, 1, "okay", t("OK"));
  return f.text();
}

// The ids are not used, so the text does not tell the player which entry was refused.
std::string Doc::formspec_error_hidden(const std::string&, const std::string&) const {
  const engine::Translator t = tr();
  engine::FormBuilder f;
  f.size(8, 6);
  f.textarea(0.25, 0, 8, 6, "", "",
             engine::colorize("#FF0000", t("Error: Access denied.")) + "\n\n" +
                 t("Access to the requested entry has been denied; this entry is secret. You "
                   "may unlock access by progressing in the game. Figure out on your own how "
                   "to unlock this entry."));
  f.exitbutton(3, 5, 2, 1, "okay", t("OK"));
  return f.text();
}

}  // namespace survival
