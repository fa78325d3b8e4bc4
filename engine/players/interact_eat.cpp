// Eating: the handler foods put into their use slots and the replaceable eat procedure.
#include "engine/core/registry.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/stack_text.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"

namespace engine {

// Builds the use callback of a food item. The callback holds a plain pointer to this Interact,
// which must outlive it.
OnUse Interact::eat_handler(double hp_change, std::string replace_with) {
  return [this, hp_change, replace_with](ItemStack stack, const ObjectRef& user,
                                         const PointedThing& pointed) -> std::optional<ItemStack> {
    // The procedure current now, not the one at registration.
    EatProcedure procedure = eat_;
    return procedure(hp_change, replace_with, std::move(stack), user, pointed);
  };
}

// Eats one item and returns the stack the user should hold. A user that is not a player, or an
// empty stack, changes nothing. The first hook that returns a stack ends the procedure before
// health changes.
ItemStack Interact::default_eat(double hp_change, const std::string& replace_with, ItemStack stack,
                                const ObjectRef& user, const PointedThing& pointed) {
  Player* player = player_of(user);
  if (!player || stack.is_empty()) return stack;
  ItemStack after = stack;
  after.take(1);
  const auto& hooks = server_.hooks().eat;
  const size_t n = hooks.size();
  // The count is fixed first, so hooks added during the run wait for the next meal; the second
  // bound covers a shrinking list.
  for (size_t i = 0; i < n && i < hooks.size(); ++i) {
    auto hook = hooks[i];
    if (!hook) continue;
    if (std::optional<ItemStack> r = hook(hp_change, replace_with, stack, after, user, pointed))
      return *r;
  }
  stack.take(1);
  player->set_health(player->health() + hp_change);
  if (replace_with.empty()) return stack;
  const Registry& reg = server_.registry();
  ItemStack replacement = stack_from_text(reg, replace_with);
  if (replacement.is_empty()) return stack;
  // Eating the last item returns the replacement itself. From a stack of 5, the 4 left are
  // returned and the replacement goes to the main list, or to the ground if it does not fit.
  if (stack.is_empty()) return replacement;
  ItemStack rest = player->inventory().add_item(reg, "main", replacement);
  if (!rest.is_empty() && !server_.entities().spawn_item(player->get_pos(), rest))
    server_.engine_log(LogLevel::Warning,
                       "could not drop " + rest.to_string() + " at " + player->name());
  return stack;
}

}  // namespace engine
