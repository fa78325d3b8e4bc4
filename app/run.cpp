#include "app/run.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/console.h"
#include "app/console_players.h"
#include "app/options.h"
#include "engine/core/settings.h"
#include "engine/core/world_files.h"

namespace quarry {

namespace {

void write_line(FILE* f, std::string_view prefix, std::string_view text) {
  std::fwrite(prefix.data(), 1, prefix.size(), f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

// What a player or operator would see goes to standard output: printed lines and log
// lines of level action and above; lower levels (when the threshold lets them through) go
// to standard error.
void emit(const engine::LogLine& l, engine::LogLevel threshold) {
  using engine::LogLevel;
  if (l.output) return write_line(stdout, "", l.text);
  if (l.level == LogLevel::None || l.level > threshold) return;
  switch (l.level) {
    case LogLevel::Error: return write_line(stdout, "error: ", l.text);
    case LogLevel::Warning: return write_line(stdout, "warning: ", l.text);
    case LogLevel::Action: return write_line(stdout, "", l.text);
    default: return write_line(stderr, std::string(engine::log_level_name(l.level)) + ": ", l.text);
  }
}

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "quarry: %s\n", message.c_str());
  return status;
}

// Reads requests from standard input while stepping the server by the wall time that
// passed, in steps of Console::kStepSeconds. Ends at quit, at the end of the input, or on
// SIGINT / SIGTERM (read through a signal descriptor, so no handler state is needed).
void real_time_loop(Console& console) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  const int sig_fd = signalfd(-1, &signals, SFD_CLOEXEC);

  using Clock = std::chrono::steady_clock;
  const double dt = Console::kStepSeconds;
  auto last = Clock::now();
  double behind = 0;
  std::string pending;
  bool input_open = true;
  while (!console.quit_requested()) {
    pollfd fds[2] = {{input_open ? 0 : -1, POLLIN, 0}, {sig_fd, POLLIN, 0}};
    const int timeout_ms = static_cast<int>(std::max(0.0, (dt - behind) * 1000.0));
    const int ready = poll(fds, 2, timeout_ms);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      signalfd_siginfo info;
      // Taken, so that it is not delivered once the signals are unblocked again.
      if (read(sig_fd, &info, sizeof info) < 0) {
      }
      break;
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[4096];
      const ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0) {
        if (n == 0 || errno != EINTR) {
          // The end of the input ends the session; a partial last line still runs.
          if (!pending.empty()) console.run_line(pending);
          break;
        }
      } else {
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos && !console.quit_requested()) {
          const std::string line = pending.substr(0, nl);
          pending.erase(0, nl + 1);
          console.run_line(line);
        }
      }
    }
    const auto now = Clock::now();
    behind += std::chrono::duration<double>(now - last).count();
    last = now;
    // A long request (a big "step") is not made up for afterwards.
    behind = std::min(behind, 1.0);
    while (behind >= dt && !console.quit_requested()) {
      console.run_steps(1);
      behind -= dt;
    }
  }
  if (sig_fd >= 0) close(sig_fd);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace

int run(const std::vector<std::string>& args, const GameSource& games) {
  ParsedOptions parsed = parse_options(args);
  if (!parsed.options) {
    std::fprintf(stderr, "quarry: %s\n%s", parsed.error.c_str(), usage_text().c_str());
    return 2;
  }
  const Options& o = *parsed.options;
  if (o.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }

  std::map<std::string, std::string> settings;
  const std::filesystem::path conf = o.world / "quarry.conf";
  std::error_code ec;
  if (std::filesystem::exists(conf, ec)) {
    std::string err;
    auto text = engine::read_whole_file(conf, &err);
    if (!text) return fail("cannot read " + conf.string() + ": " + err, 1);
    settings = engine::Settings::parse_conf(*text);
  }
  for (const auto& [k, v] : o.settings) settings[k] = v;

  engine::ServerOptions so;
  so.world_path = o.world;
  so.game = o.game.value_or("");
  so.settings = std::move(settings);
  so.seed = o.seed;
  // A local game unless --server: then nobody is a single player.
  so.single_player = !o.server;
  so.quiet = true;
  engine::Server server(std::move(so));
  engine::Logger& log = server.log();
  for (const engine::LogLine& l : log.lines()) emit(l, log.threshold());
  // Once the console exists, what players saw before a log line is printed before it, so
  // that the output keeps the order things were raised in.
  Console* news = nullptr;
  log.add_sink([&log, &news](const engine::LogLine& l) {
    if (l.output || !news) return emit(l, log.threshold());
    const engine::LogLine line = l;  // printing the news adds to the record l lives in
    news->print_news();
    emit(line, log.threshold());
  });

  if (server.open_failed()) return fail(server.open_error(), 1);
  if (!games.is_game(server.game_name())) {
    server.abandon();
    return fail(
        "the world " + o.world.string() + " is of an unknown game \"" + server.game_name() + "\"",
        1);
  }
  if (!server.load_packages(games.packages(server.game_name())))
    return fail("the start failed: " + server.start_error(), 1);

  Console console(server);
  news = &console;
  if (o.name) console.set_local_name(*o.name);
  int status = 0;
  if (o.script) {
    // The --name player joins before the script's first line (in a local game as its
    // single player); without it the script's first join is the local game's player.
    std::string err;
    auto text = engine::read_whole_file(*o.script, &err);
    if (!text) {
      std::fprintf(stderr, "quarry: cannot read the script %s: %s\n", o.script->string().c_str(),
                   err.c_str());
      status = 1;
    } else {
      if (o.name) join_local_player(console);
      size_t start = 0;
      while (start < text->size() && !console.quit_requested()) {
        size_t nl = text->find('\n', start);
        if (nl == std::string::npos) nl = text->size();
        console.run_line(std::string_view(*text).substr(start, nl - start));
        start = nl + 1;
      }
    }
  }
  if (status == 0 && o.steps && !console.quit_requested()) console.run_steps(*o.steps);
  if (status == 0 && !o.script && !o.steps) {
    engine::Logger& l = server.log();
    l.print("quarry: world " + o.world.string() + ", game " + server.game_name() +
            "; \"help\" lists the requests");
    // A local game: the local player joins with every privilege. A server's console is
    // its operator's, with the --name player (an ordinary one) when one is given.
    if (!o.server || o.name) join_local_player(console);
    real_time_loop(console);
  }
  news = nullptr;
  server.shutdown();
  return status;
}

}  // namespace quarry
