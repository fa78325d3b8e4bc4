// Player requests: pointing, digging, placing, use and punch routing, drops, protection, eating.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/hooks.h"
#include "engine/core/replaceable.h"
#include "engine/players/dig_params.h"

namespace engine {

class Server;
class Player;

// How a player would dig a block with what they hold now.
struct PlayerDig {
  DigParams params;
  // True when the wielded item's own profile digs it (only then does the dig wear it).
  bool by_wielded_tool = false;
};

// What a dig did, handed to the drop handling: the block dug and where, who dug it, the
// digger's wielded stack before and after the dig's wear, and the drops. The block is
// still in place while the drop handling runs.
struct DigOutcome {
  v3i pos{};
  Node node{};
  ObjectRef digger{};  // null for a dig by nobody
  // The wielded stack (empty without a player digger); tool_after is what the wielded
  // slot holds now: the same stack, worn by the dig, or empty when the wear broke it.
  ItemStack tool_before{};
  ItemStack tool_after{};
  bool tool_broke = false;
  std::vector<std::string> drops{};
};

// One recorded protection violation.
struct ProtectionViolation {
  v3i pos;
  std::string name;  // "" for no player
  double game_time = 0;
};

class Interact {
 public:
  explicit Interact(Server& server);

  // ---- Pointing.
  // The first thing along the player's eye ray over the wield's range: blocks by their
  // selection boxes (liquids only when the wield points at them), objects other than the
  // player itself. Range 0 points at nothing.
  PointedThing pointed_from_player(Player& player);
  // Checks a pointed thing of a request; a node's intersection point outside its cell is
  // moved to the centre of the face toward `above`. Gives the reason of a refusal.
  std::optional<std::string> check_pointed(Player& player, PointedThing& pointed);

  // ---- Tool profiles and dig timing.
  // The `hand` list's item profile (slot 0), else the bare hand's, else an empty profile.
  ToolProfile hand_profile(const Player& player) const;
  // The stack's own profile, else the hand profile.
  ToolProfile tool_profile_of(const ItemStack& stack, const Player& player) const;
  DigParams dig_params(const Groups& groups, const ToolProfile& profile) const;
  // The wielded profile first, the hand profile when that cannot dig the block.
  PlayerDig player_dig_params(const Player& player, const Node& node) const;

  // ---- Requests (each checked as untrusted input; false = refused, nothing changed).
  bool primary(Player& player, PointedThing pointed);
  bool dig_finish(Player& player, v3i pos);
  bool dig(Player& player, v3i pos);
  bool secondary(Player& player, PointedThing pointed);

  // ---- Punching and digging blocks.
  // The block's on_punch, then the punch-block hooks.
  void punch_block(v3i pos, const Node& node, const ObjectRef& puncher,
                   const PointedThing& pointed);
  // The dig procedure every block has unless its on_dig replaces it: checks, drops, the
  // tool's wear, then the drop handler gets the outcome while the block is still in
  // place, then the block is removed and the after-dig handler and dig hooks run.
  bool default_dig(v3i pos, const Node& node, const ObjectRef& digger);
  // The block's on_dig, or default_dig.
  bool run_on_dig(v3i pos, const Node& node, const ObjectRef& digger);
  // The item strings a block drops when dug with the named tool.
  std::vector<std::string> drops_for(const Node& node, const std::string& tool_name);
  using DropHandler = std::function<void(const DigOutcome& dig)>;
  // Replaces the drop handling (an empty function is ignored); a replacement may keep and
  // call the previous one (drop_handler()).
  void set_drop_handler(DropHandler fn);
  const DropHandler& drop_handler() const { return drop_handler_; }
  // Into the digger's main list, the rest dropped at the dug position; without a digger
  // all dropped.
  void default_drop_handler(const DigOutcome& dig);
  // A dig by nobody: no player, no tool, no wear.
  bool dig_block(v3i pos);
  using DigHooks = decltype(Hooks::dig_block);
  using PlaceHooks = decltype(Hooks::place_block);
  const DigHooks& dig_hooks() const;
  const PlaceHooks& place_hooks() const;

  // ---- Placement.
  std::optional<ItemStack> default_place(ItemStack stack, const ObjectRef& placer,
                                         const PointedThing& pointed);
  // (stack after placing, placed position or absent); a refusal leaves the stack unchanged.
  std::pair<ItemStack, std::optional<v3i>> place_block_item(
      ItemStack stack, const ObjectRef& placer, const PointedThing& pointed,
      std::optional<uint8_t> state = std::nullopt, bool prevent_after_place = false);
  // Places with the facing whose top points along the pointed face's normal.
  std::pair<ItemStack, std::optional<v3i>> place_oriented(ItemStack stack, const ObjectRef& placer,
                                                          const PointedThing& pointed);

  // ---- Protection.
  using ProtectionCheck = std::function<bool(v3i pos, const std::string& name)>;
  void set_protection_check(ProtectionCheck fn);
  const ProtectionCheck& protection_check() const { return protection_; }
  bool is_protected(v3i pos, const std::string& name);
  // Runs the violation hooks and records the event.
  void record_protection_violation(v3i pos, const std::string& name);
  const std::vector<ProtectionViolation>& protection_violations() const { return violations_; }

  // ---- Eating.
  using EatProcedure =
      std::function<ItemStack(double hp_change, const std::string& replace_with, ItemStack stack,
                              const ObjectRef& user, const PointedThing& pointed)>;
  // A use/place handler that calls the eat procedure current at the time of the call.
  OnUse eat_handler(double hp_change, std::string replace_with);
  void set_eat_procedure(EatProcedure fn);
  const EatProcedure& eat_procedure() const { return eat_; }
  ItemStack default_eat(double hp_change, const std::string& replace_with, ItemStack stack,
                        const ObjectRef& user, const PointedThing& pointed);
  using EatHooks = decltype(Hooks::eat);
  const EatHooks& eat_hooks() const;

  // ---- Objects.
  // A player's punch of an object: the time since the player's previous punch and the
  // wield's profile.
  void punch_object(Player& player, const ObjectRef& target);

 private:
  bool may_interact(Player& player, const char* request);
  bool refuse(Player& player, const char* request, const std::string& reason);
  void start_dig(Player& player, v3i pos);
  std::optional<std::string> check_dig(Player& player, v3i pos, bool need_started);
  bool finish(Player& player, v3i pos, const Node& node);
  void write_back(Player& player, int slot, const std::optional<ItemStack>& result);
  bool open_stored_form(Player& player, v3i pos);
  void play_sound_at(const SoundSpec& sound, v3f pos);
  void play_sound_on(const SoundSpec& sound, const ObjectRef& object);
  ObjectRef ref_of(Player& player);

  Server& server_;
  DropHandler drop_handler_;
  ProtectionCheck protection_;
  EatProcedure eat_;
  SlotOwner drop_owner_{"drop handler"};
  SlotOwner protection_owner_{"protection check"};
  SlotOwner eat_owner_{"eat procedure"};
  std::vector<ProtectionViolation> violations_;
};

}  // namespace engine
