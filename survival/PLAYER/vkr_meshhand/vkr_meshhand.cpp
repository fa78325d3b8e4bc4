#include "survival/PLAYER/vkr_meshhand/vkr_meshhand.h"

#include "engine/core/registry.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kHandList = "hand";
constexpr double kSurvivalReach = 4;
constexpr double kCreativeReach = 10;

// The reach of the bare hand, which the hand blocks share.
double bare_hand_reach(engine::Server& s) {
  if (const engine::ItemDef* bare = s.registry().item(""); bare && bare->range) return *bare->range;
  return s.creative_mode() ? kCreativeReach : kSurvivalReach;
}

engine::NodeDef hand_block(const std::string& skin, double reach) {
  engine::NodeDef def;
  def.name = meshhand_block(skin);
  def.description = "";
  def.tiles = {skin + ".png"};
  def.inventory_image = "blank.png";
  def.drawtype = "mesh";
  def.mesh = "vkr_meshhand.b3d";
  def.visual_scale = 1;
  def.wield_scale = {1, 1, 1};
  def.carries_light = true;
  def.node_placement_prediction = "";
  def.range = reach;
  // The block only ever sits in the player's hand list: never given, dropped or placed.
  def.groups[engine::kGroupNotObtainable] = 1;
  return def;
}

// The hand list is the package's own: it holds the block of the player's skin, which only
// the skin callback changes. Every player request that would move an item into or out of
// it is refused.
int guard_hand_list(engine::Player&, const std::string& action, engine::Inventory&,
                    const engine::InventoryActionInfo& info) {
  const bool touches = action == "move" ? (info.from_list == kHandList || info.to_list == kHandList)
                                        : info.list == kHandList;
  return touches ? 0 : info.count;
}

}  // namespace

std::string meshhand_block(const std::string& skin) { return "vkr_meshhand:" + skin; }

void load_vkr_meshhand(Game& game) {
  engine::Server& s = game.server();
  s.hooks().allow_inventory_action.push_back(guard_hand_list);
  if (!game.vkr_skins) return;
  const double reach = bare_hand_reach(s);
  for (const std::string& skin : game.vkr_skins->list)
    s.registry().register_block(hand_block(skin, reach));
  game.vkr_skins->register_on_set_skin([](engine::Player& player, const std::string& skin) {
    player.inventory().set_stack(kHandList, 0, engine::ItemStack(meshhand_block(skin)));
  });
}

}  // namespace survival
