// The creature framework package: its settings, the name tag item and the peaceful-mode
// join line.
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

#include <algorithm>
#include <cmath>

#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/game.h"

namespace survival {

namespace {

// Copies the settings into plain fields once, so a setting changed later does not reach them. The
// second argument of each getter is the value used when the setting is absent.
void read_settings(engine::Server& s, Mobs& mobs) {
  engine::Settings& set = s.settings();
  mobs.enable_damage = s.damage_enabled();
  mobs.mobs_spawn = set.get_bool("mobs_spawn", true);
  mobs.only_peaceful_mobs = set.get_bool("only_peaceful_mobs", false);
  mobs.mobs_disable_blood = set.get_bool("mobs_disable_blood", false);
  mobs.mobs_drop_items = set.get_bool("mobs_drop_items", true);
  mobs.mobs_griefing = set.get_bool("mobs_griefing", true);
  mobs.creative_mode = set.get_bool("creative_mode", false);
  mobs.mobs_spawn_protected = set.get_bool("mobs_spawn_protected", true);
  mobs.mob_difficulty = set.get_number("mob_difficulty", 1.0);
  mobs.max_objects_per_block = set.get_number("max_objects_per_block", 99);
  mobs.mobs_spawn_chance = set.get_number("mobs_spawn_chance", 2.5);
  // The wider of the two ranges counts, in map blocks of 16 nodes: the defaults 4 and 3 give 4,
  // hence a radius of 64.
  const double range = std::max(set.get_number("active_object_send_range_blocks", 4),
                                set.get_number("active_block_range", 3));
  mobs.count_radius = 16 * range;
  // The alias is resolved first because each game names its own dirt. When it leads to no
  // registered block, fallback_node keeps its initial name.
  if (const engine::NodeDef* dirt = s.registry().block(s.registry().resolve_alias("mapgen_dirt")))
    mobs.fallback_node = dirt->name;
}

void register_nametag(engine::Server& s) {
  const engine::Translator tr = s.translator("vkr_mobs");
  engine::ItemDef tag;
  tag.name = "vkr_mobs:nametag";
  tag.description = tr("Name Tag");
  tag.inventory_image = "mobs_nametag.png";
  tag.wield_image = "mobs_nametag.png";
  tag.stack_max = 64;
  tag.groups = {{"tool", 1}};
  // The help texts are attached while the definition is still local; it is moved into the registry
  // below and must not be used after that.
  doc_items::kLongdesc.set(tag, tr("A name tag is an item to name a mob."));
  doc_items::kUsagehelp.set(
      tag, tr("Before you use the name tag, you need to set a name at an anvil. Then you can use "
              "the name tag to name a mob. This uses up the name tag."));
  s.registry().register_craft_item(std::move(tag));
  // Lets items and recipes that use the older name resolve to the same tag.
  s.registry().register_alias("mobs:nametag", "vkr_mobs:nametag");
}

}  // namespace

// The order matters: game.mobs must exist before the settings are read into it, and the peaceful
// check below needs those settings. The callbacks keep references to the game and the server, so
// both must outlive them.
void load_vkr_mobs(Game& game) {
  engine::Server& s = game.server();
  game.mobs = std::make_unique<Mobs>(game);
  Mobs& mobs = *game.mobs;
  read_settings(s, mobs);
  // Spawn eggs change a spawner's creature through the spawner package, which loads before.
  if (game.vkr_mobspawners)
    mobs.setup_spawner = [&game](engine::v3i pos, const std::string& mob) {
      // A fresh record each time, so everything but the creature takes the spawner's defaults.
      SpawnerSettings settings;
      settings.mob = mob;
      game.vkr_mobspawners->setup_spawner(pos, settings);
    };
  // Tested once at load: without the setting no join hook exists at all, and with it every joining
  // player gets the line.
  if (mobs.only_peaceful_mobs) {
    s.hooks().join.push_back([&s](engine::Player& p, std::optional<double>) {
      const engine::Translator tr = s.translator("vkr_mobs");
      s.screens().send_chat(p.name(), tr("Peaceful mode active! No monsters will spawn."));
    });
  }
  mobs.register_unseat_hooks();
  register_nametag(s);
  s.log().action("[mobs] loaded");
}

}  // namespace survival
