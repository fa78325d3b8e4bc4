/*
 * Drives a command block in a running test world from three sides: placing it, submitting its
 * form, and powering it from a lever next to it. Two probe chat commands are registered as the
 * world opens and append each call to a shared list, so a test reads from that list which lines
 * ran, for whom and with which arguments. Tests that are not about placement write the commander
 * and text straight into the block's metadata, bypassing the checks made on placing and
 * submitting. A run needs the lever to go from off to on, so a test must unpower the block before
 * it can run again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/form_state.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_commandblock/ohmlinks_commandblock.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using namespace ohmlinks_commandblock;

// Chat commands that record what they were called with; `probe_ban` needs `ban`.
struct Calls {
  // One entry per call in the form "name|caller|param", in call order; "probe|ana|x" means that
  // `probe` ran for ana with the parameter "x".
  std::vector<std::string> seen;
};

class CommandBlock : public testing::SignalScene {
 protected:
  // The lever stands directly beside the block on its +X side, so flipping it is enough to power
  // the block.
  const v3i kC = kBase, kLever = kBase + kX;
  void SetUp() override {
    testing::SurvivalWorldOptions o;  // every package: the privileges and commands
    o.settings["creative_mode"] = "true";
    // The local copy lets the lambdas share ownership of the record instead of capturing the
    // fixture.
    auto calls = calls_;
    o.inserted.push_back(engine::testing::test_package("test_probe", [calls](engine::Server& s) {
      for (const char* name : {"probe", "probe_ban"}) {
        engine::ChatCommand cmd;
        if (std::string(name) == "probe_ban") cmd.privs = {"ban"};
        // `name` is a pointer to a string literal, so it stays valid after the loop that registers
        // the commands has ended.
        cmd.func = [calls, name](const std::string& caller, const std::string& param) {
          calls->seen.push_back(std::string(name) + "|" + caller + "|" + param);
          return engine::CommandResult{};
        };
        s.commands().register_chat_command(name, cmd);
      }
    }));
    // The options must be complete before this call, and the lever can only be set once the world
    // exists.
    open(o);
    lever(kLever);
  }
  // A block set as a command would, with its commander and commands written in.
  void block(const std::string& commander, const std::string& commands) {
    set(kC, kOff);
    engine::BlockMeta* m = s().map().meta(kC);
    m->set_string(kCommander, commander);
    m->set_string(kCommands, commands);
  }
  // Flips the lever only if its state differs from the one wanted, then lets the world step so the
  // signal arrives. Calling it twice with the same value therefore sends no second edge.
  void power(bool on) {
    if ((at(kLever) != "ohmlinks_walllever:wall_lever_off") != on) flip(kLever);
    w->world().step(3);
  }
  // Joins two blocks from the command block. These tests count on a joined player holding
  // `maphack`, so the case without it is made by revoking.
  engine::Player& player(const std::string& name, bool maphack = true) {
    engine::Player& p = w->join(name, engine::v3f(kC + v3i{2, 0, 0}));
    if (!maphack) s().commands().revoke(name, {"maphack"});
    return p;
  }
  void open_form(engine::Player& p) {
    // The hand is emptied so that the click reaches the block and no held item takes part in it.
    p.set_wielded(engine::ItemStack());
    s().interact().secondary(p, engine::PointedThing::node(kC, kC + kY));
  }
  // Gives "" when the player has no form open, so a search for missing text also succeeds then;
  // pair it with a search for text that must be there.
  std::string form(engine::Player& p) {
    const engine::OpenForm* f = s().screens().open_form(p.name());
    return f ? f->text : "";
  }
  // Sends the fields under the block's form name without looking at what the player has open,
  // which also allows submissions the shown form would not offer.
  void submit(engine::Player& p, const std::string& commands) {
    s().screens().submit_form(p, form_name(kC), {{kCommands, commands}, {"submit", "Submit"}});
  }
  std::string last_chat(const std::string& name) {
    const std::vector<std::string> lines = s().screens().chat_lines(name);
    return lines.empty() ? "" : lines.back();
  }
  // Needs a block with metadata at kC, since the lookup result is dereferenced unchecked.
  std::string stored() { return s().map().find_meta(kC)->get_string(kCommands); }

  std::shared_ptr<Calls> calls_ = std::make_shared<Calls>();
};

// Both players click the top of the same stone, so the privilege is the only difference between
// the refused and the accepted placement.
TEST_F(CommandBlock, OnlyAMaphackPlayerPlacesOneAndBecomesItsCommander) {
  set(kC - kY, "vkr_core:stone");
  engine::Player& bo = player("bo", false);
  bo.set_wielded(engine::ItemStack(kOff));
  s().interact().secondary(bo, engine::PointedThing::node(kC - kY, kC));
  EXPECT_EQ(at(kC), "air");
  EXPECT_EQ(last_chat("bo"),
            "Placement denied. You need the “maphack” privilege to place command blocks.");
  // A refused placement must not use up the item.
  EXPECT_EQ(bo.wielded().to_string(), kOff);

  engine::Player& ana = player("ana");
  ana.set_wielded(engine::ItemStack(kOff));
  s().interact().secondary(ana, engine::PointedThing::node(kC - kY, kC));
  EXPECT_EQ(at(kC), kOff);
  EXPECT_EQ(s().map().find_meta(kC)->get_string(kCommander), "ana");
  EXPECT_EQ(stored(), "");
}

TEST_F(CommandBlock, SubmittedCommandsAreCheckedAgainstTheEditor) {
  block("ana", "probe old");
  engine::Player& ed = player("ed");
  // Only the editor loses `ban`; the commander is ana, so a refusal of `probe_ban` shows that the
  // submitting player's privileges count.
  s().commands().revoke("ed", {"ban"});
  struct Case {
    const char* text;
    std::string message;  // "" when stored
  };
  const std::string missing =
      "Error: The command “nosuch” does not exist; your command block has not been changed. "
      "Use the “help” chat command for a list of available commands.";
  // The cases run in order on one block. In the first, a valid line precedes the unknown command,
  // and the whole text must still be refused. The last has an empty line, which must pass the
  // check and be stored unchanged.
  const Case cases[] = {
      {"probe a\nnosuch x", engine::colorize("#FF0000", missing)},
      {"/probe x",
       engine::colorize("#FF0000",
                        "Error: The command “/probe” does not exist; your command block has not "
                        "been changed. Use the “help” chat command for a list of available "
                        "commands. Hint: Try to remove the leading slash.")},
      {"probe_ban @n",
       engine::colorize("#FF0000",
                        "Error: You have insufficient privileges to use the command “probe_ban” "
                        "(missing privilege: ban)! The command block has not been changed.")},
      {"probe 1\n\nprobe 2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Read anew for each case, because an accepted text becomes the one that a later refusal must
    // leave in place.
    const std::string before = stored();
    open_form(ed);
    submit(ed, c.text);
    if (c.message.empty()) {
      EXPECT_EQ(stored(), c.text);
    } else {
      EXPECT_EQ(last_chat("ed"), c.message);
      EXPECT_EQ(stored(), before);
    }
  }
  // Editing does not hand the block over: ed's text now runs for ana.
  EXPECT_EQ(s().map().find_meta(kC)->get_string(kCommander), "ana");

  // The help button opens the block's help entry and stores nothing.
  open_form(ed);
  // The changed text is sent along with the button, so this fails if the help branch falls through
  // to storing.
  s().screens().submit_form(ed, form_name(kC), {{kCommands, "probe 3"}, {"doc", ""}});
  const engine::OpenForm* help = s().screens().open_form("ed");
  ASSERT_NE(help, nullptr);
  EXPECT_NE(help->name, form_name(kC));
  EXPECT_NE(help->text.find("Command Block"), std::string::npos);
  EXPECT_EQ(stored(), "probe 1\n\nprobe 2");
}

TEST_F(CommandBlock, PowerRunsTheLinesOnceForTheCommander) {
  // Granting by name works without a connection, which lets the run happen with nobody in the
  // world.
  s().commands().grant("ana", {"settime"});  // the commander, not connected
  // Traced line by line: the time becomes 12000 of 24000, or 0.5; "@@p" gives a literal "@p"; "@n"
  // has no player to name; "@c" becomes ana; `gone` ends the run, so "probe after" is not reached.
  // That leaves two recorded calls.
  block("ana", "time 12000\nprobe @@p\nprobe @n\nprobe x @c\ngone now\nprobe after");
  s().clock().set_time_of_day(0.1);
  power(true);
  EXPECT_NEAR(s().clock().time_of_day(), 0.5, 0.01);
  // Nobody is connected: the line naming the nearest player is dropped; the run ends at
  // the line whose command does not exist.
  EXPECT_EQ(calls_->seen, (std::vector<std::string>{"probe|ana|@p", "probe|ana|x ana"}));
  power(true);  // already on: nothing
  EXPECT_EQ(calls_->seen.size(), 2u);
  power(false);
  EXPECT_EQ(at(kC), kOff);
  // A fresh edge runs the whole text again, adding the same two calls to make four.
  power(true);
  EXPECT_EQ(calls_->seen.size(), 4u);

  // With players: the nearest and the farthest.
  power(false);
  calls_->seen.clear();
  // The players stand 2 and 9 blocks away, so "@n" and "@p" both give near and "@f" gives far.
  w->join("near", engine::v3f(kC + v3i{2, 0, 0}));
  w->join("far", engine::v3f(kC + v3i{9, 0, 0}));
  block("ana", "probe @n @p @f");
  power(true);
  EXPECT_EQ(calls_->seen, (std::vector<std::string>{"probe|ana|near near far"}));
}

TEST_F(CommandBlock, ACommanderWithoutTheLinesPrivilegesRunsNothingFromThere) {
  s().commands().revoke("bo", {"ban"});
  // The second line needs the revoked privilege and stops the run there; "probe three" would be
  // allowed but must not follow.
  block("bo", "probe one\nprobe_ban two\nprobe three");
  power(true);
  EXPECT_EQ(calls_->seen, (std::vector<std::string>{"probe|bo|one"}));
  // The text has kC's coordinates written out, so it must change if the scene's base position
  // does.
  EXPECT_EQ(w->world().log_count("[ohmlinks_commandblock] Command block at (4,24,8)",
                                 engine::LogLevel::Action),
            1u);
  EXPECT_TRUE(w->world().logged("commander bo lacks the privilege ban"));
  // Without this the lever would still be on, and the next power(true) would send no signal.
  power(false);

  // No commander: nothing runs.
  calls_->seen.clear();
  block("", "probe one");
  power(true);
  EXPECT_TRUE(calls_->seen.empty());
}

TEST_F(CommandBlock, TheFormIsReadOnlyForThoseWhoMayNotEdit) {
  block("ana", "");
  engine::Player& ana = player("ana");
  open_form(ana);
  EXPECT_NE(form(ana).find("textarea"), std::string::npos);
  EXPECT_NE(form(ana).find("Commander: ana"), std::string::npos);

  // Survival mode: the text read-only; a forged submission is refused.
  s().settings().set("creative_mode", "false");
  // The form was opened while editing was allowed and the mode changed afterwards, so the check
  // has to happen on submission, not just when the form is built.
  submit(ana, "probe x");
  EXPECT_EQ(last_chat("ana"),
            "Editing the command block has failed! You can only change the command block in "
            "Creative Mode!");
  EXPECT_EQ(stored(), "");
  open_form(ana);
  EXPECT_NE(form(ana).find("No commands."), std::string::npos);
  EXPECT_EQ(form(ana).find("submit"), std::string::npos);
  s().map().meta(kC)->set_string(kCommands, "probe y");
  open_form(ana);
  // The part between the last two semicolons is the field's name, and it must be empty here.
  EXPECT_NE(form(ana).find("textarea[0.5,0.5;8.5,3.5;;"), std::string::npos);

  // Protected: read-only too, with no violation recorded for the look.
  s().settings().set("creative_mode", "true");
  // Returning true marks every position as protected against everyone.
  s().interact().set_protection_check([](v3i, const std::string&) { return true; });
  // Counted before the form is opened, so that only a violation caused by looking would change it.
  const size_t violations = s().interact().protection_violations().size();
  open_form(ana);
  EXPECT_EQ(form(ana).find("submit"), std::string::npos);
  EXPECT_EQ(s().interact().protection_violations().size(), violations);

  block("", "");
  // Protection is lifted again so that the missing commander alone accounts for the message.
  s().interact().set_protection_check([](v3i, const std::string&) { return false; });
  open_form(ana);
  EXPECT_NE(form(ana).find("Error: No commander! Block must be replaced."), std::string::npos);
}

// Negative coordinates must survive the round trip, as the minus sign stands right after a
// separator. The rejected names have too few parts, a part that is no number, and too many parts.
TEST_F(CommandBlock, TheFormNameCarriesThePositionAndAVanishedBlockIsTold) {
  EXPECT_EQ(form_name({-3, 5, -70}), "commandblock_-3_5_-70");
  EXPECT_EQ(form_pos("commandblock_-3_5_-70"), (v3i{-3, 5, -70}));
  for (const char* bad : {"commandblock_1_2", "commandblock_a_2_3", "commandblock_1_2_3_4"})
    EXPECT_FALSE(form_pos(bad)) << bad;

  block("ana", "");
  engine::Player& ana = player("ana");
  open_form(ana);
  // Removed while the form is open: the submission still carries the position, so the block there
  // has to be looked up again.
  s().map().remove_block(kC);
  submit(ana, "probe x");
  EXPECT_EQ(last_chat("ana"), "Editing the command block has failed! The command block is gone.");
}

}  // namespace
}  // namespace survival
