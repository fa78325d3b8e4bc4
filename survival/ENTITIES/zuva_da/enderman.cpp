// The enderman picks up blocks of the pack's `enderman_takable` list around it, carries
// them (some as another block, shown with the configured faces) and puts them down again
// elsewhere; only while creatures may change blocks.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

// The block the enderman carries ("" or absent: none); kept with it.
constexpr engine::CustomField<std::string> kTaken{"_taken_node"};
// Time gathered since the last check, in the unit of the dtime passed to do_custom.
constexpr engine::CustomField<double> kHandTimer{"_hand_timer"};
constexpr double kCheckEvery = 1;
constexpr int kChance = 10;  // 1 in kChance per check takes or places a block
constexpr int kReach = 2;

// An entry is either an exact block name or "group:" and a group name, which matches a block with
// any nonzero rating in that group. For "group:soil", substr(6) leaves "soil".
bool takable(const ZuvaDa& z, const engine::NodeDef& def) {
  for (const std::string& entry : z.enderman_takable) {
    if (entry.rfind("group:", 0) == 0) {
      if (def.group(entry.substr(6)) != 0) return true;
    } else if (entry == def.name) {
      return true;
    }
  }
  return false;
}

// The enderman's body texture, then the six faces of the carried block (blank without one).
std::vector<std::string> looks(Game& game, const Mob& m, const std::string& carried) {
  std::vector<std::string> textures{m.base_texture && !m.base_texture->empty()
                                        ? m.base_texture->front()
                                        : std::string("zuva_da_enderman.png")};
  std::vector<std::string> faces(6, "blank.png");
  if (!carried.empty()) {
    const ZuvaDa& z = *game.zuva_da;
    // Looked up by the carried name, so after a swap on taking it is the replacement's name that
    // needs the entry. Its faces are used as they stand.
    if (auto it = z.enderman_block_texture_overrides.find(carried);
        it != z.enderman_block_texture_overrides.end()) {
      faces = it->second;
    } else if (const engine::NodeDef* def = game.server().registry().block(carried)) {
      // The last tile given fills the remaining faces: tiles a, b, c become a, b, c, c, c, c. A
      // block without tiles stays blank.
      std::string last = "blank.png";
      for (size_t i = 0; i < faces.size(); ++i) {
        if (i < def->tiles.size()) last = def->tiles[i];
        faces[i] = last;
      }
    }
  }
  textures.insert(textures.end(), faces.begin(), faces.end());
  return textures;
}

// Sets both the creature's own list and the object's properties, so that the two agree.
void show(Game& game, Mob& m, const std::string& carried) {
  m.textures = looks(game, m, carried);
  m.object->properties().textures = m.textures;
}

// Picks one of 5 x 3 x 5 = 75 cells around `at`, with `at` itself among them.
engine::v3i random_cell(engine::Server& s, engine::v3i at) {
  return at + engine::v3i{static_cast<int>(s.random().next_int(-kReach, kReach)),
                          static_cast<int>(s.random().next_int(-1, 1)),
                          static_cast<int>(s.random().next_int(-kReach, kReach))};
}

// Makes one attempt on one random cell; an unsuitable cell ends it without a second try. Whether
// kTaken is empty decides between taking and placing.
void take_or_place(Game& game, Mob& m) {
  engine::Server& s = game.server();
  if (!game.zuva_da || s.random().next_int(1, kChance) != 1) return;
  const engine::v3i cell = random_cell(s, engine::cell_of(m.object->get_pos()));
  if (s.interact().is_protected(cell, "")) return;
  const std::string carried = kTaken.get(*m.object);
  if (carried.empty()) {
    const engine::Node node = s.map().get_block(cell);
    const engine::NodeDef* def = s.registry().block(node.name);
    if (!def || !takable(*game.zuva_da, *def)) return;
    // The list is checked against the block in the world, but the swapped name is what gets
    // stored, shown, placed and dropped later.
    const auto& swaps = game.zuva_da->enderman_replace_on_take;
    auto swap = swaps.find(node.name);
    const std::string taken = swap == swaps.end() ? node.name : swap->second;
    s.map().remove_block(cell);
    kTaken.set(*m.object, taken);
    show(game, m, taken);
    return;
  }
  if (s.map().get_block(cell).name != "air") return;
  const engine::NodeDef* below =
      s.registry().block(s.map().get_block(cell - engine::v3i{0, 1, 0}).name);
  // Needs a block below that blocks movement, so nothing is put down over air. If the carried name
  // is not registered, the enderman goes on carrying it.
  if (!below || !below->blocks_movement || !s.registry().block(carried)) return;
  s.map().set_block(cell, engine::Node{carried, 0, 0});
  kTaken.erase(*m.object);
  show(game, m, "");
}

}  // namespace

void enderman_hooks(Game& game, const std::string&, MobDef& def) {
  // Adds up dtime until kCheckEvery is reached, then starts again from 0 and drops the excess: 0.9
  // + 0.3 gives a check and a timer of 0, not 0.2.
  def.do_custom = [&game](Mob& m, double dtime) {
    const double timer = kHandTimer.get(*m.object) + dtime;
    if (timer < kCheckEvery) {
      kHandTimer.set(*m.object, timer);
      return true;
    }
    kHandTimer.set(*m.object, 0);
    // An attacking enderman skips its check, and the timer has already been reset, so the next
    // chance comes a full interval later.
    if (game.mobs->mobs_griefing && m.state != "attack") take_or_place(game, m);
    return m.valid();
  };
  // The faces are rebuilt from kTaken on activation, so an enderman that already carries a block
  // shows it again.
  def.after_activate = [&game](Mob& m, const std::string&, double) {
    show(game, m, kTaken.get(*m.object));
  };
  // A carried block falls with the enderman.
  def.on_die = [&game](Mob& m, engine::v3f pos) {
    const std::string carried = kTaken.get(*m.object);
    if (!carried.empty()) game.server().entities().spawn_item(pos, engine::ItemStack(carried));
  };
}

}  // namespace survival
