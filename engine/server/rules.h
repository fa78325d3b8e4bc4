// Timed block rules over the active area and load-time block rules.
// Part of the engine's surface for games.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace engine {

class Server;
struct Section;

// A rule run every `interval` seconds over the active area: each cell whose block matches
// `nodes` (names or "group:g"), lies within min_y..max_y and, when `neighbors` is not
// empty, has a matching block among its 26 surrounding cells, is acted on with
// probability 1/chance.
struct TimedRule {
  std::string label;
  std::vector<std::string> nodes;
  std::vector<std::string> neighbors;  // empty: no neighbour condition
  double interval = 1;                 // seconds, > 0
  int chance = 1;                      // >= 1
  bool catch_up = true;
  std::optional<int> min_y, max_y;
  // aoc: active non-player objects in the cell's section; aoc_wider: in it and its 26
  // neighbours.
  std::function<void(v3i pos, const Node& node, int aoc, int aoc_wider)> action;
};

// A rule run on matching cells when a section is loaded: at every load, or once per world
// on the sections stored before the rule was introduced.
struct LoadRule {
  std::string name;  // unique
  std::string label;
  std::vector<std::string> nodes;
  bool run_at_every_load = false;
  // dtime_s: game time since the section's timestamp.
  std::function<void(v3i pos, const Node& node, double dtime_s)> action;
};

// Replaces the chance draw of timed rules (tests): true acts on the cell.
using RuleDice = std::function<bool(const TimedRule& rule, v3i pos, int chance)>;
// The number of active non-player objects in a section.
using ObjectCounter = std::function<int(v3i section)>;

class Rules {
 public:
  explicit Rules(Server& server);
  ~Rules();

  // Registration (only while packages load). A rule without its required fields throws
  // RegistrationError naming the rule and the field.
  void register_timed_rule(TimedRule rule);
  void register_load_rule(LoadRule rule);
  const std::vector<TimedRule>& timed_rules() const { return timed_; }
  const std::vector<LoadRule>& load_rules() const { return load_; }

  // The server loop: every rule's accumulator gains dtime; due rules run over the active
  // sections in (z, y, x) order, their cells in index order.
  void step(double dtime);
  // Test seam: runs the first rule with this label on one position, skipping the chance
  // (and the block match). False for an unknown label.
  bool run_rule_now(const std::string& label, v3i pos);
  // Null restores the draws from rule_random(): each cell that passes every test is acted on
  // with probability 1/chance (drawn as the number of such cells to the next one acted on).
  void set_rule_dice(RuleDice dice) { dice_ = std::move(dice); }
  // Installed by the entities module; without it every count is 0.
  void set_object_counter(ObjectCounter fn) { object_counter_ = std::move(fn); }

  // The active area tells which sections joined and left it. A section that joined after
  // being inactive or stored for `inactive_for` seconds gets one catch-up run of every
  // rule with catch_up on.
  void section_activated(v3i section, double inactive_for);
  void section_deactivated(v3i section);

  // Load-time rules: a section loaded from the database runs the every-load rules, then
  // the once-per-world rules introduced after its timestamp; a newly generated section
  // runs the every-load rules only. Loads that happen inside a rule's action are queued
  // and handled after it.
  void section_loaded(v3i section, bool from_database);
  // After all packages have loaded: every load rule not yet recorded is recorded with
  // the game time now (a new world passes -1: no section was stored before). A
  // once-per-world rule runs on sections whose timestamp is at or before that time.
  void record_introduced(double now);
  // The introduced set (load rule name -> game time), saved in environment.conf.
  const std::map<std::string, double>& introduced() const { return introduced_; }
  // Resolves the rules' block lists to tables of content ids, now instead of at the first
  // run or load (the host calls it once the packages are loaded; blocks registered later
  // make the tables be built again).
  void prepare_tables() { check_tables(); }
  void restore_introduced(std::map<std::string, double> set) { introduced_ = std::move(set); }

