// The lookup: what a pointed block, dropped item, falling block or entity is, and which
// help entry tells about it; the message form when there is none.
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/game.h"

namespace survival {

namespace {

// The platform's kinds of dropped items and falling blocks, which the game's own replace
// under the same names.
constexpr const char* kDroppedItem = "platform:item";
constexpr const char* kFallingBlock = "platform:falling_block";

// The field of an entity's saved data (table text), or nil when it has none.
engine::Value saved_field(engine::Entity& entity, const char* key) {
  // Data that cannot be read, or that is not a table, gives nil just like a missing key, so
  // callers need to check just the type of the result.
  std::optional<engine::Value> data = engine::deserialize(entity.saved_data());
  return data && data->is_table() ? data->get(key) : engine::Value();
}

}  // namespace

// Holds a reference to the game, which must therefore outlive this object.
DocIdentifier::DocIdentifier(Game& game) : game_(game) {}

std::string DocIdentifier::tr(std::string_view text,
                              std::initializer_list<std::string> args) const {
  // The arguments fill the markers in the translated text: with {"oldpkg"}, @1 becomes oldpkg.
  return game_.server().translator("doc_identifier")(text, args);
}

void DocIdentifier::register_object(const std::string& object_name, const std::string& category_id,
                                    const std::string& entry_id) {
  registered_objects_[object_name] = Target{category_id, entry_id};
}

bool DocIdentifier::open(const std::string& playername, const std::string& category_id,
                         const std::string& entry_id) const {
  Doc& doc = *game_.doc;
  // Checked before anything is shown, so after false the caller can try another category or show a
  // message instead.
  if (!doc.entry_exists(category_id, entry_id)) return false;
  doc.show_entry(playername, category_id, entry_id, true);
  return true;
}

std::string DocIdentifier::undefined_message(const std::optional<std::string>& name) const {
  std::string text = tr("Error: This node, item or object is undefined. This is always an error.");
  text += "\n" + tr("This can happen for the following reasons:");
  text += "\n" + tr("• The mod which is required for it is not enabled");
  text += "\n" + tr("• The author of the game or a mod has made a mistake");
  // Together with the break that starts the next line, this leaves a blank line after the reasons.
  text += "\n";
  if (name) {
    const size_t colon = name->find(':');
    // For "oldpkg:relic" the colon is at 6 and the package is "oldpkg". A name with no colon, or
    // with one at the very start, has no package part, so the origin is left out and the
    // identifier still shown.
    if (colon != std::string::npos && colon > 0) {
      const std::string package = name->substr(0, colon);
      text +=
          "\n" +
          (game_.server().package_present(package)
               ? tr("It appears to originate from the mod “@1”, which is enabled.", {package})
               : tr("It appears to originate from the mod “@1”, which is not enabled!", {package}));
    }
    text += "\n" + tr("Its identifier is “@1”.", {*name});
  }
  return text;
}

void DocIdentifier::show_message(const std::string& playername, const std::string& text,
                                 bool tall) const {
  // The text takes all but the last unit and the button sits below it: at height 4 the text is 3
  // high and the button at 3, at height 2 both values are 1.
  const double height = tall ? 4 : 2;
  engine::FormBuilder f;
  f.size(10, height);
  f.textarea(0.5, 0.2, 9.5, height - 1, "", "", text);
  f.exitbutton(3.75, height - 1, 2.5, 1, "okay", tr("OK"));
  game_.server().screens().show_form(playername, doc_identifier::kMessageForm, f.text());
}

void DocIdentifier::identify(engine::Player& player, const engine::PointedThing& pointed) {
  const std::string& who = player.name();
  engine::Server& s = game_.server();
  // open() uses the help without a check of its own, so this test has to come before any lookup.
  if (!game_.doc) return;
  if (pointed.is_node()) {
    const std::string name = s.map().get_block(pointed.under).name;
    // A name the registry does not know is sorted out first; it can still stand in the map after
    // its package is gone.
    if (!s.registry().block(name)) return show_message(who, undefined_message(name), true);
    // "ignore" passes the test above because it is a registered block, so it needs its own answer
    // before the search for an entry.
    if (name == "ignore")
      return show_message(who,
                          tr("This block cannot be identified because the world has not "
                             "materialized at this point yet. Try again in a few seconds."),
                          false);
    if (!open(who, "nodes", name))
      show_message(who, tr("No help entry for this block could be found."), false);
    return;
  }
  if (pointed.is_object()) {
    engine::Object* object = pointed.object.get();
    // Players are told apart before the entity is asked for, and so get their own message. An
    // object that is gone, or has no entity, ends up as undefined without a name.
    if (object && object->is_player()) return show_message(who, tr("This is a player."), false);
    engine::Entity* entity = object ? object->entity() : nullptr;
    if (!entity) return show_message(who, undefined_message(std::nullopt), true);
    return identify_entity(who, *entity);
  }
}

void DocIdentifier::identify_entity(const std::string& who, engine::Entity& entity) {
  engine::Server& s = game_.server();
  const engine::Registry& reg = s.registry();
  const std::string kind = entity.kind_name();
  if (kind == kDroppedItem) {
    const engine::Value itemstring = saved_field(entity, "itemstring");
    // The saved text may carry a count: "vkr_core:cobble 3" yields vkr_core:cobble. Aliases are
    // resolved so that an old name reaches the entry of the present item. A missing field is read
    // as an empty stack.
    const std::string name = reg.resolve_alias(
        engine::ItemStack::from_string(itemstring.is_string() ? itemstring.as_string() : "")
            .get_name());
    // The item's category is not known here, so each is tried in turn and the first with an entry
    // wins.
    for (const char* cid : {"nodes", "tools", "craftitems"})
      if (open(who, cid, name)) return;
    // Asked after the entries, to choose between the two messages. The placeholder item "unknown"
    // counts as undefined even when it is registered.
    if (!reg.item(name) || name == "unknown")
      return show_message(who, undefined_message(name), true);
    return show_message(who, tr("No help entry for this item could be found."), false);
  }
  if (kind == kFallingBlock) {
    const engine::Value node = saved_field(entity, "node");
    // The result is dropped on purpose of the quiet case: a block without an entry, or missing
    // data, shows nothing at all.
    if (node.is_table() && node.get("name").is_string())
      open(who, "nodes", node.get("name").as_string());
    return;
  }
  // A tie whose entry does not exist is treated like no tie, and the lookup goes on to the
  // messages.
  auto registered = registered_objects_.find(kind);
  if (registered != registered_objects_.end() &&
      open(who, registered->second.category_id, registered->second.entry_id))
    return;
  // Separates a kind that is not registered, reported as an error with its name, from a known kind
  // that merely lacks help.
  if (!s.entities().entity_kind(kind)) return show_message(who, undefined_message(kind), true);
  show_message(who, tr("No help entry for this object could be found."), false);
}

}  // namespace survival
