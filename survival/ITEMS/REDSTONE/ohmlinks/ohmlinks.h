// The signal core: the signal definitions that circuit blocks carry, the rule lists they
// link through, the rule and bit tools the components share, the paired registration of
// off and on blocks, and the action queue through which every change of power runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/value.h"
#include "engine/map/cell_reader.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks_fields.h"

namespace engine {
class Server;
}  // namespace engine

namespace survival {

class Game;

namespace ohmlinks {

// One rule: a relative position, optionally with `spread`.
engine::Value make_rule(int x, int y, int z, bool spread = false);
engine::v3i rule_offset(const engine::Value& rule);
bool rule_spread(const engine::Value& rule);
// Two rules are equal when x, y and z are.
bool rules_equal(const engine::Value& a, const engine::Value& b);

// One of the pair of register_node: fields the variant sets win over the common record.
struct NodeVariant {
  std::function<void(engine::NodeDef&)> apply;
  // Nil or false: the common record's drop; an item string: this drop.
  engine::Value drop;
};

// A pending action of the queue: plain data only, so that it can be saved.
struct PendingAction {
  engine::v3i pos;
  std::string func;
  engine::Value params;   // a list
  double time = 0;        // seconds still to wait; 0 or less is due
  engine::Value owcheck;  // overwrite key, or nil
  double priority = 1;
  // The entry's index (from 1) in the saved file, until its arguments were checked; 0 for
  // actions queued in this run.
  size_t restored_index = 0;
};

// A queued function is called with the position and the action's argument list.
using QueueFn = std::function<void(engine::v3i pos, const engine::Value& params)>;
// Whether a restored argument list has the shape the function takes.
using ParamsCheck = std::function<bool(const engine::Value& params)>;

// Queued signal actions, run one hop per server step, highest priority first.
class ActionQueue {
 public:
  // A second registration of a name replaces the first.
  void add_function(const std::string& name, QueueFn fn, ParamsCheck check = {});
  bool has_function(const std::string& name) const { return funcs_.count(name) > 0; }
  // Queues an action. With an overwrite key, the first pending action at the same position
  // whose key the new key matches (cmpAny) is removed first.
  void add_action(engine::v3i pos, const std::string& name, engine::Value params = engine::Value(),
                  double delay = 0, engine::Value owcheck = engine::Value(), double priority = 1);
  // The same with an argument list and key that nobody else changes: they are queued as
  // they are, without a copy (tables inside them may be shared with other queued actions).
  // Queue functions read their arguments and never change them.
  void add_owned_action(engine::v3i pos, std::string name, engine::Value params, double delay = 0,
                        engine::Value owcheck = engine::Value(), double priority = 1);
  // Runs one action; an unregistered name is dropped without a message.
  void execute(const PendingAction& action);
  // The runner: one server step of dt seconds.
  void step(double dt);

  const std::vector<PendingAction>& actions() const { return actions_; }
  void set_actions(std::vector<PendingAction> actions) { actions_ = std::move(actions); }
  // Drops restored actions whose argument list does not fit their function (logged with
  // their index). Run once every function is registered.
  void check_restored(engine::Server& server);

  double resumetime = 4;
  double elapsed = 0;  // seconds of server steps since load

 private:
  struct Func {
    QueueFn fn;
    ParamsCheck check;
  };
  std::map<std::string, Func> funcs_;
  std::vector<PendingAction> actions_;
  void push(PendingAction a);
};

// The queue as table text, and back. Entries that do not have the saved shape are dropped
// with one "[ohmlinks]" warning each, naming their index (from 1).
engine::Value queue_to_value(const std::vector<PendingAction>& actions);
std::vector<PendingAction> queue_from_value(const engine::Value& list, engine::Server& server);
// The world file of the queue.
inline constexpr const char* kQueueFile = "ohmlink_actionqueue";
// The saved queue, or an empty one when the file is missing, empty or unreadable.
std::vector<PendingAction> read_queue_file(engine::Server& server);
bool write_queue_file(engine::Server& server, const std::vector<PendingAction>& actions);
// The argument shapes of the core's own queue functions.
bool is_rule(const engine::Value& v);
bool is_rule_list(const engine::Value& v);  // a flat list or rule groups

// ---- The block mover's types.
// One block of a move: its cell, the block and, once taken out, its metadata record.
struct MvpsEntry {
  engine::v3i pos;
  engine::Node node;
  engine::Value meta;
};
using MvpsStack = std::vector<MvpsEntry>;
// A stopper or dropper test: the block, the move direction, the stack and the block's index.
using MvpsTest = std::function<bool(const engine::Node& block, engine::v3i dir,
                                    const MvpsStack& stack, size_t index)>;
// A move that took place: the stack with the moved blocks at their new cells, and a copy
// with every entry at its cell before the move.
struct MvpsMove {
  MvpsStack stack, old_stack;
};

}  // namespace ohmlinks

// The interface object of the signal core.
class Ohmlink {
 public:
  explicit Ohmlink(Game& game);
  ~Ohmlink();

