// Changing skins as a player: joining, the inventory button, the skin screen, and what a
// change writes (stored id, hand slot, model, armor record, inventory screen, callbacks).
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/PLAYER/vkr_skins/skins_test_support.h"

namespace survival {
namespace {

using skins_test::first_of_kind;
using skins_test::hand_of;
using skins_test::open_form_elements;
using skins_test::SkinFolder;
using skins_test::SkinWorld;
using skins_test::stored_id;

// Follows a skin change from each way a player can cause it to the places it must reach. The
// helper submits the skins button with an empty form name, as the inventory does; depending on the
// number of skins, that either moves to the next skin or opens the skin screen, whose list events
// are then submitted under the screen's own name. Joining draws a random skin for a new player, so
// tests that need a known start set one first. The later tests check what one change writes, what
// refused ids leave alone and how a stored id is taken up at the next join.
bool press_skins_button(SkinWorld& w, engine::Player& p) {
  return w.server().screens().submit_form(p, "", {{VkrSkins::kButton, "Select player skin"}});
}

// With a count of 0 the random draw at joining can only give 0, and a press computes 0 + 1, finds
// it above the count and wraps to 0 again.
TEST(SkinChange, WithoutNumberedPicturesEveryoneWearsTheDefaultSkin) {
  SkinWorld w(SkinFolder{0, {}, {}, false});
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join();
  EXPECT_EQ(w.skins().skins.at("ana"), "character");
  EXPECT_EQ(w.skins().previews.at("ana"), "player");
  EXPECT_EQ(stored_id(p), "0");
  EXPECT_EQ(hand_of(p), "vkr_meshhand:character");
  ASSERT_TRUE(press_skins_button(w, p));
  EXPECT_EQ(stored_id(p), "0");
  // One line from the join and one from the press: setting the skin a player already wears runs
  // the whole change and is logged again.
  EXPECT_EQ(w.world().log_count("[vkr_skins] Player skin for ana set to skin #0",
                                engine::LogLevel::Action),
            2u);
  // A count of 0 is within the cycling limit, so the press opens no screen.
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "");
}

struct ButtonCase {
  const char* label;
  int skins;
  std::vector<std::string> ids_after_each_press;  // empty: the skin screen opens instead
};

class SkinButton : public ::testing::TestWithParam<ButtonCase> {};

// Each press is checked against the id and the hand, since the stored id alone would not show that
// the change reached the player's inventory.
TEST_P(SkinButton, CyclesUpToSixSkinsAndOpensTheScreenBeyond) {
  const ButtonCase& c = GetParam();
  SkinWorld w(SkinFolder{c.skins, {}, {}, false});
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join();
  // Replaces the random skin from the join, so the first press has a known result.
  ASSERT_TRUE(w.skins().set_player_skin(&p, 0));
  if (c.ids_after_each_press.empty()) {
    ASSERT_TRUE(press_skins_button(w, p));
    // Beyond the limit the press only opens the screen; the skin stays as it was until a row is
    // picked.
    EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), VkrSkins::kFormName);
    EXPECT_EQ(stored_id(p), "0");
    return;
  }
  for (const std::string& id : c.ids_after_each_press) {
    ASSERT_TRUE(press_skins_button(w, p));
    EXPECT_EQ(stored_id(p), id);
    // The default texture carries no number, so id 0 has its own hand name instead of one ending
    // in "_0".
    EXPECT_EQ(hand_of(p),
              id == "0" ? "vkr_meshhand:character" : "vkr_meshhand:vkr_skins_character_" + id);
  }
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), "");
}

// The two cases sit on either side of the limit. With six skins the seventh press computes 7,
// which is above 6, and returns to 0; with seven skins the first press already opens the screen.
INSTANTIATE_TEST_SUITE_P(
    Counts, SkinButton,
    ::testing::Values(ButtonCase{"six_cycle", 6, {"1", "2", "3", "4", "5", "6", "0"}},
                      ButtonCase{"seven_open_the_screen", 7, {}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.label); });

TEST(SkinChange, TheButtonStartsFromZeroWhenTheStoredIdIsNoNumber) {
  SkinWorld w(SkinFolder{3, {}, {}, false});
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join();
  // Written after the join, so the join does not replace it. "blue" does not parse as a number,
  // the cycling takes 0 in its place, and the press moves on to 1.
  p.meta().set_string(VkrSkins::kSkinIdKey, "blue");
  ASSERT_TRUE(press_skins_button(w, p));
  EXPECT_EQ(stored_id(p), "1");
}

