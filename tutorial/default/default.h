// The tutorial's base package `default`: its global constants, the block sound functions,
// the lava and block helpers, the form-text pieces and inventory screen, the player model
// facility and the tree generators.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/registry.h"

namespace engine {
class Player;
class VoxelBuffer;
}  // namespace engine

namespace tutorial {

class Game;

// Global constants, set before the package registers anything.
inline constexpr int WATER_ALPHA = 160;  // transparency of the water blocks
inline constexpr int WATER_VISC = 1;     // liquid viscosity of the water blocks
inline constexpr int LAVA_VISC = 7;      // liquid viscosity for lava (no tutorial block uses it)
inline constexpr int LIGHT_MAX = 14;     // brightest block light

// One named animation of a player model: first frame `x`, last frame `y`.
struct FrameRange {
  double x = 0, y = 0;
};

struct PlayerModelDef {
  std::optional<double> animation_speed;  // frames per second; 30 when absent
  std::vector<std::string> textures;
  std::optional<engine::v3f> visual_size;  // x and y; 1 and 1 when absent
  std::map<std::string, FrameRange> animations;
};

// What default.player_get_animation reports of a player; any part may be absent.
struct PlayerAnimation {
  std::optional<std::string> model;
  std::optional<std::vector<std::string>> textures;
  std::optional<std::string> animation;
};

class Default {
 public:
  explicit Default(Game& game);

  // ---- Block sound functions. Each fills the entries the table lacks (its own preset,
  // then the general one) and returns the very table it was given; entries the caller
  // set stay. Without a table each starts from a new one.
  using Sounds = engine::Sounds;
  static Sounds& node_sound_defaults(Sounds& t);
  static Sounds& node_sound_stone_defaults(Sounds& t);
  static Sounds& node_sound_metal_defaults(Sounds& t);
  static Sounds& node_sound_water_defaults(Sounds& t);
  static Sounds& node_sound_dirt_defaults(Sounds& t);
  static Sounds& node_sound_sand_defaults(Sounds& t);
  static Sounds& node_sound_wood_defaults(Sounds& t);
  static Sounds& node_sound_leaves_defaults(Sounds& t);
  static Sounds& node_sound_glass_defaults(Sounds& t);
  static Sounds node_sound_defaults();
  static Sounds node_sound_stone_defaults();
  static Sounds node_sound_metal_defaults();
  static Sounds node_sound_water_defaults();
  static Sounds node_sound_dirt_defaults();
  static Sounds node_sound_sand_defaults();
  static Sounds node_sound_wood_defaults();
  static Sounds node_sound_leaves_defaults();
  static Sounds node_sound_glass_defaults();

  // ---- Block functions.
  // Flowing lava turns into stone, a lava source into obsidian; both play the cooling sound.
  void cool_lava_flowing(engine::v3i pos);
  void cool_lava_source(engine::v3i pos);
  // Digs the block above pos on behalf of the digger when it is of the same kind as node.
  void dig_up(engine::v3i pos, const engine::Node& node, const engine::ObjectRef& digger);
  // Starts a falling block of the named kind at p.
  bool spawn_falling_node(engine::v3f p, const std::string& nodename);

  // ---- Chest and furnace.
  // The chest form, built anew on each call.
  std::string chest_formspec() const;
  // The idle furnace's form, built at load.
  std::string furnace_inactive_formspec;
  // The burning furnace's form for a flame use of `percent` (0 to 100) and a cooking
  // progress of `item_percent` (0 to 1); pos is not used.
  std::string furnace_active(engine::v3i pos, int percent, double item_percent) const;
  // furnace_active with the progress of the furnace at pos.
  std::string get_furnace_active_formspec(engine::v3i pos, int percent) const;
  // True (and the violation recorded) when the protection check refuses pos to the player.
  bool refuse_if_protected(engine::v3i pos, const engine::ObjectRef& player);
  // The furnace's put rule for a list: fuels into `fuel`, anything into `src`, nothing
  // into `dst`.
  int furnace_allow(engine::v3i pos, const std::string& list, const engine::ItemStack& stack,
                    const engine::ObjectRef& player);

  // ---- Form-text pieces, the hotbar pictures and the inventory screen.
  std::string gui_bg;        // dims the screen behind the form
  std::string gui_bg_img;    // the form background picture
  std::string gui_slots;     // the slot colours
  std::string gui_controls;  // the usage hint, escaped for a label
  // Eight hotbar slot pictures under a row of 8 slots shown at (x, y).
  static std::string get_hotbar_bg(double x, double y);
  // The inventory screen outside creative mode (the name keeps its historical spelling).
  std::string gui_suvival_form;

  // ---- Player model facility.
  std::map<std::string, PlayerModelDef> registered_player_models;
  // Player name -> true while something else decides that player's animation.
  std::map<std::string, bool> player_attached;
  void player_register_model(const std::string& name, PlayerModelDef def);
  PlayerAnimation player_get_animation(const engine::Player& player) const;
  void player_set_model(engine::Player& player, const std::string& model_name);
  // Absent clears the record and leaves the object's looks as they are.
  void player_set_textures(engine::Player& player,
                           const std::optional<std::vector<std::string>>& textures);
  void player_set_animation(engine::Player& player, const std::string& anim_name,
                            std::optional<double> speed = std::nullopt);
  // The per-step animation choice for one player.
  void animate(engine::Player& player);
  // Forgets the player's model, textures and animation (the sneak record stays).
  void player_left(const engine::Player& player);

  // ---- Tree generators, on the block ids `data` of the voxel buffer `a`.
  void grow_tree(std::vector<uint16_t>& data, const engine::VoxelBuffer& a, engine::v3i pos,
                 bool is_apple_tree, int64_t seed) const;
  void grow_jungletree(std::vector<uint16_t>& data, const engine::VoxelBuffer& a, engine::v3i pos,
                       int64_t seed) const;

  // Block ids the generators write, looked up once at load.
  struct TreeIds {
    engine::ContentId air = engine::kIdAir, ignore = engine::kIdIgnore;
    engine::ContentId tree = 0, leaves = 0, apple = 0, jungletree = 0, jungleleaves = 0;
  };
  TreeIds tree_ids;

  Game& game() const { return game_; }

 private:
  struct Look {
    std::optional<std::string> model;
    std::optional<std::vector<std::string>> textures;
    std::optional<std::string> animation;
  };
  const PlayerModelDef* model_of(const std::string& player) const;
  void set_cooled(engine::v3i pos, const char* result);

  Game& game_;
  std::map<std::string, Look> looks_;          // player name -> look, from join to leave
  std::map<std::string, bool> walk_sneaking_;  // the sneak state last seen while walking
};

// Creates `game.default_` and loads the package's parts in order.
void load_default(Game& game);

}  // namespace tutorial
