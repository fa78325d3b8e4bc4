// The record file of the armor package: the settings file, the player model, and the hooks
// that keep the armor records.
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kModel = "gearward_character.b3d";

struct AnimationRow {
  const char* name;
  double first, last;
};

// First and last frame of each animation in the model file; the ranges do not overlap.
constexpr AnimationRow kAnimations[] = {
    {"stand", 0, 79},   {"sit", 81, 160},   {"lay", 162, 166},
    {"walk", 168, 187}, {"mine", 189, 198}, {"walk_mine", 200, 219},
};

void register_player_model(Game& game) {
  // Without the player model service there is nowhere to register; the join handler makes the same
  // check before it sets the model.
  if (!game.vkr_player) return;
  ModelDef model;
  model.animation_speed = 30;
  // The order is fixed: skin, armor, wielded item. The last two start out transparent.
  model.textures = {"character.png", "gearward_trans.png", "gearward_trans.png"};
  for (const AnimationRow& row : kAnimations) model.animations[row.name] = {row.first, row.last};
  game.vkr_player->player_register_model(kModel, std::move(model));
}

}  // namespace

const char* armor_model_name() { return kModel; }

// The settings must be read before the hooks are registered, because register_armor_step reads the
// fire settings immediately to decide which blocks to change. If the package has no folder, an
// empty path is passed on.
void load_armor_records(Game& game) {
  engine::Server& s = game.server();
  const std::optional<std::filesystem::path> folder = s.package_path("gearward");
  game.armor->config = read_armor_config(s, folder.value_or(std::filesystem::path()));
  register_player_model(game);
  register_armor_join(game);
  register_armor_damage(game);
  register_armor_step(game);
  register_armor_death(game);
}

}  // namespace survival