// Pins the positions and sizes as well as the texts, so a change to the layout in `formspec` must
// be made here too.
TEST(SkinScreen, ShowsPreviewNameAndEveryRowWithTheCurrentOneSelected) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join();
  ASSERT_TRUE(w.skins().set_player_skin(&p, 3));
  ASSERT_TRUE(press_skins_button(w, p));  // 8 skins: the screen
  ASSERT_EQ(engine::testing::form_name_of(w.server(), "ana"), VkrSkins::kFormName);
  const std::vector<engine::FormElement> form = open_form_elements(w.server(), "ana");
  const std::optional<engine::FormElement> size = first_of_kind(form, "size");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->arg(0), "7,8.5");
  const std::optional<engine::FormElement> image = first_of_kind(form, "image");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->arg(0), "0,0");
  EXPECT_EQ(image->arg(1), "1.35,2.7");
  EXPECT_EQ(image->arg(2), "vkr_skins_player_3.png");
  std::vector<std::pair<std::string, std::string>> labels;
  // Collects every label, so an extra or a missing one fails the comparison, not just a wrong
  // text.
  for (const engine::FormElement& e : form)
    if (e.kind == "label") labels.emplace_back(e.arg(0), e.arg(1));
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, std::string>>{
                        {"2,0.5", "Name: Gold Prospector"}, {"2,2", "Select player skin:"}}));
  const std::optional<engine::FormElement> list = first_of_kind(form, "textlist");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->arg(0), "0,2.5");
  EXPECT_EQ(list->arg(1), "6.8,6");
  EXPECT_EQ(list->arg(2), VkrSkins::kTextList);
  const std::vector<std::string> rows = list->items(3);
  // Eight numbered skins and the default one in front.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "Quarry Miner (#0)");
  EXPECT_EQ(rows[3], "Gold Prospector (#3)");
  // The list counts its rows from 1, so skin 3 is selected as row 4.
  EXPECT_EQ(list->arg(4), "4");
}

struct PickCase {
  const char* event;
  std::string id_after;  // the stored id afterwards
};

// Rows count from 1 and skin ids from 0, so "select:6" stores 5 and "activate:1" stores the
// default skin. "select:9" is the last row of the nine.
TEST(SkinScreen, SelectingOrDoubleClickingARowSetsThatSkinAndShowsTheScreenAgain) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join();
  ASSERT_TRUE(w.skins().set_player_skin(&p, 3));
  const PickCase cases[] = {
      {"select:6", "5"}, {"activate:1", "0"}, {"select:9", "8"}, {"activate:2", "1"}};
  for (const PickCase& c : cases) {
    // Opened anew for each case, so every event answers a screen that is showing.
    ASSERT_TRUE(w.skins().show_formspec("ana"));
    ASSERT_TRUE(
        w.server().screens().submit_form(p, VkrSkins::kFormName, {{VkrSkins::kTextList, c.event}}))
        << c.event;
    EXPECT_EQ(stored_id(p), c.id_after) << c.event;
    // Read after the submission: the form must be the one rebuilt from the new skin. A screen sent
    // before the records were written would still show the old row and preview.
    const std::vector<engine::FormElement> form = open_form_elements(w.server(), "ana");
    const std::optional<engine::FormElement> list = first_of_kind(form, "textlist");
    ASSERT_TRUE(list);
    // The selected row is the id plus one; picking skin 5 selects row 6 again.
    EXPECT_EQ(list->arg(4), std::to_string(std::stoi(c.id_after) + 1)) << c.event;
    const std::string preview =
        c.id_after == "0" ? "player.png" : "vkr_skins_player_" + c.id_after + ".png";
    EXPECT_EQ(first_of_kind(form, "image")->arg(2), preview) << c.event;
  }
}

// Without meta files the names are empty. The name label is then left out altogether, while the
// rows keep their pattern with nothing in the name's place, hence the leading space in " (#0)".
TEST(SkinScreen, NamelessSkinsShowOnlyTheirNumberAndNoNameLabel) {
  SkinWorld w(SkinFolder{2, {}, {}, false});
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join();
  ASSERT_TRUE(w.skins().set_player_skin(&p, 2));
  ASSERT_TRUE(w.skins().show_formspec("ana"));
  const std::vector<engine::FormElement> form = open_form_elements(w.server(), "ana");
  std::vector<std::string> labels;
  for (const engine::FormElement& e : form)
    if (e.kind == "label") labels.push_back(e.arg(1));
  EXPECT_EQ(labels, std::vector<std::string>{"Select player skin:"});
  const std::optional<engine::FormElement> list = first_of_kind(form, "textlist");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->items(3), (std::vector<std::string>{" (#0)", " (#1)", " (#2)"}));
  // A recorded skin that is in no row selects the first one.
  w.skins().skins["ana"] = "gone";
  // Builds the form text directly, without showing it. "gone" matches no texture in the list, so
  // no current id is found and the selection falls back to row 1.
  EXPECT_EQ(first_of_kind(engine::parse_form(w.skins().formspec("ana")), "textlist")->arg(4), "1");
}

