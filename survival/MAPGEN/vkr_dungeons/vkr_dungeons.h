// Dungeons: small cobblestone rooms carved into every new overworld chunk, each with one to
// five openings, up to two loot chests and a creature spawner in its middle.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/cell_reader.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"

namespace survival {

class Game;

class VkrDungeons {
 public:
  explicit VkrDungeons(Game& game);

  // The loot pools of one chest, drawn one after the other; the fourth only with the "v6"
  // generator.
  static std::vector<LootDefinition> loot_pools(bool v6);
  // The creatures a spawner may get, one entry drawn uniformly.
  static constexpr const char* kSpawnerMobs[] = {"zuva_da:zombie", "zuva_da:zombie",
                                                 "zuva_da:spider", "zuva_da:skeleton"};

  // The generation hook: tries the rooms of the chunk minp..maxp against the map, carves them
  // into a buffer of the box around the rooms built, writes it back once, then sets the
  // chests and spawners on the map.
  void generate(engine::v3i minp, engine::v3i maxp);

  // Where room positions, sizes, floors, chest slots, facings and creatures are drawn from:
  // the general random generator unless a caller puts another one here.
  engine::RandomSource* room_random = nullptr;
  // The seeded loot generator, seeded from the clock at load.
  engine::Pcg32 loot_random;
  // Whether the generator is "v6" (read once at load).
  bool v6 = false;

 private:
  struct Room;
  engine::RandomSource& random();
  // Indexes the movement and ground-content properties by content id (once, when every
  // block is registered).
  void index_blocks();
  bool blocks_movement(engine::ContentId id) const {
    return id < walkable_.size() && walkable_[id];
  }
  bool ground_content(engine::ContentId id) const { return id < ground_.size() && ground_[id]; }
  // Steps 5 to 10 of one attempt; false when the attempt builds nothing.
  bool try_room(const Room& room);
  uint8_t chest_facing(engine::v3i pos);

  Game& game_;
  std::vector<LootDefinition> pools_;
  engine::ContentId cobble_ = engine::kIdAir, mossycobble_ = engine::kIdAir,
                    chest_ = engine::kIdAir;
  std::vector<uint8_t> walkable_, ground_;
  // The cells the attempts look at: the map as it stands, under the cells the chunk's rooms
  // carved so far (by cell key), which go into the map together at the end.
  engine::ContentId id_at(engine::v3i p);
  void carve(engine::v3i p, engine::ContentId id);
  std::unique_ptr<engine::CellReader> cells_;
  std::unordered_map<uint64_t, std::pair<engine::v3i, engine::ContentId>> carved_;
  // What the chunk's rooms leave to set on the map.
  std::vector<engine::v3i> chests_, spawners_;
};

// Creates `game.vkr_dungeons` and registers its generation hook.
void load_vkr_dungeons(Game& game);

}  // namespace survival
