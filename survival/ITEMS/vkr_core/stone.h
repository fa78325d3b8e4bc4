// The stone-like base blocks (stone and its varieties, cobblestone, bricks, the ores,
// the storage blocks, obsidian and bedrock) and the handlers of the few special ones.
#pragma once

namespace engine {
struct NodeDef;
}

namespace survival {

class Game;

void register_stone_blocks(Game& game);

// Redstone ore lights up when punched or walked upon; the lit ore goes out after its timer.
void make_redstone_ore(Game& game, engine::NodeDef& def);
void make_redstone_ore_lit(Game& game, engine::NodeDef& def);
// Bedrock takes an eternal fire on its top face in the End and puts it out when removed.
void make_bedrock(Game& game, engine::NodeDef& def);

// How long lit redstone ore stays lit after its last punch or walk-over, in seconds.
constexpr double kRedstoneOreLitTime = 68.28;

}  // namespace survival
