/*
 * Turns the command-line words into an Options value or one error text. The parser walks the words
 * once, normalises "--flag VALUE" and "--flag=VALUE" to the same flag and value, and then checks
 * the value by flag. It stops at the first mistake, so no partly filled Options ever reaches the
 * caller.
 */
#include "app/options.h"

#include <charconv>

#include "engine/players/players.h"

namespace quarry {

namespace {

// Accepts a whole number only if it uses up the entire text: "12x" stops at the x and fails, "-1"
// parses but is below zero, and a number too large for int64_t sets ec. `out` may have been
// written even when the result is false.
bool parse_count(const std::string& text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

std::string usage_text() {
  return "usage: quarry [--world DIR] [--game survival|tutorial] [--seed N] [--set KEY=VALUE]...\n"
         "              [--steps N] [--script FILE] [--name NAME] [--server]\n"
         "  --world DIR     the world folder (default worlds/default), created when missing\n"
         "  --game NAME     the game of a new world; an existing world must match\n"
         "  --seed N        the seed of a new world\n"
         "  --set KEY=VALUE a server setting (over the world's quarry.conf)\n"
         "  --steps N       run N server steps of 0.05 s and exit\n"
         "  --script FILE   run the console requests of FILE and exit\n"
         "  --name NAME     the console's local player (with --script: joins first)\n"
         "  --server        run a server: players get default_privileges (admin_name the\n"
         "                  admin's); without it a local game whose first player may do\n"
         "                  everything\n";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  Options o;
  auto fail = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> value;
    if (flag == "--help" || flag == "-h") {
      // Parsing goes on after --help, so a bad flag later in the line still gives an error.
      o.help = true;
      continue;
    }
    if (flag == "--server") {
      o.server = true;
      continue;
    }
    // Every value is consumed together with its flag, so a word without "--" here belongs to none.
    if (flag.rfind("--", 0) != 0) return fail("unexpected argument \"" + flag + "\"");
    // Splits at the first '=' only: "--set=a=b" becomes the flag "--set" with the value "a=b".
    if (auto eq = flag.find('='); eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    }
    // Only "--server=..." gets here, since the plain flag was handled before the split.
    if (flag == "--server") return fail("--server takes no value");
    static constexpr const char* kValued[] = {"--world", "--game",   "--seed", "--set",
                                              "--steps", "--script", "--name"};
    bool known = false;
    for (const char* k : kValued) known = known || flag == k;
    if (!known) return fail("unknown flag \"" + flag + "\"");
    // An empty value after '=' counts as given, so "--name=" does not take the next word; the
    // branches below decide whether empty is allowed.
    if (!value) {
      if (i + 1 >= args.size()) return fail(flag + " needs a value");
      // Advancing i keeps the loop from reading the value as a flag.
      value = args[++i];
    }
    const std::string& v = *value;
    // "--world --steps" forgot the folder; a value is never taken from the next flag.
    if (v.rfind("--", 0) == 0) return fail(flag + " needs a value, not the flag \"" + v + "\"");
    if (flag == "--world") {
      if (v.empty()) return fail("--world needs a folder");
      o.world = v;
    } else if (flag == "--game") {
      if (v != "survival" && v != "tutorial")
        return fail("--game must be survival or tutorial, not \"" + v + "\"");
      o.game = v;
    } else if (flag == "--seed") {
      if (v.empty()) return fail("--seed needs a value");
      o.seed = v;
    } else if (flag == "--set") {
      // The key must not be empty, but the value may be: "a=" stores "a" with an empty string.
      // Later '=' signs stay in the value, and repeated keys are all kept in order.
      auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0)
        return fail("--set needs KEY=VALUE, not \"" + v + "\"");
      o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (flag == "--steps") {
      int64_t n = 0;
      if (!parse_count(v, n)) return fail("--steps needs a whole number >= 0, not \"" + v + "\"");
      o.steps = n;
    } else if (flag == "--script") {
      if (v.empty()) return fail("--script needs a file");
      o.script = v;
    } else if (flag == "--name") {
      if (v.empty()) return fail("--name needs a player name");
      // Checked after the empty case, which has its own shorter message.
      if (!engine::Players::valid_name(v))
        return fail("--name must be 1 to 20 letters (a-z, A-Z), digits, '_' or '-', not \"" + v +
                    "\"");
      o.name = v;
    }
  }
  return ParsedOptions{std::move(o), ""};
}

}  // namespace quarry
