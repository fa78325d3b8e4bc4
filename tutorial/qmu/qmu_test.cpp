/*
 * Checks the music package from the song list parser up to the chat commands, the join hook, the
 * toggle field and the loudspeaker. MusicWorld starts a tutorial world on a temporary folder with
 * a song list chosen by the test. The tests then join players, run chat lines, submit forms and
 * step the clock, and read the outcome from the public state of Qmu, the players' meta and the log
 * of sounds. Joining already starts a song through on_join, so most scenarios begin with music
 * playing.
 */
#include "tutorial/qmu/qmu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/storage.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

// A tutorial world whose music package reads the given song list.
class MusicWorld {
 public:
  // Without a text the folder holds no song list.
  explicit MusicWorld(std::optional<std::string> songs, testing::TutorialWorldOptions o = {}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // world below starts and reads it.
    if (songs) std::ofstream(folder_.path() / "songs.txt") << *songs;
    const std::filesystem::path folder = folder_.path();
    // Redirects the folder but keeps the name `qmu`, which load_qmu looks the package up by. The
    // path is captured by value, so the callback does not depend on this constructor's locals.
    o.edit_packages = [folder](std::vector<engine::PackageSpec>& packages) {
      for (engine::PackageSpec& p : packages)
        if (p.name == "qmu") p.folder = folder;
    };
    w = std::make_unique<testing::TutorialWorld>(std::move(o));
  }
  engine::Server& s() { return w->server(); }
  // Valid just for a world that started with at least one song; otherwise `game.qmu` is null.
  Qmu& q() { return *w->game().qmu; }
  // Gives back the reply text alone, so a refused command shows by its wording.
  std::string run(const std::string& caller, const std::string& line) {
    return s().commands().dispatch(caller, line).reply;
  }
  // The sound names played, in order.
  std::vector<std::string> plays() {
    // A song adds one entry for each player it is played to, so the list equals the sequence of
    // songs only with a single listener.
    std::vector<std::string> out;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.kind == engine::SoundEvent::Kind::Play) out.push_back(e.spec.name);
    return out;
  }

 private:
  engine::testing::TempFolder folder_;

 public:
  // Declared after `folder_` on purpose of order: members are destroyed in reverse, so the world
  // goes away while its folder still exists.
  std::unique_ptr<testing::TutorialWorld> w;
};

// Song 1 lasts 185 seconds at half gain, song 2 lasts 30 seconds at full gain. Two is the smallest
// list in which a stopped song is never drawn again straight away.
constexpr const char* kTwoSongs = "tune_a 3:05 0.5\ntune_b 0:30 1\n";

// Three outcomes are told apart: a song, a line skipped in silence (no song and not misformatted)
// and a misformatted line. Each row is parsed as a list of its own.
TEST(SongList, EachLineIsASongASkipOrMisformatted) {
  struct Row {
    const char* line;
    std::optional<Song> song;  // absent: not a song
    bool misformatted;
  };
  // The length is minutes * 60 + seconds, so "3:05" is 3 * 60 + 5 = 185, while `lengthhr` keeps
  // the text as written. Blanks at either end, a fourth word, a sign or an exponent make a line
  // misformatted.
  const Row rows[] = {
      {"tune_a 3:05 0.5", Song{"tune_a", 185, "3:05", 0.5}, false},
      {"tune_b\t0:30.5   1", Song{"tune_b", 30.5, "0:30.5", 1}, false},
      {"quiet 10:00 .25", Song{"quiet", 600, "10:00", 0.25}, false},
      {"", std::nullopt, false},
      {"# tune_a 3:05 0.5", std::nullopt, false},
      {"#", std::nullopt, false},
      {" tune_a 3:05 0.5", std::nullopt, true},
      {"tune_a 3:05 0.5 ", std::nullopt, true},
      {"tune_a 3:05", std::nullopt, true},
      {"tune_a 3:05 0.5 loud", std::nullopt, true},
      {"tune_a 3.05 0.5", std::nullopt, true},
      {"tune_a :05 0.5", std::nullopt, true},
      {"tune_a x:05 0.5", std::nullopt, true},
      {"tune_a 3:05 1e2", std::nullopt, true},
      {"tune_a 3:05 -1", std::nullopt, true},
      {"tune_a 3:1.2.3 0.5", std::nullopt, true},  // the seconds do not read as a number
      {"tune_a 3:05 .", std::nullopt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const SongList list = parse_songs({row.line});
    if (row.song) {
      ASSERT_EQ(list.songs.size(), 1u);
      EXPECT_EQ(list.songs[0], *row.song);
    } else {
      EXPECT_TRUE(list.songs.empty());
    }
    // The rejected line must come back unchanged, blanks included, since load_qmu puts it into its
    // warning.
    EXPECT_EQ(list.misformatted,
              row.misformatted ? std::vector<std::string>{row.line} : std::vector<std::string>{});
  }
}

TEST(SongList, PlainNumbersOnly) {
  struct Row {
    const char* text;
    std::optional<double> value;
  };
  // 400 nines exceed the largest double, about 1.8e308, so digits alone do not make a valid
  // number. The string is a named variable because a row below keeps a pointer into it.
  const std::string long_number(400, '9');
  const Row rows[] = {{"20", 20},
                      {" 0.5 ", 0.5},
                      {"-1", -1},
                      {"+2.", 2},
                      {".5", 0.5},
                      {"", std::nullopt},
                      {".", std::nullopt},
                      {"nan", std::nullopt},
                      {"inf", std::nullopt},
                      {"-inf", std::nullopt},
                      {"0x1", std::nullopt},
                      {"1e3", std::nullopt},
                      {"1.2.3", std::nullopt},
                      {"5 s", std::nullopt},
                      {long_number.c_str(), std::nullopt}};  // beyond the doubles
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read_plain_number(row.text), row.value);
  }
}