  // Preset rule lists, made once at load and shared.
  struct Rules {
    ohmlinks::RuleList default_, alldirs, pplate, buttonlike, floor, flat, vkr_alldirs_spread;
    // By facing vector / wall-mount vector: +x, -x, +y, -y, +z, -z.
    std::array<ohmlinks::RuleList, 6> buttonlike_dirs, wallmounted_dirs;
    // The six face neighbours with `spread` on the block's facing (wall-mount) vector.
    ohmlinks::RuleList buttonlike_get(const engine::Node& block) const;
    ohmlinks::RuleList wallmounted_get(const engine::Node& block) const;
  } rules;
  struct State {
    std::string on = "on", off = "off";
  } state;
  ohmlinks::ActionQueue queue;

  // Settings, read once at load.
  double setting(const std::string& key, double def) const;
  bool setting(const std::string& key, bool def) const;
  std::string setting(const std::string& key, const char* def) const;
  double overheat_max = 8, cooldown_time = 3.0, cooldown_granularity = 0.5;

  // Definition lookups (absent or false for names that are not registered blocks).
  const ohmlinks::SignalDef* signal_of(const std::string& name) const;
  const ohmlinks::Receptor* get_receptor(const std::string& name) const;
  const ohmlinks::Effector* get_effector(const std::string& name) const;
  const ohmlinks::Conductor* get_conductor(const std::string& name) const;
  bool is_receptor(const std::string& name) const { return get_receptor(name) != nullptr; }
  bool is_receptor_on(const std::string& name) const;
  bool is_receptor_off(const std::string& name) const;
  bool is_effector(const std::string& name) const { return get_effector(name) != nullptr; }
  bool is_effector_on(const std::string& name) const;
  bool is_effector_off(const std::string& name) const;
  bool is_conductor(const std::string& name) const { return get_conductor(name) != nullptr; }
  bool is_conductor_on(const engine::Node* block, const engine::Value& link = {}) const;
  bool is_conductor_off(const engine::Node* block, const engine::Value& link = {}) const;
  std::optional<std::string> get_conductor_on(const engine::Node& block,
                                              const engine::Value& link = {}) const;
  std::optional<std::string> get_conductor_off(const engine::Node& block,
                                               const engine::Value& link = {}) const;
  bool is_opaque(const std::string& name) const;
  ohmlinks::RuleList receptor_get_rules(const engine::Node& block) const;
  ohmlinks::RuleList effector_get_rules(const engine::Node& block) const;
  ohmlinks::RuleList conductor_get_rules(const engine::Node& block) const;
  // Nil when the block has none.
  ohmlinks::RuleList get_any_outputrules(const engine::Node* block) const;
  ohmlinks::RuleList get_any_inputrules(const engine::Node* block) const;
  ohmlinks::RuleList get_any_rules(const engine::Node* block) const;

