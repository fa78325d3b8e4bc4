/*
 * Builds a small castle map in temporary folders, starts a tutorial world on it and checks what
 * chunk generation, the map reset and the map save leave behind. Apart from the test of the
 * generator settings, each test creates a TestMap first and hands its options to the world; files
 * must be complete by then, because the loader reads the metadata at start. Chunks are generated
 * through the area loader and commands are dispatched as one player. Results are read back from
 * the map, the log, the progress record and the sector files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/commands.h"
#include "engine/server/storage.h"
#include "engine/testing/fixtures.h"
#include "engine/world/area_loader.h"
#include "engine/world/queries.h"
#include "engine/world/schematic.h"
#include "tutorial/game.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/loader.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

namespace fs = std::filesystem;
using engine::v3i;

// The lowest corners of the first two sectors, one step of 80 apart along z. They repeat the order
// in which load_world_loader numbers the sectors and must change with it.
constexpr v3i kSector1{-32, -32, -32}, kSector2{-32, -32, 48};

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a world opens it. The parent folder has to exist already, and older content is replaced.
void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A metadata entry of a sector file: offsets from the sector's corner and the table.
engine::Value entry(v3i at, engine::Value fields, engine::Value inventory = {}) {
  engine::Value e = engine::Value::table(), meta = engine::Value::table();
  e.set("x", at.x);
  e.set("y", at.y);
  e.set("z", at.z);
  meta.set("fields", fields);
  // Without an inventory the key is left out altogether, as for the sign and the spawner below.
  if (!inventory.is_nil()) meta.set("inventory", inventory);
  e.set("meta", meta);
  return e;
}

// Each value is given as text, flags and numbers included, as in "configged" = "1".
engine::Value fields(std::initializer_list<std::pair<const char*, const char*>> kv) {
  engine::Value t = engine::Value::table();
  for (const auto& [k, v] : kv) t.set(k, v);
  return t;
}

// A test map: the tutorial package's folder with its shipped texts and a map whose
// sector 1 holds, around (0, 0, 0), a block at height 0, a sign, a chest with three apples
// and an item spawner, and whose sector 2 holds one block at (0, 1, 50); the other sectors
// are air, or missing when asked. The areas package's list holds one area, the hall from
// (10, -5, 10) to (20, 5, 20).
class TestMap {
 public:
  // The numbers in missing are sectors that get no schematic file, which makes placing them fail.
  // The metadata file of sector 1 is written regardless.
  explicit TestMap(std::set<int> missing = {}) {
    // load_tutorial reads these three files from the package folder, which the options redirect to
    // the temporary one, so they have to be copied there.
    const fs::path shipped = Game::default_root() / "tutorial" / "data";
    fs::create_directories(package() / "data");
    for (const char* f : {"texts.txt", "signs.txt", "locations.txt"})
      fs::copy_file(shipped / f, package() / "data" / f);
    fs::create_directories(mapdata());
    const engine::Schematic air = engine::Schematic::filled({80, 80, 80}, {"air", 0, 255, false});
    // Sectors 1 and 2 are written as air here as well and replaced further down, once their blocks
    // are set.
    for (int k = 1; k <= 24; ++k)
      if (!missing.count(k)) write_sector(k, air);
    // Air is palette entry 0, so the four blocks pushed here become entries 1 to 4 in this order.
    // The numbers given to put depend on it.
    engine::Schematic one = air;
    one.palette.push_back({"tutorial:wall", 0, 255, false});
    one.palette.push_back({"tutorial:sign_intro", 3, 255, false});
    one.palette.push_back({"default:chest", 0, 255, false});
    one.palette.push_back({"tutorial:itemspawner", 0, 255, false});
    // Turns a world position into a cell of sector 1 by subtracting its corner: the sign at
    // (1,1,0) lands in cell (33,33,32).
    const auto put = [&](v3i world, uint16_t entry) {
      const v3i o = world - kSector1;
      one.cells[one.index(o.x, o.y, o.z)] = entry;
    };
    put(kWall, 1);
    put(kSign, 2);
    put(kChest, 3);
    put(kSpawner, 4);
    if (!missing.count(1)) write_sector(1, one);
    engine::Schematic two = air;
    two.palette.push_back({"tutorial:wall", 0, 255, false});
    // The offset is (0,1,50) - (-32,-32,48) = (32,33,2).
    const v3i o = kSector2Block - kSector2;
    two.cells[two.index(o.x, o.y, o.z)] = 1;
    if (!missing.count(2)) write_sector(2, two);

    engine::Value apples = engine::Value::table();
    apples.set("main", engine::Value::list({"default:apple 3", "", ""}));
    // The wall gets no entry, so metadata found on it later can only have been added during a
    // test.
    const engine::Value nodes =
        engine::Value::list({entry(kSign - kSector1, fields({{"id", "intro"}})),
                             entry(kChest - kSector1, fields({{"infotext", "Chest"}}), apples),
                             entry(kSpawner - kSector1, fields({{"configged", "1"},
                                                                {"itemstring", "default:apple"},
                                                                {"offset", "(0,0,0)"},
                                                                {"spawned", "true"}}))});
    // The size is given as the edge length minus one, the same convention as MapSector::l.
    write(mapdata() / "sector_1.meta", write_sector_meta({79, 79, 79}, nodes));
    // The hall reaches from height -5 to 5 and so takes in height 0, where the floor would be
    // laid.
    write(areas_folder.path() / "areas.dat",
          "return {hall = {name = \"Hall\", pos1 = {x = 10, y = -5, z = 10}, "
          "pos2 = {x = 20, y = 5, z = 20}}}");
  }

  // The options carry paths into this object's temporary folders, so the TestMap has to outlive
  // each world started from them. The tests therefore declare the map before the world.
  testing::TutorialWorldOptions options(std::map<std::string, std::string> settings = {}) const {
    testing::TutorialWorldOptions o;
    o.generate = true;
    o.folders = {{"tutorial", package()}, {"areas", areas_folder.path()}};
    o.settings = std::move(settings);
    return o;
  }
  fs::path package() const { return folder.path() / "tutorial"; }
  fs::path mapdata() const { return package() / "mapdata"; }
  void write_sector(int k, const engine::Schematic& s) {
    std::string error;
    write(mapdata() / ("sector_" + std::to_string(k) + ".tvxs"), *engine::schematic_text(s, error));
  }

  // The wall lies at height 0, where the floor must leave it alone. The other three stand at
  // height 1 over air, so the floor has to pass beneath them.
  static constexpr v3i kWall{0, 0, 0}, kSign{1, 1, 0}, kChest{2, 1, 0}, kSpawner{3, 1, 0};
  static constexpr v3i kSector2Block{0, 1, 50};

 private:
  engine::testing::TempFolder folder, areas_folder;
};

std::string name_at(testing::TutorialWorld& w, v3i p) { return w.server().map().get_block(p).name; }

// One cell is enough, since its whole map chunk is generated and with it the sector there. A
// failed ASSERT leaves only this helper; the calling test runs on and fails in the end.
void generate(testing::TutorialWorld& w, v3i cell) {
  ASSERT_TRUE(w.server().area_loader().prepare_area_now(cell, cell));
}

// Counts the log lines of saved records. Tests compare it with an earlier count, so that saves
// made before that moment do not matter.
size_t saves(testing::TutorialWorld& w) {
  return w.world().log_count("[tutorial] Tutorial state has been written into ",
                             engine::LogLevel::Action);
}

TEST(WorldLoader, SetsTheEmptyGeneratorWithOneSectorPerMapChunk) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  EXPECT_EQ(s.generator_setting("mg_name"), "singlenode");
  EXPECT_EQ(s.generator_setting("water_level"), "-31000");
  EXPECT_EQ(s.generator_setting("chunksize"), "5");
  const Tutorial& t = *w.game().tutorial;
  ASSERT_EQ(t.map_sector.size(), 24u);
  struct Case {
    int k;
    v3i origin;
  };
  // The cases move one axis at a time: k = 2 and 3 step along z, 4 along y and 7 along x. Sector
  // 24 takes the last step on each axis: -32 + 3 * 80 = 208, -32 + 80 = 48 and -32 + 2 * 80 = 128.
  const Case cases[] = {{1, {-32, -32, -32}}, {2, {-32, -32, 48}}, {3, {-32, -32, 128}},
                        {4, {-32, 48, -32}},  {7, {48, -32, -32}}, {24, {208, 48, 128}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    const Tutorial::MapSector& sector = t.map_sector[c.k - 1];
    EXPECT_EQ(sector.origin, c.origin);
    EXPECT_EQ(sector.l, 79);
    // Each sector is exactly one map chunk.
    EXPECT_EQ(s.mapgen().chunk_min(c.origin), c.origin);
    // on_generated counts on this match: a sector larger than its chunk would be placed in part
    // and then marked as done.
    EXPECT_EQ(s.mapgen().chunk_max(c.origin), (c.origin + v3i{79, 79, 79}));
  }
  EXPECT_EQ((t.map_sector.back().origin + v3i{79, 79, 79}), (v3i{287, 127, 207}));
  ASSERT_TRUE(t.state.loaded);
  EXPECT_TRUE(t.state.loaded->is_table());
}

TEST(WorldLoader, AGeneratedChunkPlacesItsSectorWithItsMetadataOnce) {
  TestMap map;
  testing::TutorialWorld w(map.options());
  ASSERT_TRUE(w.ok());
  Tutorial& t = *w.game().tutorial;
  // A deep copy, because the comparison after the placement has to notice a change inside nested
  // tables. The record must stay as it was read, since a reset uses it again.
  const engine::Value record_before = t.sector_data.at(t.sector_path(1)).deep_copy();
  generate(w, TestMap::kWall);
  engine::Map& m = w.server().map();
  EXPECT_EQ(name_at(w, TestMap::kWall), "tutorial:wall");
  EXPECT_EQ(m.meta(TestMap::kSign)->get_string("id"), "intro");
  EXPECT_EQ(m.meta(TestMap::kChest)->inventory().get_stack("main", 0).to_string(),
            "default:apple 3");
  EXPECT_EQ(m.meta(TestMap::kChest)->get_string("infotext"), "Chest");
  // The spawner starts 3 s after its sector is placed.
  EXPECT_TRUE(m.timer(TestMap::kSpawner).is_started());
  EXPECT_EQ(m.timer(TestMap::kSpawner).get_timeout(), 3);
  EXPECT_TRUE(w.world().logged("[tutorial] 1 item spawners initialized", engine::LogLevel::Action));
  EXPECT_TRUE(w.world().logged("[tutorial] schematic + metadata loaded on (-32,-32,-32)",
                               engine::LogLevel::Action));
  EXPECT_TRUE(t.state.loaded->get(engine::Key(1)).truthy());
  EXPECT_TRUE(t.sector_data.at(t.sector_path(1)).deep_equal(record_before));
  // The record is saved with the sector marked.
  const std::optional<std::string> saved =
      w.server().storage().read_file(w.server().world_path() / "tutorialdata.tvx");
  ASSERT_TRUE(saved);
  // Parsing the file shows that the mark reached the disk and not just the record in memory.
  EXPECT_TRUE(read_state(*saved)->loaded->get(engine::Key(1)).truthy());
}

TEST(WorldLoader, TheGrassFloorCoversAirAtHeightZeroOutsideTheAreas) {
  TestMap map;
  testing::TutorialWorld w(map.options());
  ASSERT_TRUE(w.ok());
  generate(w, TestMap::kWall);
  struct Case {
    v3i at;
    const char* name;
  };
  const Case cases[] = {
      {TestMap::kWall, "tutorial:wall"},           // a solid block stays
      {{5, 0, 5}, "default:dirt_with_grass"},      // air outside the area
      {{3, 0, 0}, "default:dirt_with_grass"},      // under the spawner
      {{5, -1, 5}, "air"},                         // one block thick
      {{15, 0, 15}, "air"},                        // inside the hall
      {{20, 0, 20}, "air"},                        // on the hall's far corner
      {{21, 0, 20}, "default:dirt_with_grass"},    // just beside it
      {{-32, 0, -32}, "default:dirt_with_grass"},  // the chunk's corners
      {{47, 0, 47}, "default:dirt_with_grass"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_at(w, c.at), c.name) << engine::text_of(c.at);
  // Grass plants stand only on the dirt with grass just laid.
  const engine::AreaMatches plants =
      w.server().queries().find_in_area({-32, -32, -32}, {47, 47, 47}, {"default:grass_5"});
  // Plants are drawn at random, but the number of columns makes an empty result practically
  // impossible. Of 80 * 80 = 6400 columns, 121 lie in the hall, one holds the wall and three are
  // blocked at height 1, which leaves 6275, or about 123 plants at one in 51.
  EXPECT_FALSE(plants.positions.empty());
  for (v3i p : plants.positions) {
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(name_at(w, p - v3i{0, 1, 0}), "default:dirt_with_grass");
  }

  // Far beyond the sectors the floor goes on; above height 0 nothing changes, nothing is
  // saved.
  const size_t before = saves(w);
  // This chunk starts at -32 + 4 * 80 = 288 along x and z, past the last sector, which ends at x =
  // 287 and z = 207. The floor alone causes the one save.
  generate(w, {300, 0, 300});
  EXPECT_EQ(name_at(w, {300, 0, 300}), "default:dirt_with_grass");
  EXPECT_EQ(saves(w), before + 1);
  // Height 60 belongs to the chunk from 48 to 127, which has neither a sector here nor a cell at
  // height 0, so on_generated returns before it saves.
  generate(w, {300, 60, 300});
  EXPECT_EQ(saves(w), before + 1);
  EXPECT_EQ(
      w.server().queries().find_in_area({288, 48, 288}, {367, 127, 367}, {"air"}).positions.size(),
      80u * 80 * 80);
}

TEST(WorldLoader, WhileTheMapIsEditedNoFloorIsLaid) {
  TestMap map;
  testing::TutorialWorld w(map.options({{"tutorial_debug_map_editing", "true"}}));
  ASSERT_TRUE(w.ok());
  generate(w, TestMap::kWall);
  EXPECT_EQ(name_at(w, TestMap::kWall), "tutorial:wall");
  EXPECT_EQ(name_at(w, {5, 0, 5}), "air");
  // The setting holds back the floor only; sectors are still placed and marked.
  EXPECT_TRUE(w.game().tutorial->state.loaded->get(engine::Key(1)).truthy());
}

TEST(WorldLoader, ASectorMarkedLoadedIsNotPlacedAgain) {
  TestMap map;
  testing::TutorialWorld w(map.options());
  ASSERT_TRUE(w.ok());
  // The mark has to be set before the chunk generates, because on_generated tests it before it
  // looks at the sector's box.
  w.game().tutorial->state.loaded->set(engine::Key(2), true);
  generate(w, TestMap::kSector2Block);
  EXPECT_EQ(name_at(w, TestMap::kSector2Block), "air");
  // The floor proves that the chunk did generate, so the air in the check above comes from the
  // skipped sector and not from a chunk that never ran.
  EXPECT_EQ(name_at(w, {0, 0, 50}), "default:dirt_with_grass");
  EXPECT_FALSE(w.world().logged("loaded on (-32,-32,48)"));
}

TEST(WorldLoader, ASectorThatCannotBePlacedStaysUnmarkedAndOneTooLargeIsPlacedInPart) {
  {
    TestMap map({2});
    testing::TutorialWorld w(map.options());
    ASSERT_TRUE(w.ok());
    const Tutorial& t = *w.game().tutorial;
    const size_t before = saves(w);
    generate(w, TestMap::kSector2Block);
    EXPECT_TRUE(w.world().logged(
        "[tutorial] problem placing schematic on (-32,-32,48): " + t.sector_path(2),
        engine::LogLevel::Error));
    EXPECT_FALSE(t.state.loaded->get(engine::Key(2)).truthy());
    // The chunk is saved although its sector failed: on_generated notes a change after each
    // attempt, and the floor is laid as well.
    EXPECT_EQ(saves(w), before + 1);
  }
  {
    // A row 120 blocks long reaches past the map chunk and its margin.
    TestMap map;
    // Replaces the file before the world starts. From the corner at x = -32 the row would end at
    // -32 + 119 = 87, while the chunk ends at 47.
    map.write_sector(2, engine::Schematic::filled({120, 1, 1}, {"tutorial:wall", 0, 255, false}));
    testing::TutorialWorld w(map.options());
    ASSERT_TRUE(w.ok());
    generate(w, TestMap::kSector2Block);
    EXPECT_TRUE(w.world().logged("[tutorial] schematic partionally loaded on (-32,-32,48)",
                                 engine::LogLevel::Action));
    // The last cell of the row that still belongs to the chunk, at the height and depth of sector
    // 2's lowest corner.
    EXPECT_EQ(name_at(w, {47, -32, 48}), "tutorial:wall");
    EXPECT_TRUE(w.game().tutorial->state.loaded->get(engine::Key(2)).truthy());
  }
}

// A player with the map privilege, or without it.
engine::CommandResult command(testing::TutorialWorld& w, const std::string& line,
                              bool allowed = true) {
  // The privilege is granted or revoked on each call, so the outcome does not depend on which
  // commands ran before.
  engine::Commands& c = w.server().commands();
  if (allowed)
    c.grant("editor", {"tutorialmap"});
  else
    c.revoke("editor", {"tutorialmap"});
  return c.dispatch("editor", line);
}

TEST(MapReset, PutsBackTheStoredSectorsAndClearsWhatPlayersLeft) {
  TestMap map;
  testing::TutorialWorld w(map.options());
  ASSERT_TRUE(w.ok());
  engine::Map& m = w.server().map();
  // Only the chunk of sector 1 is generated here, so the block of sector 2 checked further down
  // has to come from the reset itself.
  generate(w, TestMap::kWall);
  // What a player left: a chest with its inventory where the map has air, a block, and a
  // sign whose metadata changed.
  const v3i chest{6, 1, 6}, cobble{7, 1, 7};
  ASSERT_TRUE(m.set_block(chest, {"default:chest", 0, 0}));
  m.meta(chest)->inventory().set_stack("main", 0, engine::ItemStack("default:gold_ingot", 5));
  ASSERT_TRUE(m.set_block(cobble, {"default:cobble", 0, 0}));
  m.meta(TestMap::kSign)->set_string("id", "smelt");
  // No stored entry exists for the wall, so the field can go away only by being cleared, not by
  // being overwritten.
  m.meta(TestMap::kWall)->set_string("owner", "ana");

  // Without the privilege nothing happens.
  EXPECT_EQ(command(w, "/treset", false).reply, "Missing privileges: tutorialmap");
  // The chest stays in place, which shows that the refused command changed nothing here, whatever
  // its reply says.
  EXPECT_EQ(name_at(w, chest), "default:chest");

  // The second run shows that the first one used up nothing of the metadata read at start.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(command(w, "/treset").reply, "Tutorial World schematic loaded");
    EXPECT_EQ(name_at(w, chest), "air");
    EXPECT_EQ(name_at(w, cobble), "air");
    const engine::BlockMeta* left = m.find_meta(chest);
    // Clearing may leave an empty metadata object behind, so both no object and an empty one are
    // accepted.
    EXPECT_TRUE(!left || left->empty());
    EXPECT_TRUE(m.meta(TestMap::kWall)->empty());
    // The stored entries at the same places as at the first placement.
    EXPECT_EQ(name_at(w, TestMap::kSign), "tutorial:sign_intro");
    EXPECT_EQ(m.meta(TestMap::kSign)->get_string("id"), "intro");
    EXPECT_EQ(m.meta(TestMap::kChest)->inventory().get_stack("main", 0).to_string(),
              "default:apple 3");
    EXPECT_EQ(m.meta(TestMap::kSpawner)->get_string("itemstring"), "default:apple");
    EXPECT_EQ(name_at(w, TestMap::kSector2Block), "tutorial:wall");
    const engine::AreaMatches signs =
        w.server().queries().find_in_area({-32, -32, -32}, {47, 47, 127}, {"group:tutorial_sign"});
    // The box spans sectors 1 and 2. An exact list catches a sign placed twice or shifted as well
    // as one that is missing.
    EXPECT_EQ(signs.positions, (std::vector<v3i>{TestMap::kSign}));
  }
  // This is the corner of sector 24, so the reset got as far as the end of the list.
  EXPECT_TRUE(w.world().logged("loading sector (208,48,128)", engine::LogLevel::Action));
}

TEST(MapReset, ASectorThatFailsIsReportedAndTheOthersStillLoad) {
  // Sector 5 has i = 0, j = 1 and m = 1, since 3 + 1 + 1 = 5, and so its corner is (-32,48,48),
  // the one named in the log line below.
  TestMap map({5});
  testing::TutorialWorld w(map.options());
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(command(w, "/treset").reply,
            "An error occurred while loading Tutorial World schematic");
  EXPECT_TRUE(w.world().logged("[tutorial] error loading Tutorial World sector (-32,48,48)",
                               engine::LogLevel::Error));
  EXPECT_EQ(name_at(w, TestMap::kWall), "tutorial:wall");
  EXPECT_EQ(w.server().map().meta(TestMap::kSign)->get_string("id"), "intro");
}

TEST(MapSave, ExistsOnlyWithTheFileAccessGrant) {
  TestMap map;
  for (const bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted" : "not trusted");
    testing::TutorialWorld w(map.options({{"trusted_packages", trusted ? "tutorial" : ""}}));
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.server().commands().chat_command("tsave") != nullptr, trusted);
    // The player lacks the privilege on purpose: the reply still tells a registered command from
    // an unknown one, and no files are written in either case.
    EXPECT_EQ(command(w, "/tsave", false).reply,
              trusted ? "Missing privileges: tutorialmap" : "Unknown command: /tsave");
  }
}

TEST(MapSave, WritesTheSectorFilesAndNoStaleMetadata) {
  TestMap map;
  // An older metadata file of a sector that now holds none.
  write(map.mapdata() / "sector_5.meta",
        write_sector_meta({79, 79, 79},
                          engine::Value::list({entry({1, 1, 1}, fields({{"id", "intro"}}))})));
  testing::TutorialWorld w(map.options({{"trusted_packages", "tutorial"}}));
  ASSERT_TRUE(w.ok());
  engine::Map& m = w.server().map();
  generate(w, TestMap::kWall);
  const v3i chest{6, 1, 6};
  ASSERT_TRUE(m.set_block(chest, {"default:chest", 0, 0}));
  // The chest and its gold are in neither the shipped schematic nor its metadata, so finding them
  // later proves that the files were written anew.
  m.meta(chest)->inventory().set_stack("main", 0, engine::ItemStack("default:gold_ingot", 5));

  EXPECT_EQ(command(w, "/tsave").reply, "Tutorial World schematic saved");
  // Directory entries come in no fixed order, so the names are gathered in a set and compared as a
  // whole. This also catches files that should not be there.
  std::set<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(map.mapdata()))
    files.insert(e.path().filename().string());
  // Only sector 1 holds metadata, so one such file is expected beside the 24 schematics, and the
  // older one of sector 5 has to be gone.
  std::set<std::string> expected = {"sector_1.meta"};
  for (int k = 1; k <= 24; ++k) expected.insert("sector_" + std::to_string(k) + ".tvxs");
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(w.world().logged(
      "[tutorial] schematic (no metadata) saved: " + w.game().tutorial->sector_path(5),
      engine::LogLevel::Action));
  // The saved record: every block with metadata of the sector, with its offsets.
  std::ifstream in(map.mapdata() / "sector_1.meta", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<engine::Value> record = read_sector_meta(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->get("size").get("x").as_number(), 79);
  std::map<std::string, std::string> saved;  // offsets -> a field or the first stack
  for (const engine::Value& e : record->get("nodes").list_items()) {
    const std::string at = engine::text_of(
        v3i{int(e.get("x").as_number()), int(e.get("y").as_number()), int(e.get("z").as_number())});
    const engine::Value& inv = e.get("meta").get("inventory").get("main");
    // Lists count from 1, so this is the first stack of a chest. Without an inventory the id is
    // taken, and where that is absent too, as on the spawner, the item string.
    saved[at] = inv.is_table() ? inv.get(engine::Key(1)).as_string()
                               : e.get("meta").get("fields").get("id").as_string(
                                     e.get("meta").get("fields").get("itemstring").as_string());
  }
  // Each key is the world position plus 32 on every axis: the new chest at (6,1,6) becomes
  // (38,33,38). The wall does not appear because it has no metadata.
  EXPECT_EQ(saved, (std::map<std::string, std::string>{{"(33,33,32)", "intro"},
                                                       {"(34,33,32)", "default:apple 3"},
                                                       {"(35,33,32)", "default:apple"},
                                                       {"(38,33,38)", "default:gold_ingot 5"}}));

  // A reset in the same run places the new blocks with the metadata read at start.
  EXPECT_EQ(command(w, "/treset").reply, "Tutorial World schematic loaded");
  EXPECT_EQ(name_at(w, chest), "default:chest");
  // The block comes from the new schematic, but the records in memory are older than the chest and
  // have no entry for it, so the gold does not return in this run.
  EXPECT_TRUE(m.find_meta(chest) == nullptr || m.find_meta(chest)->empty());
  // The next start reads what was saved.
  ASSERT_TRUE(w.restart());
  const Tutorial& t = *w.game().tutorial;
  // The three original entries and the new chest; the gold is now part of the stored sector.
  EXPECT_EQ(t.sector_data.at(t.sector_path(1)).get("nodes").length(), 4u);
  EXPECT_FALSE(t.sector_data.count(t.sector_path(5)));
}

}  // namespace
}  // namespace tutorial
