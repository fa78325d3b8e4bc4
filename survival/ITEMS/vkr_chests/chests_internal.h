// The chest package's own parts, shared by its files.
#pragma once

namespace survival {

class Game;

// Registers the chest, trapped chest and open trapped chest families and the recipes.
void register_chests(Game& game);
// Registers the ender chest with its join hook and recipe.
void register_ender_chest(Game& game);
// Registers the 16 shulker boxes, their recipes and the craft hook that keeps a dyed box's
// contents.
void register_shulker_boxes(Game& game);
// The once-per-world rule that renews the stored forms of ender chests and shulker boxes.
void register_form_update_rule(Game& game);

}  // namespace survival
