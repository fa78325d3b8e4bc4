// The two fire starters, flint and steel and the fire charge: used on a block they let the
// block react through its ignition hook and otherwise light fire in front of the face;
// from a dispenser flint and steel lights the air or primes the TNT in front of it and the
// fire charge is launched as a blaze fireball.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_fire/fire_internal.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kTnt = "vkr_tnt:tnt";
constexpr const char* kBlazeFireball = "zuva_da:blaze_fireball";
// Flint and steel lasts 65 uses.
constexpr double kWearPerUse = 65535.0 / 65;
// How far in front of the dispenser a fireball starts.
constexpr double kLaunchOffset = 0.51;

// The pointed block's right-click handler, unless the player sneaks: absent when the starter
// is to be used, else the stack to keep.
std::optional<engine::ItemStack> right_click_first(engine::Server& s,
                                                   const engine::ItemStack& stack,
                                                   const engine::ObjectRef& user,
                                                   const engine::PointedThing& pointed) {
  const engine::Player* p = engine::player_of(user);
  if (p && p->controls().sneak) return std::nullopt;
  const engine::Node node = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(node.name);
  if (!def || !def->on_right_click) return std::nullopt;
  std::optional<engine::ItemStack> kept =
      def->on_right_click(pointed.under, node, user, stack, pointed);
  return kept ? *kept : stack;
}

// The protection check on the pointed block itself; a refusal is recorded.
bool refused(engine::Server& s, const engine::PointedThing& pointed,
             const engine::ObjectRef& user) {
  const std::string name = user ? user->player_name() : std::string();
  if (!s.interact().is_protected(pointed.under, name)) return false;
  s.interact().record_protection_violation(pointed.under, name);
  return true;
}

// The pointed block's own reaction to ignition, else ordinary fire in front of the face.
void ignite(Game& game, const engine::PointedThing& pointed, const engine::ObjectRef& user) {
  engine::Server& s = game.server();
  const engine::NodeDef* def = s.registry().block(s.map().get_block(pointed.under).name);
  const OnIgnite* hook = def ? vkr_fire::kOnIgnite.get(*def) : nullptr;
  if (hook && (*hook)(user, pointed)) return;
  game.vkr_fire->set_fire(pointed, user);
}

// Adds one use of wear; a tool worn out by it plays its breaking sound at the user.
engine::ItemStack wear(engine::Server& s, engine::ItemStack stack, const engine::ObjectRef& user) {
  if (s.creative_mode()) return stack;
  if (stack.add_wear(kWearPerUse) && user) {
    engine::SoundParams at;
    at.pos = user->get_pos();
    s.screens().play_sound(engine::SoundSpec{"default_tool_breaks", 0.5, 1.0}, at);
  }
  return stack;
}

std::optional<engine::ItemStack> use_flint_and_steel(Game& game, engine::ItemStack stack,
                                                     const engine::ObjectRef& user,
                                                     const engine::PointedThing& pointed) {
  engine::Server& s = game.server();
  if (!pointed.is_node()) return stack;
  if (auto kept = right_click_first(s, stack, user, pointed)) return kept;
  if (refused(s, pointed, user)) return stack;
  engine::SoundParams at;
  at.pos = engine::v3f(pointed.above);
  at.distance = 8;
  s.screens().play_sound(engine::SoundSpec{"fire_flint_and_steel", 0.5, 1.0}, at);
  ignite(game, pointed, user);
  return wear(s, std::move(stack), user);
}

