// The package's load, the guards of the creative lists and the trash, the join hook and
// the answers to the screen's buttons, tabs and page turns.
#include "tutorial/creative/creative.h"

#include <charconv>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "tutorial/creative/creative_mode.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

// A creative list: an endless source in creative mode that nothing is put into.
engine::StandaloneCallbacks list_callbacks(engine::Server& s, const std::string& player) {
  engine::StandaloneCallbacks cb;
  cb.allow_put = [](engine::Inventory&, const std::string&, int, const engine::ItemStack&,
                    const engine::ObjectRef&) { return 0; };
  cb.allow_move = [&s](engine::Inventory&, const std::string&, int, const std::string&, int,
                       int count,
                       const engine::ObjectRef&) { return s.creative_mode() ? count : 0; };
  // -1: the taken stack stays in the list.
  cb.allow_take = [&s](engine::Inventory&, const std::string&, int, const engine::ItemStack&,
                       const engine::ObjectRef&) { return s.creative_mode() ? -1 : 0; };
  cb.on_take = [&s, player](engine::Inventory&, const std::string&, int,
                            const engine::ItemStack& stack, const engine::ObjectRef&) {
    s.log().action(player + " takes \"" + stack.get_name() + "\" from creative inventory");
  };
  return cb;
}

// The trash: takes whole stacks in creative mode and destroys them at once.
engine::StandaloneCallbacks trash_callbacks(engine::Server& s) {
  engine::StandaloneCallbacks cb;
  cb.allow_put = [&s](engine::Inventory&, const std::string&, int, const engine::ItemStack& stack,
                      const engine::ObjectRef&) {
    return s.creative_mode() ? stack.get_count() : 0;
  };
  cb.allow_take = [](engine::Inventory&, const std::string&, int, const engine::ItemStack&,
                     const engine::ObjectRef&) { return 0; };
  cb.allow_move = [](engine::Inventory&, const std::string&, int, const std::string&, int, int,
                     const engine::ObjectRef&) { return 0; };
  cb.on_put = [](engine::Inventory& inv, const std::string& list, int i, const engine::ItemStack&,
                 const engine::ObjectRef&) { inv.set_stack(list, i, engine::ItemStack()); };
  return cb;
}

}  // namespace

const CreativeRecord* Creative::record(const std::string& player) const {
  auto it = records_.find(player);
  return it == records_.end() ? nullptr : &it->second;
}

void Creative::init_creative_inventory(engine::Player& player) {
  engine::Server& s = game_.server();
  // A later join of the same run starts over: the stored filter goes with the old record.
  records_[player.name()] = CreativeRecord{};
  s.inventories().create_standalone_inventory(inventory_name(player.name()),
                                              list_callbacks(s, player.name()), player.name());
  update_creative_inventory(player.name(), "", kTabAll);
}

void Creative::on_join(engine::Player& player) {
  if (!game_.server().creative_mode()) return;
  init_creative_inventory(player);
  set_creative_formspec(player, 0, 1, kTabAll);
}

void Creative::on_form_submit(engine::Player& player, const std::string& form_name,
                              const engine::Fields& fields) {
  engine::Server& s = game_.server();
  if (!form_name.empty() || !s.creative_mode()) return;
  auto rec = records_.find(player.name());
  // A player who joined outside creative mode has no creative list to show.
  if (rec == records_.end()) return;
  const CreativeScreenState now = read_back(s.screens().inventory_form(player), player.name());
  auto has = [&fields](const char* field) { return fields.count(field) > 0; };

  if (has("quit")) {
    if (now.tab == kTabCrafting) set_crafting_formspec(player);
    return;
  }
  if (has("creative_tabs")) {
    // The engine passes only tab numbers of the header.
    const std::string& value = fields.at("creative_tabs");
    int tab = 0;
    std::from_chars(value.data(), value.data() + value.size(), tab);
    if (tab == kTabCrafting) {
      set_crafting_formspec(player);
      return;
    }
    update_creative_inventory(player.name(), now.filter, tab);
    set_creative_formspec(player, 0, 1, tab);
    return;
  }
  if (has("creative_clear")) {
    rec->second.filter = "";
    update_creative_inventory(player.name(), "", now.tab);
    set_creative_formspec(player, 0, 1, now.tab);
    return;
  }
  if (has("creative_search")) {
    auto typed = fields.find("creative_filter");
    std::string filter = typed == fields.end() ? "" : typed->second;
    for (char& c : filter)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    rec->second.filter = filter;
    update_creative_inventory(player.name(), filter, now.tab);
    set_creative_formspec(player, 0, 1, now.tab);
    return;
  }
  int start_i = now.start_i;
  if (has("creative_prev")) start_i = turn_page(start_i, rec->second.size, false);
  if (has("creative_next")) start_i = turn_page(start_i, rec->second.size, true);
  set_creative_formspec(player, start_i, start_i / kPageSize + 1, now.tab);
}

void load_creative(Game& game) {
  engine::Server& s = game.server();
  game.creative = std::make_unique<Creative>(game);
  Creative& creative = *game.creative;
  // The trash exists in every mode; its guard reads the mode at each put.
  s.inventories()
      .create_standalone_inventory(Creative::kTrash, trash_callbacks(s))
      .set_size("main", 1);
  s.hooks().join.push_back(
      [&creative](engine::Player& p, std::optional<double>) { creative.on_join(p); });
  s.hooks().form_submit.push_back(
      [&creative](engine::Player& p, const std::string& name, const engine::Fields& fields) {
        creative.on_form_submit(p, name, fields);
      });
  if (s.creative_mode()) register_creative_mode(game);
}

}  // namespace tutorial
