// The death messages package: the direct damage rule, the choice of a text by the death
// cause, and the death hook that announces it.
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"

#include "engine/core/geometry.h"
#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs_fields.h"
#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"
#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// Sequence numbers run from 0 to 65534 and start over. An old timer could mistake a newer text for
// its own only after 65535 further calls within its one second.
constexpr uint32_t kSequenceWrap = 65535;

// An entity that carries the creature mark.
bool is_creature(engine::Object& o) {
  // An object without an entity is not a creature, whatever else it is.
  engine::Entity* e = o.entity();
  return e && vkr_mobs::kIsMob.value(*e).truthy();
}

// A creature's name tag ("" when it has none).
std::string nametag_of(engine::Object& o) {
  engine::Entity* e = o.entity();
  if (!e) return "";
  const engine::Value& tag = e->field("nametag");
  // A tag of any other type counts as no name, so callers need to test only for an empty string.
  return tag.is_string() ? tag.as_string() : "";
}

// The object whose id a projectile's `_shooter` field holds (null when none is left).
engine::ObjectRef shooter_of(engine::Server& server, engine::Entity& projectile) {
  const engine::Value& id = vkr_bows::kShooter.value(projectile);
  // Tested before the cast to unsigned, where a negative id would turn into a large, valid-looking
  // one. An arrow without a shooter ends here too.
  if (!id.is_number() || id.as_number() < 1) return nullptr;
  const auto wanted = static_cast<uint32_t>(id.as_int());
  // Connected players are searched first, then the entities. A shooter who has left is found in
  // neither, and the arrow gets the text without a name.
  for (engine::Player* p : server.players().connected_players())
    if (p->id() == wanted) return p->shared_from_this();
  return server.entities().entity_by_id(wanted);
}

}  // namespace

void VkrDeathMessages::player_damage(engine::Player& player, const std::string& message) {
  const std::string name = player.name();
  // The timer keeps its own copy of the number, which is how it later tells its text from a newer
  // one. With calls at 0 s and 0.5 s, the first timer fires at 1.0 s, finds the second number and
  // leaves the entry; the second timer removes it at 1.5 s.
  const uint32_t seq = sequence_;
  pending_[name] = Pending{message, seq};
  game_.server().scheduler().defer(kPendingTime, [this, name, seq] {
    auto it = pending_.find(name);
    // The entry may be gone already, because `on_death` erased it, or may belong to a later call;
    // in both cases nothing is removed.
    if (it != pending_.end() && it->second.sequence_number == seq) pending_.erase(it);
  });
  sequence_ = (sequence_ + 1) % kSequenceWrap;
}

std::optional<std::string> VkrDeathMessages::pending_message(const std::string& player_name) const {
  // Only reads: the entry stays until `on_death` or its timer erases it.
  auto it = pending_.find(player_name);
  if (it == pending_.end()) return std::nullopt;
  return it->second.message;
}

std::optional<std::string> VkrDeathMessages::node_damage_text(engine::Player& player) {
  engine::Server& server = game_.server();
  // The block is found from the map at the moment of death, not from the damage reason. The cell
  // of the player's position and the two above it are examined, to cover feet and head.
  const engine::v3i at = engine::cell_of(player.get_pos());
  const engine::NodeDef* worst = nullptr;
  for (int dy = 0; dy <= 2; ++dy) {
    const engine::Node node = server.map().get_block({at.x, at.y + dy, at.z});
    const engine::NodeDef* def = server.registry().block(node.name);
    // The strict comparison keeps the lower block when two are equally harmful. Unregistered
    // blocks are skipped.
    if (def && def->damage_per_second > 0 &&
        (!worst || def->damage_per_second > worst->damage_per_second))
      worst = def;
  }
  if (!worst) return std::nullopt;
  const engine::Value& field = vkr_death_messages::kNodeDeathMessage.value(*worst);
  std::string text;
  if (field.is_string()) {
    text = field.as_string();
  } else if (std::vector<engine::Value> texts = field.list_items(); !texts.empty()) {
    const int64_t i =
        texts.size() == 1 ? 0 : server.random().next(0, static_cast<int64_t>(texts.size()) - 1);
    text = texts[static_cast<size_t>(i)].as_string();
  }
  // A worst block without a text ends the search. The next worst is not tried, and the general
  // text is announced.
  if (text.empty()) return std::nullopt;
  // Block texts are translated in the domain of the package that registered the block, with this
  // package's domain for a block that names none.
  const std::string domain =
      worst->origin_package.empty() ? "vkr_death_messages" : worst->origin_package;
  return server.translator(domain)(text, {player.name()});
}

