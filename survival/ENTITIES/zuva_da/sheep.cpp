// The sheep: shears take its wool (one to three blocks) and wear by the configured amount;
// it grows the wool back by grazing; its food makes it ready to breed.
#include <string>

#include "engine/core/item_stack.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

void sheep_hooks(Game& game, const std::string&, MobDef& def) {
  def.on_rightclick = [&game](Mob& m, engine::Player& clicker) {
    const ZuvaDa& z = *game.zuva_da;
    engine::ItemStack held = clicker.wielded();
    if (held.get_name() != z.item("shears") || m.child() || m.gotten) {
      game.mobs->feed_tame(m, clicker, 1, true, false);
      return;
    }
    engine::Server& s = game.server();
    m.gotten = true;
    if (!m.def->gotten_texture.empty()) {
      m.textures = m.def->gotten_texture.front();
      m.object->properties().textures = m.textures;
    }
    const engine::v3f pos = m.object->get_pos() + engine::v3f{0, 0.5, 0};
    const auto wool = s.random().next_int(1, 3);
    s.entities().spawn_item(pos, engine::ItemStack(z.item("wool_white"), static_cast<int>(wool)));
    engine::SoundParams params;
    params.pos = pos;
    params.distance = 8;
    s.screens().play_sound({.name = "vkr_tools_shears_cut", .gain = 0.5}, params);
    if (!game.mobs->is_creative(clicker.name())) {
      held.add_wear(z.misc.shears_wear);
      clicker.set_wielded(held);
    }
  };
}

}  // namespace survival
