// The one-pass light of a generated buffer equals the light module's recomputation of the
// same buffer: random scenes and terrain-like ones, with water, light sources, cells that
// let sunlight through, overhangs, "ignore", whole layers of one block and rows with runs of
// one block.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/mapgen/generation_light.h"
#include "engine/mapgen/mapgen_test_world.h"
#include "engine/world/light.h"

namespace engine {
namespace {

// One 48-cell cube of blocks to light both ways. The generator runs once per cell in buffer index
// order and draws from a shared random stream, so an extra draw changes the cells after it.
struct Scene {
  const char* what;
  v3i lo;
  // The block of a cell from the scene's generator.
  std::function<const char*(v3i p, Pcg32& rnd)> block;
};

TEST(GenerationLight, EqualsTheLightModulesRecomputation) {
  auto w = testing::gen_world({}, "1", [](Server& s) {
    // Both flags are needed for full sun to fall on through the block undimmed; the fast row loop
    // tests the two together.
    NodeDef glass = testing::test_block("g:glass");
    glass.carries_light = true;
    glass.sunlight_passes = true;
    s.registry().register_block(glass);
  });
  Server& s = w->server();
  const Scene scenes[] = {
      {"random cells",
       {0, -16, 0},
       [](v3i, Pcg32& r) {
         static const char* kinds[] = {"air",     "air",     "air",    "g:stone",
                                       "g:water", "g:glass", "g:lamp", "g:leaves"};
         // For example, k = 1 gives "ignore", and k = 14 gives kinds[6], "g:lamp".
         const int64_t k = r.next(0, 99);
         return k < 2 ? "ignore" : kinds[k % 8];
       }},
      {"terrain under the open sky",
       {-16, -16, 32},
       [](v3i p, Pcg32& r) {
         // The height stays within -11 ... 11, inside the box's y range of -16 ... 31.
         const int h = static_cast<int>(6 * std::sin(p.x * 0.2) + 5 * std::cos(p.z * 0.15));
         if (p.y > h) return p.y <= 1 ? "g:water" : (r.next(0, 400) == 0 ? "g:lamp" : "air");
         if (p.y < h - 6 && r.next(0, 9) < 3) return "air";  // caves
         return p.y > 12 && p.x % 7 == 0 ? "g:glass" : "g:stone";
       }},
      {"overhangs below the water level",
       {16, -64, -16},
       [](v3i p, Pcg32& r) {
         if (p.y % 9 == 0 && (p.x + p.z) % 5 != 0) return "g:stone";
         if (r.next(0, 300) == 0) return "g:lamp";
         return (p.x + p.y) % 11 == 0 ? "g:water" : "air";
       }},
      {"whole layers of one block",
       {-32, 0, -32},
       [](v3i p, Pcg32&) {
         static const char* layers[] = {"air",     "g:glass", "air",      "g:water", "g:lamp",
                                        "g:stone", "air",     "g:leaves", "g:stone", "air"};
         if (p.y % 13 == 0 && p.z % 3 == 0) return p.x % 4 == 0 ? "air" : "g:stone";
         // Layers are five cells thick: y 23 gives index 4, "g:lamp". Adding 10 keeps the index
         // valid for a negative y.
         return layers[(p.y / 5 % 10 + 10) % 10];
       }},
      {"runs of sixteen cells of one block, single rows holding ignore",
       {0, -32, 16},
       [](v3i p, Pcg32& r) {
         // At y 3 and 10 each row gets one such cell (z 16 puts it at x 32), which sends that row
         // and the one below through the cell-by-cell path.
         if (p.y % 7 == 3 && p.x == (p.z * 5) % 48) return "ignore";
         // x 16 ... 31 is a uniform run between two mixed ones, so one row exercises both branches
         // of the property lookup.
         if ((p.x & 16) != 0) return p.y < -8 ? "g:stone" : p.y % 5 == 0 ? "g:leaves" : "air";
         const int64_t k = r.next(0, 9);
         return k < 5 ? "air" : k < 7 ? "g:glass" : k < 8 ? "g:leaves" : "g:stone";
       }},
  };
  LightTable table;
  table.build(s.registry());
  for (const Scene& scene : scenes) {
    VoxelBuffer mine(s.map()), theirs(s.map());
    // The width must stay a multiple of sixteen: the fast row loop leaves any remainder unwritten.
    mine.create_box(scene.lo, scene.lo + v3i{47, 47, 47}, kIdAir);
    theirs.create_box(scene.lo, scene.lo + v3i{47, 47, 47}, kIdAir);
    // Seeded anew per scene, so no scene depends on those before it.
    Pcg32 rnd(7);
    for (size_t i = 0; i < mine.volume(); ++i) {
      const ContentId id = s.registry().content_id(scene.block(mine.position(i), rnd));
      mine.ids()[i] = theirs.ids()[i] = id;
    }
    // With water level 1, an unloaded sky gives 15 over a top at y 31 but 0 over the overhang
    // scene's top at y -17.
    light_generated_buffer(mine, table, 1);
    s.light().compute_buffer_light(theirs, theirs.emin(), theirs.emax(), true);
    size_t differ = 0;
    // Whole bytes are compared, so sunlight (low four bits) and block light (high four) must both
    // match.
    for (size_t i = 0; i < mine.volume(); ++i) differ += mine.light()[i] != theirs.light()[i];
    EXPECT_EQ(differ, 0u) << scene.what;
  }
}

}  // namespace
}  // namespace engine
