// Loading the recipe book: its interface object, the `groups` search filter, the canonical
// compass and clock when their packages are loaded, and the index in the all-loaded hook.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/vkr_clock/vkr_clock.h"
#include "survival/ITEMS/vkr_compass/vkr_compass.h"
#include "survival/game.h"

namespace survival {

VkrCraftguide::VkrCraftguide(engine::Server& server)
    : server_(server), tr_(server.translator("vkr_craftguide")) {
  // The many frames of the compass and the clock are shown as their canonical item.
  if (server.package_loaded("vkr_compass")) stereotypes_["compass"] = vkr_compass::kStereotype;
  if (server.package_loaded("vkr_clock")) stereotypes_["clock"] = vkr_clock::kStereotype;
}

void load_vkr_craftguide(Game& game) {
  engine::Server& s = game.server();
  game.vkr_craftguide = std::make_unique<VkrCraftguide>(s);
  VkrCraftguide& book = *game.vkr_craftguide;
  book.add_search_filter("groups",
                         [&s](const std::string& item, const std::vector<std::string>& groups) {
                           const engine::ItemDef* def = s.registry().item(item);
                           if (!def) return false;
                           for (const std::string& g : groups)
                             if (def->group(g) == 0) return false;
                           return true;
                         });
  s.hooks().all_loaded.push_back([&book] { book.get_init_items(); });
}

}  // namespace survival
