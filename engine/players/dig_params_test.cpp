/*
 * Compares dig times and wear with values worked out by hand. One table covers level differences,
 * missing ratings, dig_immediate and the rounding of wear. Separate tests cover ties, where only
 * the wear reveals the winner, and the `diggable` flag of a block definition.
 */
#include "engine/players/dig_params.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Sets only the dig abilities. Each one is written as times by rating, then uses, then max_level.
ToolProfile profile(std::map<std::string, DigAbility> dig) {
  ToolProfile p;
  p.dig = std::move(dig);
  return p;
}

// `what` is printed when a row fails; an empty `expected` stands for not diggable.
struct DigCase {
  const char* what;
  Groups groups;
  ToolProfile profile;
  DigParams expected;
};

TEST(DigParams, Table) {
  const ToolProfile pick = profile({{"cracky", {{{1, 4.0}, {2, 2.0}, {3, 1.0}}, 30, 2}}});
  // Both abilities have d = 1 on a block without a level, so the times stay 3 and 2 and cracky
  // wins. Its wear is 65535 / (10 * 3) = 2184.5, rounded up to 2185.
  const ToolProfile two =
      profile({{"choppy", {{{1, 3.0}}, 10, 1}}, {"cracky", {{{1, 2.0}}, 10, 1}}});
  const std::vector<DigCase> cases = {
      {"level 0 block, max_level 2: d = 2 halves the time, wear / 9",
       {{"cracky", 1}},
       pick,
       {true, 2.0, 243}},  // ceil(65535 / 270)
      {"level 1 block: d = 1",
       {{"cracky", 1}, {"level", 1}},
       pick,
       {true, 4.0, 729}},  // 65535 / 90
      {"level 2 block: d = 0 keeps the time",
       {{"cracky", 2}, {"level", 2}},
       pick,
       {true, 2.0, 2185}},
      {"level above max_level: not diggable", {{"cracky", 3}, {"level", 3}}, pick, {}},
      {"rating without a time: not diggable", {{"cracky", 4}}, pick, {}},
      {"other group: not diggable", {{"crumbly", 1}}, pick, {}},
      {"dig_immediate 3 beats every ability",
       {{"cracky", 1}, {"dig_immediate", 3}},
       pick,
       {true, 0, 0}},
      {"dig_immediate 2 ties with an ability: the ability wins",
       {{"cracky", 3}, {"dig_immediate", 2}},
       pick,
       {true, 0.5, 243}},
      {"dig_immediate 2 alone", {{"dig_immediate", 2}}, ToolProfile{}, {true, 0.5, 0}},
      {"dig_immediate 1 is nothing", {{"dig_immediate", 1}}, ToolProfile{}, {}},
      {"quickest ability wins", {{"choppy", 1}, {"cracky", 1}}, two, {true, 2.0, 2185}},
      {"uses 0 never wears",
       {{"crumbly", 1}},
       profile({{"crumbly", {{{1, 1.5}}, 0, 0}}}),
       {true, 1.5, 0}},
      // The contract's examples for max_level 0 and no level group.
      {"60 uses", {{"g", 1}}, profile({{"g", {{{1, 1.0}}, 60, 0}}}), {true, 1.0, 1093}},
      {"132 uses", {{"g", 1}}, profile({{"g", {{{1, 1.0}}, 132, 0}}}), {true, 1.0, 497}},
      {"251 uses", {{"g", 1}}, profile({{"g", {{{1, 1.0}}, 251, 0}}}), {true, 1.0, 262}},
      {"33 uses", {{"g", 1}}, profile({{"g", {{{1, 1.0}}, 33, 0}}}), {true, 1.0, 1986}},
      {"1562 uses", {{"g", 1}}, profile({{"g", {{{1, 1.0}}, 1562, 0}}}), {true, 1.0, 42}},
      {"238 uses", {{"g", 1}}, profile({{"g", {{{1, 1.0}}, 238, 0}}}), {true, 1.0, 276}},
  };
  for (const DigCase& c : cases) {
    DigParams got = dig_params(c.groups, c.profile);
    EXPECT_EQ(got.diggable, c.expected.diggable) << c.what;
    // Times are floating point, so this comparison allows for tiny rounding differences.
    EXPECT_DOUBLE_EQ(got.time, c.expected.time) << c.what;
    EXPECT_EQ(got.wear, c.expected.wear) << c.what;
  }
}

TEST(DigParams, TiesKeepTheFirstAbilityInGroupNameOrder) {
  // Equal times: "a" comes before "b"; the wear tells which one won.
  ToolProfile p = profile({{"b", {{{1, 1.0}}, 10, 0}}, {"a", {{{1, 1.0}}, 20, 0}}});
  // 65535 / 20 = 3276.75 rounds up to 3277. Had "b" won with its 10 uses, the wear would be 6554.
  EXPECT_EQ(dig_params({{"a", 1}, {"b", 1}}, p).wear, 3277);
  // An ability and dig_immediate 2 at the same 0.5 s: the ability is found first.
  ToolProfile half = profile({{"a", {{{1, 0.5}}, 5, 0}}});
  // 65535 / 5 is exactly 13107, while a win for dig_immediate would show as wear 0.
  EXPECT_EQ(dig_params({{"a", 1}, {"dig_immediate", 2}}, half).wear, 13107);
}

// dig_immediate 3 makes the block diggable even with an empty profile, so only the flag can
// explain the difference between the two calls.
TEST(DigParams, BlockThatIsNotDiggableNeverIs) {
  NodeDef def;
  def.groups = {{"dig_immediate", 3}};
  def.diggable = false;
  EXPECT_FALSE(dig_params(def, ToolProfile{}).diggable);
  def.diggable = true;
  EXPECT_TRUE(dig_params(def, ToolProfile{}).diggable);
}

}  // namespace
}  // namespace engine
