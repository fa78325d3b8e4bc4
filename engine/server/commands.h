// Privileges (registry, per-player sets kept in players.sqlite, the privileges of a new
// player), chat commands with their dispatch and the built-in commands of the core, bans
// (bans.txt) and the shutdown request.
//
// The built-in commands of the core: help, ban, unban, shutdown, time, grant, revoke and
// privs. The built-in commands that need players (`kill`, `spawnentity`, `msg`, `teleport`,
// `clearinv`, `give`) are registered by the players module, through register_chat_command.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Server;
class SqliteDb;

struct PrivilegeDef {
  std::string description;
  bool give_to_singleplayer = true;
  bool give_to_admin = true;
};

using PrivSet = std::set<std::string>;  // sorted

struct PrivCheck {
  bool ok = true;
  std::vector<std::string> missing;  // sorted
};

struct CommandResult {
  bool success = true;
  std::string reply;  // sent to the caller as chat when not empty
};

using CommandFunc =
    std::function<CommandResult(const std::string& caller, const std::string& param)>;

struct ChatCommand {
  std::string params;  // parameter text shown by help
  std::string description;
  PrivSet privs;
  CommandFunc func;
};

struct ChatMessage {
  std::string to;
  std::string text;
  bool operator==(const ChatMessage&) const = default;
};

using ChatSender = std::function<void(const std::string& to, const std::string& text)>;

class Commands {
 public:
  // Registers the built-in privileges and commands, loads the stored privileges and bans.
  explicit Commands(Server& server);
  ~Commands();
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  // ---- Privileges ----
  // Registration only while packages load; registering a name again replaces it. An
  // invalid name (empty, blanks or commas) throws RegistrationError.
  void register_privilege(const std::string& name, PrivilegeDef def);
  const PrivilegeDef* privilege(const std::string& name) const;
  const std::map<std::string, PrivilegeDef>& registered_privileges() const { return privileges_; }

  // The stored privileges of a player (empty for a name without a record).
  PrivSet privileges(const std::string& player) const;
  bool has_priv(const std::string& player, const std::string& priv) const;
  PrivCheck has_privs(const std::string& player, const PrivSet& privs) const;
  // Adds or removes privileges and writes the record at once. A player without a record
  // (not joined yet) first gets one with the initial privileges, so that a change made
  // before the first join adds to or takes from what the player would start with.
  void grant(const std::string& player, const PrivSet& privs);
  void revoke(const std::string& player, const PrivSet& privs);
  // Replaces the whole set (creating the record).
  void set_privileges(const std::string& player, PrivSet privs);
  bool has_record(const std::string& player) const { return player_privs_.count(player) > 0; }
  // The privileges a new player starts with: `default_privileges`, plus for the single
  // player every privilege given to the single player, plus for the player named
  // `admin_name` every privilege given to the admin.
  PrivSet initial_privileges(const std::string& player) const;
  // The one player who plays a single-player server locally; every other player who
  // joins is an ordinary one. While none is named, every player of a single-player
  // server counts as its single player.
  void set_local_player(std::string name) { local_player_ = std::move(name); }
  const std::string& local_player() const { return local_player_; }
  // Whether the player gets the single player's privileges when first joining.
  bool is_single_player(const std::string& player) const;
  // At a join: gives a player without a record the initial privileges. True when it did.
  bool ensure_record(const std::string& player);
  // "a, b" and "a,b" lists (blanks trimmed, empty entries skipped).
  static PrivSet parse_privs(const std::string& text);
  static std::string privs_text(const PrivSet& privs);  // joined by ", "

  // ---- Chat commands ----
  // Registration only while packages load; an existing name is replaced. A command without
  // a function or with an invalid name throws RegistrationError.
  void register_chat_command(const std::string& name, ChatCommand def);
  // Removes a command (while packages load); false when there was none.
  bool unregister_chat_command(const std::string& name);
  const ChatCommand* chat_command(const std::string& name) const;
  const std::map<std::string, ChatCommand>& chat_commands() const { return commands_; }

  // Runs a chat line "/name param": unknown commands and missing privileges are refused
  // before the function runs; a non-empty reply goes to the caller as chat. The leading
  // '/' may be left out. every_privilege: the caller passes every privilege check (the
  // console acting as the server's admin).
  CommandResult dispatch(const std::string& caller, const std::string& line,
                         bool every_privilege = false);

  // Who ran a command, as log lines name it: the caller, or "the console" for the empty
  // caller (the console acting as the server's admin).
  static std::string caller_text(const std::string& caller);

  // Chat to one player. The screens module installs the real sender; until then the
  // message is logged and recorded in sent_chat().
  void set_chat_sender(ChatSender sender) { chat_sender_ = std::move(sender); }
  void send_chat(const std::string& to, const std::string& text);
  const std::vector<ChatMessage>& sent_chat() const { return sent_; }

  // ---- Bans ----
  // Names with blanks, control bytes or nothing at all are refused (false). bans.txt is
  // rewritten at every change.
  bool ban(const std::string& name);
  bool unban(const std::string& name);
  bool is_banned(const std::string& name) const { return bans_.count(name) > 0; }
  const std::set<std::string>& bans() const { return bans_; }
  std::string ban_list_text() const;  // sorted names joined by ", "
  // Called with the name after each ban (the players module removes a banned player).
  void on_ban(std::function<void(const std::string&)> fn) { ban_hooks_.push_back(std::move(fn)); }

  // ---- Shutdown request ----
  // The shutdown command asks for the end of the server loop; the loop reads the flag.
  void request_shutdown();
  bool shutdown_requested() const { return shutdown_requested_; }
  void set_shutdown_handler(std::function<void()> fn) { shutdown_handler_ = std::move(fn); }

  // Writes every privilege record again in one transaction (records are also written at
  // each change); false when the database is not usable.
  bool save();

 private:
  bool window_check(const char* what, const std::string& name) const;
  PrivSet& record(const std::string& player);  // created with the initial privileges
  void register_builtins();
  void load_privileges();
  void load_bans();
  bool write_record(const std::string& player);
  bool write_bans();
  SqliteDb& db();  // the server's players.sqlite

  CommandResult cmd_help(const std::string& caller, const std::string& param);
  CommandResult cmd_ban(const std::string& caller, const std::string& param);
  CommandResult cmd_unban(const std::string& caller, const std::string& param);
  CommandResult cmd_shutdown(const std::string& caller, const std::string& param);
  CommandResult cmd_grant(const std::string& caller, const std::string& param, bool grant);
  CommandResult cmd_time(const std::string& caller, const std::string& param);
  CommandResult cmd_privs(const std::string& caller, const std::string& param);

  Server& server_;
  bool db_ok_ = false;
  std::map<std::string, PrivilegeDef> privileges_;
  std::map<std::string, PrivSet> player_privs_;
  std::string local_player_;
  std::map<std::string, ChatCommand> commands_;
  ChatSender chat_sender_;
  std::vector<ChatMessage> sent_;
  std::set<std::string> bans_;
  std::vector<std::function<void(const std::string&)>> ban_hooks_;
  bool shutdown_requested_ = false;
  std::function<void()> shutdown_handler_;
};

}  // namespace engine
