// The creature pack's definition table (one row per kind) and the kind-specific hooks and
// projectiles that its rows name, each in a file named after its kind.
#pragma once

#include <string>
#include <vector>

#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/zuva_da/zuva_da.h"

namespace survival {

// One creature kind of the pack: its definition, its spawn egg, its natural spawn rules
// (their names are the kind's), the older names that turn into it, the line logged with
// `log_mods` once it is registered, and the hooks that give it its own behaviour.
struct PackKind {
  std::string name;
  MobDef def;
  std::string egg;   // the spawn egg's description
  std::string icon;  // the spawn egg's image
  std::vector<MobSpawn> spawns;
  std::vector<std::string> old_names;
  std::string loaded_log;
  void (*hooks)(Game& game, MobDef& def) = nullptr;
};

// The definition table, reading the pack's configuration for items, lists and heights.
std::vector<PackKind> pack_kinds(const ZuvaDa& z);

// ---- Hooks and projectiles (files named after the kind).
// The blaze's fireball (also a dispenser's fire charge).
void register_blaze_projectiles(Game& game);
// The ender dragon's fireball and roar.
void register_enderdragon_projectiles(Game& game);
// The llama: riding by its owner, breeding with the hay bale, taming with its other food.
void llama_hooks(Game& game, MobDef& def);

}  // namespace survival
