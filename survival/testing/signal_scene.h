// Test fixture for signal components: the game up to the tools, a scene in the air
// around one cell, the signal queue past its pause, and helpers to set and place blocks,
// flip levers, step until a cell changes and count sounds.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/defs.h"
#include "survival/testing/survival_world.h"

namespace survival {
class Ohmlink;
}

namespace survival::testing {

class SignalScene : public ::testing::Test {
 protected:
  static constexpr engine::v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
  // The middle of the scene, high in the air.
  static constexpr engine::v3i kBase{4, 24, 8};

  void SetUp() override { open(); }
  // A world with these options (default: the game up to the tools).
  void open(SurvivalWorldOptions options = up_to("vkr_tools"));
  // Restarts the world and makes the scene active again; false when it did not start.
  bool restart();

  engine::Server& s() { return w->server(); }
  Ohmlink& o();
  void set(engine::v3i p, const std::string& name, uint8_t state = 0);
  std::string at(engine::v3i p);
  // Places as a player's placement does (place hooks included), with this state byte (or
  // the placement's own), on a stone block below when there is nothing.
  void place(engine::v3i p, const std::string& name, std::optional<uint8_t> state = {});
  // A lever on the floor (its rules reach the four cells beside it), and its right-click.
  void lever(engine::v3i p);
  void flip(engine::v3i p);
  // Steps of 0.05 s until the cell holds the name (at most `seconds`); false when never.
  bool step_until(engine::v3i p, const std::string& name, double seconds = 1);
  // Recorded plays of a sound.
  size_t sounds(const std::string& name);

  std::unique_ptr<SurvivalWorld> w;
};

}  // namespace survival::testing
