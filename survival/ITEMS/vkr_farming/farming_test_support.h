// Test fixture of the farming package: a world of every package of the game with the
// stand-ins, a player on a stone floor at noon, and short ways to set blocks, read the
// hydration counter and use the wielded item on a block face as the player.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival::farming_test {

using engine::v3i;
inline constexpr v3i kUp{0, 1, 0};

class Farm : public ::testing::Test {
 protected:
  void start(std::map<std::string, std::string> settings = {}) {
    w = std::make_unique<testing::SurvivalWorld>(testing::with_standins(std::move(settings)));
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w, "ana");
    s().clock().set_time_of_day(0.5);
  }
  void SetUp() override { start(); }

  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  VkrFarming& farming() { return *w->game().vkr_farming; }
  std::string name(v3i pos) { return map().get_block(pos).name; }
  void set(v3i pos, const std::string& n, uint8_t state = 0) {
    ASSERT_TRUE(map().set_block(pos, engine::Node{n, 0, state})) << n;
  }
  int64_t wet(v3i pos) {
    const engine::BlockMeta* m = map().find_meta(pos);
    return m ? m->get_int(vkr_farming::kWetKey) : 0;
  }
  // Wields the stack and uses it (the place key) on the face of `under` toward `above`.
  bool use(const engine::ItemStack& stack, v3i under, v3i above) {
    testing::wield(*p, stack);
    return s().interact().secondary(*p, engine::PointedThing::node(under, above));
  }
  bool use_on_top(const engine::ItemStack& stack, v3i under) {
    return use(stack, under, under + kUp);
  }
  void sneak(bool on) {
    engine::Controls c;
    c.sneak = on;
    p->set_controls(c);
  }
  bool hydrate(v3i pos) { return s().rules().run_rule_now(vkr_farming::kHydrationRule, pos); }
  const engine::TimedRule* rule(const std::string& label) {
    for (const engine::TimedRule& r : s().rules().timed_rules())
      if (r.label == label) return &r;
    return nullptr;
  }

  // Each (variant, entry) row: the variant is a help alias (category "nodes") of the entry,
  // and a help lookup of the variant lands on that entry, which exists.
  void expect_help_aliases(const std::vector<std::pair<std::string, std::string>>& rows) {
    const Doc& doc = *w->game().doc;
    for (const auto& [variant, entry] : rows) {
      SCOPED_TRACE(variant);
      EXPECT_EQ(doc.alias_target("nodes", variant), (Doc::EntryIds{"nodes", entry}));
      EXPECT_FALSE(doc.alias_target("nodes", entry)) << entry;
      const std::optional<Doc::EntryIds> found = doc.resolve("nodes", variant);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->entry_id, entry);
    }
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Digs the block (state byte 3) many times with drops drawn from a seeded generator and
// expects each harvest (the sorted counts of its items, "" for nothing) to come up in its
// share of the digs, within 1.2 %, and no other harvest.
inline void expect_shares(engine::Server& s, const std::string& block,
                          const std::map<std::string, double>& shares) {
  constexpr int kDigs = 20000;
  s.random().seed(7);
  std::map<std::string, double> got;
  for (int i = 0; i < kDigs; ++i) {
    std::map<std::string, int> counts;
    for (const std::string& item : s.interact().drops_for(engine::Node{block, 0, 3}, "")) {
      const engine::ItemStack stack = engine::ItemStack::from_string(item);
      counts[stack.get_name()] += stack.get_count();
    }
    std::string key;
    for (const auto& [name, n] : counts) key += std::to_string(n) + " " + name + ";";
    got[key] += 1.0 / kDigs;
  }
  for (const auto& [harvest, share] : got)
    EXPECT_TRUE(shares.count(harvest)) << "unexpected harvest " << harvest;
  for (const auto& [harvest, share] : shares) {
    const auto it = got.find(harvest);
    EXPECT_NEAR(it == got.end() ? 0 : it->second, share, 0.012) << harvest;
  }
}

}  // namespace survival::farming_test
