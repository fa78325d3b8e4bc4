// Abandoned mine corridors: hollow dirt rooms in the underground of new map chunks, from
// which corridor lines run out, turn, slope and fork, furnished with supports, rails, torches,
// chests, carts, cobwebs and cave-spider spawners.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/noise.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"

namespace engine {
class CellReader;
}

namespace survival {

class Game;

class RvqRailcorridors {
 public:
  explicit RvqRailcorridors(Game& game);
  ~RvqRailcorridors();

  // ---- Game configuration.
  struct Wood {
    std::string wood, post;
    int chance = 0;  // per mille, in the "v6" list
  };
  struct Nodes {
    std::string dirt = "vkr_core:dirt";
    std::string chest = "vkr_chests:chest";
    std::string rail = "vkr_minecarts:rail";
    std::string torch_floor = "vkr_torches:torch";
    std::string torch_wall = "vkr_torches:torch_wall";
    std::string cobweb = "vkr_core:cobweb";           // "": no cobwebs
    std::string spawner = "vkr_mobspawners:spawner";  // "": no spawners
    // The wood list of the "v6" generator; empty when the wood function decides.
    std::vector<Wood> corridor_woods;
    // The wood and post for the block at a system's start (every other generator).
    std::function<Wood(engine::v3i pos, const std::string& block)> corridor_woods_function;
  };
  Nodes nodes;
  // The cart entity kinds that may stand on side rails; empty: no side rails, no carts.
  std::vector<std::string> carts = {"vkr_minecarts:minecart"};
  // A confirmed cart (does nothing in this game).
  std::function<void(engine::v3i pos, const engine::ObjectRef& cart)> on_construct_cart;
  // Sets a freshly placed spawner up for cave spiders in light 0 to 7.
  void on_construct_spawner(engine::v3i pos);
  // Does nothing; nothing calls it.
  void get_default_treasure(engine::RandomSource&) {}
  // The item strings of one corridor chest, drawn with the given generator.
  std::vector<std::string> get_treasures(engine::RandomSource& pr) const;
  // The loot pools of a chest; the fifth only with the "v6" generator.
  static std::vector<LootDefinition> treasure_pools(bool v6);

  // ---- Settings, read once at load. Chances are kept as floor(32767 * c); a chance test
  // passes when a raw draw (0 ... 32767) is below its value.
  struct Settings {
    int probability_railcaves_in_mapchunk = 10922;
    int way_min = 4, way_max = 7;
    int probability_torches_in_segment = 16383;
    int probability_up_or_down = 6553;
    int probability_fork = 1310;
    int probability_chest = 1638;
    int probability_cart = 1638;
    int probability_damage = 32767;
    bool place_cobwebs = true;
    bool place_mob_spawners = true;
    bool chaos = false;
  };
  Settings settings;
  // The height band of corridor systems (-50 ... -2 in a normal world).
  int32_t height_min = 0, height_max = 0;
  bool v6 = false;

  // Bounds on forking: a fork makes lines one level deeper than its own, and a system
  // holds at most this many lines (its first corridors included).
  static constexpr int kMaxForkDepth = 8;
  static constexpr int kMaxLinesPerSystem = 100;

  // ---- Generation.
  // The generation hook: the chunk's generators, the chance test and up to 10 tries.
  void generate(engine::v3i minp, engine::v3i maxp, uint32_t chunk_seed);

  // What one corridor section is asked to build (the arguments of create_corridor_section).
  enum class SectionMark { Middle, First, Final };
  struct Section {
    engine::v3i waypoint;
    int axis = 0;       // 0 x, 2 z
    bool sign = false;  // true: the negative direction
    bool slopes = false, slope_announced = false, previous_sloped = false, up = false;
    Wood wood;
    SectionMark mark = SectionMark::Middle;
    int damage = 0;
    bool spawner_placed = false;
  };
  struct SectionResult {
    std::optional<engine::v3i> next;  // absent: not dug completely, the line ends
    bool spawner_placed = false;
  };
  // Builds one section: digs, furnishes, and hands on the next waypoint.
  SectionResult create_corridor_section(const Section& section);
  // A test seam: when set, sections are built by this instead (the layout alone).
  std::function<SectionResult(const Section&)> section_builder;
  // A test seam: when set, the draws of the corridor generator come from here.
  engine::RandomSource* corridor_random_override = nullptr;

