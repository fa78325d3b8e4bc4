/*
 * Derives the world's vertical layout from the generator settings and stores it on the game,
 * together with the shared form strings. Classic superflat causes most of the differences: it
 * moves the overworld's bottom and thins the bedrock and lava bands. The End's top and the realm
 * barrier hang from the overworld's bottom, while the Nether keeps fixed outer bounds.
 */
#include "survival/CORE/vkr_init/vkr_init.h"

#include "engine/core/settings.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kOfficialHeight = 256;

// The classic-superflat layout: the flat generator with vkr_superflat_classic "true".
bool classic_superflat(const engine::Server& s) {
  return s.generator_setting("mg_name").value_or("") == "flat" &&
         s.generator_setting("vkr_superflat_classic").value_or("") == "true";
}

}  // namespace

VkrVars VkrVars::compute(const engine::Server& s) {
  VkrVars v;
  v.gui_slots = "slotcolors[#9990;#FFF7;#FFF0;#000;#FFF]";
  v.gui_nonbg = v.gui_slots;
  v.gui_bg = "backdrop[#080808BB;true]";
  v.gui_bg_img = "";
  v.inventory_header = v.gui_bg;

  const bool flat = s.generator_setting("mg_name").value_or("") == "flat";
  const bool superflat = classic_superflat(s);
  int overworld_bottom = -62;
  if (superflat) {
    double g = 8;
    if (auto text = s.generator_setting("mgflat_ground_level"))
      g = engine::Settings::parse_number(*text).value_or(8);
    // Rounding down before the cast matters for negative levels: -0.5 becomes -1 and the bottom
    // -4, where the cast alone would cut towards 0. Level 8 gives 5.
    overworld_bottom = static_cast<int>(std::floor(g)) - 3;
  }
  const int o = overworld_bottom;
  v.mg_overworld_min = o;
  v.mg_overworld_max = 31000;
  v.mg_overworld_max_official = o + kOfficialHeight;
  v.mg_bedrock_overworld_min = o;
  v.mg_bedrock_overworld_max = superflat ? o : o + 4;
  v.mg_lava_overworld_max = superflat ? o : o + 10;
  v.mg_lava = !superflat;
  v.mg_bedrock_is_rough = !superflat;

  v.mg_nether_min = -29067;
  v.mg_nether_max = v.mg_nether_min + 128;
  v.mg_bedrock_nether_bottom_min = v.mg_nether_min;
  v.mg_bedrock_nether_bottom_max = superflat ? v.mg_nether_min : v.mg_nether_min + 4;
  v.mg_bedrock_nether_top_min = superflat ? v.mg_nether_max : v.mg_nether_max - 4;
  v.mg_bedrock_nether_top_max = v.mg_nether_max;
  v.mg_lava_nether_max = superflat ? v.mg_nether_min + 2 : v.mg_nether_min + 31;
  if (flat) {
    // Needs the Nether limits set above. Plain flat starts from the lava limit, -29036 + 4 =
    // -29032 for the floor; superflat starts from the bedrock, -29067 + 4 = -29063.
    const int base = superflat ? v.mg_bedrock_nether_bottom_max : v.mg_lava_nether_max;
    v.mg_flat_nether_floor = base + 4;
    v.mg_flat_nether_ceiling = base + 52;
  }

  v.mg_end_min = -27073;
  v.mg_end_max_official = v.mg_end_min + kOfficialHeight;
  v.mg_end_max = o - 2000;
  v.mg_end_platform_pos = {100, v.mg_end_min + 74, 0};
  v.mg_realm_barrier_overworld_end_min = v.mg_end_max - 11;
  v.mg_realm_barrier_overworld_end_max = v.mg_end_max;
  return v;
}

void load_vkr_init(Game& game) {
  engine::Server& s = game.server();
  game.vkr_vars = std::make_unique<VkrVars>(VkrVars::compute(s));
  s.registry().set_default_stack_max(engine::ItemKind::Block, 64);
  s.registry().set_default_stack_max(engine::ItemKind::Craft, 64);
  // VkrLoot::fill_inventory picks its slots with this generator, so the picks depend on the second
  // the world was started.
  s.random().seed(s.clock().wall_clock_seconds());
}

}  // namespace survival
