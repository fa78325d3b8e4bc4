// A server killed with SIGKILL in the middle of a run (or of its save at shutdown) leaves a
// readable world holding every section saved before the last save interval.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using testing::TempFolder;
using testing::TestWorld;
using testing::TestWorldOptions;

PackageSpec block_package() {
  return testing::test_package(
      "test", [](Server& s) { s.registry().register_block(testing::test_block("test:block")); });
}

// How the child saves: periodic saves in the step or in the background, or a run of its own
// for each round, ended by the save at shutdown.
enum class SaveMode { InTheStep, InTheBackground, AtShutdown };

ServerOptions child_options(const std::filesystem::path& world, SaveMode mode) {
  ServerOptions o;
  o.world_path = world;
  o.settings = {{"map_save_interval", mode == SaveMode::AtShutdown ? "1000" : "1"},
                {"map_save_in_background", mode == SaveMode::InTheBackground ? "true" : "false"}};
  o.seed = "3";
  o.quiet = true;
  return o;
}

void write_round(Server& server, int32_t round) {
  const v3i cell{round * 16 + 1, 1, 1};
  server.map().prepare_section(section_of(cell));
  server.map().set_block(cell, Node{"test:block", 0, static_cast<uint8_t>(round % 256)});
}

// The child: each round writes a block into a new section and saves it (periodic saves: it
// steps one second, one save per second, so at least one save follows the write; with
// background saves the round is over once the save has been taken in; at shutdown: the
// round's own run ends), then reports the round through the pipe. It never ends by itself.
[[noreturn]] void run_child(const std::filesystem::path& world, int report_fd, SaveMode mode) {
  if (mode == SaveMode::AtShutdown) {
    for (int32_t round = 0;; ++round) {
      {
        Server server(child_options(world, mode));
        if (!server.load_packages({block_package()})) _exit(3);
        write_round(server, round);
        server.step(0.05);
        if (!server.shutdown()) _exit(5);
      }
      if (write(report_fd, &round, sizeof round) != sizeof round) _exit(4);
    }
  }
  Server server(child_options(world, mode));
  if (!server.load_packages({block_package()})) _exit(3);
  for (int32_t round = 0;; ++round) {
    write_round(server, round);
    for (int i = 0; i < 21; ++i) server.step(0.05);  // crosses at least one save
    while (server.map().background_save_running()) {
      const timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
      server.step(0.001);
    }
    if (write(report_fd, &round, sizeof round) != sizeof round) _exit(4);
  }
}

class ServerKill : public ::testing::TestWithParam<SaveMode> {};

TEST_P(ServerKill, AKilledServerKeepsEverySectionSavedBeforeTheLastInterval) {
  TempFolder dir;
  const std::filesystem::path world = dir.path() / "w";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    run_child(world, fds[1], GetParam());
  }
  close(fds[1]);
  int32_t reported = -1, round = 0;
  while (reported < 12 && read(fds[0], &round, sizeof round) == sizeof round) reported = round;
  // Killed while it works on the next rounds, possibly in the middle of a save.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(reported, 12);

  TestWorldOptions o;
  o.folder = world;
  o.packages = {block_package()};
  o.game = "";
  TestWorld w(o);
  ASSERT_TRUE(w.ok()) << w->open_error() << w->start_error();
  // Each reported round was followed by at least one completed save.
  for (int32_t r = 0; r <= reported; ++r) {
    const v3i cell{r * 16 + 1, 1, 1};
    ASSERT_NE(w->map().load_section(section_of(cell)), nullptr) << "round " << r;
    EXPECT_EQ(w->map().get_block(cell),
              (Node{"test:block", w->map().get_block(cell).light, static_cast<uint8_t>(r)}))
        << "round " << r;
  }
  // A round steps one second, or one step of its own run.
  const double round_time = GetParam() == SaveMode::AtShutdown ? 0.05 : 1.0;
  EXPECT_GE(w->clock().game_time_precise(), reported * round_time);
  EXPECT_FALSE(w.logged("", LogLevel::Error)) << "errors while opening the killed world";
}

INSTANTIATE_TEST_SUITE_P(SaveModes, ServerKill,
                         ::testing::Values(SaveMode::InTheStep, SaveMode::InTheBackground,
                                           SaveMode::AtShutdown),
                         [](const ::testing::TestParamInfo<SaveMode>& info) {
                           switch (info.param) {
                             case SaveMode::InTheStep: return "InTheStep";
                             case SaveMode::InTheBackground: return "InTheBackground";
                             case SaveMode::AtShutdown: return "AtShutdown";
                           }
                           return "";
                         });

}  // namespace
}  // namespace engine
