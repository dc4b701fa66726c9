// The moment a sealing stamps: the local date and time, from the system's
// clock or from a clock a caller passes (tests, a fixed-clock run).
#pragma once

#include <functional>

// The local date and time of a sealing, as the stamp prints it.
struct SealMoment {
  int day = 1;          // 1-31
  int month = 1;        // 1-12
  int year = 2000;      // four digits
  int hour = 0;         // 0-23
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // 0-999
};

// Where the moment of a sealing comes from; tests pass a fixed one.
using SealClock = std::function<SealMoment()>;

// One reading of the system clock in local time.
SealMoment LocalNow();
