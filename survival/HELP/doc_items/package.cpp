// The item help's load: its interface in `doc.sub.items` with the shared texts, the
// switches from the server settings and the fixed entry names, its three categories, the
// reveal hooks, and the gathering of the entries once every package has loaded.
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

DocItems::DocItems(Game& game) : game_(game) {
  const engine::Translator t = game.server().translator("doc_items");
  temp.deco = t("This is a decorational block.");
  temp.build = t("This block is a building block for creating various buildings.");
  temp.craftitem = t("This item is primarily used for crafting other items.");
  temp.eat = t("Hold it in your hand, then leftclick to eat it.");
  temp.eat_bad =
      t("Hold it in your hand, then leftclick to eat it. But why would you want to do this?");
  temp.rotate_node =
      t("This block's rotation is affected by the way you place it: Place it on the floor or "
        "ceiling for a vertical orientation; place it at the side for a horizontal "
        "orientation. Sneaking while placing it leads to a perpendicular orientation instead.");
  engine::Settings& s = game.server().settings();
  settings.friendly_group_names = s.get_bool("doc_items_friendly_group_names", false);
  settings.itemstring = s.get_bool("doc_items_show_itemstrings", false);
  item_name_overrides_[""] = t("Hand");
  item_name_overrides_["air"] = t("Air");
  for (const char* cid : {"nodes", "tools", "craftitems"}) factoid_generators_[cid];
}

std::string DocItems::tr(std::string_view text, std::initializer_list<std::string> args) const {
  return game_.server().translator("doc_items")(text, args);
}

void load_doc_items(Game& game) {
  if (!game.doc) return;
  game.doc->sub.items = std::make_shared<DocItems>(game);
  DocItems* items = game.doc->sub.items.get();
  items->register_categories();
  items->register_reveal_hooks();
  game.server().hooks().all_loaded.push_back([items] { items->gather_descs(); });
}

}  // namespace survival