TEST(Music, MisformattedLinesAreLoggedAndTheRestLoads) {
  // A song's number counts the accepted lines only.
  MusicWorld m("# the list\n\ntune_z 0:10 1\nbroken line\ntune_a 3:05 0.5\ntune_c 1:2.x 1\n");
  ASSERT_TRUE(m.w->ok());
  // Six lines go in: a comment, an empty line, two misformatted ones and two songs. tune_a is
  // therefore song 2 although it stands on the fifth line.
  ASSERT_EQ(m.q().songs.size(), 2u);
  EXPECT_EQ(m.q().song_human_readable(1), "1: tune_z [0:10]");
  EXPECT_EQ(m.q().song_human_readable(2), "2: tune_a [3:05]");
  EXPECT_EQ(m.q().song_human_readable(3), "");
  // Each bad line must be logged exactly once; the comment and the empty line are no warnings.
  const std::vector<std::string> warnings = m.w->world().log_lines(engine::LogLevel::Warning);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                       "[qmu] Misformatted song entry in songs.txt: broken line"),
            1);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                       "[qmu] Misformatted song entry in songs.txt: tune_c 1:2.x 1"),
            1);
}

// A list without songs is no error: the world starts, but the package leaves no trace besides its
// printed line.
TEST(Music, WithoutSongsThePackageDoesNothing) {
  MusicWorld m("# nothing yet\n\n");
  ASSERT_TRUE(m.w->ok());
  EXPECT_EQ(m.w->game().qmu, nullptr);
  const std::vector<std::string> printed = m.w->world().printed();
  EXPECT_NE(
      std::find(printed.begin(), printed.end(), "[qmu]no songs registered, not doing anything"),
      printed.end());
  EXPECT_EQ(m.s().commands().privilege("qmu"), nullptr);
  for (const char* c : {"qmu_stop", "qmu_list", "qmu_play", "qmu_what", "qmu_next", "mvolume"})
    EXPECT_EQ(m.s().commands().chat_command(c), nullptr) << c;
  // The inventory screen's button and a loudspeaker then do nothing.
  engine::Player& p = testing::join_on_floor(*m.w, "ana");
  EXPECT_TRUE(m.s().screens().submit_form(p, "", {{"togglemusic", "Toggle music"}}));
  m.s().map().set_block({1, 1, 0}, {"supplemental:loudspeaker", 0, 0});
  testing::look_at(p, {1, 1, 0});
  EXPECT_TRUE(m.s().interact().secondary(p, m.s().interact().pointed_from_player(p)));
  // Still empty after a join, a submitted form and a right-click: with songs, the join alone would
  // have stored "1".
  EXPECT_EQ(p.meta().get_string("play_music"), "");
  EXPECT_TRUE(m.plays().empty());
}