// One change is traced through every record that has to agree afterwards. If `set_player_skin`
// gains another place to update, its check belongs here.
TEST(SkinChange, AChangeReachesStoredIdHandModelArmorScreenAndCallbacks) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join();
  std::vector<std::pair<std::string, std::string>> told;
  // Registered after the join, so the random skin set there is not recorded and exactly one call
  // is expected.
  w.skins().register_on_set_skin([&told](engine::Player& who, const std::string& skin) {
    told.emplace_back(who.name(), skin);
  });
  // A worn helmet, so the inventory picture carries its overlay.
  p.inventory().set_stack("main", 0, engine::ItemStack("gearward:helmet_iron"));
  // The helmet is put on before the change, so its overlay must still be there when the inventory
  // picture is rebuilt with the new preview.
  ASSERT_TRUE(w.server().inventories().inventory_move(
      p, "current_player", "main", 0, "standalone:" + armor_mirror_name("ana"), "armor", 1));
  ASSERT_TRUE(w.skins().set_player_skin(&p, 3));

  EXPECT_EQ(stored_id(p), "3");
  EXPECT_EQ(hand_of(p), "vkr_meshhand:vkr_skins_character_3");
  // The armor record and the model hold file names with ".png"; the callbacks get the bare texture
  // name.
  EXPECT_EQ(w.game().armor->textures().at("ana").skin, "vkr_skins_character_3.png");
  EXPECT_EQ(p.get_properties().textures.at(0), "vkr_skins_character_3.png");
  EXPECT_EQ(w.game().vkr_player->player_get_preview(p), "vkr_skins_player_3.png");
  EXPECT_EQ(told,
            (std::vector<std::pair<std::string, std::string>>{{"ana", "vkr_skins_character_3"}}));
  const std::vector<engine::FormElement> inventory =
      engine::parse_form(w.server().screens().inventory_form_shown(p));
  bool picture = false;
  // The expected picture joins the skin's preview and the helmet's overlay with "^", so finding it
  // shows that both the skin and the armor went into the form.
  for (const engine::FormElement& e : inventory)
    if (e.kind == "image" && e.arg(2) == "vkr_skins_player_3.png^gearward_helmet_iron_preview.png")
      picture = true;
  EXPECT_TRUE(picture) << w.server().screens().inventory_form_shown(p);
  EXPECT_TRUE(
      w.world().logged("[vkr_skins] Player skin for ana set to skin #3", engine::LogLevel::Action));

  // Refused ids change nothing.
  for (int64_t bad : {int64_t{-1}, int64_t{9}, int64_t{1000}})
    EXPECT_FALSE(w.skins().set_player_skin(&p, bad));
  // A null player is refused like a bad id, before anything is read from it.
  EXPECT_FALSE(w.skins().set_player_skin(nullptr, 1));
  EXPECT_EQ(stored_id(p), "3");
  // The callback list still has one entry, so the refusals returned before reaching the callbacks.
  // The ids tried are the ones just outside 0 to 8 and one far beyond.
  EXPECT_EQ(told.size(), 1u);
}

// Two joins with a stored id: one that still exists and is set again, and one that does not and is
// replaced by a random skin.
TEST(SkinJoin, TheStoredSkinSurvivesARestartAndAVanishedOneFallsBackWithAWarning) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  engine::Player& first = w.join();
  ASSERT_TRUE(w.skins().set_player_skin(&first, 5));
  ASSERT_TRUE(w.world().restart());
  // The player object is taken afresh from the join; the reference from before the restart is not
  // used again.
  engine::Player& again = w.join();
  EXPECT_EQ(stored_id(again), "5");
  EXPECT_EQ(w.skins().skins.at("ana"), "vkr_skins_character_5");
  EXPECT_EQ(hand_of(again), "vkr_meshhand:vkr_skins_character_5");

  // An id beyond the list (the pictures were fewer at this start).
  again.meta().set_string(VkrSkins::kSkinIdKey, "42");
  // The stored id is looked at on joining, so the player has to leave and come back for "42" to be
  // noticed.
  ASSERT_TRUE(w.server().players().leave("ana"));
  w.world().clear_log();
  engine::Player& back = w.join();
  // The replacement is random, so the test reads what was stored and expects the log line and the
  // hand to agree with it. The draw ends at 8 and can never give 42 again.
  const std::string id = stored_id(back);
  EXPECT_NE(id, "42");
  EXPECT_TRUE(
      w.world().logged("[vkr_skins] Player skin for ana not found, falling back to skin #" + id,
                       engine::LogLevel::Warning));
  EXPECT_EQ(hand_of(back),
            id == "0" ? "vkr_meshhand:character" : "vkr_meshhand:vkr_skins_character_" + id);
}

// A player without a stored id gets a random skin as a matter of course, so the fallback warning
// must stay out of the log.
TEST(SkinJoin, AFirstJoinDrawsASkinWithoutAWarning) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  std::set<std::string> drawn;
  for (const char* name : {"ana", "bob", "cid", "dan", "eve", "fay"}) {
    engine::Player& p = w.join(name);
    const std::string id = stored_id(p);
    ASSERT_FALSE(id.empty());
    const int n = std::stoi(id);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 8);
    drawn.insert(id);
  }
  // Six equal draws would mean the choice is not random. With nine equally likely skins that
  // happens by chance about once in 59,000 runs.
  EXPECT_GT(drawn.size(), 1u);
  EXPECT_EQ(w.world().log_count("not found, falling back"), 0u);
}

}  // namespace
}  // namespace survival
