/*
 * Runs the structure library inside a full survival world, mostly through chat lines typed by a
 * joined player, and compares the replies and the blocks that result. The parameterised suite
 * covers the wording of the replies, one fresh world per case. The tests after it check where and
 * how a structure is set, a caller who is not online, the registry's copying and the reading of
 * schematic files. Worlds that build activate an area around the player before the command runs,
 * since the builders write into that box.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/players/players.h"
#include "engine/server/commands.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/MAPGEN/vkr_structures/structures_test_support.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"

namespace survival {
namespace {

using engine::v3i;
using structures_testing::StructureWorld;

// Sent as a second message after either type error. All three texts are compared character for
// character with the chat, so the curly quotes count.
constexpr const char* kHelpLine = "Use /help spawnstruct to see a list of avaiable types.";
constexpr const char* kNoType = "Error: No structure type given. Please use “/spawnstruct <type>”.";
constexpr const char* kUnknown = "Error: Unknown structure type. Please use “/spawnstruct <type>”.";

struct CommandCase {
  const char* name;
  std::string line;
  // When false, the privilege is revoked explicitly, so the case holds whatever privileges a
  // joining player starts with.
  bool debug = true;
  bool no_files = false;  // the schematics folder holds nothing
  // Every message the line adds to the caller's chat, in order.
  std::vector<std::string> replies;
};

class Spawnstruct : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Spawnstruct, Replies) {
  const CommandCase& c = GetParam();
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  engine::Player& ana = w.w.join("ana", {0.3f, 10.5f, -0.2f});
  if (c.debug)
    engine::testing::grant(w.s(), "ana", {"debug"});
  else
    w.s().commands().revoke("ana", {"debug"});
  // Points the library at an empty folder, so every schematic load fails. This has to precede the
  // chat line, which reads the folder while building.
  if (c.no_files) w.use_files({});
  w.area(v3i{-24, -4, -24}, v3i{24, 30, 24});
  // Joining may already have left messages, so only those after this count are compared.
  const size_t before = engine::testing::chat_of(w.s(), "ana").size();

  w.s().players().chat(ana, c.line);

  const std::vector<std::string> chat = engine::testing::chat_of(w.s(), "ana");
  // Compares whole lists: an extra, missing or reordered message fails the case.
  EXPECT_EQ(
      std::vector<std::string>(chat.begin() + static_cast<std::ptrdiff_t>(before), chat.end()),
      c.replies);
}

// Style names match exactly: a capital letter or a trailing blank makes a type unknown. The
// closing lambda turns `name` into the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, Spawnstruct,
    ::testing::Values(
        CommandCase{
            .name = "well", .line = "/spawnstruct desert_well", .replies = {"Structure placed."}},
        CommandCase{.name = "shrine",
                    .line = "/spawnstruct end_portal_shrine",
                    .replies = {"Structure placed."}},
        CommandCase{.name = "village",
                    .line = "/spawnstruct village",
                    .replies = {"Village built. WARNING: Villages are experimental and might have "
                                "bugs."}},
        CommandCase{.name = "no_type", .line = "/spawnstruct", .replies = {kNoType, kHelpLine}},
        CommandCase{.name = "letter_case",
                    .line = "/spawnstruct Desert_temple",
                    .replies = {kUnknown, kHelpLine}},
        CommandCase{.name = "trailing_blank",
                    .line = "/spawnstruct igloo ",
                    .replies = {kUnknown, kHelpLine}},
        CommandCase{.name = "stronghold_is_no_style",
                    .line = "/spawnstruct stronghold",
                    .replies = {kUnknown, kHelpLine}},
        CommandCase{.name = "without_debug",
                    .line = "/spawnstruct desert_well",
                    .debug = false,
                    .replies = {"Missing privileges: debug"}},
        CommandCase{.name = "failed_placement",
                    .line = "/spawnstruct witch_hut",
                    .no_files = true,
                    .replies = {"Error: The structure could not be placed."}},
        CommandCase{.name = "failed_village",
                    .line = "/spawnstruct village",
                    .no_files = true,
                    .replies = {"Error: The structure could not be placed."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spawnstruct, BuildsAtTheCallersCellUnrotated) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  // Stands away from the origin, at x 20, so a structure built at a fixed place instead of the
  // caller's would be noticed.
  engine::Player& ana = w.w.join("ana", {20.3f, 10.5f, -0.2f});
  engine::testing::grant(w.s(), "ana", {"debug"});
  w.area(v3i{0, -4, -24}, v3i{48, 30, 24});
  // The witch hut stands unturned at the caller's cell: its stilt (8, 0, 6) is a trunk.
  w.s().players().chat(ana, "/spawnstruct witch_hut");
  const v3i cell = engine::cell_of(ana.get_pos());
  EXPECT_EQ(w.at(cell + v3i{8, 0, 6}), "vkr_core:tree");
  // The hut is 10 x 4 x 8, so unturned its z offsets end at 7 and this cell lies outside it. A
  // quarter turn would swap the extents to 8 x 10 and bring the cell inside.
  EXPECT_EQ(w.at(cell + v3i{6, 0, 8}), "air");
}

TEST(Spawnstruct, CallerOfflineGetsNothing) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  const engine::ChatCommand* command = w.s().commands().chat_command("spawnstruct");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->privs, engine::PrivSet{"debug"});
  EXPECT_EQ(command->description, "Generate a pre-defined structure near your position.");
  // Calls the handler directly, because a chat line needs a joined player to send it.
  const engine::CommandResult r = command->func("nobody", "desert_well");
  EXPECT_EQ(r.reply, "");
  EXPECT_TRUE(engine::testing::chat_of(w.s(), "nobody").empty());
}

TEST(StructureRegistry, CopiesInAndOut) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  VkrStructures& st = w.st();
  EXPECT_TRUE(st.get_registered_structures("x").empty());
  EXPECT_TRUE(st.get_registered_structures("stronghold").empty());

  st.register_structures("stronghold", {{{1, 2, 3}, false}, {{-40, 5, 90}, false}});
  std::vector<vkr_structures::StructureEntry> copy = st.get_registered_structures("stronghold");
  ASSERT_EQ(copy.size(), 2u);
  // Changes the copy in three ways (a position, a flag, the length); the second read must show
  // none of them.
  copy[0].pos = {9, 9, 9};
  copy[1].generated = true;
  copy.push_back({{0, 0, 0}, true});
  const auto again = st.get_registered_structures("stronghold");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].pos, (v3i{1, 2, 3}));
  EXPECT_FALSE(again[1].generated);
  EXPECT_TRUE(st.get_registered_structures("x").empty());

  // The End's eye of ender reads the same list.
  ASSERT_TRUE(w.w.game().vkr_end && w.w.game().vkr_end->strongholds);
  EXPECT_EQ(w.w.game().vkr_end->strongholds().size(), 2u);
  // Registering a type again replaces its list: one entry remains, not three, and the End package
  // sees the change through the same callable.
  st.register_structures("stronghold", {{{7, 0, 7}, false}});
  ASSERT_EQ(w.w.game().vkr_end->strongholds().size(), 1u);
  EXPECT_EQ(w.w.game().vkr_end->strongholds()[0].pos, (v3i{7, 0, 7}));
}

TEST(StructureLibrary, LoadLineAndGetStruct) {
  StructureWorld w;
  ASSERT_TRUE(w.w.ok());
  bool load_line = false;
  // The duration differs per run, so only its form is checked, with exactly four decimals, as in
  // "0.0123 s". The match covers the whole line.
  const std::regex line(R"(\[MOD\] vkr_structures loaded in [0-9]+\.[0-9]{4} s)");
  for (const std::string& l : w.w.world().log_lines(engine::LogLevel::Action))
    load_line = load_line || std::regex_match(l, line);
  EXPECT_TRUE(load_line);

  const auto bytes = w.st().get_struct("vkr_structures_witch_hut.tvxs");
  ASSERT_TRUE(bytes.has_value());
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(bytes->rfind("tvxs 1", 0), 0u);

  // Names outside the folder open nothing, even when such a file exists.
  for (const char* outside :
       {"../schematics/vkr_structures_witch_hut.tvxs", "..", "", "/etc/hostname"})
    EXPECT_FALSE(w.st().get_struct(outside).has_value()) << outside;
  // A plain name within the folder whose file does not exist: the result is absent, and the error
  // logged names the full path, folder included.
  EXPECT_FALSE(w.st().get_struct("vkr_structures_nothing.tvxs").has_value());
  const std::string path = (w.st().schematics_folder / "vkr_structures_nothing.tvxs").string();
  EXPECT_TRUE(w.w.world().logged("[vkr_structures] Could not open this struct: " + path,
                                 engine::LogLevel::Error));
}

}  // namespace
}  // namespace survival
