// The armor status bar: a HUD bar "armor" that shows how much of a full set's durability
// a player wears, hidden while nothing is worn.
#pragma once

#include <optional>
#include <string>

namespace survival {

class Game;

// The bar's value for a player's armor record: the durability left in the worn pieces as
// a percentage of four unworn pieces (0 to 100, whole); absent without a record.
std::optional<double> armor_bar_value(const Game& game, const std::string& player);

// Registers the bar with the HUD-bar library (nothing without it), creates it at every
// join and redraws it every 0.1 s.
void load_vkr_armorbar(Game& game);

}  // namespace survival
