// Time of a sealing against one checksum pass over the same bytes. A sealing
// is two checksums over the document plus one scramble and one encode pass,
// so it should cost at most three checksum passes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "SealEngine.h"
#include "Sealing.h"

namespace {

std::string Document(std::size_t n) {
  std::string document(n, '\0');
  for (std::size_t i = 0; i < n; ++i) document[i] = static_cast<char>(' ' + (i * 31) % 220);
  return document;
}

// Processor time per iteration of each benchmark run, for the closing ratio.
std::map<std::string, double> g_perIteration;

void CountBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_SealDeclaration(benchmark::State& state) {
  const std::string document = Document(static_cast<std::size_t>(state.range(0)));
  const SealClock clock = [] { return SealMoment{15, 3, 2024, 10, 20, 30, 456}; };
  std::string sealed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SealDeclaration(document, sealed, clock));
    benchmark::ClobberMemory();
  }
  CountBytes(state);
}

void BM_Checksum(benchmark::State& state) {
  const std::string document = Document(static_cast<std::size_t>(state.range(0)));
  CSealEngine engine;
  engine.BuildTable();
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.Checksum(reinterpret_cast<const std::uint8_t*>(document.data()),
                                             static_cast<std::int32_t>(document.size())));
  }
  CountBytes(state);
}

BENCHMARK(BM_SealDeclaration)->Arg(1024)->Arg(8192)->Arg(55895);
BENCHMARK(BM_Checksum)->Arg(1024)->Arg(8192)->Arg(55895);

// Keeps the normal console output and notes the processor time per iteration
// of every run for the ratio printed at the end; processor time, because wall
// time on a shared machine counts other programs' work too.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        g_perIteration[run.benchmark_name()] = run.GetAdjustedCPUTime();
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto seal = g_perIteration.find("BM_SealDeclaration/55895");
  const auto checksum = g_perIteration.find("BM_Checksum/55895");
  if (seal != g_perIteration.end() && checksum != g_perIteration.end() && checksum->second > 0)
    std::printf("seal/checksum at 55895 bytes: %.2f\n", seal->second / checksum->second);
  return 0;
}
