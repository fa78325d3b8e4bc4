// The End in a new world: its land is end stone, and every chorus flower the decorations
// put on it grows into a whole plant while the chunk is generated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/hooks.h"
#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/mapgen.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_end/end_test_support.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;

TEST(EndGeneration, TheEndsLandIsEndStoneWithWholeChorusPlants) {
  std::vector<v3i> notices;
  testing::SurvivalWorldOptions o;
  o.settings = {{"mg_name", "terrain"}};
  // After every package: the chorus hook has run when this hook reads the chunk's notices.
  o.game_package = [&notices](Game& game) {
    game.server().hooks().generated.push_back([&game, &notices](v3i, v3i, uint32_t) {
      engine::GenerationContext* ctx = game.server().mapgen().generation_context();
      if (!ctx || !game.vkr_biomes->deco_id_chorus_plant) return;
      for (const v3i& n : ctx->notices(*game.vkr_biomes->deco_id_chorus_plant))
        notices.push_back(n);
    });
  };
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  // The map generation's core pass found the End's rock at load.
  EXPECT_FALSE(w.world().logged("no block vkr_end:end_stone"));

  // A row of End chunks at the height of the End's land, around the arrival platform.
  std::vector<v3i> chunks;
  for (int x = 100 - 160; x <= 100 + 160; x += 80)
    chunks.push_back(engine::testing::generate_at(s, {x, -26999, 0}));
  const engine::ContentId end_stone = s.registry().content_id(vkr_end::kEndStone);
  int64_t stone = 0, live = 0;
  for (const v3i& minp : chunks)
    for (int z = minp.z; z < minp.z + 80; ++z)
      for (int y = minp.y; y < minp.y + 80; ++y)
        for (int x = minp.x; x < minp.x + 80; ++x) {
          const engine::ContentId id = s.map().get_id({x, y, z});
          stone += id == end_stone;
          live += s.registry().content_name(id) == vkr_end::kChorusFlower;
        }
  EXPECT_GT(stone, 0);
  ASSERT_FALSE(notices.empty());
  for (const v3i& n : notices)
    EXPECT_TRUE(end_testing::is_chorus(s.map().get_block(n + v3i{0, 1, 0}).name))
        << engine::text_of(n);
  // Every flower grew until it became a stem or died.
  EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace survival
