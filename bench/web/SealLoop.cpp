// Sealing the largest declaration document over and over: the same code as a
// native program and as a WebAssembly module, so that run.mjs can set the
// browser's time against the native time in one run.
#include "Sealing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The largest document whose sealed text stays within the limit.
std::string LargestDocument() {
  std::size_t n = kSealedTextLimit;
  while (n > 0 && !SealedTextFits(n)) --n;
  std::string document(n, '\0');
  for (std::size_t i = 0; i < n; ++i) document[i] = static_cast<char>(' ' + (i * 31) % 220);
  return document;
}

}  // namespace

// Milliseconds per sealing, over `rounds` sealings after one to warm up.
extern "C" double zeq_bench_seal(int rounds) {
  static const std::string document = LargestDocument();
  const SealClock clock = [] { return SealMoment{15, 3, 2024, 10, 20, 30, 456}; };
  std::string sealed;
  SealDeclaration(document, sealed, clock);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) SealDeclaration(document, sealed, clock);
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return sealed.empty() ? -1 : spent.count() / rounds;
}

#ifndef __EMSCRIPTEN__
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::printf("%.6f\n", zeq_bench_seal(rounds));
  return 0;
}
#endif
