/*
 * Turns a list of worn stacks into the sums, ratings and texture strings that describe a player's
 * armor. compute_armor reads each piece's values from its item groups and adds them up, then
 * applies the full-set factor, then the configured multipliers, and derives the ratings from the
 * finished level. The name helpers supply the preview overlay and the material used to recognise a
 * full set. Nothing here changes a player; the result is returned to the caller.
 */
#include "survival/ITEMS/gearward/armor_compute.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/registry.h"
#include "survival/ITEMS/gearward/gearward_fields.h"

namespace survival {

namespace {

// The full-set factor 1.1 as 11 / 10, so that the half levels of full sets come out exact.
constexpr double kFullSetTimes = 11, kFullSetPer = 10;
// Lowest share of damage, in percent, that still gets through.
constexpr double kLowestFleshy = 1;

// The colon becomes an underscore: "gearward:helmet_iron" gives "gearward_helmet_iron".
std::string base_name(const std::string& item) {
  std::string base = item;
  std::replace(base.begin(), base.end(), ':', '_');
  return base;
}

}  // namespace

std::string preview_overlay(const std::string& item) { return base_name(item) + "_preview.png"; }

std::string piece_material(const std::string& item) {
  const size_t colon = item.find(':');
  const std::string_view own = colon == std::string::npos
                                   ? std::string_view(item)
                                   : std::string_view(item).substr(colon + 1);
  // Searching behind the colon keeps underscores of the package name out: "vkr_heads:skeleton" has
  // no material, while "my_pack:a_b_c" gives "c".
  const size_t underscore = own.rfind('_');
  if (underscore == std::string_view::npos) return "";
  return std::string(own.substr(underscore + 1));
}

ArmorComputation compute_armor(const std::vector<engine::ItemStack>& slots,
                               const engine::Registry& reg, const ArmorConfig& config) {
  ArmorComputation out;
  ArmorState& st = out.state;
  std::vector<std::string> layers;
  bool taken[Armor::elements.size()] = {};
  std::string material;
  int material_count = 0;
  for (const engine::ItemStack& stack : slots) {
    // Skips empty slots and also stacks of two or more, which do not count as worn.
    if (stack.get_count() != 1) continue;
    const std::string& name = stack.get_name();
    // The loop goes on after a match, so an item rated for two elements fills both and its values
    // are added twice.
    for (size_t e = 0; e < Armor::elements.size(); ++e) {
      // The first slot to fill an element wins; a later piece for the same element adds nothing
      // through it.
      if (taken[e]) continue;
      const int points = reg.group_rating(name, std::string("armor_") + Armor::elements[e]);
      if (points == 0) continue;
      layers.push_back(worn_layer(name));
      out.preview += "^" + preview_overlay(name);
      st.level += points;
      st.state += stack.get_wear();
      st.count += 1;
      st.heal += reg.group_rating(name, "armor_heal");
      st.fire += reg.group_rating(name, "armor_fire");
      st.water += reg.group_rating(name, "armor_water");
      st.radiation += reg.group_rating(name, "armor_radiation");
      st.jump += reg.group_rating(name, "physics_jump");
      st.speed += reg.group_rating(name, "physics_speed");
      st.gravity += reg.group_rating(name, "physics_gravity");
      const std::string m = piece_material(name);
      if (!m.empty()) {
        // The first piece with a material sets the one to match. A gold helmet followed by three
        // iron pieces therefore counts 1, not 3.
        if (material.empty()) material = m;
        if (m == material) ++material_count;
      }
      taken[e] = true;
    }
  }
  // Every element must be filled with the same material. Multiplying before dividing keeps the
  // result exact: 55 becomes 605 and then 60.5.
  if (!material.empty() && material_count == static_cast<int>(Armor::elements.size()))
    st.level = st.level * kFullSetTimes / kFullSetPer;
  st.level *= config.level_multiplier;
  st.heal *= config.heal_multiplier;
  st.radiation *= config.radiation_multiplier;
  if (!layers.empty()) {
    out.armor_layer = layers[0];
    for (size_t i = 1; i < layers.size(); ++i) out.armor_layer += "^" + layers[i];
  }
  // At level 0 the default stays, a lone fleshy rating of 100. Level 60.5 gives fleshy 39.5 and
  // level 3; level 104.5 would give -4.5, which is raised to 1.
  if (st.level != 0)
    out.ratings = {{"fleshy", std::max(kLowestFleshy, 100 - st.level)},
                   {"level", std::floor(st.level / 20)},
                   {"radiation", 100 - st.radiation}};
  return out;
}

}  // namespace survival
