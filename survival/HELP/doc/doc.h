// The help core's interface object `doc`: the registry of help categories, entries and
// aliases, every player's viewed and revealed entries with the notice on reveal, and the
// world file doc.tvx that keeps the players' help state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/value.h"

namespace survival {

class Game;

namespace doc {

// The form field of the inventory screen's help button, answered wherever it comes from.
inline constexpr const char* kInventoryButton = "__vkr_doc";

}  // namespace doc

// The help core's version, `doc.VERSION`.
struct DocVersion {
  int MAJOR = 1;
  int MINOR = 0;
  int PATCH = 1;
  std::string_view STRING = "1.0.1";
};

// The help window's geometry, `doc.FORMSPEC`, in form units: the window, and the entry
// area where a page builder draws an entry.
struct DocFormspec {
  double WIDTH = 15;
  double HEIGHT = 10.5;
  double ENTRY_START_X = 0;
  double ENTRY_START_Y = 0.5;
  double ENTRY_END_X = 15;
  double ENTRY_END_Y = 10;
  double ENTRY_WIDTH = 15;
  double ENTRY_HEIGHT = 9.5;
};

// A picture of a gallery: a picture name, or an item name when `imagetype` is "item".
struct DocGalleryImage {
  std::string image;
  std::string imagetype;
};
// The gallery pictures of a page's `images` list (records with `image` and `imagetype`).
std::vector<DocGalleryImage> gallery_images(const engine::Value& list);

class Doc;
class DocItems;

// `doc.sub`: the interfaces of the help's add-on packages.
struct DocSub {
  std::shared_ptr<DocItems> items;  // the item help, when it is loaded
};

// Where a gallery stands and how it is paged; absent values take the entry area's.
struct DocGalleryOptions {
  std::optional<double> x, y, aspect_ratio, width;
  std::optional<int> rows;  // pictures a page (3)
  bool align_left = true, align_top = true;
};

// `doc.widgets`: the pieces entry pages are made of.
class DocWidgets {
 public:
  explicit DocWidgets(Doc& doc) : doc_(doc) {}
  // A scrolling read-only text on a black box; absent values fill the entry area.
  std::string text(std::string_view data, std::optional<double> x = {},
                   std::optional<double> y = {}, std::optional<double> width = {},
                   std::optional<double> height = {}) const;
  struct Gallery {
    std::string form;
    double picture_height = 0;
  };
  using GalleryOptions = DocGalleryOptions;
  // A paged row of pictures for the player (its page is the player's `galidx`); nothing
  // without a player.
  std::optional<Gallery> gallery(const std::vector<DocGalleryImage>& images,
                                 const std::string& playername, GalleryOptions o = {}) const;

 private:
  Doc& doc_;
};

// Draws an entry's page from its data for one player (form text).
using DocBuildFormspec =
    std::function<std::string(const engine::Value& data, const std::string& playername)>;

// `doc.entry_builders`: the stock page builders of the categories.
struct DocEntryBuilders {
  explicit DocEntryBuilders(Doc& doc);
  DocBuildFormspec text;              // data: a text
  DocBuildFormspec text_and_gallery;  // data: {text = ..., images = {...}}
  DocBuildFormspec formspec;          // data: ready form text
};

class Doc {
 public:
  static constexpr DocVersion VERSION{};
  static constexpr DocFormspec FORMSPEC{};
  DocSub sub;

  // An entry as registered. The registry sets `hidden` to true on an entry that starts
  // hidden (also when only its category hides by default).
  struct EntryDef {
    std::string name;
    std::optional<bool> hidden;
    engine::Value data;
  };

  using BuildFormspec = DocBuildFormspec;
  // The "function" order: true when the first entry comes before the second.
  using EntryLess = std::function<bool(const std::string& eid_a, const EntryDef& a,
                                       const std::string& eid_b, const EntryDef& b)>;

