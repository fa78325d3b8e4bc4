// The survival game: its packages in load order and their interface objects, which
// packages reach each other through.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/server/server.h"

namespace survival {

struct VkrVars;
class VkrUtil;
class VkrWorlds;
class VkrAutogroup;
class VkrSounds;
class VkrLoot;
class Doc;
class VkrCore;
class VkrFire;
class VkrPortals;
class VkrBuckets;
class VkrMobitems;
class VkrFurnaces;
class VkrFarming;
class VkrChests;
class VkrCocoas;
class VkrItemEntity;
class Zq;
class VkrDeathMessages;
class VkrHunger;
class VkrPlayerinfo;
class VkrPlayerplus;
class VkrPlayer;
class Armor;
class Grasplook;
class VkrInventory;
class VkrSkins;
class VkrSpawn;
class VkrMapgenCore;
class VkrCraftguide;
class Ohmlink;
class Mobs;
class Tnt;
class ZuvaDa;
class VkrEnd;
struct VkrBiomes;
class VkrMobspawners;
class VkrDungeons;
class VkrWeather;
class VkrStructures;
class VkrDispensers;
class VkrDoors;
class VkrFences;
class VkrWalls;
class VkrMinecarts;
class VkrThrowing;
class VkrClock;
class VkrCompass;
class VkrMaps;
class VkrJukebox;
class VkrBeds;

class Game {
 public:
  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The packages in load order, folders under `root` (the survival/ source folder by
  // default). With `stop_after`, the list ends with that package (tests load a prefix).
  std::vector<engine::PackageSpec> packages(const std::filesystem::path& root = default_root(),
                                            const std::string& stop_after = "");
  static std::filesystem::path default_root();

  engine::Server& server() const { return *server_; }
  bool has_server() const { return server_ != nullptr; }

  // Interface objects, created by their packages as they load (null before).
  std::unique_ptr<VkrVars> vkr_vars;
  std::unique_ptr<VkrUtil> vkr_util;
  std::unique_ptr<VkrWorlds> vkr_worlds;
  std::unique_ptr<VkrAutogroup> vkr_autogroup;
  std::unique_ptr<VkrSounds> vkr_sounds;
  std::unique_ptr<VkrLoot> vkr_loot;
  std::unique_ptr<Doc> doc;
  std::unique_ptr<VkrCore> vkr_core;
  std::unique_ptr<VkrFire> vkr_fire;
  std::unique_ptr<VkrPortals> vkr_portals;
  std::unique_ptr<VkrBuckets> vkr_buckets;
  std::unique_ptr<VkrMobitems> vkr_mobitems;
  std::unique_ptr<VkrFurnaces> vkr_furnaces;
  std::unique_ptr<VkrFarming> vkr_farming;
  std::unique_ptr<VkrChests> vkr_chests;
  std::unique_ptr<VkrCocoas> vkr_cocoas;
  std::unique_ptr<VkrItemEntity> vkr_item_entity;
  std::unique_ptr<Zq> zq;
  std::unique_ptr<VkrDeathMessages> vkr_death_messages;
  std::unique_ptr<VkrHunger> vkr_hunger;
  std::unique_ptr<VkrPlayerinfo> vkr_playerinfo;
  std::unique_ptr<VkrPlayerplus> vkr_playerplus;
  std::unique_ptr<VkrPlayer> vkr_player;
  std::unique_ptr<Armor> armor;
  std::unique_ptr<Grasplook> grasplook;
  std::unique_ptr<VkrInventory> vkr_inventory;
  std::unique_ptr<VkrSkins> vkr_skins;
  std::unique_ptr<VkrSpawn> vkr_spawn;
  std::unique_ptr<VkrMapgenCore> vkr_mapgen_core;
  std::unique_ptr<VkrCraftguide> vkr_craftguide;
  std::unique_ptr<Ohmlink> ohmlink;
  std::unique_ptr<Mobs> mobs;
  std::unique_ptr<Tnt> tnt;
  // The creature pack's object, created by the pack's configuration.
  std::unique_ptr<ZuvaDa> zuva_da;
  std::unique_ptr<VkrBiomes> vkr_biomes;
  std::unique_ptr<VkrEnd> vkr_end;
  std::unique_ptr<VkrMobspawners> vkr_mobspawners;
  std::unique_ptr<VkrDungeons> vkr_dungeons;
  std::unique_ptr<VkrWeather> vkr_weather;
  // The structure library and registry (null in a game that leaves the package out).
  std::unique_ptr<VkrStructures> vkr_structures;
  std::unique_ptr<VkrDispensers> vkr_dispensers;
  std::unique_ptr<VkrDoors> vkr_doors;
  std::unique_ptr<VkrFences> vkr_fences;
  std::unique_ptr<VkrWalls> vkr_walls;
  std::unique_ptr<VkrMinecarts> vkr_minecarts;
  std::unique_ptr<VkrThrowing> vkr_throwing;
  std::unique_ptr<VkrClock> vkr_clock;
  std::unique_ptr<VkrCompass> vkr_compass;
  std::unique_ptr<VkrMaps> vkr_maps;
  std::unique_ptr<VkrJukebox> vkr_jukebox;
  std::unique_ptr<VkrBeds> vkr_beds;

 private:
  engine::Server* server_ = nullptr;
};

}  // namespace survival
