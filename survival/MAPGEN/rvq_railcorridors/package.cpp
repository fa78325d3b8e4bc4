// The corridor package's load: its configuration, its settings, the wood check and the
// generation hook.
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/defs.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/game.h"

namespace survival {

namespace {

// Sets up the corridor generator held in `game`: the object is made first, then its woods,
// settings and height band are filled in, and two server hooks are registered last. Chances become
// whole numbers that the corridor code compares with raw draws. The all_loaded hook sums the wood
// list, while the generated hook passes new chunks to the object. Both hooks keep a reference to
// `game` and look the object up when they run.
constexpr const char* kPrefix = "rvq_railcorridors_";

// A chance setting as the whole number floor(32767 * c); a text that is no number keeps the
// default.
int read_chance(const engine::Settings& s, const char* key, double def) {
  const double c = s.get_number(std::string(kPrefix) + key, def);
  // The default 0.33333 gives 10922.2, kept as 10922. A chance of 1.0 becomes 32767, so a draw of
  // exactly 32767 still fails, while 0 never passes.
  return static_cast<int>(std::floor(32767.0 * c));
}

int read_count(const engine::Settings& s, const char* key, int def) {
  const double v = s.get_number(std::string(kPrefix) + key, def);
  return static_cast<int>(std::floor(v));
}

bool read_flag(const engine::Settings& s, const char* key, bool def) {
  return s.get_bool(std::string(kPrefix) + key, def);
}

}  // namespace

// Has no effect when `vkr_mobspawners` is null.
void RvqRailcorridors::on_construct_spawner(engine::v3i pos) {
  if (!game_.vkr_mobspawners) return;
  SpawnerSettings s;
  s.mob = "zuva_da:cave_spider";
  s.min_light = 0;
  s.max_light = 7;
  game_.vkr_mobspawners->setup_spawner(pos, s);
}

void load_rvq_railcorridors(Game& game) {
  game.rvq_railcorridors = std::make_unique<RvqRailcorridors>(game);
  RvqRailcorridors& rc = *game.rvq_railcorridors;
  engine::Server& server = game.server();

  // The configuration: the wood of a system by generator.
  if (rc.v6) {
    // The chances must total 1000, here 900 + 100, or the all_loaded check below throws.
    rc.nodes.corridor_woods = {{"vkr_core:wood", "vkr_fences:fence", 900},
                               {"vkr_core:darkwood", "vkr_fences:dark_oak_fence", 100}};
  } else {
    engine::Registry& reg = server.registry();
    // Setting this function also switches the sum check off, so its woods can carry chance 0. The
    // lambda holds a reference to the registry, which must outlive it.
    rc.nodes.corridor_woods_function = [&reg](engine::v3i, const std::string& block) {
      if (reg.group_rating(block, "hardened_clay") != 0)
        return RvqRailcorridors::Wood{"vkr_core:darkwood", "vkr_fences:dark_oak_fence", 0};
      return RvqRailcorridors::Wood{"vkr_core:wood", "vkr_fences:fence", 0};
    };
  }
  // The empty name means no spawners, even while place_mob_spawners is true.
  if (!server.package_present("vkr_mobspawners")) rc.nodes.spawner.clear();

  // The settings.
  const engine::Settings& s = server.settings();
  RvqRailcorridors::Settings& st = rc.settings;
  st.probability_railcaves_in_mapchunk =
      read_chance(s, "probability_railcaves_in_mapchunk", 0.33333);
  st.way_min = read_count(s, "way_min", 4);
  st.way_max = read_count(s, "way_max", 7);
  st.probability_torches_in_segment = read_chance(s, "probability_torches_in_segment", 0.5);
  st.probability_up_or_down = read_chance(s, "probability_up_or_down", 0.2);
  st.probability_fork = read_chance(s, "probability_fork", 0.04);
  st.probability_chest = read_chance(s, "probability_chest", 0.05);
  st.probability_cart = read_chance(s, "probability_cart", 0.05);
  st.probability_damage = read_chance(s, "probability_damage", 1.0);
  st.place_cobwebs = read_flag(s, "place_cobwebs", true);
  st.place_mob_spawners = read_flag(s, "place_mob_spawners", true);
  st.chaos = read_flag(s, "chaos", false);

  // The height band.
  const VkrVars& v = *game.vkr_vars;
  rc.height_min = (v.mg_lava ? v.mg_lava_overworld_max : v.mg_bedrock_overworld_max) + 2;
  // Without the worlds object, or when it gives no height for layer 60, the top falls back to 60
  // above mg_overworld_min.
  rc.height_max = static_cast<int32_t>(
      game.vkr_worlds ? game.vkr_worlds->layer_to_y(60).value_or(v.mg_overworld_min + 60)
                      : v.mg_overworld_min + 60);

  // The wood list is checked once every package has loaded, so that a package that changes
  // the configuration after this one is checked too.
  server.hooks().all_loaded.push_back([&game] {
    RvqRailcorridors* r = game.rvq_railcorridors.get();
    if (!r || r->nodes.corridor_woods_function) return;
    int sum = 0;
    // An empty list with no wood function sums to 0 and throws as well.
    for (const RvqRailcorridors::Wood& w : r->nodes.corridor_woods) sum += w.chance;
    if (sum != 1000)
      throw engine::RegistrationError("Rail corridor wood chances add up to " +
                                      std::to_string(sum) +
                                      " per mille! (should be 1000 per mille)");
  });

  server.hooks().generated.push_back([&game](engine::v3i minp, engine::v3i maxp, uint32_t seed) {
    if (game.rvq_railcorridors) game.rvq_railcorridors->generate(minp, maxp, seed);
  });
}

}  // namespace survival