 private:
  // A section's catch-up run of a rule is the first run of that rule that starts after the
  // section became active (`since`, on the count of activations and rule runs).
  struct CatchUp {
    double inactive_for = 0;
    uint64_t since = 0;
  };

  void check_tables();
  std::vector<uint8_t> build_table(const std::vector<std::string>& patterns) const;
  void run_timed(size_t index);
  void run_load_rules(v3i key, bool from_database);
  int count_objects(v3i section, bool wider);

  Server& server_;
  std::vector<TimedRule> timed_;
  std::vector<LoadRule> load_;
  std::vector<double> accumulators_;
  // Match tables indexed by content id (built once the registry is complete).
  std::vector<std::vector<uint8_t>> timed_nodes_, timed_neighbors_, load_nodes_;
  size_t tables_for_blocks_ = 0;
  // (Looked up for each section a run visits: hashed.)
  std::unordered_map<v3i, CatchUp> catch_up_;
  // Activations and rule runs counted together; per timed rule, the count its last run
  // started at. Entries of catch_up_ older than every rule's last run are dropped.
  uint64_t runs_ = 0;
  std::vector<uint64_t> last_run_;
  uint64_t pruned_below_ = 0;
  std::map<std::string, double> introduced_;
  RuleDice dice_;
  ObjectCounter object_counter_;
  std::deque<std::pair<v3i, bool>> load_queue_;
  bool loading_rules_ = false;
  std::map<v3i, int> object_cache_;
  // Each section of the active area with its 26 neighbours (null: not loaded; index
  // (dz + 1) * 9 + (dy + 1) * 3 + dx + 1), for the area's and the map's versions they were
  // looked up at; the neighbours once a rule needs them.
  // (`unchecked`: bit i while s[i] may still be a section being generated, which reads as
  // not loaded; a section once generated stays so, and its flag is not read again.
  // `sum`: the sum of the change counts of the sections present in `sum_of` (bit i: s[i]),
  // as read at the count of all changes `sum_at`, shared by every stamp of the section.)
  struct Around {
    Section* s[27] = {};
    bool neighbours = false;
    uint32_t unchecked = (1u << 27) - 1;
    uint32_t sum_of = 0;
    uint64_t sum_at = ~uint64_t{0}, sum = 0;
  };
  std::vector<Around> around_cache_;

