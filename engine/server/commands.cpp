/*
 * Keeps the privileges, chat commands and bans of a server and runs the command lines players or
 * the console enter. dispatch splits a line, finds the command, checks the caller's privileges,
 * calls the function and sends the reply. Privileges live in player_privs_ and are written to
 * players.sqlite at each change, while bans live in bans_ and go to bans.txt. Privileges and
 * commands can be registered by packages only while the registration window is open; the built-in
 * ones are entered directly by the constructor.
 */
#include "engine/server/commands.h"

#include <cmath>
#include <string_view>

#include "engine/core/defs.h"
#include "engine/core/sqlite_db.h"
#include "engine/core/text.h"
#include "engine/core/world_files.h"
#include "engine/server/players_database.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"

namespace engine {

namespace {

// A command's parameter as the log shows it: a long one (a pasted text, a hostile line)
// only by its start and its length, so one line cannot flood the log.
std::string log_excerpt(const std::string& param) {
  constexpr size_t kShown = 100;
  if (param.size() <= kShown) return param;
  // A parameter of 250 bytes is logged as its first 100 followed by "... (250 bytes)". The cut
  // counts bytes, not characters.
  return param.substr(0, kShown) + "... (" + std::to_string(param.size()) + " bytes)";
}

// The two flags take effect when initial_privileges builds a player's first record. Existing
// records are not changed by them.
struct BuiltinPrivilege {
  const char* name;
  const char* description;
  bool give_to_singleplayer, give_to_admin;
};
// The privileges the platform's own commands and checks use. Those that change how the
// game plays (creative, noclip, protection_bypass) and debug are not given to the single
// player automatically.
constexpr BuiltinPrivilege kBuiltinPrivileges[] = {
    {"interact", "Can interact with things and modify the world", true, true},
    {"shout", "Can speak in chat", true, true},
    {"give", "Can use /give", true, true},
    {"settime", "Can set the time of day using /time", true, true},
    {"teleport", "Can use /teleport", true, true},
    {"server", "Can do server maintenance stuff", true, true},
    {"ban", "Can ban and unban players", true, true},
    {"protection_bypass", "Can bypass block protection in the world", false, true},
    {"noclip", "Can fly through solid blocks", false, true},
    {"debug", "Can use debugging commands", false, true},
    {"creative", "Can use creative mode", false, false},
    {"privileges", "Can grant and revoke privileges", true, true},
};

// Printable, without blanks (and without the characters a list would split at).
bool valid_word(std::string_view s, std::string_view forbidden) {
  if (s.empty()) return false;
  // The unsigned type matters: bytes from 0x80 up, as in UTF-8 names, would be negative in a
  // signed char and be refused as control characters.
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F || forbidden.find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// "H:MM" of a time of day (0 midnight).
std::string clock_text(double tod) {
  // The small addition keeps a time that falls just short of a whole minute through rounding from
  // showing the minute before. 0.25 gives 360 minutes, shown as "6:00"; 1.0 gives 1440, which
  // wraps to "0:00".
  auto minutes = static_cast<int64_t>(std::floor(tod * 1440 + 1e-6)) % 1440;
  std::string mm = std::to_string(minutes % 60);
  if (mm.size() < 2) mm = "0" + mm;
  return std::to_string(minutes / 60) + ":" + mm;
}

// Accepts decimal digits only, so signs and blanks are refused. The length limit also keeps the
// sum from overflowing, as the callers allow at most five digits.
std::optional<int64_t> digits_value(std::string_view s, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// "n" (0..24000) as n / 24000, or "H:MM" as (H + MM / 60) / 24.
std::optional<double> parse_time(std::string_view s) {
  // "6000" gives 0.25, and "6:30" gives 6.5 / 24, about 0.271. Minutes need exactly two digits, so
  // "6:3" is refused. "24000" is accepted as 1.0, but "24:00" is not, since the hour ends at 23.
  size_t colon = s.find(':');
  if (colon == std::string_view::npos) {
    auto n = digits_value(s, 5);
    if (!n || *n > 24000) return std::nullopt;
    return static_cast<double>(*n) / 24000.0;
  }
  auto h = digits_value(s.substr(0, colon), 2);
  std::string_view mm = s.substr(colon + 1);
  auto m = mm.size() == 2 ? digits_value(mm, 2) : std::nullopt;
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  return (static_cast<double>(*h) + static_cast<double>(*m) / 60.0) / 24.0;
}

}  // namespace

Commands::Commands(Server& server) : server_(server) {
  // The built-in privileges and commands are in place before packages register theirs, so a
  // package that uses the same name replaces the built-in entry.
  register_builtins();
  load_privileges();
  load_bans();
}

Commands::~Commands() = default;

SqliteDb& Commands::db() { return server_.players_database().db(); }

// A late registration is logged and ignored, whereas a malformed one throws RegistrationError,
// which makes the package load fail.
bool Commands::window_check(const char* what, const std::string& name) const {
  if (server_.registry().window_open()) return true;
  server_.log().error("[engine] " + std::string(what) + " \"" + name +
                      "\" after the packages have loaded: ignored");
  return false;
}

// ---- Privileges ----

void Commands::register_privilege(const std::string& name, PrivilegeDef def) {
  if (!window_check("register_privilege", name)) return;
  if (!valid_word(name, ","))
    throw RegistrationError("privilege \"" + name +
                            "\": field name must be a word without blanks or commas");
  // Registering a name again replaces the earlier definition.
  privileges_[name] = std::move(def);
}

const PrivilegeDef* Commands::privilege(const std::string& name) const {
  auto it = privileges_.find(name);
  return it == privileges_.end() ? nullptr : &it->second;
}

PrivSet Commands::privileges(const std::string& player) const {
  auto it = player_privs_.find(player);
  // A player without a record gets an empty set, and asking does not create the record.
  return it == player_privs_.end() ? PrivSet() : it->second;
}

bool Commands::has_priv(const std::string& player, const std::string& priv) const {
  auto it = player_privs_.find(player);
  return it != player_privs_.end() && it->second.count(priv) > 0;
}

PrivCheck Commands::has_privs(const std::string& player, const PrivSet& privs) const {
  PrivCheck check;
  auto it = player_privs_.find(player);
  // Collects every missing privilege rather than stopping at the first, so the reply can name them
  // all. An empty request passes even for a player without a record.
  for (const std::string& p : privs)
    if (it == player_privs_.end() || !it->second.count(p)) check.missing.push_back(p);
  check.ok = check.missing.empty();
  return check;
}

// Returns the player's set, first creating it from the initial privileges. A grant to a player
// without a record therefore adds to the defaults: if those are "interact, shout", granting "give"
// leaves all three.
PrivSet& Commands::record(const std::string& player) {
  auto it = player_privs_.find(player);
  if (it == player_privs_.end())
    it = player_privs_.emplace(player, initial_privileges(player)).first;
  return it->second;
}

void Commands::grant(const std::string& player, const PrivSet& privs) {
  PrivSet& set = record(player);
  set.insert(privs.begin(), privs.end());
  write_record(player);
}

void Commands::revoke(const std::string& player, const PrivSet& privs) {
  PrivSet& set = record(player);
  // Erasing a privilege the player does not hold has no effect.
  for (const std::string& p : privs) set.erase(p);
  write_record(player);
}

void Commands::set_privileges(const std::string& player, PrivSet privs) {
  // Replaces the whole set; unlike grant and revoke it does not start from the initial privileges.
  player_privs_[player] = std::move(privs);
  write_record(player);
}

PrivSet Commands::initial_privileges(const std::string& player) const {
  // The default_privileges setting applies to everyone and is not checked against the registered
  // privileges.
  PrivSet set = parse_privs(server_.settings().get("default_privileges").value_or(""));
  const bool single = is_single_player(player);
  std::string admin = server_.settings().get("admin_name").value_or("");
  // An unset admin name must match nobody, not even a caller with an empty name.
  bool is_admin = !admin.empty() && admin == player;
  // Uses the definitions registered at this moment. Among the built-in ones, a single player gets
  // "give" but not "noclip", the admin gets both, and "creative" comes from neither flag.
  for (const auto& [name, def] : privileges_)
    if ((single && def.give_to_singleplayer) || (is_admin && def.give_to_admin)) set.insert(name);
  return set;
}

bool Commands::is_single_player(const std::string& player) const {
  // While no local player name is set, any name counts as the single player.
  return server_.is_single_player() && (local_player_.empty() || local_player_ == player);
}

// Returns true only when the record was created by this call, which tells a new player from a
// known one.
bool Commands::ensure_record(const std::string& player) {
  if (has_record(player)) return false;
  set_privileges(player, initial_privileges(player));
  return true;
}

PrivSet Commands::parse_privs(const std::string& text) {
  PrivSet set;
  std::string_view rest = text;
  // Empty items are dropped, so "give, ,shout," gives two privileges. When no comma is left,
  // substr takes the rest of the text and the loop ends after that item.
  while (true) {
    size_t comma = rest.find(',');
    std::string_view item = trim(rest.substr(0, comma));
    if (!item.empty()) set.emplace(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return set;
}

std::string Commands::privs_text(const PrivSet& privs) {
  return join(std::vector<std::string>(privs.begin(), privs.end()), ", ");
}

void Commands::load_privileges() {
  if (!server_.players_database().open()) return;
  if (!db().exec(
          "CREATE TABLE IF NOT EXISTS privileges (name TEXT PRIMARY KEY, privs TEXT NOT NULL)"))
    return;
  SqliteStatement select = db().prepare("SELECT name, privs FROM privileges");
  // Read into a separate map, so a read that breaks off halfway leaves no partial records in
  // player_privs_.
  std::map<std::string, PrivSet> loaded;
  while (select.next_row()) loaded[select.column_text(0)] = parse_privs(select.column_text(1));
  if (select.failed()) {
    server_.log().error(
        "[engine] players.sqlite: the privileges could not be read; they are not saved this run");
    return;
  }
  player_privs_ = std::move(loaded);
  // Set only after a complete read. As long as it is false, write_record and save refuse to write,
  // so records that could not be read are not overwritten with defaults.
  db_ok_ = true;
}

// Stores one player's set as a comma list such as "give,shout". The callers have made the entry
// beforehand; the index access below would otherwise add an empty one.
bool Commands::write_record(const std::string& player) {
  if (!db_ok_) {
    server_.log().error("[engine] privileges of " + player +
                        " not saved: players.sqlite is not usable");
    return false;
  }
  SqliteStatement st =
      db().prepare("INSERT OR REPLACE INTO privileges (name, privs) VALUES (?, ?)");
  std::string text;
  for (const std::string& p : player_privs_[player]) text += (text.empty() ? "" : ",") + p;
  return st.bind_text(1, player).bind_text(2, text).run();
}

bool Commands::save() {
  if (!db_ok_) return false;
  // All records go into one transaction, so they are committed together. Each early return leaves
  // before the commit.
  SqliteTransaction tx(db());
  if (!tx.active()) return false;
  SqliteStatement st =
      db().prepare("INSERT OR REPLACE INTO privileges (name, privs) VALUES (?, ?)");
  for (const auto& [name, set] : player_privs_) {
    std::string text;
    for (const std::string& p : set) text += (text.empty() ? "" : ",") + p;
    // SQLite refuses new bindings on a statement that has run and not been reset.
    st.reset();
    if (!st.bind_text(1, name).bind_text(2, text).run()) return false;
  }
  return tx.commit();
}

// ---- Chat commands ----

void Commands::register_chat_command(const std::string& name, ChatCommand def) {
  if (!window_check("register_chat_command", name)) return;
  // A slash in the name is refused because dispatch strips the leading one from the line and would
  // then look for a different name.
  if (!valid_word(name, "/"))
    throw RegistrationError("chat command \"" + name +
                            "\": field name must be a word without blanks");
  // dispatch calls the function without testing it, so an empty one has to be stopped here.
  if (!def.func) throw RegistrationError("chat command \"" + name + "\": field func is missing");
  commands_[name] = std::move(def);
}

bool Commands::unregister_chat_command(const std::string& name) {
  if (!window_check("unregister_chat_command", name)) return false;
  // False also when no command has this name.
  return commands_.erase(name) > 0;
}

const ChatCommand* Commands::chat_command(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

// The slash is optional. "/grant player1 give" is split at the first blank into the name "grant"
// and the parameter "player1 give". Further blanks stay in the parameter, which is why the
// built-in functions trim it. With every_privilege set the privilege check is skipped.
CommandResult Commands::dispatch(const std::string& caller, const std::string& line,
                                 bool every_privilege) {
  std::string_view text = line;
  if (!text.empty() && text.front() == '/') text.remove_prefix(1);
  size_t blank = text.find(' ');
  std::string name(text.substr(0, blank));
  std::string param =
      blank == std::string_view::npos ? std::string() : std::string(text.substr(blank + 1));

  CommandResult result;
  const ChatCommand* cmd = chat_command(name);
  if (!cmd) {
    result = {false, "Unknown command: /" + name};
  } else {
    PrivCheck check = every_privilege ? PrivCheck{} : has_privs(caller, cmd->privs);
    if (!check.ok) {
      result = {false, "Missing privileges: " + join(check.missing, ", ")};
    } else {
      server_.log().info("[engine] " + caller_text(caller) + " runs /" + name +
                         (param.empty() ? "" : " " + log_excerpt(param)));
      // A copy: the function may replace its own command while it runs.
      CommandFunc func = cmd->func;
      result = func(caller, param);
    }
  }
  // Refusals are answered in the same way as results. The reply is both sent and returned; an
  // empty one sends nothing.
  if (!result.reply.empty()) send_chat(caller, result.reply);
  return result;
}

void Commands::send_chat(const std::string& to, const std::string& text) {
  // Without an installed sender the text goes to the log and is kept in sent_.
  if (chat_sender_) {
    chat_sender_(to, text);
    return;
  }
  server_.log().info("[engine] chat to " + to + ": " + text);
  sent_.push_back({to, text});
}

// ---- Bans ----

bool Commands::ban(const std::string& name) {
  if (!valid_word(name, ",")) {
    server_.log().warning("[engine] ban: \"" + name + "\" is not a player name");
    return false;
  }
  // An already banned name counts as success, but writes nothing and calls no hooks.
  if (!bans_.insert(name).second) return true;
  write_bans();
  // Runs over a copy, so a hook may add hooks without disturbing the loop. The hooks run after the
  // name is in bans_, so they already see the ban.
  for (auto& hook : std::vector(ban_hooks_)) hook(name);
  return true;
}

bool Commands::unban(const std::string& name) {
  // Nothing is written when the name was not banned.
  if (!bans_.erase(name)) return false;
  write_bans();
  return true;
}

std::string Commands::ban_list_text() const {
  return join(std::vector<std::string>(bans_.begin(), bans_.end()), ", ");
}

void Commands::load_bans() {
  std::string error;
  auto text = file_io::read(server_.world_path() / "bans.txt", error);
  if (!text) return;  // no bans yet
  for (const std::string& line : file_io::split_lines(*text)) {
    std::string name(trim(line));
    if (name.empty()) continue;
    // The same test as in ban. A skipped line also disappears from the file at the next write,
    // because write_bans stores only the names in bans_.
    if (valid_word(name, ","))
      bans_.insert(name);
    else
      server_.log().warning("[engine] bans.txt: \"" + name + "\" is not a player name; skipped");
  }
}

bool Commands::write_bans() {
  // The file is always rewritten as a whole, one name per line, which is the form load_bans reads.
  std::string text;
  for (const std::string& name : bans_) text += name + "\n";
  std::string error;
  if (write_file_atomic(server_.world_path() / "bans.txt", text, &error, server_.file_sync()))
    return true;
  server_.log().error("[engine] writing bans.txt failed: " + error);
  return false;
}

// ---- Shutdown request ----

void Commands::request_shutdown() {
  // The flag is set before the handler runs, so a handler that asks already sees the request.
  // Without a handler the flag alone carries it, and Server::shutdown_requested reports it.
  shutdown_requested_ = true;
  if (shutdown_handler_) shutdown_handler_();
}

// ---- Built-in commands ----

void Commands::register_builtins() {
  // Entered straight into the maps, because register_privilege and register_chat_command would
  // ignore them while the registration window is closed.
  for (const BuiltinPrivilege& p : kBuiltinPrivileges)
    privileges_[p.name] = {p.description, p.give_to_singleplayer, p.give_to_admin};

  using Member = CommandResult (Commands::*)(const std::string&, const std::string&);
  struct Builtin {
    const char* name;
    const char* params;
    const char* description;
    const char* priv;  // "" for none
    Member fn;
  };
  const Builtin builtins[] = {
      {"help", "[command]", "Get help for commands", "", &Commands::cmd_help},
      {"ban", "<name>", "Ban a player", "ban", &Commands::cmd_ban},
      {"unban", "<name>", "Remove the ban of a player", "ban", &Commands::cmd_unban},
      {"shutdown", "", "Shut down the server", "server", &Commands::cmd_shutdown},
      {"time", "<0..24000 | H:MM>", "Set the time of day", "settime", &Commands::cmd_time},
      {"privs", "[<name>]", "Show the privileges of yourself or of another player", "",
       &Commands::cmd_privs},
  };
  for (const Builtin& b : builtins) {
    ChatCommand cmd{b.params, b.description, {}, {}};
    if (*b.priv) cmd.privs.insert(b.priv);
    // Copied out of the table, so the stored function does not refer to the local array after this
    // method has returned.
    Member fn = b.fn;
    cmd.func = [this, fn](const std::string& caller, const std::string& param) {
      return (this->*fn)(caller, param);
    };
    commands_[b.name] = std::move(cmd);
  }
  // Both commands share cmd_grant and differ only in its last argument, so they do not fit the
  // member pointer type of the table.
  commands_["grant"] = {
      "<name> <privileges>",
      "Give privileges to a player",
      {"privileges"},
      [this](const std::string& c, const std::string& p) { return cmd_grant(c, p, true); }};
  commands_["revoke"] = {
      "<name> <privileges>",
      "Remove privileges from a player",
      {"privileges"},
      [this](const std::string& c, const std::string& p) { return cmd_grant(c, p, false); }};
}

CommandResult Commands::cmd_help(const std::string&, const std::string& param) {
  std::string_view name = trim(param);
  // Both "/help time" and "/help /time" are understood.
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (name.empty()) {
    std::vector<std::string> names;
    // Lists every registered command, including those the caller lacks the privileges for.
    for (const auto& [n, cmd] : commands_) names.push_back(n);
    return {true,
            "Available commands: " + join(names, " ") +
                "\nUse '/help <command>' to see the parameters and the description of a command."};
  }
  const ChatCommand* cmd = chat_command(std::string(name));
  if (!cmd) return {false, "Command not available: " + std::string(name)};
  std::string text = "/" + std::string(name);
  if (!cmd->params.empty()) text += " " + cmd->params;
  text += ": " + cmd->description;
  return {true, text};
}

CommandResult Commands::cmd_ban(const std::string& caller, const std::string& param) {
  std::string name(trim(param));
  if (name.empty()) return {false, "Invalid parameters (see /help ban)"};
  // Tested here because ban also returns true for a name that is already banned, and the caller
  // should be told the difference.
  if (is_banned(name)) return {false, name + " is already banned."};
  if (!ban(name)) return {false, "Invalid player name: " + name};
  server_.log().action("[engine] " + caller_text(caller) + " bans " + name);
  return {true, "Banned " + name + "."};
}

CommandResult Commands::cmd_unban(const std::string& caller, const std::string& param) {
  std::string name(trim(param));
  if (name.empty()) return {false, "Invalid parameters (see /help unban)"};
  if (!unban(name)) return {false, name + " is not banned."};
  server_.log().action("[engine] " + caller_text(caller) + " unbans " + name);
  return {true, "Unbanned " + name + "."};
}

CommandResult Commands::cmd_shutdown(const std::string& caller, const std::string&) {
  server_.log().action("[engine] " + caller_text(caller) + " requests a shutdown");
  // Only records the request and calls the handler, if there is one; the reply is sent by dispatch
  // after this function returns.
  request_shutdown();
  return {true, "Server shutting down."};
}

CommandResult Commands::cmd_grant(const std::string& caller, const std::string& param, bool add) {
  const char* verb = add ? "grant" : "revoke";
  std::string_view text = trim(param);
  // From "player1 give, shout" the name is "player1" and the rest "give, shout". The list may
  // contain blanks, since parse_privs splits at commas only and trims each item.
  size_t blank = text.find_first_of(" \t");
  std::string name(text.substr(0, blank));
  std::string list =
      blank == std::string_view::npos ? std::string() : std::string(trim(text.substr(blank)));
  PrivSet privs = parse_privs(list);
  if (name.empty() || privs.empty())
    return {false, std::string("Invalid parameters (see /help ") + verb + ")"};
  // Without this test a mistyped name would get a record of its own, because grant and revoke
  // create missing ones.
  if (!has_record(name)) return {false, "Player " + name + " does not exist."};
  if (privs.count("all")) {
    // All registered privileges; revoking all also takes unregistered ones the player holds.
    privs = add ? PrivSet() : privileges(name);
    for (const auto& [p, def] : privileges_) privs.insert(p);
  } else if (add) {
    // All names are checked before anything is granted, so one unknown privilege refuses the whole
    // list. Revoking skips the check, which lets a privilege be removed after the package that
    // registered it is gone.
    for (const std::string& p : privs)
      if (!privileges_.count(p)) return {false, "Unknown privilege: " + p};
  }
  if (add)
    grant(name, privs);
  else
    revoke(name, privs);
  server_.log().action("[engine] " + caller_text(caller) + (add ? " grants " : " revokes ") +
                       privs_text(privs) + (add ? " to " : " from ") + name);
  // Read back after the change, so the reply shows the full resulting set and not just what was
  // asked for.
  PrivSet now = privileges(name);
  return {true,
          "Privileges of " + name + ": " + (now.empty() ? std::string("(none)") : privs_text(now))};
}

CommandResult Commands::cmd_privs(const std::string& caller, const std::string& param) {
  std::string name(trim(param));
  // Without a name the caller's own privileges are shown. The console has an empty caller name, so
  // it must give one.
  if (name.empty()) name = caller;
  if (name.empty()) return {false, "Invalid parameters (see /help privs)"};
  if (!has_record(name)) return {false, "Player " + name + " does not exist."};
  const PrivSet now = privileges(name);
  return {true,
          "Privileges of " + name + ": " + (now.empty() ? std::string("(none)") : privs_text(now))};
}

std::string Commands::caller_text(const std::string& caller) {
  return caller.empty() ? "the console" : caller;
}

CommandResult Commands::cmd_time(const std::string& caller, const std::string& param) {
  // An empty parameter asks for the time and changes nothing.
  std::string_view text = trim(param);
  Clock& clock = server_.clock();
  if (text.empty()) return {true, "Current time is " + clock_text(clock.time_of_day())};
  auto t = parse_time(text);
  if (!t) return {false, "Invalid time (0..24000 or H:MM)"};
  clock.set_time_of_day(*t);
  // Taken from the clock again, so the log and the reply show the time it now holds rather than
  // the text that was typed.
  std::string shown = clock_text(clock.time_of_day());
  server_.log().action("[engine] " + caller_text(caller) + " sets the time to " + shown);
  return {true, "Time of day set to " + shown + "."};
}

}  // namespace engine
