/*
 * Registers measurements with Google Benchmark and prints each result as a bare line. A Figure at
 * namespace scope registers itself before main runs; main then runs those that match the pattern,
 * and FigureReporter reads each value back from the counter named by kCounter, not from the
 * library's own timing.
 */
#include "figure.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "os/file_system.h"
#include "os/process.h"

namespace bench {
namespace {

constexpr const char* kCounter = "figure";

/// Two decimals, and for a figure under 1 as many more as give it three significant digits.
std::string Format(double value) {
  constexpr int kDigits = 3, kDecimals = 2;
  // The logarithm of zero or of a non-finite value can't be cast to int, so these count as
  // magnitude 0. For 0.01234 the magnitude is -2, which gives 4 decimals and "0.0123"; 12.3 has
  // magnitude 1 and keeps 2 decimals.
  const int magnitude =
      value == 0 || !std::isfinite(value) ? 0 : static_cast<int>(std::floor(std::log10(std::abs(value))));
  return fmt::format("{:.{}f}", value, std::max(kDecimals, kDigits - 1 - magnitude));
}

/// Prints "name value" and nothing else.
class FigureReporter final : public benchmark::BenchmarkReporter {
 public:
  // A pattern may name only figures of the other programs, which is nothing to complain about.
  FigureReporter() { SetErrorStream(&complaints_); }

  // Answering false would make the library run nothing.
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      fmt::print("{} {}\n", run.run_name.function_name, Format(run.counters.at(kCounter).value));
    std::fflush(stdout);
  }

 private:
  std::ostringstream complaints_;
};

}  // namespace

Figure::Figure(const char* name, std::function<double()> measure) {
  // The single iteration keeps the library from repeating a measurement that does its own repeats.
  benchmark::RegisterBenchmark(name, [measure = std::move(measure)](benchmark::State& state) {
    while (state.KeepRunning()) state.counters[kCounter] = measure();
  })->Iterations(1);
}

Folder::Folder() : path_(std::filesystem::temp_directory_path() / ("charpanel-bench-" + os::NewGuid())) {}

Folder::~Folder() { os::RemoveTree(path_); }

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double MedianMilliseconds(int runs, const std::function<void()>& work) {
  std::vector<double> times(runs);
  std::ranges::generate(times, [&] { return Milliseconds(work); });
  return Median(std::move(times));
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  // An even count takes the upper of the two middle values: of four, the third smallest. An empty
  // vector makes at() throw.
  return values.at(values.size() / 2);
}

}  // namespace bench

int main(int argc, char** argv) {
  bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter, argc > 1 ? argv[1] : ".");
}
