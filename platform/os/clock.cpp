/*
 * Tells up time and wall time as a base reading plus an offset, and converts wall times to and
 * from calendar fields. The base is the hardware's, or a frozen one while the clocks are stopped.
 * Advancing moves only the offsets, so it works in both states; the scopes save the wall offset
 * and put it back at their end.
 */
#include "os/clock.h"

#include <mutex>

#include "os/controls.h"

namespace os {
namespace {

using std::chrono::milliseconds;

struct Reading {
  milliseconds up{};
  WallTimePoint::duration wall{};
};

Reading ReadHardware() {
  return {duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()),
          std::chrono::system_clock::now().time_since_epoch()};
}

/// The hardware's reading, or the one at which the clocks stopped, plus an offset.
struct Clocks {
  std::mutex mutex;
  std::optional<Reading> stoppedAt;
  Reading offset;
};
constinit Clocks clocks;

Reading Read() {
  const std::scoped_lock lock(clocks.mutex);
  const Reading base = clocks.stoppedAt ? *clocks.stoppedAt : ReadHardware();
  return {base.up + clocks.offset.up, base.wall + clocks.offset.wall};
}

std::optional<WallTimePoint> FromSeconds(std::time_t seconds) {
  constexpr auto kLimit = duration_cast<std::chrono::seconds>(WallTimePoint::duration::max()).count();
  // -1 is how `mktime` and `timegm` report failure. The limit keeps the conversion from
  // overflowing: with nanosecond ticks in 64 bits it is 9,223,372,036 seconds.
  if (seconds == -1 || seconds > kLimit || seconds < -kLimit) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

/// The C library keeps the time zone in statics that mktime reads anew on each call and localtime_r sets on its first.
std::mutex& TimeZoneMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

milliseconds UpTime() { return Read().up; }

WallTimePoint WallTime() { return WallTimePoint(Read().wall); }

std::tm ToLocalTime(WallTimePoint time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm fields{};
  const std::scoped_lock lock(TimeZoneMutex());
  localtime_r(&seconds, &fields);
  return fields;
}

std::tm ToUniversalTime(WallTimePoint time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  return fields;
}

// Takes a copy because `mktime` normalises the fields in place: 32 January becomes 1 February.
std::optional<WallTimePoint> FromLocalTime(std::tm fields) {
  const std::scoped_lock lock(TimeZoneMutex());
  return FromSeconds(std::mktime(&fields));
}

std::optional<WallTimePoint> FromUniversalTime(std::tm fields) { return FromSeconds(timegm(&fields)); }

void AdvanceClocks(milliseconds time) {
  const std::scoped_lock lock(clocks.mutex);
  clocks.offset.up += time;
  clocks.offset.wall += time;
}

WallClockScope::WallClockScope() {
  const std::scoped_lock lock(clocks.mutex);
  wallOffset_ = clocks.offset.wall;
}

WallClockScope::~WallClockScope() {
  const std::scoped_lock lock(clocks.mutex);
  clocks.offset.wall = wallOffset_;
}

StoppedClocks::StoppedClocks() : StoppedClocks(UpTime()) {}

StoppedClocks::StoppedClocks(milliseconds upTime) {
  const std::scoped_lock lock(clocks.mutex);
  wallOffset_ = clocks.offset.wall;
  clocks.stoppedAt = ReadHardware();
  // Chosen so that `Read` gives exactly `upTime`: with the hardware at 5000 ms and 100 wanted, the
  // offset is -4900.
  clocks.offset.up = upTime - clocks.stoppedAt->up;
}

StoppedClocks::~StoppedClocks() {
  const std::scoped_lock lock(clocks.mutex);
  clocks.stoppedAt.reset();
  // The up offset stays: if the hardware has reached 5300 by now, up time goes on from 400 rather
  // than falling back.
  clocks.offset.wall = wallOffset_;
}

}  // namespace os
