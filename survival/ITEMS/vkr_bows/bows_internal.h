// The bow package's own parts, shared by its files.
#pragma once

namespace survival {

class Game;
class VkrBows;

// The arrow item with its recipe and dispenser hook, and the arrow model block.
void register_arrow_items(Game& game, VkrBows& bows);
// The arrow entity kind and its help link.
void register_arrow_entity(Game& game, VkrBows& bows);
// The bow and its charging stages, recipes, aliases, key handlers and hooks.
void register_bow(Game& game, VkrBows& bows);

}  // namespace survival
