// The creature framework: the creature definition, the entity kind it becomes, each
// creature's own values, its life cycle and step loop, and the movement and sense
// primitives every creature is built from.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "engine/core/value.h"
#include "engine/map/cell_reader.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs_fields.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt_fields.h"

namespace engine {
class Entity;
class Object;
class Player;
class Server;
struct NodeDef;
struct MoveResult;
}  // namespace engine

namespace survival {

class Game;
struct Mob;

// One drop entry: drops with chance 1 in `chance`, between min and max items.
struct MobDrop {
  std::string name;
  std::optional<int> chance;  // required
  int min = 1;
  int max = 1;
};

// The sound table of a creature kind; "" plays nothing.
struct MobSounds {
  std::string random{}, damage{}, death{}, jump{}, attack{}, shoot_attack{}, fuse{}, explode{};
  double distance = 10;
  double base_pitch = 1;
};

// One animation of the animation table: frame range, speed (0: the table's normal speed)
// and whether it loops.
struct MobAnimation {
  double start = 0, end = 0;
  double speed = 0;
  bool loop = true;
};

// What a blast handler hands back: whether the object was removed, whether the blast's own
// damage is skipped, and the items it leaves.
struct BlastResult {
  bool removed = false;
  bool no_damage = true;
  std::vector<engine::ItemStack> drops;
};

// One grazing rule of the list form: what is eaten (block names or "group:" entries), what
// it becomes and the height of the eaten block relative to the creature.
struct MobReplace {
  std::vector<std::string> what;
  std::string with;
  double y_offset = 0;
};

// The creature definition given to register_mob; after registration the shared record of
// the kind, with the derived values filled in (health bounds and damage scaled by
// `mob_difficulty`, `rotate` in radians, the selection box). Keys read here take their
// default when not given, so an explicit 0 stays 0.
struct MobDef {
  double stepheight = 1.1;
  std::string type{};         // "monster", "animal", "npc"
  std::string attack_type{};  // "dogfight", "shoot", "dogshoot", "explode"
  bool fly = false;
  std::vector<std::string> fly_in{"air"};
  std::string owner{};
  std::string order{};  // "stand", "follow"
  std::string spawn_small_alternative{};
  double jump_height = 4;
  std::string drawtype{};
  double rotate = 0;  // degrees as given, radians once registered
  double lifetimer = 57.73;
  double hp_min = 5;
  double hp_max = 10;
  engine::Box collisionbox{{-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}};
  std::optional<engine::Box> selectionbox{};  // absent: the collision box
  std::string visual{};
  engine::v3f visual_size{1, 1, 1};
  std::string mesh{};
  bool makes_footstep_sound = false;
  double view_range = 16;
  double walk_velocity = 1;
  double run_velocity = 2;
  double damage = 0;
  double light_damage = 0, sunlight_damage = 0, water_damage = 0, lava_damage = 0;
  bool suffocation = true;
  double fall_damage = 1;  // 1: takes fall damage
  double fall_speed = -10;
  std::vector<MobDrop> drops{};
  double armor = 100;
  std::string arrow{};
  std::optional<double> shoot_interval{};
  MobSounds sounds{};
  // Without a table no animation is ever set.
  std::optional<std::map<std::string, MobAnimation>> animation{};
  double animation_speed_normal = 0;
  std::vector<std::string> follow{};
  bool jump = true;
  double walk_chance = 50;
  bool attacks_monsters = false;
  bool group_attack = false;
  std::vector<std::string> group_attack_kinds{};
  bool passive = false;
  bool knock_back = true;
  int blood_amount = 5;
  std::vector<std::string> blood_texture{"mobs_blood.png"};
  double shoot_offset = 0;
  double floats = 1;
  double reach = 3;
  // Texture sets; one is drawn at the first activation. Required.
  std::vector<std::vector<std::string>> textures{};
  std::vector<std::vector<std::string>> child_texture{};
  std::vector<std::vector<std::string>> gotten_texture{};
  std::string gotten_mesh{};
  bool docile_by_day = false;
  double fear_height = 0;
  bool runaway = false;
  int pathfinding = 0;
  std::vector<std::pair<std::string, std::optional<double>>> immune_to{};
  std::optional<double> explosion_radius{}, explosion_damage_radius{};
  double explosion_timer = 3;
  bool allow_fuse_reset = true;
  bool stop_to_explode = true;
  bool double_melee_attack = false;
  int dogshoot_switch = 0;
  double dogshoot_count_max = 5;
  std::optional<double> dogshoot_count2_max{};  // absent: dogshoot_count_max
  bool attack_animals = false;
  std::vector<std::string> specific_attack{}, runaway_from{};
  bool owner_loyal = false;
  bool ignores_nametag = false;
  double rain_damage = 0;
  int glow = 0;
  bool can_despawn = true;
  bool child = false;
  std::string nametag{};

