// Test fixtures: a fresh world in a temporary folder with a chosen list of packages, seeded
// generators, a stepped clock, restart, and readers for what was logged and printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/server/server.h"

namespace engine::testing {

struct TestWorldOptions {
  std::vector<PackageSpec> packages;
  std::map<std::string, std::string> settings;
  std::string game = "survival";
  bool single_player = true;              // a multi-player server when false
  std::optional<std::string> seed = "1";  // the world seed (generator setting)
  int64_t random_seed = 1;                // the general and the rule generators
  bool load = true;                       // load the packages at once
  // The map's simple built-in terrain (stone below y 0, air above) instead of the map
  // generator, so that tests see a predictable world. Absent: simple unless the settings
  // name a generator (mg_name).
  std::optional<bool> simple_terrain;
  // The folder to open instead of a fresh temporary one (kept at the end).
  std::optional<std::filesystem::path> folder;
};

// One world for one test. The folder is removed when the fixture ends (unless given).
class TestWorld {
 public:
  explicit TestWorld(std::vector<PackageSpec> packages = {},
                     std::map<std::string, std::string> settings = {});
  explicit TestWorld(TestWorldOptions options);
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  Server& server() { return *server_; }
  Server* operator->() { return server_.get(); }
  // Opened and started without error.
  bool ok() const {
    return server_ && !server_->open_failed() && server_->started() && !server_->start_failed();
  }
  const std::filesystem::path& path() const { return path_; }
  const TestWorldOptions& options() const { return options_; }

  // Loads the packages (when options.load was false).
  bool load();
  // n steps of dtime seconds each.
  void step(int n = 1, double dtime = 0.05);
  // Steps of at most dtime seconds until `seconds` of game time have passed.
  void step_seconds(double seconds, double dtime = 0.05);
  // Shuts the server down, destroys it and opens the folder again with the same packages
  // and settings (and reseeds the generators). False when the reopened world did not start.
  bool restart();
  // Destroys the server without saving anything more (as a killed process would, minus
  // what it had saved), then reopens the folder.
  bool reopen_without_shutdown();

  // Loads or generates the sections of the cell box and keeps them active.
  void activate_area(v3i p1, v3i p2);
  // Stores `record` as the map database's record of section `section`, as it stands (a
  // damaged record when it is not one the map wrote). False when the store failed.
  bool store_section_record(v3i section, const std::string& record);

  // What was logged (log lines, not printed output), optionally of one level.
  std::vector<std::string> log_lines(std::optional<LogLevel> level = std::nullopt) const;
  // What was printed to standard output (print lines).
  std::vector<std::string> printed() const;
  bool logged(std::string_view text, std::optional<LogLevel> level = std::nullopt) const;
  size_t log_count(std::string_view text, std::optional<LogLevel> level = std::nullopt) const;
  void clear_log();

  // Run after every open (also after restart), in registration order: later modules add
  // their seams here (joining players, recorded events).
  void add_open_hook(std::function<void(TestWorld&)> fn) { open_hooks_.push_back(std::move(fn)); }

 private:
  void open();
  bool use_simple_terrain() const;

  TestWorldOptions options_;
  std::filesystem::path path_;
  bool owns_folder_ = false;
  std::unique_ptr<Server> server_;
  std::vector<std::function<void(TestWorld&)>> open_hooks_;
};

// A fresh empty temporary folder (mkdtemp), removed by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A package that registers what `load` registers, under the package name `name`.
PackageSpec test_package(std::string name, std::function<void(Server&)> load);
// A plain full-cube block definition with the given groups.
NodeDef test_block(std::string name, Groups groups = {});

}  // namespace engine::testing
