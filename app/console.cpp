/*
 * Turns one line of text at a time into work on the server and printed answers. run_line trims the
 * line, sends chat commands down their own path and looks up the first word of other lines in
 * requests_; the handler found there checks its words, acts on the server and prints an answer or
 * a usage line. The constructor fills that table and hooks a notice into the server, which the
 * destructor takes back. Requests that advance the clock meet in run_stepping, which prints the
 * news after every step and gives up early on shutdown or interruption.
 */
#include "app/console.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>

#include "app/console_interact.h"
#include "app/console_players.h"
#include "engine/core/format.h"
#include "engine/core/item_stack.h"
#include "engine/core/pos_text.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/commands.h"
#include "engine/world/light.h"

namespace quarry {

using engine::Server;
using engine::v3i;

namespace {

// Bounds both forms of step: N directly, and seconds as 10,000,000 * 0.05 = 500,000, which also
// keeps the conversion to whole steps in run_seconds far inside int64_t.
constexpr int64_t kMaxSteps = 10'000'000;

// The parse must use up the whole text, so "12x", "1.5" and " 3" give nullopt, as do an empty text
// and a number too large for int64_t. A leading '-' is accepted, a leading '+' is not.
std::optional<int64_t> whole_number(const std::string& text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Reads three words starting at index first. Words after them are not looked at, so callers check
// the word count themselves.
std::optional<v3i> position(const std::vector<std::string>& w, size_t first) {
  if (w.size() < first + 3) return std::nullopt;
  auto x = whole_number(w[first]), y = whole_number(w[first + 1]), z = whole_number(w[first + 2]);
  // The range is symmetric and leaves out -2147483648. It must hold before the casts below, which
  // would otherwise change a large value silently.
  auto fits = [](const std::optional<int64_t>& c) {
    return c && *c >= -2147483647 && *c <= 2147483647;
  };
  if (!fits(x) || !fits(y) || !fits(z)) return std::nullopt;
  return v3i{static_cast<int32_t>(*x), static_cast<int32_t>(*y), static_cast<int32_t>(*z)};
}

std::string pos_text(v3i p) { return engine::pos_to_text({double(p.x), double(p.y), double(p.z)}); }

std::string bool_text(bool b) { return b ? "true" : "false"; }

// Game time as people read it: at most 3 decimals, no float noise.
std::string game_time_text(Server& server) {
  return engine::fmt_decimals(server.clock().game_time_precise(), 3);
}

// A text with its control bytes (arrow keys, backspace) shown as '?'.
std::string shown_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Compared as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be negative,
    // fall below 0x20 and turn into '?'.
    const auto b = static_cast<unsigned char>(c);
    out += b < 0x20 || b == 0x7F ? '?' : c;
  }
  return out;
}

std::string groups_text(const engine::Groups& groups) {
  std::string out;
  // The separator depends on out being empty, so it comes before the second and later groups:
  // "a=1, b=2".
  for (const auto& [g, r] : groups) out += (out.empty() ? "" : ", ") + g + "=" + std::to_string(r);
  return out.empty() ? "(none)" : out;
}

const char* kind_text(engine::ItemKind k) {
  switch (k) {
    case engine::ItemKind::Block: return "block";
    case engine::ItemKind::Tool: return "tool";
    case engine::ItemKind::Craft: return "craft";
    case engine::ItemKind::None: return "none";
  }
  // Reached when k holds a value outside the enumerators. With no default case in the switch,
  // compilers can warn when a new kind is not handled.
  return "none";
}

const char* state_mode_text(engine::StateMode m) {
  using engine::StateMode;
  switch (m) {
    case StateMode::None: return "none";
    case StateMode::Facing: return "facing";
    case StateMode::Wallmount: return "wallmount";
    case StateMode::Plantshape: return "plantshape";
    case StateMode::Angle: return "angle";
    case StateMode::Colour: return "colour";
    case StateMode::ColourFacing: return "colourfacing";
    case StateMode::ColourWallmount: return "colourwallmount";
    case StateMode::LiquidLevel: return "liquidlevel";
  }
  return "none";
}

const char* liquid_text(engine::LiquidKind k) {
  switch (k) {
    case engine::LiquidKind::None: return "none";
    case engine::LiquidKind::Source: return "source";
    case engine::LiquidKind::Flowing: return "flowing";
  }
  return "none";
}

std::string time_text(Server& server) {
  const double tod = server.clock().time_of_day();
  // Both scales round down: 0.27 of a day is 388.8 minutes, shown as 6:28, and 6480 on the 24000
  // scale. The remainder turns a value of exactly 1.0 into 0:00 instead of 24:00.
  const int64_t minutes = static_cast<int64_t>(std::floor(tod * 1440)) % 1440;
  char hm[16];
  std::snprintf(hm, sizeof hm, "%d:%02d", static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return "time of day " + std::to_string(static_cast<int64_t>(std::floor(tod * 24000))) + " (" +
         hm + "), day " + std::to_string(server.clock().day_count()) + ", game time " +
         game_time_text(server);
}

// "0..24000" or "H:MM" as a time of day in 0..1.
std::optional<double> parse_time(const std::string& t) {
  // A colon selects the clock form: "6:30" gives (6 + 0.5) / 24, about 0.271. Minutes need two
  // digits, so "6:5" is refused, and hours stop at 23, so the end of the day can be written as
  // 24000 but not as 24:00.
  if (auto colon = t.find(':'); colon != std::string::npos) {
    auto h = whole_number(t.substr(0, colon));
    const std::string mm = t.substr(colon + 1);
    auto m = whole_number(mm);
    if (!h || !m || mm.size() != 2 || *h < 0 || *h > 23 || *m < 0 || *m > 59) return std::nullopt;
    return (static_cast<double>(*h) + static_cast<double>(*m) / 60.0) / 24.0;
  }
  auto n = engine::parse_decimal(t);
  // The negated comparison also refuses NaN, which a plain "less than 0" would let through.
  if (!n || !(*n >= 0) || *n > 24000) return std::nullopt;
  return *n / 24000.0;
}

void print_definition(Console& c, const std::string& asked) {
  engine::Registry& reg = c.server().registry();
  // The alias is resolved before the lookup, so an old name prints the definition it leads to, and
  // the line below tells the reader about the change of name.
  const std::string name = reg.resolve_alias(asked);
  const engine::ItemDef* def = reg.item(name);
  if (!def) {
    c.print("unknown item " + shown_text(asked) + " (find " + shown_text(asked) +
            " lists the items whose name or description holds it)");
    return;
  }
  if (name != asked) c.print(asked + " is an alias of " + name);
  c.print(def->name + " (" + kind_text(def->kind) + ")");
  c.print("  description: " + def->description);
  if (!def->short_description.empty()) c.print("  short_description: " + def->short_description);
  c.print("  groups: " + groups_text(def->groups));
  c.print("  stack_max: " + std::to_string(reg.stack_max(def->name)));
  if (def->range) c.print("  range: " + engine::fmt_plain(*def->range));
  if (def->tool) {
    std::string dig;
    // Just the group names are listed; the values stored with them are left out.
    for (const auto& [g, a] : def->tool->dig) dig += (dig.empty() ? "" : ", ") + g;
    c.print("  tool: full_punch_time " + engine::fmt_plain(def->tool->full_punch_time) +
            ", drop_tier " + std::to_string(def->tool->drop_tier) + ", digs " +
            (dig.empty() ? "(nothing)" : dig));
  }
  if (def->origin_package.size()) c.print("  package: " + def->origin_package);
  // Items that are not blocks fail this cast and skip the block fields. The pointer comes from the
  // registry and is not owned here.
  if (const auto* node = dynamic_cast<const engine::NodeDef*>(def)) {
    c.print("  blocks_movement: " + bool_text(node->blocks_movement) + ", pointable: " +
            bool_text(node->pointable) + ", diggable: " + bool_text(node->diggable) +
            ", climbable: " + bool_text(node->climbable));
    c.print("  replaceable: " + bool_text(node->replaceable) + ", floodable: " +
            bool_text(node->floodable) + ", ground_content: " + bool_text(node->ground_content));
    c.print("  carries_light: " + bool_text(node->carries_light) +
            ", sunlight_passes: " + bool_text(node->sunlight_passes) +
            ", light_source: " + std::to_string(node->light_source));
    c.print("  state_mode: " + std::string(state_mode_text(node->state_mode)) +
            ", liquid: " + liquid_text(node->liquid.kind) +
            ", damage_per_second: " + std::to_string(node->damage_per_second) +
            ", drowning: " + std::to_string(node->drowning));
    if (node->drop) {
      // The drop is a variant: a plain item string is printed in quotes, the other form is just
      // named.
      if (const auto* s = std::get_if<std::string>(&*node->drop))
        c.print("  drop: \"" + *s + "\"");
      else
        c.print("  drop: a drop table");
    }
  }
  // Custom values can be of a kind that does not serialize; such a key is still listed, with a
  // placeholder for its value.
  for (const auto& [key, value] : def->custom.values())
    c.print("  " + key + ": " + engine::serialize(value).value_or("(unprintable)"));
}

// The optional -m moves the coordinates one word along: "node 1 2 3" has 4 words and starts at
// index 1, "node -m 1 2 3" has 5 and starts at index 2. The exact count turns away extra words.
void node_request(Console& c, const RequestLine& l) {
  const bool with_meta = l.words.size() > 1 && l.words[1] == "-m";
  auto p = position(l.words, with_meta ? 2 : 1);
  if (!p || l.words.size() != (with_meta ? 5u : 4u)) {
    c.print("usage: node [-m] X Y Z");
    return;
  }
  engine::Map& map = c.server().map();
  // Tested before the section is prepared, so a position outside the world is answered without
  // touching the map.
  if (!map.position_in_limits(engine::v3f(*p)))
    return c.print(pos_text(*p) + " is outside the world (its limit is " +
                   std::to_string(c.server().settings().get_int("world_limit", 31000)) +
                   " blocks from the origin on each axis)");
  // The section holding the position is prepared before the block is read; setnode keeps the same
  // order before its write.
  map.prepare_section(engine::section_of(*p));
  const engine::Node n = map.get_block(*p);
  // The stored byte holds the sunlight and the block light; what a player sees now is the
  // larger of the block light and the sunlight dimmed by the time of day.
  const std::optional<int> now = c.server().light().light_at(*p);
  c.print(pos_text(*p) + " " + n.name + " light=" + std::to_string(n.light) + " (sun " +
          std::to_string(engine::Light::sun_bank(n.light)) + ", block " +
          std::to_string(engine::Light::block_bank(n.light)) + ", seen now " +
          (now ? std::to_string(*now) : std::string("-")) + ") state=" + std::to_string(n.state));
  if (!with_meta) return;
  const engine::BlockMeta* meta = map.find_meta(*p);
  c.print("meta: " + (meta ? engine::serialize(meta->to_table()).value_or("(unprintable)")
                           : std::string("(none)")));
  // A timer that is not running prints nothing, unlike missing metadata, which is shown as
  // "(none)".
  engine::TimerRef timer = map.timer(*p);
  if (timer.is_started())
    c.print("timer: timeout " + engine::fmt_plain(timer.get_timeout()) + ", elapsed " +
            engine::fmt_plain(timer.get_elapsed()));
}

void setnode_request(Console& c, const RequestLine& l) {
  auto p = position(l.words, 1);
  if (!p || l.words.size() < 5 || l.words.size() > 6) {
    c.print("usage: setnode X Y Z NAME [PARAM2]");
    return;
  }
  engine::Registry& reg = c.server().registry();
  const std::string name = reg.resolve_alias(l.words[4]);
  // Looks for a block, not just an item, so the name of a tool or craft item is refused here. The
  // name tested is the resolved one, while the message repeats what was typed.
  if (!reg.block(name)) {
    c.print("unknown block " + l.words[4]);
    return;
  }
  uint8_t state = 0;
  if (l.words.size() == 6) {
    auto s = whole_number(l.words[5]);
    if (!s || *s < 0 || *s > 255) {
      c.print("PARAM2 must be a whole number 0-255");
      return;
    }
    // The range test above has to come first: the cast alone would turn 256 into 0.
    state = static_cast<uint8_t>(*s);
  }
  engine::Map& map = c.server().map();
  map.prepare_section(engine::section_of(*p));
  // The map can still turn the write down, so success is reported after its answer, not before.
  if (!map.set_block(*p, engine::Node{name, 0, state})) {
    c.print("cannot set a block at " + pos_text(*p));
    return;
  }
  c.print(pos_text(*p) + " set to " + name);
}

void step_request(Console& c, const RequestLine& l) {
  if (l.words.size() != 2) {
    c.print("usage: step N | step Ns");
    return;
  }
  const std::string& arg = l.words[1];
  // A trailing 's' picks seconds over steps: "step 2" runs 2 steps (0.1 s of game time), "step 2s"
  // runs 40.
  if (!arg.empty() && arg.back() == 's') {
    auto s = engine::parse_decimal(arg.substr(0, arg.size() - 1));
    if (!s || !(*s >= 0) || *s > kMaxSteps * Console::kStepSeconds) {
      c.print("usage: step Ns (N seconds, 0 or more)");
      return;
    }
    c.run_seconds(*s);
  } else {
    auto n = whole_number(arg);
    if (!n || *n < 0 || *n > kMaxSteps) {
      c.print("usage: step N (N steps, 0 or more)");
      return;
    }
    c.run_steps(*n);
  }
  // Printed after a run that was cut short too, so the line shows the time really reached, not the
  // time asked for.
  c.print("game time " + game_time_text(c.server()));
}

// Registered items whose name or description holds the text (letters of any case).
void find_request(Console& c, const RequestLine& l) {
  // Uses rest instead of words, so the text searched for can hold spaces.
  if (l.rest.empty()) return c.print("usage: find TEXT");
  // Lowers A-Z and leaves other bytes alone, so accented letters must match exactly.
  auto lower = [](std::string_view t) {
    std::string out(t);
    for (char& ch : out)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
  };
  const std::string wanted = lower(l.rest);
  // Being a map, it gives the answer in name order, whatever order the registry lists its items
  // in, and a name listed twice appears once.
  std::map<std::string, std::string> found;  // by name
  for (const engine::ItemDef* def : c.server().registry().registered_items()) {
    if (!def || def->name.empty() || engine::is_reserved_item_name(def->name)) continue;
    // Colour codes are removed before the search, since they could split a word that reads as one.
    // Then the first line is kept: text further down is neither searched nor shown. With no
    // newline, find gives npos and substr keeps the whole text.
    std::string description = engine::strip_colors(def->description);
    description = description.substr(0, description.find('\n'));
    if (lower(def->name).find(wanted) != std::string::npos ||
        lower(description).find(wanted) != std::string::npos)
      found[def->name] = shown_text(description);
  }
  if (found.empty()) return c.print("no item's name or description holds " + shown_text(l.rest));
  for (const auto& [name, description] : found)
    c.print(name + (description.empty() ? "" : "  " + description));
}

// One word prints the time; two words set it first and then print it through the same last line,
// so the answer shows the clock's own value after the change.
void time_request(Console& c, const RequestLine& l) {
  if (l.words.size() == 2) {
    auto t = parse_time(l.words[1]);
    if (!t) {
      c.print("usage: time [0..24000 | H:MM]");
      return;
    }
    c.server().clock().set_time_of_day(*t);
  } else if (l.words.size() != 1) {
    c.print("usage: time [0..24000 | H:MM]");
    return;
  }
  c.print(time_text(c.server()));
}

}  // namespace

// Runs of blanks count as one separator and never give empty words: "  a \t b " gives "a" and "b".
// A line of blanks gives an empty vector.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // After trailing blanks i equals start at the end of the line; without this test an empty last
    // word would be added.
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

Console::Console(Server& server) : server_(server) {
  // The built-in requests go in first, so a later module that registers the same word replaces the
  // built-in one. On the next line the player requests are added before the interaction requests,
  // because the latter need the view that the former return.
  add_builtin_requests();
  add_interact_requests(*this, add_player_requests(*this));
  // A steady clock does not jump when the system time is changed. Its starting point has no
  // meaning; run_stepping uses differences alone.
  wall_clock_ = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  // The callback captures this and is kept by the server, so it must not outlive the console. It
  // prints before a long step, where the progress lines of run_stepping cannot appear because they
  // come between steps.
  server_.set_generation_notice([this](size_t chunks) {
    if (chunks >= kManyChunks)
      print("generating " + std::to_string(chunks) +
            " map chunks around the players (this step takes a while)");
  });
}

// Replaces the callback that points at this object with an empty one. The server is held by
// reference and must still exist at this point.
Console::~Console() { server_.set_generation_notice({}); }

void Console::add_request(const std::string& word, Request request) {
  requests_[word] = std::move(request);
}

void Console::print(const std::string& text) { server_.log().reply(text); }

// Each row becomes a Request in the table. The usage text here and the usage lines printed by the
// handlers are separate strings, so a change of syntax has to be made in both places.
void Console::add_builtin_requests() {
  struct Builtin {
    const char* word;
    const char* usage;
    const char* help;
    RequestHandler handler;
  };
  const Builtin builtins[] = {
      {"step", "step N | step Ns", "advance N steps of 0.05 s, or N seconds of game time",
       step_request},
      {"node", "node [-m] X Y Z",
       "print the block: name, stored light (sun and block banks), the light seen now, state "
       "byte (with -m its metadata and timer)",
       node_request},
      {"find", "find TEXT",
       "list the registered items whose name or description holds TEXT (name and description)",
       find_request},
      {"def", "def NAME", "print a registered definition",
       [](Console& c, const RequestLine& l) {
         if (l.words.size() != 2) return c.print("usage: def NAME");
         print_definition(c, l.words[1]);
       }},
      {"setnode", "setnode X Y Z NAME [PARAM2]", "set a block", setnode_request},
      {"time", "time [0..24000 | H:MM]", "print or set the time of day", time_request},
      {"save", "save", "save the world now",
       [](Console& c, const RequestLine&) {
         // A failed save is reported in up to two lines, the second when the server can say what
         // was not written.
         if (c.server().save()) return c.print("world saved");
         c.print("saving the world failed");
         // What could not be written, so that the operator can mend it before the next save.
         if (!c.server().save_failure().empty()) c.print("not saved: " + c.server().save_failure());
       }},
      {"quit", "quit", "save the world and stop",
       [](Console& c, const RequestLine&) { c.request_quit(); }},
      {"help", "help", "list the requests",
       [](Console& c, const RequestLine&) {
         c.print("/COMMAND ARGS: run a chat command");
         for (const auto& [word, r] : c.requests()) c.print(r.usage + ": " + r.help);
       }},
  };
  for (const Builtin& b : builtins) add_request(b.word, Request{b.usage, b.help, b.handler});
}

// Blank lines, comments and unknown words return before print_news; chat commands and known
// requests reach it after they have run.
void Console::run_line(std::string_view line) {
  line = engine::trim_start(engine::trim_end(line, "\r\n"));
  if (line.empty()) return;
  if (line.front() == '#') return;
  if (line.front() == '/') {
    run_chat_command(std::string(line));
    print_news();
    return;
  }
  RequestLine req;
  // The line is not empty and its leading blanks are gone, so there is at least one word and
  // words[0] can be used below.
  req.words = split_words(line);
  // rest keeps the inner spacing that words loses: "find oak  log" gives three words, but rest is
  // "oak  log" with both spaces.
  const size_t end = line.find_first_of(" \t");
  if (end != std::string_view::npos) {
    req.rest = std::string(engine::trim_start(line.substr(end)));
  }
  auto it = requests_.find(req.words[0]);
  if (it == requests_.end()) {
    print("unknown request " + shown_text(req.words[0]) + " (help lists them)");
    return;
  }
  // The handler gets this console and may change its state, such as the current player, before the
  // news is printed.
  it->second.handler(*this, req);
  print_news();
}

void Console::run_chat_command(const std::string& line) {
  // An installed runner takes over completely: the choice of caller and the printing of the reply
  // below are then its own job.
  if (command_runner_) {
    command_runner_(*this, line);
    return;
  }
  // Without a current player the console is the server's admin, with every privilege.
  const std::string caller =
      !player_.empty() ? player_ : server_.settings().get("admin_name").value_or("");
  // A missing or empty admin_name falls back to "admin". The last argument is true just when no
  // player is selected, so commands run as a player do not get the admin's treatment.
  const engine::CommandResult r =
      server_.commands().dispatch(caller.empty() ? "admin" : caller, line, player_.empty());
  if (!r.reply.empty()) print(r.reply);
}

void Console::run_steps(int64_t n) { run_stepping(n, 0); }

void Console::run_seconds(double seconds) {
  const double exact = seconds / kStepSeconds;
  // The small addition makes up for binary rounding: 0.15 / 0.05 can come out just below 3 and
  // would lose a step. For 0.12 s the quotient is 2.4, giving 2 whole steps and a rest of 0.02 s.
  const int64_t whole = static_cast<int64_t>(std::floor(exact + 1e-9));
  run_stepping(whole, seconds - static_cast<double>(whole) * kStepSeconds);
}

void Console::run_stepping(int64_t whole, double rest) {
  // The rest can be a tiny amount above or below zero after the subtraction in run_seconds; such
  // noise must not become a step of its own.
  const bool extra = rest > 1e-9;
  const int64_t total = whole + (extra ? 1 : 0);
  const double started = wall_clock_();
  double next_progress = started + kProgressAfter;
  // The generator's total covers more than this run, so the progress line subtracts the count
  // taken here.
  const size_t chunks_before = server_.mapgen().totals().chunks;
  // The stop conditions are tested before each step, so a step that has begun is finished and a
  // run of 0 steps does nothing.
  for (int64_t i = 0; i < total && !server_.shutdown_requested() && !interrupted(); ++i) {
    // Indexes below whole take the full length; the one index after them, present when extra is
    // true, takes the rest.
    server_.step(i < whole ? kStepSeconds : rest);
    print_news();
    // No progress line follows the last step, since the run is over and the caller reports the
    // result.
    if (i + 1 == total) break;
    if (const double now = wall_clock_(); now >= next_progress) {
      // Counted from now, not from the missed deadline: if a step ends at 12 s with the line due
      // at 5 s, one line is printed and the next is due at 17 s, instead of several in a row.
      next_progress = now + kProgressEvery;
      print("step: " + std::to_string(i + 1) + " of " + std::to_string(total) +
            " steps, game time " + engine::fmt_decimals(server_.clock().game_time_precise(), 3) +
            ", " + std::to_string(server_.mapgen().totals().chunks - chunks_before) +
            " map chunks generated");
    }
  }
}

}  // namespace quarry