TEST(Music, AFolderOfAnotherNameOrNoSongListStopsTheStart) {
  {
    testing::TutorialWorldOptions o;
    // Here the folder stays as it is and the name changes, so the lookup of `qmu` fails before any
    // song list is read.
    o.edit_packages = [](std::vector<engine::PackageSpec>& packages) {
      for (engine::PackageSpec& p : packages)
        if (p.name == "qmu") p.name = "music";
    };
    testing::TutorialWorld w(o);
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.server().start_error().find("qmu mod folder has to be named 'qmu'!"),
              std::string::npos)
        << w.server().start_error();
  }
  // The reverse case: the name is right but songs.txt was never written. The end of the message is
  // the system's own text for the failed open.
  MusicWorld m(std::nullopt);
  EXPECT_FALSE(m.w->ok());
  EXPECT_NE(m.s().start_error().find("Error opening songs.txt: No such file or directory"),
            std::string::npos)
      << m.s().start_error();
}

// A song counts as playing for its length and 2 seconds, then 7 seconds pass before the next
// one; a list of one song repeats it. The clock steps by 1/8 s, which adds up exactly.
TEST(Music, ASongPlaysItsLengthAndTwoSecondsThenSevenPass) {
  MusicWorld m("tune_b 0:30 1\n");
  ASSERT_TRUE(m.w->ok());
  testing::join_on_floor(*m.w, "ana");
  ASSERT_EQ(m.q().playing, 1);  // the join started it
  const double dt = 0.125;
  // 30 + 2 seconds are 256 steps of 0.125, which bring the countdown to 0. The song still counts
  // as playing, because a step tests the countdown before lowering it.
  m.w->step_seconds(32, dt);
  EXPECT_EQ(m.q().playing, 1);
  // The 257th step finds 0 and ends the song. It sets the pause without lowering it, hence exactly
  // 7 below.
  m.w->step(1, dt);
  EXPECT_EQ(m.q().playing, std::nullopt);
  EXPECT_EQ(m.q().time_next, 7);
  m.w->step_seconds(7, dt);
  EXPECT_EQ(m.q().playing, std::nullopt);
  // The same rule for the pause: 56 steps lower 7 to 0 and the one after starts the song.
  m.w->step(1, dt);
  EXPECT_EQ(m.q().playing, 1);
  EXPECT_EQ(m.plays(), (std::vector<std::string>{"tune_b", "tune_b"}));
}

