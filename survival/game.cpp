#include "survival/game.h"

#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_tools/vkr_tools.h"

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
    {"vkr_worlds", "CORE/vkr_worlds", load_vkr_worlds},
    {"vkr_sounds", "CORE/vkr_sounds", load_vkr_sounds},
    {"vkr_loot", "CORE/vkr_loot", load_vkr_loot},
    {"vkr_core", "ITEMS/vkr_core", load_vkr_core},
    {"vkr_autogroup", "CORE/vkr_autogroup", load_vkr_autogroup},
    {"vkr_tools", "ITEMS/vkr_tools", load_vkr_tools},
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
