// The cottage blocks `cottages`: furniture, a wagon wheel, a straw layer, and the roofs,
// registered three blocks at a time by `register_roof`.
#pragma once

#include <string>
#include <vector>

namespace tutorial {

class Game;

class Cottages {
 public:
  explicit Cottages(Game& game) : game_(game) {}

  // Registers cottages:roof_<name>, cottages:roof_connector_<name> and
  // cottages:roof_flat_<name> with the six pictures (top, bottom, +X, -X, back, front) and
  // the three descriptions. The two roofing materials are not used.
  void register_roof(const std::string& name, const std::vector<std::string>& tiles,
                     const std::string& material, const std::string& other_material,
                     const std::string& roof_description, const std::string& connector_description,
                     const std::string& flat_description);

 private:
  Game& game_;
};

// Creates `game.cottages`, then loads the furniture, the historic blocks, the roofs and the
// straw layer.
void load_cottages(Game& game);

}  // namespace tutorial
