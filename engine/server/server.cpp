// The Server methods every layer may call: logging, generator settings, the package list,
// translators, the shutdown request and the forced active area. The construction, the
// world folder and the server loop are the host's.
#include "engine/server/server.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/core/world_files.h"
#include "engine/server/active_area.h"
#include "engine/server/commands.h"
#include "engine/server/generator_defaults.h"

namespace engine {

namespace {

// Last fallback of generator_setting. Values are kept as text, like the settings they stand in
// for.
constexpr GeneratorDefault kGeneratorDefaults[] = {
    {"mg_name", "terrain"},       {"water_level", "1"},
    {"chunksize", "5"},           {"mg_flags", "caves,dungeons,decorations,light,biomes"},
    {"mgflat_ground_level", "8"}, {"mgflat_spflags", "nolakes,nohills"},
};

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const GeneratorDefault> generator_defaults() { return kGeneratorDefaults; }

// Returns nothing for an unknown key, which check_setting_names uses to tell whether a key is a
// generator setting.
std::optional<std::string> generator_default(const std::string& key) {
  for (const GeneratorDefault& d : kGeneratorDefaults)
    if (key == d.key) return std::string(d.value);
  return std::nullopt;
}

void Server::engine_log(LogLevel level, const std::string& text) {
  log_.log(level, "[engine] " + text);
}

// Needs the packages to have loaded, since a key counts as read only once some code has asked for
// it.
std::vector<Server::SettingProblem> Server::check_setting_names() const {
  std::vector<SettingProblem> out;
  for (const auto& [key, value] : settings_.values()) {
    const std::optional<unsigned> uses = settings_.uses(key);
    // A key is unknown only if all four sources miss it: no reader, no platform key, no generator
    // default and no value set by a package.
    if (!uses && !Settings::is_platform_key(key) && !generator_default(key) &&
        !gen_settings_.count(key)) {
      out.push_back({key,
                     "unknown setting " + key + " (no part of the server or the game " + game_ +
                         " reads it; misspelt?)",
                     true});
      continue;
    }
    // A known key that nothing has read has no expected type, so its value is not checked.
    if (!uses) continue;
    // Compares for equality, so a key that is also read in another way matches neither this test
    // nor the number test.
    if (*uses == Settings::kReadAsBool && !Settings::parse_bool(value))
      out.push_back({key, key + " = " + value +
                              " is not a boolean (true or false; also yes/no, on/off, 1/0)"});
    if (*uses == Settings::kReadAsNumber && !Settings::parse_number(value))
      out.push_back({key, key + " = " + value + " is not a number"});
  }
  return out;
}

// For example, water_level is "1" by default, a server setting of "3" replaces that, and a world
// value of "5" wins over both.
std::optional<std::string> Server::generator_setting(const std::string& key) const {
  if (auto it = gen_settings_.find(key); it != gen_settings_.end()) return it->second;
  if (auto v = settings_.get(key)) return v;
  return generator_default(key);
}

// Refused outside loading; a refused or ignored call returns false and changes nothing.
bool Server::set_generator_setting(const std::string& key, const std::string& value) {
  if (!loading_) {
    engine_log(LogLevel::Error, "set_generator_setting(" + key + ") refused: packages have loaded");
    return false;
  }
  if (key == "seed") {
    auto seed = seed_from_text(value);
    if (!seed) {
      engine_log(LogLevel::Warning, "set_generator_setting: empty seed ignored");
      return false;
    }
    world_seed_ = *seed;
    // Stores the number and not the given text, so the setting and world_seed_ agree.
    gen_settings_[key] = std::to_string(*seed);
  } else {
    gen_settings_[key] = value;
  }
  gen_settings_changed_ = true;
  return true;
}

// ---------------------------------------------------------------------------------------
// Packages

void Server::begin_package(const std::string& name) { registry_.set_current_package(name); }

// The name has to be recorded before it is cleared, so each call needs a begin_package before it.
void Server::end_package() {
  loaded_.push_back(registry_.current_package());
  registry_.set_current_package("");
}

// Looks in the game's package list, so it is true even before the package has loaded;
// package_loaded turns true only after end_package.
bool Server::package_present(const std::string& name) const {
  return std::any_of(packages_.begin(), packages_.end(),
                     [&](const PackageSpec& p) { return p.name == name; });
}

bool Server::package_loaded(const std::string& name) const {
  return std::find(loaded_.begin(), loaded_.end(), name) != loaded_.end();
}

// An empty result means no such package, while a listed package without a folder gives an empty
// path.
std::optional<std::filesystem::path> Server::package_path(const std::string& name) const {
  for (const PackageSpec& p : packages_)
    if (p.name == name) return p.folder;
  return std::nullopt;
}

// An unknown domain or an unset language becomes an empty path or string, so this call itself does
// not fail.
Translator Server::translator(const std::string& domain) {
  return Translator(domain, package_path(domain).value_or(std::filesystem::path()),
                    settings_.get("language").value_or(""));
}

// Only the exact text "off" turns syncing off; a missing or different value keeps writes durable.
FileSync Server::file_sync() const {
  return settings_.get("sqlite_synchronous").value_or("") == "off" ? FileSync::Unsynced
                                                                   : FileSync::Durable;
}

// The null check lets this be asked while there is no Commands object.
bool Server::shutdown_requested() const {
  return shutdown_requested_ || (commands_ && commands_->shutdown_requested());
}

bool Server::force_active(v3i p1, v3i p2) { return active_area_->force_active(p1, p2); }
void Server::unforce_active(v3i p1, v3i p2) { active_area_->unforce_active(p1, p2); }

}  // namespace engine
