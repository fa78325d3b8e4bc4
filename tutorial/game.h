// The tutorial game: its packages in load order and their interface objects, which
// packages reach each other through.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/server/server.h"

namespace tutorial {

class Areas;
class Default;
class Tutorial;
class Creative;
class Cottages;
class Qmu;

class Game {
 public:
  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The packages in load order, folders under `root` (the tutorial/ source folder by
  // default). With `stop_after`, the list ends with that package (tests load a prefix).
  std::vector<engine::PackageSpec> packages(const std::filesystem::path& root = default_root(),
                                            const std::string& stop_after = "");
  static std::filesystem::path default_root();

  engine::Server& server() const { return *server_; }
  bool has_server() const { return server_ != nullptr; }

  // Interface objects, created by their packages as they load (null before). The base
  // package's object is `default`, a reserved word here, hence the underscore.
  std::unique_ptr<Default> default_;
  std::unique_ptr<Areas> areas;
  std::unique_ptr<Tutorial> tutorial;
  std::unique_ptr<Creative> creative;
  std::unique_ptr<Cottages> cottages;
  // Null when the music package found no songs.
  std::unique_ptr<Qmu> qmu;

 private:
  engine::Server* server_ = nullptr;
};

}  // namespace tutorial
