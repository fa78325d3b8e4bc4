// The package's load: the interface object and its record first, then the shipped texts,
// signs and locations, the crafting examples, the lessons' own blocks, the map privilege and
// the hooks.
#include "tutorial/tutorial/tutorial.h"

#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/server/commands.h"
#include "engine/server/rules.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/blocks.h"
#include "tutorial/tutorial/loader.h"
#include "tutorial/tutorial/shipped_data.h"

namespace tutorial {

namespace {

// One crafting example as load_tutorial registers it. The pointers refer to string literals, so a
// row stays usable for the whole run.
struct CraftguideRow {
  const char* id;
  const char* description;
  const char* image;
  const char* anim;  // null: no animation
  int frames;
};

constexpr CraftguideRow kCraftguides[] = {
    {"paper", "crafting example: white paper", "tutorial_craftguide_paper_white.png", nullptr, 0},
    {"wheat", "crafting example: wheat", "tutorial_craftguide_wheat.png",
     "tutorial_craftguide_wheat_anim.png", 3},
    {"paper_color", "crafting example: colored paper", "tutorial_craftguide_paper_color.png",
     "tutorial_craftguide_paper_color_anim.png", 4},
    {"repair", "crafting example: tool repair", "tutorial_craftguide_repair.png",
     "tutorial_craftguide_repair_anim.png", 3},
};

// Gives the whole text of a file in the package's data folder. A missing folder and an unreadable
// file end the same way: an error in the log and an empty string, so the parsers still run and the
// load goes on.
std::string read_data(engine::Server& s, const std::string& file) {
  const std::optional<std::filesystem::path> folder = s.package_path("tutorial");
  std::optional<std::string> text;
  if (folder) text = s.storage().read_file(*folder / "data" / file);
  if (!text) s.log().error("[tutorial] Cannot read the shipped file data/" + file + ".");
  return text.value_or("");
}

}  // namespace

void load_tutorial(Game& game) {
  engine::Server& s = game.server();
  // The object has to be in place before the calls below: load_world_loader takes only the game
  // and dereferences its tutorial pointer. The hooks capture a reference to this object, so it
  // must not be replaced while the server can still call them.
  game.tutorial = std::make_unique<Tutorial>(game);
  Tutorial& t = *game.tutorial;
  t.unrestricted = s.storage().request_unrestricted_file_access();
  // Must come before load_world_loader, which gives the record an empty sector table only if there
  // is none yet.
  t.load_state();

  t.texts = parse_texts(read_data(s, "texts.txt"), s.log());
  for (const SignRow& sign : parse_signs(read_data(s, "signs.txt"), s.log())) {
    auto text = t.texts.find(sign.id);
    t.register_infosign(sign.id, sign.caption, text == t.texts.end() ? "" : text->second);
    // A sign without a text is registered with an empty one and must not keep an entry in the
    // texts; erase does nothing if there is none.
    if (text == t.texts.end()) t.texts.erase(sign.id);
  }
  for (const LocationRow& row : parse_locations(read_data(s, "locations.txt"), s.log())) {
    // The map finds a location by id; the vector keeps the order of the parsed rows, which a map
    // sorted by id would lose.
    t.locations[row.id] = row.location;
    t.locations_order.push_back(row.id);
  }

  engine::TimedRule refresh;
  refresh.label = "tutorial sign texts";
  refresh.nodes = {"group:tutorial_sign"};
  refresh.interval = 1;
  refresh.chance = 1;
  refresh.action = [&t](engine::v3i pos, const engine::Node&, int, int) { t.refresh_sign(pos); };
  s.rules().register_timed_rule(std::move(refresh));

  const engine::Translator S = s.translator("tutorial");
  // A null anim becomes an absent optional, since building a std::string from a null pointer is
  // undefined.
  for (const CraftguideRow& row : kCraftguides)
    t.register_craftguide(row.id, S(row.description), row.image,
                          row.anim ? std::optional<std::string>(row.anim) : std::nullopt,
                          row.frames);
  register_lesson_blocks(game);
  register_item_spawner(game);
  register_cups(game);
  // Editing item spawners needs it, and so do the map commands.
  s.commands().register_privilege("tutorialmap",
                                  {.description = "Can use commands to manage the tutorial map"});
  load_world_loader(game);

  s.hooks().join.push_back([&t](engine::Player& p, std::optional<double>) { t.on_join(p); });
  s.hooks().form_submit.push_back(
      [&t](engine::Player& p, const std::string& name, const engine::Fields& fields) {
        t.on_form(p, name, fields);
      });
  s.scheduler().on_step([&t](double dtime) { t.on_step(dtime); });
}

}  // namespace tutorial
