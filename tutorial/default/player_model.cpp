// The player model facility: registered models, each player's model, textures and
// playing animation, the per-step animation choice, and the join and leave hooks that
// put every player into the character model.
#include "tutorial/default/player_model.h"

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

// Used when neither the caller nor the model gives a speed.
constexpr double kDefaultSpeed = 30;
constexpr const char* kCharacter = "character.b3d";

PlayerModelDef character() {
  PlayerModelDef def;
  def.animation_speed = 30;
  def.textures = {"character.png"};
  // First and last frame of each animation. The keys are the names animate() asks for; it does not
  // ask for "sit". The join hook repeats four of these ranges for the player's own view, so they
  // must change together.
  def.animations = {{"stand", {0, 79}},   {"lay", {162, 166}},       {"walk", {168, 187}},
                    {"mine", {189, 198}}, {"walk_mine", {200, 219}}, {"sit", {81, 160}}};
  return def;
}

}  // namespace

// Registering a name again replaces the earlier definition.
void Default::player_register_model(const std::string& name, PlayerModelDef def) {
  registered_player_models[name] = std::move(def);
}

// Null when the player has no look, no model yet, or a model name that is not registered. The
// pointer leads into the registered table, not to a copy.
const PlayerModelDef* Default::model_of(const std::string& player) const {
  auto look = looks_.find(player);
  if (look == looks_.end() || !look->second.model) return nullptr;
  auto it = registered_player_models.find(*look->second.model);
  return it == registered_player_models.end() ? nullptr : &it->second;
}

PlayerAnimation Default::player_get_animation(const engine::Player& player) const {
  auto it = looks_.find(player.name());
  if (it == looks_.end()) return {};
  return {it->second.model, it->second.textures, it->second.animation};
}

// Setting the model a player already has changes nothing, so the running animation is not
// restarted.
void Default::player_set_model(engine::Player& player, const std::string& model_name) {
  Look& look = looks_[player.name()];
  engine::ObjectProperties& props = player.properties();
  auto it = registered_player_models.find(model_name);
  if (it == registered_player_models.end()) {
    props.textures = {"player.png", "player_back.png"};
    props.visual = "upright";
    // The unknown name is remembered, but model_of finds no definition for it, so these flat
    // pictures are not animated.
    look.model = model_name;
    return;
  }
  if (look.model == model_name) return;
  const PlayerModelDef& model = it->second;
  props.mesh = model_name;
  // Textures set for the player take precedence over the model's own.
  props.textures = look.textures ? *look.textures : model.textures;
  props.visual = "mesh";
  props.visual_size = model.visual_size.value_or(engine::v3f{1, 1, 1});
  // Must come before player_set_animation, which finds the frame ranges through this name. The
  // animation is cleared because "stand" may also be the old model's current one, and an equal
  // name would be skipped.
  look.model = model_name;
  // A new model starts its own standing animation.
  look.animation.reset();
  player_set_animation(player, "stand");
}

void Default::player_set_textures(engine::Player& player,
                                  const std::optional<std::vector<std::string>>& textures) {
  // Creates the look if needed, so textures can be set before a model and are picked up by
  // player_set_model.
  Look& look = looks_[player.name()];
  look.textures = textures;
  // Passing none forgets the player's own textures but leaves the shown ones until another model
  // is set.
  if (textures) player.properties().textures = *textures;
}

void Default::player_set_animation(engine::Player& player, const std::string& anim_name,
                                   std::optional<double> speed) {
  auto look = looks_.find(player.name());
  // An equal name returns even when the speed differs; a caller that wants a new speed must first
  // clear the stored animation, as animate() does.
  if (look == looks_.end() || look->second.animation == anim_name) return;
  const PlayerModelDef* model = model_of(player.name());
  if (!model) return;
  auto range = model->animations.find(anim_name);
  if (range == model->animations.end()) return;
  // Recorded only after the range is found, so an unknown name leaves the current animation
  // playing.
  look->second.animation = anim_name;
  engine::Animation a;
  a.from = range->second.x;
  a.to = range->second.y;
  a.speed = speed.value_or(model->animation_speed.value_or(kDefaultSpeed));
  a.blend = 0;
  player.set_animation(a);
}

// Runs for every connected player on every step, and relies on player_set_animation to skip an
// unchanged choice.
void Default::animate(engine::Player& player) {
  const PlayerModelDef* model = model_of(player.name());
  if (!model) return;
  auto attached = player_attached.find(player.name());
  // An attached player keeps whatever animation was set elsewhere. A missing entry counts as not
  // attached.
  if (attached != player_attached.end() && attached->second) return;
  const engine::Controls& c = player.controls();
  const double model_speed = model->animation_speed.value_or(kDefaultSpeed);
  const double speed = c.sneak ? model_speed / 2 : model_speed;
  const bool walking = c.up || c.down || c.left || c.right;
  // Tested first, so a dead player lies down whatever keys are held.
  if (player.health() <= 0) {
    player_set_animation(player, "lay");
  } else if (walking) {
    // A change of sneak while walking plays the walk again at the new speed.
    auto seen = walk_sneaking_.find(player.name());
    // At speed 30, pressing sneak while walking finds false stored against true now, clears the
    // animation and restarts "walk" at 15. On the next step both agree and nothing is sent.
    if (seen == walk_sneaking_.end() || seen->second != c.sneak) {
      looks_[player.name()].animation.reset();
      walk_sneaking_[player.name()] = c.sneak;
    }
    player_set_animation(player, c.dig ? "walk_mine" : "walk", speed);
  } else if (c.dig) {
    // No speed is passed, so digging in place runs at the model's full speed even when sneaking.
    player_set_animation(player, "mine");
  } else {
    player_set_animation(player, "stand", speed);
  }
}

// Without this, a returning player would still be recorded as having the model, and
// player_set_model would return before setting up the new properties.
void Default::player_left(const engine::Player& player) { looks_.erase(player.name()); }

void register_player_model(Game& game) {
  // The hooks below keep this plain pointer, so game.default_ must be set before this call and
  // outlive the server's use of them.
  Default* d = game.default_.get();
  engine::Server& s = game.server();
  d->player_register_model(kCharacter, character());
  s.hooks().join.push_back([d, &s](engine::Player& p, std::optional<double>) {
    d->player_attached[p.name()] = false;
    d->player_set_model(p, kCharacter);
    // Stand, walk, mine and walk-and-mine frames, then the speed, matching character().
    p.set_own_view_animation({{0, 79}, {168, 187}, {189, 198}, {200, 219}, 30});
    // In creative mode the inventory form is left alone here.
    if (!s.creative_mode()) s.screens().set_inventory_form(p, d->gui_suvival_form);
    s.screens().set_hotbar_background(p, "gui_hotbar.png");
    s.screens().set_hotbar_selection(p, "gui_hotbar_selected.png");
  });
  s.hooks().leave.push_back([d](engine::Player& p, bool) { d->player_left(p); });
  s.scheduler().on_step([d, &s](double) {
    for (engine::Player* p : s.players().connected_players()) d->animate(*p);
  });
}

}  // namespace tutorial
