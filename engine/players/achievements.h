// Achievement definitions and a player's progress, kept as table text in the player's
// metadata under `engine:achievements`.
// Part of the engine's surface for games.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace engine {

class Logger;

struct AchievementTrigger {
  std::string item;  // crafted item name
  int count = 1;
};

struct AchievementDef {
  std::string title, description, icon;
  std::optional<AchievementTrigger> trigger;
};

// What one player has: the unlocked ids and the craft counts toward triggers.
struct AchievementProgress {
  std::set<std::string> unlocked;
  std::map<std::string, int> crafted;  // item name -> items crafted
  bool operator==(const AchievementProgress&) const = default;
};

inline constexpr const char* kAchievementsMetaKey = "engine:achievements";

// Table text {unlocked = {id = true, ...}, crafted = {item = n, ...}}; "" reads as no
// progress; unreadable text reads as no progress with a warning.
AchievementProgress read_achievement_progress(const std::string& text, Logger* log);
std::string write_achievement_progress(const AchievementProgress& p);

}  // namespace engine