  // Per timed rule: the places in the active list whose sections may hold the rule's blocks
  // (with those not loaded or still being generated), and what that list was worked out at.
  struct Candidates {
    uint64_t area = ~uint64_t{0}, sections = ~uint64_t{0}, lists = ~uint64_t{0};
    size_t blocks = 0;
    std::vector<uint32_t> at;
  };
  std::vector<Candidates> candidates_;
  // What is kept per section of around_cache_ (place n) holds while none of the 27 sections
  // around it was replaced or written since, told by which of them were present (`present`,
  // bit d) and the sum of their change counts (as counts only grow, the same sections with
  // the same sum hold the same counts; `verified_at`: the count of all sections' changes
  // when they were last found current, while it keeps that value none need be read). The sum is
  // read once per count of all changes for every stamp of the section (Around::sum), not once per
  // stamp. A stamp taken from other sections (an action loaded some meanwhile) holds never.
  struct SectionStamp {
    uint64_t sum = 0;
    uint64_t verified_at = ~uint64_t{0};
    uint32_t present = 0;
    bool valid = false;
  };
  void take_stamp(SectionStamp& stamp, size_t n, Section* const (&around)[27]);
  bool stamp_holds(SectionStamp& stamp, size_t n, Section* const (&around)[27]);
  // The sections of `around` present (bit d), false when one is not the cache's.
  bool present_of(size_t n, Section* const (&around)[27], uint32_t& present) const;
  uint64_t around_sum(size_t n, Section* const (&around)[27], uint32_t present);
  // Per section of around_cache_ and list of neighbours (`table`): the map of its cells beside
  // a block of the list (per row (z, y), bit x), built from the 27 sections of `stamp`; the
  // rules with that list take it while none of them was written since.
  // Beside it, with their own stamp, which of the 27 sections list a block of the list: any
  // (`any`), the section itself (`own`), and the places of cells that can have such a
  // neighbour (`places`, bit per place as kPlacesBeside).
  struct NearLists {
    bool any = false, own = false;
    uint32_t places = 0;
  };
  struct NearMap {
    int table = -1;
    SectionStamp stamp;
    SectionStamp lists_stamp;
    NearLists lists;
    uint32_t rows[16][16];
  };
  // Which of the 27 sections list a block of the rule's neighbours, kept in `kept` (null:
  // worked out without keeping).
  NearLists near_lists_of(size_t index, size_t n, Section* const (&around)[27], NearMap* kept);
  std::vector<std::vector<NearMap>> near_maps_;
  // Per section of around_cache_, for the rules with a large chance: how many cells pass
  // the tests of the rules with one list of blocks (`nodes`) and one of neighbours (`near`,
  // -1: none), with the 27 sections and change counts they were counted from. A run whose
  // gap to the next cell acted on passes over the whole count need not visit the cells.
  struct CellCount {
    int nodes = -1, near = -1;
    SectionStamp stamp;
    uint32_t cells = 0;
  };
  std::vector<std::vector<CellCount>> cell_counts_;
  // Per section of around_cache_ and list of blocks (`nodes`): the cells of the section that
  // hold one of the blocks (per row (z, y), bit x) and the rows with any (bit row), read at
  // the section's change count `changes`; the rules with that list read them instead of the
  // cells while the section is unchanged.
  struct RowBits {
    int nodes = -1;
    const Section* of = nullptr;
    uint64_t changes = 0;
    uint64_t any[4] = {};
    uint16_t rows[256] = {};
  };
  std::vector<std::vector<RowBits>> row_bits_;
  // Per timed rule: the bits of the ids of its blocks and of its neighbours, as sections
  // keep them (Section::content_id_bits).
  std::vector<std::array<uint64_t, 4>> timed_node_bits_, timed_near_bits_;
  // Per timed rule: which list of blocks it has among the rules.
  std::vector<int> timed_node_list_;
  // Per timed rule: which list of neighbours it has among the rules (-1: none).
  std::vector<int> timed_near_list_;
  // Per timed rule: some block is both among its blocks and among its neighbours.
  std::vector<bool> timed_overlap_;
  uint64_t cached_area_ = ~uint64_t{0}, cached_sections_ = ~uint64_t{0};

  // What a run of a rule reads of the sections and does not change (row bits, maps of cells
  // beside the condition, counts of passing cells) is worked out in the steps before the rule
  // falls due, a few sections a step, so that the step it runs in finds it ready. Each is
  // kept with the change counts it was worked out at, so a run takes exactly what it would
  // work out itself. Per timed rule: the place in its candidate list reached since its
  // last run.
  std::vector<size_t> prepared_to_;
  void prepare_ahead();
  // Looks the active area's sections up again when the area or the loaded sections changed.
  void refresh_area_cache();
  // The sections of the active area that may hold the rule's blocks (Candidates).
  void update_candidates(size_t index);
  // The section at place n of the active list and, with `neighbours`, the 26 around it, as
  // a run reads them (null: not loaded or not generated).
  void take_around(size_t n, bool neighbours, Section* (&around)[27]);
  // The row bits of the rule's list of blocks in the section at place n, read again when
  // the section changed since (`built` tells).
  const RowBits& fresh_row_bits(size_t n, size_t index, Section* sec, bool* built = nullptr);
  // The map of cells beside the rule's neighbour list kept for the section at place n.
  NearMap& near_map_of(size_t n, size_t index);
  // The count kept for the section at place n and the rule's lists.
  CellCount& cell_count_of(size_t n, size_t index);
  // Whether a run of the rule keeps counts of the cells that pass (CellCount).
  bool counted(size_t index) const;
};

}  // namespace engine
