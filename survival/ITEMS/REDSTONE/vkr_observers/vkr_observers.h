// The observer: a stone-like block that watches the cell in front of its face and sends a
// short pulse out of its back when the block there changes.
#pragma once

namespace survival {

class Game;

namespace vkr_observers {
inline constexpr const char* kObserver = "vkr_observers:observer_off";
inline constexpr const char* kObserverOn = "vkr_observers:observer_on";
inline constexpr const char* kDownOff = "vkr_observers:observer_down_off";
inline constexpr const char* kDownOn = "vkr_observers:observer_down_on";
inline constexpr const char* kUpOff = "vkr_observers:observer_up_off";
inline constexpr const char* kUpOn = "vkr_observers:observer_up_on";
// Block metadata: the watched block at the last look.
inline constexpr const char* kNodeName = "node_name";
inline constexpr const char* kNodeParam2 = "node_param2";
}  // namespace vkr_observers

// Registers the three observer pairs, their timed rule and the recipes.
void load_vkr_observers(Game& game);

}  // namespace survival