  // Grazing: with chance 1 in `replace_rate` per environment check the block at the
  // creature's position raised by `replace_offset` that matches `replace_what` (names or
  // "group:" entries) becomes `replace_with`. A non-empty `replace_list` is used instead:
  // one of its rules is drawn per check.
  std::optional<int> replace_rate{};
  std::vector<std::string> replace_what{};
  std::string replace_with{};
  double replace_offset = 0;
  std::vector<MobReplace> replace_list{};

  // Hooks.
  std::function<void(Mob&, engine::v3f pos)> on_die{};
  // Absent: the default blast handler (Mobs::default_on_blast).
  std::function<BlastResult(Mob&, double damage)> on_blast{};
  std::function<bool(Mob&, double dtime)> do_custom{};
  // Replaces the melee punch of an attack (creature, target position).
  std::function<void(Mob&, engine::v3f target_pos)> custom_attack{};
  std::function<void(Mob&, engine::Player& clicker)> on_rightclick{};
  std::function<bool(Mob&)> on_spawn{};
  std::function<void(Mob&, const std::string& saved_data, double seconds_away)> after_activate{};
  // A false result ends the punch handling.
  std::function<bool(Mob&, const engine::ObjectRef& hitter, double time_from_last_punch,
                     const engine::ToolProfile& profile, engine::v3f dir)>
      do_punch{};
  // Grazing at pos, eating the block `what` (the matching entry) for `with`; false keeps
  // the block.
  std::function<bool(Mob&, engine::v3f pos, const std::string& what, const std::string& with)>
      on_replace{};
  // Before a birth, with both parents; false: no child.
  std::function<bool(Mob& parent, Mob& other)> on_breed{};
  // A child has grown up (instead of the hop that keeps it out of the ground).
  std::function<void(Mob&)> on_grown{};

  // Keys the framework does not read (a pack's own); kept with the kind.
  engine::Value extra{};
};

// The path-finding state of a chasing creature; new at every activation.
struct MobPath {
  std::optional<std::vector<engine::v3i>> way;  // the path found last; absent after an attack
  engine::v3f lastpos{0, 0, 0};
  bool stuck = false;  // never set: the chase always runs
  bool following = false;
  double stuck_timer = 0;
};

// The definition of a creature projectile kind (register_arrow). A launcher creates the
// entity, sets its field "switch" to 1 and gives it a velocity; a launching creature also
// sets "owner_id" to its identity text (Mobs::identity), so that it is never hit by it.
struct ArrowDef {
  std::string visual;
  engine::v3f visual_size{1, 1, 1};
  std::vector<std::string> textures;
  double velocity = 1;  // blocks per second; read by the launcher
  std::function<void(engine::Entity& arrow, engine::Player& player)> hit_player;
  std::function<void(engine::Entity& arrow, const engine::ObjectRef& creature)> hit_mob;
  // The block's item name, for a block that blocks movement.
  std::function<void(engine::Entity& arrow, engine::v3f pos, const std::string& node)> hit_node;
  bool drop = false;  // a block hit leaves an item named like the entity
  int tail = 0;       // 1: a trail particle every step (with a tail texture)
  std::string tail_texture;
  double tail_size = 5;
  double expire = 0.25;
  int glow = 0;
  std::optional<double> rotate;  // turns toward its movement when given
  std::string owner_id;          // starting value of the field
  std::function<void(engine::Entity& arrow, const std::string& saved_data, double seconds_away)>
      on_activate;
  // Replaces the whole default step.
  std::function<void(engine::Entity& arrow, double dtime)> on_step;
};

// One spawn rule: the creature, the blocks it spawns on and the neighbours one of which
// must touch them, the light and height bands of the spawn cell (ends included), the
// seconds between runs, the 1-in-N chance before scaling, the most creatures of the kind
// allowed around, the time of day (absent: any; true: by day; false: by night) and a hook
// run after a spawn. As a record for `Mobs::spawn`, the missing values take these defaults.
struct MobSpawn {
  std::string name{};
  std::vector<std::string> nodes{"group:soil", "group:stone"};
  std::vector<std::string> neighbors{"air"};
  int min_light = 0;
  int max_light = 15;
  double interval = 30;
  double chance = 5000;
  int active_object_count = 1;
  int min_height = -31000;
  int max_height = 31000;
  std::optional<bool> day_toggle{};
  std::function<void(Mob&, engine::v3f pos)> on_spawn{};
};

// One creature: its object and its own values. A value that is unset here comes from the
// kind's definition; only these values are saved.
struct Mob {
  engine::Entity* object = nullptr;
  std::shared_ptr<const MobDef> def;

