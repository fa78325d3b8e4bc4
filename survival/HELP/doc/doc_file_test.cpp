#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/table_text.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/testing/player_fixtures.h"
#include "survival/HELP/doc/doc.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// Definitions for the registry (a name, and whether it hides).
Doc::CategoryDef cat(std::string name, bool hide_entries = false) {
  Doc::CategoryDef d;
  d.name = std::move(name);
  d.hide_entries_by_default = hide_entries;
  return d;
}
Doc::EntryDef entry(std::string name, std::optional<bool> hidden = std::nullopt) {
  Doc::EntryDef d;
  d.name = std::move(name);
  d.hidden = hidden;
  return d;
}

namespace fs = std::filesystem;

// The help data of players in doc.tvx across restarts: each open registers the same small
// category ("nodes": a visible entry "a", hidden entries "h1" and "h2").
class HelpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    register_help();
  }
  void register_help() {
    doc().add_category("nodes", cat("Blocks"));
    doc().add_entry("nodes", "a", entry("A"));
    doc().add_entry("nodes", "h1", entry("H1", true));
    doc().add_entry("nodes", "h2", entry("H2", true));
  }
  Doc& doc() { return *w.game().doc; }
  fs::path file() { return fs::absolute(w.world().path() / "doc.tvx"); }
  std::string file_text() { return w.server().storage().read_file("doc.tvx").value_or(""); }
  // Puts a hand-written doc.tvx into the world and opens it again as a killed server would
  // leave it (nothing saved over the file).
  void reopen_with(const std::string& text) {
    std::ofstream(file()) << text;
    ASSERT_TRUE(w.world().reopen_without_shutdown());
    register_help();
  }
  void leave(const std::string& name) { w.server().players().leave(name); }

  testing::SurvivalWorld w{testing::up_to("doc")};
};

TEST_F(HelpFile, PlayerDataRoundTripsThroughARestart) {
  w.join("ana");
  doc().mark_entry_as_viewed("ana", "nodes", "h1");
  doc().mark_entry_as_revealed("ana", "nodes", "h2");
  doc().set_notify_on_reveal("ana", true);
  leave("ana");
  EXPECT_TRUE(w.world().logged("[doc] Wrote player data into " + file().string() + ".",
                               engine::LogLevel::Action));
  const std::string text = file_text();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.rfind("return {players_stored_data = {ana = {", 0), 0u) << text;

  ASSERT_TRUE(w.restart());
  register_help();
  EXPECT_TRUE(w.world().logged("[doc] doc.tvx opened.", engine::LogLevel::Action));
  EXPECT_TRUE(w.world().logged("[doc] doc.tvx successfully read.", engine::LogLevel::Action));
  w.join("ana");
  EXPECT_TRUE(doc().entry_viewed("ana", "nodes", "h1"));
  EXPECT_FALSE(doc().entry_viewed("ana", "nodes", "h2"));
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", "h2"));
  EXPECT_EQ(doc().get_viewed_count("ana", "nodes"), 1);
  EXPECT_EQ(doc().get_hidden_count("ana", "nodes"), 0);
  EXPECT_EQ(doc().player("ana")->stored_data.notify_on_reveal, true);

  // The record of a type survives its write and read unchanged.
  Doc::StoredData data = doc().player("ana")->stored_data;
  engine::Logger log;
  Doc::StoredData back = stored_data_from_value(stored_data_to_value(data), "ana", log);
  EXPECT_EQ(back.viewed, data.viewed);
  EXPECT_EQ(back.revealed, data.revealed);
  EXPECT_EQ(back.viewed_count, data.viewed_count);
  EXPECT_EQ(back.revealed_count, data.revealed_count);
  EXPECT_EQ(back.notify_on_reveal, data.notify_on_reveal);
  EXPECT_TRUE(log.lines().empty());
}

// A shutdown writes the file, and the players who leave in it would write the same text
// again: it is written, and logged, once; a leave that changed something writes again.
TEST_F(HelpFile, TheSameDataIsWrittenOnce) {
  w.join("ana");
  w.join("bob");
  const std::string wrote = "[doc] Wrote player data into " + file().string() + ".";
  leave("bob");
  EXPECT_EQ(w.world().log_count(wrote), 1u);
  doc().mark_entry_as_viewed("ana", "nodes", "h1");
  w.server().shutdown();
  EXPECT_EQ(w.world().log_count(wrote), 2u) << "the shutdown wrote the change, ana's leave not";
  EXPECT_NE(file_text().find("h1"), std::string::npos) << file_text();
}

