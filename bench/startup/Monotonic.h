// CLOCK_MONOTONIC in milliseconds: one clock for every process of the machine.
#pragma once

#include <ctime>

namespace probe {

inline long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace probe
