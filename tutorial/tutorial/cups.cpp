// The golden and the diamond cup, which reward the player, with the hover texts that
// their construct handlers and a rule every 5 s write.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/blocks.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

using engine::v3i;

// One row per cup. Registration walks the table, so another cup needs a row here and a Tutorial
// method that writes its text.
struct CupRow {
  const char* name;
  const char* description;
  const char* image;
  void (Tutorial::*info)(v3i);
};

constexpr CupRow kCups[] = {
    {"tutorial:cup_gold", "golden cup", "default_gold_block.png", &Tutorial::goldinfo},
    {"tutorial:cup_diamond", "diamond cup", "default_diamond_block.png", &Tutorial::diamondinfo},
};

// Translates the text at each write and does nothing where the position yields no metadata.
void set_infotext(Game& game, v3i pos, const char* text) {
  if (engine::BlockMeta* meta = game.server().map().meta(pos))
    meta->set_string("infotext", game.server().translator("tutorial")(text));
}

}  // namespace

void Tutorial::goldinfo(v3i pos) {
  set_infotext(game_, pos, "This golden cup has been awarded for finishing the tutorial.");
}

void Tutorial::diamondinfo(v3i pos) {
  set_infotext(game_, pos, "This diamond cup has been awarded for collecting all hidden diamonds.");
}

// The Tutorial object must exist before this runs and must outlive the registered handlers, which
// keep a reference to it.
void register_cups(Game& game) {
  engine::Server& s = game.server();
  Tutorial& t = *game.tutorial;
  for (const CupRow& row : kCups) {
    engine::NodeDef def;
    def.name = row.name;
    def.description = s.translator("tutorial")(row.description);
    def.drawtype = "nodebox";
    def.tiles = {row.image};
    def.carries_light = true;
    def.box = engine::NodeBox::fixed_boxes(Tutorial::cupnodebox);
    def.selection_box = engine::NodeBox::fixed_boxes(Tutorial::cupselbox);
    def.groups = {{"creative_breakable", 1}};
    // Runs when a cup is placed, so the text is there at once and does not wait for the timed
    // rule.
    def.on_construct = [&t, info = row.info](v3i pos) { (t.*info)(pos); };
    s.registry().register_block(std::move(def));

    engine::TimedRule rule;
    rule.label = std::string(row.name) + " hover text";
    rule.nodes = {row.name};
    // With a chance of 1 the rule acts on each active cup at every 5 s round. This restores the
    // text on cups whose construct handler ran long ago or whose text was lost.
    rule.interval = 5;
    rule.chance = 1;
    rule.action = [&t, info = row.info](v3i pos, const engine::Node&, int, int) { (t.*info)(pos); };
    s.rules().register_timed_rule(std::move(rule));
  }
}

}  // namespace tutorial
