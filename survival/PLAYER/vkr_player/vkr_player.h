// The player model facility `vkr_player`: registered models, each player's model, texture
// layers, playing animation and inventory preview, and the table of seated players.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

// One named animation of a model: first frame `x`, last frame `y`.
struct FrameRange {
  double x = 0, y = 0;
};

struct ModelDef {
  double animation_speed = 30;        // frames per second
  std::vector<std::string> textures;  // default texture layers
  std::map<std::string, FrameRange> animations;
};

class VkrPlayer {
 public:
  explicit VkrPlayer(Game& game) : game_(game) {}

  // Player name -> true while the player sits in a boat, a minecart or on a creature or
  // lies in a bed. The callers write it; the facility leaves the animation of a seated
  // player as the caller set it.
  std::map<std::string, bool> player_attached;

  void player_register_model(const std::string& mesh, ModelDef def);
  const ModelDef* registered_model(const std::string& mesh) const;
  // Puts the player into a registered model (its textures: the player's layers, or the
  // model's defaults before any) standing. False (logged) for an unregistered mesh.
  bool player_set_model(engine::Player& player, const std::string& mesh);
  // The player's texture layers; the preview picture only when one is given, so the last
  // preview stays otherwise.
  void player_set_textures(engine::Player& player, const std::vector<std::string>& textures,
                           const std::optional<std::string>& preview = std::nullopt);
  // The last preview given, "player.png" before any.
  std::string player_get_preview(const engine::Player& player) const;
  // Plays a named animation of the player's model at the frame speed (the model's own
  // speed when absent). False (logged) without a model or for an unknown name.
  bool player_set_animation(engine::Player& player, const std::string& anim,
                            std::optional<double> speed = std::nullopt);
  // The animation last set for the player ("" when none).
  std::string animation_of(const engine::Player& player) const;
  std::string model_of(const engine::Player& player) const;

  // Per server step: players that are not seated walk, dig, stand or lie as their
  // controls and health say.
  void animate(engine::Player& player);
  void player_left(const engine::Player& player);

 private:
  struct Look {
    std::string model;
    std::vector<std::string> textures;
    std::string animation;
    double speed = 0;
    std::optional<std::string> preview;
  };
  bool attached(const std::string& name) const;

  Game& game_;
  std::map<std::string, ModelDef> models_;
  std::map<std::string, Look> looks_;  // player name -> look
};

// Creates `game.vkr_player` and its per-step and leave hooks.
void load_vkr_player(Game& game);

}  // namespace survival
