/*
 * Keeps a look for each player name and carries it over to the engine's player: model and texture
 * layers into the object properties, frame ranges into the playing animation. Models are
 * registered by mesh name and looked up again at each use, so a look stores only the name. On
 * every server step the connected players get an animation chosen from health and controls, unless
 * they are marked as seated; creatures set that mark and their riders' animation through two
 * callbacks. The look is dropped when the player leaves.
 */
#include "survival/PLAYER/vkr_player/vkr_player.h"

#include <memory>

#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kNoPreview = "player.png";

}  // namespace

// Registering a mesh again replaces its definition, and later animation lookups use the new one.
void VkrPlayer::player_register_model(const std::string& mesh, ModelDef def) {
  models_[mesh] = std::move(def);
}

const ModelDef* VkrPlayer::registered_model(const std::string& mesh) const {
  auto it = models_.find(mesh);
  return it == models_.end() ? nullptr : &it->second;
}

bool VkrPlayer::player_set_model(engine::Player& player, const std::string& mesh) {
  const ModelDef* model = registered_model(mesh);
  if (!model) {
    game_.server().log().error("[vkr_player] Player model not registered: " + mesh);
    return false;
  }
  // Creates the look if there is none yet; layers given before the model are already in it and win
  // over the model's defaults.
  Look& look = looks_[player.name()];
  look.model = mesh;
  // Without this, a player already standing at the same speed would count as up to date in
  // `player_set_animation`, and the new model's own frame range would never be sent.
  look.animation.clear();
  engine::ObjectProperties& props = player.properties();
  props.visual = "mesh";
  props.mesh = mesh;
  props.textures = look.textures.empty() ? model->textures : look.textures;
  // Needs `look.model` set first, because the animation is looked up through it. A model lacking
  // "stand" is still accepted.
  player_set_animation(player, "stand");
  return true;
}

void VkrPlayer::player_set_textures(engine::Player& player,
                                    const std::vector<std::string>& textures,
                                    const std::optional<std::string>& preview) {
  Look& look = looks_[player.name()];
  look.textures = textures;
  if (preview) look.preview = *preview;
  player.properties().textures = textures;
}

std::string VkrPlayer::player_get_preview(const engine::Player& player) const {
  auto it = looks_.find(player.name());
  if (it == looks_.end() || !it->second.preview) return kNoPreview;
  return *it->second.preview;
}

bool VkrPlayer::player_set_animation(engine::Player& player, const std::string& anim,
                                     std::optional<double> speed) {
  auto look = looks_.find(player.name());
  const ModelDef* model = look == looks_.end() ? nullptr : registered_model(look->second.model);
  if (!model) return false;
  auto range = model->animations.find(anim);
  if (range == model->animations.end()) {
    game_.server().log().warning("[vkr_player] Model " + look->second.model + " has no animation " +
                                 anim);
    return false;
  }
  // A given speed of 0 is kept and does not fall back to the model's own, which is how a lying
  // player stays still.
  const double fps = speed.value_or(model->animation_speed);
  // `animate` asks again on every step; only a change of name or speed reaches the engine.
  if (look->second.animation == anim && look->second.speed == fps) return true;
  look->second.animation = anim;
  look->second.speed = fps;
  engine::Animation a;
  a.from = range->second.x;
  a.to = range->second.y;
  a.speed = fps;
  player.set_animation(a);
  return true;
}

std::string VkrPlayer::animation_of(const engine::Player& player) const {
  auto it = looks_.find(player.name());
  return it == looks_.end() ? "" : it->second.animation;
}

std::string VkrPlayer::model_of(const engine::Player& player) const {
  auto it = looks_.find(player.name());
  return it == looks_.end() ? "" : it->second.model;
}

// A name missing from the table counts as not seated, the same as an entry set to false.
bool VkrPlayer::attached(const std::string& name) const {
  auto it = player_attached.find(name);
  return it != player_attached.end() && it->second;
}

void VkrPlayer::animate(engine::Player& player) {
  auto look = looks_.find(player.name());
  if (look == looks_.end() || attached(player.name())) return;
  const ModelDef* model = registered_model(look->second.model);
  if (!model) return;
  const engine::Controls& c = player.controls();
  const bool walking = c.up || c.down || c.left || c.right;
  // Death outranks the controls, and walking while digging has its own animation, so the combined
  // case is tested before the single ones.
  const char* anim = "stand";
  if (player.health() <= 0)
    anim = "lay";
  else if (walking && c.dig)
    anim = "walk_mine";
  else if (walking)
    anim = "walk";
  else if (c.dig)
    anim = "mine";
  // Sneaking moves the limbs at half speed; lying is still.
  double speed = model->animation_speed;
  // A model at 20 frames per second sneaks at 10; a dead player gets 0 whether sneaking or not.
  if (player.health() <= 0)
    speed = 0;
  else if (c.sneak)
    speed /= 2;
  // Checked first because `player_set_animation` would log a warning on every step for a model
  // without this animation; the previous one plays on instead.
  if (model->animations.count(anim)) player_set_animation(player, anim, speed);
}

void VkrPlayer::player_left(const engine::Player& player) { looks_.erase(player.name()); }

void load_vkr_player(Game& game) {
  game.vkr_player = std::make_unique<VkrPlayer>(game);
  VkrPlayer* facility = game.vkr_player.get();
  engine::Server& s = game.server();
  s.scheduler().on_step([facility, &s](double) {
    for (engine::Player* p : s.players().connected_players()) facility->animate(*p);
  });
  s.hooks().leave.push_back([facility](engine::Player& p, bool) { facility->player_left(p); });
  // The creatures, which load before, seat their riders through the facility.
  if (game.mobs) {
    // The facility is looked up at each call and skipped when absent, unlike in the hooks above,
    // which hold its pointer and rely on it staying in place.
    game.mobs->player_model.set_attached = [&game](engine::Player& p, bool seated) {
      if (game.vkr_player) game.vkr_player->player_attached[p.name()] = seated;
    };
    game.mobs->player_model.set_animation = [&game](engine::Player& p, const std::string& anim,
                                                    double speed) {
      if (game.vkr_player) game.vkr_player->player_set_animation(p, anim, speed);
    };
  }
}

}  // namespace survival
