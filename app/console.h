// The console: one request a line (chat commands, stepping the clock, reading and writing
// blocks, definitions, time, save, quit), each parsed, handed to the engine and answered
// with printed lines. Later modules add their requests to its table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/server/server.h"

namespace quarry {

class Console;

// A request's words (words[0] is the request itself) and the text after the first word.
struct RequestLine {
  std::vector<std::string> words;
  std::string rest;
};
using RequestHandler = std::function<void(Console& console, const RequestLine& line)>;

struct Request {
  std::string usage;  // e.g. "node [-m] X Y Z"
  std::string help;
  RequestHandler handler;
};

class Console {
 public:
  explicit Console(engine::Server& server);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Registers (or replaces) the request named `word`.
  void add_request(const std::string& word, Request request);
  const std::map<std::string, Request>& requests() const { return requests_; }

  // Runs one line, then prints the news. Blank lines and lines starting with '#' do
  // nothing; a line starting with '/' is a chat command.
  void run_line(std::string_view line);
  bool quit_requested() const { return quit_ || server_.shutdown_requested() || interrupted(); }
  void request_quit() { quit_ = true; }

  engine::Server& server() { return server_; }
  // One line of output: the answer to a request (standard output at every log level, and
  // the log record).
  void print(const std::string& text);

  // The console's current player; "" (none): chat commands run as the server's admin.
  const std::string& player() const { return player_; }
  void set_player(std::string name) { player_ = std::move(name); }
  // The name of the local player (--name), for the players module to join.
  const std::string& local_name() const { return local_name_; }
  void set_local_name(std::string name) { local_name_ = std::move(name); }
  // The chat command runner: (caller, line) -> reply lines. The default runs the command
  // as the current player, or as the admin with every privilege when none is selected.
  void set_command_runner(std::function<void(Console&, const std::string& line)> fn) {
    command_runner_ = std::move(fn);
  }

  // What a request raised for the current player (chat, forms, sounds, HUD changes) is
  // printed by the news printer (the players module installs it): after every request,
  // after every server step the console runs, and before a log line is shown.
  void set_news_printer(std::function<void(Console&)> fn) { news_printer_ = std::move(fn); }
  void print_news() {
    if (news_printer_) news_printer_(*this);
  }

  // An interruption (SIGINT or SIGTERM, which the program reports through this check) ends
  // a running `step` between two steps and counts as quit.
  void set_interrupt_check(std::function<bool()> fn) { interrupt_check_ = std::move(fn); }
  bool interrupted() const { return interrupt_check_ && interrupt_check_(); }

  // The step length of `step N` and of the real-time loop.
  static constexpr double kStepSeconds = 0.05;
  void run_steps(int64_t n);
  // Steps of at most kStepSeconds until `seconds` of game time have passed.
  void run_seconds(double seconds);

  // Long work shows that it is working: a run of steps that takes longer than
  // kProgressAfter seconds of real time prints a progress line then and every
  // kProgressEvery seconds after ("step: 1200 of 60000 steps, game time 60, 35 map chunks
  // generated"); a step about to generate kManyChunks map chunks or more says so first.
  static constexpr double kProgressAfter = 5;
  static constexpr double kProgressEvery = 5;
  static constexpr size_t kManyChunks = 8;
  // The real-time clock of the progress lines, in seconds (tests give their own).
  void set_wall_clock(std::function<double()> fn) { wall_clock_ = std::move(fn); }

 private:
  void add_builtin_requests();
  void run_chat_command(const std::string& line);
  // `whole` steps of kStepSeconds, then one of `rest` seconds when it is above 0.
  void run_stepping(int64_t whole, double rest);

  engine::Server& server_;
  std::map<std::string, Request> requests_;
  std::string player_;
  std::string local_name_;
  bool quit_ = false;
  std::function<void(Console&, const std::string&)> command_runner_;
  std::function<void(Console&)> news_printer_;
  std::function<bool()> interrupt_check_;
  std::function<double()> wall_clock_;
};

// Splits a line at blanks (spaces and tabs).
std::vector<std::string> split_words(std::string_view line);

}  // namespace quarry
