/*
 * Derives extra block groups from the properties of the registered blocks: solid, opaque and a dig
 * group for each tool kind and material that applies. Each computed dig time is appended to its
 * group's list, and the block's rating becomes the position in that list, so rating r belongs to
 * digtimes[group][r - 1]. The pass covers only diggable blocks registered before it runs.
 */
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"

#include <cmath>
#include <string_view>

#include "engine/core/defs.h"
#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

// A tool kind with one fixed divisor instead of a set of materials; a larger divisor gives a
// shorter time.
struct SingleKind {
  const char* group;
  double divisor;
};
constexpr SingleKind kSingleKinds[] = {
    {"handy", 1}, {"shearsy", 15}, {"swordy", 1.5}, {"shearsy_wool", 5}, {"swordy_cobweb", 15}};

bool is_regular(const std::optional<engine::NodeBox>& box) {
  return !box || box->type == engine::NodeBox::Type::Regular;
}

bool single_kind_applies(const engine::NodeDef& def, const std::string& kind) {
  if (kind == "handy") return true;
  if (kind == "shearsy_wool") return def.group("shearsy_wool") != 0 && def.group("wool") != 0;
  if (kind == "swordy_cobweb")
    return def.group("swordy_cobweb") != 0 && def.name == "vkr_core:cobweb";
  return def.group(kind) != 0;
}

}  // namespace

const std::vector<std::string>& VkrAutogroup::group_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const char* kind : vkr_autogroup::kToolKindGroups)
      for (int rank = 1; rank <= kToolMaterialCount; ++rank)  // by rank: wood, gold, stone ...
        for (const ToolMaterial& m : kToolMaterials)
          if (m.rank == rank) n.push_back(std::string(kind) + "_dig_" + m.name);
    for (const SingleKind& k : kSingleKinds) n.push_back(std::string(k.group) + "_dig");
    return n;
  }();
  return names;
}

// Rounds up to steps of 0.05, and anything up to 0.05 becomes 0. Hardness 1.5 with divisor 2 and a
// sufficient rating gives 1.125, rounded up to 1.15; with too low a rating it gives 3.75.
double VkrAutogroup::dig_time(double hardness, int actual, int expected, double divisor) {
  const double factor = actual >= expected ? 1.5 : 5;
  const double t = (hardness * factor) / divisor;
  if (t <= 0.05) return 0;
  return std::ceil(t * 20) / 20;
}

void VkrAutogroup::run_pass(Game& game) {
  engine::Registry& reg = game.server().registry();
  for (const std::string& g : group_names()) {
    // Indexing creates the empty lists, so a group that no block joins still has an entry.
    digtimes[g];
    creativetimes[g];
  }
  // Copy the list first: overriding changes the definitions we iterate over.
  const std::vector<const engine::NodeDef*> blocks = reg.registered_blocks();
  for (const engine::NodeDef* def : blocks) {
    if (def->name == "ignore" || !def->diggable) continue;
    engine::Groups groups = def->groups;
    bool added = false;
    auto add = [&](const std::string& g, double time) {
      digtimes[g].push_back(time);
      creativetimes[g].push_back(0);
      // Taken after the push, so the first rating is 1 and 0 still means not in the group.
      groups[g] = static_cast<int>(digtimes[g].size());
      added = true;
    };
    if (def->blocks_movement && is_regular(def->collision_box) && is_regular(def->box) &&
        def->group("not_solid") == 0) {
      groups["solid"] = 1;
      added = true;
    }
    if (!def->carries_light && !def->sunlight_passes && def->group("not_opaque") == 0) {
      groups["opaque"] = 1;
      added = true;
    }
    const double hardness = vkr_autogroup::kHardness.get(*def, 0);
    // Hardness -1 keeps a block out of the dig groups, though solid and opaque may still be added.
    if (hardness != -1) {
      for (const char* kind : vkr_autogroup::kToolKindGroups) {
        const int expected = def->group(kind);
        if (expected == 0) continue;
        for (int rank = 1; rank <= kToolMaterialCount; ++rank)
          for (const ToolMaterial& m : kToolMaterials)
            if (m.rank == rank)
              add(std::string(kind) + "_dig_" + m.name,
                  dig_time(hardness, m.rank, expected, m.divisor));
      }
      for (const SingleKind& k : kSingleKinds) {
        if (!single_kind_applies(*def, k.group)) continue;
        // A block without handy still gets handy_dig: its rating 0 is below the expected 1, so the
        // factor is 5 instead of 1.5.
        add(std::string(k.group) + "_dig", dig_time(hardness, def->group(k.group), 1, k.divisor));
      }
    }
    if (added) reg.override_item(def->name, [groups](engine::ItemDef& d) { d.groups = groups; });
  }
}

void load_vkr_autogroup(Game& game) {
  // The lists stay with the game because the ratings written into the blocks are positions in
  // them.
  game.vkr_autogroup = std::make_unique<VkrAutogroup>();
  game.vkr_autogroup->run_pass(game);
}

}  // namespace survival
