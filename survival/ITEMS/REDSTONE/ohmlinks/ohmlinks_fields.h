// The signal definitions that circuit blocks carry in their definitions (receptors,
// effectors, conductors and their rule lists), the pair fields of switchable blocks and the
// block mover's sticky field.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/value.h"

namespace survival::ohmlinks {

// A rule list (a list of rule tables {x, y, z, spread?, name?}), or a list of such lists
// (rule groups of a multi-state conductor). The same list is shared by every block that
// uses it.
using RuleList = engine::Value;
// Rules that depend on the block (its item name, light byte and state byte).
using RuleFn = std::function<RuleList(const engine::Node& block)>;

// The rules of one signal part: a fixed list, a function of the block, or neither (the
// part then uses the default list).
struct RuleSpec {
  RuleList list;
  RuleFn fn;
};

using EffectorAction =
    std::function<void(engine::v3i pos, const engine::Node& block, const engine::Value& link)>;
using ChangeAction = std::function<void(engine::v3i pos, const engine::Node& block,
                                        const engine::Value& link, const std::string& newstate)>;

// A power source; `state` is "on" or "off", the rules are its outputs.
struct Receptor {
  std::string state;
  RuleSpec rules;
};
// A block that reacts to power; the rules are its inputs.
struct Effector {
  RuleSpec rules;
  EffectorAction action_on, action_off;
  ChangeAction action_change;
};
// A block that carries power: one state with its partner's name, or a multi-state
// conductor (`states`, and rule groups as rules).
struct Conductor {
  std::string state;
  RuleSpec rules;
  std::string onstate, offstate;
  std::vector<std::string> states;
};

// The record a block definition carries in its field `ohmlinks`.
struct SignalDef {
  std::optional<Receptor> receptor;
  std::optional<Effector> effector;
  std::optional<Conductor> conductor;
};

inline constexpr engine::CustomObject<SignalDef> kOhmlinks{"ohmlinks"};
// Added to both blocks of a pair registered through register_node.
inline constexpr engine::CustomField<std::string> kBasename{"__ohmlink_basename"};
inline constexpr engine::CustomField<std::string> kPairState{"__ohmlink_state"};

// Block-definition field: the absolute positions that move together with the block.
using MvpsSticky =
    std::function<std::vector<engine::v3i>(engine::v3i pos, const engine::Node& block)>;
inline constexpr engine::CustomObject<MvpsSticky> kMvpsSticky{"mvps_sticky"};

}  // namespace survival::ohmlinks