  // Rule arithmetic: new lists, same order, each rule keeping `name` and `spread`.
  static ohmlinks::RuleList rotate_rules_right(const ohmlinks::RuleList& rules);
  static ohmlinks::RuleList rotate_rules_left(const ohmlinks::RuleList& rules);
  static ohmlinks::RuleList rotate_rules_down(const ohmlinks::RuleList& rules);
  static ohmlinks::RuleList rotate_rules_up(const ohmlinks::RuleList& rules);
  // A flat list is returned itself; groups are joined into one new list.
  static ohmlinks::RuleList flattenrules(const ohmlinks::RuleList& rules);
  static bool is_flat(const ohmlinks::RuleList& rules);
  static engine::Value invertRule(const engine::Value& rule);
  static int rule2bit(const engine::Value& link, const ohmlinks::RuleList& rules);
  static std::optional<int> rule2metaindex(const engine::Value& link,
                                           const ohmlinks::RuleList& rules);
  static ohmlinks::RuleList rule2meta(const engine::Value& link, const ohmlinks::RuleList& rules);
  struct Neighbor {
    engine::v3i pos;
    engine::Value link;
  };
  std::vector<Neighbor> vkr_get_neighbors(engine::v3i pos) const;

  // Bits of a multi-state conductor's state number, written as base-2 digits.
  static std::string dec2bin(uint64_t n);
  // The list position (from 1); absent, with an error line, when the name is missing.
  std::optional<int> getstate(const std::string& name,
                              const std::vector<std::string>& states) const;
  std::string getbinstate(const std::string& name, const std::vector<std::string>& states) const;
  static bool get_bit(const std::string& digits, int k = 1);
  static std::string set_bit(const std::string& digits, int k, const std::string& value);
  // The error text of a states list that lacks the item name.
  static std::string states_error(const std::string& name, const std::vector<std::string>& states);

  // Table utilities.
  static engine::Value tablecopy(const engine::Value& v) { return v.deep_copy(); }
  static bool cmpAny(const engine::Value& a, const engine::Value& b);
  static engine::Value mergetable(const engine::Value& source, const engine::Value& dest);

  // Registers name + "_on", then name + "_off".
  void register_node(const std::string& name, engine::NodeDef common, ohmlinks::NodeVariant off,
                     ohmlinks::NodeVariant on);
  // Swaps a paired block for its partner; returns the new state.
  std::string flipstate(engine::v3i pos, const engine::Node& block);
  void move_node(engine::v3i pos, engine::v3i newpos);

  // Autoconnect hooks: update functions (pos, block) by name.
  using AutoconnectHook = std::function<void(engine::v3i pos, const engine::Node& block)>;
  void register_autoconnect_hook(const std::string& name, AutoconnectHook update);
  void execute_autoconnect_hooks_now(engine::v3i pos, const engine::Node& block);
  void execute_autoconnect_hooks_queue(engine::v3i pos, const engine::Node& block);
  const std::map<std::string, AutoconnectHook>& autoconnect_hooks() const { return hooks_; }

  // Entry points of power sources: queue "receptor_on" / "receptor_off" with the rules as
  // overwrite key (nil rules: the default list and no key).
  void receptor_on(engine::v3i pos, const ohmlinks::RuleList& rules = {});
  void receptor_off(engine::v3i pos, const ohmlinks::RuleList& rules = {});

  // Block records in action arguments: {name, param1, param2}.
  static engine::Value node_value(const engine::Node& node);
  static std::optional<engine::Node> node_from_value(const engine::Value& v);

