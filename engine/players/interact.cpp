/*
 * Keeps the replaceable parts of interaction: the drop handler, the protection check and the eat
 * procedure. The constructor fills each slot with a default through the public setters, which
 * ignore empty functions, so a slot is not emptied by them. Each replacement also passes the
 * current package to the slot's owner record.
 */
#include "engine/players/interact.h"

#include "engine/core/registry.h"
#include "engine/players/hook_run.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/refusal.h"
#include "engine/server/server.h"

namespace engine {

Interact::Interact(Server& server) : server_(server) {
  // These lambdas hold `this`, and the registry is handed one too, so the object must stay at its
  // address while they can be called.
  set_drop_handler([this](const DigOutcome& dig) { default_drop_handler(dig); });
  set_protection_check([](v3i, const std::string&) { return false; });
  set_eat_procedure([this](double hp_change, const std::string& replace_with, ItemStack stack,
                           const ObjectRef& user, const PointedThing& pointed) {
    return default_eat(hp_change, replace_with, std::move(stack), user, pointed);
  });
  // Every item without its own place and discard handlers gets the platform's.
  server_.registry().set_default_handlers(
      [this](ItemStack stack, const ObjectRef& placer, const PointedThing& pointed) {
        return default_place(std::move(stack), placer, pointed);
      },
      [&server](ItemStack stack, const ObjectRef& dropper, v3f pos) {
        return server.inventories().default_discard(std::move(stack), dropper, pos);
      });
}

void Interact::set_drop_handler(DropHandler fn) {
  if (!fn) return;
  drop_handler_ = std::move(fn);
  drop_owner_.replace(server_.log(), server_.current_package());
}

void Interact::set_protection_check(ProtectionCheck fn) {
  if (!fn) return;
  protection_ = std::move(fn);
  protection_owner_.replace(server_.log(), server_.current_package());
}

bool Interact::is_protected(v3i pos, const std::string& name) {
  // Copied first, so a check that installs another one does not destroy itself while running.
  ProtectionCheck check = protection_;
  return check && check(pos, name);
}

void Interact::record_protection_violation(v3i pos, const std::string& name) {
  // Recorded before the hooks run, so a hook already finds this violation in the list.
  violations_.push_back({pos, name, server_.clock().game_time_precise()});
  run_each(server_.hooks().protection_violation, pos, name);
}

void Interact::set_eat_procedure(EatProcedure fn) {
  if (!fn) return;
  eat_ = std::move(fn);
  eat_owner_.replace(server_.log(), server_.current_package());
}

const Interact::DigHooks& Interact::dig_hooks() const { return server_.hooks().dig_block; }
const Interact::PlaceHooks& Interact::place_hooks() const { return server_.hooks().place_block; }
const Interact::EatHooks& Interact::eat_hooks() const { return server_.hooks().eat; }

bool Interact::refuse(Player& player, const char* request, const std::string& reason) {
  // The qualifier is needed because the member's name hides the free function.
  return engine::refuse(server_, player, request, reason);
}

// Gives null, where shared_from_this() would throw, if no shared pointer owns the player.
ObjectRef Interact::ref_of(Player& player) { return player.weak_from_this().lock(); }

}  // namespace engine
