// The clock: one canonical clock and 64 face items, one per picture, the time frame of the
// time of day, the wandering frame shown where clocks do not work, and the swap of the
// faces in every player's main list.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/core/random.h"
#include "survival/ITEMS/vkr_clock/vkr_clock_fields.h"

namespace survival {

class Game;

namespace vkr_clock {

inline constexpr int kFrames = 64;
// The face item of a frame: "vkr_clock:clock_" and the frame.
std::string face_item(int frame);
// Its picture: frame 0 (midnight) shows picture 32, frame 32 (noon) picture 00.
std::string face_image(int frame);

}  // namespace vkr_clock

class VkrClock {
 public:
  // The faces are swapped at a new time frame, else at the latest after this long.
  static constexpr double kRefresh = 60;
  // The wandering frame moves by up to 4 every second.
  static constexpr double kRandomInterval = 1;

  explicit VkrClock(Game& game);

  // `stereotype`: the item that stands for the whole family.
  const std::string stereotype = vkr_clock::kStereotype;

  // 64 × the time of day, rounded half up, with 64 taken as 0.
  static int time_frame(double time_of_day);
  // The frame a clock at pos shows: the time frame where clocks work, else the wandering one.
  int frame_at(engine::v3f pos) const;

  // The wandering frame, shared by all players; drawn at start.
  int random_frame = 0;

  // The per-step callback: moves the wandering frame and swaps the faces when due.
  void step(double dtime);

 private:
  Game& game_;
  // The wandering frame's own generator, seeded from the server's at start: its draws every
  // second leave the server's sequence (which the map generator draws from) untouched.
  engine::Pcg32 random_;
  double random_timer_ = 0;
  double update_timer_ = 0;
  int last_frame_ = -1;  // so that the first step always swaps
};

// Creates `game.vkr_clock` and registers the clock items, their recipe, the craft hook that
// sets a new clock's face and the per-step swap.
void load_vkr_clock(Game& game);

}  // namespace survival