  // ---- Carrying power.
  // The sources found by a power test; `spread` when a direct source links in with spread.
  struct Powered {
    std::vector<engine::v3i> sources;
    bool spread = false;
    bool powered() const { return !sources.empty(); }
  };
  // Breadth-first searches from pos, entered through link; turnoff is false when it met a
  // live source and gave up.
  bool turnon(engine::v3i pos, const engine::Value& link);
  bool turnoff(engine::v3i pos, const engine::Value& link);
  // The links through which the block at output + rule accepts power from output.
  std::vector<engine::Value> rules_link_rule_all(engine::v3i output, const engine::Value& rule);
  // The rules through which the block at input + rule sends power to input.
  std::vector<engine::Value> rules_link_rule_all_inverted(engine::v3i input,
                                                          const engine::Value& rule);
  // Queue effector notices at priority 1/depth (nil link: one per input rule).
  void activate(engine::v3i pos, const engine::Node& block, const engine::Value& link, int depth);
  void deactivate(engine::v3i pos, const engine::Node& block, const engine::Value& link, int depth);
  void changesignal(engine::v3i pos, const engine::Node& block, const engine::Value& link,
                    const std::string& newstate, int depth);
  Powered is_powered(engine::v3i pos, const engine::Value& rule = {});
  bool is_power_on(engine::v3i pos, const engine::Value& link = {});
  bool is_power_off(engine::v3i pos, const engine::Value& link = {});
  // The transaction: reads and swaps through one voxel buffer per map section, written
  // back once per changed section at the commit.
  void vm_begin();
  void vm_commit();
  void vm_abort();
  std::optional<engine::Node> vm_get_node(engine::v3i pos);
  void vm_swap_node(engine::v3i pos, const std::string& name);
  // The content id at pos, as engine::Map::get_id gives it (read through the last sections
  // asked about).
  uint16_t content_id_at(engine::v3i pos);
  // Reads that load a section that is not in memory; absent where nothing was generated.
  std::optional<engine::Node> get_node_force(engine::v3i pos);
  void swap_node_force(engine::v3i pos, const std::string& name);
  // What the last commit touched.
  struct CommitStats {
    size_t sections = 0;
    size_t write_back_calls = 0;
  } last_commit;

  // ---- Placement and digging updates, overheat.
  void on_placenode(engine::v3i pos, const engine::Node& block);
  // Given the block as it was before it was dug.
  void on_dignode(engine::v3i pos, const engine::Node& block);
  // The blast handler of paired blocks: removes the block, runs the dig update and returns
  // the drops of a dig without a tool.
  std::vector<engine::ItemStack> on_blastnode(engine::v3i pos);
  bool do_overheat(engine::v3i pos);
  void do_cooldown(engine::v3i pos);
  double get_heat(engine::v3i pos) const;
  void set_heat(engine::v3i pos, double count);
  // The cooling of one server step.
  void cool(double dt);
  // A block moved by the block mover: where it was and where it is now.
  struct MovedNode {
    engine::v3i oldpos, pos;
    engine::Node node;
    engine::Value meta;
  };
  void move_hot_nodes(const std::vector<MovedNode>& moved);

  // ---- The block mover: the registries, filled while packages load, and the moves. The
  // operations are those of the ohmlinks_mvps package.
  // Item name -> stopper (or dropper) test; an empty test always says yes. Filled only
  // through register_mvps_stopper/register_mvps_dropper, which keep the id table current.
  const std::map<std::string, ohmlinks::MvpsTest>& mvps_stoppers() const { return mvps_stoppers_; }
  const std::map<std::string, ohmlinks::MvpsTest>& mvps_droppers() const { return mvps_droppers_; }
  std::set<std::string> mvps_unmov;  // entity kinds that a move leaves in place
  using MvpsMoveCallback = std::function<void(const std::vector<MovedNode>& moved)>;
  std::vector<MvpsMoveCallback> on_mvps_move;
  // A later registration of the same name replaces the earlier one.
  void register_mvps_stopper(const std::string& name, ohmlinks::MvpsTest test = {});
  // A block without a definition always stops.
  bool is_mvps_stopper(const engine::Node& block, engine::v3i dir, const ohmlinks::MvpsStack& stack,
                       size_t index) const;
  void register_mvps_dropper(const std::string& name, ohmlinks::MvpsTest test = {});
  // The registered answer, else group dig_by_piston 1.
  bool is_mvps_dropper(const engine::Node& block, engine::v3i dir, const ohmlinks::MvpsStack& stack,
                       size_t index) const;
  void register_mvps_unmov(const std::string& entity_name) { mvps_unmov.insert(entity_name); }
  bool is_mvps_unmov(const std::string& entity_name) const {
    return mvps_unmov.count(entity_name) > 0;
  }
  void register_on_mvps_move(MvpsMoveCallback callback) {
    on_mvps_move.push_back(std::move(callback));
  }
  // The blocks that move together from start along dir; absent when more than maximum.
  std::optional<ohmlinks::MvpsStack> mvps_get_stack(engine::v3i start, engine::v3i dir,
                                                    size_t maximum, bool pull_all);
  // Moves the row one step along dir; absent, with nothing changed, when it is refused: too
  // long, a stopper in it, a cell it moves into (or the start cell) that lies beyond the
  // world's limits or whose area cannot be loaded, or a cell it touches protected against
  // `player` ("" for a move that nobody set up).
  std::optional<ohmlinks::MvpsMove> mvps_push_or_pull(engine::v3i start, engine::v3i dir,
                                                      size_t maximum, bool pull_all,
                                                      const std::string& player = "");
  std::optional<ohmlinks::MvpsMove> mvps_push(engine::v3i start, engine::v3i dir, size_t maximum,
                                              const std::string& player = "") {
    return mvps_push_or_pull(start, dir, maximum, false, player);
  }
  std::optional<ohmlinks::MvpsMove> mvps_pull_single(engine::v3i start, engine::v3i dir,
                                                     size_t maximum,
                                                     const std::string& player = "") {
    return mvps_push_or_pull(start, dir, maximum, false, player);
  }
  std::optional<ohmlinks::MvpsMove> mvps_pull_all(engine::v3i start, engine::v3i dir,
                                                  size_t maximum, const std::string& player = "") {
    return mvps_push_or_pull(start, dir, maximum, true, player);
  }
  // The placement update for every entry, with the block that stands there now.
  void mvps_process_stack(const ohmlinks::MvpsStack& stack);
  // Carries the objects in front of a pushed row and (under gravity, for a horizontal move)
  // those standing on it one step along dir.
  void mvps_move_objects(engine::v3i start, engine::v3i dir, const ohmlinks::MvpsStack& old_stack);

