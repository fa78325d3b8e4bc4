// The reach of a player's wield: how far the player points, digs and opens forms.
// Part of the engine's surface for games.
#pragma once

namespace engine {

class Server;
class Player;

// The wielded item's range; else the range of the item in slot 0 of the `hand` list;
// else the bare hand's (""); else 4.
double player_reach(Server& server, const Player& player);

}  // namespace engine