  // Behaviour state and timers.
  std::string state = "stand";  // "stand", "walk", "runaway", "attack", "flop", "die"
  double timer = 0;
  double env_damage_timer = 0;
  double pause_timer = 0;
  double health = 0;  // 0: not drawn yet
  double time_of_day = 0.5;
  double runaway_timer = 0;
  double dogshoot_count = 0;
  bool facing_fence = false;
  bool tamed = false, horny = false, gotten = false;
  double hornytimer = 0;
  int food = 0;

  // Looks chosen at the first activation and the current ones.
  std::optional<std::vector<std::string>> base_texture;
  std::string base_mesh;
  engine::v3f base_size{1, 1, 1};
  engine::Box base_colbox;
  std::optional<engine::Box> base_selbox;
  std::vector<std::string> textures;
  std::string mesh;
  engine::v3f visual_size{1, 1, 1};
  engine::Box collisionbox;
  engine::Box selectionbox;

  double old_y = 0;
  double old_health = 0;
  std::string standing_in;
  double jump_sound_cooloff = 0;
  double opinion_sound_cooloff = 0;
  std::string nametag;
  bool on_spawn_run = false;
  // Target and followed object; never saved.
  std::weak_ptr<engine::Object> attack, following;
  double target_yaw = 0;
  int delay = 0;  // smooth-turn steps left
  int jump_count = 0;
  std::string animation_current;  // the animation playing, "" at every activation
  bool dead = false;              // the death has run; later death checks are skipped
  bool drops_dropped = false;     // the drops fell (once)
  bool v_start = false;           // the fuse burns
  double blinktimer = 0;
  bool blinkstatus = false;  // the brightened look is on
  int dogshoot_switch = 0;   // the current mode of "dogshoot": 1 shoot, 2 melee, 0 none
  MobPath path;

  // Definition keys this creature has its own value of.
  std::optional<std::string> owner_own, order_own;
  std::optional<bool> child_own, passive_own;
  std::optional<double> rotate_own;

  const std::string& owner() const { return owner_own ? *owner_own : def->owner; }
  const std::string& order() const { return order_own ? *order_own : def->order; }
  bool child() const { return child_own ? *child_own : def->child; }
  bool passive() const { return passive_own ? *passive_own : def->passive; }
  double rotate() const { return rotate_own ? *rotate_own : def->rotate; }
  bool valid() const;

  // Riding. The kind sets the values without a default; all but the driver are saved.
  std::weak_ptr<engine::Object> driver;
  std::optional<engine::v3f> driver_attach_at;   // seat, tenths of a block
  std::optional<engine::v3f> driver_eye_offset;  // first-person eye offset, tenths
  std::optional<engine::v3f> driver_scale;       // the rider's visual size (x, y)
  std::optional<engine::v3f> player_rotation;    // degrees; y 90: the model faces sideways
  double v = 0;                                  // signed forward speed
  std::optional<double> accel, max_speed_forward, max_speed_reverse;
  std::optional<int> terrain_type;
  double lava_counter = 0;
};

class Mobs {
 public:
  explicit Mobs(Game& game);
  ~Mobs();

  // Settings, read once at load.
  bool enable_damage = false;
  bool mobs_spawn = true;
  bool only_peaceful_mobs = false;
  bool mobs_disable_blood = false;
  bool mobs_drop_items = true;
  bool mobs_griefing = true;
  bool creative_mode = false;
  bool mobs_spawn_protected = true;
  double mob_difficulty = 1.0;
  double max_objects_per_block = 99;
  double mobs_spawn_chance = 2.5;
  double count_radius = 64;

