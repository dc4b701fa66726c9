// The fixed moment the tests seal at, so that sealed files are the same bytes
// in every run and on every system.
#pragma once

#include "SealClock.h"

inline SealMoment FixedMoment() {
  SealMoment m;
  m.day = 14;
  m.month = 3;
  m.year = 2024;
  m.hour = 10;
  m.minute = 20;
  m.second = 30;
  m.millisecond = 400;
  return m;
}
