// The progress record: its table text, and reading and saving tutorialdata.tvx.
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/table_text.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

constexpr const char* kFile = "tutorialdata.tvx";

struct Flag {
  const char* key;
  bool TutorialState::*field;
};
constexpr Flag kFlags[] = {
    {"first_join", &TutorialState::first_join},
    {"intro_text", &TutorialState::intro_text},
    {"first_gold", &TutorialState::first_gold},
    {"last_gold", &TutorialState::last_gold},
    {"first_diamond", &TutorialState::first_diamond},
    {"last_diamond", &TutorialState::last_diamond},
};

}  // namespace

bool TutorialState::operator==(const TutorialState& o) const {
  for (const Flag& f : kFlags)
    if (this->*f.field != o.*f.field) return false;
  if (loaded.has_value() != o.loaded.has_value()) return false;
  return !loaded || loaded->deep_equal(*o.loaded);
}

std::string write_state(const TutorialState& state) {
  engine::Value t = engine::Value::table();
  for (const Flag& f : kFlags) t.set(f.key, state.*f.field);
  if (state.loaded) t.set("loaded", *state.loaded);
  return engine::serialize(t).value_or("return {}");
}

std::optional<TutorialState> read_state(const std::string& text) {
  const std::optional<engine::Value> v = engine::deserialize(text);
  if (!v || !v->is_table()) return std::nullopt;
  TutorialState s;
  for (const Flag& f : kFlags) {
    const engine::Value& flag = v->get(f.key);
    if (flag.is_nil()) continue;
    if (!flag.is_bool()) return std::nullopt;
    s.*f.field = flag.as_bool();
  }
  const engine::Value& loaded = v->get("loaded");
  if (loaded.is_table())
    s.loaded = loaded;
  else if (!loaded.is_nil())
    return std::nullopt;
  return s;
}

// The file in the world folder, by its full path: a relative world folder (the default
// `worlds/default`) is taken from the working folder once, so that the storage calls, which
// read relative paths from the world folder, never nest it in itself.
std::string Tutorial::state_path() const {
  const std::filesystem::path& world = game_.server().world_path();
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(world / kFile, ec);
  return (ec ? world / kFile : path).lexically_normal().string();
}

void Tutorial::load_state() {
  engine::Server& s = game_.server();
  const std::string path = state_path();
  state = TutorialState{};
  if (!s.storage().file_exists(path)) return;
  const std::optional<std::vector<std::string>> lines = s.storage().read_lines(path);
  if (lines && (lines->empty() || lines->front().empty())) return;
  std::optional<TutorialState> read = lines ? read_state(lines->front()) : std::nullopt;
  if (read) {
    state = *read;
    s.log().action("[tutorial] Tutorial state has been read from " + path + ".");
    return;
  }
  // A record that cannot be read (a damaged text, a folder in its place) is moved aside, so
  // that the next save does not overwrite what it held, and the tutorial starts over.
  const std::string bad = path + ".bad";
  s.log().error("[tutorial] The tutorial state in " + path + " cannot be read; it is kept as " +
                bad + " and the tutorial starts anew.");
  if (!s.storage().rename_file(path, bad))
    s.log().error("[tutorial] Moving " + path + " to " + bad + " failed.");
}

void Tutorial::save_state() {
  engine::Server& s = game_.server();
  const std::string path = state_path();
  if (!s.storage().write_file(path, write_state(state))) {
    s.log().error("[tutorial] An attempt to save the tutorial state into " + path + " failed.");
    return;
  }
  s.log().action("[tutorial] Tutorial state has been written into " + path + ".");
}

}  // namespace tutorial
