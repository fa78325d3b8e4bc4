// Test scene of the bow and arrows: the whole game with two small creature kinds, a closed
// stone room, an archer, a microsecond clock the test moves itself, and helpers to charge
// and release the bow through the place key and to find and fly arrows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/objects/object.h"
#include "engine/players/movement_factors.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/testing/player_fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/ITEMS/vkr_bows/vkr_bows.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival::bows_testing {

using engine::ItemStack;
using engine::v3f;
using engine::v3i;

inline constexpr double kDt = 0.05;

class BowScene : public ::testing::Test {
 protected:
  explicit BowScene(mobs_testing::Settings settings = {}) : w(std::move(settings)) {}

  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.s().start_error();
    w.s().clock().set_monotonic_clock([this] { return now_us; });
    // A closed room: stone floor at y = 0, air up to y = 24.
    testing::fill(*w.w, {-16, 0, -16}, {16, 0, 16}, "vkr_core:stone");
    testing::fill(*w.w, {-16, 1, -16}, {16, 24, 16}, "air");
    ana = &engine::testing::join_at(w.w->world(), "ana", {0, 0.5, 0});
  }

  VkrBows& bows() { return *w.w->game().vkr_bows; }
  engine::Server& s() { return w.s(); }

  void press(engine::Player& p, bool down) {
    engine::Controls c = p.controls();
    c.place = down;
    s().players().set_controls(p, c);
  }
  // Key down for two steps: the press, then the first hold, which starts the charge.
  void start_charge(engine::Player& p) {
    press(p, true);
    w.step(2, kDt);
  }
  // Key up: the release on the next step.
  void release(engine::Player& p) {
    press(p, false);
    w.step(1, kDt);
  }
  // A charge of `us` microseconds, then the release; the arrows it shot.
  std::vector<engine::ObjectRef> shoot(engine::Player& p, uint64_t us) {
    start_charge(p);
    now_us += us;
    release(p);
    return arrows();
  }

  std::vector<engine::ObjectRef> objects(const std::string& kind) {
    std::vector<engine::ObjectRef> out;
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (o->is_valid() && o->kind_name() == kind) out.push_back(o);
    return out;
  }
  std::vector<engine::ObjectRef> arrows() { return objects(vkr_bows::kArrowEntity); }
  void remove_arrows() {
    for (const engine::ObjectRef& o : arrows()) o->remove();
    w.step(1, kDt);
  }
  static double number(const engine::ObjectRef& o, const char* field) {
    return o->entity()->field(field).as_number(-1);
  }
  static double horizontal_speed(const engine::ObjectRef& o) {
    const v3f v = o->get_velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
  }
  // Steps until the arrow sticks or is gone (at most `limit` steps); true when it stuck.
  bool fly_until_stuck(const engine::ObjectRef& o, int limit = 200) {
    for (int i = 0; i < limit && o->is_valid(); ++i) {
      if (o->entity()->field(vkr_bows::kStuck).as_bool(false)) return true;
      w.step(1, kDt);
    }
    return o->is_valid() && o->entity()->field(vkr_bows::kStuck).as_bool(false);
  }
  int count_in_main(engine::Player& p, const std::string& item) {
    int n = 0;
    for (const ItemStack& st : p.inventory().get_list("main"))
      if (st.get_name() == item) n += st.get_count();
    return n;
  }
  // The speed factor of the charging bow in the player's movement factors (-1: none).
  double bow_factor(engine::Player& p) {
    const engine::MovementFactors f = engine::read_movement_factors(
        p.meta().get_string(engine::kMovementFactorsMetaKey), nullptr);
    auto speed = f.find("speed");
    if (speed == f.end()) return -1;
    auto it = speed->second.find(vkr_bows::kUseBowFactor);
    return it == speed->second.end() ? -1 : it->second;
  }

  mobs_testing::MobWorld w;
  engine::Player* ana = nullptr;
  uint64_t now_us = 1000000000;
};

}  // namespace survival::bows_testing