  // Entity names of every registered creature kind.
  std::map<std::string, bool> spawning_mobs;
  // Players that creatures never target, follow or flee.
  std::map<std::string, bool> invis;
  // The block standing in for unloaded or unregistered cells and the block creatures build
  // with.
  std::string fallback_node = "vkr_core:dirt";

  // Registers the creature kind `name`. A definition without textures, or with a drop
  // entry without a chance, stops the start (engine::RegistrationError).
  void register_mob(const std::string& name, MobDef def);
  // The registered definition of a kind (null for a name that is not a creature kind).
  std::shared_ptr<const MobDef> definition(const std::string& name) const;

  // The creature of an object (null for any other object or a removed creature).
  Mob* creature(const engine::Object& object) const;
  Mob* creature(uint32_t object_id) const;
  // Creatures of `name` and all creatures within the counting radius of pos.
  std::pair<int, int> count_mobs(engine::v3f pos, const std::string& name);
  // The setting `creative_mode` at load, or the player has the privilege `creative`.
  bool is_creative(const std::string& player_name) const;

  // ---- Spawning (spawning.cpp).
  // Registers one timed block rule that spawns `name` (nothing with `mobs_spawn` off); the
  // server setting named after the creature ("chance" or "chance,limit") replaces the
  // chance and the limit, and a chance of 0 registers nothing.
  void spawn_specific(const std::string& name, const std::vector<std::string>& nodes,
                      const std::vector<std::string>& neighbors, int min_light, int max_light,
                      double interval, double chance, int aoc, int min_height, int max_height,
                      std::optional<bool> day_toggle,
                      std::function<void(Mob&, engine::v3f pos)> on_spawn = {});
  void spawn(MobSpawn def);
  // The older form: `max_light` before `min_light`, neighbour "air", every 30 s, from
  // height -31000.
  void register_spawn(const std::string& name, const std::vector<std::string>& nodes, int max_light,
                      int min_light, double chance, int active_object_count, int max_height,
                      std::optional<bool> day_toggle);
  // Asked before every spawn of a rule with the matched block's position, the block and
  // the creature's name; true refuses. Empty: every spawn is allowed.
  std::function<bool(engine::v3i pos, const engine::Node& node, const std::string& name)>
      spawn_abm_check;

  // ---- Movement and senses.
  void mob_sound(Mob& m, const std::string& sound, bool is_opinion = false,
                 bool fixed_pitch = false);
  void do_attack(Mob& m, const engine::ObjectRef& target);
  void set_velocity(Mob& m, double speed);
  static double get_velocity(const Mob& m);
  // Returns the yaw set, or the target of a smooth turn.
  double set_yaw(Mob& m, double yaw, int delay = 0);
  void yaw(Mob& m, double yaw, int delay) { set_yaw(m, yaw, delay); }
  // One step of a smooth turn (the step loop runs it while `delay` is above 0).
  void turn_step(Mob& m);
  void set_animation(Mob& m, const std::string& name);
  static double get_distance(engine::v3f a, engine::v3f b);
  bool line_of_sight(Mob& m, engine::v3f from, engine::v3f to, double step = 1);
  bool flight_check(Mob& m);
  void effect(engine::v3f pos, int amount, const std::string& texture, double min_size = 0.5,
              double max_size = 1, double radius = 2, double gravity = -10, int glow = 0);
  void update_tag(Mob& m);
  static bool within_limits(engine::v3f pos, double radius);
  bool is_at_cliff(Mob& m);
  const engine::NodeDef& node_ok(engine::v3i pos, const std::string& fallback = "");
  // Whether node_ok(pos) is in group water (read by content id where it can be).
  bool in_water(engine::v3i pos);
  bool do_jump(Mob& m);
  // The heading from `from` towards `to` (away from it with `away`) by the facing rule.
  static double yaw_towards(const Mob& m, engine::v3f from, engine::v3f to, bool away = false);

  // ---- Life cycle (the kind's handlers).
  void on_activate(engine::Entity& self, const std::shared_ptr<const MobDef>& def,
                   const std::string& saved_data, double seconds_away);
  void on_deactivate(engine::Entity& self);
  std::string saved_data(Mob& m);
  void on_step(Mob& m, double dtime);
  void on_rightclick(Mob& m, engine::Player& clicker);

  // Parts of the step loop. Each true result ends the step.
  bool falling(Mob& m, engine::v3f pos);
  bool do_env_damage(Mob& m);
  void do_states(Mob& m, double dtime);