// The first part calls next_song and stop_song directly with nobody connected, which works because
// `playing` is set without listeners too.
TEST(Music, TheNextSongIsNeverTheOneStoppedLast) {
  struct Row {
    const char* songs;
    bool may_repeat;
  };
  const Row rows[] = {
      {"a 0:01 1\n", true},
      {"a 0:01 1\nb 0:01 1\n", false},
      {"a 0:01 1\nb 0:01 1\nc 0:01 1\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.songs);
    MusicWorld m(row.songs);
    ASSERT_TRUE(m.w->ok());
    std::set<int> drawn;
    for (int i = 0; i < 60; ++i) {
      m.q().next_song();
      const std::optional<int> last = m.q().playing;
      // Stopping between the two draws is what records the first song as the last one; the second
      // draw has to avoid it.
      m.q().stop_song();
      ASSERT_EQ(m.q().id_last_played, last);
      m.q().next_song();
      ASSERT_TRUE(m.q().playing);
      drawn.insert(*last);
      drawn.insert(*m.q().playing);
      if (!row.may_repeat) {
        EXPECT_NE(m.q().playing, last);
      } else {
        // With one song there is nothing else to draw, so the repeat is required, not just
        // allowed.
        EXPECT_EQ(m.q().playing, last);
      }
      m.q().stop_song();
    }
    // Over 60 rounds every song must turn up, which guards against a draw that avoids repeats by
    // leaving a song out for good.
    EXPECT_EQ(drawn.size(), m.q().songs.size());
  }
  // Two songs that end by themselves alternate.
  MusicWorld m("a 0:01 1\nb 0:01 1\n");
  ASSERT_TRUE(m.w->ok());
  testing::join_on_floor(*m.w, "ana");
  // One round takes 25 steps for the song (1 + 2 seconds and the step that ends it) and 57 for the
  // pause, 82 steps or 10.25 s. Sixty seconds hold six starts, so asking for four leaves room.
  m.w->step_seconds(60, 0.125);
  const std::vector<std::string> plays = m.plays();
  ASSERT_GE(plays.size(), 4u);
  for (size_t i = 1; i < plays.size(); ++i) EXPECT_NE(plays[i], plays[i - 1]) << i;
}

// Runs as one continuous session: each block relies on the song and the countdown left by the
// block before.
TEST(Music, CommandsReplyAndChangeTheMusic) {
  MusicWorld m(kTwoSongs);
  ASSERT_TRUE(m.w->ok());
  engine::Player& p = testing::join_on_floor(*m.w, "ana");
  EXPECT_EQ(m.run("ana", "/qmu_stop"), "");
  EXPECT_EQ(p.meta().get_string("play_music"), "0");
  EXPECT_EQ(m.run("ana", "/qmu_what"), "Nothing playing, 0 sec. left until next song.");
  // qmu_stop emptied `time_next`, so even a minute, far longer than the usual pause, starts
  // nothing.
  m.w->step_seconds(60);
  EXPECT_EQ(m.q().playing, std::nullopt);  // nothing starts by itself

  // A song number out of range changes nothing.
  ASSERT_EQ(m.run("ana", "/qmu_play 2"), "Playing: 2: tune_b [0:30]");
  EXPECT_EQ(p.meta().get_string("play_music"), "1");
  EXPECT_EQ(m.run("ana", "/qmu_what"), "Playing: 2: tune_b [0:30]\nTime Left: 32 sec.");
  for (const char* bad : {"/qmu_play 99", "/qmu_play 0", "/qmu_play 1.5", "/qmu_play x",
                          "/qmu_play", "/qmu_play nan"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(m.run("ana", bad), "Invalid song ID!");
    EXPECT_EQ(m.q().playing, 2);
    // The countdown is compared as well, since restarting song 2 would keep `playing` the same.
    EXPECT_EQ(m.q().song_time_left, 32);
  }
  // 32 - 10.5 leaves 21.5, which the reply rounds down to 21.
  m.w->step_seconds(10.5, 0.5);
  EXPECT_EQ(m.run("ana", "/qmu_what"), "Playing: 2: tune_b [0:30]\nTime Left: 21 sec.");

  // qmu_next with a number waits that long, then plays the other song.
  EXPECT_EQ(m.run("ana", "/qmu_next 20"), "Next song in 20 seconds!");
  EXPECT_EQ(m.q().playing, std::nullopt);
  EXPECT_EQ(m.run("ana", "/qmu_what"), "Nothing playing, 20 sec. left until next song.");
  // 39 steps of 0.5 leave 0.5 of the 20 seconds, so the wait is not over yet.
  m.w->step_seconds(19.5, 0.5);
  EXPECT_EQ(m.q().playing, std::nullopt);
  // The first of these two steps lowers the wait to 0, the second starts the song. It must be song
  // 1, as song 2 was stopped last.
  m.w->step_seconds(1, 0.5);
  EXPECT_EQ(m.q().playing, 1);
  // Anything else than a plain number starts the next song at once.
  for (const char* param : {"", " nan", " inf", " 0x1", " 1e3", " soon"}) {
    SCOPED_TRACE(param);
    const std::optional<int> before = m.q().playing;
    EXPECT_EQ(m.run("ana", std::string("/qmu_next") + param), "Next song started!");
    ASSERT_TRUE(m.q().playing);
    EXPECT_NE(m.q().playing, before);
  }
  m.run("ana", "/qmu_list");
  const std::vector<std::string> chat = engine::testing::chat_of(m.s(), "ana");
  ASSERT_GE(chat.size(), 2u);
  // Just the last two chat lines are compared, so earlier messages do not matter.
  EXPECT_EQ(std::vector<std::string>(chat.end() - 2, chat.end()),
            (std::vector<std::string>{"1: tune_a [3:05]", "2: tune_b [0:30]"}));
}

TEST(Music, TheQmuCommandsNeedTheirPrivilegeAndMvolumeNone) {
  testing::TutorialWorldOptions o;
  // The test above runs the qmu commands without a grant in the default world; here the privilege
  // has to be missing at first.
  o.single_player = false;
  MusicWorld m(kTwoSongs, std::move(o));
  ASSERT_TRUE(m.w->ok());
  testing::join_on_floor(*m.w, "ana");
  const std::optional<int> playing = m.q().playing;
  for (const char* c : {"/qmu_stop", "/qmu_list", "/qmu_play 1", "/qmu_what", "/qmu_next"})
    EXPECT_EQ(m.run("ana", c), "Missing privileges: qmu") << c;
  // A refusal has to come before the command acts: a qmu_stop or qmu_next that ran would have
  // changed the song or ended it.
  EXPECT_EQ(m.q().playing, playing);
  EXPECT_EQ(m.run("ana", "/mvolume"), "Your music volume is set to 1.");
  engine::testing::grant(m.s(), "ana", {"qmu"});
  EXPECT_EQ(m.run("ana", "/qmu_stop"), "");
  EXPECT_EQ(m.q().playing, std::nullopt);
}

// The rows run in order on one stored value, so a refused row must leave the text of the row
// before it, and an empty parameter reports what was stored last.
TEST(Music, MvolumeStoresAClampedPlainNumber) {
  MusicWorld m(kTwoSongs);
  ASSERT_TRUE(m.w->ok());
  testing::join_on_floor(*m.w, "ana");
  const std::string set = ". Change will take effect when the next song starts.";
  const std::string usage = "Invalid usage: /mvolume [volume level (0-1)]";
  const std::string off = "Disabled background music for you. Use /mvolume to enable it again.";
  struct Row {
    const char* param;
    std::string reply;
    const char* stored;  // the stored text afterwards
  };
  // "5" is clamped to 1 and "-1" to 0. "-0" has to be stored as plain "0", and "1." comes back as
  // "1", because the number is stored and not the typed text.
  const Row rows[] = {
      {"", "Your music volume is set to 1.", ""},
      {"5", "Music volume set to 1" + set, "1"},
      {"0.5", "Music volume set to 0.5" + set, "0.5"},
      {"", "Your music volume is set to 0.5.", "0.5"},
      {"x", usage, "0.5"},
      {"nan", usage, "0.5"},
      {"inf", usage, "0.5"},
      {"0x1", usage, "0.5"},
      {"1e0", usage, "0.5"},
      {"-1", off, "0"},
      {"-0", off, "0"},
      {"", "Background music is disabled for you. Use '/mvolume 1' to enable it again.", "0"},
      {"1.", "Music volume set to 1" + set, "1"},
  };
  ASSERT_EQ(m.q().handles.count("ana"), 1u);
  // Taken before the rows run, since the first row that switches the music off erases the entry;
  // the number is needed to find the stop in the log.
  const int handle = m.q().handles.at("ana");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.param);
    EXPECT_EQ(m.run("ana", std::string("/mvolume ") + row.param), row.reply);
    EXPECT_EQ(m.q().storage->get_string("vol_ana"), row.stored);
  }
  // Switching off stopped the song the player was hearing.
  EXPECT_EQ(m.q().handles.count("ana"), 0u);
  bool stopped = false;
  for (const engine::SoundEvent& e : m.s().screens().sound_log().items())
    stopped |= e.kind == engine::SoundEvent::Kind::Stop && e.handle == handle;
  EXPECT_TRUE(stopped);
}

