// Slimes and magma cubes: a big or small one that dies splits into two to four of the next
// size; the tiny ones split no further.
#include <string>

#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

struct Split {
  const char* kind;
  const char* into;
};

constexpr Split kSplits[] = {
    {"zuva_da:slime_big", "zuva_da:slime_small"},
    {"zuva_da:slime_small", "zuva_da:slime_tiny"},
    {"zuva_da:magma_cube_big", "zuva_da:magma_cube_small"},
    {"zuva_da:magma_cube_small", "zuva_da:magma_cube_tiny"},
};

constexpr int kFewest = 2, kMost = 4;
constexpr double kSpread = 0.5;

}  // namespace

void split_hooks(Game& game, const std::string& name, MobDef& def) {
  std::string into;
  for (const Split& row : kSplits)
    if (name == row.kind) into = row.into;
  if (into.empty()) return;
  def.on_die = [&game, into](Mob&, engine::v3f pos) {
    engine::Server& s = game.server();
    const auto n = s.random().next_int(kFewest, kMost);
    for (int64_t i = 0; i < n; ++i) {
      const double dx = (static_cast<double>(s.random().next_int(0, 10)) / 10 - 0.5) * kSpread;
      const double dz = (static_cast<double>(s.random().next_int(0, 10)) / 10 - 0.5) * kSpread;
      s.entities().spawn_entity(pos + engine::v3f{dx, 0.5, dz}, into);
    }
  };
}

}  // namespace survival
