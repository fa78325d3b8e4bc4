// Nether lava: copies of the ordinary lava blocks as registered when this package loads,
// flowing farther and without help entries of their own.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_nether/blocks.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kNetherLavaRange = 7;

engine::NodeDef nether_copy(Game& game, const char* lava, const char* name,
                            const char* description) {
  engine::Server& s = game.server();
  const engine::NodeDef* base = s.registry().block(lava);
  if (!base) throw engine::RegistrationError(std::string("[vkr_nether] nether lava needs ") + lava);
  engine::NodeDef def = *base;
  def.custom = base->custom.deep_copy();
  def.name = name;
  def.description = s.translator("vkr_nether")(description);
  def.liquid.source = vkr_nether::kNetherLavaSource;
  def.liquid.flowing = vkr_nether::kNetherLavaFlowing;
  def.liquid.range = kNetherLavaRange;
  // Both open the ordinary lava's help entry.
  doc_items::kCreateEntry.set(def, false);
  doc_items::kEntryName.erase(def);
  doc_items::kLongdesc.erase(def);
  doc_items::kUsagehelp.erase(def);
  return def;
}

}  // namespace

void register_nether_lava(Game& game) {
  engine::Registry& reg = game.server().registry();
  reg.register_block(
      nether_copy(game, kLavaSource, vkr_nether::kNetherLavaSource, "Nether Lava Source"));
  reg.register_block(
      nether_copy(game, kLavaFlowing, vkr_nether::kNetherLavaFlowing, "Flowing Nether Lava"));
}

}  // namespace survival
