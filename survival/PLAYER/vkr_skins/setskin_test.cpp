// The chat command `setskin` as players type it, and how its parameter is read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/players/players.h"
#include "engine/server/commands.h"
#include "survival/PLAYER/vkr_skins/skins_test_support.h"

namespace survival {
namespace {

using skins_test::SkinFolder;
using skins_test::SkinWorld;
using skins_test::stored_id;

// Joins two players, ana and bob, to a world with the shipped skins, sends ana's command through
// the chat entry point and compares chat lines and stored ids with a table of expected outcomes.
// Two further tests cover the command without a parameter and a skin without a name, and a last
// one calls the parameter reader directly, with no world around it. Both players start from a
// known skin and the chat lengths are taken before each command, so only its own effects are
// measured.
struct SetskinCase {
  const char* label;
  std::string param;
  bool server_priv;            // the caller ana holds `server`
  std::string reply;           // ana's last chat line ("" for none)
  std::string ana_id, bob_id;  // stored ids afterwards (both start at 1)
  std::string bob_told;        // bob's last chat line ("" for none)
};

class Setskin : public ::testing::TestWithParam<SetskinCase> {};

TEST_P(Setskin, AnswersEachParameter) {
  const SetskinCase& c = GetParam();
  // With `shipped` set no folder is generated, so the leading 0 plays no part here.
  SkinWorld w(SkinFolder{0, {}, {}, true});  // the shipped 8 named skins
  ASSERT_TRUE(w.ok());
  engine::Player& ana = w.join("ana");
  engine::Player& bob = w.join("bob");
  // Joining stores a random skin for a new player, so both are put on 1; otherwise a refused
  // command could not be told from one that took effect.
  ASSERT_TRUE(w.skins().set_player_skin(&ana, 1));
  ASSERT_TRUE(w.skins().set_player_skin(&bob, 1));
  // The privilege is set both ways, so that a case does not depend on what ana holds after
  // joining.
  if (c.server_priv)
    engine::testing::grant(w.server(), "ana", {"server"});
  else
    w.server().commands().revoke("ana", {"server"});
  // Taken after the joins and the setup, so lines from those do not count as replies.
  const size_t ana_before = engine::testing::chat_of(w.server(), "ana").size();
  const size_t bob_before = engine::testing::chat_of(w.server(), "bob").size();

  // Must be true for refused parameters too: a wrong number is answered in chat, while the command
  // still counts as handled.
  ASSERT_TRUE(w.server().players().chat(ana, "/setskin " + c.param));

  const std::vector<std::string> ana_chat = engine::testing::chat_of(w.server(), "ana");
  const std::vector<std::string> bob_chat = engine::testing::chat_of(w.server(), "bob");
  if (c.reply.empty()) {
    EXPECT_EQ(ana_chat.size(), ana_before);
  } else {
    // Exactly one new line is demanded before `back()` is read, which also keeps `back()` off an
    // empty list.
    ASSERT_EQ(ana_chat.size(), ana_before + 1);
    EXPECT_EQ(ana_chat.back(), c.reply);
  }
  if (c.bob_told.empty()) {
    EXPECT_EQ(bob_chat.size(), bob_before);
  } else {
    ASSERT_EQ(bob_chat.size(), bob_before + 1);
    EXPECT_EQ(bob_chat.back(), c.bob_told);
  }
  // Both ids are compared in every case, so a refusal must leave 1 and 1, and a change to one
  // player must not touch the other.
  EXPECT_EQ(stored_id(ana), c.ana_id);
  EXPECT_EQ(stored_id(bob), c.bob_id);
}

// With eight numbered skins the valid ids run from 0 to 8, so 9 is the first one refused. A number
// too long for 64 bits gets the same answer as 99. Naming oneself, as in "ana 0", needs no
// privilege and is answered like a bare number.
INSTANTIATE_TEST_SUITE_P(
    Params, Setskin,
    ::testing::Values(
        SetskinCase{"own_skin", "3", false, "Your skin has been set to: Gold Prospector (#3)", "3",
                    "1", ""},
        SetskinCase{"own_skin_by_name", "ana 0", false,
                    "Your skin has been set to: Quarry Miner (#0)", "0", "1", ""},
        SetskinCase{"other_without_server", "bob 3", false,
                    "You need the “server” privilege to change the skin of other players!", "1",
                    "1", ""},
        SetskinCase{"other_with_server", "bob 3", true, "Skin of bob set to: Gold Prospector (#3)",
                    "1", "3", "Your skin has been set to: Gold Prospector (#3)"},
        SetskinCase{"name_alone", "bob", true, "Insufficient or wrong parameters", "1", "1", ""},
        SetskinCase{"beyond_the_list", "99", false, "Invalid skin number! Valid numbers: 0 to 8",
                    "1", "1", ""},
        SetskinCase{"huge_number", "123456789012345678901234567890", false,
                    "Invalid skin number! Valid numbers: 0 to 8", "1", "1", ""},
        SetskinCase{"other_beyond_the_list", "bob 9", true,
                    "Invalid skin number! Valid numbers: 0 to 8", "1", "1", ""},
        SetskinCase{"offline", "carl 2", true, "Player carl not online!", "1", "1", ""},
        SetskinCase{"digits_inside_words", "skin7", false,
                    "Your skin has been set to: Grey Smith (#7)", "7", "1", ""}),
    [](const ::testing::TestParamInfo<SetskinCase>& info) {
      // The label becomes part of the test's name, so it must be unique and made of letters,
      // digits and underscores.
      return std::string(info.param.label);
    });

TEST(SetskinCommand, WithoutParameterOpensTheSkinScreen) {
  SkinWorld w(SkinFolder{0, {}, {}, true});
  ASSERT_TRUE(w.ok());
  engine::Player& ana = w.join("ana");
  const size_t before = engine::testing::chat_of(w.server(), "ana").size();
  ASSERT_TRUE(w.server().players().chat(ana, "/setskin"));
  // The screen itself is the answer, so the chat must stay as long as it was.
  EXPECT_EQ(engine::testing::form_name_of(w.server(), "ana"), VkrSkins::kFormName);
  EXPECT_EQ(engine::testing::chat_of(w.server(), "ana").size(), before);
}

// No meta files are written, so every name is empty and the reply drops the name and its
// parentheses: "#2" instead of "Name (#2)".
TEST(SetskinCommand, ANamelessSkinIsToldByItsNumberOnly) {
  SkinWorld w(SkinFolder{3, {}, {}, false});
  ASSERT_TRUE(w.ok());
  engine::Player& ana = w.join("ana");
  ASSERT_TRUE(w.server().players().chat(ana, "/setskin 2"));
  EXPECT_EQ(engine::testing::chat_of(w.server(), "ana").back(), "Your skin has been set to: #2");
  const engine::ChatCommand* cmd = w.server().commands().chat_command("setskin");
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->params, "[<player>] [<skin number>]");
  EXPECT_EQ(cmd->description, "Select player skin of yourself or another player");
  // The command itself is open to everyone; the `server` privilege matters only once another
  // player is named, as the table above shows.
  EXPECT_TRUE(cmd->privs.empty());
}

struct ParamCase {
  std::string param;
  std::optional<std::string> player;
  std::optional<int64_t> id;  // absent: no parameters read
};

// The player is the word directly before the number with a single space between: "x bob 3" gives
// bob, while the two spaces in "bob  3" leave only the number. In "a1 22" the pair wins over the
// earlier digit 1, and "bob 3x" still reads 3.
TEST(SetskinParam, FindsTheFirstWordBeforeANumberElseTheFirstNumber) {
  const ParamCase cases[] = {
      {"3", std::nullopt, 3},
      {"bob 3", "bob", 3},
      {"x bob 3", "bob", 3},
      {"bob  3", std::nullopt, 3},
      {"bob 3x", "bob", 3},
      {"a1 22", "a1", 22},
      {"bob", std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {"007", std::nullopt, 7},
  };
  for (const ParamCase& c : cases) {
    const std::optional<SetskinArgs> args = parse_setskin_param(c.param);
    // Ends the test on a mismatch, so the `*c.id` below is reached only when an id is expected.
    ASSERT_EQ(args.has_value(), c.id.has_value()) << c.param;
    if (!args) continue;
    EXPECT_EQ(args->player, c.player) << c.param;
    EXPECT_EQ(args->skin_id, *c.id) << c.param;
  }
}

}  // namespace
}  // namespace survival
