/*
 * Runs signal circuits in a full game world and lets a test build, trigger and watch them. open()
 * must come first, since the other methods work on the world it creates. Blocks are either written
 * straight into the map or placed through the interaction code, and the world is then stepped
 * until the expected block appears.
 */
#include "survival/testing/signal_scene.h"

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"

namespace survival::testing {

using engine::v3i;

void SignalScene::open(SurvivalWorldOptions options) {
  w = std::make_unique<SurvivalWorld>(std::move(options));
  // A failed start returns from here, leaving the area inactive and the clock unstepped.
  ASSERT_TRUE(w->ok()) << w->server().start_error();
  w->world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
  w->step_seconds(4.05);  // past the queue's pause at the start
}

bool SignalScene::restart() {
  if (!w->restart()) return false;
  w->world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
  return true;
}

Ohmlink& SignalScene::o() { return *w->game().ohmlink; }

void SignalScene::set(v3i p, const std::string& name, uint8_t state) {
  s().map().set_block(p, {name, 0, state});
}

std::string SignalScene::at(v3i p) { return s().map().get_block(p).name; }

void SignalScene::place(v3i p, const std::string& name, std::optional<uint8_t> state) {
  // Placing points at the block below, so air there is first replaced with stone.
  if (at(p - kY) == "air") set(p - kY, "vkr_core:stone");
  s().interact().place_block_item(engine::ItemStack(name), nullptr,
                                  engine::PointedThing::node(p - kY, p), state);
}

void SignalScene::lever(v3i p) {
  if (at(p - kY) == "air") set(p - kY, "vkr_core:stone");
  set(p, "ohmlinks_walllever:wall_lever_off", 10);
}

void SignalScene::flip(v3i p) {
  const engine::Node node = s().map().get_block(p);
  // The handler is called directly with no player and an empty stack, so the block at p must be
  // registered and have a right-click handler.
  s().registry().block(node.name)->on_right_click(p, node, nullptr, engine::ItemStack(),
                                                  engine::PointedThing{});
}

bool SignalScene::step_until(v3i p, const std::string& name, double seconds) {
  // The small tolerance keeps rounding in the summed steps from losing the last check. For 0.1 s
  // the block is checked at 0, 0.05 and 0.1, and once more after a third step.
  for (double t = 0; t <= seconds + 1e-9; t += 0.05) {
    if (at(p) == name) return true;
    w->world().step(1, 0.05);
  }
  return at(p) == name;
}

size_t SignalScene::sounds(const std::string& name) {
  size_t n = 0;
  for (const engine::SoundEvent& e : s().screens().sound_log().items())
    if (e.spec.name == name) ++n;
  return n;
}

}  // namespace survival::testing
