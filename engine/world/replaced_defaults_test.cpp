// Each replaceable default, replaced by one package and then by another: the engine logs
// who replaced whom, the platform's own default counting as "engine".
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/interact.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/support.h"

namespace engine {
namespace {

struct Slot {
  std::string name;                      // as the log names it
  std::function<void(Server&)> replace;  // puts a function of the loading package in it
};

std::vector<Slot> slots() {
  return {
      {"drop handler", [](Server& s) { s.interact().set_drop_handler([](const DigOutcome&) {}); }},
      {"discard handler",
       [](Server& s) {
         s.registry().set_default_handlers(
             [&s](ItemStack stack, const ObjectRef& placer, const PointedThing& pointed) {
               return s.interact().default_place(std::move(stack), placer, pointed);
             },
             [](ItemStack stack, const ObjectRef&, v3f) { return stack; });
       }},
      {"eat procedure",
       [](Server& s) {
         s.interact().set_eat_procedure([](double, const std::string&, ItemStack stack,
                                           const ObjectRef&,
                                           const PointedThing&) { return stack; });
       }},
      {"protection check",
       [](Server& s) {
         s.interact().set_protection_check([](v3i, const std::string&) { return false; });
       }},
      {"support check",
       [](Server& s) { s.support().set_support_check([](v3i) { return false; }); }},
      {"spawn level",
       [](Server& s) {
         s.players().set_spawn_level([](int, int) -> std::optional<int> { return 4; });
       }},
  };
}

TEST(ReplacedDefaults, EachReplacementLogsWhoseFunctionItReplaced) {
  for (const Slot& slot : slots()) {
    SCOPED_TRACE(slot.name);
    testing::TestWorldOptions options;
    options.packages = {testing::test_package("first", slot.replace),
                        testing::test_package("second", slot.replace)};
    // A generator of its own, so that the spawn level starts as the engine's.
    options.settings = {{"mg_name", "singlenode"}};
    testing::TestWorld w(options);
    ASSERT_TRUE(w.ok());
    std::vector<std::string> lines;
    for (const std::string& line : w.log_lines(LogLevel::Verbose))
      if (line.find(slot.name + " of ") != std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[engine] " + slot.name + " of engine replaced by first",
                         "[engine] " + slot.name + " of first replaced by second",
                     }));
  }
}

}  // namespace
}  // namespace engine
