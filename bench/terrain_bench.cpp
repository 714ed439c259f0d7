// The height-map generation of the start-up: clear, then SubdivideTerrain over
// the whole map from the run's first random state.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "driver/globals.h"
#include "terrain/heightmap.h"
#include "terrain/random.h"

namespace {

void BM_TerrainGeneration(benchmark::State& state) {
  std::vector<std::uint8_t> map(kBlockBytes);
  for (auto _ : state) {
    std::memset(map.data(), 0, 64'000);
    randomSeed = 0;
    SubdivideTerrainIn(map.data(), 0, 0, 319, 199);
    benchmark::DoNotOptimize(map.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TerrainGeneration)->Unit(benchmark::kMicrosecond);

}  // namespace