  // Presses the button at pos (set by the buttons' package; empty without it). Arrows that
  // come to stick beside a button call it.
  std::function<void(engine::v3i pos, const engine::Node& block)> push_button;
  // Plays the note (0 to 24) of the note block at pos (set by the note blocks' package;
  // empty without it).
  std::function<void(engine::v3i pos, int note)> noteblock_play;

  Game& game() const { return game_; }
  engine::Server& server() const;

 private:
  struct Compiled;
  // What the searches read of a block kind, looked up once per name after the start.
  struct BlockInfo {
    const ohmlinks::SignalDef* sig = nullptr;
    bool opaque = false;
    // By content id only: the signal parts the searches test, read once.
    bool conductor = false, simple = false;  // simple: one state with its partner
    bool conductor_on = false, conductor_off = false;
    uint16_t on_id = 0, off_id = 0;  // the partners of a simple conductor (0: none)
    bool receptor_on = false;
    bool effector = false, effector_on = false, effector_off = false;
    // The input and output rules when they do not depend on the block; `*_fixed` false
    // means they do and are worked out per block. Null with `*_fixed`: no rules.
    bool inputs_fixed = false, outputs_fixed = false;
    std::shared_ptr<const Compiled> inputs, outputs;
    // A simple conductor with fixed flat rules: every link goes on along `inputs`.
    bool flat = false;
  };
  const BlockInfo& info(const std::string& name) const;
  // A cell as the searches read it: no name.
  struct Cell {
    uint16_t id = 0;
    uint8_t light = 0, state = 0;
  };
  std::optional<Cell> cell_force(engine::v3i pos);
  engine::Node node_of(const Cell& c) const;
  const BlockInfo& info_of(uint16_t id);
  std::vector<std::unique_ptr<BlockInfo>> by_id_;
  bool by_id_started_ = false;
  std::deque<BlockInfo> loading_infos_;
  BlockInfo& read_info(BlockInfo& i, uint16_t id);
  void vm_swap_id(engine::v3i pos, uint16_t id);
  // The compiled input (output) rules of a cell; `hold` keeps rules made for this block.
  const Compiled* input_rules(const Cell& c, const BlockInfo& i,
                              std::shared_ptr<const Compiled>& hold);
  const Compiled* output_rules(const Cell& c, const BlockInfo& i,
                               std::shared_ptr<const Compiled>& hold);
  mutable std::unordered_map<std::string, BlockInfo> info_;
  mutable std::string memo_name_;
  mutable const BlockInfo* memo_ = nullptr;
  mutable BlockInfo loading_;
  // What a cell's block is to the power searches: no part of them, an opaque block that is
  // no signal block, or a signal block. Read by content id outside a transaction; a cell
  // that is not in memory is loaded first when `load`, else it is of no kind.
  enum class CellKind : int8_t { Unknown = -1, None, Opaque, Signal };
  CellKind kind_at(engine::v3i pos, bool load = true);
  CellKind kind_here(engine::v3i pos);
  mutable std::vector<CellKind> kind_by_id_;
  // The content id at pos, as Map::get_id gives it.
  uint16_t id_at(engine::v3i pos) { return cells_.id(pos); }
  engine::CellReader cells_;
  // A rule's offset and spread, as the power test looks along it.
  struct Look {
    engine::v3i off;
    bool spread;
  };
  engine::Value looks_list_;
  std::shared_ptr<const std::vector<Look>> looks_;  // of looks_list_
  mutable std::vector<Neighbor> alldirs_offsets_;   // of alldirs_of_
  mutable engine::Value alldirs_of_;

