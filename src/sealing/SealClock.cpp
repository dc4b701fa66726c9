/*
 * Reads the system clock once and turns it into local date and time fields.
 */
#include "SealClock.h"

#include <chrono>
#include <ctime>

namespace {

// The broken-down local time of `seconds`: each system has its own
// reentrant call for it.
std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

}  // namespace

SealMoment LocalNow() {
  using namespace std::chrono;
  const auto since = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(since / 1000);
  long long millis = since % 1000;
  // Division truncates toward zero, so before the epoch the remainder is negative: -1500 ms gives
  // seconds -1 and millis -500, corrected to seconds -2 and millis 500.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  const std::tm local = LocalTime(seconds);
  SealMoment moment;
  moment.day = local.tm_mday;
  // tm counts months from 0 and years from 1900.
  moment.month = local.tm_mon + 1;
  moment.year = local.tm_year + 1900;
  moment.hour = local.tm_hour;
  moment.minute = local.tm_min;
  moment.second = local.tm_sec;
  moment.millisecond = static_cast<int>(millis);
  return moment;
}
