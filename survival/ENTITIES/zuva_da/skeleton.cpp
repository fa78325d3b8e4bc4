// The pack's arrow, shot by skeletons, strays and illusioners: it hurts the first player or
// creature it meets and carries its shooter's object id in `_shooter`, as bow arrows do,
// so that a kill can be told from whom it came.
#include <string>

#include "engine/core/format.h"
#include "engine/players/player.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kPackArrow = "zuva_da:arrow_entity";
constexpr double kArrowDamage = 3;

void hit(engine::Entity& arrow, const engine::ObjectRef& target) {
  engine::ToolProfile shot;
  shot.full_punch_time = 1.0;
  shot.damage["fleshy"] = static_cast<int>(kArrowDamage);
  target->punch(arrow.shared_from_this(), 1.0, shot, {0, 0, 0});
}

// The launcher's identity text (Mobs::identity) is its object id.
void note_shooter(engine::Entity& arrow) {
  if (vkr_bows::kShooter.has(arrow)) return;
  const std::string owner = arrow.field("owner_id").as_string();
  if (std::optional<double> id = engine::parse_decimal(owner); id && *id >= 1)
    vkr_bows::kShooter.set(arrow, engine::Value(*id));
}

}  // namespace

void register_pack_arrow(Game& game) {
  ArrowDef def;
  def.visual = "mesh";
  def.visual_size = {1, 1, 1};
  def.textures = {"vkr_bows_arrow.png"};
  def.velocity = 18;
  def.rotate = 0;
  def.hit_player = [](engine::Entity& self, engine::Player& player) {
    hit(self, player.shared_from_this());
  };
  def.hit_mob = [](engine::Entity& self, const engine::ObjectRef& creature) {
    hit(self, creature);
  };
  def.hit_node = [](engine::Entity&, engine::v3f, const std::string&) {};
  // The default flight, once the shooter is noted.
  def.on_step = [&game](engine::Entity& self, double) {
    note_shooter(self);
    if (const ArrowDef* registered = game.mobs->arrow_definition(kPackArrow))
      game.mobs->arrow_step(self, *registered);
  };
  game.mobs->register_arrow(kPackArrow, std::move(def));
}

}  // namespace survival
