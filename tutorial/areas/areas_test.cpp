/*
 * Checks the areas package against small area lists written to a temporary folder that stands in
 * for the package's own. The tests cover the box lookup by itself, then the HUD line that follows
 * a player from step to step, and last a list that is absent or malformed. Positions are set
 * directly and take effect on the display at the next world step, so each check of the line comes
 * after a step.
 */
#include <gtest/gtest.h>

#include "engine/core/pos_text.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/testing/fixtures.h"
#include "tutorial/areas/areas.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::v3f;

// Two overlapping rooms: the hall (0..9, 0..4, 0..9) and the tower corner (8..12, 0..9, 8..12).
constexpr const char* kTwoAreas =
    "return {[1] = {name = \"Hall\", owner = \"castle\", pos1 = {x = 0, y = 0, z = 0}, "
    "pos2 = {x = 9, y = 4, z = 9}}, tower = {name = \"Tower\", pos1 = {x = 8, y = 0, z = 8}, "
    "pos2 = {x = 12, y = 9, z = 12}}}";

// The list is written before the world is built, since the package reads it while loading. The
// folder is declared ahead of the world and so is destroyed after it. With no text given, no
// areas.dat is created.
class AreasWorld {
 public:
  explicit AreasWorld(std::optional<std::string> areas_dat) {
    if (areas_dat) {
      std::FILE* f = std::fopen((folder.path() / "areas.dat").c_str(), "w");
      std::fputs(areas_dat->c_str(), f);
      std::fclose(f);
    }
    testing::TutorialWorldOptions o;
    o.folders = {{"areas", folder.path()}};
    world = std::make_unique<testing::TutorialWorld>(o);
  }
  Areas& areas() { return *world->game().areas; }
  engine::testing::TempFolder folder;
  std::unique_ptr<testing::TutorialWorld> world;
};

TEST(Areas, APositionLiesInEveryAreaWhoseBoxHoldsIt) {
  AreasWorld w(kTwoAreas);
  ASSERT_TRUE(w.world->ok());
  struct Case {
    v3f pos;
    std::vector<std::string> ids;
  };
  // The numeric key 1 turns into the id "1", which sorts before "tower", so ids are expected in
  // that order. At y = 4.01 the point is above the hall's top of 4 but inside the tower; (10, 2,
  // 3) misses the hall by x and the tower by z.
  const Case cases[] = {
      {{0, 0, 0}, {"1"}},        {{9, 4, 9}, {"1", "tower"}},  // on both corners
      {{9, 4.01, 9}, {"tower"}}, {{12, 9, 12}, {"tower"}},
      {{-0.01, 2, 2}, {}},       {{13, 0, 13}, {}},
      {{10, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::text_of(engine::cell_of(c.pos)));
    const auto [found, count] = w.areas().getAreasAtPos(c.pos);
    std::vector<std::string> ids;
    for (const auto& [id, area] : found) ids.push_back(id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(count, static_cast<int>(c.ids.size()));
  }
  EXPECT_EQ(w.areas().areas.at("1").name, "Hall");
}

TEST(Areas, ThePlayersLineNamesTheAreasOfTheRoundedPosition) {
  AreasWorld w(kTwoAreas);
  ASSERT_TRUE(w.world->ok());
  engine::Player& p = w.world->join("ana", {4, 1, 4});
  engine::Server& s = w.world->server();
  auto line = [&]() -> std::string {
    for (const auto& [id, e] : s.screens().hud_list(p))
      if (e.name == "Areas") return e.text;
    return "<none>";
  };
  // Counts over the whole log, so the result only grows and is compared with a running total.
  auto changes = [&]() {
    size_t n = 0;
    for (const engine::HudEvent& e : s.screens().hud_log().items())
      if (e.player == "ana" && e.kind == engine::HudEvent::Kind::Changed) ++n;
    return n;
  };
  w.world->step();
  EXPECT_EQ(line(), "You are here: Hall");
  const auto huds = s.screens().hud_list(p);
  ASSERT_FALSE(huds.empty());
  const auto& [id, element] = huds.front();
  EXPECT_EQ(element.position, (engine::HudVec{1, 0.25}));
  EXPECT_EQ(element.offset, (engine::HudVec{-12, 17}));
  EXPECT_EQ(element.scale, (engine::HudVec{200, 60}));
  EXPECT_EQ(element.alignment, (engine::HudVec{-1, 1}));
  EXPECT_EQ(element.number, 0xFFFFFF);
  // Standing still sends nothing more.
  w.world->step(5);
  EXPECT_EQ(changes(), 0u);
  struct Case {
    v3f pos;
    const char* text;
  };
  // Each position gives a text different from the one before, so each step must log exactly one
  // change. Coordinates are rounded first: 12.4 becomes 12, the tower's edge, 12.6 becomes 13,
  // outside it, and -0.4 becomes 0, the hall's edge.
  const Case cases[] = {
      {{9, 1, 9}, "You are here: Hall\nYou are here: Tower"},
      {{12.4, 6, 12.4}, "You are here: Tower"},  // 0.4 outside, rounded into it
      {{12.6, 6, 12}, ""},
      {{-0.4, 1, 3}, "You are here: Hall"},
  };
  size_t expected_changes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    p.set_pos(c.pos);
    w.world->step();
    EXPECT_EQ(line(), c.text);
    EXPECT_EQ(changes(), ++expected_changes);
  }
  // A player who leaves and comes back gets a new line.
  ASSERT_TRUE(s.players().leave("ana"));
  // The record holds an element id and the last text, both tied to the ended session, so it must
  // be gone before the player joins again.
  EXPECT_TRUE(w.areas().hud.empty());
  engine::Player& again = w.world->join("ana", {4, 1, 4});
  w.world->step();
  EXPECT_EQ(w.areas().hud.at("ana").oldAreas, "You are here: Hall");
  EXPECT_EQ(s.screens().hud_list(again).size(), 1u);
}

TEST(Areas, WithoutAnAreaListThereAreNoAreasAndTheLineIsEmpty) {
  // The second text is readable but yields no table. Either way the world must still load, and the
  // player still gets one HUD element, at a position that lies in the hall in the other tests.
  for (const std::optional<std::string>& file :
       {std::optional<std::string>(), std::optional<std::string>("return \"not a table\"")}) {
    SCOPED_TRACE(file.value_or("no file"));
    AreasWorld w(file);
    ASSERT_TRUE(w.world->ok());
    EXPECT_TRUE(w.areas().areas.empty());
    engine::Player& p = w.world->join("ana", {4, 1, 4});
    w.world->step();
    ASSERT_EQ(w.world->server().screens().hud_list(p).size(), 1u);
    EXPECT_EQ(w.world->server().screens().hud_list(p).front().second.text, "");
  }
}

}  // namespace
}  // namespace tutorial
