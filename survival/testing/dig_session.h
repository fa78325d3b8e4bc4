// Test helpers for digging as a player: a floor to stand on, wielding a stack, digging a
// block through the player's requests with the time it takes, and the dropped items that
// lie around a cell.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "engine/players/player.h"
#include "survival/testing/survival_world.h"

namespace survival::testing {

// Options of a world with every package of the game and the stand-ins of standin_blocks.h
// loaded before the digging-time pass.
SurvivalWorldOptions with_standins(std::map<std::string, std::string> settings = {});

// Loads the cells from -16 to 15 on every axis and lays a floor of `floor` at y = 0 from
// -8 to 8, then joins the player standing on it at (0, 0.5, 0).
engine::Player& join_on_floor(SurvivalWorld& w, const std::string& name = "ana",
                              const std::string& floor = "vkr_core:stone");

// Puts the stack into the player's wielded slot of the main list.
void wield(engine::Player& p, const engine::ItemStack& stack);
// Turns the player's eye toward a point.
void look_at(engine::Player& p, engine::v3f target);

struct DigOutcome {
  bool started = false;        // the punch started a dig (the block is diggable with the wield)
  double time = 0;             // the dig time the wield gets (after the punch)
  bool refused_early = false;  // finishing 0.1 s before that time was refused (true below 0.1 s)
  bool dug = false;            // finishing at that time succeeded
};

// Points at the block, punches it (starting its dig), and finishes the dig at its time.
DigOutcome dig_as_player(SurvivalWorld& w, engine::Player& p, engine::v3i pos);

// The item strings of the dropped items within `radius` of the cell's centre, in object order.
std::vector<std::string> dropped_items(SurvivalWorld& w, engine::v3i pos, double radius = 1.5);
// Removes every dropped item of the world.
void clear_dropped_items(SurvivalWorld& w);

}  // namespace survival::testing
