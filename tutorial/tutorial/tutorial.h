// The tutorial package `tutorial`: the world's progress record and its file, the dialogs,
// the join hook, the progress and fall-out check, the teleport menu, the info signs and
// the crafting examples, the lessons' own blocks, item spawners and cups, and the loader of the
// stored castle world with its map commands.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/value.h"
#include "engine/server/storage.h"
#include "engine/world/schematics.h"

namespace engine {
class Player;
class VoxelBuffer;
}  // namespace engine

namespace tutorial {

class Game;

// The progress record of the world, kept in tutorialdata.tvx.
struct TutorialState {
  bool first_join = true;
  bool intro_text = false;
  bool first_gold = false;
  bool last_gold = false;
  bool first_diamond = false;
  bool last_diamond = false;
  // Sector index -> true for every world sector already placed; absent until the world
  // loader creates it.
  std::optional<engine::Value> loaded;
  bool operator==(const TutorialState& o) const;
};

// The record as one line of table text, and back: absent for text that is not a record
// (not table text, not a table, or a flag that is not a boolean). Missing flags keep
// their defaults.
std::string write_state(const TutorialState& state);
std::optional<TutorialState> read_state(const std::string& text);

// A teleport location: position, yaw and optionally a pitch (radians).
struct Location {
  engine::v3f pos;
  double yaw = 0;
  std::optional<double> pitch;
};

class Tutorial {
 public:
  explicit Tutorial(Game& game) : game_(game) {}

  // ---- Constants.
  static constexpr int gold = 13;      // gold ingots that finish the tutorial
  static constexpr int diamonds = 12;  // hidden diamonds that earn the diamond cup
  static constexpr engine::v3f first_spawn_pos{42, 0.5, 28};
  static constexpr double first_spawn_yaw = 1.5707963267948966;  // a quarter turn
  static constexpr engine::v3i cup_gold_pos{19, 2, 72};
  static constexpr engine::v3i cup_diamond_pos{19, 2, 74};
  static constexpr double fall_height = -12;  // below it a player has fallen off the castle

  // ---- State.
  TutorialState state;
  double steptimer = 0;  // seconds since the last progress check
  // Text id -> long English text; sign id -> untranslated caption.
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> captions;
  std::map<std::string, Location> locations;
  std::vector<std::string> locations_order;

  // ---- The record's file.
  void load_state();
  void save_state();

  // ---- Dialogs and teleports.
  // The text dialog layout: caption, a one-row-per-line table of the text, exit buttons
  // (field, label, x) on one row.
  struct Button {
    std::string field, label;
    double x;
  };
  std::string text_dialog(const std::string& caption, const std::string& text_id_or_text,
                          const std::string& table_field, const std::vector<Button>& buttons,
                          bool is_text_id = true) const;
  // `caption` is translated already; `text` is the id of an English long text.
  void show_default_dialog(const std::string& name, const std::string& caption,
                           const std::string& text);
  void teleport(engine::Player& player, engine::v3f pos, double look_horizontal,
                std::optional<double> look_vertical = std::nullopt);
  void back_to_start(engine::Player& player);
  void go_to_end(engine::Player& player);
  // Every line break replaced by a comma; "ERROR: No string found!" for anything that is
  // not a text.
  static std::string convert_newlines(const engine::Value& str);
  std::string teleport_menu() const;
  void teleport_dialog(engine::Player& player);

  // ---- Hooks.
  void on_join(engine::Player& player);
  void on_form(engine::Player& player, const std::string& form_name,
               const std::map<std::string, std::string>& fields);
  void on_step(double dtime);

  // ---- Info signs and crafting examples.
  void register_infosign(const std::string& itemstringpart, const std::string& caption,
                         const std::string& fulltext);
  void register_craftguide(const std::string& sub_id, const std::string& desc,
                           const std::string& image_static,
                           const std::optional<std::string>& image_anim = std::nullopt,
                           int anim_frames = 0);
  void craftguideinfo(engine::v3i pos);
  // The sign's stored form and hover text from its id's caption and text (now translated).
  void refresh_sign(engine::v3i pos);
  // Writes the translation template locale/template_texts.txt of the package folder.
  void extract_texts();
  // The grant that extract_texts needs to write into the package folder (trusted only).
  std::optional<engine::UnrestrictedFiles> unrestricted;

