/*
 * Registers the infested blocks from one table; the blocks differ in name, description, texture
 * and whether caves cut through them, and share everything else. Digging one runs its after_dig
 * callback, which spawns a silverfish at the block's cell unless creative mode is on.
 */
#include "survival/ITEMS/vkr_monster_eggs/vkr_monster_eggs.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kSilverfish = "zuva_da:silverfish";

struct InfestedRow {
  const char* name;  // after "vkr_monster_eggs:monster_egg_"
  const char* description;
  const char* texture;
  bool ground_content;  // caves cut through it as through stone
};

// One row per block. Plain stone alone is ground content, so cave carving spares the cobblestone
// and brick variants.
constexpr InfestedRow kInfested[] = {
    {"stone", "Infested Stone", "default_stone.png", true},
    {"cobble", "Infested Cobblestone", "default_cobble.png", false},
    {"stonebrick", "Infested Stone Bricks", "default_stone_brick.png", false},
    {"stonebrickcracked", "Infested Cracked Stone Bricks", "vkr_core_stonebrick_cracked.png",
     false},
    {"stonebrickmossy", "Infested Mossy Stone Bricks", "vkr_core_stonebrick_mossy.png", false},
    {"stonebrickcarved", "Infested Chiseled Stone Bricks", "vkr_core_stonebrick_carved.png", false},
};

// Builds the definition for one row. The dig callback keeps a reference to game, so game has to
// outlive the registered block.
engine::NodeDef infested(Game& game, const engine::Translator& tr, const InfestedRow& row) {
  engine::NodeDef d;
  d.name = std::string("vkr_monster_eggs:monster_egg_") + row.name;
  d.description = tr(row.description);
  d.tiles = {row.texture};
  d.ground_content = row.ground_content;
  d.groups = {{"dig_immediate", 3}, {"spawns_silverfish", 1}, {"deco_block", 1}};
  d.drop = engine::Drop(std::string());
  d.sounds = VkrSounds::node_sound_stone_defaults();
  vkr_autogroup::kHardness.set(d, 0);
  vkr_autogroup::kBlastResistance.set(d, 3.75);
  doc_items::kLongdesc.set(d, tr("An infested block is a block from which a silverfish will pop "
                                 "out when it is broken. It looks identical to its normal "
                                 "counterpart."));
  // Explosions remove blocks without digging them: only a dig releases the silverfish.
  d.after_dig = [&game](engine::v3i pos, const engine::Node&, const engine::Value&,
                        const engine::ObjectRef&) {
    engine::Server& s = game.server();
    // Read at each dig and not at registration, so the current value of the setting decides. A
    // missing setting counts as survival.
    if (s.settings().get_bool("creative_mode", false)) return;
    s.entities().spawn_entity(engine::v3f(pos), kSilverfish);
  };
  return d;
}

}  // namespace

void load_vkr_monster_eggs(Game& game) {
  // One translator serves all rows. It is used while the definitions are built and is not kept by
  // the callbacks.
  const engine::Translator tr = game.server().translator("vkr_monster_eggs");
  for (const InfestedRow& row : kInfested)
    game.server().registry().register_block(infested(game, tr, row));
}

}  // namespace survival
