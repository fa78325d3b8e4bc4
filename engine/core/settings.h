// Server settings (key -> text with typed reads and platform defaults) and the
// world's generator settings.
// Part of the engine's surface for games.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Settings {
 public:
  Settings() = default;
  explicit Settings(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  Settings(const Settings& other);
  Settings& operator=(const Settings& other);

  // The text, else the platform default for the platform's own keys, else absent.
  std::optional<std::string> get(const std::string& key) const;
  // "true"/"yes"/"on"/"1" and "false"/"no"/"off"/"0"; anything else gives the default.
  bool get_bool(const std::string& key, bool def) const;
  // A decimal number (sign, point, exponent, surrounding blanks); anything else: default.
  double get_number(const std::string& key, double def) const;
  int64_t get_int(const std::string& key, int64_t def) const;
  void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  void remove(const std::string& key) { values_.erase(key); }
  bool has(const std::string& key) const {
    note(key, 0);
    return values_.count(key) > 0;
  }
  const std::map<std::string, std::string>& values() const { return values_; }

  // Parsing helpers shared with other readers of settings-like text.
  static std::optional<bool> parse_bool(const std::string& text);
  static std::optional<double> parse_number(const std::string& text);
  // "key = value" lines; blank lines and lines starting with '#' ignored. A line that is
  // neither is skipped; with `problems`, each adds "line N: ..." saying why.
  static std::map<std::string, std::string> parse_conf(
      const std::string& text, std::vector<std::string>* problems = nullptr);
  static std::string write_conf(const std::map<std::string, std::string>& values);
  // The platform default of one of the platform's own keys.
  static std::optional<std::string> platform_default(const std::string& key);

  // The range of a numeric platform key; a value outside it is refused at the start.
  struct Range {
    const char* key;
    double min, max;
    bool whole;  // a whole number
  };
  static const std::vector<Range>& numeric_ranges();
  // "" when every numeric platform key in `values` is a number in its range; else the
  // reason for the first that is not ("active_block_range = 200 is outside 0 to 8").
  static std::string check_ranges(const std::map<std::string, std::string>& values);
  // As check_ranges, and then the platform's boolean keys (a boolean text, as parse_bool
  // reads it) and `log_level` (one of its level names).
  static std::string check_values(const std::map<std::string, std::string>& values);
  // The platform's own keys: those with a default, a range or a boolean value, and the
  // few others the platform reads (`static_spawnpoint`, `seed`).
  static bool is_platform_key(const std::string& key);

  // ---- Which keys the code reads, so that a misspelt setting can be told from a real one.
  // How a key was read (bits): get(), get_bool(), get_number() or get_int().
  enum Use : unsigned { kReadAsText = 1, kReadAsBool = 2, kReadAsNumber = 4 };
  // Until this call every key asked for (has() included) is noted with how it was read;
  // the server stops it once its packages have loaded.
  void stop_recording() { recording_ = false; }
  // Notes a key that the code reads only later (at a death, a dig), as if it had been read.
  void declare(const std::string& key, unsigned use);
  // The uses noted for a key (0: only asked whether it is set); absent when never noted.
  std::optional<unsigned> uses(const std::string& key) const;

 private:
  std::optional<std::string> value(const std::string& key) const;  // get() without the note
  void note(const std::string& key, unsigned use) const;

  std::map<std::string, std::string> values_;
  // Reads may come from worker threads while packages load: the notes take a lock.
  mutable std::mutex notes_mutex_;
  mutable std::map<std::string, unsigned> notes_;
  std::atomic<bool> recording_{true};
};

}  // namespace engine