  // ---- Special blocks, item spawners and cups.
  // The two waterfall switches of the castle, and the 14 cells that dam the waterfall.
  static constexpr std::array<engine::v3i, 2> waterfall_switches{{{30, 7, 91}, {40, 2, 86}}};
  static constexpr int dam_x_min = 33, dam_x_max = 46, dam_y = 5, dam_z = 86;
  // tutorial_debug_edit_item_spawners, read once at start: spawners are visible and
  // editable and drop nothing.
  bool debug_edit_item_spawners = false;
  // The cup's drawing and selection boxes, in block units about the cell centre.
  inline static const std::vector<engine::Box> cupnodebox = {
      {{-0.3, -0.5, -0.3}, {0.3, -0.4, 0.3}}, {{-0.1, -0.4, -0.1}, {0.1, 0, 0.1}},
      {{-0.3, 0, -0.3}, {0.3, 0.1, 0.3}},     {{-0.2, 0.1, -0.3}, {0.2, 0.5, -0.2}},
      {{-0.2, 0.1, 0.2}, {0.2, 0.5, 0.3}},    {{-0.3, 0.1, -0.3}, {-0.2, 0.5, 0.3}},
      {{0.2, 0.1, -0.3}, {0.3, 0.5, 0.3}}};
  inline static const std::vector<engine::Box> cupselbox = {{{-0.3, -0.5, -0.3}, {0.3, -0.4, 0.3}},
                                                            {{-0.1, -0.4, -0.1}, {0.1, 0, 0.1}},
                                                            {{-0.3, 0, -0.3}, {0.3, 0.5, 0.3}}};
  // The hover texts of the golden and the diamond cup at pos.
  void goldinfo(engine::v3i pos);
  void diamondinfo(engine::v3i pos);
  // Starts the block timer of each item spawner at 3 s.
  void init_item_spawners(const std::vector<engine::v3i>& spawners);
  // The item spawner's handlers: its timer (drops its item until one lies in place) and
  // its form (configures it, from an editor who may).
  bool item_spawner_timer(engine::v3i pos);
  void item_spawner_form(engine::v3i pos, const engine::Fields& fields,
                         const engine::ObjectRef& sender);

  // ---- The stored world: 24 sectors of 80 blocks, each a schematic and a compressed
  // metadata file, placed as their map chunks generate.
  struct MapSector {
    engine::v3i origin;               // lowest corner
    int l = 79;                       // edge length minus one
    std::optional<engine::v3i> maxp;  // origin + l, once first needed
  };
  static constexpr int sector_size = 80;
  static constexpr engine::v3i limits_min{-32, -32, -32};  // the lowest and highest origin
  static constexpr engine::v3i limits_max{224, 48, 144};
  // Sector k = 6i + 3j + m + 1 (i, j, m the steps along x, y, z) at index k - 1.
  std::vector<MapSector> map_sector;
  // The package's mapdata folder.
  std::filesystem::path map_directory;
  // The path of each sector's files without extension -> its metadata record, read at
  // start ({size = {x, y, z}, nodes = {{x, y, z, meta = {fields, inventory}}, ...}}).
  std::map<std::string, engine::Value> sector_data;
  // tutorial_debug_map_editing, read once at start: no grass floor.
  bool debug_map_editing = false;
  // The files of sector k (1-24), without extension.
  std::string sector_path(int k) const;
  // Places the sector of those files with its lowest corner at minp, into the buffer when
  // one is given; force overwrites every cell (and every cell's metadata), otherwise only
  // air and cells not loaded are replaced. The positions of its item spawners, or absent
  // when the schematic could not be placed.
  std::optional<std::vector<engine::v3i>> load_region(
      engine::v3i minp, const std::string& path, engine::VoxelBuffer* buffer,
      std::string_view rotation = "0", const engine::SchematicReplacements& replacements = {},
      bool force = false);
  // Writes the box as a schematic and its metadata as a ".meta" file (no older one is left
  // when the box holds none). The number of blocks with metadata, or absent on failure.
  std::optional<int> save_region(engine::v3i minp, engine::v3i maxp, const std::string& filename);
  // Every sector placed with force, or saved; true when each one succeeded.
  bool load_schematic();
  bool save_schematic();
  // The generation hook: the sectors the chunk overlaps, then the grass floor.
  void on_generated(engine::v3i minp, engine::v3i maxp);

 private:
  std::string state_path() const;
  std::string tr(const std::string& text) const;
  void check_player(engine::Player& player);

  Game& game_;
};

// Creates `game.tutorial`, reads the record and the shipped texts, and registers the
// hooks, the signs, the crafting examples, the lessons' own blocks, the privilege
// `tutorialmap`, the world loader and the map commands.
void load_tutorial(Game& game);

}  // namespace tutorial