TEST(Music, EachPlayerHearsTheSongAtTheirVolume) {
  MusicWorld m("tune_a 3:05 0.5\n");
  ASSERT_TRUE(m.w->ok());
  testing::join_on_floor(*m.w, "ana");
  m.w->join("bo", {2, 0.5, 0});
  m.w->join("cy", {3, 0.5, 0});
  m.run("ana", "/mvolume 0");
  m.run("bo", "/mvolume 0.5");
  // Marks the end of the log so far, which leaves out the sounds started by the three joins.
  const size_t before = m.s().screens().sound_log().items().size();
  m.q().play_song(1);
  std::map<std::string, double> gains;
  const auto& log = m.s().screens().sound_log().items();
  for (size_t i = before; i < log.size(); ++i)
    if (log[i].kind == engine::SoundEvent::Kind::Play) gains[log[i].to] = log[i].spec.gain;
  // The gain is song times player: 0.5 * 0.5 = 0.25 for bo and 0.5 * 1 for cy, who never set a
  // volume. ana at 0 must be absent, not present with gain 0.
  EXPECT_EQ(gains, (std::map<std::string, double>{{"bo", 0.25}, {"cy", 0.5}}));
  EXPECT_EQ(m.q().handles.count("ana"), 0u);
  EXPECT_EQ(m.q().playing, 1);
  // Turning the volume off stops what the player hears now; the song goes on for the others.
  const int bo_handle = m.q().handles.at("bo");
  m.run("bo", "/mvolume 0");
  bool stopped = false;
  for (const engine::SoundEvent& e : m.s().screens().sound_log().items())
    stopped |= e.kind == engine::SoundEvent::Kind::Stop && e.handle == bo_handle;
  EXPECT_TRUE(stopped);
  m.w->step_seconds(1);
  EXPECT_EQ(m.q().playing, 1);
  // The song began at 185 + 2 = 187; a lower value shows that the countdown went on after bo's
  // sound was stopped.
  EXPECT_LT(*m.q().song_time_left, 187);
}

