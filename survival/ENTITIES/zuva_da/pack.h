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
  std::vector<MobSpawn> spawns{};
  std::vector<std::string> old_names{};
  std::string loaded_log{};
  void (*hooks)(Game& game, const std::string& name, MobDef& def) = nullptr;
};

// The definition table, reading the pack's configuration for items, lists and heights.
std::vector<PackKind> pack_kinds(const ZuvaDa& z);

// ---- Projectiles (files named after the kind that shoots them).
// The blaze's fireball (also a dispenser's fire charge).
void register_blaze_projectiles(Game& game);
// The ender dragon's fireball and roar.
void register_enderdragon_projectiles(Game& game);
// The pack's arrow of skeletons, strays and illusioners.
void register_pack_arrow(Game& game);
// The ghast's fireball.
void register_ghast_projectiles(Game& game);
// The shulker's bullet.
void register_shulker_projectiles(Game& game);

// ---- Hooks of the kinds (files named after the kind).
// The llama: riding by its owner, breeding with the hay bale, taming with its other food.
void llama_hooks(Game& game, const std::string& name, MobDef& def);
// Slimes and magma cubes split into the next size when they die.
void split_hooks(Game& game, const std::string& name, MobDef& def);
// The enderman takes and places blocks.
void enderman_hooks(Game& game, const std::string& name, MobDef& def);
// Wolves, cats and parrots: tamed by their food, they sit at their owner's click and join
// their owner when left behind (wolf.cpp).
void pet_hooks(Game& game, const std::string& name, MobDef& def);
// Farm animals: their food makes them ready to breed (pig.cpp).
void feed_hooks(Game& game, const std::string& name, MobDef& def);
// The cow gives milk to an empty bucket.
void cow_hooks(Game& game, const std::string& name, MobDef& def);
// The sheep is shorn with shears.
void sheep_hooks(Game& game, const std::string& name, MobDef& def);
// The evoker summons vexes instead of punching.
void evoker_hooks(Game& game, const std::string& name, MobDef& def);

// ---- The pack's items and the golem checks.
// The totem (which saves its holder from death) and the horse armor.
void register_pack_items(Game& game);
// Fills `zuva_da.tools` with the golem summon checks and adds them to the farming
// package's (iron_golem.cpp).
void register_golem_checks(Game& game);

}  // namespace survival
