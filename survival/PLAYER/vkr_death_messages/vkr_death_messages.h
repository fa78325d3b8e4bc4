// Death messages: every player death announced in chat with a text chosen by its cause,
// and the direct damage rule through which packages that lower health themselves hand
// over their own text for the next second.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/text.h"
#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages_fields.h"

namespace engine {
class Player;
struct HpReason;
}  // namespace engine

namespace survival {

class Game;

// Entity fields read to tell a punching object apart: `_cmi_is_mob` (true on creatures),
// `nametag` (a creature's given name), `_shooter` (on arrows: the object id of whoever shot
// it; absent when a dispenser did) and `_shot_from_dispenser` (on the blaze fireball).
class VkrDeathMessages {
 public:
  // The entity kind of the ghast's projectile, recognised as a ghast fireball.
  static constexpr const char* kGhastFireball = zuva_da::kGhastFireball;
  // Pending texts are kept this long (game time).
  static constexpr double kPendingTime = 1.0;

  explicit VkrDeathMessages(Game& game);

  // Called right before a package lowers the player's health itself: a death by that
  // change within 1 s is announced with `message` (already translated).
  void player_damage(engine::Player& player, const std::string& message);
  // The player's pending text, if one is kept.
  std::optional<std::string> pending_message(const std::string& player_name) const;

  // The death hook: announces the death to every player (unless the game rule
  // `vkr_showDeathMessages` is false).
  void on_death(engine::Player& player, const engine::HpReason& reason);
  // The text announced for a death by that cause.
  std::string death_text(engine::Player& player, const engine::HpReason& reason);

  // A creature's kill text (the general creature text for a name without an entry).
  std::string creature_kill_text(const std::string& entity_name,
                                 const std::string& player_name) const;
  static size_t creature_text_count();

 private:
  struct Pending {
    std::string message;
    uint32_t sequence_number = 0;
  };

  // A text drawn from a message list, with "@1" and "@2" filled in.
  std::string from_list(const std::string& key, const std::string& victim,
                        const std::string& killer = "") const;
  std::optional<std::string> node_damage_text(engine::Player& player);
  std::optional<std::string> punch_text(engine::Player& player, const engine::HpReason& reason);

  Game& game_;
  engine::Translator tr_;
  std::map<std::string, Pending> pending_;
  uint32_t sequence_ = 0;
};

void load_vkr_death_messages(Game& game);

}  // namespace survival
