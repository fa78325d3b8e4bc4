// The cow: an empty bucket used on an adult cow becomes a milk bucket; its food makes it
// ready to breed.
#include <string>

#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

void cow_hooks(Game& game, const std::string&, MobDef& def) {
  def.on_rightclick = [&game](Mob& m, engine::Player& clicker) {
    const ZuvaDa& z = *game.zuva_da;
    engine::ItemStack held = clicker.wielded();
    if (held.get_name() != z.item("bucket") || m.child()) {
      game.mobs->feed_tame(m, clicker, 1, true, false);
      return;
    }
    const engine::ItemStack milk(z.item("milk"));
    // A single bucket becomes the milk; from a stack one is taken and the milk goes into
    // the main list, or to the ground when there is no room. Creative players keep their
    // empty bucket and get the milk besides.
    const bool creative = game.mobs->is_creative(clicker.name());
    if (held.get_count() == 1 && !creative) {
      clicker.set_wielded(milk);
      return;
    }
    if (!creative) {
      held.take(1);
      clicker.set_wielded(held);
    }
    const engine::ItemStack left =
        clicker.inventory().add_item(game.server().registry(), "main", milk);
    if (!left.is_empty()) game.server().entities().spawn_item(clicker.get_pos(), left);
  };
}

}  // namespace survival
