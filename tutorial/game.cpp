#include "tutorial/game.h"

#include "tutorial/areas/areas.h"
#include "tutorial/castle/castle.h"
#include "tutorial/cottages/cottages.h"
#include "tutorial/creative/creative.h"
#include "tutorial/default/default.h"
#include "tutorial/ombrith/ombrith.h"
#include "tutorial/qmu/qmu.h"
#include "tutorial/supplemental/supplemental.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

struct PackageRow {
  const char* name;
  const char* folder;  // under the tutorial/ root
  void (*load)(Game&);
};

// Load order: the base package first (its table, constants and sound functions are used
// by every package that registers blocks), then the packages that call it.
constexpr PackageRow kPackages[] = {
    {"default", "default", load_default},
    // The castle's named areas, which the world loader asks about.
    {"areas", "areas", load_areas},
    // The progress record, dialogs, info signs and crafting examples.
    {"tutorial", "tutorial", load_tutorial},
    // The creative inventory, which replaces the base bare hand in creative mode.
    {"creative", "creative", load_creative},
    // The castle's decorative blocks.
    {"castle", "castle", load_castle},
    {"cottages", "cottages", load_cottages},
    {"ombrith", "ombrith", load_ombrith},
    // The background music, before the loudspeaker that switches it.
    {"qmu", "qmu", load_qmu},
    {"supplemental", "supplemental", load_supplemental},
};

}  // namespace

Game::Game() = default;
Game::~Game() = default;

std::filesystem::path Game::default_root() { return QUARRY_TUTORIAL_DIR; }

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

}  // namespace tutorial
