#include "engine/testing/fixtures.h"

#include "engine/map/map.h"
#include "engine/players/players.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <system_error>

#include "engine/map/map.h"
#include "engine/map/map_database.h"
#include "engine/server/active_area.h"

namespace engine::testing {

namespace {

std::filesystem::path make_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarry-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

TempFolder::TempFolder() : path_(make_temp_folder()) {}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(std::vector<PackageSpec> packages, std::map<std::string, std::string> settings)
    : TestWorld([&] {
        TestWorldOptions o;
        o.packages = std::move(packages);
        o.settings = std::move(settings);
        return o;
      }()) {}

TestWorld::TestWorld(TestWorldOptions options) : options_(std::move(options)) {
  if (options_.folder) {
    path_ = *options_.folder;
  } else {
    // The world lives in a sub-folder, so that the test can also see a world created fresh.
    path_ = make_temp_folder();
    owns_folder_ = true;
    path_ /= "world";
  }
  open();
}

TestWorld::~TestWorld() {
  server_.reset();
  if (owns_folder_) {
    std::error_code ec;
    std::filesystem::remove_all(path_.parent_path(), ec);
  }
}

void TestWorld::open() {
  ServerOptions so;
  so.world_path = path_;
  so.game = options_.game;
  so.settings = options_.settings;
  // Tests do not need durability against a machine crash; it makes new worlds much faster.
  so.settings.emplace("sqlite_synchronous", "off");
  // A periodic save finishes in the step that starts it, so that a test's outcome does not
  // depend on how fast the writer thread is; the background tests turn it on.
  so.settings.emplace("map_save_in_background", "false");
  so.seed = options_.seed;
  so.single_player = options_.single_player;
  so.quiet = true;
  server_ = std::make_unique<Server>(std::move(so));
  if (use_simple_terrain()) {
    // The generator's spawn queries describe its own terrain, not the simple one.
    server_->map().set_generator(nullptr);
    server_->players().set_spawn_level(nullptr);
    server_->players().set_surface_estimate(nullptr);
  }
  server_->random().seed_with(options_.random_seed);
  server_->rule_random().seed_with(options_.random_seed + 1);
  if (options_.load && !server_->open_failed()) {
    server_->load_packages(options_.packages);
    // A package may have seeded the generators from the clock while it loaded.
    server_->random().seed_with(options_.random_seed);
    server_->rule_random().seed_with(options_.random_seed + 1);
  }
  for (size_t i = 0; i < open_hooks_.size(); ++i) open_hooks_[i](*this);
}

bool TestWorld::use_simple_terrain() const {
  if (options_.simple_terrain) return *options_.simple_terrain;
  return options_.settings.count("mg_name") == 0;
}

bool TestWorld::load() {
  if (!server_ || server_->started()) return false;
  return server_->load_packages(options_.packages);
}

void TestWorld::step(int n, double dtime) {
  for (int i = 0; i < n; ++i) server_->step(dtime);
}

void TestWorld::step_seconds(double seconds, double dtime) {
  if (!(dtime > 0)) return;
  // Count whole steps so that rounding never adds or drops a step.
  const double exact = seconds / dtime;
  const int64_t whole = static_cast<int64_t>(std::floor(exact + 1e-9));
  for (int64_t i = 0; i < whole; ++i) server_->step(dtime);
  const double rest = seconds - static_cast<double>(whole) * dtime;
  if (rest > 1e-9) server_->step(rest);
}

bool TestWorld::restart() {
  if (server_) server_->shutdown();
  server_.reset();
  open();
  return ok();
}

bool TestWorld::reopen_without_shutdown() {
  // Mark the server shut down without running the shutdown (no hooks, no final save).
  if (server_) {
    server_->abandon();
    server_.reset();
  }
  open();
  return ok();
}

void TestWorld::activate_area(v3i p1, v3i p2) {
  const v3i a = section_of({std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)});
  const v3i b = section_of({std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)});
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t y = a.y; y <= b.y; ++y)
      for (int32_t x = a.x; x <= b.x; ++x) server_->map().prepare_section({x, y, z});
  server_->force_active(p1, p2);
}

bool TestWorld::store_section_record(v3i section, const std::string& record) {
  return server_->map().database().store(section, record);
}

std::vector<std::string> TestWorld::log_lines(std::optional<LogLevel> level) const {
  std::vector<std::string> out;
  for (const LogLine& l : server_->log().lines())
    if (!l.output && (!level || l.level == *level)) out.push_back(l.text);
  return out;
}

std::vector<std::string> TestWorld::printed() const {
  std::vector<std::string> out;
  for (const LogLine& l : server_->log().lines())
    if (l.output) out.push_back(l.text);
  return out;
}

bool TestWorld::logged(std::string_view text, std::optional<LogLevel> level) const {
  return log_count(text, level) > 0;
}

size_t TestWorld::log_count(std::string_view text, std::optional<LogLevel> level) const {
  size_t n = 0;
  for (const LogLine& l : server_->log().lines())
    if (!l.output && (!level || l.level == *level) && l.text.find(text) != std::string::npos) ++n;
  return n;
}

void TestWorld::clear_log() { server_->log().clear(); }

PackageSpec test_package(std::string name, std::function<void(Server&)> load) {
  return PackageSpec{std::move(name), {}, std::move(load)};
}

NodeDef test_block(std::string name, Groups groups) {
  NodeDef def;
  def.name = std::move(name);
  def.description = def.name;
  def.groups = std::move(groups);
  return def;
}

}  // namespace engine::testing
