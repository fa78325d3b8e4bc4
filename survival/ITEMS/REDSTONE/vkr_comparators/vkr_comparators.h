// The comparator: a flat component that passes its main input on, or subtracts its side
// inputs from it, and reads the containers and signal blocks behind it.
#pragma once

namespace survival {

class Game;

namespace vkr_comparators {
inline constexpr const char* kComparator = "vkr_comparators:comparator_off_comp";
// The block of a state ("off", "on") and mode ("comp", "sub").
inline constexpr const char* kOnComp = "vkr_comparators:comparator_on_comp";
inline constexpr const char* kOffSub = "vkr_comparators:comparator_off_sub";
inline constexpr const char* kOnSub = "vkr_comparators:comparator_on_sub";
}  // namespace vkr_comparators

// Registers the four comparator blocks, their timed rules, the recipe and the help aliases.
void load_vkr_comparators(Game& game);

}  // namespace survival
