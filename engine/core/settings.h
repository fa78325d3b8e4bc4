// Server settings (key -> text with typed reads and platform defaults) and the
// world's generator settings.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Settings {
 public:
  Settings() = default;
  explicit Settings(std::map<std::string, std::string> values) : values_(std::move(values)) {}

  // The text, else the platform default for the platform's own keys, else absent.
  std::optional<std::string> get(const std::string& key) const;
  // "true"/"yes"/"on"/"1" and "false"/"no"/"off"/"0"; anything else gives the default.
  bool get_bool(const std::string& key, bool def) const;
  // A decimal number (sign, point, exponent, surrounding blanks); anything else: default.
  double get_number(const std::string& key, double def) const;
  int64_t get_int(const std::string& key, int64_t def) const;
  void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  void remove(const std::string& key) { values_.erase(key); }
  bool has(const std::string& key) const { return values_.count(key) > 0; }
  const std::map<std::string, std::string>& values() const { return values_; }

  // Parsing helpers shared with other readers of settings-like text.
  static std::optional<bool> parse_bool(const std::string& text);
  static std::optional<double> parse_number(const std::string& text);
  // "key = value" lines; blank lines and lines starting with '#' ignored.
  static std::map<std::string, std::string> parse_conf(const std::string& text);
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

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace engine
