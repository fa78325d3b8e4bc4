// The armor package's names that other packages use: the picture of a piece's worn layer.
#pragma once

#include <algorithm>
#include <string>

namespace survival {

// The worn layer of an item: its name with the colon replaced by an underscore, ".png".
inline std::string worn_layer(const std::string& item) {
  std::string base = item;
  std::replace(base.begin(), base.end(), ':', '_');
  return base + ".png";
}

}  // namespace survival
