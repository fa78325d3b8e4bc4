// The package `areas`: the named areas of the tutorial castle, read from the shipped
// areas.dat, the lookup of the areas that hold a position, and each player's line at the
// right of the screen naming the areas they stand in.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/text.h"
#include "engine/core/value.h"

namespace engine {
class Logger;
class Player;
}  // namespace engine

namespace tutorial {

class Game;

// An area: its English name (translated when shown) and its box, both corners included.
struct Area {
  std::string name;
  engine::v3f pos1;  // lowest corner
  engine::v3f pos2;  // highest corner
  bool contains(engine::v3f p) const {
    return p.x >= pos1.x && p.y >= pos1.y && p.z >= pos1.z && p.x <= pos2.x && p.y <= pos2.y &&
           p.z <= pos2.z;
  }
};

// A table key as a text (a number key in the plain number form), so that ids of either
// kind fit one map.
std::string area_id_text(const engine::Key& key);
// The areas of table text (a table of area records by id); records that are not areas
// (no name, no corners) are logged and skipped. Absent when the text is not a table.
std::optional<std::map<std::string, Area>> read_areas(const std::string& text, engine::Logger& log);

class Areas {
 public:
  explicit Areas(Game& game) : game_(game) {}

  // Area id -> area, as read from areas.dat.
  std::map<std::string, Area> areas;
  // Player name -> the player's display: the HUD element and the text it shows.
  struct Display {
    int areasId = 0;
    std::string oldAreas;
  };
  std::map<std::string, Display> hud;

  // Reads areas.dat of the package folder; the error text when it cannot be opened (the
  // areas then stay as they were), nothing otherwise.
  std::optional<std::string> load();
  // The areas holding pos, by id, and how many they are.
  std::pair<std::map<std::string, Area>, int> getAreasAtPos(engine::v3f pos) const;
  // The text of the display at a position: one "You are here: ..." line per area.
  std::string display_text(engine::v3f pos) const;

  // Per step: every connected player's display; on leaving, the player's record goes.
  void on_step();
  void on_leave(const engine::Player& player);

 private:
  friend void load_areas(Game& game);
  Game& game_;
  std::optional<engine::Translator> tr_;  // the package's, made at load
};

// Creates `game.areas`, reads the areas and registers the display.
void load_areas(Game& game);

}  // namespace tutorial
