// The alias table of the signal family.
#include "survival/ITEMS/REDSTONE/ohmlinks_alias/ohmlinks_alias.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

// Maps older block and item names to the names now in use, and registers each pair with the
// engine's registry when the package loads. Several old names may share one target, as both torch
// names do. No target appears as an old name in the table, so one step reaches the final name.
// Targets with an on or off suffix name one exact variant, and similar old names can differ in it:
// the two for the normal piston lead to off and on respectively.
constexpr SignalAlias kAliases[] = {
    {"ohmlinks:ohmlink", "ohmlinks:wire_00000000_off"},
    {"ohmlinks:ohmlink_off", "ohmlinks:wire_00000000_off"},
    {"ohmlinks:pressure_plate_stone", "ohmlinks_pressureplates:pressure_plate_stone_off"},
    {"ohmlinks:pressure_plate_wood", "ohmlinks_pressureplates:pressure_plate_wood_off"},
    {"ohmlinks:pressure_plate_birchwood", "ohmlinks_pressureplates:pressure_plate_birchwood_off"},
    {"ohmlinks:pressure_plate_acaciawood", "ohmlinks_pressureplates:pressure_plate_acaciawood_off"},
    {"ohmlinks:pressure_plate_darkwood", "ohmlinks_pressureplates:pressure_plate_darkwood_off"},
    {"ohmlinks:pressure_plate_sprucewood", "ohmlinks_pressureplates:pressure_plate_sprucewood_off"},
    {"ohmlinks:pressure_plate_junglewood", "ohmlinks_pressureplates:pressure_plate_junglewood_off"},
    {"ohmlinks:ohmlink_torch", "ohmlinks_torch:ohmlink_torch_on"},
    {"ohmlinks:torch", "ohmlinks_torch:ohmlink_torch_on"},
    {"ohmlinks:noteblock", "ohmlinks_noteblock:noteblock"},
    {"ohmlinks:piston", "ohmlinks_pistons:piston_normal_off"},
    {"ohmlinks_pistons:piston_normal", "ohmlinks_pistons:piston_normal_on"},
    {"ohmlinks_pistons:piston_sticky", "ohmlinks_pistons:piston_sticky_on"},
    {"ohmlinks_pistons:piston_up_normal", "ohmlinks_pistons:piston_up_normal_on"},
    {"ohmlinks_pistons:piston_up_sticky", "ohmlinks_pistons:piston_up_sticky_on"},
    {"ohmlinks_pistons:piston_down_normal", "ohmlinks_pistons:piston_down_normal_on"},
    {"ohmlinks_pistons:piston_down_sticky", "ohmlinks_pistons:piston_down_sticky_on"},
    {"ohmlinks:delayer", "ohmlinks_delayer:delayer_off_1"},
    {"ohmlinks:solarpanel", "ohmlinks_solarpanel:solar_panel_off"},
    {"ohmlinks_materials:glue", "vkr_mobitems:slimeball"},
};

}  // namespace

// The view refers to a constant array with static lifetime, so callers may keep it and need not
// copy the rows.
std::span<const SignalAlias> signal_aliases() { return kAliases; }

// Reads the same table that signal_aliases exposes, so a row added there is both registered and
// visible to callers.
void load_ohmlinks_alias(Game& game) {
  engine::Registry& reg = game.server().registry();
  for (const SignalAlias& a : kAliases)
    reg.register_alias(std::string(a.old_name), std::string(a.current));
}

}  // namespace survival
