// Setting up the creative inventory: the per-player creative lists (an endless source in
// creative mode), the shared trash, the records made at join, the place hook that keeps
// placed stacks and the drop handling that sends a dug block's drops to the digger.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_inventory/creative.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/game.h"

namespace survival {

namespace {

// The creative list: moves inside it in creative mode, no puts, and takes that leave
// the slot as it was.
engine::StandaloneCallbacks creative_list_callbacks(engine::Server& s) {
  engine::StandaloneCallbacks cb;
  cb.allow_move = [&s](engine::Inventory&, const std::string&, int, const std::string&, int,
                       int count,
                       const engine::ObjectRef&) { return s.creative_mode() ? count : 0; };
  cb.allow_put = [](engine::Inventory&, const std::string&, int, const engine::ItemStack&,
                    const engine::ObjectRef&) { return 0; };
  cb.allow_take = [&s](engine::Inventory&, const std::string&, int, const engine::ItemStack&,
                       const engine::ObjectRef&) { return s.creative_mode() ? -1 : 0; };
  return cb;
}

// The trash: a put in creative mode takes the whole stack, which is gone at once.
engine::StandaloneCallbacks trash_callbacks(engine::Server& s) {
  engine::StandaloneCallbacks cb;
  cb.allow_put = [&s](engine::Inventory&, const std::string&, int, const engine::ItemStack& stack,
                      const engine::ObjectRef&) {
    return s.creative_mode() ? stack.get_count() : 0;
  };
  cb.on_put = [](engine::Inventory& inv, const std::string& list, int i, const engine::ItemStack&,
                 const engine::ObjectRef&) { inv.set_stack(list, i, engine::ItemStack()); };
  return cb;
}

}  // namespace

std::string CreativeInventory::creative_list_name(const std::string& player) {
  return "creative_" + player;
}

CreativeRecord* CreativeInventory::record(const std::string& player) {
  auto it = records_.find(player);
  return it == records_.end() ? nullptr : &it->second;
}

void CreativeInventory::fill(engine::Player& player, const std::vector<std::string>& items) {
  engine::Inventory* inv =
      game_.server().inventories().standalone_inventory(creative_list_name(player.name()));
  if (!inv) return;
  std::vector<engine::ItemStack> stacks;
  stacks.reserve(items.size());
  for (const std::string& name : items) stacks.emplace_back(name);
  // The list is sized to the items: an existing list keeps its size otherwise.
  inv->set_size("main", static_cast<int>(stacks.size()));
  inv->set_list("main", stacks);
}

int CreativeInventory::creative_list_size(const engine::Player& player) const {
  const engine::Inventory* inv =
      game_.server().inventories().standalone_inventory(creative_list_name(player.name()));
  return inv ? inv->get_size("main") : 0;
}

void CreativeInventory::on_join(engine::Player& player) {
  engine::Server& s = game_.server();
  // A later join of the same run starts over on the search page, as the screen does.
  records_[player.name()] = CreativeRecord{};
  s.inventories().create_standalone_inventory(creative_list_name(player.name()),
                                              creative_list_callbacks(s), player.name());
  fill(player, list("all"));
  set_creative_formspec(player, 0, 1, std::nullopt, "nix", "");
}

bool CreativeInventory::keeps_placed_stack(const engine::ItemStack& stack) const {
  return game_.server().registry().group_rating(stack.get_name(), "shulker_box") == 0;
}

void CreativeInventory::drop_handling(const engine::DigOutcome& dig) {
  engine::Player* player = engine::player_of(dig.digger);
  if (!player) return;
  const engine::Registry& reg = game_.server().registry();
  engine::Inventory& inv = player->inventory();
  for (const std::string& text : dig.drops) {
    const engine::ItemStack stack = reg.make_stack(text);
    if (stack.is_empty()) continue;
    // What does not fit is lost: the player can take any amount from the creative list.
    if (!inv.contains_item("main", stack, true)) inv.add_item(reg, "main", stack);
  }
}

void load_creative_inventory(Game& game) {
  engine::Server& s = game.server();
  VkrInventory& inventory = *game.vkr_inventory;
  inventory.set_creative(std::make_unique<CreativeInventory>(game));
  CreativeInventory& creative = *inventory.creative();

  // Every item is registered once all packages have loaded, whatever the load order.
  s.hooks().all_loaded.push_back([&creative, &s] { creative.build_lists(s.registry()); });
  engine::Inventory& trash =
      s.inventories().create_standalone_inventory(CreativeInventory::kTrash, trash_callbacks(s));
  trash.set_size("main", 1);

  s.hooks().place_block.push_back(
      [&creative](engine::v3i, const engine::Node&, const engine::ObjectRef&, const engine::Node&,
                  const engine::ItemStack& stack,
                  const engine::PointedThing&) { return creative.keeps_placed_stack(stack); });
  // Takes the place of the dropped-item package's drop handling (the engine logs it).
  s.interact().set_drop_handler(
      [&creative](const engine::DigOutcome& dig) { creative.drop_handling(dig); });
  s.hooks().join.push_back(
      [&creative](engine::Player& p, std::optional<double>) { creative.on_join(p); });
  s.hooks().form_submit.push_back(
      [&creative](engine::Player& p, const std::string& form, const engine::Fields& fields) {
        creative.on_fields(p, form, fields);
      });
}

}  // namespace survival
