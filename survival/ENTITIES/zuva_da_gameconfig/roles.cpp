// The item roles as the creature kinds ask for them.
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"

namespace survival {

const std::string& ZuvaDa::item(const std::string& role) const {
  static const std::string kNone;
  auto it = items.find(role);
  return it == items.end() ? kNone : it->second;
}

bool ZuvaDa::is_item_variable_overridden(const std::string& role) const {
  if (role == "music_discs") return override.music_discs.has_value();
  return override.items.count(role) != 0;
}

}  // namespace survival
