#include "survival/game.h"

#include "survival/CORE/vkr_attached/vkr_attached.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/HUD/vkr_armorbar/vkr_armorbar.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_crafting_table/vkr_crafting_table.h"
#include "survival/ITEMS/vkr_tools/vkr_tools.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_formspec_prepend/vkr_formspec_prepend.h"
#include "survival/PLAYER/grasplook/grasplook.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"

namespace survival {

namespace {

struct PackageRow {
  const char* name;
  const char* folder;  // under the survival/ root
  void (*load)(Game&);
};

// Load order: the world layout first, the shared interfaces before their users, the
// block packages, then the digging-time pass, then the tools and the packages that need
// every item.
constexpr PackageRow kPackages[] = {
    {"vkr_init", "CORE/vkr_init", load_vkr_init},
    {"vkr_util", "CORE/vkr_util", load_vkr_util},
    {"vkr_worlds", "CORE/vkr_worlds", load_vkr_worlds},
    {"vkr_sounds", "CORE/vkr_sounds", load_vkr_sounds},
    {"vkr_loot", "CORE/vkr_loot", load_vkr_loot},
    {"vkr_attached", "CORE/vkr_attached", load_vkr_attached},
    {"pellusk", "HUD/pellusk", load_pellusk},
    // Before every item package: the items take its discard handler as their default.
    {"vkr_item_entity", "ENTITIES/vkr_item_entity", load_vkr_item_entity},
    {"vkr_core", "ITEMS/vkr_core", load_vkr_core},
    {"vkr_crafting_table", "ITEMS/vkr_crafting_table", load_vkr_crafting_table},
    {"vkr_autogroup", "CORE/vkr_autogroup", load_vkr_autogroup},
    {"vkr_tools", "ITEMS/vkr_tools", load_vkr_tools},
    {"vkr_death_messages", "PLAYER/vkr_death_messages", load_vkr_death_messages},
    {"vkr_hunger", "PLAYER/vkr_hunger", load_vkr_hunger},
    // The player model first: the armor registers its model and puts joining players in it.
    {"vkr_player", "PLAYER/vkr_player", load_vkr_player},
    // After the packages whose hot blocks it patches; its record file before its pieces.
    {"gearward", "ITEMS/gearward", load_gearward},
    {"grasplook", "PLAYER/grasplook", load_grasplook},
    {"vkr_armorbar", "HUD/vkr_armorbar", load_vkr_armorbar},
    {"vkr_formspec_prepend", "PLAYER/vkr_formspec_prepend", load_vkr_formspec_prepend},
    // After the armor (its join hook needs the armor mirror) and after every item package
    // (the creative item lists).
    {"vkr_inventory", "PLAYER/vkr_inventory", load_vkr_inventory},
};

}  // namespace

Game::Game() = default;
Game::~Game() = default;

std::filesystem::path Game::default_root() { return QUARRY_SURVIVAL_DIR; }

std::vector<engine::PackageSpec> Game::packages(const std::filesystem::path& root,
                                                const std::string& stop_after) {
  std::vector<engine::PackageSpec> out;
  for (const PackageRow& row : kPackages) {
    auto load = row.load;
    out.push_back({row.name, root / row.folder, [this, load](engine::Server& s) {
                     server_ = &s;
                     load(*this);
                   }});
    if (stop_after == row.name) break;
  }
  return out;
}

}  // namespace survival