  struct CategoryDef {
    std::string name;
    std::string description;
    BuildFormspec build_formspec;
    bool hide_entries_by_default = false;
    std::string sorting = "abc";            // "abc", "nosort", "custom" or "function"
    std::vector<std::string> sorting_data;  // the entry ids of the "custom" order
    EntryLess sorting_function;             // the test of the "function" order
  };

  struct Category {
    CategoryDef def;
    std::map<std::string, EntryDef> entries;
    int entry_count = 0;
    int hidden_count = 0;
    int order_position = 0;  // place in the category order, from 1
  };

  struct EntryIds {
    std::string category_id;
    std::string entry_id;
    bool operator==(const EntryIds&) const = default;
  };

  // The part of a player's help state that doc.tvx keeps.
  struct StoredData {
    std::map<std::string, std::set<std::string>> viewed;    // category id -> entry ids
    std::map<std::string, int> viewed_count;                // category id -> count
    std::map<std::string, std::set<std::string>> revealed;  // category id -> entry ids
    std::map<std::string, int> revealed_count;              // category id -> visible entries
    std::optional<bool> notify_on_reveal;
  };

  struct PlayerRecord {
    StoredData stored_data;
    // The record as read from doc.tvx, written back unchanged while the player neither
    // joins nor changes (cleared by either).
    std::optional<engine::Value> as_read;
    // Window state, never saved.
    std::optional<std::string> category, entry;
    std::optional<int> catsel;
    std::map<std::string, int> catsel_list;
    std::vector<std::string> entry_ids;
    std::optional<std::string> entry_textlist;
    bool entry_textlist_needs_updating = false;
    int galidx = 1, maxgalidx = 1, galrows = 1;
    std::optional<int64_t> last_reveal_sound;  // wall-clock seconds
  };

  struct Selection {
    std::string category_id;
    std::optional<std::string> entry_id;
  };

  explicit Doc(Game& game);

  // --- Registry ------------------------------------------------------------------------
  bool add_category(const std::string& id, CategoryDef def);
  bool add_entry(const std::string& category_id, const std::string& entry_id, EntryDef def);
  void add_entry_alias(const std::string& category_id_orig, const std::string& entry_id_orig,
                       const std::string& category_id_alias, const std::string& entry_id_alias);
  bool entry_exists(const std::string& category_id, const std::string& entry_id) const;
  const CategoryDef* get_category_definition(const std::string& category_id) const;
  const EntryDef* get_entry_definition(const std::string& category_id,
                                       const std::string& entry_id) const;
  int get_category_count() const { return category_count_; }
  int get_entry_count(const std::string& category_id) const;
  void set_category_order(std::vector<std::string> categories);
  const std::vector<std::string>& category_order() const { return category_order_; }
  const Category* category(const std::string& id) const;
  // The ids an entry lookup lands on, aliases followed (a real entry wins over an alias;
  // an alias to an alias or to a missing entry gives nothing).
  std::optional<EntryIds> resolve(const std::string& category_id,
                                  const std::string& entry_id) const;
  // The target an alias was registered with, not followed further (absent when none).
  std::optional<EntryIds> alias_target(const std::string& category_id_alias,
                                       const std::string& entry_id_alias) const;

  // --- Player state --------------------------------------------------------------------
  void mark_entry_as_viewed(const std::string& playername, const std::string& category_id,
                            const std::string& entry_id);
  void mark_entry_as_revealed(const std::string& playername, const std::string& category_id,
                              const std::string& entry_id);
  void mark_all_entries_as_revealed(const std::string& playername);
  bool entry_viewed(const std::string& playername, const std::string& category_id,
                    const std::string& entry_id) const;
  bool entry_revealed(const std::string& playername, const std::string& category_id,
                      const std::string& entry_id) const;
  std::optional<int> get_viewed_count(const std::string& playername,
                                      const std::string& category_id);
  std::optional<int> get_revealed_count(const std::string& playername,
                                        const std::string& category_id);
  std::optional<int> get_hidden_count(const std::string& playername,
                                      const std::string& category_id) const;
  std::optional<Selection> get_selection(const std::string& playername) const;
  PlayerRecord* player(const std::string& playername);
  const PlayerRecord* player(const std::string& playername) const;
  // Sets the player's notice-sound setting (kept in doc.tvx).
  void set_notify_on_reveal(const std::string& playername, bool on);

