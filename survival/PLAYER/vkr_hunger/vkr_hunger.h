// Hunger, saturation and exhaustion: the three values of every player in player metadata,
// raised by the player's actions, shown on the "hunger" bar; the regeneration and
// starvation that they drive; eating every food, and the food poisonings it starts.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "engine/core/random.h"
#include "engine/core/text.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

class VkrHunger {
 public:
  // Exhaustion of each action and the threshold at which a point is taken.
  static constexpr double EXHAUST_DIG = 5;
  static constexpr double EXHAUST_JUMP = 50;
  static constexpr double EXHAUST_SPRINT_JUMP = 200;
  static constexpr double EXHAUST_ATTACK = 100;
  static constexpr double EXHAUST_SWIM = 10;
  static constexpr double EXHAUST_SPRINT = 100;
  static constexpr double EXHAUST_DAMAGE = 100;
  static constexpr double EXHAUST_REGEN = 6000;
  static constexpr double EXHAUST_LVL = 4000;
  static constexpr double SATURATION_INIT = 5;
  static constexpr double HUNGER_MAX = 20;

  // Player metadata keys.
  static constexpr const char* kHungerKey = "vkr_hunger:hunger";
  static constexpr const char* kSaturationKey = "vkr_hunger:saturation";
  static constexpr const char* kExhaustionKey = "vkr_hunger:exhaustion";

  // The normal looks of the "hunger" bar and the debug "exhaustion" bar.
  static constexpr const char* kHungerIcon = "vkr_hunger_icon.png";
  static constexpr const char* kHungerBgicon = "vkr_hunger_bgicon.png";
  static constexpr const char* kHungerBar = "vkr_hunger_bar.png";
  static constexpr const char* kExhaustionBar = "vkr_hunger_bar_exhaustion.png";

  VkrHunger(Game& game, bool active);

  // On only when damage was on at start; fixed for the run.
  const bool active;
  // Debug mode (setting `vkr_hunger_debug`, read only when hunger is on): the
  // "saturation" and "exhaustion" bars.
  bool debug = false;

  // Per player name, not saved: the wall-clock second of the last meal (-1 after join and
  // respawn), and the running poisonings that deal damage and that add exhaustion.
  std::map<std::string, double> last_eat;
  std::map<std::string, int> poison_damage, poison_hunger;

  // The food record of a food: its values replace those its eat handler passes.
  struct FoodRecord {
    double saturation = 0;               // food points added
    std::string replace;                 // item given back, "" for none
    std::optional<double> poisontime;    // seconds; absent: no poisoning
    double poison = 0, exhaust = 0;      // per second of the poisoning
    std::optional<double> poisonchance;  // percent; absent: always
  };
  std::map<std::string, FoodRecord> registered_foods;
  // The poison draws, seeded from the wall clock at load and shared by all players.
  engine::Pcg32 poison_random;

  // The poisoned looks of the "health" bar.
  static constexpr const char* kHealthPoisonIcon = "pellusk_icon_health_poison.png";
  static constexpr const char* kHealthPoisonBar = "pellusk_bar_health_poison.png";

  using EatFunction =
      std::function<engine::ItemStack(engine::ItemStack stack, const engine::ObjectRef& eater,
                                      const engine::PointedThing& pointed)>;
  // The game's eat procedure (replaces the platform's): the pointed block's right-click
  // handler first, the 2 s delay and the full-stomach rule, the meal, the eat hooks.
  engine::ItemStack eat_procedure(double hp_change, const std::string& replace_with,
                                  engine::ItemStack stack, const engine::ObjectRef& user,
                                  const engine::PointedThing& pointed);
  // Eats without the delay and full-stomach tests (the food record first). NaN food points
  // eat as 1 with an error line.
  engine::ItemStack eat(double hp_change, const std::string& replace_with_item,
                        engine::ItemStack itemstack, const engine::ObjectRef& user,
                        const engine::PointedThing& pointed);
  EatFunction item_eat(double hunger_change, std::string replace_with_item,
                       std::optional<double> poisontime, double poison, double exhaust,
                       std::optional<double> poisonchance);
  // Stores a food record (nothing while hunger is off).
  void register_food(const std::string& name, double hunger_change,
                     const std::string& replace_with_item = "",
                     std::optional<double> poisontime = std::nullopt, double poison = 0,
                     double exhaust = 0, std::optional<double> poisonchance = std::nullopt);

  // Gives each empty metadata key its new-player value ("20", "5", "0").
  void init_player(engine::Player& player);
  // The stored values (20, 5, 0 when unreadable, and always while hunger is off).
  double get_hunger(const engine::Player& player) const;
  double get_saturation(const engine::Player& player) const;
  double get_exhaustion(const engine::Player& player) const;
  // Each limits the value to its range and stores it (false while hunger is off).
  bool set_hunger(engine::Player& player, double hunger, bool update_hudbar = true);
  bool set_saturation(engine::Player& player, double saturation, bool update_hudbar = true);
  bool set_exhaustion(engine::Player& player, double exhaustion, bool update_hudbar = true);
  // Adds exhaustion; reaching the threshold starts again from 0 and takes a saturation
  // point, or a food point when the saturation is used up. False for a name not online.
  bool exhaust(const std::string& playername, double increase);
  // Raises the saturation, at most to the hunger.
  bool saturate(const std::string& playername, double increase, bool update_hudbar = true);
  // The debug bars (nothing outside debug mode).
  void update_saturation_hud(engine::Player& player, std::optional<double> saturation,
                             std::optional<double> hunger = std::nullopt);
  void update_exhaustion_hud(engine::Player& player, double exhaustion);

  // Ends every poisoning of the player and gives the bars their normal looks.
  void stop_poison(engine::Player& player);
  void reset_bars_poison_damage(engine::Player& player);
  void reset_bars_poison_hunger(engine::Player& player);

  // The regeneration and starvation check of every connected player.
  void regeneration_check();
  // The per-step callback: a check at every eighth half-second mark.
  void step(double dtime);

  const engine::Translator& translator() const { return tr_; }

 private:
  void start_poison(engine::Player& player, double poisontime, double poison, double exhaust,
                    std::optional<double> poisonchance);
  void poison_tick(double tick, double total, double elapsed, double damage, double exhaust,
                   const std::string& playername);
  double read_value(const engine::Player& player, const char* key, double fallback) const;
  void write_value(engine::Player& player, const char* key, double value);

  Game& game_;
  engine::Translator tr_;
  double time_sum_ = 0;
  int marks_ = 1;
};

void load_vkr_hunger(Game& game);

}  // namespace survival
