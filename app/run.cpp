#include "app/run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "app/console.h"
#include "app/console_players.h"
#include "app/line_reader.h"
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
  // The console's answers always; what packages print to standard output (their load
  // reports) while the log level lets action lines through.
  if (l.output) {
    if (l.reply || threshold >= LogLevel::Action) write_line(stdout, "", l.text);
    return;
  }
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

// SIGINT and SIGTERM set a flag that the console checks between two steps and wake the
// real-time loop through a pipe, so that every mode ends cleanly and saves the world.
volatile sig_atomic_t g_interrupted = 0;
int g_wake_pipe[2] = {-1, -1};

void on_stop_signal(int) {
  g_interrupted = 1;
  if (g_wake_pipe[1] >= 0) {
    const char c = 's';
    if (write(g_wake_pipe[1], &c, 1) < 0) {
    }
  }
}

void install_stop_signals() {
  g_interrupted = 0;
  if (g_wake_pipe[0] < 0 && pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocked read returns, and the loop sees the flag
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void restore_stop_signals() {
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

// From the final save on the stop signals are ignored until the process ends: the save
// and the closing of the databases after it (which merges their logs) finish, and the exit
// status is the save's.
void ignore_stop_signals() {
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
}

std::unique_ptr<LineReader> console_reader(Console& console) {
  return std::make_unique<LineReader>(
      [&console](std::string_view line) {
        console.run_line(line);
        return !console.quit_requested();
      },
      [&console](size_t bytes) {
        console.print("a line longer than " + std::to_string(LineReader::kMaxLine) +
                      " bytes was refused (" + std::to_string(bytes) + " bytes read of it)");
      });
}

constexpr const char* kNotText = "it is not text (it holds a NUL byte)";

// A script opened and checked before the world is opened: it exists, it is no folder, and
// it holds no NUL byte (a file is read through once; a pipe or a device as far as its first
// piece, which is kept for the run).
struct Script {
  int fd = -1;
  std::string ahead;
  Script() = default;
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
  ~Script() {
    if (fd >= 0) close(fd);
  }
};

// "" when the script can run, else the reason it cannot.
std::string open_script(const std::filesystem::path& file, Script& script) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return "is a directory";
  script.fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (script.fd < 0) return std::strerror(errno);
  const bool regular = std::filesystem::is_regular_file(file, ec);
  char buf[65536];
  while (true) {
    const ssize_t n = read(script.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    const std::string_view bytes(buf, static_cast<size_t>(n));
    if (bytes.find('\0') != std::string_view::npos) return kNotText;
    if (!regular) {
      script.ahead.assign(bytes);
      return "";
    }
    if (n == 0) break;
  }
  if (lseek(script.fd, 0, SEEK_SET) != 0) return std::strerror(errno);
  return "";
}

// Runs the requests of a script, read in pieces. A NUL byte ends it: it is not text (and
// /dev/zero would never end). "" when it ran, else the reason it could not be read.
std::string run_script(Console& console, Script& script) {
  const int fd = script.fd;
  std::unique_ptr<LineReader> reader = console_reader(console);
  std::string error;
  if (!script.ahead.empty() && !reader->feed(script.ahead)) return error;
  char buf[65536];
  while (!console.quit_requested()) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      break;
    }
    if (n == 0) {
      reader->finish();
      break;
    }
    std::string_view bytes(buf, static_cast<size_t>(n));
    const size_t nul = bytes.find('\0');
    if (!reader->feed(bytes.substr(0, nul))) break;
    if (nul != std::string_view::npos) {
      error = kNotText;
      break;
    }
  }
  return error;
}

// Reads requests from standard input while stepping the server by the wall time that
// passed, in steps of Console::kStepSeconds. Ends at quit, at the end of the input, or on
// SIGINT / SIGTERM.
void real_time_loop(Console& console) {
  using Clock = std::chrono::steady_clock;
  const double dt = Console::kStepSeconds;
  auto last = Clock::now();
  double behind = 0;
  std::unique_ptr<LineReader> reader = console_reader(console);
  bool input_open = true;
  while (!console.quit_requested()) {
    pollfd fds[2] = {{input_open ? 0 : -1, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    const int timeout_ms = static_cast<int>(std::max(0.0, (dt - behind) * 1000.0));
    const int ready = poll(fds, 2, timeout_ms);
    if (ready < 0 && errno != EINTR) break;
    if (console.quit_requested()) break;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[4096];
      const ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0) {
        if (n == 0 || errno != EINTR) {
          // The end of the input ends the session; a partial last line still runs.
          reader->finish();
          break;
        }
      } else if (!reader->feed(std::string_view(buf, static_cast<size_t>(n)))) {
        break;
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
}

int run_world(const std::vector<std::string>& args, const GameSource& games) {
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

  // The script is checked before the world is opened, so that a mistake in its name
  // leaves no new world behind.
  Script script;
  if (o.script) {
    if (std::string err = open_script(*o.script, script); !err.empty())
      return fail("cannot read the script " + o.script->string() + ": " + err, 1);
  }

  // Warnings found before the server exists go to its log once it does.
  std::vector<std::string> warnings;
  std::map<std::string, std::string> settings;
  const std::filesystem::path conf = o.world / "quarry.conf";
  std::error_code ec;
  if (std::filesystem::exists(conf, ec)) {
    std::string err;
    auto text = engine::read_whole_file(conf, &err);
    if (!text) return fail("cannot read " + conf.string() + ": " + err, 1);
    std::vector<std::string> problems;
    settings = engine::Settings::parse_conf(*text, &problems);
    for (const std::string& p : problems) warnings.push_back(conf.string() + " " + p);
  }
  for (const auto& [k, v] : o.settings) settings[k] = v;
  if (std::string bad = engine::Settings::check_values(settings); !bad.empty())
    return fail("the setting " + bad, 2);
  const bool strict = settings.count("strict_settings") &&
                      engine::Settings::parse_bool(settings["strict_settings"]).value_or(false);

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

  for (const std::string& w : warnings) log.warning("[quarry] " + w);
  if (server.open_failed()) return fail(server.open_error(), 1);
  if (o.seed && !server.world_created())
    log.warning("[quarry] --seed " + *o.seed + " is ignored: the world " + o.world.string() +
                " exists already, with the seed " + std::to_string(server.world_seed()));
  if (!games.is_game(server.game_name())) {
    server.abandon();
    return fail(
        "the world " + o.world.string() + " is of an unknown game \"" + server.game_name() + "\"",
        1);
  }
  if (!server.load_packages(games.packages(server.game_name())))
    return fail("the start failed: " + server.start_error(), 1);
  // Now that every package has read its settings, a key that none reads is misspelt.
  for (const engine::Server::SettingProblem& p : server.check_setting_names()) {
    if (!p.unknown || strict) {
      server.abandon();
      return fail(p.unknown ? p.text + "; strict_settings is on" : "the setting " + p.text, 2);
    }
    log.warning("[quarry] " + p.text);
  }

  Console console(server);
  news = &console;
  install_stop_signals();
  console.set_interrupt_check([] { return g_interrupted != 0; });
  if (o.name) console.set_local_name(*o.name);
  int status = 0;
  if (o.script) {
    // The --name player joins before the script's first line (in a local game as its
    // single player); without it the script's first join is the local game's player.
    if (o.name) join_local_player(console);
    const std::string err = run_script(console, script);
    if (!err.empty()) {
      std::fprintf(stderr, "quarry: cannot read the script %s: %s\n", o.script->string().c_str(),
                   err.c_str());
      status = 1;
    }
  }
  if (status == 0 && o.steps && !console.quit_requested()) console.run_steps(*o.steps);
  if (status == 0 && !o.script && !o.steps) {
    engine::Logger& l = server.log();
    l.reply("quarry: world " + o.world.string() + ", game " + server.game_name() +
            "; \"help\" lists the requests");
    // A local game: the local player joins with every privilege. A server's console is
    // its operator's, with the --name player (an ordinary one) when one is given.
    if (!o.server || o.name) join_local_player(console);
    real_time_loop(console);
  }
  news = nullptr;
  // The final save runs after an interruption too; only its failure changes the status.
  ignore_stop_signals();
  const bool saved = server.shutdown();
  if (!saved && status == 0) status = 1;
  return status;
}

}  // namespace

int run(const std::vector<std::string>& args, const GameSource& games) {
  // Whatever escapes the server is reported with its reason, never an abort.
  try {
    return run_world(args, games);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quarry: stopped by an internal error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "quarry: stopped by an internal error\n");
  }
  restore_stop_signals();
  return 3;
}

}  // namespace quarry
