/*
 * Plans the strongholds in rings around the origin and builds each shrine when its chunk is
 * generated. Loading creates the object, plans the list and then adds the hook, so the list is
 * complete before a chunk reaches it. Planning draws everything from one generator seeded by the
 * world, which gives the same list at every start. The hook moves a position inside its chunk,
 * hands it to the structure library and marks the entry, which keeps it from being built twice in
 * one run.
 */
#include "survival/MAPGEN/vkr_strongholds/vkr_strongholds.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/random.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"
#include "survival/game.h"

namespace survival {

using engine::v3i;

namespace {

constexpr const char* kPackage = "vkr_strongholds";

// The rings around the origin, innermost first.
struct Ring {
  int count;
  int64_t min_distance, max_distance;
};
// The order matters: the rings share one random stream, so changing a count here shifts every ring
// after it.
constexpr Ring kRings[] = {
    {3, 1408, 2688},    {6, 4480, 5760},    {10, 7552, 8832},   {15, 10624, 11904},
    {21, 13696, 14976}, {28, 16768, 18048}, {36, 19840, 21120}, {9, 22912, 24192},
};

// How far the shrine reaches to each side of its position in x and z.
constexpr int32_t kShrineReach = 6;

// Moves one coordinate so that the shrine lies inside lo..hi.
int32_t keep_inside(int32_t c, int32_t lo, int32_t hi) {
  // A coordinate that fits exactly stays; one that does not lands one block further in than the
  // tightest fit.
  if (c - kShrineReach < lo) return lo + kShrineReach + 1;
  if (c + kShrineReach > hi) return hi - kShrineReach - 1;
  return c;
}

}  // namespace

VkrStrongholds::VkrStrongholds(Game& game) : game_(game) {}

void VkrStrongholds::init_strongholds() {
  if (initialized_) return;
  initialized_ = true;
  engine::Server& s = game_.server();
  const std::string mg_name = s.generator_setting("mg_name").value_or("");
  // The flag is already set at this point, so a world that stops here stays without strongholds
  // for the whole run.
  if (mg_name == "singlenode" || !game_.vkr_vars) return;
  const bool superflat_classic =
      mg_name == "flat" && s.generator_setting("vkr_superflat_classic").value_or("") == "true";
  const VkrVars& v = *game_.vkr_vars;

  engine::SeededRandom random(static_cast<int64_t>(s.world_seed()));
  constexpr double kTau = 2 * std::numbers::pi;
  for (const Ring& ring : kRings) {
    double angle = random.next() / 32767.0 * kTau;
    for (int n = 0; n < ring.count; ++n) {
      const double distance =
          static_cast<double>(random.next(ring.min_distance, ring.max_distance));
      // Classic superflat draws no height, so the same seed gives other positions there than in a
      // normal world.
      const auto y = static_cast<int32_t>(
          superflat_classic ? v.mg_bedrock_overworld_max + 3
                            : random.next(v.mg_bedrock_overworld_max + 1, v.mg_overworld_min + 48));
      const v3i pos{static_cast<int32_t>(std::lround(std::cos(angle) * distance)), y,
                    static_cast<int32_t>(std::lround(std::sin(angle) * distance))};
      strongholds.push_back({pos, false});
      // Spreads the ring evenly: 3 strongholds lie 120 degrees apart, 9 lie 40 apart.
      angle = std::fmod(angle + kTau / ring.count, kTau);
    }
  }
  // A copy: the registry keeps the planned positions, unbuilt, whatever the list does later.
  if (game_.vkr_structures) game_.vkr_structures->register_structures("stronghold", strongholds);
}

void VkrStrongholds::generate_strongholds(v3i minp, v3i maxp) {
  for (vkr_structures::StructureEntry& entry : strongholds) {
    if (entry.generated) continue;
    const v3i p = entry.pos;
    // Tests the planned position with both corners included; the move below stays within the same
    // chunk.
    if (p.x < minp.x || p.x > maxp.x || p.y < minp.y || p.y > maxp.y || p.z < minp.z ||
        p.z > maxp.z)
      continue;
    entry.pos = {keep_inside(p.x, minp.x, maxp.x), p.y, keep_inside(p.z, minp.z, maxp.z)};
    if (game_.vkr_structures) game_.vkr_structures->call_struct(entry.pos, "end_portal_shrine");
    // Set whatever the library returns, so each entry gets one attempt per run.
    entry.generated = true;
  }
}

void load_vkr_strongholds(Game& game) {
  engine::Server& s = game.server();
  const LoadTimer timer(s);
  game.vkr_strongholds = std::make_unique<VkrStrongholds>(game);
  game.vkr_strongholds->init_strongholds();
  // After the core pass, whose write-back would overwrite the shrine.
  s.hooks().generated.push_back([&game](v3i minp, v3i maxp, uint32_t) {
    // The hook holds the game by reference, so the game must outlive it.
    if (game.vkr_strongholds) game.vkr_strongholds->generate_strongholds(minp, maxp);
  });
  s.log().action(timer.line(kPackage));
}

}  // namespace survival
