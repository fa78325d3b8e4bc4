/*
 * Loads the whole game into a world to check its name, base package and terrain aliases, and
 * examines the package list of a second game object that is never loaded.
 */
#include "tutorial/game.h"

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

TEST(TutorialGame, LoadsItsOwnPackagesIntoATutorialWorld) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.server().game_name(), "tutorial");
  ASSERT_TRUE(w.game().default_);
  EXPECT_TRUE(w.server().package_loaded("default"));
  // Needs no server, because packages() only builds the list and the server pointer is set when a
  // package's load function runs.
  Game g;
  const std::vector<engine::PackageSpec> packages = g.packages();
  ASSERT_FALSE(packages.empty());
  EXPECT_EQ(packages.front().name, "default");
  for (const engine::PackageSpec& p : packages)
    EXPECT_EQ(p.folder.parent_path(), Game::default_root()) << p.name;
  // The named package is itself included, and the base package comes first, hence a list of one.
  EXPECT_EQ(g.packages(Game::default_root(), "default").size(), 1u);
  // The generator builds its terrain of the tutorial's blocks.
  const engine::Registry& reg = w.server().registry();
  EXPECT_EQ(reg.resolve_alias("mapgen_stone"), "default:stone");
  EXPECT_EQ(reg.resolve_alias("mapgen_water_source"), "default:water_source");
  EXPECT_EQ(reg.resolve_alias("mapgen_river_water_source"), "default:water_source");
}

}  // namespace
}  // namespace tutorial