  // ---- Targets, following and fleeing (once per pass).
  void monster_attack(Mob& m);
  void npc_attack(Mob& m);
  void runaway_from(Mob& m);
  void follow_flop(Mob& m);
  // The list is empty or holds the name.
  static bool specific_attack(const std::vector<std::string>& list, const std::string& name);
  // The list holds the name.
  static bool specific_runaway(const std::vector<std::string>& list, const std::string& name);
  bool follow_holding(const Mob& m, engine::Player& player) const;
  bool day_docile(const Mob& m) const;
  // Advances the "dogshoot" mode by the step time and returns it (0: no mode).
  int dogswitch(Mob& m, double dtime);

  // ---- Path finding of a chasing creature (called by the melee chase beyond reach).
  void smart_mobs(Mob& m, engine::v3f s, engine::v3f aim, double dist, double dtime);
  // The shared switches of the path searches: one creature's call changes them for the next.
  bool path_sight_switch = false;
  bool path_height_switch = false;
  // The path finder the searches ask (start, goal, search distance, jump, drop, algorithm);
  // the engine's by default.
  std::function<std::optional<std::vector<engine::v3i>>(engine::v3f, engine::v3f, int, int, int,
                                                        const std::string&)>
      find_path;

  // ---- Damage and death.
  // Throws the creature's drops (cooked: their cooking results), once.
  void item_drop(Mob& m, bool cooked);
  // Absent when the health did not change, false while it lives, true when it died.
  std::optional<bool> check_for_death(Mob& m, const std::string& cause);
  // The punch handler of every creature.
  void mob_punch(Mob& m, const engine::ObjectRef& hitter, double time_from_last_punch,
                 const engine::ToolProfile& profile, engine::v3f dir);
  // Whether rain falls now (rain or thunder); set by the weather (no rain without it).
  std::function<bool()> is_raining;
  // Whether snow falls now; set by the weather (no snow without it).
  std::function<bool()> is_snowing;
  // The weather's outdoor test, set by the weather: the block above the position lies in
  // the overworld and has light 15 at noon.
  std::function<bool(engine::v3f pos)> outdoor_test;
  // Asks outdoor_test; false without the weather (nothing falls from the sky then).
  bool is_outdoor(engine::v3f pos);

  // ---- Explosions. `sounds` is the caller's sound table (null: none).
  // Every object within 2 × radius is punched by itself with floor(4 / d × 2 × radius).
  void entity_physics(engine::v3f pos, double radius);
  // Sound, blast push and smoke; no block changes.
  void safe_boom(const MobSounds* sounds, engine::v3f pos, double radius);
  // Through the explosives with griefing on at an unprotected spot, else the safe form.
  void boom(const MobSounds* sounds, engine::v3f pos, double radius);
  void explosion(engine::v3f pos, double radius);

  // ---- Projectiles (arrows.cpp).
  // Registers the projectile kind `name`; an empty name or no definition does nothing.
  void register_arrow(const std::string& name, std::optional<ArrowDef> def);
  // The registered definition of a projectile kind (null for any other name).
  const ArrowDef* arrow_definition(const std::string& name) const;
  // A text unique to the object among the objects that exist at one time.
  static std::string identity(const engine::Object& object);
  // The default step of a projectile: lifetime, trail, block and object hits.
  void arrow_step(engine::Entity& self, const ArrowDef& def);

  // ---- Blast handlers.
  // Punches the creature by itself with fleshy `damage`; keeps it and leaves nothing.
  BlastResult default_on_blast(Mob& m, double damage);
  // The creature's blast handler (its definition's, else the default).
  BlastResult on_blast(Mob& m, double damage);

  // ---- Feeding, breeding, children and grazing.
  // Feeds the creature the clicker's follow item: heals it, counts the feed towards
  // readiness and taming, speeds up a child's growth. False when the clicker holds no
  // follow item (the caller then goes on with its own handling).
  bool feed_tame(Mob& m, engine::Player& clicker, int feed_count, bool breed, bool tame);
  // Once per pass: a child grows, a ready adult counts its time and looks for a mate.
  void breed(Mob& m);
  // A half-size child of the kind at pos; null when no creature could be made.
  engine::ObjectRef spawn_child(engine::v3f pos, const std::string& mob_type);
  // With the environment check: the creature may eat the block it grazes on.
  void replace(Mob& m, engine::v3f pos);

