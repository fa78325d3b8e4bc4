// The texts of death messages: the message lists by key and the kill texts of creatures by
// entity name.
#include <string_view>
#include <vector>

#include "engine/server/server.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/game.h"

namespace survival {

namespace {

// One text of a message list; a list is every row with its key.
struct MessageRow {
  // Both views point at string literals, which live as long as the program, so the table owns no
  // memory.
  std::string_view key, text;
};

// "@1" stands for the victim and "@2" for the killer, which only `arrow_name` and `murder` use.
// The keys are plain strings repeated by the callers of `from_list`, so a key changed on one side
// alone raises no error: the death is just announced as "@1 died." Another variant needs only
// another row with the same key.
constexpr MessageRow kMessages[] = {
    {"arrow", "@1 was fatally hit by an arrow."},
    {"arrow", "@1 has been killed with an arrow."},
    {"arrow_name", "@1 was shot by an arrow from @2."},
    {"drown", "@1 forgot to breathe."},
    {"drown", "@1 drowned."},
    {"drown", "@1 ran out of oxygen."},
    {"murder", "@1 was killed by @2."},
    {"mob_kill", "@1 was killed by a mob."},
    {"blaze_fireball", "@1 was burned to death by a blaze's fireball."},
    {"blaze_fireball", "@1 was killed by a fireball from a blaze."},
    {"fire_charge", "@1 was burned by a fire charge."},
    {"ghast_fireball", "A ghast scared @1 to death."},
    {"ghast_fireball", "@1 has been fireballed by a ghast."},
    {"fall", "@1 fell from a high cliff."},
    {"fall", "@1 took fatal fall damage."},
    {"fall", "@1 fell victim to gravity."},
    {"other", "@1 died."},
};

// A creature has one fixed text, which takes the victim's name alone.
struct CreatureRow {
  std::string_view entity, text;
};

// Names are compared whole, package prefix included, so every size or baby form needs its own row
// even where the text is the same. The first match wins: a second row for the same entity would
// never be read, yet would still raise `creature_text_count`.
constexpr CreatureRow kCreatures[] = {
    {"zuva_da:zombie", "@1 was killed by a zombie."},
    {"zuva_da:baby_zombie", "@1 was killed by a baby zombie."},
    {"zuva_da:blaze", "@1 was killed by a blaze."},
    {"zuva_da:slime", "@1 was killed by a slime."},
    {"zuva_da:slime_tiny", "@1 was killed by a slime."},
    {"zuva_da:slime_small", "@1 was killed by a slime."},
    {"zuva_da:slime_big", "@1 was killed by a slime."},
    {"zuva_da:witch", "@1 was killed by a witch."},
    {"zuva_da:magma_cube_tiny", "@1 was killed by a magma cube."},
    {"zuva_da:magma_cube_small", "@1 was killed by a magma cube."},
    {"zuva_da:magma_cube_big", "@1 was killed by a magma cube."},
    {"zuva_da:wolf", "@1 was killed by a wolf."},
    {"zuva_da:cat", "@1 was killed by a cat."},
    {"zuva_da:ocelot", "@1 was killed by an ocelot."},
    {"zuva_da:enderdragon", "@1 was killed by an ender dragon."},
    {"zuva_da:wither", "@1 was killed by a wither."},
    {"zuva_da:enderman", "@1 was killed by an enderman."},
    {"zuva_da:endermite", "@1 was killed by an endermite."},
    {"zuva_da:ghast", "@1 was killed by a ghast."},
    {"zuva_da:guardian_elder", "@1 was killed by an elder guardian."},
    {"zuva_da:guardian", "@1 was killed by a guardian."},
    {"zuva_da:iron_golem", "@1 was killed by an iron golem."},
    {"zuva_da:polar_bear", "@1 was killed by a polar_bear."},
    {"zuva_da:killer_bunny", "@1 was killed by a killer bunny."},
    {"zuva_da:shulker", "@1 was killed by a shulker."},
    {"zuva_da:silverfish", "@1 was killed by a silverfish."},
    {"zuva_da:skeleton", "@1 was killed by a skeleton."},
    {"zuva_da:stray", "@1 was killed by a stray."},
    {"zuva_da:spider", "@1 was killed by a spider."},
    {"zuva_da:cave_spider", "@1 was killed by a cave spider."},
    {"zuva_da:vex", "@1 was killed by a vex."},
    {"zuva_da:evoker", "@1 was killed by an evoker."},
    {"zuva_da:illusioner", "@1 was killed by an illusioner."},
    {"zuva_da:vindicator", "@1 was killed by a vindicator."},
    {"zuva_da:villager_zombie", "@1 was killed by a zombie villager."},
    {"zuva_da:husk", "@1 was killed by a husk."},
    {"zuva_da:baby_husk", "@1 was killed by a baby husk."},
    {"zuva_da:pigman", "@1 was killed by a zombie pigman."},
    {"zuva_da:baby_pigman", "@1 was killed by a baby zombie pigman."},
};

}  // namespace

// The translator is bound to this package's own text domain; block texts get theirs in
// `node_damage_text`. `game_` is a reference, so the game must outlive this object.
VkrDeathMessages::VkrDeathMessages(Game& game)
    : game_(game), tr_(game.server().translator("vkr_death_messages")) {}

std::string VkrDeathMessages::from_list(const std::string& key, const std::string& victim,
                                        const std::string& killer) const {
  std::vector<std::string_view> texts;
  for (const MessageRow& row : kMessages)
    if (row.key == key) texts.push_back(row.text);
  // Reached for a key without rows. It repeats the `other` text, so a caller gets a usable
  // sentence in any case.
  if (texts.empty()) return tr_("@1 died.", {victim});
  // Both bounds can be drawn: the three `drown` texts give 0 to 2. A list with one text skips the
  // draw and so leaves the server's random sequence as it was.
  const size_t i = texts.size() == 1 ? 0
                                     : static_cast<size_t>(game_.server().random().next(
                                           0, static_cast<int64_t>(texts.size()) - 1));
  // The killer is handed over even if the text has no "@2"; callers without a killer leave it at
  // its empty default.
  return tr_(texts[i], {victim, killer});
}

std::string VkrDeathMessages::creature_kill_text(const std::string& entity_name,
                                                 const std::string& player_name) const {
  // An empty or unlisted name matches no row and falls through to `mob_kill`. That list has a
  // single text, so the outcome is still fixed.
  for (const CreatureRow& row : kCreatures)
    if (row.entity == entity_name) return tr_(row.text, {player_name});
  return from_list("mob_kill", player_name);
}

// Counts table rows, not distinct texts: the four slime rows count as four.
size_t VkrDeathMessages::creature_text_count() { return std::size(kCreatures); }

}  // namespace survival
