// Grazing: with the environment check a creature may eat the block it stands at (grass
// becomes dirt), which also lets a shorn or milked creature yield again.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

// The entry of `what` that the block matches (a name or a "group:" entry), or null.
const std::string* matching_entry(const std::vector<std::string>& what,
                                  const engine::NodeDef& block) {
  for (const std::string& entry : what) {
    if (entry.rfind("group:", 0) == 0) {
      if (block.group(entry.substr(6)) != 0) return &entry;
    } else if (entry == block.name) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

void Mobs::replace(Mob& m, engine::v3f pos) {
  const MobDef& def = *m.def;
  if (!mobs_griefing || !def.replace_rate ||
      (def.replace_what.empty() && def.replace_list.empty()) || m.child() ||
      m.object->get_velocity().y != 0 || server().random().next_int(1, *def.replace_rate) != 1)
    return;

  MobReplace rule{def.replace_what, def.replace_with, def.replace_offset};
  if (!def.replace_list.empty()) {
    const auto n = static_cast<int64_t>(def.replace_list.size());
    rule = def.replace_list[server().random().next_int(1, n) - 1];
  }
  // A rule without a replacement eats the block away.
  if (rule.with.empty()) rule.with = "air";

  const engine::v3f at{pos.x, pos.y + rule.y_offset, pos.z};
  const engine::v3i cell = engine::cell_of(at);
  const engine::NodeDef& block = node_ok(cell, "air");
  const std::string* what = matching_entry(rule.what, block);
  if (!what) return;
  if (!server().registry().block(rule.with)) {
    server().log().warning("[mobs] " + m.object->kind_name() + " grazes to the unknown block " +
                           rule.with + "; the block stays");
    return;
  }
  if (def.on_replace && !def.on_replace(m, at, *what, rule.with)) return;
  server().map().set_block(cell, engine::Node{rule.with, 0, 0});
  if (m.gotten) {
    m.gotten = false;
    engine::ObjectProperties& p = m.object->properties();
    p.textures = m.textures;
    p.mesh = m.mesh;
    p.visual_size = m.visual_size;
    p.collision_box = m.collisionbox;
    p.selection_box = m.selectionbox;
  }
}

}  // namespace survival