TEST_F(HelpFile, ShutdownAnnouncesTheSave) {
  w.join("ana");
  w.world().clear_log();
  w.server().shutdown();
  const std::vector<std::string> lines = w.world().log_lines(engine::LogLevel::Action);
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const int announced = at("[doc] Server shuts down. Player data is about to be saved.");
  ASSERT_GE(announced, 0);
  EXPECT_GT(at("[doc] Wrote player data into "), announced);
  EXPECT_NE(file_text().find("ana"), std::string::npos);
}

TEST_F(HelpFile, JoinRebuildsCountsAndKeepsWhatItCannotUse) {
  // carl viewed the visible "a" and the hidden "h1" and an entry that is gone; his counts
  // are wrong. dora never joins: her record goes back as it came, odd fields and all.
  const std::string dora =
      "{revealed = {nodes = {h2 = true}}, revealed_count = {nodes = 7}, extra = \"kept\"}";
  reopen_with(
      "return {players_stored_data = {carl = {viewed = {nodes = {a = true, h1 = true, "
      "gone = true}}, viewed_count = {nodes = 9}}, dora = " +
      dora + "}}");
  w.join("carl");
  EXPECT_EQ(doc().get_viewed_count("carl", "nodes"), 2);
  EXPECT_EQ(doc().get_revealed_count("carl", "nodes"), 2);  // "a" and "h1"
  EXPECT_TRUE(doc().entry_revealed("carl", "nodes", "h1"));
  EXPECT_TRUE(doc().player("carl")->stored_data.revealed.at("nodes").count("a"));
  leave("carl");

  std::optional<engine::Value> saved = engine::deserialize(file_text());
  ASSERT_TRUE(saved);
  const engine::Value players = saved->get("players_stored_data");
  EXPECT_TRUE(players.get("dora").deep_equal(*engine::deserialize("return " + dora)));
  EXPECT_TRUE(players.get("carl").get("viewed").get("nodes").get("gone").truthy());
  EXPECT_EQ(players.get("carl").get("viewed_count").get("nodes").as_number(), 2);
}

TEST_F(HelpFile, BadFilesAreKeptAside) {
  struct Case {
    const char* text;
    bool bad;
  };
  const Case cases[] = {
      {"return {players_stored_data = {ana = {viewed = ", true},
      {"not table text at all", true},
      {"return 5", true},
      {"return {players_stored_data = 3}", true},
      {"", false},  // an empty file is skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(w.world().path() / "doc.tvx.bad") << "older";
    reopen_with(c.text);
    EXPECT_EQ(w.world().logged("doc.tvx.bad", engine::LogLevel::Error), c.bad);
    EXPECT_EQ(w.server().storage().read_file("doc.tvx.bad"), c.bad ? c.text : "older");
    EXPECT_EQ(w.server().storage().file_exists("doc.tvx"), !c.bad);
    EXPECT_FALSE(w.world().logged("successfully read"));
    w.join("ana");
    EXPECT_EQ(doc().get_viewed_count("ana", "nodes"), 0);
    leave("ana");
    EXPECT_TRUE(engine::deserialize(file_text()).has_value());
  }
  // Fields of the wrong kind in one player's record are skipped, the rest is read.
  reopen_with(
      "return {players_stored_data = {ana = {viewed = 4, revealed = {nodes = {h1 = "
      "true}}, notify_on_reveal = \"yes\"}, [1] = 2}}");
  EXPECT_TRUE(w.world().logged("[doc] Help data of ana: viewed", engine::LogLevel::Warning));
  EXPECT_TRUE(
      w.world().logged("[doc] Help data of ana: notify_on_reveal", engine::LogLevel::Warning));
  EXPECT_TRUE(w.world().logged("[doc] doc.tvx successfully read."));
  w.join("ana");
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", "h1"));
}

TEST_F(HelpFile, UnwritableFileIsReportedAndLeftAsItWas) {
  w.join("ana");
  // A folder where the file should be cannot be replaced by the write.
  fs::create_directories(file());
  std::ofstream(file() / "inside") << "x";
  leave("ana");
  EXPECT_TRUE(w.world().logged("[doc] Failed to write player data into " + file().string() + ".",
                               engine::LogLevel::Error));
  EXPECT_TRUE(fs::exists(file() / "inside"));
  // The data stays in memory for the next save.
  EXPECT_TRUE(doc().player("ana"));
  fs::remove_all(file());
  w.join("ana");
  leave("ana");
  EXPECT_NE(file_text().find("ana"), std::string::npos);
}

TEST_F(HelpFile, FirstStartWithoutAFileLogsNothing) {
  for (const std::string& line : w.world().log_lines())
    EXPECT_EQ(line.find("[doc]"), std::string::npos) << line;
  EXPECT_FALSE(w.server().storage().file_exists("doc.tvx"));
}

}  // namespace
}  // namespace survival
