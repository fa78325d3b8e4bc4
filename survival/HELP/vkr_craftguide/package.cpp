// Loading the recipe book: its interface object, the `groups` search filter, the canonical
// compass and clock when their packages are loaded, the index in the all-loaded hook, the
// player hooks, the answer to the screen and, in progressive mode, the filter and the poll.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/vkr_clock/vkr_clock_fields.h"
#include "survival/ITEMS/vkr_compass/vkr_compass_fields.h"
#include "survival/ITEMS/vkr_furnaces/vkr_furnaces.h"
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
  // The furnace form's button (its package loads before) opens the book.
  if (game.vkr_furnaces)
    game.vkr_furnaces->show_recipe_book = [&game](const std::string& player) {
      if (game.vkr_craftguide) game.vkr_craftguide->show(player);
    };
  book.add_search_filter("groups",
                         [&s](const std::string& item, const std::vector<std::string>& groups) {
                           const engine::ItemDef* def = s.registry().item(item);
                           if (!def) return false;
                           for (const std::string& g : groups)
                             if (def->group(g) == 0) return false;
                           return true;
                         });
  s.hooks().all_loaded.push_back([&book] { book.get_init_items(); });

  book.progressive_ = s.settings().get_bool(vkr_craftguide::kProgressiveSetting, true);
  if (book.progressive_) {
    book.add_recipe_filter(vkr_craftguide::kProgressiveFilter,
                           [&book](const BookRecipes& recipes, const std::string& player) {
                             return book.progressive_filter(recipes, player);
                           });
    book.poll_new_items();
    book.schedule_poll();
  }
  s.hooks().join.push_back(
      [&book](engine::Player& player, std::optional<double>) { book.init_data(player); });
  s.hooks().leave.push_back([&book](engine::Player& player, bool) {
    book.save_meta(player);
    book.drop_record(player.name());
  });
  s.hooks().shutdown.push_back([&book, &s] {
    for (engine::Player* player : s.players().connected_players()) book.save_meta(*player);
  });
  s.hooks().form_submit.push_back(
      [&book](engine::Player& player, const std::string& form, const engine::Fields& fields) {
        if (form == vkr_craftguide::kFormName)
          book.on_receive_fields(player, fields);
        else if (fields.count(vkr_craftguide::kInventoryButton))
          book.show(player.name());
      });
}

}  // namespace survival
