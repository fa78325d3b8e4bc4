// The armor package's files, in load order (the records and hooks, then the pieces), and
// the register functions of the record file's parts.
#pragma once

namespace survival {

class Game;

// The record file: the settings, the player model, and every hook of the armor.
void load_armor_records(Game& game);
// The item file: the twenty armor pieces and their recipes.
void load_armor_pieces(Game& game);

// The mesh of the player model that the armor registers and puts every joining player into.
const char* armor_model_name();

// Parts of the record file.
void register_armor_join(Game& game);    // join hook, mirror, form-submit hook
void register_armor_damage(Game& game);  // health-change filter
void register_armor_step(Game& game);    // per-step check, hot-block overrides
void register_armor_death(Game& game);   // death hook (only when the settings ask for it)

}  // namespace survival
