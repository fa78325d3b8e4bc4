/*
 * Checks that each game name yields its own package list and that any overlap between the two
 * lists is an error.
 */
#include "app/games.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarry {
namespace {

std::vector<std::string> names(const std::vector<engine::PackageSpec>& packages) {
  std::vector<std::string> out;
  for (const engine::PackageSpec& p : packages) out.push_back(p.name);
  return out;
}

TEST(Games, EachGameGivesItsOwnPackages) {
  Games games;
  const std::vector<std::string> tutorial = names(games.packages("tutorial"));
  EXPECT_EQ(tutorial,
            (std::vector<std::string>{"default", "areas", "tutorial", "creative", "castle",
                                      "cottages", "ombrith", "qmu", "supplemental"}));
  const std::vector<std::string> survival = names(games.packages("survival"));
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(survival.empty());
  EXPECT_EQ(survival.front(), "vkr_init");
  // The two games share no package.
  for (const std::string& name : tutorial)
    EXPECT_EQ(std::count(survival.begin(), survival.end(), name), 0) << name;
  // "creative" is a package inside the tutorial list, not a game, so asking for it gives nothing.
  EXPECT_TRUE(games.packages("creative").empty());
}

}  // namespace
}  // namespace quarry