std::optional<std::string> VkrDeathMessages::punch_text(engine::Player& player,
                                                        const engine::HpReason& reason) {
  engine::Object* o = reason.object.get();
  const std::string& name = player.name();
  if (!o) return std::nullopt;
  // The order of the checks matters: players first, then creatures, and only then the projectiles,
  // which are recognised by their kind name.
  if (o->is_player()) return from_list("murder", name, o->player_name());
  if (is_creature(*o)) {
    // A given name beats the kind: a polar bear tagged "Snowy" is announced as a killer called
    // Snowy, one with an empty tag by its creature text.
    if (std::string tag = nametag_of(*o); !tag.empty()) return from_list("murder", name, tag);
    if (!o->kind_name().empty()) return creature_kill_text(o->kind_name(), name);
    return std::nullopt;
  }
  const std::string kind = o->kind_name();
  engine::Entity* e = o->entity();
  if (!e) return std::nullopt;
  if (kind == vkr_bows::kArrowEntity || kind == zuva_da::kArrowEntity) {
    // The shooter is named if it is a player or a tagged creature. An untagged creature, a shooter
    // no longer found and a dispenser all lead to the plain `arrow` list.
    engine::ObjectRef shooter = shooter_of(game_.server(), *e);
    if (shooter && shooter->is_player())
      return from_list("arrow_name", name, shooter->player_name());
    if (shooter && is_creature(*shooter))
      if (std::string tag = nametag_of(*shooter); !tag.empty())
        return from_list("arrow_name", name, tag);
    return from_list("arrow", name);
  }
  if (kind == zuva_da::kBlazeFireball)
    return from_list(
        zuva_da::kShotFromDispenser.value(*e).truthy() ? "fire_charge" : "blaze_fireball", name);
  if (kind == kGhastFireball) return from_list("ghast_fireball", name);
  return std::nullopt;
}

std::string VkrDeathMessages::death_text(engine::Player& player, const engine::HpReason& reason) {
  // Stays empty for an unlisted cause and for a branch that finds no text; both end in the `other`
  // list.
  std::optional<std::string> text;
  if (reason.type == "node_damage") {
    text = node_damage_text(player);
  } else if (reason.type == "drown") {
    text = from_list("drown", player.name());
  } else if (reason.type == "punch") {
    text = punch_text(player, reason);
  } else if (reason.type == "fall") {
    text = from_list("fall", player.name());
  } else if (reason.type == "direct") {
    text = pending_message(player.name());
  }
  return text ? *text : from_list("other", player.name());
}

void VkrDeathMessages::on_death(engine::Player& player, const engine::HpReason& reason) {
  engine::Server& server = game_.server();
  // Returns before the erase below, so with messages switched off a pending text is left to its
  // timer.
  if (!server.settings().get_bool("vkr_showDeathMessages", true)) return;
  if (player.name().empty()) return;
  // The text must be built before the erase, since `death_text` may read the pending entry. The
  // entry is then dropped whatever the cause was, so a second death within the same second cannot
  // reuse it.
  server.screens().broadcast_chat(death_text(player, reason));
  pending_.erase(player.name());
}

void load_vkr_death_messages(Game& game) {
  game.vkr_death_messages = std::make_unique<VkrDeathMessages>(game);
  // Read at every death, so that a changed setting counts at once.
  game.server().settings().declare("vkr_showDeathMessages", engine::Settings::kReadAsBool);
  // The hook keeps this raw pointer, so the object created above must stay in place for as long as
  // deaths are reported.
  VkrDeathMessages* dm = game.vkr_death_messages.get();
  game.server().hooks().player_death.push_back(
      [dm](engine::Player& p, const engine::HpReason& reason) { dm->on_death(p, reason); });
  // The packages that load earlier hand their direct damage over through the core library.
  if (game.vkr_util)
    game.vkr_util->register_on_player_damage(
        [&game](engine::Player& p, const std::string& message) {
          // The pointer is looked up again at each call, so a report that arrives while no message
          // object exists is ignored.
          if (game.vkr_death_messages) game.vkr_death_messages->player_damage(p, message);
        });
}

}  // namespace survival
