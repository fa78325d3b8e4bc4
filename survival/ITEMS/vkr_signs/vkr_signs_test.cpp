/*
 * Tests signs through a running survival world: a player places them, submits their text, punches
 * and digs them, and the tests look at the block, its stored text and the picture on its text
 * entity. The fixture joins one player in a new world for each test, and its helpers place a sign
 * or place one and submit its text. Pictures are compared glyph by glyph, so positions, line
 * limits and replacement glyphs show up as plain strings. One test builds its own world instead,
 * to run the package without a character map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/forms/form.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_signs/vkr_signs.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3i;
namespace vs = vkr_signs;
constexpr double kPi = std::numbers::pi;

// Searches within half a block of the cell, so signs two cells apart don't see each other's text.
// Objects that are no longer valid are left out.
std::vector<engine::ObjectRef> text_entities(engine::Server& s, v3i pos) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(engine::v3f(pos), 0.5))
    if (o->is_valid() && o->kind_name() == vs::kTextEntity) out.push_back(o);
  return out;
}

// Gives "(none)" unless there is exactly one entity with exactly one texture, so a test that
// compares the picture also fails when a sign has two text entities.
std::string texture_at(engine::Server& s, v3i pos) {
  const std::vector<engine::ObjectRef> found = text_entities(s, pos);
  if (found.size() != 1 || found[0]->get_properties().textures.size() != 1) return "(none)";
  return found[0]->get_properties().textures[0];
}

// Builds the name again from the prefix instead of using the code under test, so a change to the
// name format makes the tests fail.
std::string form_of(v3i pos) {
  return std::string(vs::kFormPrefix) + std::to_string(pos.x) + "_" + std::to_string(pos.y) + "_" +
         std::to_string(pos.z);
}

// Holds a new world and its player for each test. The player belongs to the world, so p has to be
// set again after a restart before it is used.
class Signs : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<testing::SurvivalWorld>();
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }

  // The player places a sign pointing at `under` from `above`; the placed cell.
  v3i place(v3i under, v3i above, double yaw = 0) {
    // The yaw has to be set before the click, because a standing sign takes its direction from it.
    p->set_yaw(yaw);
    // Five signs in hand let a test see whether one was used: 4 are left after a placement and 5
    // after a refusal.
    testing::wield(*p, engine::ItemStack::from_string(std::string(vs::kWallSign) + " 5"));
    s().interact().secondary(*p, engine::PointedThing::node(under, above));
    // The cell comes back whether or not a sign was placed there; the caller has to check the
    // block.
    return above;
  }
  // A standing sign on the floor at (x, 1, z) with the text submitted.
  v3i written_sign(int x, const std::string& text, bool wall = false) {
    // Signs stand in the row z = 2 with the player in front of them at z = 0, well within reach.
    const v3i cell{x, 1, 2};
    p->set_pos({static_cast<double>(x), 0.5, 0});
    if (wall) {
      // The stone goes behind the cell, at z = 3, and the player points at it from the cell, which
      // makes a sign hanging on a wall.
      s().map().set_block(cell + v3i{0, 0, 1}, engine::Node{"vkr_core:stone", 0, 0});
      place(cell + v3i{0, 0, 1}, cell);
    } else {
      place(cell - v3i{0, 1, 0}, cell);
    }
    // Placing has just opened the form of this cell, and the name here must match it. An empty
    // text leaves the sign writable, which other tests build on.
    s().screens().submit_form(*p, form_of(cell), {{"text", text}, {"submit", "Done"}});
    return cell;
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Goes through the faces of a block with one table: the top at six yaws, the four sides and the
// underside. The stone hangs free at height 3, so that each neighbouring cell is empty.
TEST_F(Signs, ASignStandsOnAFloorTurnedByTheLookOrHangsOnAWallButNotBelowABlock) {
  struct Case {
    const char* what;
    v3i face;  // from the pointed block to the placed cell
    double yaw;
    const char* placed;  // nullptr: nothing is placed
    int state;
    double entity_yaw;
  };
  // The expected values follow from the level. A yaw of 2 pi - 6 pi/8 leaves the angle 6 pi/8,
  // which is level 6: state 6 / 4 = 1 and turn 6 % 4 = 2, the 45 degree sign. The yaw pi/8 leaves
  // 15 pi/8, so level 15 has state 3 and turn 3.
  const Case cases[] = {
      {"floor, yaw 0", {0, 1, 0}, 0, "vkr_signs:standing_sign", 0, 0},
      {"floor, yaw pi/2 (level 12)", {0, 1, 0}, kPi / 2, "vkr_signs:standing_sign", 3, kPi / 2},
      {"floor, yaw pi (level 8)", {0, 1, 0}, kPi, "vkr_signs:standing_sign", 2, kPi},
      {"floor, level 1",
       {0, 1, 0},
       2 * kPi - kPi / 8,
       "vkr_signs:standing_sign22_5",
       0,
       2 * kPi - kPi / 8},
      {"floor, level 6",
       {0, 1, 0},
       2 * kPi - 6 * kPi / 8,
       "vkr_signs:standing_sign45",
       1,
       2 * kPi - 6 * kPi / 8},
      {"floor, level 15", {0, 1, 0}, kPi / 8, "vkr_signs:standing_sign67_5", 3, kPi / 8},
      {"wall at -Z", {0, 0, -1}, 0, vs::kWallSign, 4, 0},
      {"wall at +X", {1, 0, 0}, 0, vs::kWallSign, 3, kPi / 2},
      {"wall at -X", {-1, 0, 0}, 0, vs::kWallSign, 2, -kPi / 2},
      {"wall at +Z", {0, 0, 1}, 0, vs::kWallSign, 5, kPi},
      {"underside", {0, -1, 0}, 0, nullptr, 0, 0},
  };
  const v3i block{2, 3, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s().map().set_block(block, engine::Node{"vkr_core:stone", 0, 0});
    const v3i cell = place(block, block + c.face, c.yaw);
    const engine::Node there = s().map().get_block(cell);
    // A refused placement must leave no trace: no block, no sign taken and no text entity. The
    // skipped cleanup does no harm, as the underside is the last row.
    if (!c.placed) {
      EXPECT_EQ(there.name, "air");
      EXPECT_EQ(p->wielded().get_count(), 5);
      EXPECT_TRUE(text_entities(s(), cell).empty());
      continue;
    }
    EXPECT_EQ(there.name, c.placed);
    EXPECT_EQ(there.state, c.state);
    EXPECT_EQ(p->wielded().to_string(), std::string(vs::kWallSign) + " 4");
    const std::vector<engine::ObjectRef> found = text_entities(s(), cell);
    ASSERT_EQ(found.size(), 1u);
    // The remainder compares the angles modulo a full turn, so -pi/2 and 3 pi/2 count as equal.
    EXPECT_NEAR(std::remainder(found[0]->yaw() - c.entity_yaw, 2 * kPi), 0, 1e-9);
    EXPECT_EQ(engine::testing::form_name_of(s(), "ana"), form_of(cell));
    // The next case uses the same stone again, so the sign, the stone and the text entity are
    // cleared, and a step lets the world settle first.
    s().map().remove_block(cell);
    s().map().remove_block(block);
    for (const engine::ObjectRef& o : text_entities(s(), cell)) o->remove();
    w->world().step();
  }
}

// With the pointed cell and the front cell equal, their difference is zero in all three axes. The
// tall grass passes as replaceable and the zero height picks the wall branch, so the refusal has
// to come from wall_placement, which gives nothing for a direction that is not horizontal.
TEST_F(Signs, ARequestPointingAtAReplaceableBlockFromItsOwnCellPlacesNothing) {
  // The engine lets a request name the pointed block's own cell as the cell in front of it:
  // there is no face then, so neither a floor nor a wall to put the sign on.
  const v3i grass{2, 1, 2};
  s().map().set_block(grass, engine::Node{"vkr_flowers:tallgrass", 0, 0});
  // Blocks all around that could carry a sign, whichever side the placing picks.
  for (const v3i side : {v3i{1, 0, 0}, v3i{-1, 0, 0}, v3i{0, 0, 1}, v3i{0, 0, -1}, v3i{0, 1, 0}})
    s().map().set_block(grass + side, engine::Node{"vkr_core:stone", 0, 0});
  place(grass, grass);
  EXPECT_EQ(s().map().get_block(grass).name, "vkr_flowers:tallgrass");
  EXPECT_EQ(p->wielded().to_string(), std::string(vs::kWallSign) + " 5");
  EXPECT_TRUE(text_entities(s(), grass).empty());
}

// Uses a negative coordinate and ones with several digits, so that the minus sign and the
// separators of the name are put to the test.
TEST_F(Signs, TheTextFormIsNamedByTheSignsPosition) {
  const v3i cell{12, -5, 300};
  // The cell is far from where the player joined, so its surroundings are activated before blocks
  // are set and read there.
  w->world().activate_area(cell - v3i{4, 4, 4}, cell + v3i{4, 4, 4});
  s().map().set_block(cell - v3i{0, 1, 0}, engine::Node{"vkr_core:stone", 0, 0});
  s().map().remove_block(cell);
  // Placed two blocks to the side of the cell, the player can reach it without standing in it.
  p->set_pos(engine::v3f(cell) + engine::v3f{2, 0, 0});
  place(cell - v3i{0, 1, 0}, cell);
  ASSERT_EQ(s().map().get_block(cell).name, "vkr_signs:standing_sign");
  EXPECT_EQ(engine::testing::form_name_of(s(), "ana"), "vkr_signs:set_text_12_-5_300");
  const std::vector<engine::FormElement> form =
      engine::parse_form(engine::testing::form_text_of(s(), "ana"));
  // Each flag turns true when its element is found with the expected arguments, so a missing
  // element fails as well as a wrong one. In the text area and the button, the arguments 2 and 3
  // are the field name and the label.
  bool sized = false, area = false, button = false;
  for (const engine::FormElement& e : form) {
    if (e.kind == "size") sized = e.args == std::vector<std::vector<std::string>>{{"6", "3"}};
    if (e.kind == "textarea")
      area = e.args.size() == 5 && e.args[2] == std::vector<std::string>{"text"} &&
             e.args[3] == std::vector<std::string>{"Enter sign text:"};
    if (e.kind == "exitbutton")
      button = e.args.size() == 4 && e.args[2] == std::vector<std::string>{"submit"} &&
               e.args[3] == std::vector<std::string>{"Done"};
  }
  EXPECT_TRUE(sized);
  EXPECT_TRUE(area);
  EXPECT_TRUE(button);
}

// Follows one rule after another in the same world: the first text stays, then protection, a block
// that is no sign, reach and length. Each refusal is tried on a sign without text or on plain
// stone, so an earlier text can't be the cause of it.
TEST_F(Signs, TheTextIsWrittenOnceAndOnlyWhereThePlayerMayWrite) {
  auto text_of = [this](v3i pos) {
    // A block without metadata counts as having no text.
    const engine::BlockMeta* meta = s().map().find_meta(pos);
    return meta ? meta->get_string("text") : std::string();
  };
  auto submit = [this](v3i pos, const std::string& text) {
    // Shows a form under the wanted name first, so that the player has it open when the submission
    // arrives, even for a block that never offered one.
    s().screens().show_form("ana", form_of(pos), "size[6,3]textarea[0,0;1,1;text;;]");
    s().screens().submit_form(*p, form_of(pos), {{"text", text}});
  };
  // An empty submission leaves the sign writable; the first text stays.
  const v3i cell = written_sign(1, "");
  EXPECT_EQ(text_of(cell), "");
  submit(cell, "first");
  EXPECT_EQ(text_of(cell), "first");
  submit(cell, "second");
  EXPECT_EQ(text_of(cell), "first");
  EXPECT_NE(texture_at(s(), cell).find("=vkr_signs_66.png"), std::string::npos);  // "f"

  // A protected position records a violation and writes nothing.
  const v3i guarded = written_sign(3, "");
  // Set after the sign was placed, so that the submission is what meets the protection, and for
  // this one cell and player alone.
  s().interact().set_protection_check(
      [guarded](v3i pos, const std::string& name) { return pos == guarded && name == "ana"; });
  submit(guarded, "mine");
  EXPECT_EQ(text_of(guarded), "");
  ASSERT_FALSE(s().interact().protection_violations().empty());
  EXPECT_EQ(s().interact().protection_violations().back().pos, guarded);
  // Lifts the protection again for the cases below.
  s().interact().set_protection_check([](v3i, const std::string&) { return false; });

  // A form name that points at a block other than a sign writes nothing there.
  const v3i chest{-3, 1, 2};
  s().map().set_block(chest, engine::Node{"vkr_core:stone", 0, 0});
  submit(chest, "forged");
  EXPECT_EQ(text_of(chest), "");
  EXPECT_TRUE(
      w->world().logged("[vkr_signs] ana submitted sign text for (-3,1,2), which is no "
                        "sign; ignored",
                        engine::LogLevel::Warning));

  // Nor does a sign out of the player's reach.
  const v3i far_sign = written_sign(-1, "");
  // Moves the player 16 blocks away along z. The sign was placed and left empty from close by, so
  // the distance is the one thing that can refuse the text.
  p->set_pos({0, 0.5, -14});
  submit(far_sign, "far");
  EXPECT_EQ(text_of(far_sign), "");

  // A long text is cut to 512 bytes at a character boundary (two-byte letters from byte 511).
  const std::string long_text = std::string(511, 'a') + "\xc3\xa9\xc3\xa9";
  // The text has 515 bytes. A cut at exactly 512 would keep half of the first two-byte letter, so
  // that letter goes entirely and 511 bytes remain.
  const v3i long_sign = written_sign(5, long_text);
  EXPECT_EQ(text_of(long_sign), std::string(511, 'a'));
}

// The glyphs of a text picture, "x,y=image" each.
std::vector<std::string> glyphs_of(const std::string& texture) {
  // The picture is a canvas followed by one part per glyph, each behind a colon. A bare canvas
  // gives an empty list; a texture without the canvas gives one entry that says so and matches no
  // expected glyph.
  std::vector<std::string> out;
  const std::string canvas = "[combine:115x115";
  if (texture.rfind(canvas, 0) != 0) return {"(no canvas) " + texture};
  size_t at = canvas.size();
  while (at < texture.size()) {
    // Here at stands on the colon before a glyph, so the search starts one further on. In
    // "[combine:115x115:55,0=vkr_signs_41.png" it finds no other colon and takes the rest of the
    // string.
    const size_t next = texture.find(':', at + 1);
    out.push_back(texture.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    at = next == std::string::npos ? texture.size() : next;
  }
  return out;
}

// A sign's text is stored without the controls a terminal or a text display obeys; its
// lines stay.
TEST_F(Signs, TheTextLosesTerminalAndDirectionControls) {
  struct Case {
    std::string typed, stored;
  };
  // A hex escape reads on as long as hex digits follow, so the literals are split after the
  // escapes: "\x9b" followed directly by "31mb" would be one long escape. A control character
  // becomes a single question mark however many bytes it has: two for U+009B, three for U+202E.
  // The line break stays.
  const Case cases[] = {
      {"a\xc2\x9b"
       "31mb",
       "a?31mb"},
      {"top\nbottom\xe2\x80\xae", "top\nbottom?"},
      {"\xc2\x9d"
       "0;x\x07",
       "?0;x?"},
      {"\xe2\x81\xa7"
       "left\xc2\x85",
       "?left?"},
  };
  int x = 1;
  for (const Case& c : cases) {
    const v3i cell = written_sign(x, c.typed);
    // An empty cell between signs keeps their blocks and text entities apart.
    x += 2;
    const engine::BlockMeta* meta = s().map().find_meta(cell);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->get_string("text"), c.stored);
  }
}

TEST_F(Signs, ThePictureCentresAtMostFifteenGlyphsOnEachOfFourLines) {
  struct Case {
    const char* what;
    std::string text;
    bool wall;
    std::vector<std::string> glyphs;
  };
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  std::vector<std::string> fifteen;
  // Fifteen glyphs start at 55 - 14 * 3 = 13 and the last stands at 13 + 6 * 14 = 97. The image
  // names carry the character code in hex, here 41 for A to 4f for O; the buffer holds two digits
  // and the terminator.
  for (int i = 0; i < 15; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", 'A' + i);
    fifteen.push_back(std::to_string(13 + 6 * i) + ",0=vkr_signs_" + hex + ".png");
  }
  const Case cases[] = {
      {"wall sign: first line at 30",
       "AB",
       true,
       {"52,30=vkr_signs_41.png", "58,30=vkr_signs_42.png"}},
      {"standing sign: first line at 0", "A", false, {"55,0=vkr_signs_41.png"}},
      {"20 characters: the first 15", twenty, false, fifteen},
      {"6 lines: the first 4",
       "a\nb\nc\nd\ne\nf",
       false,
       {"55,0=vkr_signs_61.png", "55,14=vkr_signs_62.png", "55,28=vkr_signs_63.png",
        "55,42=vkr_signs_64.png"}},
      {"an empty first line", "\nB", false, {"55,14=vkr_signs_42.png"}},
      {"a two-byte letter of the map", "\xc3\xa9", false, {"55,0=vkr_signs_c3a9.png"}},
      {"a two-byte character the map lacks", "\xc5\x91", false, {"52,0=_rc.png", "58,0=_rc.png"}},
      {"bytes of no character of the map",
       "\xe2\x82\xac",
       false,
       {"49,0=_rc.png", "55,0=_rc.png", "61,0=_rc.png"}},
  };
  // Eight signs from x = -6 to 8; written_sign moves the player along, so each stays within reach.
  int x = -6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const v3i cell = written_sign(x, c.text, c.wall);
    x += 2;
    EXPECT_EQ(glyphs_of(texture_at(s(), cell)), c.glyphs);
    EXPECT_EQ(s().map().find_meta(cell)->get_string("text"), c.text);  // stored whole
  }
  // A character that the map lacks is drawn as one replacement glyph per byte. The logged number
  // matches the last byte counted from 1: 3 for the three-byte text and 2 for the two-byte one.
  EXPECT_TRUE(w->world().logged("[vkr_signs] Unknown symbol in '\xe2\x82\xac' at 3",
                                engine::LogLevel::Verbose));
  EXPECT_TRUE(w->world().logged("[vkr_signs] Unknown symbol in '\xc5\x91' at 2",
                                engine::LogLevel::Verbose));
}

// Without the map even plain letters turn into replacement glyphs, but the sign still works: the
// two glyphs are centred at 52 and 58 just like known ones.
TEST(SignsWithoutCharacterMap, EveryCharacterIsTheReplacementGlyph) {
  // The game with the sign package read from a folder that holds no character map.
  Game game;
  // Declared before the world, as the game is, so that both outlive it: the world is destroyed
  // first. The package list is copied from the game, and the sign package alone gets the empty
  // folder.
  engine::testing::TempFolder empty;
  engine::testing::TestWorldOptions o;
  o.packages = game.packages();
  for (engine::PackageSpec& spec : o.packages)
    if (spec.name == "vkr_signs") spec.folder = empty.path();
  o.game = "survival";
  engine::testing::TestWorld world(std::move(o));
  ASSERT_TRUE(world.ok());
  EXPECT_TRUE(world.logged("[vkr_signs] : character map file not found", engine::LogLevel::Error));
  world.activate_area({-8, -8, -8}, {8, 8, 8});
  world->map().set_block({0, 0, 2}, engine::Node{"vkr_core:stone", 0, 0});
  engine::Player& p = engine::testing::join_at(world, "ana", {0, 0.5, 0});
  testing::wield(p, engine::ItemStack(vs::kWallSign));
  world->interact().secondary(p, engine::PointedThing::node({0, 0, 2}, {0, 1, 2}));
  world->screens().submit_form(p, form_of({0, 1, 2}), {{"text", "AB"}});
  EXPECT_EQ(glyphs_of(texture_at(world.server(), {0, 1, 2})),
            (std::vector<std::string>{"52,0=_rc.png", "58,0=_rc.png"}));
}

// Follows two signs through the loss of a text entity, a restart and digging. The picture is made
// again each time from the text stored with the block, so it has to match what was first
// submitted.
TEST_F(Signs, DiggingDropsTheSignAndClosesItsFormPunchingRedrawsAndARestartKeepsOneText) {
  const v3i standing = written_sign(1, "A");
  const v3i wall = written_sign(3, "B", true);
  // Punching a sign whose text entity went away brings it back with the stored text.
  for (const engine::ObjectRef& o : text_entities(s(), standing)) o->remove();
  w->world().step();
  // An empty hand, so that the click is a plain punch and no held item plays a part.
  testing::wield(*p, engine::ItemStack());
  s().interact().primary(*p, engine::PointedThing::node(standing, standing + v3i{0, 1, 0}));
  EXPECT_EQ(glyphs_of(texture_at(s(), standing)),
            std::vector<std::string>{"55,0=vkr_signs_41.png"});

  // After a restart each sign has exactly one text entity, showing its text.
  ASSERT_TRUE(w->restart());
  // Activating the area around both signs is what brings the load rule into play. It has to find
  // the entities that came back with the world or add them, but never end up with two for one
  // sign.
  w->world().activate_area({-16, -16, -16}, {15, 15, 15});
  w->world().step();
  EXPECT_EQ(text_entities(w->server(), standing).size(), 1u);
  EXPECT_EQ(text_entities(w->server(), wall).size(), 1u);
  EXPECT_EQ(glyphs_of(texture_at(w->server(), wall)),
            std::vector<std::string>{"55,30=vkr_signs_42.png"});

  // Digging a sign removes its text and closes its form for everybody.
  p = &w->join("ana", {0, 0.5, 0});
  // Bob neither placed the sign nor wrote on it. His form closes only if the removal goes through
  // all connected players.
  engine::Player& bob = w->join("bob", {2, 0.5, 0});
  s().screens().show_form("bob", form_of(standing), "size[6,3]");
  // The block is a standing sign, but the item found on the ground must be the wall sign.
  ASSERT_TRUE(s().interact().dig_block(standing));
  EXPECT_EQ(testing::dropped_items(*w, standing, 0.9), std::vector<std::string>{vs::kWallSign});
  EXPECT_TRUE(text_entities(s(), standing).empty());
  EXPECT_EQ(engine::testing::form_name_of(s(), bob.name()), "");
}

// Covers the recipe, the burning time, the older names and the help entries, none of which need a
// sign in the world.
TEST_F(Signs, SixPlanksAndAStickGiveThreeSignsThatBurnAndKeepTheirOlderNames) {
  // The grid is filled row by row: indexes 0 to 5 are the two upper rows of wood, and index 7 is
  // the middle of the bottom row.
  std::vector<engine::ItemStack> grid(9);
  for (int i = 0; i < 6; ++i) grid[i] = engine::ItemStack("vkr_core:wood");
  grid[7] = engine::ItemStack("vkr_core:stick");
  EXPECT_EQ(
      s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string(),
      std::string(vs::kWallSign) + " 3");
  EXPECT_EQ(s().crafting()
                .craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(vs::kWallSign)})
                .first.time,
            10);
  EXPECT_EQ(s().registry().resolve_alias("signs:sign_wall"), vs::kWallSign);
  EXPECT_EQ(s().registry().resolve_alias("signs:sign_yard"), "vkr_signs:standing_sign");
  for (const char* standing : vs::kStandingSigns) {
    // The target is tested before it is read, because a standing sign without an alias has none.
    const auto target = w->game().doc->alias_target("nodes", standing);
    ASSERT_TRUE(target) << standing;
    EXPECT_EQ(target->entry_id, vs::kWallSign);
  }
}

}  // namespace
}  // namespace survival