  // Builds four wooden pillars of the given height around q (a crossing).
  void WoodBulk(engine::v3i q, int height, const std::string& wood);
  // Adds the carts of the cart list and empties it.
  void spawn_carts();

  // ---- Block tests (cells of the live map).
  bool IsGround(engine::v3i p);
  bool IsRailSurface(engine::v3i p);
  // Whether a platform is needed at q, and whether the cell below q is a falling block.
  std::pair<bool, bool> NeedsPlatform(engine::v3i q);
  bool SetNodeIfCanBuild(engine::v3i p, const std::string& block, uint8_t state = 0,
                         bool check_above = false, bool can_replace_rail = false);

  // The box of the last dirt room (bounds included).
  engine::v3i room_min{0, 0, 0}, room_max{-1, -1, -1};
  bool in_dirt_room(engine::v3i p) const {
    return p.x >= room_min.x && p.x <= room_max.x && p.y >= room_min.y && p.y <= room_max.y &&
           p.z >= room_min.z && p.z <= room_max.z;
  }
  struct CartEntry {
    engine::v3i pos;
    int kind = 1;  // 1-based index into `carts`
  };
  std::vector<CartEntry> cart_list;

 private:
  struct Props;
  struct Line;
  struct Build;

  // The per-chunk generators.
  void make_generators(uint32_t chunk_seed);
  bool chance(int value) { return corridor_random().next(0, 32767) < value; }
  engine::RandomSource& corridor_random() {
    return corridor_random_override ? *corridor_random_override : *corridor_;
  }

  std::optional<engine::v3i> create_corridor_system(engine::v3i start);
  void create_dirt_room(engine::v3i p, int size, int height, int dirt_mode, bool decorated);
  void create_corridor_line(engine::v3i waypoint, int axis, bool sign, int length, const Wood& wood,
                            int damage, bool spawner_placed, int depth);

  // Section building.
  bool Cube(engine::v3i c, int r, engine::ContentId fill, bool air_only, engine::ContentId wood,
            engine::ContentId post);
  void Platform(engine::v3i p, int r, engine::ContentId block);
  void WoodSupport(engine::v3i p, engine::ContentId wood, engine::ContentId post, bool torches,
                   int axis);
  bool PlaceRail(engine::v3i p, int damage);
  bool PlaceChest(engine::v3i p, uint8_t facing);
  bool TryPlaceCobweb(engine::v3i p, bool check, engine::v3i side);
  std::pair<bool, int> dig_corridor_section(engine::v3i start, engine::v3i dig, int n,
                                            engine::ContentId wood, engine::ContentId post,
                                            bool previous_sloped);
  bool set_id(engine::v3i p, engine::ContentId id, uint8_t state = 0, bool check_above = false,
              bool can_replace_rail = false);

  // Block properties by content id, indexed once every block is registered.
  void index_blocks();
  engine::ContentId id_at(engine::v3i p);
  engine::ContentId id_of(const std::string& name);

  Game& game_;
  std::unique_ptr<Props> props_;
  std::unique_ptr<engine::CellReader> reader_;
  std::unique_ptr<engine::RandomSource> corridor_, room_, cart_, treasure_;
  engine::Noise3D major_, minor_;
  std::vector<LootDefinition> pools_;
  // The current system's line budget and whether each bound was logged.
  int lines_left_ = 0;
  bool depth_logged_ = false, lines_logged_ = false;
};

// Creates `game.rvq_railcorridors` (the configuration and settings, checking the wood
// chances) and registers its generation hook.
void load_rvq_railcorridors(Game& game);

}  // namespace survival