  // ---- Spawn eggs and old names.
  // The spawn egg item named after the creature kind `mob`; `addegg` 1 draws the image
  // over the egg shape.
  void register_egg(const std::string& mob, const std::string& desc, const std::string& background,
                    int addegg = 0, bool no_creative = false);
  // Keeps an old creature name working: its eggs and its saved creatures become the new
  // kind.
  void alias_mob(const std::string& old_name, const std::string& new_name);
  // Creatures can be neither captured nor protected.
  static bool capture_mob() { return false; }
  static bool protect(Mob&, engine::Player&) { return false; }
  // The spawner package's set-up of a spawner for a creature kind (its other settings at
  // their defaults); empty while that package is not in the game.
  std::function<void(engine::v3i pos, const std::string& mob)> setup_spawner;

  // ---- What the packages loading later add.
  // The explosion service's blast (`tnt.boom`): true when it took the blast; empty while
  // the explosion package is not in the game.
  std::function<bool(engine::v3f pos, const ExplosionInfo& info)> tnt_boom;
  // Told of every punch a player deals a creature (the hunger adds the attack's exhaustion),
  // in the order added.
  void register_on_punched_by_player(std::function<void(engine::Player& player)> hook) {
    punched_by_player_.push_back(std::move(hook));
  }
  // The player model facility's record of seated players and its animations; empty while
  // the facility is not in the game.
  struct PlayerModel {
    std::function<void(engine::Player& player, bool seated)> set_attached;
    std::function<void(engine::Player& player, const std::string& animation, double speed)>
        set_animation;
  };
  PlayerModel player_model;

  // ---- Riding.
  void attach(Mob& m, engine::Player& player);
  // Unseats the player and puts it down at its position + offset a moment later.
  void detach(engine::Player& player, engine::v3f offset);
  // One server step of the rider's steering; animations "" play nothing.
  void drive(Mob& m, const std::string& move_animation, const std::string& stand_animation,
             bool can_fly, double dtime);
  // One server step of flight along the rider's look, shooting `arrow` while dig and sneak
  // are held.
  void fly(Mob& m, double dtime, double speed, bool shoots, const std::string& arrow,
           const std::string& move_animation, const std::string& stand_animation);
  // Takes the player off whatever it sits on (a creature, a boat, a cart).
  void unseat(engine::Player& player);
  // The unseating at leave, death and shutdown.
  void register_unseat_hooks();

  engine::Server& server() const;

 private:
  std::vector<std::function<void(engine::Player& player)>> punched_by_player_;
  bool blocks_movement(const engine::NodeDef& def) const;
  void do_attack_state(Mob& m, double dtime);
  void end_attack(Mob& m);
  void attack_explode(Mob& m, engine::v3f s, engine::v3f p, double d, double dtime);
  void attack_melee(Mob& m, engine::v3f s, engine::v3f p, double d, double dtime, bool paths);
  void attack_shoot(Mob& m, engine::v3f s, engine::v3f p);
  void walk_danger(Mob& m);
  // Digs one cell the way path-finding creatures do; false when it stays.
  bool dig_for_path(engine::v3i pos);
  void dig_or_build(Mob& m, engine::v3f s, engine::v3f goal);
  // The spawn rule's action at the matched block; `tried` holds the kinds already tried
  // for it (a chain of smaller alternatives never comes back to one of them).
  void spawn_action(const MobSpawn& rule, const std::string& name, engine::v3i pos,
                    const engine::Node& node, int aoc_wider, std::vector<std::string>& tried);

  Game& game_;
  engine::CellReader cells_;    // the blocks creatures stand in and on
  std::vector<uint8_t> water_;  // by content id: in group water
  std::map<std::string, std::shared_ptr<const MobDef>> kinds_;
  std::map<std::string, std::shared_ptr<const ArrowDef>> arrows_;
  std::unordered_map<uint32_t, std::unique_ptr<Mob>> creatures_;
  // Creatures removed during a step, kept until the next creature step so that code still
  // holding them finds them invalid instead of freed.
  std::vector<std::unique_ptr<Mob>> retired_;
};

// Creates `game.mobs`: reads the settings, registers the name tag and, in peaceful mode,
// the join line. Loads after the dropped items and the block packages.
void load_vkr_mobs(Game& game);

}  // namespace survival
