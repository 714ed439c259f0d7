/*
 * Rebuilds the benchmarks' inputs by summing the angle step frame by frame and by generating the
 * map from a fixed seed.
 */
#include "tests/support/render_scene.h"

#include "driver/globals.h"
#include "driver/program.h"
#include "terrain/heightmap.h"
#include "terrain/random.h"

std::vector<CameraPosition> DriverCameraPath(int frames) {
  std::vector<CameraPosition> path;
  double angle = 0.0;
  for (int n = 1; n <= frames; ++n) {
    angle = angle + kAngleStep;
    path.push_back(CameraAt(angle));
  }
  return path;
}

std::vector<std::uint8_t> GeneratedLandscape() {
  std::vector<std::uint8_t> map(kBlockBytes, 0);
  // The seed is a global, so earlier draws would otherwise change the map.
  randomSeed = 0;
  SubdivideTerrainIn(map.data(), 0, 0, 319, 199);
  return map;
}