  // --- Window ------------------------------------------------------------------------
  DocWidgets widgets{*this};
  DocEntryBuilders entry_builders{*this};

  void show_doc(const std::string& playername);
  void show_category(const std::string& playername, const std::string& category_id);
  void show_entry(const std::string& playername, const std::string& category_id,
                  const std::string& entry_id, bool ignore_hidden = false);
  std::string formspec_core(int tab = 1) const;
  std::string formspec_main(const std::string& playername);
  std::string formspec_category(const std::optional<std::string>& id,
                                const std::string& playername);
  std::string formspec_entry(const std::optional<std::string>& category_id,
                             const std::optional<std::string>& entry_id,
                             const std::string& playername);
  std::string formspec_entry_navigation(const std::string& category_id,
                                        const std::string& entry_id) const;
  std::string formspec_error_no_categories() const;
  std::string formspec_error_hidden(const std::string& category_id,
                                    const std::string& entry_id) const;
  // The player's entry list of the category (cached until the category changes or a mark
  // sets the rebuild flag).
  std::string generate_entry_list(const std::string& cid, const std::string& playername);
  std::vector<std::string> get_sorted_entry_names(const std::string& cid) const;
  // The form-submit hook of the window.
  void process_form(engine::Player& player, const std::string& formname,
                    const engine::Fields& fields);
  engine::Translator tr() const;

  // --- World file ----------------------------------------------------------------------
  // Writes doc.tvx, unless it holds this text already from the last write (a shutdown
  // writes it and then every leaving player would write it again).
  void save_to_file();
  // Reads doc.tvx (once, while the package loads).
  void load_from_file();
  // The join hook: a new record, or the counts of a known one rebuilt against the registry.
  void on_join(const std::string& playername);

 private:
  Category* find_category(const std::string& id);
  void reveal_resolved(PlayerRecord& rec, const EntryIds& ids, const std::string& playername);
  int visible_from_start(const Category& cat) const { return cat.entry_count - cat.hidden_count; }
  void play_reveal_sound(const std::string& playername, PlayerRecord& rec);
  std::string entry_title(const std::string& entry_id, const EntryDef& def) const;
  std::vector<std::string> registered_order() const;
  std::string no_category_page() const;
  bool show(const std::string& playername, const std::string& formname, const std::string& text);
  bool refuse_without_categories(const std::string& playername);
  void select_category(PlayerRecord& rec, const std::optional<std::string>& id);
  void show_category_tab(const std::string& playername);
  void show_entry_tab(const std::string& playername);
  void open_line(const std::string& playername, PlayerRecord& rec, int line);

  Game& game_;
  std::map<std::string, Category> categories_;
  std::map<std::string, std::map<std::string, EntryIds>> aliases_;
  std::vector<std::string> category_order_{"basics", "nodes", "tools", "craftitems", "advanced"};
  int category_count_ = 0;
  int order_calls_ = 0;
  std::map<std::string, PlayerRecord> players_;
  std::optional<std::string> last_written_;  // the text of the last write of doc.tvx
};

// Creates `doc`, reads doc.tvx, registers the join, leave and shutdown hooks, the
// window's form handling and its chat commands.
void load_doc(Game& game);

// The stored-data record of doc.tvx and back. Reading logs ("[doc] ...") and skips the
// fields that are not of their kind.
engine::Value stored_data_to_value(const Doc::StoredData& data);
Doc::StoredData stored_data_from_value(const engine::Value& v, const std::string& playername,
                                       engine::Logger& log);

}  // namespace survival