  struct VmEntry;
  VmEntry& vm_entry(engine::v3i pos);
  VmEntry& vm_entry_slow(engine::v3i pos);

  // A rule list flattened into offsets, for the searches; the rules themselves serve as
  // links (one copy with the other `spread` made on first use).
  struct CompiledRule {
    engine::v3i off;
    bool spread;
    engine::Value rule;
    mutable engine::Value flipped;
    const engine::Value& with_spread(bool s) const;
  };
  struct Compiled {
    engine::Value keep;  // holds the list, so that its address is not reused
    std::vector<CompiledRule> rules;
  };
  std::shared_ptr<const Compiled> compiled(const ohmlinks::RuleList& rules);
  // Calls f(link) for every link through which the block at output + off accepts power
  // from output.
  template <class F>
  void each_link(engine::v3i output, engine::v3i off, bool spread, F f);
  // Calls f(q) for every rule q (seen from input) through which the block at input + off
  // sends power to input.
  template <class F>
  void each_sender(engine::v3i input, engine::v3i off, F f);
  // The search of turnon (kOn) and turnoff.
  template <bool kOn>
  bool walk(engine::v3i pos, const engine::Value& link);

  Game& game_;
  std::map<std::string, AutoconnectHook> hooks_;
  std::vector<std::string> hook_actions_;  // the queue function of each hook, in hooks_ order
  engine::Node hook_node_;                 // the block last queued for the hooks
  engine::Value hook_node_value_;          // and its table (shared, read only)
  std::map<uint64_t, std::unique_ptr<VmEntry>> vm_;
  std::vector<std::unique_ptr<VmEntry>> vm_pool_;
  void vm_release();
  bool vm_open_ = false;
  uint64_t vm_last_key_ = 0;
  VmEntry* vm_last_ = nullptr;
  bool vm_relight_ = false;  // a swap changed how a cell carries or gives light
  std::unordered_map<const engine::Table*, std::shared_ptr<const Compiled>> compiled_;
  std::map<uint64_t, double> heat_;
  // Whether any block definition carries mvps_sticky (read once the server has started).
  std::optional<bool> mvps_any_sticky_;
  // What the mover needs to know of each content id, made from the registries by name; made
  // again when a stopper or dropper is registered, the number of blocks changes, or while
  // packages load (definitions may still change).
  enum : uint8_t {
    kMvpsDefined = 1,
    kMvpsReplaceable = 2,
    kMvpsStopListed = 4,
    kMvpsDropListed = 8,
    kMvpsDigByPiston = 16,
  };
  std::map<std::string, ohmlinks::MvpsTest> mvps_stoppers_, mvps_droppers_;
  std::vector<uint8_t> mvps_kinds_;
  bool mvps_kinds_stale_ = true;  // set by each stopper or dropper registration
  uint8_t mvps_kind(uint16_t id);
  uint8_t mvps_kind_of_name(const std::string& name) const;
  std::optional<ohmlinks::MvpsStack> mvps_find_stack(engine::v3i start, engine::v3i dir,
                                                     size_t maximum, bool pull_all,
                                                     std::vector<uint16_t>* ids);
  double cooling_timer_ = 0;
};

void load_ohmlinks(Game& game);

}  // namespace survival