std::optional<engine::ItemStack> use_fire_charge(Game& game, engine::ItemStack stack,
                                                 const engine::ObjectRef& user,
                                                 const engine::PointedThing& pointed) {
  engine::Server& s = game.server();
  if (!pointed.is_node()) return stack;
  if (auto kept = right_click_first(s, stack, user, pointed)) return kept;
  if (refused(s, pointed, user)) return stack;
  ignite(game, pointed, user);
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

// A dispenser lights the air or primes the TNT in front of it; the tool comes back, worn
// by a use. Nothing changes where the drop cell is protected against the dispenser's placer.
std::optional<engine::ItemStack> dispense_flint_and_steel(Game& game, engine::ItemStack stack,
                                                          engine::v3i drop_pos,
                                                          const engine::Node& drop_node,
                                                          const std::string& placer) {
  engine::Server& s = game.server();
  if (s.interact().is_protected(drop_pos, placer)) return stack;
  if (drop_node.name == "air") {
    s.map().set_block(drop_pos, engine::Node{vkr_fire::kFire, 0, 0});
  } else if (drop_node.name == kTnt) {
    // The TNT's ignition hook primes it.
    const engine::NodeDef* tnt = s.registry().block(kTnt);
    const OnIgnite* hook = tnt ? vkr_fire::kOnIgnite.get(*tnt) : nullptr;
    if (!hook) return stack;
    (*hook)(nullptr, engine::PointedThing::node(drop_pos, drop_pos));
  } else {
    return stack;
  }
  return wear(s, std::move(stack), nullptr);
}

// A dispenser launches the fire charge as a blaze fireball and uses it up; without the
// fireball's kind (logged once) or in a protected drop cell the charge stays.
std::optional<engine::ItemStack> dispense_fire_charge(
    Game& game, const std::shared_ptr<bool>& logged, engine::ItemStack stack,
    engine::v3i dispenser_pos, engine::v3i drop_pos, engine::v3f dir, const std::string& placer) {
  engine::Server& s = game.server();
  if (s.interact().is_protected(drop_pos, placer)) return stack;
  engine::ObjectRef ball =
      s.entities().spawn_entity(engine::v3f(dispenser_pos) + dir * kLaunchOffset, kBlazeFireball);
  engine::Entity* e = ball ? ball->entity() : nullptr;
  if (!e) {
    if (!*logged)
      s.log().warning(std::string("[vkr_fire] No fire charge can be launched: ") + kBlazeFireball +
                      " is not registered");
    *logged = true;
    return stack;
  }
  zuva_da::kShotFromDispenser.set(*e, true);
  ball->set_velocity(dir * e->field("velocity").as_number(1));
  e->set_field("switch", 1);
  return std::nullopt;
}

}  // namespace

void register_fire_starters(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_fire");

  engine::ItemDef flint;
  flint.name = vkr_fire::kFlintAndSteel;
  flint.description = tr("Flint and Steel");
  flint.inventory_image = "vkr_fire_flint_and_steel.png";
  flint.stack_max = 1;
  flint.groups = {{"tool", 1}};
  flint.sounds["breaks"] = engine::SoundSpec{"default_tool_breaks"};
  doc_items::kLongdesc.set(flint,
                           tr("Flint and steel is a tool to start fires and ignite blocks."));
  doc_items::kUsagehelp.set(
      flint, tr("Rightclick the surface of a block to attempt to light a fire in front of it or "
                "ignite the block. A few blocks have an unique reaction when ignited."));
  flint.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                           const engine::PointedThing& pointed) {
    return use_flint_and_steel(game, std::move(stack), user, pointed);
  };
  vkr_dispensers::kDispenseIntoWalkable.set(flint, true);
  vkr_dispensers::kOnDispense.set(
      flint,
      OnDispense([&game](engine::ItemStack stack, engine::v3i, engine::v3i drop_pos,
                         const engine::Node& drop_node, engine::v3f, const std::string& placer) {
        return dispense_flint_and_steel(game, std::move(stack), drop_pos, drop_node, placer);
      }));
  reg.register_tool(flint);

  engine::ItemDef charge;
  charge.name = vkr_fire::kFireCharge;
  charge.description = tr("Fire Charge");
  charge.inventory_image = "vkr_fire_fire_charge.png";
  charge.stack_max = 64;
  doc_items::kLongdesc.set(
      charge, tr("Fire charges are primarily projectiles which can be launched from dispensers, "
                 "they will fly in a straight line and burst into a fire on impact. "
                 "Alternatively, they can be used to ignite fires directly."));
  doc_items::kUsagehelp.set(
      charge, tr("Put the fire charge into a dispenser and supply it with redstone power to launch "
                 "it. To ignite a fire directly, simply place the fire charge on the ground, which "
                 "uses it up."));
  charge.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                            const engine::PointedThing& pointed) {
    return use_fire_charge(game, std::move(stack), user, pointed);
  };
  vkr_dispensers::kOnDispense.set(
      charge,
      OnDispense([&game, logged = std::make_shared<bool>(false)](
                     engine::ItemStack stack, engine::v3i dispenser_pos, engine::v3i drop_pos,
                     const engine::Node&, engine::v3f dir, const std::string& placer) {
        return dispense_fire_charge(game, logged, std::move(stack), dispenser_pos, drop_pos, dir,
                                    placer);
      }));
  reg.register_craft_item(charge);

  engine::Crafting& c = s.crafting();
  c.register_craft(engine::CraftRecipe::shapeless(vkr_fire::kFlintAndSteel,
                                                  {"vkr_core:iron_ingot", "vkr_core:flint"}));
  c.register_craft(engine::CraftRecipe::shapeless(
      std::string(vkr_fire::kFireCharge) + " 3",
      {"vkr_mobitems:blaze_powder", "group:coal", "vkr_mobitems:gunpowder"}));
}

}  // namespace survival
