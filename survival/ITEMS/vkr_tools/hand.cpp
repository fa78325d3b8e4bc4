// The bare hand: what a player digs and punches with when wielding nothing. In creative
// mode (decided once at load) it reaches farther and digs every diggable block at once.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_tools/tools_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kSurvivalReach = 4;
constexpr double kCreativeReach = 10;

engine::ToolProfile hand_profile(const VkrAutogroup& autogroup, bool creative) {
  engine::ToolProfile p;
  p.full_punch_time = 0.25;
  p.drop_tier = 0;
  p.damage["fleshy"] = 1;
  if (!creative) {
    p.dig["handy_dig"] = dig_ability(autogroup.digtimes, "handy_dig", 0);
    return p;
  }
  // Every block that carries a generated dig group or `creative_breakable` goes at once;
  // blocks of hardness -1 without `creative_breakable` stay undiggable.
  p.dig["creative_breakable"] = engine::DigAbility{{{1, 0.0}}, 0, 0};
  for (const std::string& group : VkrAutogroup::group_names())
    p.dig[group] = dig_ability(autogroup.creativetimes, group, 0);
  return p;
}

}  // namespace

void register_hand(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_tools");
  const bool creative = s.creative_mode();
  engine::ItemDef hand;
  hand.name = ":";
  hand.kind = engine::ItemKind::None;
  hand.wield_image = "wieldhand.png";
  hand.wield_scale = {1, 1, 2};
  hand.range = creative ? kCreativeReach : kSurvivalReach;
  hand.tool = hand_profile(*game.vkr_autogroup, creative);
  doc_items::kLongdesc.set(
      hand,
      tr("You use your bare hand whenever you are not wielding any item. With your hand you can "
         "mine most blocks, but this is the slowest method and only the weakest blocks will yield "
         "their useful drop. The hand also deals minor damage by punching. Using the hand is often "
         "a last resort, as proper mining tools and weapons are much better.") +
          "\n" +
          tr("When you are wielding an item which is not a mining tool or a weapon, it will behave "
             "as if it were the hand when you start mining or punching.") +
          "\n" + tr("In Creative Mode, the hand is able to break all blocks instantly."));
  s.registry().register_item(hand);
}

}  // namespace survival