TEST(Music, JoinsAndTheToggleButtonSwitchTheMusic) {
  MusicWorld m(kTwoSongs);
  ASSERT_TRUE(m.w->ok());
  // A first join wants music.
  engine::Player& ana = testing::join_on_floor(*m.w, "ana");
  EXPECT_EQ(ana.meta().get_string("play_music"), "1");
  ASSERT_TRUE(m.q().playing);
  // A player who switched it off stops it for everybody by joining.
  engine::Player& bo = m.w->join("bo", {2, 0.5, 0});
  // The joins left a song playing, so this press switches off and stores "0" for bo.
  ASSERT_TRUE(m.s().screens().submit_form(bo, "", {{"togglemusic", "Toggle music"}}));
  EXPECT_EQ(bo.meta().get_string("play_music"), "0");
  ASSERT_TRUE(m.s().players().leave("bo"));
  // Starts the music again, so that bo's return has something to stop.
  ASSERT_TRUE(m.s().screens().submit_form(ana, "", {{"togglemusic", "Toggle music"}}));
  ASSERT_TRUE(m.q().playing);
  // The "0" was kept while bo was away. on_join reads it and stops the song for ana as well.
  engine::Player& bo_again = m.w->join("bo", {2, 0.5, 0});
  EXPECT_EQ(m.q().playing, std::nullopt);
  // The field works from any form: it starts a song other than the one stopped last.
  const std::optional<int> stopped = m.q().id_last_played;
  // A form of another name with the same field: the hook looks for `togglemusic` among the fields
  // and does not check the form's name.
  m.s().screens().show_form("bo", "any", "size[4,2]button[0,0;2,1;togglemusic;Music]");
  ASSERT_TRUE(m.s().screens().submit_form(bo_again, "any", {{"togglemusic", "Music"}}));
  EXPECT_EQ(bo_again.meta().get_string("play_music"), "1");
  ASSERT_TRUE(m.q().playing);
  EXPECT_NE(m.q().playing, stopped);
}

// The block must act like the inventory button: the first click stops the song that the join
// started, the second starts the other one, and the player's setting follows.
TEST(Music, TheLoudspeakerSwitchesTheMusicAndKeepsItsHoverText) {
  MusicWorld m(kTwoSongs);
  ASSERT_TRUE(m.w->ok());
  engine::Player& p = testing::join_on_floor(*m.w, "ana");
  const engine::v3i at{1, 1, 0};
  m.s().map().set_block(at, {"supplemental:loudspeaker", 0, 0});
  const std::string hover = "loudspeaker (rightclick to toggle music)";
  EXPECT_EQ(m.s().map().meta(at)->get_string("infotext"), hover);
  testing::look_at(p, engine::v3f(at));
  // Works out the pointed target anew on each click, from where the player is looking.
  auto right_click = [&] {
    return m.s().interact().secondary(p, m.s().interact().pointed_from_player(p));
  };
  ASSERT_TRUE(m.q().playing);
  ASSERT_TRUE(right_click());
  EXPECT_EQ(m.q().playing, std::nullopt);
  EXPECT_EQ(p.meta().get_string("play_music"), "0");
  const std::optional<int> stopped = m.q().id_last_played;
  ASSERT_TRUE(right_click());
  ASSERT_TRUE(m.q().playing);
  EXPECT_NE(m.q().playing, stopped);
  EXPECT_EQ(p.meta().get_string("play_music"), "1");
  // A loudspeaker without its hover text gets it back within 5 seconds.
  m.s().map().meta(at)->set_string("infotext", "");
  // A little more than 5 seconds, so that a renewal due at the 5-second mark has happened.
  m.w->step_seconds(5.05);
  EXPECT_EQ(m.s().map().meta(at)->get_string("infotext"), hover);
}

// Uses TutorialWorld directly, so the package's own songs.txt is read. At least two songs are
// required, the number from which next_song can avoid a repeat.
TEST(Music, TheShippedSongListIsWellFormed) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  ASSERT_TRUE(w.game().qmu);
  EXPECT_GE(w.game().qmu->songs.size(), 2u);
  EXPECT_FALSE(w.world().logged("[qmu] Misformatted", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace tutorial
