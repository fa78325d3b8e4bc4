// A map over a temporary world folder with a few test blocks whose handlers record what
// they see, for the map's own tests (no server needed).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/map/map.h"

namespace engine::testing_map {

inline std::string text(v3i p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

class TestMapWorld {
 public:
  // A fresh folder, or (keep = true) an existing one that stays when this world goes.
  explicit TestMapWorld(std::filesystem::path folder = {}, bool with_blocks = true) {
    log.set_stderr_enabled(false);
    if (folder.empty()) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "quarry-map-XXXXXX").string();
      dir = mkdtemp(tmpl.data()) ? std::filesystem::path(tmpl) : std::filesystem::path();
      owns_dir_ = true;
    } else {
      dir = std::move(folder);
    }
    if (with_blocks) register_blocks();
    open();
  }
  ~TestMapWorld() {
    map.reset();
    if (owns_dir_ && !dir.empty()) std::filesystem::remove_all(dir);
  }
  TestMapWorld(const TestMapWorld&) = delete;
  TestMapWorld& operator=(const TestMapWorld&) = delete;

  // Closes the map and opens the folder again (as a restart does).
  void open() {
    map.reset();
    map = std::make_unique<Map>(MapContext{reg, log, settings, clock, dir});
    map->set_on_block_changed([this](v3i p, ContentId o, ContentId n) {
      events.push_back("changed " + reg.content_name(o) + " " + reg.content_name(n));
    });
  }
  void advance(double dtime) { clock.advance(dtime, 1200); }
  ContentId id(const std::string& name) { return reg.content_id(name); }

  Logger log;
  Settings settings;
  Clock clock;
  Registry reg{log};
  std::filesystem::path dir;
  std::unique_ptr<Map> map;
  std::vector<std::string> events;
  // What t:timed's on_timer does (returns the restart flag); it records "timer <elapsed>".
  std::function<bool(v3i, double)> timer_action = [](v3i, double) { return true; };

 private:
  void register_blocks() {
    reg.set_current_package("t");
    NodeDef stone;
    stone.name = "t:stone";
    reg.register_block(stone);
    reg.register_alias("mapgen_stone", "t:stone");

    NodeDef rec;
    rec.name = "t:rec";
    rec.on_construct = [this](v3i p) {
      events.push_back("construct now=" + map->get_block(p).name);
    };
    rec.on_destruct = [this](v3i p) {
      const BlockMeta* m = map->find_meta(p);
      events.push_back("destruct now=" + map->get_block(p).name +
                       " info=" + (m ? m->get_string("infotext") : ""));
    };
    rec.after_destruct = [this](v3i p, const Node& old) {
      events.push_back("after_destruct old=" + old.name + " now=" + map->get_block(p).name);
    };
    reg.register_block(rec);

    NodeDef timed;
    timed.name = "t:timed";
    timed.on_timer = [this](v3i p, double elapsed) {
      events.push_back("timer " + std::to_string(elapsed));
      return timer_action(p, elapsed);
    };
    reg.register_block(timed);
  }
  bool owns_dir_ = false;
};

}  // namespace engine::testing_map
