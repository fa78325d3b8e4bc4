// The lookup tool's interface `doc.sub.identifier`: the registry that ties entity kinds to
// help entries, the lookup that opens the entry of a pointed thing, and its message form.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/core/defs.h"
#include "survival/HELP/doc_identifier/doc_identifier_fields.h"

namespace engine {
class Entity;
}

namespace survival {

class Game;

class DocIdentifier {
 public:
  struct Target {
    std::string category_id, entry_id;
  };

  explicit DocIdentifier(Game& game);

  // Ties the entity kind to a help entry (a later call for the kind replaces the earlier).
  void register_object(const std::string& object_name, const std::string& category_id,
                       const std::string& entry_id);
  const std::map<std::string, Target>& registered_objects() const { return registered_objects_; }

  // Opens the help entry of what the player points at, or a message saying why there is
  // none; nothing for a pointed nothing.
  void identify(engine::Player& player, const engine::PointedThing& pointed);

  // The message about a thing without a definition, naming it when a name is given.
  std::string undefined_message(const std::optional<std::string>& name) const;
  // Shows the message form; `tall` for the undefined-thing message.
  void show_message(const std::string& playername, const std::string& text, bool tall) const;

 private:
  std::string tr(std::string_view text, std::initializer_list<std::string> args = {}) const;
  void identify_entity(const std::string& playername, engine::Entity& entity);
  // Shows the entry, hidden or not; false when the category has no entry for the id.
  bool open(const std::string& playername, const std::string& category_id,
            const std::string& entry_id) const;

  Game& game_;
  std::map<std::string, Target> registered_objects_;
};

// Creates `doc.sub.identifier` and registers the two tools, their recipes and aliases
// (after `doc` and the item help).
void load_doc_identifier(Game& game);

}  // namespace survival
