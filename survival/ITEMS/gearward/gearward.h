// The armor package `gearward`: its interface object `armor` with the per-player armor
// state and texture records, the worn layer of a piece, and the package loader.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"
#include "survival/ITEMS/gearward/armor_config.h"
#include "survival/ITEMS/gearward/gearward_fields.h"

namespace engine {
class Inventory;
class Player;
}  // namespace engine

namespace survival {

class Game;

// What a player wears, as the last armor computation (and the last health loss) left it.
struct ArmorState {
  double state = 0;  // summed wear of the worn pieces
  int count = 0;     // pieces worn
  double level = 0;
  double heal = 0;
  double jump = 1, speed = 1, gravity = 1;  // recorded only: armor changes no movement factor
  double fire = 0, water = 0, radiation = 0;
};

// The texture names of a player's model layers and inventory preview.
struct ArmorTextures {
  std::string skin = "character.png";
  std::string armor = "gearward_trans.png";
  std::string wielditem = "gearward_trans.png";
  std::string preview = "character_preview.png";
};

// The player's name, lists and position, once all of them are there.
struct ValidPlayer {
  std::string name;
  engine::Inventory* inventory = nullptr;  // the player's own inventory (list `armor`)
  engine::Inventory* mirror = nullptr;     // the standalone armor mirror
  engine::v3f pos;
};

class Armor {
 public:
  explicit Armor(Game& game) : game_(game) {}

  // The records by player name: armor state and texture record.
  const std::map<std::string, ArmorState>& def() const { return def_; }
  const std::map<std::string, ArmorTextures>& textures() const { return textures_; }
  // A joining player's records: nothing worn, these textures.
  void start_records(const std::string& player, ArmorTextures tex);
  // Record writers; each makes the player's record when there is none.
  void set_wear(const std::string& player, double state, int count);
  void set_skin_texture(const std::string& player, std::string texture);
  void set_wielditem_texture(const std::string& player, std::string texture);

  static constexpr std::array<const char*, 4> elements{"head", "torso", "legs", "feet"};
  static constexpr std::array<const char*, 3> physics{"jump", "speed", "gravity"};
  // A health change whose reason carries this extra field as true (the kill command's)
  // passes the armor's filter unchanged: it wears nothing and is never cancelled.
  static constexpr const char* kUnfilteredReason = "_gearward_unfiltered";
  std::string default_skin = "character";
  double timer = 0;  // seconds gathered by the per-step check since its last run
  ArmorConfig config;

  // The skin package's skin base name of a player, when it has one (set by that package).
  std::function<std::optional<std::string>(const std::string& name)> skin_lookup;

  // Recomputes the player's armor from the list `armor`: ratings, records, model textures.
  void set_player_armor(engine::Player& player);
  // Nothing of its own; runs the extensions other packages added (the inventory screen).
  void update_inventory(engine::Player& player);
  void extend_update_inventory(std::function<void(engine::Player&)> fn) {
    inventory_updates_.push_back(std::move(fn));
  }
  // Hands skin, armor and wielded-item layers to the player model; nothing without a
  // player or a texture record.
  void update_player_visuals(engine::Player* player);
  // Absent after an error line ending with `msg` when something is missing.
  std::optional<ValidPlayer> get_valid_player(engine::Player* player, std::string_view msg = "");
  std::string get_player_skin(const std::string& name) const;

  Game& game() const { return game_; }

 private:
  Game& game_;
  std::map<std::string, ArmorState> def_;
  std::map<std::string, ArmorTextures> textures_;
  std::vector<std::function<void(engine::Player&)>> inventory_updates_;
};

// The name of the armor mirror of a player.
std::string armor_mirror_name(const std::string& player);

// Creates `game.armor` and runs the package's files: the armor records and hooks first,
// then the armor pieces.
void load_gearward(Game& game);

}  // namespace survival
