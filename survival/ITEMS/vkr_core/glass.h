// Glass, the 16 stained glass colours and the technical and miscellaneous single blocks
// (bone block, slime block, cobweb, dead bush, barrier, realm barrier, void).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace survival {

class Game;

// The chat texts of a refused placement (the barrier's without `maphack`, the realm
// barrier's and the void's always; the last two are sent coloured red).
inline constexpr const char* kBarrierDenied =
    "Placement denied. You need the “maphack” privilege to place barriers.";
inline constexpr const char* kRealmBarrierDenied = "You can't just place a realm barrier by hand!";
inline constexpr const char* kVoidDenied = "You can't just place the void by hand!";

// Registers "vkr_core:glass_<colour_id>" (the colour group stays off the block), its recipe
// of eight glass around the dye, and its help: the yellow block carries the one stained
// glass entry, every other colour stands for it as a help alias.
void add_stained_glass(Game& game, const std::string& description, const std::string& dye,
                       const std::string& colour_group, const std::string& colour_id);

// The (entry, alias) pairs of the stained glass help, category `nodes` on both sides.
std::vector<std::pair<std::string, std::string>> glass_help_aliases();

// The glass file: plain glass, then the 16 colours in their fixed order.
void load_nodes_glass(Game& game);
// The miscellaneous-blocks file.
void load_nodes_misc(Game& game);

}  // namespace survival
