// The pack's own head blocks: small decorative blocks whose faces are cut out of the
// creature's texture, registered for each head role that the game configured.
#include "survival/ENTITIES/zuva_da_gameconfig/heads.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

struct HeadRow {
  const char* name;  // the creature; the block is zuva_da:head_<name>
  const char* description;
  const char* longdesc;
};

constexpr HeadRow kHeads[] = {
    {"zombie", "Zombie Head",
     "A zombie head is a small decorative block which resembles the head of a zombie."},
    {"creeper", "Creeper Head",
     "A creeper head is a small decorative block which resembles the head of a creeper."},
    {"skeleton", "Skeleton Skull",
     "A skeleton skull is a small decorative block which resembles the skull of a skeleton."},
    {"wither_skeleton", "Wither Skeleton Skull",
     "A wither skeleton skull is a small decorative block which resembles the skull of a "
     "wither skeleton."},
};

// The part of the texture that a 16 by 16 canvas shows with the texture drawn at (x, y).
std::string cut(const std::string& texture, int x, int y) {
  return "[combine:16x16:" + std::to_string(x) + "," + std::to_string(y) + "=" + texture;
}

engine::NodeDef head_def(const engine::Translator& tr, const HeadRow& row) {
  const std::string texture = std::string("zuva_da_") + row.name + ".png";
  engine::NodeDef def;
  def.name = std::string(":zuva_da:head_") + row.name;
  def.description = tr(row.description);
  def.drawtype = "nodebox";
  def.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.25, -0.5, -0.25}, {0.25, 0, 0.25}}});
  def.selection_box = def.box;
  def.ground_content = false;
  def.carries_light = true;
  def.state_mode = engine::StateMode::Facing;
  def.sunlight_passes = true;
  def.groups = {{"oddly_breakable_by_hand", 3}, {"head", 1}};
  const std::string top = cut(texture, -4, 4);
  def.tiles = {top,
               top + "^(" + cut(texture, -12, 4) + ")",
               cut(texture, -12, 0),
               cut(texture, 4, 0),
               cut(texture, -20, 0),
               cut(texture, -4, 0)};
  doc_items::kLongdesc.set(def, row.longdesc);
  return def;
}

}  // namespace

void register_pack_heads(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("zuva_da");
  for (const HeadRow& row : kHeads)
    if (game.zuva_da->is_item_variable_overridden(std::string("head_") + row.name))
      s.registry().register_block(head_def(tr, row));
}

}  // namespace survival
